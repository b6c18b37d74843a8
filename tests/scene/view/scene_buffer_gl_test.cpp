// One frame of the view: the camera's picture, the per-frame state, drawing
// on demand, the frame rate and what a failed frame does.
#include "scene/view/SceneBuffer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/definition/Definition.h"
#include "scene/gl/ContextResources.h"
#include "scene/graph/Camera.h"
#include "scene/graph/Scene.h"
#include "tests/support/OffscreenViewSurface.h"

namespace scene {
namespace {

using test_support::OffscreenViewSurface;
using test_support::ProgramView;

TVector4f MulColumnMajor(const GLfloat m[16], const TVector4f& p) {
  TVector4f r;
  for (int i = 0; i < 4; ++i) r[i] = m[i] * p.x + m[4 + i] * p.y + m[8 + i] * p.z + m[12 + i] * p.w;
  return r;
}

TEST_F(ProgramView, CameraAsLoaded) {
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->FocalLength(), 90);
  EXPECT_EQ(camera->DepthOfView(), 100);
  EXPECT_EQ(camera->NearPlaneBias(), 1);
  EXPECT_EQ(camera->SceneScale(), 1);
  ASSERT_NE(camera->TargetObject(), nullptr);
  EXPECT_EQ(camera->TargetObject()->Name(), "Objects");
}

// The view's stored settings, applied by the loader the window uses and in the
// window's order (settings first, then the camera), reach the frame.
TEST_F(ProgramView, StoredViewSettingsReachTheFrame) {
  EXPECT_EQ(buffer.ColorDepth(), cd16bits);
  ASSERT_TRUE(buffer.Render());
  surface.gl.MakeCurrent();
  GLfloat ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  for (float a : ambient) EXPECT_EQ(a, 1);  // white, where a view's own is 0.2 grey
  std::uint8_t corner[4];
  surface.gl.Pixel(0, 0, corner);  // nothing is drawn there: the clear colour, navy
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[1], 0);
  EXPECT_EQ(corner[2], 128);
  EXPECT_EQ(corner[3], 255);
}

// The stored field of view reaches the view before its camera, so the camera keeps
// its focal length of 90 at any size. Applied to a bound camera, the stored 147.07
// degrees would give 90 only at the design size (smaller side 609).
TEST(ViewSettings, StoredFieldOfViewLeavesTheFocalLengthAtAnySize) {
  const struct {
    int w, h;
  } kSizes[] = {{881, 609}, {1920, 1080}, {600, 900}, {320, 200}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    std::unique_ptr<TGLScene> scene = test_support::LoadProgramScene();
    auto* camera = dynamic_cast<TGLCamera*>(scene->FindObject("GLCamera1"));
    ASSERT_NE(camera, nullptr);
    TGLSceneBuffer buffer;
    buffer.Resize(size.w, size.h);
    LoadViewSettings(test_support::ProgramViewNode(), buffer);
    buffer.SetCamera(camera);
    EXPECT_EQ(camera->FocalLength(), 90);
    // Written to a bound view, the same angle does set the focal length.
    buffer.SetFieldOfView(147.0681762695313f);
    EXPECT_NEAR(camera->FocalLength(), std::min(size.w, size.h) * 90.0 / 609, 0.01);
  }
}

TEST_F(ProgramView, FieldOfViewIsAViewOntoTheFocalLength) {
  buffer.Resize(1920, 1080);
  EXPECT_NEAR(buffer.FieldOfView(), 161.08, 0.005);
  buffer.Render();
  surface.invalidates = 0;
  buffer.SetFieldOfView(90);
  EXPECT_NEAR(camera->FocalLength(), 540, 1e-3);
  EXPECT_EQ(surface.invalidates, 1);
  buffer.SetFieldOfView(180);  // no focal length gives that
  EXPECT_NEAR(camera->FocalLength(), 540, 1e-3);
}

