// The camera at its start point (2, 1.2, 9) looking at the cabinet's centre
// (0, -2, -1), orbited and zoomed as the mouse, the Left key and the four zoom
// buttons do it. Zoom values are compared exactly: they only come out this way
// when z is stored as a float after every step.
#include "interaction/CameraControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "scene/graph/Camera.h"
#include "scene/graph/Scene.h"

namespace {

using interaction::CameraControls;
using interaction::OrbitAroundTarget;
using interaction::ZoomTimer;
using scene::TVector4f;

constexpr double kRadToDeg = 57.29577951308232;

// A scene with the camera and its target, as in the program.
struct CameraRig {
  CameraRig() {
    target = scene.ObjectRoot()->AddChild(std::make_unique<scene::TGLBaseSceneObject>("Objects"));
    target->SetPosition(scene::Point(0, -2, -1));
    camera = static_cast<scene::TGLCamera*>(
        scene.CameraRoot()->AddChild(std::make_unique<scene::TGLCamera>("GLCamera1")));
    camera->SetPosition(scene::Point(2, 1.2f, 9));
    camera->SetTargetObject(target);
  }
  TVector4f Offset() const {
    const TVector4f p = camera->Position();
    return {p.x - 0.0f, p.y + 2.0f, p.z + 1.0f, 0};
  }
  double Distance() const {
    const TVector4f o = Offset();
    return std::sqrt(double(o.x) * o.x + double(o.y) * o.y + double(o.z) * o.z);
  }
  // Angle from the up axis, degrees.
  double Polar() const { return std::acos(Offset().y / Distance()) * kRadToDeg; }
  // Heading from +z towards +x, degrees in (-180, 180].
  double Heading() const { return std::atan2(double(Offset().x), double(Offset().z)) * kRadToDeg; }

