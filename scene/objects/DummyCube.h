#pragma once
// An invisible carrier: its children are drawn under its transform; the cabinet's frame.
#include <string>

#include "scene/graph/SceneObject.h"
#include "scene/objects/ShapeTypes.h"

namespace scene {

class TGLDummyCube : public TGLBaseSceneObject {
 public:
  explicit TGLDummyCube(std::string name);

  float CubeSize() const { return cubeSize_; }
  void SetCubeSize(float v);
  // True shows the cube's edges as lines; false (the default) draws nothing.
  bool VisibleAtRunTime() const { return visibleAtRunTime_; }
  void SetVisibleAtRunTime(bool v);
  bool Amalgamate() const { return amalgamate_; }
  void SetAmalgamate(bool v);
  TGLCameraInvarianceMode CamInvarianceMode() const { return camInvarianceMode_; }
  void SetCamInvarianceMode(TGLCameraInvarianceMode v);

  // The mean of the children's barycentres when it has children, else its own position.
  TVector4f Barycenter() override;
  void DrawShape(RenderContext& rc) override;
  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;

 private:
  float cubeSize_ = 1;
  bool visibleAtRunTime_ = false;
  bool amalgamate_ = false;
  TGLCameraInvarianceMode camInvarianceMode_ = cimNone;
};

}  // namespace scene
