#include "scene/SceneLoader.h"

#include <functional>
#include <string>

#include "scene/Camera.h"
#include "scene/Cube.h"
#include "scene/Cylinder.h"
#include "scene/DummyCube.h"
#include "scene/LightSource.h"
#include "scene/Sphere.h"
#include "scene/Sprite.h"
#include "scene/Tree.h"
#if __has_include("scene/SpaceText.h")
#include "scene/SpaceText.h"
#define QUARLEN_HAS_SPACE_TEXT 1
#endif

namespace scene {

namespace {

std::unique_ptr<TGLBaseSceneObject> CreateObject(const DefNode& node) {
  const std::string& c = node.className;
  if (c == "TGLDummyCube") return std::make_unique<TGLDummyCube>(node.name);
  if (c == "TGLCylinder") return std::make_unique<TGLCylinder>(node.name);
  if (c == "TGLCube") return std::make_unique<TGLCube>(node.name);
  if (c == "TGLSprite") return std::make_unique<TGLSprite>(node.name);
#ifdef QUARLEN_HAS_SPACE_TEXT
  if (c == "TGLSpaceText") return std::make_unique<TGLSpaceText>(node.name);
#endif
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

}  // namespace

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