TEST_F(ProgramView, FrameUsesTheCamerasFrustumAndLooksAtItsTarget) {
  ASSERT_TRUE(buffer.Render());
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 881);
  EXPECT_EQ(viewport[3], 609);

  GLfloat p[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  const double n = 0.772208, f = 100.772208, right = 0.5, top = 0.345630;
  EXPECT_NEAR(p[0], n / right, 1e-5);
  EXPECT_NEAR(p[5], n / top, 1e-5);
  EXPECT_NEAR(p[10], -(f + n) / (f - n), 1e-5);
  EXPECT_NEAR(p[14], -2 * f * n / (f - n), 1e-5);
  EXPECT_EQ(p[11], -1);

  // The view leaves the camera's view on the model-view matrix: the eye at
  // the origin, the target straight ahead 10.68831 away.
  GLfloat mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  const TVector4f eye = MulColumnMajor(mv, Point(2, 1.2f, 9));
  EXPECT_NEAR(eye.x, 0, 1e-5);
  EXPECT_NEAR(eye.y, 0, 1e-5);
  EXPECT_NEAR(eye.z, 0, 1e-5);
  const TVector4f target = MulColumnMajor(mv, Point(0, -2, -1));
  EXPECT_NEAR(target.x, 0, 1e-5);
  EXPECT_NEAR(target.y, 0, 1e-5);
  EXPECT_NEAR(target.z, -10.68831, 1e-4);
  // The camera's up vector is the world's +Y: it stays upright on screen,
  // with no roll to either side.
  const TVector4f up = MulColumnMajor(mv, Dir(0, 1, 0));
  EXPECT_NEAR(up.x, 0, 1e-5);
  EXPECT_GT(up.y, 0.9f);
}

TEST_F(ProgramView, HighDpiScreenKeepsThePictureSize) {
  ASSERT_TRUE(buffer.Render());
  GLfloat normal[16];
  glGetFloatv(GL_PROJECTION_MATRIX, normal);

  buffer.Resize(1762, 1218, 2.0);
  EXPECT_DOUBLE_EQ(buffer.Width(), 881);
  ASSERT_TRUE(buffer.Render());
  GLfloat doubled[16];
  glGetFloatv(GL_PROJECTION_MATRIX, doubled);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(doubled[i], normal[i]) << i;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1762);
  EXPECT_EQ(viewport[3], 1218);
}

TEST_F(ProgramView, FrameLifecycleOnTheSurface) {
  int afterRender = 0;
  bool drawingInside = false;
  bool currentInside = true;
  buffer.AfterRender = [&] {
    ++afterRender;
    drawingInside = buffer.Rendering();
    currentInside = surface.current;
  };
  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(surface.makeCurrentCalls, 1);
  EXPECT_EQ(surface.doneCurrentCalls, 1);
  EXPECT_EQ(surface.swaps, 1);
  EXPECT_EQ(afterRender, 1);
  EXPECT_TRUE(drawingInside);     // still marked while AfterRender runs
  EXPECT_FALSE(currentInside);    // but the context is already released
  EXPECT_FALSE(buffer.Rendering());
  EXPECT_EQ(buffer.FrameCount(), 1);
}

TEST_F(ProgramView, EmptyViewIsNotDrawn) {
  buffer.Resize(0, 609);
  EXPECT_FALSE(buffer.Render());
  EXPECT_EQ(surface.makeCurrentCalls, 0);
  EXPECT_EQ(buffer.FrameCount(), 0);
  buffer.Resize(881, 609);
  EXPECT_TRUE(buffer.Render());
}

