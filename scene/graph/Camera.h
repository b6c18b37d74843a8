#pragma once
// The camera: a scene object under CameraRoot that looks at its target.
#include "scene/graph/SceneObject.h"

namespace scene {

class TGLCamera : public TGLBaseSceneObject {
 public:
  explicit TGLCamera(std::string name);

  float FocalLength() const { return focalLength_; }
  void SetFocalLength(float v);
  float DepthOfView() const { return depthOfView_; }
  void SetDepthOfView(float v);
  float NearPlaneBias() const { return nearPlaneBias_; }
  void SetNearPlaneBias(float v);
  float SceneScale() const { return sceneScale_; }
  void SetSceneScale(float v);
  TGLBaseSceneObject* TargetObject() const { return target_; }
  void SetTargetObject(TGLBaseSceneObject* t);
  // Name of the stored target, resolved by the loader once everything exists.
  const std::string& TargetObjectName() const { return targetName_; }

  struct Stored;

 private:
  friend struct StoredWrite;
  float focalLength_ = 50;
  float depthOfView_ = 100;
  float nearPlaneBias_ = 1;
  float sceneScale_ = 1;
  TGLBaseSceneObject* target_ = nullptr;
  std::string targetName_;
};

// The projection divides by the focal length, the scene scale and the depth
// range, and a frustum needs a positive near plane: values that would break
// it (zero, negative, not finite) are refused and the old value kept.
bool UsablePositive(float& v);

// The target may be stored before it exists: the loader links the stored name
// once the whole definition has been read.
struct TGLCamera::Stored {
  using C = TGLCamera;
  static constexpr auto FocalLength =
      Declare<OnChange::Frame>("FocalLength", &C::focalLength_, stored::Float{}, &UsablePositive);
  static constexpr auto DepthOfView =
      Declare<OnChange::Frame>("DepthOfView", &C::depthOfView_, stored::Float{}, &UsablePositive);
  static constexpr auto NearPlaneBias =
      Declare<OnChange::Frame>("NearPlaneBias", &C::nearPlaneBias_, stored::Float{}, &UsablePositive);
  static constexpr auto SceneScale =
      Declare<OnChange::Frame>("SceneScale", &C::sceneScale_, stored::Float{}, &UsablePositive);
  static constexpr auto TargetObject =
      Declare<OnChange::Nothing>("TargetObject", &C::targetName_, stored::ObjectName{});
  static constexpr std::tuple kAll{&FocalLength, &DepthOfView, &NearPlaneBias, &SceneScale, &TargetObject};
};

}  // namespace scene
