// The program as a user starts and ends it: a separate process on the display.
// (Closing it during a spin, by every way a user has: fault_test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The demo's client area in screen coordinates once it is shown maximised
// (larger than its design size both ways), or an empty rectangle.
struct ClientArea {
  int x = 0, y = 0, width = 0, height = 0;
};
ClientArea WaitForMaximisedWindow() {
  for (int i = 0; i < 300; ++i) {
    const auto r = RunProgram("xdotool", {"search", "--onlyvisible", "--limit", "1", "--name", kTitle,
                                          "getwindowgeometry", "--shell"}, ToolOptions(), 5000);
    ClientArea a;
    std::size_t at = 0;
    for (std::size_t end; (end = r.output.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = r.output.substr(at, end - at);
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") a.x = value;
      if (key == "Y") a.y = value;
      if (key == "WIDTH") a.width = value;
      if (key == "HEIGHT") a.height = value;
    }
    if (a.width > 978 && a.height > 614) return a;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// What each reel shows: the screen's pixels in a strip down the middle of
// each of the nine reels. The scene keeps its pixel size and its place around
// the middle of the view at any window size; the strips hold nothing but the
// reels' faces (not the tumbling text, not the readouts).
std::vector<std::string> ReelStrips(const ClientArea& client) {
  const int centreX = client.x + client.width / 2, centreY = client.y + client.height / 2;
  const int kStripWidth = 30, kStripHeight = 280;
  const int kReelOffsets[9] = {-272, -202, -128, -57, 10, 78, 149, 219, 290};  // from the middle, left to right
  SpawnOptions options = ToolOptions();
  options.mergeStderr = false;
  std::vector<std::string> strips;
  for (int offset : kReelOffsets) {
    const std::string crop = std::to_string(kStripWidth) + "x" + std::to_string(kStripHeight) + "+" +
                             std::to_string(centreX + offset - kStripWidth / 2) + "+" +
                             std::to_string(centreY - kStripHeight / 2);
    strips.push_back(RunProgram("import", {"-window", "root", "-crop", crop, "-depth", "8", "rgb:-"}, options).output);
  }
  return strips;
}

// Whether RGB bytes hold more than one colour (not a view still unpainted).
bool ShowsAPicture(const std::string& rgb) {
  for (std::size_t i = 3; i + 2 < rgb.size(); i += 3)
    if (rgb.compare(i, 3, rgb, 0, 3) != 0) return true;
  return false;
}

// Each start draws the nine reels' start angles anew, from a clock: two
// starts differ. Each reel has ten angles, so two starts can match on a reel
// by chance (one in ten) but on all nine only once in 10^9: the test compares
// the whole set. The environment plays no part, not even a variable that
// once fixed the angles.
TEST(Process, TwoStartsShowDifferentReelsWhateverTheEnvironment) {
  std::vector<std::vector<std::string>> starts;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first start" : "second start");
    SpawnedProcess demo;
    SpawnOptions env;
    env.setEnv = {"QUARLEN_REEL_SEED=4"};
    ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {}, env)) << demo.Error();
    const ClientArea client = WaitForMaximisedWindow();
    ASSERT_GT(client.width, 0) << "the window was not shown maximised\n" << demo.Output();
    // Once the first frames are drawn (slow under the sanitizers), the strips
    // hold still: they show the reels alone, not the tumbling text or the
    // changing frame rate, so two looks half a second apart agree.
    std::vector<std::string> strips = ReelStrips(client), again;
    bool still = false;
    for (int look = 0; look < 60 && !still; ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      again = ReelStrips(client);
      still = again == strips && std::all_of(strips.begin(), strips.end(), ShowsAPicture);
      strips = again;
    }
    ASSERT_TRUE(still) << "the reels' strips never held still";
    for (int k = 0; k < 9; ++k) ASSERT_EQ(strips[k].size(), 30u * 280u * 3u) << "reel " << k + 1;
    starts.push_back(strips);
    CloseAndExpectCodeZero(demo, [] { WindowManagerClose(); });
  }
  ASSERT_EQ(starts.size(), 2u);
  int same = 0;
  for (int k = 0; k < 9; ++k) same += starts[0][k] == starts[1][k];
  std::printf("reels that started alike in both starts: %d of 9 (one in ten each by chance)\n", same);
  EXPECT_LT(same, 9) << "both starts showed the same nine reels";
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
