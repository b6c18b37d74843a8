#pragma once
// A scene object that is drawn with a material of its own. A change of the
// material or its texture asks the scene for a new frame through the object.
#include <string>

#include "scene/graph/Material.h"
#include "scene/graph/SceneObject.h"

namespace scene {

class TGLCustomSceneObject : public TGLBaseSceneObject {
 public:
  explicit TGLCustomSceneObject(std::string name);
  ~TGLCustomSceneObject() override;

  TGLMaterial* Material() override { return &material_; }
  TGLMaterial& GetMaterial() { return material_; }

 private:
  TGLMaterial material_;
};

}  // namespace scene
