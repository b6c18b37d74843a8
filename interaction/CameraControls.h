#pragma once
// Moving the camera: orbiting around its target by mouse drags and the Left key,
// and zooming along the world z axis by steps ("zoom -", "zoom +") or in smooth
// runs driven by two message timers ("zoom back", "zoom front").
#include <functional>

#include "interaction/Input.h"

namespace scene {
class TGLCamera;
}

namespace interaction {

// Moves the camera on the sphere around its target through its current position:
// the polar angle from the up axis changes by pitchDelta and the heading around
// it by turnDelta (degrees; pitch first, then turn). The polar angle is held
// 0.025 rad away from either pole at every call. Ends in one write of Position.
void OrbitAroundTarget(scene::TGLCamera& camera, float pitchDelta, float turnDelta);

// One of the window's message timers, seen by the smooth zoom.
struct ZoomTimer {
  std::function<bool()> enabled;
  std::function<void(bool)> setEnabled;
};

class CameraControls {
 public:
  CameraControls(scene::TGLCamera& camera, ZoomTimer zoomBack, ZoomTimer zoomFront);

  // Mouse over the view, in view pixels. A move orbits while any key or button
  // of TShiftState is held, and always records the point.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  // The Left arrow when it reaches the key map.
  void LeftKey();

  // "zoom -" moves away (z up to about 30.2), "zoom +" closer (z down to about 5.8).
  void ZoomOutStep();
  void ZoomInStep();
  // "zoom back" / "zoom front": start a smooth run, unless one of them runs.
  void ZoomBackClick();
  void ZoomFrontClick();
  // Ticks of Timer_zoomback / Timer_zoomfront: move 0.5 or stop at the limit.
  void ZoomBackTimer();
  void ZoomFrontTimer();

  int LastMouseX() const { return lastMouseX_; }
  int LastMouseY() const { return lastMouseY_; }

 private:
  float Z() const;
  void SetZ(float z);
  bool EitherZoomRuns() const;

  scene::TGLCamera& camera_;
  ZoomTimer zoomBack_;
  ZoomTimer zoomFront_;
  int lastMouseX_ = 0;  // LastMouseX: never reset
  int lastMouseY_ = 0;  // LastMouseY
};

}  // namespace interaction
