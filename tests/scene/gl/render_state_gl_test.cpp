// The render-state record: only changes reach OpenGL, a reset sends OpenGL's
// defaults, a frame starts from them and ends with the standing state, and
// the record's own checks find state changed behind its back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "scene/gl/RenderState.h"
#include "tests/support/OffscreenGL.h"

namespace {

using scene::RenderState;
using scene::TGLFaceProperties;

// Each test gets a fresh 32 x 32 offscreen context and a fresh record; SetUp stops the test when
// no context can be made.
class RenderStateGL : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl.ok()) << "no offscreen OpenGL context"; }

  // Reads OpenGL directly, past the record, so tests can compare the record with what OpenGL
  // really holds.
  static GLint GetInt(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
  }
  static GLfloat GetFloat(GLenum what) {
    GLfloat v = 0;
    glGetFloatv(what, &v);
    return v;
  }

  test_support::OffscreenGL gl{32, 32};
  RenderState state;
};

TEST_F(RenderStateGL, RecordSendsOnlyChanges) {
  state.BeginFrame();
  // Counted after BeginFrame, so the calls the frame start sends are left out.
  const std::uint64_t calls = state.CallCount();
  state.Enable(GL_BLEND);
  state.Enable(GL_BLEND);
  state.SetBlendFunc(GL_SRC_ALPHA, GL_ONE);
  state.SetBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Each repeated Enable and SetBlendFunc sends nothing, so four calls cost 2.
  EXPECT_EQ(state.CallCount(), calls + 2);

  TGLFaceProperties m;
  state.SetFaceMaterial(GL_FRONT, m);  // OpenGL's defaults already
  EXPECT_EQ(state.CallCount(), calls + 2);
  m.Shininess = 10;
  m.Emission = {0.1f, 0, 0, 1};
  m.Ambient = {0.3f, 0.3f, 0.3f, 1};
  m.Diffuse = {0, 0, 1, 1};
  m.Specular = {1, 1, 1, 1};
  state.SetFaceMaterial(GL_FRONT, m);  // all five values
  // Each changed material value is its own call: 2 + 5 = 7.
  EXPECT_EQ(state.CallCount(), calls + 7);
  state.SetFaceMaterial(GL_FRONT, m);
  EXPECT_EQ(state.CallCount(), calls + 7);
  m.Diffuse = {1, 0, 0, 1};
  state.SetFaceMaterial(GL_FRONT, m);  // only the diffuse colour
  // Only the diffuse colour differs: 7 + 1 = 8.
  EXPECT_EQ(state.CallCount(), calls + 8);
  GLfloat d[4];
  // Read back to prove the change reached OpenGL, not just the record.
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, d);
  EXPECT_EQ(d[0], 1.0f);
  EXPECT_EQ(d[2], 0.0f);
  EXPECT_TRUE(state.Verify().empty());
}

// Whatever OpenGL held, a reset record sends the defaults before its next
// call, so it can answer from its own values and never needs to ask.
TEST_F(RenderStateGL, ResetSendsOpenGLsDefaultsBeforeItsNextCall) {
  state.BeginFrame();
  const std::uint64_t context = state.ContextId();
  // These go straight to OpenGL, so the record no longer matches it.
  glEnable(GL_BLEND);
  glLineWidth(3);
  glLineStipple(2, 0x0F0F);
  glDepthFunc(GL_GREATER);
  glMateriali(GL_BACK, GL_SHININESS, 20);
  EXPECT_FALSE(state.Verify().empty());

  // Reset changes only the record's values; OpenGL keeps its old state until the record's next
  // call.
  state.Reset();
  EXPECT_EQ(state.ContextId(), context) << "a reset keeps the context's identity";
  EXPECT_FALSE(state.IsEnabled(GL_BLEND));
  EXPECT_TRUE(state.IsEnabled(GL_DITHER));
  EXPECT_EQ(state.LineWidth(), 1.0f);
  EXPECT_EQ(state.LineStipple().factor, 1);
  EXPECT_EQ(state.LineStipple().pattern, 0xFFFF);
  EXPECT_EQ(state.DepthFunc(), GLenum(GL_LESS));
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "nothing sent without the context";

  const std::uint64_t calls = state.CallCount();
  state.SetShadeModel(GL_SMOOTH);  // the default: no call of its own
  // The count grows because the pending defaults are sent first.
  EXPECT_GT(state.CallCount(), calls);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GetFloat(GL_LINE_WIDTH), 1.0f);
  EXPECT_EQ(GetInt(GL_LINE_STIPPLE_PATTERN), 0xFFFF);
  EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_TRUE(state.Verify().empty());
  const std::uint64_t afterDefaults = state.CallCount();
  state.SetShadeModel(GL_SMOOTH);
  EXPECT_EQ(state.CallCount(), afterDefaults) << "defaults are sent once";

  state.NewContext();
  EXPECT_NE(state.ContextId(), context) << "a new context, a new identity";
}