  scene::TGLScene scene;
  scene::TGLBaseSceneObject* target = nullptr;
  scene::TGLCamera* camera = nullptr;
};

void ExpectAt(const scene::TGLCamera& c, double x, double y, double z, double tol = 1e-4) {
  EXPECT_NEAR(c.Position().x, x, tol);
  EXPECT_NEAR(c.Position().y, y, tol);
  EXPECT_NEAR(c.Position().z, z, tol);
  EXPECT_EQ(c.Position().w, 1.0f);
}

TEST(OrbitAroundTarget, StartPointAsMeasured) {
  CameraRig rig;
  EXPECT_NEAR(rig.Distance(), 10.68831, 1e-5);
  EXPECT_NEAR(rig.Polar(), 72.5789, 1e-4);
  EXPECT_NEAR(rig.Heading(), 11.3099, 1e-4);
}

// Single moves from the start point, each made as the program makes it: the
// Left key and a drag through the controls, the moves past a pole directly.
TEST(OrbitAroundTarget, SingleMovesFromTheStart) {
  const struct {
    const char* name;
    std::function<void(CameraControls&, scene::TGLCamera&)> move;
    double x, y, z, polar;
  } cases[] = {
      {"the Left key: sinks 10 degrees and turns 10 degrees counter-clockwise",
       [](CameraControls& c, scene::TGLCamera&) { c.LeftKey(); }, 3.85173, -0.61949, 8.87412, 82.5789},
      {"a drag of 90 pixels to the right between two move events",
       [](CameraControls& c, scene::TGLCamera&) {
         c.MouseDown(interaction::mbLeft, interaction::ssLeft, 100, 100);
         c.MouseMove(interaction::ssLeft, 190, 100);
       },
       -10, 1.2, 1, 72.5789},
      // Past either pole: held 0.025 rad away from it.
      {"past the upper pole", [](CameraControls&, scene::TGLCamera& cam) { OrbitAroundTarget(cam, -100, 0); },
       0.0524, 8.68497, -0.73801, 1.4324},
      {"past the lower pole", [](CameraControls&, scene::TGLCamera& cam) { OrbitAroundTarget(cam, 200, 0); }, NAN,
       NAN, NAN, 178.5676},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraRig rig;
    CameraControls controls(*rig.camera, {}, {});
    c.move(controls, *rig.camera);
    if (!std::isnan(c.x)) ExpectAt(*rig.camera, c.x, c.y, c.z);
    EXPECT_NEAR(rig.Polar(), c.polar, 1e-3);
    EXPECT_NEAR(rig.Distance(), 10.68831, 1e-4);
  }
}

TEST(OrbitAroundTarget, RepeatedLeftPressesStopAtTheLowerPoleButKeepTurning) {
  CameraRig rig;
  double heading = rig.Heading();
  for (int press = 1; press <= 14; ++press) {
    OrbitAroundTarget(*rig.camera, 10, 10);
    const double polar = press <= 10 ? 72.5789 + 10 * press : 178.5676;
    EXPECT_NEAR(rig.Polar(), polar, 2e-3) << "press " << press;
    heading += 10;
    if (heading > 180) heading -= 360;
    // Near the pole the heading rests on a tiny horizontal offset: looser there.
    EXPECT_NEAR(rig.Heading(), heading, press <= 10 ? 1e-3 : 0.05) << "press " << press;
    EXPECT_NEAR(rig.Distance(), 10.68831, 1e-4);
  }
}

TEST(OrbitAroundTarget, ClampIsAppliedAnewSoMovingBackActsAtOnce) {
  CameraRig rig;
  OrbitAroundTarget(*rig.camera, -100, 0);  // 27.4 degrees are lost at the pole
  OrbitAroundTarget(*rig.camera, 10, 0);
  EXPECT_NEAR(rig.Polar(), 11.4324, 2e-3);
}

TEST(OrbitAroundTarget, ZeroMoveStillWritesThePosition) {
  CameraRig rig;
  int changes = 0;
  rig.scene.AddChangeListener([&] { ++changes; });
  rig.camera->AbsoluteMatrix();  // as a drawn frame does: the next write signals again
  const TVector4f before = rig.camera->Position();
  OrbitAroundTarget(*rig.camera, 0, 0);
  EXPECT_EQ(changes, 1);
  ExpectAt(*rig.camera, before.x, before.y, before.z, 1e-5);
}

TEST(OrbitAroundTarget, DegenerateCasesLeaveTheCameraWhereItIs) {
  CameraRig rig;
  rig.camera->SetTargetObject(nullptr);
  OrbitAroundTarget(*rig.camera, 10, 10);
  EXPECT_EQ(rig.camera->Position(), scene::Point(2, 1.2f, 9));

  // On the target itself there is no sphere to move on; no NaN may come out.
  CameraRig onTarget;
  onTarget.camera->SetPosition(scene::Point(0, -2, -1));
  OrbitAroundTarget(*onTarget.camera, 10, 10);
  EXPECT_EQ(onTarget.camera->Position(), scene::Point(0, -2, -1));
}

// The mouse handlers, checked against the orbit called directly on a twin camera.
class MouseTest : public ::testing::Test {
 protected:
  MouseTest() : controls_(*rig_.camera, {}, {}) {}
  void ExpectSameAsTwin() {
    EXPECT_EQ(rig_.camera->Position(), twin_.camera->Position());
  }
  CameraRig rig_, twin_;
  CameraControls controls_;
};

TEST_F(MouseTest, DragOrbitsOneDegreePerPixelFromTheLastPoint) {
  controls_.MouseDown(interaction::mbLeft, interaction::ssLeft, 100, 200);
  EXPECT_EQ(controls_.LastMouseX(), 100);
  EXPECT_EQ(controls_.LastMouseY(), 200);
  controls_.MouseMove(interaction::ssLeft, 130, 190);  // right and up
  OrbitAroundTarget(*twin_.camera, 10, -30);
  ExpectSameAsTwin();
  controls_.MouseMove(interaction::ssLeft, 130, 215);  // down: the camera rises
  OrbitAroundTarget(*twin_.camera, -25, 0);
  ExpectSameAsTwin();
  EXPECT_EQ(controls_.LastMouseX(), 130);
  EXPECT_EQ(controls_.LastMouseY(), 215);
}

TEST_F(MouseTest, ShiftStateDecidesAndEveryMoveRecords) {
  // The first move ever, with Shift held: measured from (0, 0).
  controls_.MouseMove(interaction::ssShift, 3, 4);
  OrbitAroundTarget(*twin_.camera, -4, -3);
  ExpectSameAsTwin();
  // No key or button: records only.
  controls_.MouseMove(0, 50, 60);
  ExpectSameAsTwin();
  EXPECT_EQ(controls_.LastMouseX(), 50);
  // Any single flag orbits.
  int x = 50;
  for (interaction::TShiftState s : {interaction::ssAlt, interaction::ssCtrl, interaction::ssRight,
                                     interaction::ssMiddle}) {
    controls_.MouseMove(s, x + 2, 60);
    OrbitAroundTarget(*twin_.camera, 0, -2);
    x += 2;
  }
  ExpectSameAsTwin();
}

TEST_F(MouseTest, RightPressRecordsNothingMiddlePressDoes) {
  controls_.MouseMove(0, 10, 10);
  controls_.MouseDown(interaction::mbRight, interaction::ssRight, 400, 400);
  EXPECT_EQ(controls_.LastMouseX(), 10);
  controls_.MouseMove(interaction::ssRight, 15, 10);  // from the last point seen, not the press
  OrbitAroundTarget(*twin_.camera, 0, -5);
  ExpectSameAsTwin();
  controls_.MouseDown(interaction::mbMiddle, interaction::ssMiddle, 300, 301);
  EXPECT_EQ(controls_.LastMouseX(), 300);
  EXPECT_EQ(controls_.LastMouseY(), 301);
}

// The zoom controls with two stand-in message timers.
class ZoomTest : public ::testing::Test {
 protected:
  struct FakeTimer {
    bool enabled = false;
    int switches = 0;
    ZoomTimer Hook() {
      return {[this] { return enabled; }, [this](bool on) {
                ++switches;
                enabled = on;
              }};
    }
  };
  ZoomTest() : controls_(*rig_.camera, back_.Hook(), front_.Hook()) {}
  float Z() const { return rig_.camera->Position().z; }
  void SetZ(float z) { rig_.camera->SetPositionCoord(2, z); }
  // Ticks the running timer until it stops; returns the number of moves.
  int RunToEnd(FakeTimer& t, void (CameraControls::*tick)()) {
    int moves = 0;
    for (int i = 0; i < 1000 && t.enabled; ++i) {
      const float before = Z();
      (controls_.*tick)();
      if (Z() != before) ++moves;
    }
    return moves;
  }

