#pragma once
// A GLU sphere; in this scene hidden and never drawn, kept for its settings.
#include <string>

#include "scene/gl/DisplayListCache.h"
#include "scene/graph/CustomSceneObject.h"

namespace scene {

class TGLSphere : public TGLCustomSceneObject {
 public:
  explicit TGLSphere(std::string name);

  float Radius() const { return radius_; }
  void SetRadius(float v);
  int Slices() const { return slices_; }
  void SetSlices(int v);
  int Stacks() const { return stacks_; }
  void SetStacks(int v);
  // Latitude limits, -90 to 90, and longitude limits, 0 to 360, in degrees.
  float Top() const { return top_; }
  void SetTop(float v);
  float Bottom() const { return bottom_; }
  void SetBottom(float v);
  float Start() const { return start_; }
  void SetStart(float v);
  float Stop() const { return stop_; }
  void SetStop(float v);

  // A whole GLU sphere, recorded once per structure change; the limits are not cut out.
  void DrawShape(RenderContext& rc) override;
  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;
  void ReleaseGLResources() override { list_.Release(); }

 private:
  float radius_ = 0.5f;
  int slices_ = 16, stacks_ = 16;
  float top_ = 90, bottom_ = -90, start_ = 0, stop_ = 360;
  DisplayListCache list_;
};

}  // namespace scene