TEST_F(RenderStateGL, FrameStartsFromOpenGLDefaultsAndEndsWithTheStandingState) {
  TGLFaceProperties red;
  red.Diffuse = {1, 0, 0, 1};
  red.Shininess = 64;
  // All this is set before the frame; BeginFrame must put material, polygon mode and texture
  // binding back to OpenGL's defaults (diffuse 0.8, shininess 0, fill, binding 0) while enables
  // stay.
  state.SetFaceMaterial(GL_FRONT_AND_BACK, red);
  state.SetPolygonMode(GL_FRONT, GL_LINE);
  state.SetTexEnvMode(GL_DECAL);
  state.SetTexEnvColor({1, 1, 1, 1});
  GLuint name = 0;
  glGenTextures(1, &name);
  state.BindTexture2D(name);
  state.Enable(GL_BLEND);
  state.Enable(GL_TEXTURE_2D);

  state.BeginFrame();
  GLfloat diffuse[4], shininess = -1;
  for (const GLenum face : {GL_FRONT, GL_BACK}) {
    glGetMaterialfv(face, GL_DIFFUSE, diffuse);
    glGetMaterialfv(face, GL_SHININESS, &shininess);
    EXPECT_EQ(diffuse[0], 0.8f);
    EXPECT_EQ(diffuse[1], 0.8f);
    EXPECT_EQ(shininess, 0.0f);
  }
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0);
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "capabilities carry over";
  EXPECT_TRUE(state.Verify().empty());

  // EndFrame leaves the standing state: blend and 2D texturing off, alpha test on with GL_GREATER,
  // whatever the frame had enabled.
  state.EndFrame();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(GetInt(GL_ALPHA_TEST_FUNC), GL_GREATER);
  EXPECT_TRUE(state.Verify().empty());
  glDeleteTextures(1, &name);
}

TEST_F(RenderStateGL, VerifyFindsStateChangedBehindTheRecordsBack) {
  state.Enable(GL_ALPHA_TEST);
  state.SetTexEnvMode(GL_BLEND);
  ASSERT_TRUE(state.Verify().empty());
  glDisable(GL_ALPHA_TEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // One mismatch for each value changed directly in OpenGL.
  EXPECT_EQ(state.Verify().size(), 2u);
}

TEST_F(RenderStateGL, VerifyingCountsCallsThatRepeatOpenGLsState) {
  state.BeginFrame();
  glDisable(GL_DITHER);  // behind the record's back: it still holds it on
  state.SetVerifying(true);
  // The record still believes dither is on, so it sends the disable; with verifying on it finds
  // OpenGL already off and counts one redundant call. The enable after it is a real change, so the
  // count stays 1.
  state.Disable(GL_DITHER);
  EXPECT_EQ(state.RedundantCallCount(), 1u);
  state.Enable(GL_DITHER);
  EXPECT_EQ(state.RedundantCallCount(), 1u);
}

}  // namespace