// A context that cannot be made current while the view is shown is a fault
// like an OpenGL error in a frame: reported once, and again only after a frame
// has completed. While the window closes or is not exposed it is what going
// away looks like and says nothing: a report there would open a modal box
// that keeps a closing program alive. Either way the next paint draws again.
TEST_F(ProgramView, RefusedContextIsReportedOnceWhileShownAndSilentWhileGoingAway) {
  std::vector<std::string> errors;
  buffer.OnError = [&](const std::string& m) { errors.push_back(m); };
  int rendered = 0;
  buffer.AfterRender = [&] { ++rendered; };
  surface.refuseMakeCurrent = true;
  surface.shown = false;
  EXPECT_FALSE(buffer.Render());
  EXPECT_TRUE(errors.empty()) << errors.front();

  surface.shown = true;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(buffer.Render());
  EXPECT_EQ(errors, std::vector<std::string>{"OS Error : the rendering context could not be made current"});
  EXPECT_FALSE(buffer.Rendering());
  EXPECT_EQ(buffer.FrameCount(), 0);
  EXPECT_EQ(rendered, 0);
  EXPECT_EQ(surface.swaps, 0);

  surface.refuseMakeCurrent = false;
  EXPECT_TRUE(buffer.Render());
  EXPECT_EQ(rendered, 1);
  // After a good frame the same fault is news again.
  surface.refuseMakeCurrent = true;
  EXPECT_FALSE(buffer.Render());
  EXPECT_EQ(errors.size(), 2u);
}

// ---- camera settings ----

TEST(CameraSettings, UnusableValuesAreRefusedAndOnlyChangesSignal) {
  TGLScene scene;
  auto* camera = static_cast<TGLCamera*>(scene.CameraRoot()->AddChild(std::make_unique<TGLCamera>("cam")));
  EXPECT_EQ(camera->FocalLength(), 50);
  EXPECT_EQ(camera->Direction(), Dir(0, 0, -1));
  int signals = 0;
  scene.AddChangeListener([&] { ++signals; });
  using Setter = void (TGLCamera::*)(float);
  using Getter = float (TGLCamera::*)() const;
  const std::pair<Setter, Getter> settings[] = {
      {&TGLCamera::SetFocalLength, &TGLCamera::FocalLength},
      {&TGLCamera::SetDepthOfView, &TGLCamera::DepthOfView},
      {&TGLCamera::SetNearPlaneBias, &TGLCamera::NearPlaneBias},
      {&TGLCamera::SetSceneScale, &TGLCamera::SceneScale},
  };
  for (auto [set, get] : settings) {
    signals = 0;
    const float before = (camera->*get)();
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) (camera->*set)(bad);
    (camera->*set)(before);
    EXPECT_EQ((camera->*get)(), before);
    EXPECT_EQ(signals, 0);
    (camera->*set)(before * 2);
    EXPECT_EQ((camera->*get)(), before * 2);
    EXPECT_EQ(signals, 1);
  }
}


// ---- per-frame state ----

struct StateCase {
  const char* name;
  int blueBits;
  bool depthTest, faceCulling, lighting;
  TGLShadeModel shade;
  bool dither;
  GLint shadeModel;
  float ambient;  // grey level of the light-model ambient set on the view
};

class FrameState : public testing::TestWithParam<StateCase> {};

