// Blended objects whose colour replaces what lies behind them (blended
// occluders) lay down their depth before the colour pass. Which materials
// may, and that the picture is the one in-order drawing gives: objects that
// let the background show through must still have it drawn behind them.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/gl/RenderState.h"
#include "scene/graph/Material.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"
#include "scene/objects/Cube.h"
#include "tests/support/OffscreenGL.h"

using namespace scene;

namespace {

TEST(OccluderDepth, OnlyMaterialsWhoseEveryFragmentReplacesTheColourHideWhatLiesBehind) {
  const struct {
    const char* name;
    TBlendingMode blending;
    float frontAlpha, backAlpha;
    TGLFaceCulling culling;
    TGLPolygonMode frontMode;
    bool intensityTexture;
    bool hides;
  } cases[] = {
      {"opaque", bmOpaque, 1, 1, fcBufferDefault, pmFill, false, true},
      {"opaque, half alpha (not blended)", bmOpaque, 0.5f, 1, fcBufferDefault, pmFill, false, true},
      {"transparency, alpha 1", bmTransparency, 1, 1, fcBufferDefault, pmFill, false, true},
      {"transparency, half alpha", bmTransparency, 0.5f, 1, fcBufferDefault, pmFill, false, false},
      {"transparency, culled back half alpha", bmTransparency, 1, 0.5f, fcCull, pmFill, false, true},
      {"transparency, visible back half alpha", bmTransparency, 1, 0.5f, fcNoCull, pmFill, false, false},
      {"transparency, intensity texture", bmTransparency, 1, 1, fcBufferDefault, pmFill, true, false},
      {"transparency, outlines", bmTransparency, 1, 1, fcBufferDefault, pmLines, false, false},
      {"additive", bmAdditive, 1, 1, fcBufferDefault, pmFill, false, false},
      {"modulate", bmModulate, 1, 1, fcBufferDefault, pmFill, false, false},
      {"alpha test 50", bmAlphaTest50, 1, 1, fcBufferDefault, pmFill, false, false},
      {"alpha test 100", bmAlphaTest100, 1, 1, fcBufferDefault, pmFill, false, false},
  };
  for (const auto& c : cases) {
    TGLMaterial m;
    m.SetBlendingMode(c.blending);
    TGLFaceProperties front = m.FrontProperties(), back = m.BackProperties();
    front.Diffuse.a = c.frontAlpha;
    back.Diffuse.a = c.backAlpha;
    m.SetFrontProperties(front);
    m.SetBackProperties(back);
    m.SetFaceCulling(c.culling);
    scene::Write(m, scene::TGLMaterial::Stored::FrontPolygonMode, c.frontMode);
    if (c.intensityTexture) {
      m.Texture.SetDisabled(false);
      m.Texture.SetTextureFormat(tfIntensity);
    }
    EXPECT_EQ(m.HidesWhatLiesBehind(true), c.hides) << c.name;
  }
}

// A red opaque box at the back and a blue box in front, drawn unlit by the
// scene's own drawing (the blended one last), seen head-on.
class OccluderDepthPicture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl_.ok()) << "no offscreen OpenGL"; }

  TGLCube* AddBox(const std::string& name, float z, float size, const TColor4f& colour, TBlendingMode blending) {
    auto box = std::make_unique<TGLCube>(name);
    box->SetCubeWidth(size);
    box->SetCubeHeight(size);
    box->SetCubeDepth(0.2f);
    box->SetPosition(Point(0, 0, z));
    scene::Write(box->GetMaterial(), scene::TGLMaterial::Stored::FrontDiffuse, colour);
    box->GetMaterial().SetBlendingMode(blending);
    return static_cast<TGLCube*>(scene_.ObjectRoot()->AddChild(std::move(box)));
  }

  // The colour at the middle of the view after one frame.
  void Frame(std::uint8_t rgba[4]) {
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, 1, 1, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    glDepthFunc(GL_LESS);
    glClearColor(0.5f, 0.5f, 0.5f, 1);  // grey: a product or sum with it would show
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    state_.Enable(GL_DEPTH_TEST);
    state_.Enable(GL_CULL_FACE);
    state_.Disable(GL_LIGHTING);
    state_.BeginFrame();
    RenderContext rc{state_, Point(0, 0, 10), 100, true};
    scene_.RenderScene(rc);
    state_.EndFrame();
    gl_.Pixel(32, 32, rgba);
  }

  test_support::OffscreenGL gl_{64, 64};
  RenderState state_;
  TGLScene scene_;
};

