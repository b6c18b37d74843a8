#pragma once
// Starts the application once per test program and builds a fresh main window
// for each test, shown and active, as a user would see it.
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/Application.h"
#include "app/FormLoader.h"
#include "app/WaylandSession.h"
#include "app/Unit1.h"
#include "scene/view/SceneBuffer.h"

namespace test_support {

// Runs the event loop until the condition holds or the time is up; true when
// it holds. Unlike QTest::qWaitFor, which sleeps between its rounds of
// events, the main thread is never kept from its work, so ticks and frames
// come as fast as in the program.
inline bool RunUntil(const std::function<bool()>& condition, int timeoutMs) {
  if (condition()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  return condition();
}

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
    // Generous limits: on a loaded machine, or under a sanitizer, the window
    // manager can take more than the default 5 s to map the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 30000));
    // A headless Wayland compositor has no keyboard: no window there is ever active.
    if (!app::IsWaylandSession()) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 30000));
    }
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

  // From now on every frame reads a clock on which each frame since the first
  // has taken 7 ms, at 1000 counts a second: the frame rate becomes 1000 / 7,
  // 142.857..., whatever the machine does.
  void FixFrameClock() {
    scene::TGLSceneBuffer& buffer = form->GLSceneViewer1->Buffer();
    buffer.SetCounter([&buffer] { return buffer.FirstFrameTime() + std::int64_t{7} * buffer.FrameCount(); }, 1000);
  }

  std::unique_ptr<app::TForm1> form;
};

}  // namespace test_support