TEST_P(FrameState, SetEveryFrame) {
  const StateCase& c = GetParam();
  OffscreenViewSurface surface(64, 64);
  surface.blueBits = c.blueBits;
  TGLScene scene;
  auto* camera = static_cast<TGLCamera*>(scene.CameraRoot()->AddChild(std::make_unique<TGLCamera>("cam")));
  TGLSceneBuffer buffer(&surface);
  buffer.Resize(64, 64);
  buffer.SetCamera(camera);
  buffer.SetDepthTest(c.depthTest);
  buffer.SetFaceCulling(c.faceCulling);
  buffer.SetLighting(c.lighting);
  buffer.SetShadeModel(c.shade);
  buffer.SetAmbientColor({c.ambient, c.ambient, c.ambient, 1});

  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(buffer.Render());
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.faceCulling);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), c.lighting);
    EXPECT_EQ(glIsEnabled(GL_DITHER), c.dither);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLint v = 0;
    glGetIntegerv(GL_SHADE_MODEL, &v);
    EXPECT_EQ(v, c.shadeModel);
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LESS);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &v);
    EXPECT_EQ(v, GL_NICEST);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &v);
    EXPECT_EQ(v, GL_FALSE);
    GLfloat ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ambient[i], c.ambient);
    EXPECT_EQ(ambient[3], 1);
    // Whatever was set in between (through the state record, which every
    // change of these goes through), the next frame sets these again.
    RenderState& state = buffer.State();
    state.SetDepthFunc(GL_ALWAYS);
    state.SetShadeModel(c.shadeModel == GL_FLAT ? GL_SMOOTH : GL_FLAT);
    state.SetLightModelAmbient({0.7f, 0.7f, 0.7f, 1});
    state.SetLightModelTwoSide(true);
    state.SetPerspectiveCorrectionHint(GL_FASTEST);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FrameState,
    testing::Values(StateCase{"Defaults16BitColour", 5, true, true, true, smDefault, true, GL_SMOOTH, 1},
                    StateCase{"Defaults24BitColour", 8, true, true, true, smDefault, false, GL_SMOOTH, 0.2f},
                    StateCase{"AllOffFlat", 8, false, false, false, smFlat, false, GL_FLAT, 0.5f}),
    [](const testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

TEST(ViewSettings, ClearAlphaIsAlwaysOne) {
  OffscreenViewSurface surface(32, 32);
  TGLScene scene;
  auto* camera = static_cast<TGLCamera*>(scene.CameraRoot()->AddChild(std::make_unique<TGLCamera>("cam")));
  TGLSceneBuffer buffer(&surface);
  buffer.Resize(32, 32);
  buffer.SetCamera(camera);
  buffer.SetBackgroundColor({1, 0, 0, 0});
  EXPECT_EQ(buffer.BackgroundColor().a, 1);
  ASSERT_TRUE(buffer.Render());
  std::uint8_t px[4];
  surface.gl.Pixel(16, 16, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[3], 255);
}

// ---- drawing on demand ----

TEST_F(ProgramView, ChangesCoalesceIntoOneFrame) {
  // Not listening before its first frame: that frame comes from the first paint.
  Reel(1)->SetTurnAngle(5);
  EXPECT_EQ(surface.invalidates, 0);

  ASSERT_TRUE(buffer.Render());
  for (int k = 1; k <= 9; ++k) Reel(k)->SetTurnAngle(Reel(k)->TurnAngle() + 3);
  camera->SetPositionCoord(2, 8.5f);
  Light(2)->SetShining(true);
  camera->SetFocalLength(80);
  buffer.SetBackgroundColor({0, 0, 0, 1});
  EXPECT_EQ(surface.invalidates, 1);
  EXPECT_TRUE(buffer.InvalidatePending());

  ASSERT_TRUE(buffer.Render());
  EXPECT_FALSE(buffer.InvalidatePending());
  EXPECT_EQ(surface.invalidates, 1);
  Reel(5)->SetTurnAngle(Reel(5)->TurnAngle() + 3);
  EXPECT_EQ(surface.invalidates, 2);
}

TEST_F(ProgramView, CameraPositionWriteAsksForAFrameAfterEveryFrame) {
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_TRUE(buffer.Render());
    camera->SetPositionCoord(2, 9);  // the value it already has
    EXPECT_EQ(surface.invalidates, frame);
  }
}

TEST_F(ProgramView, ChangeInsideAfterRenderSchedulesNothing) {
  bool nested = true;
  buffer.AfterRender = [&] {
    Reel(1)->SetTurnAngle(Reel(1)->TurnAngle() + 10);
    nested = buffer.Render();
  };
  ASSERT_TRUE(buffer.Render());
  EXPECT_FALSE(nested);  // no frame starts while one is being drawn
  EXPECT_EQ(buffer.FrameCount(), 1);
  EXPECT_EQ(surface.invalidates, 0);

  // Something else asks for the next frame, which shows the change.
  buffer.AfterRender = nullptr;
  Reel(4)->SetTurnAngle(20);
  EXPECT_EQ(surface.invalidates, 1);
  ASSERT_TRUE(buffer.Render());
  EXPECT_FALSE(Reel(1)->TransformationChangedMark());
}

