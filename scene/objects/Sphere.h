/*
 * Declares a sphere whose settings are stored through Write and the Stored table, each with the
 * Shape change rule, so a change makes the next DrawShape record again. Top, Bottom, Start and
 * Stop are clamped into their degree ranges on write, but drawing never uses them.
 */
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
  // Lets the recorded list go; the next draw records the sphere again.
  void ReleaseGLResources() override { list_.Release(); }

  struct Stored;

 private:
  friend struct StoredWrite;
  float radius_ = 0.5f;
  // 16 by 16 by default; these two and Radius are all that gluSphere receives.
  int slices_ = 16, stacks_ = 16;
  float top_ = 90, bottom_ = -90, start_ = 0, stop_ = 360;
  DisplayListCache list_;
};

struct TGLSphere::Stored {
  using S = TGLSphere;
  // Clamps rather than refuses: 120 becomes 90 and -100 becomes -90, and the check always passes.
  static bool Latitude(float& v) {
    v = v < -90 ? -90 : v > 90 ? 90 : v;
    return true;
  }
  // Clamps the same way to 0..360: 400 is stored as 360 and -30 as 0.
  static bool Longitude(float& v) {
    v = v < 0 ? 0 : v > 360 ? 360 : v;
    return true;
  }
  static constexpr auto Radius = Declare<OnChange::Shape>("Radius", &S::radius_, stored::Float{});
  static constexpr auto Slices = Declare<OnChange::Shape>("Slices", &S::slices_, stored::Int{});
  static constexpr auto Stacks = Declare<OnChange::Shape>("Stacks", &S::stacks_, stored::Int{});
  static constexpr auto Top = Declare<OnChange::Shape>("Top", &S::top_, stored::Float{}, &Latitude);
  static constexpr auto Bottom = Declare<OnChange::Shape>("Bottom", &S::bottom_, stored::Float{}, &Latitude);
  static constexpr auto Start = Declare<OnChange::Shape>("Start", &S::start_, stored::Float{}, &Longitude);
  static constexpr auto Stop = Declare<OnChange::Shape>("Stop", &S::stop_, stored::Float{}, &Longitude);
  static constexpr std::tuple kAll{&Radius, &Slices, &Stacks, &Top, &Bottom, &Start, &Stop};
};

}  // namespace scene
