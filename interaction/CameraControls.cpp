#include "interaction/CameraControls.h"

#include <cmath>

#include "scene/graph/Camera.h"

namespace interaction {

using scene::TMatrix4f;
using scene::TVector4f;

namespace {

// Degrees to radians as a 32-bit float (pi/180 rounded once), like every other
// step of the orbit, which computes in float.
constexpr float kDegToRad = 0.017453292f;
// The polar angle is kept 0.025 rad away from both poles (pi - 0.025 as a float),
// so the camera never sits on the up axis, where its heading would be undefined.
constexpr float kMinPolar = 0.025f;
constexpr float kMaxPolar = 3.1165926f;

// v rotated right-handed about the unit axis a by phi radians, all in float.
TVector4f Rotated(const TVector4f& v, const TVector4f& a, float phi) {
  const float s = std::sin(phi), c = std::cos(phi), t = 1.0f - c;
  return {
      (t * a.x * a.x + c) * v.x + (t * a.x * a.y - s * a.z) * v.y + (t * a.x * a.z + s * a.y) * v.z,
      (t * a.x * a.y + s * a.z) * v.x + (t * a.y * a.y + c) * v.y + (t * a.y * a.z - s * a.x) * v.z,
      (t * a.x * a.z - s * a.y) * v.x + (t * a.y * a.z + s * a.x) * v.y + (t * a.z * a.z + c) * v.z,
      0};
}

// A world direction expressed along the axes of a frame whose rows 0..2 are m's.
TVector4f IntoFrame(const TVector4f& d, const TMatrix4f& m) {
  if (m == TMatrix4f::Identity()) return d;
  // Solve d = x*row0 + y*row1 + z*row2 by Cramer's rule.
  const TVector4f r0 = m.Row(0), r1 = m.Row(1), r2 = m.Row(2);
  const float det = scene::Dot3(r0, scene::Cross(r1, r2));
  if (det == 0) return d;
  return {scene::Dot3(d, scene::Cross(r1, r2)) / det, scene::Dot3(r0, scene::Cross(d, r2)) / det,
          scene::Dot3(r0, scene::Cross(r1, d)) / det, 0};
}

}  // namespace

void OrbitAroundTarget(scene::TGLCamera& camera, float pitchDelta, float turnDelta) {
  scene::TGLBaseSceneObject* target = camera.TargetObject();
  if (!target) return;  // nothing to orbit around

  const TVector4f t = camera.AbsolutePosition();
  const TVector4f c = target->AbsolutePosition();
  TVector4f o = scene::Sub3(t, c);
  o.w = 0;
  const float d = scene::Length3(o);
  // A camera sitting on its target has no direction to keep; n = 0 then still
  // gives a defined result (the fallback axis below) and the camera stays put.
  const TVector4f n = d > 0 ? TVector4f{o.x / d, o.y / d, o.z / d, 0} : TVector4f{};

  TVector4f u = camera.AbsoluteMatrix().Row(1);
  u.w = 0;
  u = scene::Normalized3(u);

  TVector4f r = scene::Cross(u, n);
  if (scene::Length3(r) < 0.001f)
    r = scene::Dir(1, 0, 0);
  else
    r = scene::Normalized3(r);

  // Float error can push the dot product a hair past 1, where arccos has no value.
  float cosPolar = scene::Dot3(u, n);
  cosPolar = cosPolar > 1.0f ? 1.0f : (cosPolar < -1.0f ? -1.0f : cosPolar);
  float polar = std::acos(cosPolar) + pitchDelta * kDegToRad;
  // Clamped anew at every call: a push past a pole is lost, and moving back acts at once.
  if (polar < kMinPolar) polar = kMinPolar;
  if (polar > kMaxPolar) polar = kMaxPolar;

  TVector4f v = Rotated(u, r, polar);
  v = Rotated(v, u, turnDelta * kDegToRad);
  v = scene::Scaled3(v, d);

  // T + (v - o), i.e. the target plus v, moved into the parent's frame; one write.
  const TVector4f delta = scene::Sub3(v, o);
  TVector4f p = camera.Position();
  if (camera.Parent()) {
    p = scene::Add3(p, IntoFrame(delta, camera.Parent()->AbsoluteMatrix()));
  } else {
    p = scene::Add3(t, delta);
  }
  p.w = 1;
  camera.SetPosition(p);
}

CameraControls::CameraControls(scene::TGLCamera& camera, ZoomTimer zoomBack, ZoomTimer zoomFront)
    : camera_(camera), zoomBack_(std::move(zoomBack)), zoomFront_(std::move(zoomFront)) {}

void CameraControls::MouseDown(TMouseButton button, TShiftState, int x, int y) {
  // The right button records nothing: a right drag orbits from the last point seen.
  if (button == mbRight) return;
  lastMouseX_ = x;
  lastMouseY_ = y;
}

void CameraControls::MouseMove(TShiftState shift, int x, int y) {
  if (shift != 0) {
    // One degree per pixel; dragging down (y grows) lifts the camera over the reels.
    // The differences are taken in 64 bits so that extreme coordinates cannot overflow.
    const float pitch = static_cast<float>(static_cast<std::int64_t>(lastMouseY_) - y);
    const float turn = static_cast<float>(static_cast<std::int64_t>(lastMouseX_) - x);
    OrbitAroundTarget(camera_, pitch, turn);
  }
  lastMouseX_ = x;
  lastMouseY_ = y;
}

void CameraControls::LeftKey() { OrbitAroundTarget(camera_, 10.0f, 10.0f); }

float CameraControls::Z() const { return camera_.Position().z; }

// Zoom moves along the world z axis whatever the orbit did: only z is written.
void CameraControls::SetZ(float z) { camera_.SetPositionCoord(2, z); }

bool CameraControls::EitherZoomRuns() const {
  return (zoomBack_.enabled && zoomBack_.enabled()) || (zoomFront_.enabled && zoomFront_.enabled());
}

// The 0.2 step is a long double constant and z is stored back as a float each
// click, so the stored error builds up: 105 clicks reach 30.0000458 from 9.
// The test comes before the step, so z can end a little past 30 or below 6.
void CameraControls::ZoomOutStep() {
  const float z = Z();
  if (!(z > 30.0f)) SetZ(static_cast<float>(static_cast<long double>(z) + 0.2L));
}

void CameraControls::ZoomInStep() {
  const float z = Z();
  if (!(z < 6.0f)) SetZ(static_cast<float>(static_cast<long double>(z) - 0.2L));
}

// At most one smooth run at a time: each is started only while both are idle
// and each stops only itself.
void CameraControls::ZoomBackClick() {
  if (EitherZoomRuns() || !zoomBack_.setEnabled) return;
  zoomBack_.setEnabled(true);
}

void CameraControls::ZoomFrontClick() {
  if (EitherZoomRuns() || !zoomFront_.setEnabled) return;
  zoomFront_.setEnabled(true);
}

void CameraControls::ZoomBackTimer() {
  const float z = Z();
  if (z >= 20.0f) {
    if (zoomBack_.setEnabled) zoomBack_.setEnabled(false);
    return;
  }
  SetZ(z + 0.5f);  // 0.5 is exact: one float rounding, the same in any precision
}

void CameraControls::ZoomFrontTimer() {
  const float z = Z();
  if (z <= 8.0f) {
    if (zoomFront_.setEnabled) zoomFront_.setEnabled(false);
    return;
  }
  SetZ(z - 0.5f);
}

}  // namespace interaction