TEST_F(ProgramView, StopsListeningWhenUnboundOrGone) {
  {
    TGLSceneBuffer other(&surface);
    other.Resize(881, 609);
    other.SetCamera(camera);
    ASSERT_TRUE(other.Render());
  }
  surface.invalidates = 0;
  Reel(3)->SetTurnAngle(33);
  EXPECT_EQ(surface.invalidates, 0);

  ASSERT_TRUE(buffer.Render());
  buffer.SetCamera(nullptr);
  ASSERT_TRUE(buffer.Render());  // background only
  surface.invalidates = 0;
  Reel(3)->SetTurnAngle(66);
  EXPECT_EQ(surface.invalidates, 0);
}

// ---- frame rate ----

class FrameRate : public testing::Test {
 protected:
  FrameRate() : surface(16, 16) {
    camera = static_cast<TGLCamera*>(scene.CameraRoot()->AddChild(std::make_unique<TGLCamera>("cam")));
    buffer.SetSurface(&surface);
    buffer.Resize(16, 16);
    buffer.SetCamera(camera);
    buffer.SetCounter([this] {
      ++reads;
      return now;
    }, kFrequency);
  }
  static constexpr std::int64_t kFrequency = 1'000'000;
  OffscreenViewSurface surface;
  TGLScene scene;
  TGLCamera* camera = nullptr;
  TGLSceneBuffer buffer;
  std::int64_t now = 0;
  int reads = 0;
};

TEST_F(FrameRate, FirstFrameThenAPause) {
  EXPECT_EQ(buffer.FrameRate(), 0);
  float seenInAfterRender = -1;
  buffer.AfterRender = [&] { seenInAfterRender = buffer.FrameRate(); };
  // A first frame of 20 ms (the clock moves on by that much at every
  // read): 50 frames per second.
  now = 5'000'000;
  const std::int64_t start = now;
  buffer.SetCounter([&] {
    ++reads;
    const std::int64_t t = now;
    now += 20'000;
    return t;
  }, kFrequency);
  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(buffer.FirstFrameTime(), start);
  EXPECT_EQ(reads, 2);
  EXPECT_FLOAT_EQ(buffer.FrameRate(), 50);
  EXPECT_EQ(seenInAfterRender, buffer.FrameRate());

  // Two seconds pass without frames: the pause counts.
  now = start + 2'000'000;
  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(reads, 3);
  EXPECT_FLOAT_EQ(buffer.FrameRate(), 1.0f);  // 2 frames in 2 s
  EXPECT_LT(buffer.FrameRate(), 50);
}

TEST_F(FrameRate, ProductThenQuotientStoredAsFloat) {
  buffer.SetCounter([&] { return now; }, 10'000'000);
  now = 100;
  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(buffer.FrameRate(), 0);  // no time passed: the figure is kept
  now = 107;
  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(buffer.FrameRate(), static_cast<float>(20'000'000.0L / 7.0L));
  // A refused frequency leaves the clock as it was.
  buffer.SetCounter([] { return std::int64_t{0}; }, 0);
  EXPECT_EQ(buffer.CounterFrequency(), 10'000'000);
}

