// Lights as OpenGL sees them after a frame: which are on, where they are
// (under the camera's view), what is sent, and what a Shining write costs.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Scene.h"
#include "scene/objects/DummyCube.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenViewSurface.h"

namespace scene {
namespace {

using test_support::OffscreenViewSurface;
using test_support::ProgramView;

TVector4f LightVector(GLenum light, GLenum what) {
  GLfloat v[4] = {0, 0, 0, 0};
  glGetLightfv(light, what, v);
  return {v[0], v[1], v[2], v[3]};
}

float LightFloat(GLenum light, GLenum what) {
  GLfloat v = -1;
  glGetLightfv(light, what, &v);
  return v;
}

TVector4f ViewTimes(const TVector4f& p) {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  TVector4f r;
  for (int i = 0; i < 4; ++i) r[i] = m[i] * p.x + m[4 + i] * p.y + m[8 + i] * p.z + m[12 + i] * p.w;
  return r;
}

void ExpectNear4(const TVector4f& a, const TVector4f& b, float tol = 1e-4f) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

int MaxLights() {
  GLint n = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &n);
  return n;
}

// ---- the program's two lights ----

TEST_F(ProgramView, AtStartOnlyTheWhiteLightShines) {
  ASSERT_TRUE(buffer.Render());
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  for (int i = 1; i < MaxLights(); ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << "light " << i;

  ExpectNear4(LightVector(GL_LIGHT0, GL_AMBIENT), {1, 1, 1, 1});
  ExpectNear4(LightVector(GL_LIGHT0, GL_DIFFUSE), {1, 1, 1, 1});
  ExpectNear4(LightVector(GL_LIGHT0, GL_SPECULAR), {0, 0, 0, 1});
  EXPECT_EQ(LightFloat(GL_LIGHT0, GL_SPOT_CUTOFF), 180);
  EXPECT_EQ(LightFloat(GL_LIGHT0, GL_CONSTANT_ATTENUATION), 1);
  EXPECT_EQ(LightFloat(GL_LIGHT0, GL_LINEAR_ATTENUATION), 0);
  EXPECT_EQ(LightFloat(GL_LIGHT0, GL_QUADRATIC_ATTENUATION), 0);
  // With a cut-off of 180 the stored spot direction (0, 5, 5) is not sent:
  // OpenGL keeps its own (0, 0, -1).
  ExpectNear4(LightVector(GL_LIGHT0, GL_SPOT_DIRECTION), {0, 0, -1, 0}, 0);
}

TEST_F(ProgramView, PositionsAreGivenUnderTheCamerasView) {
  ASSERT_TRUE(buffer.Render());
  // After the frame the model-view matrix is the camera's view again.
  ExpectNear4(LightVector(GL_LIGHT0, GL_POSITION), ViewTimes(Point(0, 10, 5)));
  // Independently of that matrix: the light is as far from the eye as the
  // world position (0, 10, 5) is from the camera at (2, 1.2, 9).
  const TVector4f eyeSpace = LightVector(GL_LIGHT0, GL_POSITION);
  EXPECT_NEAR(Length3(eyeSpace), std::sqrt(4 + 8.8f * 8.8f + 16), 1e-4);

  // Moving the camera moves the light in eye space but not in the world.
  camera->SetPosition(Point(-6, 3, 4));
  ASSERT_TRUE(buffer.Render());
  const TVector4f moved = LightVector(GL_LIGHT0, GL_POSITION);
  EXPECT_NEAR(Length3(moved), std::sqrt(36 + 49 + 1.0f), 1e-4);
  ExpectNear4(moved, ViewTimes(Point(0, 10, 5)));
}

TEST_F(ProgramView, BothSwitchedOffLeavesOnlyTheAmbient) {
  Light(1)->SetShining(false);
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(buffer.Render());
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  }
}

TEST_F(ProgramView, SwitchingTheGreenLightOnTwiceCostsOneFrame) {
  ASSERT_TRUE(buffer.Render());
  Light(2)->SetShining(true);
  EXPECT_EQ(surface.invalidates, 1);
  ASSERT_TRUE(buffer.Render());
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  ExpectNear4(LightVector(GL_LIGHT1, GL_DIFFUSE), {0, 1, 0, 1});
  ExpectNear4(LightVector(GL_LIGHT1, GL_AMBIENT), {0, 0, 0, 1});
  ExpectNear4(LightVector(GL_LIGHT1, GL_POSITION), ViewTimes(Point(-3, 2, 5)));

  Light(2)->SetShining(true);  // already on
  EXPECT_EQ(surface.invalidates, 1);
  EXPECT_FALSE(buffer.InvalidatePending());
  // The switched-off state keeps the other settings.
  Light(2)->SetShining(false);
  EXPECT_EQ(surface.invalidates, 2);
  EXPECT_EQ(Light(2)->Diffuse(), (TColor4f{0, 1, 0, 1}));
}

// ---- hand-built scenes ----

// A quad facing the camera at the origin, lit with OpenGL's default material.
class FacingQuad : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  void DrawShape(RenderContext&) override {
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
  }
};

