// The axis lines an object shows (AxisLines::Draw): captured in feedback mode
// for their ends and colours, and drawn for real for their dashes, with the
// line and enable state they borrow put back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/gl/RenderState.h"
#include "scene/graph/AxisLines.h"
#include "scene/graph/RenderContext.h"
#include "tests/support/Feedback.h"
#include "tests/support/FeedbackDrawing.h"
#include "tests/support/OffscreenGL.h"

using namespace scene;
using test_support::FbPrimitive;

namespace {

class AxisLinesTest : public test_support::FeedbackDrawing {};

TEST_F(AxisLinesTest, AxisLinesAreDashedUnlitAndPutTheStateBack) {
  rc_.depthOfView = 5;
  state_.Enable(GL_LIGHTING);
  state_.Disable(GL_BLEND);
  state_.Disable(GL_LINE_STIPPLE);
  glLoadIdentity();
  const auto prims = Capture([&] { AxisLines::Draw(rc_); });
  struct Line {
    float x, y, z, r, g, b;
  };
  const Line want[] = {{-5, 0, 0, 0.5f, 0, 0}, {5, 0, 0, 1, 0, 0},   {0, -5, 0, 0, 0.5f, 0},
                       {0, 5, 0, 0, 1, 0},    {0, 0, -5, 0, 0, 0.5f}, {0, 0, 5, 0, 0, 1}};
  ASSERT_EQ(prims.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto& p = prims[i];
    ASSERT_EQ(p.kind, FbPrimitive::Line);
    EXPECT_NEAR(p.v[0].x, 0, 1e-3);
    EXPECT_NEAR(p.v[0].y, 0, 1e-3);
    EXPECT_NEAR(p.v[0].z, 0, 1e-3);
    EXPECT_NEAR(p.v[1].x, want[i].x, 1e-3);
    EXPECT_NEAR(p.v[1].y, want[i].y, 1e-3);
    EXPECT_NEAR(p.v[1].z, want[i].z, 1e-3);
    // Unlit: the colour given, not a lit one.
    for (const auto& v : p.v) {
      EXPECT_NEAR(v.r, want[i].r, 1e-3);
      EXPECT_NEAR(v.g, want[i].g, 1e-3);
      EXPECT_NEAR(v.b, want[i].b, 1e-3);
    }
  }
  // The enables and the line state are as they were before.
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(state_.IsEnabled(GL_LIGHTING));
}

// Drawn for real: the lines are dashed two pixels on, two off (stippling is on
// while they are drawn), and whatever line width and stipple the frame had
// before come back afterwards, so no other line is drawn dashed or thin.
TEST_F(AxisLinesTest, AxisLinesAreDashedWhileDrawnAndTheLineStateComesBack) {
  rc_.depthOfView = 5;
  state_.Disable(GL_LIGHTING);
  state_.Disable(GL_DEPTH_TEST);
  state_.Disable(GL_LINE_STIPPLE);
  state_.SetLineStipple(3, 0x0F0F);
  state_.SetLineWidth(4);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  AxisLines::Draw(rc_);
  // The +X line (red) runs right from the centre along one pixel row, next to
  // the middle of the view (the centre lies on a pixel edge).
  std::vector<std::uint8_t> pixels(kSize * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  auto red = [&](int x, int y) { return pixels[(y * kSize + x) * 4] > 128; };
  auto litInRow = [&](int y) {
    std::string lit;
    for (int x = kSize / 2 + 8; x < kSize / 2 + 40; ++x) lit += red(x, y) ? '#' : '.';
    return lit;
  };
  int lineRow = kSize / 2 - 1;
  if (litInRow(kSize / 2).find('#') != std::string::npos) lineRow = kSize / 2;
  const std::string lit = litInRow(lineRow);
  EXPECT_NE(lit.find("##..##..##"), std::string::npos) << lit;
  EXPECT_EQ(lit.find("###"), std::string::npos) << lit;
  EXPECT_EQ(lit.find("..."), std::string::npos) << lit;
  // One pixel wide: the rows above and below the line stay dark.
  for (int dy : {-1, 1}) EXPECT_EQ(litInRow(lineRow + dy).find('#'), std::string::npos) << "row " << lineRow + dy;

  GLint pattern = 0, factor = 0;
  GLfloat width = 0;
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
  glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(pattern, 0x0F0F);
  EXPECT_EQ(factor, 3);
  EXPECT_EQ(width, 4);
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  // The record agrees with OpenGL.
  EXPECT_TRUE(state_.Verify().empty());
}

}  // namespace
