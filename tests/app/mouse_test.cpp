// Dragging over the 3D view orbits the camera around the reels.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/WindowFixture.h"

namespace {

using test_support::WindowTest;

void ExpectNear(const scene::TVector4f& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-3f);
  EXPECT_NEAR(p.y, y, 1e-3f);
  EXPECT_NEAR(p.z, z, 1e-3f);
}

// Dragging right swings the camera to its left around the target, with any
// of the three buttons.
TEST_F(WindowTest, DragOfNinetyPixelsTurnsTheCameraNinetyDegreesWithAnyButton) {
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(int(button));
    QWindow* view = form->GLSceneViewer1->NativeWindow();
    form->GLCamera1->SetPosition({2, 1.2f, 9, 1});
    QTest::mousePress(view, button, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(190, 100));
    QTest::mouseRelease(view, button, Qt::NoModifier, QPoint(190, 100));
    ExpectNear(form->GLCamera1->Position(), -10.0f, 1.2f, 1.0f);
  }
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

// Heading of the camera around the target (0, -2, -1), degrees from +z towards +x.
double Heading(const scene::TVector4f& p) { return std::atan2(double(p.x), double(p.z) + 1.0) * 57.29577951308232; }
// a - b as an angle in [-180, 180).
double AngleBetween(double a, double b) { return std::remainder(a - b, 360.0); }

TEST_F(WindowTest, OnlyTheLeftButtonKeepsOrbitingOutsideTheView) {
  const struct {
    const char* name;
    Qt::MouseButton button;
    bool orbitsOutside;  // the left button captures the mouse
  } cases[] = {
      {"left", Qt::LeftButton, true},
      {"right", Qt::RightButton, false},
      {"middle", Qt::MiddleButton, false},
  };
  QWindow* view = form->GLSceneViewer1->NativeWindow();
  const int w = view->width();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->GLCamera1->SetPosition({2, 1.2f, 9, 1});
    QTest::mouseMove(view, QPoint(100, 100));  // the last point seen inside
    QTest::mousePress(view, c.button, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(110, 100));  // 10 pixels right: 10 degrees of turn
    const double heading = Heading(form->GLCamera1->Position());
    EXPECT_NEAR(heading, 11.3099 - 10, 1e-3);

    // Out past the left edge and past the right edge.
    QTest::mouseMove(view, QPoint(-40, 100));
    QTest::mouseMove(view, QPoint(w + 40, 100));
    if (c.orbitsOutside) {
      EXPECT_NEAR(AngleBetween(Heading(form->GLCamera1->Position()), heading + 150 - (w + 80)), 0, 1e-2);
      EXPECT_EQ(form->Camera().LastMouseX(), w + 40);
    } else {
      EXPECT_NEAR(Heading(form->GLCamera1->Position()), heading, 1e-4) << "no orbit outside";
      EXPECT_EQ(form->Camera().LastMouseX(), 110) << "moves outside are not recorded";
      // Over "Spin", which lies above the view, inside its rectangle.
      QTest::mouseMove(view, form->Button3->geometry().center());
      EXPECT_EQ(form->Camera().LastMouseX(), 110) << "a move over a control is not the view's";
      // Back inside: measured from the last point inside, 20 pixels right.
      QTest::mouseMove(view, QPoint(130, 100));
      EXPECT_NEAR(Heading(form->GLCamera1->Position()), heading - 20, 1e-3);
    }
    QTest::mouseRelease(view, c.button, Qt::NoModifier, QPoint(130, 100));
  }
}

TEST_F(WindowTest, AModifierKeyHeldWhileMovingOrbitsWithoutAButton) {
  const struct {
    const char* name;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {
      {"shift", Qt::ShiftModifier},
      {"ctrl", Qt::ControlModifier},
      {"alt", Qt::AltModifier},
  };
  QWindow* view = form->GLSceneViewer1->NativeWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->GLCamera1->SetPosition({2, 1.2f, 9, 1});
    // Sent straight to the view: the toolkit drops a synthetic move to the
    // point it last saw, which would leave the start unrecorded.
    auto moveTo = [view](QPointF to, Qt::KeyboardModifiers modifiers) {
      QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::NoButton, modifiers);
      QCoreApplication::sendEvent(view, &move);
    };
    moveTo(QPointF(100, 100), Qt::NoModifier);
    const double heading = Heading(form->GLCamera1->Position());
    moveTo(QPointF(110, 100), c.modifiers);  // 10 pixels right: 10 degrees of turn
    EXPECT_NEAR(Heading(form->GLCamera1->Position()), heading - 10, 1e-3);
  }
}

}  // namespace
