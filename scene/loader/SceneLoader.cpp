/*
 * Builds a scene from its definition tree. LoadScene creates each node's object through the kKinds
 * table and attaches it, then hands each stored property to the kind's loader, which looks the
 * name up in the kind's Stored table, then its checked-only names, then the tables of the kinds it
 * builds on. Each value goes through the Read overload chosen by the declaration's reader tag, may
 * be checked by the declaration's accept function, and is written through the declaration. Errors
 * become DefinitionError prefixed with object and path unless they already name the object, while
 * unreadable pictures are reported and left empty.
 */
#include "scene/loader/SceneLoader.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "scene/core/ErrorReport.h"
#include "scene/core/StoredProperty.h"
#include "scene/definition/PropertyValues.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/objects/Cube.h"
#include "scene/objects/Cylinder.h"
#include "scene/objects/DummyCube.h"
#include "scene/objects/SpaceText.h"
#include "scene/objects/Sphere.h"
#include "scene/objects/Sprite.h"
#include "scene/objects/Tree.h"
#include "scene/view/SceneBuffer.h"

namespace scene {

namespace {

// Where a value is read: the object and the whole stored path name it in errors.
struct Reading {
  // Holds references only, so a Reading is built and used within a single call.
  const std::string& owner;
  const std::string& path;
  const PictureResolver& pictures;
};

// Demands exactly count numbers, so a colour given three values is refused rather than padded.
std::vector<float> Numbers(const DefValue& v, std::size_t count, const char* what) {
  std::vector<float> f = v.AsFloats();
  if (f.size() != count)
    throw DefinitionError(std::to_string(count) + " numbers (" + what + ") were expected, found " +
                          std::to_string(f.size()));
  return f;
}

// ---- the value readers, one per stored:: tag ----

float Read(const DefValue& v, stored::Float, const Reading&) { return v.AsFloat(); }
int Read(const DefValue& v, stored::Int, const Reading&) { return v.AsInt(); }
bool Read(const DefValue& v, stored::Bool, const Reading&) { return v.AsBool(); }

std::string Read(const DefValue& v, stored::String, const Reading&) {
  if (v.kind != DefValue::Kind::String) throw DefinitionError("a string was expected");
  return v.text;
}

std::string Read(const DefValue& v, stored::ObjectName, const Reading&) {
  if (v.kind != DefValue::Kind::Ident) throw DefinitionError("an object name was expected, found '" + v.text + "'");
  return v.text;
}

TVector4f Read(const DefValue& v, stored::Vector, const Reading&) {
  const std::vector<float> f = v.AsFloats();
  if (f.size() != 3 && f.size() != 4)
    throw DefinitionError("3 or 4 numbers expected, got " + std::to_string(f.size()));
  // A three-number vector gets w = 0: (1, 2, 3) reads as (1, 2, 3, 0).
  return {f[0], f[1], f[2], f.size() == 4 ? f[3] : 0.0f};
}

TVector4f Read(const DefValue& v, stored::Vector4, const Reading&) {
  const std::vector<float> f = Numbers(v, 4, "x, y, z, w");
  return {f[0], f[1], f[2], f[3]};
}

TVector4f Read(const DefValue& v, stored::Size3, const Reading&) {
  const std::vector<float> f = Numbers(v, 3, "width, height, depth");
  return {f[0], f[1], f[2], 0};
}

TColor4f Read(const DefValue& v, stored::Color, const Reading&) {
  const std::vector<float> f = Numbers(v, 4, "red, green, blue, alpha");
  return {f[0], f[1], f[2], f[3]};
}

template <class E, std::size_t N>
E Read(const DefValue& v, stored::Ident<E, N> names, const Reading& r) {
  return IdentValue(r.owner, r.path, v, names.names);
}

template <std::size_t N>
unsigned Read(const DefValue& v, stored::Set<N> names, const Reading& r) {
  return NameSetBits(r.owner, r.path, v, names.names);
}

// A picture that cannot be read is reported and left empty: the object is then
// drawn untextured and the rest of the scene is unaffected.
PictureData Read(const DefValue& v, stored::Picture, const Reading& r) {
  if (v.kind != DefValue::Kind::Picture) throw DefinitionError("a picture reference was expected");
  // An unset resolver and an unknown name both yield an empty record and the same report.
  const std::span<const unsigned char> record = r.pictures ? r.pictures(v.text) : std::span<const unsigned char>{};
  if (record.empty()) {
    ReportError(r.owner + ": picture '" + v.text + "' is not part of this program");
    return PictureData();
  }
  try {
    // Only PictureError becomes a report; any other exception still reaches Named.
    return ReadPictureData(record, r.owner);
  } catch (const PictureError& e) {
    ReportError(e.what());
    return PictureData();
  }
}

void Read(const DefValue&, stored::Any, const Reading&) {}

// ---- the tables ----

// Finds name in a table of declarations, reads the value and writes it through the declaration.
template <class Owner, class Table>
bool LoadFrom(Owner& owner, const Table& table, std::string_view name, const DefValue& v, const Reading& r) {
  // The lambda returns true only for the declaration whose name matches, after its value has been
  // read, checked and written; a throw from Read or the check leaves the object unchanged.
  return AnyStored(table, [&](const auto& p) {
    if (name != p.name) return false;
    using P = std::remove_cvref_t<decltype(p)>;
    typename P::Value value(Read(v, p.reader, r));
    if (p.expected) {
      // The accept function takes its argument by reference and may change it, so it runs on a
      // copy; the value written is the one Read produced.
      typename P::Value probe = value;
      if (!p.accept(probe)) throw DefinitionError(std::string(p.expected) + " was expected, found " + StoredText(v));
    }
    Write(owner, p, std::move(value));
    return true;
  });
}

// Names read and checked but kept nowhere.
template <class Table>
bool CheckFrom(const Table& table, std::string_view name, const DefValue& v, const Reading& r) {
  // Folds over the table with ||: the first entry with a matching name is read, its result
  // discarded by the comma, and the fold stops there; no match gives false.
  return std::apply([&](const auto&... c) { return ((name == c.name && (Read(v, c.reader, r), true)) || ...); },
                    table);
}

bool LoadMaterial(TGLMaterial& m, std::string_view sub, const DefValue& v, const Reading& r) {
  constexpr std::string_view kTexture = "Texture.";
  // "Texture.TextureMode" is looked up as "TextureMode" in the texture's table; any other name is
  // looked up in the material's own table.
  if (sub.starts_with(kTexture)) return LoadFrom(m.Texture, TGLTexture::Stored::kAll, sub.substr(kTexture.size()), v, r);
  return LoadFrom(m, TGLMaterial::Stored::kAll, sub, v, r);
}

// Each kind: its own table, then the tables of the kinds it builds on.
bool LoadOwn(TGLBaseSceneObject& o, std::string_view name, const DefValue& v, const Reading& r) {
  return LoadFrom(o, TGLBaseSceneObject::Stored::kAll, name, v, r);
}

bool LoadOwn(TGLCustomSceneObject& o, std::string_view name, const DefValue& v, const Reading& r) {
  constexpr std::string_view kMaterial = "Material.";
  // Material paths never reach the base table: a miss in the material tables returns false.
  if (name.starts_with(kMaterial)) return LoadMaterial(o.GetMaterial(), name.substr(kMaterial.size()), v, r);
  return LoadOwn(static_cast<TGLBaseSceneObject&>(o), name, v, r);
}

template <class K>
bool LoadOwn(K& o, std::string_view name, const DefValue& v, const Reading& r) {
  // The kind's own names are tried first, so they win over a same-named entry in a base kind's
  // table.
  if (LoadFrom(o, K::Stored::kAll, name, v, r)) return true;
  if constexpr (requires { K::Stored::kChecked; })
    if (CheckFrom(K::Stored::kChecked, name, v, r)) return true;
  if constexpr (std::is_base_of_v<TGLCustomSceneObject, K>)
    return LoadOwn(static_cast<TGLCustomSceneObject&>(o), name, v, r);
  else
    return LoadOwn(static_cast<TGLBaseSceneObject&>(o), name, v, r);
}

using LoadFn = bool (*)(TGLBaseSceneObject&, std::string_view, const DefValue&, const Reading&);

template <class K>
bool LoadAs(TGLBaseSceneObject& o, std::string_view name, const DefValue& v, const Reading& r) {
  return LoadOwn(static_cast<K&>(o), name, v, r);
}

template <class K>
std::unique_ptr<TGLBaseSceneObject> Make(const std::string& name) {
  return std::make_unique<K>(name);
}

struct Kind {
  const char* className;
  std::unique_ptr<TGLBaseSceneObject> (*make)(const std::string& name);
  LoadFn load;
  bool (*is)(TGLBaseSceneObject&);
};

template <class K>
constexpr Kind KindOf(const char* className) {
  // The is test uses dynamic_cast, so it also holds for objects of kinds derived from K.
  return {className, &Make<K>, &LoadAs<K>, [](TGLBaseSceneObject& o) { return dynamic_cast<K*>(&o) != nullptr; }};
}

const Kind kKinds[] = {
    KindOf<TGLDummyCube>("TGLDummyCube"), KindOf<TGLCylinder>("TGLCylinder"),
    KindOf<TGLCube>("TGLCube"),           KindOf<TGLSprite>("TGLSprite"),
    KindOf<TGLSpaceText>("TGLSpaceText"), KindOf<TGLSphere>("TGLSphere"),
    KindOf<TGLTree>("TGLTree"),           KindOf<TGLLightSource>("TGLLightSource"),
    KindOf<TGLCamera>("TGLCamera"),
};

LoadFn LoaderOf(TGLBaseSceneObject& o) {
  // The first listed kind the object is an instance of decides; an object of none of them falls
  // back to the custom or base tables.
  for (const Kind& k : kKinds)
    if (k.is(o)) return k.load;
  if (dynamic_cast<TGLCustomSceneObject*>(&o)) return &LoadAs<TGLCustomSceneObject>;
  return &LoadAs<TGLBaseSceneObject>;
}

// Values of the wrong kind (a name where a number belongs, ...) are reported
// without their place by the value readers; the place is named here.
template <class F>
bool Named(const std::string& owner, const std::string& path, F&& load) {
  try {
    return load();
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // A message already starting with "<owner>." or "<owner>:" names its place and passes
    // unchanged; any other gets "<owner>.<path>: " in front, so "a string was expected" for path
    // Text on Text1 becomes "Text1.Text: a string was expected".
    if (what.rfind(owner + ".", 0) == 0 || what.rfind(owner + ":", 0) == 0) throw;
    throw DefinitionError(owner + "." + path + ": " + what);
  }
}

bool LoadWith(LoadFn load, TGLBaseSceneObject& object, const std::string& path, const DefValue& value,
              const PictureResolver& pictures) {
  const Reading r{object.Name(), path, pictures};
  return Named(object.Name(), path, [&] { return load(object, path, value, r); });
}

void LoadObject(const DefNode& node, TGLBaseSceneObject& parent, const PictureResolver& pictures) {
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (node.className == k.className) kind = &k;
  if (!kind) throw DefinitionError(node.name + ": unknown object class " + node.className);
  // Attached before its properties so that it already loads as part of the scene:
  // angle writes then only store, and nothing signals.
  TGLBaseSceneObject* object = parent.AddChild(kind->make(node.name));
  // Properties apply in stored order, so a later CubeWidth overrides the width set by an earlier
  // CubeSize.
  for (const DefProperty& p : node.properties)
    if (!LoadWith(kind->load, *object, p.path, p.value, pictures))
      throw DefinitionError(node.name + ": unknown property " + p.path);
  // Children load depth first, after all of their parent's properties.
  for (const DefNode& child : node.children) LoadObject(child, *object, pictures);
}

constexpr std::pair<const char*, TGLColorDepth> kColorDepths[] = {
    {"cdDefault", cdDefault}, {"cd8bits", cd8bits}, {"cd16bits", cd16bits}, {"cd24bits", cd24bits}};
// How fog would measure distance; fog stays off, so the name is only checked.
constexpr std::pair<const char*, int> kFogDistances[] = {{"fdDefault", 0}, {"fdEyeRadial", 1}, {"fdEyePlane", 2}};

// A view setting stored as a name (its errors name their place); false for any other path.
bool LoadNamedViewSetting(const std::string& owner, const std::string& path, const DefValue& v,
                          TGLSceneBuffer& buffer) {
  if (path == "Buffer.BackgroundColor") {
    // Each colour byte is scaled to 0..1: 255 gives 1.0 and 128 gives about 0.502.
    const ColorBytes c = IdentValue(owner, path, v, kColorNames);
    // The colour's bytes over 255; the clear alpha is always 1.
    buffer.SetBackgroundColor({c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1});
  } else if (path == "Buffer.ColorDepth") {
    buffer.SetColorDepth(IdentValue(owner, path, v, kColorDepths));
  } else if (path == "Buffer.FogEnvironment.FogDistance") {
    // The result is discarded; the call only refuses names outside the three listed.
    IdentValue(owner, path, v, kFogDistances);
  } else {
    return false;
  }
  return true;
}

// A view setting stored as numbers; the window's own properties are left alone.
void LoadNumericViewSetting(const std::string& path, const DefValue& v, TGLSceneBuffer& buffer) {
  if (path == "Buffer.AmbientColor.Color") {
    const std::vector<float> f = v.AsFloats();
    if (f.size() != 4) throw DefinitionError("needs four numbers");
    buffer.SetAmbientColor({f[0], f[1], f[2], f[3]});
  } else if (path == "FieldOfView") {
    buffer.SetFieldOfView(v.AsFloat());
  } else if (path == "Buffer.FogEnvironment.FogStart" || path == "Buffer.FogEnvironment.FogEnd") {
    // Fog stays off, so its settings are read but not kept.
    v.AsFloat();
  } else if (path.rfind("Buffer.", 0) == 0) {
    // Paths outside Buffer.* other than FieldOfView pass silently as the window's own; an unknown
    // Buffer.* path throws.
    throw DefinitionError("unknown property");
  }
}

}  // namespace

bool LoadProperty(TGLBaseSceneObject& object, const std::string& path, const DefValue& value,
                  const PictureResolver& pictures) {
  return LoadWith(LoaderOf(object), object, path, value, pictures);
}

bool LoadMaterialProperty(TGLMaterial& material, const std::string& subpath, const DefValue& value,
                          const PictureResolver& pictures, const std::string& owner) {
  const std::string path = "Material." + subpath;
  const Reading r{owner, path, pictures};
  return Named(owner, path, [&] { return LoadMaterial(material, subpath, value, r); });
}

void LoadViewSettings(const DefNode& viewNode, TGLSceneBuffer& buffer) {
  for (const DefProperty& p : viewNode.properties) {
    // Named settings are not wrapped, because their errors already carry the node name and path.
    if (LoadNamedViewSetting(viewNode.name, p.path, p.value, buffer)) continue;
    try {
      LoadNumericViewSetting(p.path, p.value, buffer);
    } catch (const std::exception& e) {
      // Numeric errors get their place added: "needs four numbers" becomes
      // "<view>.Buffer.AmbientColor.Color: needs four numbers".
      throw DefinitionError(viewNode.name + "." + p.path + ": " + e.what());
    }
  }
}

std::unique_ptr<TGLScene> LoadScene(const DefNode& sceneNode, const PictureResolver& pictures) {
  auto scene = std::make_unique<TGLScene>();
  scene->BeginLoading();
  // Any property on the scene node is an error, and the first one throws.
  for (const DefProperty& p : sceneNode.properties)
    throw DefinitionError(sceneNode.name + ": unknown property " + p.path);
  for (const DefNode& node : sceneNode.children) {
    // Cameras sit under their own root, so the target pass below walks only that root.
    TGLBaseSceneObject* root = node.className == "TGLCamera" ? scene->CameraRoot() : scene->ObjectRoot();
    LoadObject(node, *root, pictures);
  }
  // Targets may be stored before the objects they name, so they are linked once all exist.
  scene->CameraRoot()->ForEach([&](TGLBaseSceneObject& o) {
    auto* camera = dynamic_cast<TGLCamera*>(&o);
    if (!camera || camera->TargetObjectName().empty()) return;
    // A name that FindObject cannot resolve aborts the load with an error naming the camera.
    TGLBaseSceneObject* target = scene->FindObject(camera->TargetObjectName());
    if (!target)
      throw DefinitionError(camera->Name() + ".TargetObject: no object named " + camera->TargetObjectName());
    camera->SetTargetObject(target);
  });
  // Reached only when every object, property and target has loaded; a throw above skips it, and
  // the scene is destroyed on unwinding.
  scene->EndLoading();
  return scene;
}

}  // namespace scene