TEST(FrameRateClock, DefaultClockIsMonotonicNanoseconds) {
  OffscreenViewSurface surface(16, 16);
  TGLScene scene;
  auto* camera = static_cast<TGLCamera*>(scene.CameraRoot()->AddChild(std::make_unique<TGLCamera>("cam")));
  TGLSceneBuffer buffer(&surface);
  buffer.Resize(16, 16);
  buffer.SetCamera(camera);
  EXPECT_EQ(buffer.CounterFrequency(), 1'000'000'000);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(buffer.Render());
  EXPECT_GT(buffer.FrameRate(), 0);
  EXPECT_TRUE(std::isfinite(buffer.FrameRate()));
}

// ---- a frame in two halves ----

// The renderer finishes a frame while the caller goes on; whether it is done
// is up to the test.
class FrameInFlight : public ProgramView {
 protected:
  FrameInFlight() {
    test_support::ControlledFences::Reset();
    surface.fences = OffscreenViewSurface::Fences::controlled;
    buffer.AfterRender = [this] {
      ++afterRender;
      drawingInside = buffer.Rendering();
      // The program's handler may change the scene here.
      if (changeInAfterRender) Reel(2)->SetTurnAngle(Reel(2)->TurnAngle() + 1);
    };
  }
  int afterRender = 0;
  bool drawingInside = false;
  bool changeInAfterRender = false;
};

TEST_F(FrameInFlight, SwappedCountedAndAnnouncedOnlyOnceTheRendererIsDone) {
  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  EXPECT_TRUE(buffer.FrameInFlight());
  EXPECT_FALSE(buffer.Rendering());
  EXPECT_EQ(test_support::ControlledFences::created, 1);
  for (int poll = 0; poll < 3; ++poll) EXPECT_FALSE(buffer.FinishFrame(false));
  EXPECT_EQ(surface.swaps, 0);
  EXPECT_EQ(buffer.FrameCount(), 0);
  EXPECT_EQ(buffer.FrameRate(), 0.0f);
  EXPECT_EQ(afterRender, 0);
  EXPECT_TRUE(surface.current);  // kept for the second half

  test_support::ControlledFences::done = true;
  ASSERT_TRUE(buffer.FinishFrame(false));
  EXPECT_FALSE(buffer.FrameInFlight());
  EXPECT_EQ(surface.swaps, 1);
  EXPECT_EQ(buffer.FrameCount(), 1);
  EXPECT_EQ(afterRender, 1);
  EXPECT_TRUE(drawingInside);
  EXPECT_FALSE(surface.current);
  EXPECT_EQ(test_support::ControlledFences::deleted, 1);
  EXPECT_FALSE(buffer.FinishFrame(false));  // nothing left in flight
}

TEST_F(FrameInFlight, ChangeWhileInFlightAsksForTheNextFrameWhichWaitsForThisOne) {
  ASSERT_TRUE(buffer.Render());  // listening from now on
  surface.invalidates = 0;
  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  Reel(1)->SetTurnAngle(Reel(1)->TurnAngle() + 3);  // a tick served meanwhile
  EXPECT_EQ(surface.invalidates, 1);
  EXPECT_TRUE(buffer.InvalidatePending());
  EXPECT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kNotStarted);
  EXPECT_FALSE(buffer.Render());

  test_support::ControlledFences::done = true;
  ASSERT_TRUE(buffer.FinishFrame(false));
  EXPECT_TRUE(buffer.InvalidatePending());  // still wanted
  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  EXPECT_FALSE(buffer.InvalidatePending());
  ASSERT_TRUE(buffer.FinishFrame(true));
  EXPECT_EQ(buffer.FrameCount(), 3);
}

TEST_F(FrameInFlight, ChangeInsideAfterRenderStillSchedulesNothing) {
  ASSERT_TRUE(buffer.Render());
  surface.invalidates = 0;
  changeInAfterRender = true;
  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  test_support::ControlledFences::done = true;
  ASSERT_TRUE(buffer.FinishFrame(false));
  EXPECT_EQ(surface.invalidates, 0);
  EXPECT_FALSE(buffer.InvalidatePending());
}

TEST_F(FrameInFlight, WaitingFinishesAtOnceAndAbandoningShowsNothing) {
  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  ASSERT_TRUE(buffer.FinishFrame(true));  // the swap waits for the renderer
  EXPECT_EQ(afterRender, 1);

  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  buffer.AbandonFrame();
  EXPECT_FALSE(buffer.FrameInFlight());
  EXPECT_FALSE(surface.current);
  EXPECT_EQ(afterRender, 1);
  EXPECT_EQ(surface.swaps, 1);
  EXPECT_EQ(test_support::ControlledFences::deleted, test_support::ControlledFences::created);
  EXPECT_TRUE(buffer.Render());  // the view draws again
}

