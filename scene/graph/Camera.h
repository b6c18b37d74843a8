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

  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;

 private:
  float focalLength_ = 50;
  float depthOfView_ = 100;
  float nearPlaneBias_ = 1;
  float sceneScale_ = 1;
  TGLBaseSceneObject* target_ = nullptr;
  std::string targetName_;
};

}  // namespace scene
