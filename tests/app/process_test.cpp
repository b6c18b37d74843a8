// The program as a user starts and ends it: a separate process on the display.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SpawnedProcess.h"

// Last: Xlib's macros (Bool, Status, None) clash with other headers.
#include <X11/Xlib.h>

namespace {

using test_support::RunProgram;
using test_support::SpawnedProcess;
using test_support::SpawnOptions;

const char* kTitle = "quarlendemo - VeltranoLabs";

// What a sanitizer writes when it finds something; none may appear.
bool HasSanitizerReport(const std::string& output) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "WARNING: ThreadSanitizer", "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"})
    if (output.find(mark) != std::string::npos) return true;
  return false;
}

// Helpers run without the sanitizer's preloads: they are not the program
// under test. `display` empty: the test's display.
SpawnOptions ToolOptions(const std::string& display = {}) {
  SpawnOptions o;
  o.unsetEnv = {"LD_PRELOAD"};
  if (!display.empty()) o.setEnv = {"DISPLAY=" + display};
  return o;
}

// Runs xdotool once. Its exit code is not a reliable sign of success here
// (it reports a failure when the focus briefly sits on the root window, or
// when the window goes away during a key release), so callers judge by what
// the demo does.
// xdotool dies of an X error when the window it types to goes away in the
// middle of a key combination, leaving keys (Alt of Alt+F4) held down.
void ReleaseKeys() { RunProgram("xdotool", {"keyup", "alt", "F4", "Escape", "Return", "Tab", "space"}, ToolOptions()); }

void Xdotool(const std::vector<std::string>& args) {
  // Killed half-way, it may leave a key held down for the server to repeat.
  if (!RunProgram("xdotool", args, ToolOptions()).finished) ReleaseKeys();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The demo's window id once it is shown on `display` (empty: the test's), or 0.
unsigned long WaitForWindow(const std::string& display = {}) {
  for (int i = 0; i < 200; ++i) {
    const auto r = RunProgram("xdotool", {"search", "--onlyvisible", "--limit", "1", "--name", kTitle},
                              ToolOptions(display), 5000);
    const unsigned long window = std::strtoul(r.output.c_str(), nullptr, 10);
    if (r.exitCode == 0 && window != 0) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

// Asks the window manager to close the demo's window, as its close button
// does: an EWMH _NET_CLOSE_WINDOW request to the root window.
void WindowManagerClose() {
  const auto search = RunProgram("xdotool", {"search", "--onlyvisible", "--limit", "1", "--name", kTitle},
                                 ToolOptions(), 5000);
  const Window window = std::strtoul(search.output.c_str(), nullptr, 10);
  if (window == 0) return;  // already gone
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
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

// Closes the demo, repeated while it runs (a key sent before the window
// manager has given the window the focus is lost, as on slow starts under the
// sanitizers), and expects a clean exit with code 0.
void CloseAndExpectCodeZero(SpawnedProcess& demo, const std::function<void()>& close) {
  for (int attempt = 0; attempt < 5 && demo.Running(); ++attempt) {
    close();
    demo.WaitForFinished(4000);
  }
  ASSERT_TRUE(demo.WaitForFinished(20000)) << "the demo did not end\n" << demo.Output();
  ASSERT_TRUE(demo.Exited()) << "ended by signal " << demo.TermSignal() << "\n" << demo.Output();
  EXPECT_EQ(demo.ExitCode(), 0) << demo.Output();
  EXPECT_FALSE(HasSanitizerReport(demo.Output())) << demo.Output();
}

struct CloseCase {
  const char* name;
  std::vector<std::string> closeCommand;  // xdotool arguments; empty: the window manager's close
};

TEST(Process, ClosingDuringASpinExitsWithCodeZero) {
  const CloseCase cases[] = {
      {"Esc", {"search", "--onlyvisible", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "Escape"}},
      {"window manager close", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnedProcess demo;
    ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {})) << demo.Error();
    ASSERT_TRUE(WaitForWindow() != 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Down reaches the key map only once Spin has taken and lost the focus: click Spin.
    Xdotool({"search", "--onlyvisible", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "Tab", "Tab"});
    Xdotool({"search", "--onlyvisible", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "space"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseAndExpectCodeZero(demo, [&] {
      if (c.closeCommand.empty())
        WindowManagerClose();
      else
        Xdotool(c.closeCommand);
      ReleaseKeys();
    });
  }
}

TEST(Process, CommandLineIsIgnoredToolkitOptionsIncluded) {
  SpawnedProcess demo;
  // Taken by the toolkit, this would end the program at once: no such display.
  ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {"-display", ":4711", "-platform", "nonexistent", "anything else"}))
      << demo.Error();
  EXPECT_TRUE(WaitForWindow() != 0) << demo.Output();
  CloseAndExpectCodeZero(demo, [] { WindowManagerClose(); });
}

TEST(Process, NoDisplayEndsWithAMessageAndANonZeroExit) {
  SpawnedProcess demo;
  SpawnOptions env;
  env.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {}, env)) << demo.Error();
  ASSERT_TRUE(demo.WaitForFinished(20000));
  ASSERT_TRUE(demo.Exited()) << "no crash";
  EXPECT_NE(demo.ExitCode(), 0);
  EXPECT_EQ(demo.Output().rfind("OS Error : ", 0), 0u) << demo.Output();
  EXPECT_FALSE(HasSanitizerReport(demo.Output())) << demo.Output();
}

TEST(Process, OpenGLBelowOnePointOneIsRefused) {
  SpawnedProcess demo;
  SpawnOptions env;
  env.setEnv = {"MESA_GL_VERSION_OVERRIDE=1.0"};
  ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {}, env)) << demo.Error();
  // The refusal is shown in a message box; close it.
  for (int i = 0; i < 30 && !demo.WaitForFinished(500); ++i)
    Xdotool({"search", "--onlyvisible", "--limit", "1", "--name", "^quarlendemo$", "windowactivate", "--sync",
             "key", "Return"});
  ASSERT_FALSE(demo.Running());
  ASSERT_TRUE(demo.Exited()) << "no crash";
  EXPECT_NE(demo.ExitCode(), 0);
  EXPECT_NE(demo.Output().find("Need at least OpenGL version 1.1"), std::string::npos) << demo.Output();
}

