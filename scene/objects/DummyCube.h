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

  struct Stored;

 private:
  friend struct StoredWrite;
  float cubeSize_ = 1;
  bool visibleAtRunTime_ = false;
  bool amalgamate_ = false;
  TGLCameraInvarianceMode camInvarianceMode_ = cimNone;
};

struct TGLDummyCube::Stored {
  using D = TGLDummyCube;
  static constexpr auto CubeSize = Declare<OnChange::Shape>("CubeSize", &D::cubeSize_, stored::Float{});
  static constexpr auto VisibleAtRunTime =
      Declare<OnChange::Shape>("VisibleAtRunTime", &D::visibleAtRunTime_, stored::Bool{});
  static constexpr auto Amalgamate = Declare<OnChange::Shape>("Amalgamate", &D::amalgamate_, stored::Bool{});
  static constexpr auto CamInvarianceMode =
      Declare<OnChange::Shape>("CamInvarianceMode", &D::camInvarianceMode_, stored::Ident{kCamInvarianceModes});
  static constexpr std::tuple kAll{&CubeSize, &VisibleAtRunTime, &Amalgamate, &CamInvarianceMode};
};

}  // namespace scene
