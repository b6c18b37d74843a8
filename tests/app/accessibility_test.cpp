// What assistive technology reads from the running window: every name is
// taken from Qt's accessibility interface, the one a screen reader queries
// through the desktop's accessibility bus, never from a widget's own setter.
// (The light buttons' names after each click: handlers_test.)
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "tests/app/WindowFixture.h"

namespace {

using test_support::WindowTest;

QAccessibleInterface* Accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

std::string AccessibleName(QObject* o) {
  QAccessibleInterface* iface = Accessible(o);
  return iface ? iface->text(QAccessible::Name).toStdString() : "<no accessible interface>";
}

std::string Text(const QLabel* l) { return l->text().toStdString(); }

// Every interface below root, depth first, root included.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
  visit(root);
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* child = root->child(i)) Walk(child, visit);
}

TEST_F(WindowTest, FrameRateReadoutIsReadAsShownAfterEveryUpdate) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Label2->text().endsWith(" FPS"); }, 5000));
  EXPECT_EQ(AccessibleName(form->Label2), Text(form->Label2));

  // The figure changes with later frames; the name goes with it.
  const QString first = form->Label2->text();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Label2->text() != first; }, 5000));
  EXPECT_EQ(AccessibleName(form->Label2), Text(form->Label2));
}

TEST_F(WindowTest, SpinReadoutIsReadDuringAndAfterASpin) {
  form->Reels[0]->SetTurnAngle(36);
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  ASSERT_FALSE(form->Button3->isEnabled());

  // During the spin, from the spin timer's own ticks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Label1->text() != "Label1"; }, 5000));
  EXPECT_EQ(AccessibleName(form->Label1), Text(form->Label1));
  const QString during = form->Label1->text();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Label1->text() != during; }, 5000));
  EXPECT_EQ(AccessibleName(form->Label1), Text(form->Label1));

  // The rest of the spin's ticks without waiting for a frame between them.
  while (!form->Button3->isEnabled()) form->AsyncTimer1Timer();
  QTest::qWait(50);
  EXPECT_EQ(form->Label1->text(), "77.8719940185547");
  EXPECT_EQ(AccessibleName(form->Label1), "77.8719940185547");
}

TEST_F(WindowTest, WholeAccessibleTreeFromTheWindow) {
  // Let the frame-rate readout move off its design caption first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Label2->text().endsWith(" FPS"); }, 5000));

  QAccessibleInterface* window = Accessible(form.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "quarlendemo - VeltranoLabs");

  std::map<std::string, QAccessibleInterface*> buttons;  // by name
  std::map<QObject*, QAccessibleInterface*> labels;      // by widget
  std::set<std::string> names;
  Walk(window, [&](QAccessibleInterface* iface) {
    const std::string name = iface->text(QAccessible::Name).toStdString();
    names.insert(name);
    if (auto* b = qobject_cast<QPushButton*>(iface->object())) {
      SCOPED_TRACE(b->text().toStdString());
      EXPECT_EQ(iface->role(), QAccessible::PushButton);
      EXPECT_EQ(name, b->text().toStdString());
      buttons[name] = iface;
    } else if (auto* l = qobject_cast<QLabel*>(iface->object())) {
      SCOPED_TRACE(l->objectName().toStdString());
      EXPECT_EQ(iface->role(), QAccessible::StaticText);
      EXPECT_EQ(name, Text(l));
      labels[l] = iface;
    }
  });

  const char* captions[] = {"zoom -",     "Exit",       "Spin",        "zoom +",     "Light1 OFF", "zoom back",
                            "Light2 ON",  "zoom front", "polygons-10", "polygons-5", "cylinders"};
  EXPECT_EQ(buttons.size(), std::size(captions));
  for (const char* caption : captions) {
    SCOPED_TRACE(caption);
    ASSERT_EQ(buttons.count(caption), 1u);
    EXPECT_EQ(buttons[caption]->role(), QAccessible::PushButton);
  }

  EXPECT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels.count(form->Label1), 1u);
  EXPECT_EQ(labels.count(form->Label2), 1u);
  EXPECT_EQ(labels.count(form->Panel1), 1u);
  EXPECT_EQ(names.count("Label1"), 1u);  // no spin yet
  EXPECT_EQ(names.count(Text(form->Label2)), 1u);
  EXPECT_EQ(names.count("Hold and move left mouse button over reels, to move them in 3D"), 1u);
  EXPECT_EQ(names.count("Label2"), 0u);
}

}  // namespace
