#pragma once
// Input through the window system, as a user gives it: xdotool moves the
// pointer, clicks and types through the X server's test extension, so the
// events arrive at the window the server picks (the native view window, a
// button, the window with the keyboard focus), as they do for a user, and
// the toolkit handles them as its own. Qt Test's events are delivered to a
// chosen object instead, so they never activate the view's native window.
#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SpawnedProcess.h"

namespace test_support {

// Runs xdotool (without the sanitizer's preloads: it is not the program
// under test), then lets the test's event loop handle what it sent.
inline void Xdotool(const std::vector<std::string>& args, int settleMs = 300) {
  test_support::SpawnOptions options;
  options.unsetEnv = {"LD_PRELOAD"};
  const test_support::RunResult r = test_support::RunProgram("xdotool", args, options, 10000);
  EXPECT_TRUE(r.finished) << "xdotool did not end";
  QTest::qWait(settleMs);
}

// A left click at a point of `w` (its own coordinates).
inline void ClickAt(const QWidget* w, QPoint p) {
  const QPoint g = w->mapToGlobal(p);
  Xdotool({"mousemove", std::to_string(g.x()), std::to_string(g.y()), "sleep", "0.2", "click", "1"});
}

// One key (an X key name: Down, Left, Tab, ...) to the window with the focus.
inline void TypeKey(const std::string& key) { Xdotool({"key", key}); }

}  // namespace test_support
