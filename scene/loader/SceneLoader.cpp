#include "scene/loader/SceneLoader.h"

#include <functional>
#include <string>
#include <vector>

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

std::unique_ptr<TGLBaseSceneObject> CreateObject(const DefNode& node) {
  const std::string& c = node.className;
  if (c == "TGLDummyCube") return std::make_unique<TGLDummyCube>(node.name);
  if (c == "TGLCylinder") return std::make_unique<TGLCylinder>(node.name);
  if (c == "TGLCube") return std::make_unique<TGLCube>(node.name);
  if (c == "TGLSprite") return std::make_unique<TGLSprite>(node.name);
  if (c == "TGLSpaceText") return std::make_unique<TGLSpaceText>(node.name);
  if (c == "TGLSphere") return std::make_unique<TGLSphere>(node.name);
  if (c == "TGLTree") return std::make_unique<TGLTree>(node.name);
  if (c == "TGLLightSource") return std::make_unique<TGLLightSource>(node.name);
  if (c == "TGLCamera") return std::make_unique<TGLCamera>(node.name);
  throw DefinitionError(node.name + ": unknown object class " + c);
}

void LoadObject(const DefNode& node, TGLBaseSceneObject& parent, const PictureResolver& pictures) {
  // Attached before its properties so that it already loads as part of the scene:
  // angle writes then only store, and nothing signals.
  TGLBaseSceneObject* object = parent.AddChild(CreateObject(node));
  for (const DefProperty& p : node.properties) {
    bool known;
    try {
      known = object->LoadProperty(p.path, p.value, pictures);
    } catch (const std::exception& e) {
      // Values of the wrong kind (a name where a number belongs, ...) are reported without
      // their place by the value readers; name the object and property here.
      const std::string what = e.what();
      if (what.rfind(node.name + ".", 0) == 0 || what.rfind(node.name + ":", 0) == 0) throw;
      throw DefinitionError(node.name + "." + p.path + ": " + what);
    }
    if (!known) throw DefinitionError(node.name + ": unknown property " + p.path);
  }
  for (const DefNode& child : node.children) LoadObject(child, *object, pictures);
}

void ForEachObject(TGLBaseSceneObject& o, const std::function<void(TGLBaseSceneObject&)>& f) {
  f(o);
  for (auto& c : o.Children()) ForEachObject(*c, f);
}

constexpr std::pair<const char*, TGLColorDepth> kColorDepths[] = {
    {"cdDefault", cdDefault}, {"cd8bits", cd8bits}, {"cd16bits", cd16bits}, {"cd24bits", cd24bits}};
// How fog would measure distance; fog stays off, so the name is only checked.
constexpr std::pair<const char*, int> kFogDistances[] = {{"fdDefault", 0}, {"fdEyeRadial", 1}, {"fdEyePlane", 2}};

// A view setting that is a name; false for any other path.
bool LoadViewName(const std::string& owner, const std::string& path, const DefValue& v, TGLSceneBuffer& buffer) {
  if (path == "Buffer.BackgroundColor") {
    const ColorBytes c = IdentValue(owner, path, v, kColorNames);
    // The colour's bytes over 255; the clear alpha is always 1.
    buffer.SetBackgroundColor({c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1});
  } else if (path == "Buffer.ColorDepth") {
    buffer.SetColorDepth(IdentValue(owner, path, v, kColorDepths));
  } else if (path == "Buffer.FogEnvironment.FogDistance") {
    IdentValue(owner, path, v, kFogDistances);
  } else {
    return false;
  }
  return true;
}

void LoadViewSetting(const std::string& path, const DefValue& v, TGLSceneBuffer& buffer) {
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
    throw DefinitionError("unknown property");
  }
}

}  // namespace

void LoadViewSettings(const DefNode& viewNode, TGLSceneBuffer& buffer) {
  for (const DefProperty& p : viewNode.properties) {
    // A name's error already says whose and which property it is.
    if (LoadViewName(viewNode.name, p.path, p.value, buffer)) continue;
    try {
      LoadViewSetting(p.path, p.value, buffer);
    } catch (const std::exception& e) {
      throw DefinitionError(viewNode.name + "." + p.path + ": " + e.what());
    }
  }
}

std::unique_ptr<TGLScene> LoadScene(const DefNode& sceneNode, const PictureResolver& pictures) {
  auto scene = std::make_unique<TGLScene>();
  scene->BeginLoading();
  for (const DefProperty& p : sceneNode.properties)
    throw DefinitionError(sceneNode.name + ": unknown property " + p.path);
  for (const DefNode& node : sceneNode.children) {
    TGLBaseSceneObject* root = node.className == "TGLCamera" ? scene->CameraRoot() : scene->ObjectRoot();
    LoadObject(node, *root, pictures);
  }
  // Targets may be stored before the objects they name, so they are linked once all exist.
  ForEachObject(*scene->CameraRoot(), [&](TGLBaseSceneObject& o) {
    auto* camera = dynamic_cast<TGLCamera*>(&o);
    if (!camera || camera->TargetObjectName().empty()) return;
    TGLBaseSceneObject* target = scene->FindObject(camera->TargetObjectName());
    if (!target)
      throw DefinitionError(camera->Name() + ".TargetObject: no object named " + camera->TargetObjectName());
    camera->SetTargetObject(target);
  });
  scene->EndLoading();
  return scene;
}

}  // namespace scene
