#pragma once
// Starts the application once per test program and builds a fresh main window
// for each test, shown and active, as a user would see it.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "app/Application.h"
#include "app/FormLoader.h"
#include "app/Unit1.h"

namespace app_testing {

inline app::TApplication& Application() {
  static int argc = 1;
  static char name[] = "ui_test";
  static char* argv[] = {name, nullptr};
  static app::TApplication* application = new app::TApplication(argc, argv);
  return *application;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application();
    form = std::make_unique<app::TForm1>(app::WindowDefinition());
    form->show();
    form->activateWindow();
    // Generous limits: under ThreadSanitizer on a busy machine the first
    // frame alone can take seconds.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 30000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 30000));
    QTest::qWait(50);
  }
  void TearDown() override {
    if (form) form->close();
    form.reset();
    QTest::qWait(10);
  }

  // A key press as the window system delivers it: to the control with the
  // focus, or to the window itself when none has it.
  void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = form.get();
    QTest::keyClick(target, key, mods);
  }

  QWidget* Focused() const { return QApplication::focusWidget(); }

  std::unique_ptr<app::TForm1> form;
};

}  // namespace app_testing
