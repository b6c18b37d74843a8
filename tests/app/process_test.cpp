// The program as a user starts and ends it: a separate process on the display.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// Last: Xlib's macros (Bool, Status, None) clash with the toolkit's headers.
#include <X11/Xlib.h>

namespace {

const char* kTitle = "quarlendemo - VeltranoLabs";

// Runs xdotool once. Its exit code is not a reliable sign of success here
// (it reports a failure when the focus briefly sits on the root window, or
// when the window goes away during a key release), so callers judge by what
// the demo does.
// xdotool dies of an X error when the window it types to goes away in the
// middle of a key combination, leaving keys (Alt of Alt+F4) held down.
void ReleaseKeys() {
  QProcess::execute("xdotool", {"keyup", "alt", "F4", "Escape", "Return", "Tab", "space"});
}

void Xdotool(const QStringList& args) {
  QProcess p;
  p.start("xdotool", args);
  if (!p.waitForFinished(20000)) {
    // Killed half-way, it may leave a key held down for the server to repeat.
    p.kill();
    p.waitForFinished(2000);
    ReleaseKeys();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

bool WaitForWindow() {
  for (int i = 0; i < 200; ++i) {
    QProcess p;
    p.start("xdotool", {"search", "--onlyvisible", "--name", kTitle});
    p.waitForFinished(5000);
    if (p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Asks the window manager to close the demo's window, as its close button
// does: an EWMH _NET_CLOSE_WINDOW request to the root window.
void WindowManagerClose() {
  QProcess search;
  search.start("xdotool", {"search", "--onlyvisible", "--limit", "1", "--name", kTitle});
  search.waitForFinished(5000);
  const Window window = search.readAllStandardOutput().trimmed().toULong();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  ASSERT_NE(window, 0u);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // from a pager or task bar
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
  XCloseDisplay(display);
}

struct CloseCase {
  const char* name;
  QStringList closeCommand;  // xdotool arguments; empty: the window manager's close
};

TEST(Process, ClosingDuringASpinExitsWithCodeZero) {
  const CloseCase cases[] = {
      {"Esc", {"search", "--onlyvisible", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "Escape"}},
      {"window manager close", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess demo;
    demo.start(QUARLEN_BINARY, {});
    ASSERT_TRUE(demo.waitForStarted(10000));
    ASSERT_TRUE(WaitForWindow());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Down reaches the key map only once Spin has taken and lost the focus: click Spin.
    Xdotool({"search", "--onlyvisible", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "Tab", "Tab"});
    Xdotool({"search", "--onlyvisible", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "space"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (c.closeCommand.isEmpty())
      WindowManagerClose();
    else
      Xdotool(c.closeCommand);
    ReleaseKeys();
    ASSERT_TRUE(demo.waitForFinished(20000)) << "the demo did not end";
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
  }
}

TEST(Process, CommandLineIsIgnoredToolkitOptionsIncluded) {
  QProcess demo;
  // Taken by the toolkit, this would end the program at once: no such display.
  demo.start(QUARLEN_BINARY, {"-display", ":4711", "-platform", "nonexistent", "anything else"});
  ASSERT_TRUE(demo.waitForStarted(10000));
  EXPECT_TRUE(WaitForWindow()) << demo.readAllStandardError().toStdString();
  WindowManagerClose();
  ASSERT_TRUE(demo.waitForFinished(20000)) << "the demo did not end";
  EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(demo.exitCode(), 0);
}

TEST(Process, NoDisplayEndsWithAMessageAndANonZeroExit) {
  QProcess demo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  demo.setProcessEnvironment(env);
  demo.start(QUARLEN_BINARY, {});
  ASSERT_TRUE(demo.waitForFinished(20000));
  EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit) << "no crash";
  EXPECT_NE(demo.exitCode(), 0);
  EXPECT_TRUE(demo.readAllStandardError().startsWith("OS Error : "));
}

TEST(Process, OpenGLBelowOnePointOneIsRefused) {
  QProcess demo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MESA_GL_VERSION_OVERRIDE", "1.0");
  demo.setProcessEnvironment(env);
  demo.start(QUARLEN_BINARY, {});
  ASSERT_TRUE(demo.waitForStarted(10000));
  // The refusal is shown in a message box; close it.
  for (int i = 0; i < 30 && demo.state() != QProcess::NotRunning && !demo.waitForFinished(500); ++i)
    Xdotool({"search", "--onlyvisible", "--limit", "1", "--name", "^quarlendemo$", "windowactivate", "--sync",
             "key", "Return"});
  ASSERT_EQ(demo.state(), QProcess::NotRunning);
  EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit) << "no crash";
  EXPECT_NE(demo.exitCode(), 0);
  EXPECT_TRUE(demo.readAllStandardError().contains("Need at least OpenGL version 1.1"));
}

}  // namespace
