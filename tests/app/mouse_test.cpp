// Dragging over the 3D view orbits the camera around the reels.
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "tests/app/WindowFixture.h"

namespace {

using app_testing::WindowTest;

void ExpectNear(const scene::TVector4f& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-3f);
  EXPECT_NEAR(p.y, y, 1e-3f);
  EXPECT_NEAR(p.z, z, 1e-3f);
}

TEST_F(WindowTest, LeftDragOfNinetyPixelsTurnsTheCameraNinetyDegrees) {
  QWindow* view = form->GLSceneViewer1->NativeWindow();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(view, QPoint(190, 100));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(190, 100));
  // Dragging right swings the camera to its left around the target.
  ExpectNear(form->GLCamera1->Position(), -10.0f, 1.2f, 1.0f);
}

TEST_F(WindowTest, MovingWithoutButtonsOrKeysOnlyRecordsThePointer) {
  QWindow* view = form->GLSceneViewer1->NativeWindow();
  const auto start = form->GLCamera1->Position();
  QTest::mouseMove(view, QPoint(50, 60));
  QTest::mouseMove(view, QPoint(80, 90));
  EXPECT_EQ(form->GLCamera1->Position(), start);
  EXPECT_EQ(form->Camera().LastMouseX(), 80);
  EXPECT_EQ(form->Camera().LastMouseY(), 90);
}

TEST_F(WindowTest, RightAndMiddleDragsOrbitToo) {
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QWindow* view = form->GLSceneViewer1->NativeWindow();
    form->GLCamera1->SetPosition({2, 1.2f, 9, 1});
    QTest::mousePress(view, button, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(190, 100));
    QTest::mouseRelease(view, button, Qt::NoModifier, QPoint(190, 100));
    ExpectNear(form->GLCamera1->Position(), -10.0f, 1.2f, 1.0f);
  }
}

}  // namespace