TEST_F(FrameInFlight, ContextLostInFlightDropsTheFrameAndIsReportedOnlyWhileShown) {
  std::vector<std::string> errors;
  buffer.OnError = [&](const std::string& m) { errors.push_back(m); };
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "going away");
    errors.clear();
    ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
    surface.refuseMakeCurrent = true;
    surface.shown = shown;
    EXPECT_FALSE(buffer.FinishFrame(true));
    EXPECT_FALSE(buffer.FrameInFlight());
    EXPECT_EQ(afterRender, 0);
    EXPECT_EQ(errors.size(), shown ? 1u : 0u);
    surface.refuseMakeCurrent = false;
    surface.shown = true;
  }
  EXPECT_TRUE(buffer.Render());
}

TEST_F(FrameInFlight, WithoutFencesTheFrameIsDrawnWhole) {
  surface.fences = OffscreenViewSurface::Fences::none;
  EXPECT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kCompleted);
  EXPECT_FALSE(buffer.FrameInFlight());
  EXPECT_EQ(surface.swaps, 1);
  EXPECT_EQ(afterRender, 1);
  EXPECT_EQ(test_support::ControlledFences::created, 0);
}

// The picture in flight is the scene as it stood when the frame started:
// ticks served while the renderer works show in the next frame, whole.
TEST_F(ProgramView, PictureInFlightIsTheSceneAsItStoodAtTheStart) {
  surface.fences = OffscreenViewSurface::Fences::context;
  ASSERT_TRUE(buffer.Render());
  const std::vector<std::uint8_t> before = surface.gl.ReadPixels();

  for (int k = 1; k <= 9; ++k) Reel(k)->SetTurnAngle(Reel(k)->TurnAngle() + 17);
  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  for (int k = 1; k <= 9; ++k) Reel(k)->SetTurnAngle(Reel(k)->TurnAngle() - 17);  // back, in flight
  ASSERT_TRUE(buffer.FinishFrame(true));
  const std::vector<std::uint8_t> turned = surface.gl.ReadPixels();
  EXPECT_NE(turned, before);

  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(surface.gl.ReadPixels(), before);
}

// ---- OpenGL errors ----

// Draws nothing, but can make OpenGL raise errors while it is drawn.
class FaultyShape : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  enum Fault { none, badEnum, badValue, twoErrors };
  Fault fault = none;
  void DrawShape(RenderContext&) override {
    switch (fault) {
      case none: break;
      case badEnum: glEnable(0x1234); break;
      case badValue: glLineWidth(-1); break;
      case twoErrors:
        glEnable(0x1234);
        glLineWidth(-1);
        break;
    }
  }
};

class GLErrors : public testing::Test {
 protected:
  GLErrors() : surface(16, 16) {
    camera = static_cast<TGLCamera*>(scene.CameraRoot()->AddChild(std::make_unique<TGLCamera>("cam")));
    shape = static_cast<FaultyShape*>(scene.ObjectRoot()->AddChild(std::make_unique<FaultyShape>("faulty")));
    camera->SetPosition(Point(0, 0, 5));
    buffer.SetSurface(&surface);
    buffer.Resize(16, 16);
    buffer.SetCamera(camera);
    buffer.OnError = [this](const std::string& m) { errors.push_back(m); };
    buffer.AfterRender = [this] { ++afterRender; };
  }
  OffscreenViewSurface surface;
  TGLScene scene;
  TGLCamera* camera = nullptr;
  FaultyShape* shape = nullptr;
  TGLSceneBuffer buffer;
  std::vector<std::string> errors;
  int afterRender = 0;
};

TEST_F(GLErrors, FrameEndsWithGlusTextAndTheNextPaintDraws) {
  shape->fault = FaultyShape::badEnum;
  EXPECT_FALSE(buffer.Render());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "invalid enumerant");
  EXPECT_EQ(afterRender, 0);
  EXPECT_EQ(buffer.FrameCount(), 0);
  EXPECT_EQ(surface.swaps, 0);
  EXPECT_FALSE(buffer.Rendering());
  EXPECT_EQ(surface.doneCurrentCalls, surface.makeCurrentCalls);

  shape->fault = FaultyShape::none;
  EXPECT_TRUE(buffer.Render());
  EXPECT_EQ(afterRender, 1);
  EXPECT_EQ(buffer.FrameCount(), 1);
}