class LightRig : public testing::Test {
 protected:
  LightRig() : surface(32, 32) {
    camera = static_cast<TGLCamera*>(scene.CameraRoot()->AddChild(std::make_unique<TGLCamera>("cam")));
    // Far enough for the 32-pixel view's near plane (about 21 away).
    camera->SetPosition(Point(0, 0, 50));
    holder = scene.ObjectRoot()->AddChild(std::make_unique<TGLDummyCube>("holder"));
    target = scene.ObjectRoot()->AddChild(std::make_unique<FacingQuad>("quad"));
    camera->SetTargetObject(target);
    buffer.SetSurface(&surface);
    buffer.Resize(32, 32);
    buffer.SetCamera(camera);
  }
  TGLLightSource* AddLight(TGLBaseSceneObject* parent, const std::string& name, TVector4f pos) {
    auto* l = static_cast<TGLLightSource*>(parent->AddChild(std::make_unique<TGLLightSource>(name)));
    l->SetPosition(pos);
    return l;
  }

  OffscreenViewSurface surface;
  TGLScene scene;
  TGLCamera* camera = nullptr;
  TGLBaseSceneObject* holder = nullptr;
  TGLBaseSceneObject* target = nullptr;
  TGLSceneBuffer buffer;
};

TEST_F(LightRig, SlotsFollowAttachOrder) {
  TGLLightSource* a = AddLight(scene.ObjectRoot(), "a", Point(0, 0, 10));
  TGLLightSource* b = AddLight(scene.ObjectRoot(), "b", Point(0, 0, 10));
  TGLLightSource* c = AddLight(holder, "c", Point(0, 0, 10));
  EXPECT_EQ(scene.LightSlot(0), a);
  EXPECT_EQ(scene.LightSlot(1), b);
  EXPECT_EQ(scene.LightSlot(2), c);
  b->SetShining(false);
  ASSERT_TRUE(buffer.Render());
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  for (int i = 3; i < MaxLights(); ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << "light " << i;
}

TEST_F(LightRig, PositionGoesThroughTheParentsTransform) {
  holder->SetPosition(Point(1, 2, 0));
  TGLLightSource* l = AddLight(holder, "l", Point(0, 0, 3));
  ASSERT_TRUE(buffer.Render());
  ASSERT_EQ(scene.LightSlot(0), l);
  ExpectNear4(LightVector(GL_LIGHT0, GL_POSITION), ViewTimes(Point(1, 2, 3)));
  // The camera at (0, 0, 50) looks down -Z: eye space is world shifted by -50 in z.
  ExpectNear4(LightVector(GL_LIGHT0, GL_POSITION), {1, 2, -47, 1});
}

struct StyleCase {
  const char* name;
  TLightStyle style;
  float cutOff;
  float sentCutOff;
  bool coneSent;   // spot direction and exponent
  float w;         // of the sent position
};

class LightStyles : public LightRig, public testing::WithParamInterface<StyleCase> {};

TEST_P(LightStyles, WhatIsSent) {
  const StyleCase& c = GetParam();
  TGLLightSource* l = AddLight(scene.ObjectRoot(), "l", Point(0, 0, 3));
  l->SetLightStyle(c.style);
  l->SetSpotCutOff(c.cutOff);
  l->SetSpotDirection(Dir(1, 0, 0));
  l->SetSpotExponent(7);
  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(LightFloat(GL_LIGHT0, GL_SPOT_CUTOFF), c.sentCutOff);
  EXPECT_EQ(LightVector(GL_LIGHT0, GL_POSITION).w, c.w);
  if (c.coneSent) {
    ExpectNear4(LightVector(GL_LIGHT0, GL_SPOT_DIRECTION), {1, 0, 0, 0});
    EXPECT_EQ(LightFloat(GL_LIGHT0, GL_SPOT_EXPONENT), 7);
  } else {
    ExpectNear4(LightVector(GL_LIGHT0, GL_SPOT_DIRECTION), {0, 0, -1, 0}, 0);
    EXPECT_EQ(LightFloat(GL_LIGHT0, GL_SPOT_EXPONENT), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, LightStyles,
    testing::Values(StyleCase{"SpotWithoutCone", lsSpot, 180, 180, false, 1},
                    StyleCase{"SpotWithCone", lsSpot, 45, 45, true, 1},
                    StyleCase{"OmniIgnoresCutOff", lsOmni, 45, 180, false, 1},
                    StyleCase{"ParallelIsADirection", lsParallel, 180, 180, false, 0}),
    [](const testing::TestParamInfo<StyleCase>& i) { return std::string(i.param.name); });

TEST_F(LightRig, GreenLightAddsGreenOnly) {
  // OpenGL's default material: ambient 0.2, diffuse 0.8; the light-model
  // ambient white, as the program's view has it.
  buffer.SetAmbientColor({1, 1, 1, 1});
  TGLLightSource* green = AddLight(scene.ObjectRoot(), "green", Point(0, 0, 10));
  green->SetDiffuse({0, 1, 0, 1});
  green->SetShining(false);
  ASSERT_TRUE(buffer.Render());
  std::uint8_t dark[4];
  surface.gl.Pixel(16, 16, dark);
  EXPECT_NEAR(dark[0], 51, 2);
  EXPECT_NEAR(dark[1], 51, 2);

  green->SetShining(true);
  ASSERT_TRUE(buffer.Render());
  std::uint8_t lit[4];
  surface.gl.Pixel(16, 16, lit);
  EXPECT_NEAR(lit[0], 51, 2);
  EXPECT_NEAR(lit[2], 51, 2);
  EXPECT_GT(lit[1], 200);  // 0.2 + 0.8 * (nearly head-on)
}

// ---- stored properties ----

}  // namespace
}  // namespace scene
