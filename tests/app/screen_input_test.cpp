// The running window as a user meets it on the screen: clicks and keys sent
// through the X server (xdotool), the window manager's restore and maximise,
// and what the controls look like after each.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "app/Anchors.h"
#include "tests/app/RealInput.h"
#include "tests/app/WindowFixture.h"

namespace {

using test_support::ClickAt;
using test_support::TypeKey;
using test_support::WindowTest;
using test_support::Xdotool;

// A point of the view that no control covers.
const QPoint kOpenViewPoint(300, 250);

TEST_F(WindowTest, AClickOnTheViewLeavesTheFocusWithTheFocusedButton) {
  ASSERT_EQ(Focused(), form->Button1) << "the first tab stop holds the focus at start";
  ClickAt(form.get(), kOpenViewPoint);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Camera().LastMouseX() == kOpenViewPoint.x(); }, 5000))
      << "the click did not reach the view";
  EXPECT_EQ(Focused(), form->Button1) << "the view took the focus";

  // The arrow keys still move the focus, as in a dialog: no spin, no orbit.
  const auto camera = form->GLCamera1->Position();
  TypeKey("Down");
  // Handled either way once the focus moved or a spin started.
  (void)QTest::qWaitFor([&] { return Focused() != form->Button1 || form->Spin().Spinning(); }, 5000);
  EXPECT_EQ(Focused(), form->Button2) << "Down moves the focus from zoom - to Exit";
  EXPECT_FALSE(form->Spin().Spinning()) << "Down started a spin";
  TypeKey("Left");
  (void)QTest::qWaitFor([&] { return Focused() != form->Button2 || form->GLCamera1->Position() != camera; }, 5000);
  EXPECT_EQ(Focused(), form->Button1) << "Left moves the focus back";
  EXPECT_EQ(form->GLCamera1->Position(), camera) << "Left orbited the camera";

  // A drag over the view orbits and leaves the focus alone as well.
  const QPoint from = form->mapToGlobal(kOpenViewPoint);
  Xdotool({"mousemove", std::to_string(from.x()), std::to_string(from.y()), "sleep", "0.2", "mousedown", "1",
           "sleep", "0.2", "mousemove", std::to_string(from.x() + 30), std::to_string(from.y()), "sleep", "0.2",
           "mouseup", "1"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->GLCamera1->Position() != camera; }, 5000)) << "the drag orbits";
  EXPECT_EQ(Focused(), form->Button1);
}

// The readouts keep their design top-left and take the size of their text,
// whatever the window's size.
void ExpectLabelsFitTheirText(const app::TForm1& form, const char* when) {
  SCOPED_TRACE(when);
  const struct {
    const QLabel* label;
    QPoint topLeft;
  } labels[] = {{form.Label1, {928, 80}}, {form.Label2, {928, 96}}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.label->objectName().toStdString() + " \"" + l.label->text().toStdString() + "\"");
    EXPECT_EQ(l.label->pos(), l.topLeft);
    EXPECT_EQ(l.label->size(), l.label->sizeHint());
    EXPECT_GE(l.label->width(), l.label->fontMetrics().horizontalAdvance(l.label->text()));
    EXPECT_GE(l.label->height(), l.label->fontMetrics().height());
  }
}

// Restores or maximises the window through the window manager and waits
// until the toolkit has laid the window out at its new size.
void SetMaximised(app::TForm1& form, bool maximised) {
  if (maximised)
    form.showMaximized();
  else
    form.showNormal();
  const QSize design(app::kDesignClientWidth, app::kDesignClientHeight);
  ASSERT_TRUE(QTest::qWaitFor([&] { return maximised ? form.size() != design : form.size() == design; }, 10000))
      << form.width() << " x " << form.height();
  QTest::qWait(200);
}

TEST_F(WindowTest, ReadoutsFitTheirTextAtStartAfterASpinAndAfterRestoreAndMaximise) {
  QTest::qWait(200);
  ASSERT_EQ(form->Label1->text(), "Label1");
  ExpectLabelsFitTheirText(*form, "at start");

  // A spin started by a real click on "Spin", its ticks run on the spot; the
  // last one leaves reel 1's resting angle in Label1.
  form->Reels[0]->SetTurnAngle(36);
  ClickAt(form->Button3, form->Button3->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Spin().Spinning(); }, 5000)) << "the click started no spin";
  for (int tick = 0; tick < 7000 && form->Spin().Spinning(); ++tick) form->AsyncTimer1Timer();
  ASSERT_EQ(form->Label1->text(), "77.8719940185547");
  ExpectLabelsFitTheirText(*form, "after a spin");

  SetMaximised(*form, false);
  ExpectLabelsFitTheirText(*form, "restored");
  SetMaximised(*form, true);
  ExpectLabelsFitTheirText(*form, "maximised again");
}

TEST_F(WindowTest, RestoredWindowHasTheDesignSizeCentredAndCannotBeSqueezed) {
  const QSize design(app::kDesignClientWidth, app::kDesignClientHeight);
  SetMaximised(*form, false);
  EXPECT_EQ(form->size(), design);
  // Centred on the screen: the client area in the middle of the space the
  // desktop leaves to windows.
  const QRect avail = form->screen()->availableGeometry();
  EXPECT_EQ(form->geometry(), QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, design, avail));

  // A request to the window manager for a smaller window, as dragging the
  // frame's corner makes, stops at the design size.
  const std::string id = std::to_string(form->winId());
  for (const auto& [w, h] : {std::pair{300, 200}, std::pair{900, 700}, std::pair{1100, 500}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Xdotool({"windowsize", id, std::to_string(w), std::to_string(h)}, 500);
    (void)QTest::qWaitFor([&] { return form->width() == std::max(w, design.width()); }, 5000);
    EXPECT_GE(form->width(), design.width());
    EXPECT_GE(form->height(), design.height());
    EXPECT_EQ(form->width(), std::max(w, design.width()));
    EXPECT_EQ(form->height(), std::max(h, design.height()));
    // No two buttons overlap and the hint is whole.
    EXPECT_FALSE(form->Button1->geometry().intersects(form->Button4->geometry()));
    EXPECT_FALSE(form->Button6->geometry().intersects(form->Button8->geometry()));
    EXPECT_GE(form->Panel1->geometry().top(), 0);
  }
}

}  // namespace