TEST_F(GLErrors, RepeatedFaultIsReportedOnceUntilAGoodFrame) {
  shape->fault = FaultyShape::badEnum;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(buffer.Render());
  EXPECT_EQ(errors, std::vector<std::string>{"invalid enumerant"});
  // A different fault is news.
  shape->fault = FaultyShape::badValue;
  EXPECT_FALSE(buffer.Render());
  EXPECT_EQ(errors.back(), "invalid value");
  // After a good frame the first one is news again.
  shape->fault = FaultyShape::none;
  EXPECT_TRUE(buffer.Render());
  shape->fault = FaultyShape::badEnum;
  EXPECT_FALSE(buffer.Render());
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(buffer.LastError(), "invalid enumerant");
}

TEST_F(GLErrors, FirstErrorNamesTheFaultAndTheRestAreDiscarded) {
  shape->fault = FaultyShape::twoErrors;
  EXPECT_FALSE(buffer.Render());
  EXPECT_EQ(errors, std::vector<std::string>{"invalid enumerant"});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLErrors, ErrorWhileDrawingSendsNothingToTheRenderer) {
  test_support::ControlledFences::Reset();
  surface.fences = OffscreenViewSurface::Fences::controlled;
  shape->fault = FaultyShape::badEnum;
  EXPECT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kNotStarted);
  EXPECT_FALSE(buffer.FrameInFlight());
  EXPECT_EQ(test_support::ControlledFences::created, 0);
  EXPECT_EQ(errors, std::vector<std::string>{"invalid enumerant"});
  EXPECT_EQ(surface.doneCurrentCalls, surface.makeCurrentCalls);

  shape->fault = FaultyShape::none;
  ASSERT_EQ(buffer.StartFrame(), TGLSceneBuffer::FrameStart::kInFlight);
  test_support::ControlledFences::done = true;
  EXPECT_TRUE(buffer.FinishFrame(false));
  EXPECT_EQ(afterRender, 1);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(GLErrors, ErrorsLeftBeforeTheFrameAreNotItsOwn) {
  surface.gl.MakeCurrent();
  glEnable(0x1234);
  EXPECT_TRUE(buffer.Render());
  EXPECT_TRUE(errors.empty());
}

// ---- version check ----

TEST(CheckOpenGLVersion, NeedsAtLeast11) {
  const std::string need = "Need at least OpenGL version 1.1";
  struct Case {
    const char* version;
    bool ok;
  };
  const Case cases[] = {
      {"1.1", true},          {"1.1.0 Microsoft", true}, {"1.5 Mesa", true},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", true}, {"10.0", true},
      {"1.0", false},         {"1", false},             {"0.9.9", false},
      {"", false},            {"OpenGL ES 3.2", false}, {"1.x", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> r = CheckOpenGLVersion(c.version);
    EXPECT_EQ(!r.has_value(), c.ok) << c.version;
    if (r) {
      EXPECT_EQ(*r, need) << c.version;
    }
  }
  EXPECT_EQ(CheckOpenGLVersion(nullptr), need);
}

// Names let go after the last frame are deleted as the context ends (the
// window calls ContextEnding from its context's aboutToBeDestroyed), not left
// for a frame that never comes.
TEST_F(ProgramView, NamesLetGoAreDeletedAsTheContextEnds) {
  ASSERT_TRUE(buffer.Render());
  const std::uint64_t context = buffer.State().ContextId();
  scene->ReleaseGLResources();
  ASSERT_GT(ContextResources::ReleasedCount(context), 0u) << "the reels' lists are handed back, not deleted";
  ASSERT_TRUE(surface.MakeCurrent());
  buffer.ContextEnding();
  EXPECT_EQ(ContextResources::ReleasedCount(context), 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace scene
