#pragma once
// A scene object that is drawn with a material of its own.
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

  // "Material.<rest>" goes to the material; everything else to the base object.
  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;

 private:
  TGLMaterial material_;
};

}  // namespace scene
