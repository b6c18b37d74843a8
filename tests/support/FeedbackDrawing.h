#pragma once
// A fixture for what OpenGL receives from the scene's drawing calls: an
// offscreen context seen through an orthographic box, every face captured
// (no culling), nothing lit, and the render state and drawing context the
// scene's objects draw with.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"
#include "tests/support/Feedback.h"
#include "tests/support/OffscreenGL.h"

namespace test_support {

class FeedbackDrawing : public ::testing::Test {
 protected:
  static constexpr int kSize = 256;

  void SetUp() override {
    ASSERT_TRUE(gl_.ok()) << "no offscreen OpenGL";
    SetOrthoBox(kSize, kSize);
    glDisable(GL_CULL_FACE);  // every face is captured; winding is checked by hand
    glDisable(GL_LIGHTING);
  }

  // The primitives `draw` sends, in window coordinates.
  std::vector<FbPrimitive> Capture(const std::function<void()>& draw) {
    return CaptureFeedback(kSize, kSize, draw);
  }

  OffscreenGL gl_{kSize, kSize};
  scene::RenderState state_;
  scene::RenderContext rc_{state_, scene::Point(0, 0, 10), 100, true};
};

}  // namespace test_support