TEST_F(OccluderDepthPicture, BlendedFrontBoxShowsWhatBlendingInOrderGives) {
  const struct {
    const char* name;
    TBlendingMode blending;
    float alpha;
    int red, blue;  // expected at the middle, 0-255
  } cases[] = {
      {"transparency, alpha 1: the front box alone", bmTransparency, 1, 0, 255},
      {"transparency, half alpha: the back box shows through", bmTransparency, 0.5f, 128, 128},
      {"additive: both boxes", bmAdditive, 1, 255, 255},
      {"modulate: their product", bmModulate, 1, 0, 0},
  };
  AddBox("back", -2, 4, {1, 0, 0, 1}, bmOpaque);
  TGLCube* front = AddBox("front", 1, 2, {0, 0, 1, 1}, bmTransparency);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front->GetMaterial().SetBlendingMode(c.blending);
    scene::Write(front->GetMaterial(), scene::TGLMaterial::Stored::FrontDiffuse, {0, 0, 1, c.alpha});
    std::uint8_t px[4];
    Frame(px);
    EXPECT_NEAR(px[0], c.red, 1);
    EXPECT_EQ(px[1], 0);
    EXPECT_NEAR(px[2], c.blue, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(OccluderDepthPicture, OpaqueBoxInFrontOfABlendedOccluderStaysInFront) {
  // The blended box lies behind: its depth, laid down first, must not hide
  // the opaque box drawn before it in the colour pass.
  AddBox("near", 1, 2, {1, 0, 0, 1}, bmOpaque);
  AddBox("far", -2, 4, {0, 0, 1, 1}, bmTransparency);
  std::uint8_t px[4];
  Frame(px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[2], 0);
  // The frame leaves the view's own settings as they were.
  GLint func = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  EXPECT_EQ(func, GL_LESS);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(state_.Verify().empty());
}

// Where two opaque faces lie in one plane, the one drawn first stays: the
// colour pass tests depth with GL_LESS. Only the blended occluders, whose own
// depth is already in the buffer, pass at equal depth.
TEST_F(OccluderDepthPicture, CoplanarOpaqueFacesKeepTheFirstDrawnWithOrWithoutABlendedOccluder) {
  TGLCube* first = AddBox("first", 0, 2, {1, 0, 0, 1}, bmOpaque);
  TGLCube* second = AddBox("second", 0, 2, {0, 1, 0, 1}, bmOpaque);
  // Off to the side of the middle pixel: the frame lays its depth down first.
  TGLCube* cover = AddBox("cover", 1, 1, {0, 0, 1, 1}, bmTransparency);
  cover->SetPosition(Point(2.5f, 0, 1));
  ASSERT_EQ(first->Position().x, second->Position().x);
  for (bool withCover : {false, true}) {
    SCOPED_TRACE(withCover ? "a blended occluder in the scene" : "no blended box");
    cover->SetVisible(withCover);
    std::uint8_t px[4];
    Frame(px);
    EXPECT_EQ(px[0], 255) << "the first face drawn";
    EXPECT_EQ(px[1], 0) << "the later coplanar face won the tie";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // The occluding box itself is drawn in full over its laid depth.
  std::uint8_t px[4];
  Frame(px);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble model[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  GLdouble wx, wy, wz;
  ASSERT_TRUE(gluProject(2.5, 0, 1.1, model, projection, viewport, &wx, &wy, &wz));
  gl_.Pixel(int(wx), int(wy), px);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[2], 255) << "the occluding box at " << wx << ", " << wy;
}

}  // namespace