// How a display server or compositor goes away under the demo.
const struct {
  const char* name;
  int signal;
} kServerEnds[] = {{"server terminated", SIGTERM}, {"server killed", SIGKILL}};

// Ends `server` with `signal` under the running demo, once frames and the
// always-running timer's ticks are under way: the demo must say so and end
// with code 1, without a crash, a hang or a sanitizer report from destructors
// run under its threads.
void EndServerAndExpectLostDisplay(SpawnedProcess& server, SpawnedProcess& demo, int signal) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  server.Kill(signal);
  ASSERT_TRUE(server.WaitForFinished(20000));
  ASSERT_TRUE(demo.WaitForFinished(30000)) << "the demo did not end";
  const std::string output = demo.Output();
  ASSERT_TRUE(demo.Exited()) << "ended by signal " << demo.TermSignal() << "\n" << output;
  EXPECT_EQ(demo.ExitCode(), 1) << output;
  EXPECT_NE(output.find("OS Error : the connection to the display was lost"), std::string::npos) << output;
  EXPECT_FALSE(HasSanitizerReport(output)) << output;
}

// The display goes away under the running program (its server ends, as when a
// remote session drops). The server is the test's own, so no other run loses
// its display.
TEST(Process, LostDisplayEndsWithAMessageAndExitCodeOne) {
  for (const auto& c : kServerEnds) {
    SCOPED_TRACE(c.name);
    test_support::OwnXvfb server;
    ASSERT_TRUE(server.Start()) << server.Error();
    SpawnedProcess demo;
    SpawnOptions env;
    env.setEnv = {"DISPLAY=" + server.Display()};
    ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {}, env)) << demo.Error();
    ASSERT_NE(WaitForWindow(server.Display()), 0u) << demo.Output();
    EndServerAndExpectLostDisplay(server.Process(), demo, c.signal);
  }
}

// The same on Wayland: the compositor goes away under the running program.
// Qt's Wayland platform ends the process itself once the connection breaks;
// the program must say so first, in its own words, and leave with code 1.
TEST(Process, LostWaylandCompositorEndsWithAMessageAndExitCodeOne) {
  for (const auto& c : kServerEnds) {
    SCOPED_TRACE(c.name);
    test_support::OwnWeston compositor;
    ASSERT_TRUE(compositor.Start()) << compositor.Error();
    SpawnedProcess demo;
    SpawnOptions env;
    env.unsetEnv = {"DISPLAY"};
    env.setEnv = compositor.ClientEnvironment();
    ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {}, env)) << demo.Error();
    // Shown once the compositor's scene graph holds the window.
    SpawnOptions tool = ToolOptions();
    tool.setEnv = compositor.ClientEnvironment();
    tool.mergeStderr = false;
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
      shown = RunProgram("weston-debug", {"scene-graph"}, tool, 5000).output.find(kTitle) != std::string::npos;
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown) << demo.Output();
    EndServerAndExpectLostDisplay(compositor.Process(), demo, c.signal);
  }
}

}  // namespace