  CameraRig rig_;
  FakeTimer back_, front_;
  CameraControls controls_;
};

TEST_F(ZoomTest, StepsBuildUpTheirFloatErrorAndStopPastTheLimits) {
  const float zoomOut[] = {9.19999981f, 9.39999962f, 9.59999943f};
  for (float expected : zoomOut) {
    controls_.ZoomOutStep();
    EXPECT_EQ(Z(), expected);
  }
  for (int press = 4; press <= 104; ++press) controls_.ZoomOutStep();
  EXPECT_EQ(Z(), 29.8000450f);
  controls_.ZoomOutStep();  // the 105th
  EXPECT_EQ(Z(), 30.0000458f);
  controls_.ZoomOutStep();
  EXPECT_EQ(Z(), 30.0000458f);

  SetZ(9);
  const float zoomIn[] = {8.80000019f, 8.60000038f};
  for (float expected : zoomIn) {
    controls_.ZoomInStep();
    EXPECT_EQ(Z(), expected);
  }
  for (int press = 3; press <= 15; ++press) controls_.ZoomInStep();
  EXPECT_EQ(Z(), 6.00000286f);
  controls_.ZoomInStep();  // the 16th
  EXPECT_EQ(Z(), 5.80000305f);
  controls_.ZoomInStep();
  EXPECT_EQ(Z(), 5.80000305f);
}

TEST_F(ZoomTest, SmoothRunsEndAtTheirOwnLimit) {
  const struct {
    float start;
    bool back;
    int moves;
    float end;
  } cases[] = {
      {9, true, 22, 20},
      {9, false, 2, 8},
      {20, false, 24, 8},
      {9.19999981f, true, 22, 20.2000008f},  // after one "zoom -"
      {9.19999981f, false, 3, 7.69999981f},
      {25, true, 0, 25},
      {5, false, 0, 5},
  };
  for (const auto& c : cases) {
    SetZ(c.start);
    FakeTimer& t = c.back ? back_ : front_;
    c.back ? controls_.ZoomBackClick() : controls_.ZoomFrontClick();
    ASSERT_TRUE(t.enabled);
    const int moves = RunToEnd(t, c.back ? &CameraControls::ZoomBackTimer : &CameraControls::ZoomFrontTimer);
    EXPECT_EQ(moves, c.moves) << c.start << (c.back ? " back" : " front");
    EXPECT_EQ(Z(), c.end) << c.start << (c.back ? " back" : " front");
    EXPECT_FALSE(t.enabled);
  }
}

TEST_F(ZoomTest, BackRunGoesThroughHalfSteps) {
  SetZ(9);
  controls_.ZoomBackClick();
  controls_.ZoomBackTimer();
  EXPECT_EQ(Z(), 9.5f);
  controls_.ZoomBackTimer();
  EXPECT_EQ(Z(), 10.0f);
}

TEST_F(ZoomTest, OnlyOneSmoothRunAtATime) {
  controls_.ZoomBackClick();
  controls_.ZoomFrontClick();
  controls_.ZoomBackClick();
  EXPECT_TRUE(back_.enabled);
  EXPECT_FALSE(front_.enabled);
  EXPECT_EQ(back_.switches, 1);
  EXPECT_EQ(front_.switches, 0);
  RunToEnd(back_, &CameraControls::ZoomBackTimer);
  controls_.ZoomFrontClick();
  EXPECT_TRUE(front_.enabled);
}

TEST_F(ZoomTest, StepsDuringARunOnlyDelayItsEnd) {
  SetZ(9);
  controls_.ZoomBackClick();
  for (int i = 0; i < 10; ++i) controls_.ZoomBackTimer();
  for (int i = 0; i < 5; ++i) controls_.ZoomInStep();
  RunToEnd(back_, &CameraControls::ZoomBackTimer);
  EXPECT_GE(Z(), 20.0f);
  EXPECT_LT(Z(), 20.5f);
}

TEST_F(ZoomTest, ZoomMovesAlongWorldZOnly) {
  OrbitAroundTarget(*rig_.camera, 0, -90);  // now at the side, (-10, 1.2, 1)
  const TVector4f before = rig_.camera->Position();
  controls_.ZoomOutStep();
  controls_.ZoomBackClick();
  controls_.ZoomBackTimer();
  const TVector4f after = rig_.camera->Position();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_NE(after.z, before.z);
}

}  // namespace
