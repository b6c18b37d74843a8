// The view's stored settings as the window's own loader applies them: the
// buffer's colours, colour depth and camera, the focal length the stored field
// of view leaves alone, and the pixel format the view asks of the platform,
// which follows the definition's colour depth.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GLSceneViewer.h"
#include "scene/graph/Camera.h"
#include "scene/view/SceneBuffer.h"
#include "tests/app/WindowFixture.h"

namespace {

using test_support::WindowTest;

TEST_F(WindowTest, ViewTakesItsStoredSettings) {
  scene::TGLSceneBuffer& buffer = form->GLSceneViewer1->Buffer();
  EXPECT_EQ(buffer.BackgroundColor(), (scene::TColor4f{0, 0, 128 / 255.0f, 1}));
  EXPECT_EQ(buffer.AmbientColor(), (scene::TColor4f{1, 1, 1, 1}));
  EXPECT_EQ(buffer.ColorDepth(), scene::cd16bits);
  ASSERT_EQ(buffer.Camera(), form->GLCamera1);
  // Maximised, the view is larger than its design size; the stored field of
  // view reached it before the camera, so the focal length is still 90.
  EXPECT_GT(buffer.Width() * buffer.Height(), 881.0 * 609.0);
  EXPECT_EQ(form->GLCamera1->FocalLength(), 90);
  // Resized once the session has restored it: a Wayland compositor refuses a
  // maximised window's buffer of another size.
  const QSize maximised = form->size();
  form->setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->size() != maximised; }, 5000));
  form->resize(1000, 700);
  QTest::qWait(50);
  EXPECT_EQ(form->GLCamera1->FocalLength(), 90);
}

// A double-buffered 16-bit colour buffer with 24 depth bits, no alpha, no
// stencil, no multisampling and no wait for the retrace.
TEST_F(WindowTest, ViewAsksForThePixelFormatOfItsSettings) {
  const QSurfaceFormat f = form->GLSceneViewer1->RequestedFormat();
  EXPECT_EQ(f.redBufferSize(), 5);
  EXPECT_EQ(f.greenBufferSize(), 6);
  EXPECT_EQ(f.blueBufferSize(), 5);
  EXPECT_EQ(f.alphaBufferSize(), 0);
  EXPECT_EQ(f.depthBufferSize(), 24);
  EXPECT_EQ(f.stencilBufferSize(), 0);
  EXPECT_LE(f.samples(), 0);
  EXPECT_EQ(f.swapBehavior(), QSurfaceFormat::DoubleBuffer);
  EXPECT_EQ(f.swapInterval(), 0);
  EXPECT_EQ(f.profile(), QSurfaceFormat::CompatibilityProfile);
}

// The request comes from the definition, not from the view's code: a window
// whose view stores 24-bit colour asks for 8 bits a channel.
TEST(ViewFormat, FollowsTheStoredColourDepth) {
  test_support::Application();
  scene::DefNode definition = app::WindowDefinition();
  auto view = std::find_if(definition.children.begin(), definition.children.end(),
                           [](const scene::DefNode& n) { return n.name == "GLSceneViewer1"; });
  ASSERT_NE(view, definition.children.end());
  auto depth = std::find_if(view->properties.begin(), view->properties.end(),
                            [](const scene::DefProperty& p) { return p.path == "Buffer.ColorDepth"; });
  ASSERT_NE(depth, view->properties.end());
  depth->value.text = "cd24bits";
  app::TForm1 form(definition);
  const QSurfaceFormat f = form.GLSceneViewer1->RequestedFormat();
  EXPECT_EQ(f.redBufferSize(), 8);
  EXPECT_EQ(f.greenBufferSize(), 8);
  EXPECT_EQ(f.blueBufferSize(), 8);
  EXPECT_EQ(f.depthBufferSize(), 24);
}

}  // namespace
