#pragma once
// A box of six textured quads centred on the local origin; the cabinet panels.
#include <string>

#include "scene/graph/CustomSceneObject.h"
#include "scene/objects/ShapeTypes.h"

namespace scene {

class TGLCube : public TGLCustomSceneObject {
 public:
  explicit TGLCube(std::string name);

  // Width along X, height along Y, depth along Z.
  float CubeWidth() const { return width_; }
  float CubeHeight() const { return height_; }
  float CubeDepth() const { return depth_; }
  void SetCubeWidth(float v);
  void SetCubeHeight(float v);
  void SetCubeDepth(float v);
  TCubeParts Parts() const { return parts_; }
  void SetParts(TCubeParts v);
  TNormalDirection NormalDirection() const { return normalDirection_; }
  void SetNormalDirection(TNormalDirection v);

  // Emitted directly every frame: six quads are cheaper than a list to manage.
  void DrawShape(RenderContext& rc) override;
  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;

 private:
  float width_ = 1, height_ = 1, depth_ = 1;
  TCubeParts parts_ = kAllCubeParts;
  TNormalDirection normalDirection_ = ndOutside;
};

}  // namespace scene
