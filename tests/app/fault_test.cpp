// Faults the program must survive: being closed in the middle of a spin, by
// every way a user has, over and over; and an OpenGL error in a frame of the
// real window.
//
// QUARLEN_CLOSE_CYCLES sets how many times the real program is started and
// closed during a spin (default 3, one per way of closing); the sanitizer
// pass of tools/run_tests.sh runs 100. 0 starts no program (the
// ThreadSanitizer pass: there a spin's frames can fail to make the view's
// context current, and the report box takes the closing keys). Programs are
// started with posix_spawn (tests/support/SpawnedProcess.h), never fork().
#include <QCryptographicHash>
#include <QRect>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Anchors.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"
#include "scene/view/SceneBuffer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/SpawnedProcess.h"

namespace {

const char* kTitle = "quarlendemo - VeltranoLabs";

int CloseCycles() {
  const char* text = std::getenv("QUARLEN_CLOSE_CYCLES");
  if (!text || !*text) return 3;
  const int n = std::atoi(text);
  return n > 0 ? n : 0;
}

// What a sanitizer writes when it finds something; none may appear.
bool HasSanitizerReport(const std::string& output) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "WARNING: ThreadSanitizer", "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"})
    if (output.find(mark) != std::string::npos) return true;
  return false;
}

// xdotool, with what it printed. Its exit code says little here (it fails
// when the focus briefly sits on the root window, or when the window goes
// away during a key release), so callers judge by what the demo does. It
// runs without the sanitizer's preloads: it is not the program under test.
test_support::RunResult Xdotool(const QStringList& args) {
  std::vector<std::string> a;
  for (const QString& arg : args) a.push_back(arg.toStdString());
  test_support::SpawnOptions options;
  options.unsetEnv = {"LD_PRELOAD"};
  return test_support::RunProgram("xdotool", a, options);
}

// A key pressed through a window that closes on that key stays pressed: its
// release is addressed to the window that is gone, and xdotool gives up on
// the X error. A left-over Alt turns the next run's clicks into window moves
// and its keys into shortcuts, so every close is followed by releases sent
// to no window in particular.
void ReleaseCloseKeys() { Xdotool({"keyup", "Escape", "F4", "Alt_L"}); }

QStringList OnDemoWindow(const QStringList& then) {
  return QStringList{"search", "--onlyvisible", "--limit", "1", "--name", kTitle} + then;
}

// The demo's window in screen coordinates, once it is shown maximised.
bool WaitForWindow(QRect& client) {
  for (int i = 0; i < 300; ++i) {
    const auto r = Xdotool(OnDemoWindow({"getwindowgeometry", "--shell"}));
    int x = -1, y = -1, w = 0, h = 0;
    for (const QString& line : QString::fromStdString(r.output).split('\n')) {
      const QStringList kv = line.split('=');
      if (kv.size() != 2) continue;
      if (kv[0] == "X") x = kv[1].toInt();
      if (kv[0] == "Y") y = kv[1].toInt();
      if (kv[0] == "WIDTH") w = kv[1].toInt();
      if (kv[0] == "HEIGHT") h = kv[1].toInt();
    }
    // Maximised: larger than the design size in both directions.
    if (x >= 0 && y >= 0 && w > app::kDesignClientWidth && h > app::kDesignClientHeight) {
      client = QRect(x, y, w, h);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The centre of a button in screen coordinates, placed by its anchors.
QPoint ButtonCentre(const QRect& client, const QRect& design) {
  const QRect placed = app::PlaceAnchored(design, app::akRight, client.width(), client.height());
  return client.topLeft() + placed.center();
}

// A fingerprint of the screen under Label1, which changes only when a spin
// tick writes reel 1's angle into it.
QByteArray Label1Pixels(const QRect& client) {
  test_support::SpawnOptions options;
  options.unsetEnv = {"LD_PRELOAD"};
  options.mergeStderr = false;
  const std::string crop = QString("160x14+%1+%2").arg(client.x() + 928).arg(client.y() + 80).toStdString();
  const auto r = test_support::RunProgram("import", {"-window", "root", "-crop", crop, "-depth", "8", "rgb:-"}, options);
  return QCryptographicHash::hash(QByteArray::fromStdString(r.output), QCryptographicHash::Sha1);
}

enum class Closer { ExitButton, EscKey, WindowManager };

const char* Name(Closer c) {
  switch (c) {
    case Closer::ExitButton: return "Exit clicked";
    case Closer::EscKey: return "Esc";
    case Closer::WindowManager: return "window manager close (Alt+F4)";
  }
  return "";
}

TEST(Closing, DuringASpinEveryWayEndsWithCodeZeroAndNoSanitizerReport) {
  const Closer closers[] = {Closer::ExitButton, Closer::EscKey, Closer::WindowManager};
  const int cycles = CloseCycles();
  if (cycles == 0) GTEST_SKIP() << "QUARLEN_CLOSE_CYCLES=0: no program is started";
  int spinsSeen = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const Closer closer = closers[cycle % 3];
    SCOPED_TRACE(std::string("cycle ") + std::to_string(cycle + 1) + ", " + Name(closer));
    ReleaseCloseKeys();
    test_support::SpawnedProcess demo;
    ASSERT_TRUE(demo.Start(QUARLEN_BINARY, {})) << demo.Error();
    QRect client;
    ASSERT_TRUE(WaitForWindow(client)) << "the window never showed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Spin is clicked with the mouse, as a user does; the spin's first
    // ticks then change the readout under Label1.
    const QByteArray before = Label1Pixels(client);
    const QPoint spin = ButtonCentre(client, QRect(891, 112, 81, 65));
    Xdotool(OnDemoWindow({"windowactivate", "--sync", "mousemove", QString::number(spin.x()),
                          QString::number(spin.y()), "sleep", "0.1", "click", "1"}));
    bool spinning = false;
    for (int i = 0; i < 20 && !spinning; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      spinning = Label1Pixels(client) != before;
    }
    if (spinning) ++spinsSeen;

    // Closing, repeated while the program runs: a key pressed before the
    // window manager has given the window the focus is lost.
    for (int attempt = 0; attempt < 10 && demo.Running(); ++attempt) {
      switch (closer) {
        case Closer::ExitButton: {
          const QPoint exit = ButtonCentre(client, QRect(891, 564, 81, 45));
          Xdotool(OnDemoWindow({"windowactivate", "--sync", "mousemove", QString::number(exit.x()),
                                QString::number(exit.y()), "sleep", "0.1", "click", "1"}));
          break;
        }
        case Closer::EscKey: Xdotool(OnDemoWindow({"windowactivate", "--sync", "key", "Escape"})); break;
        case Closer::WindowManager: Xdotool(OnDemoWindow({"windowactivate", "--sync", "key", "alt+F4"})); break;
      }
      ReleaseCloseKeys();
      demo.WaitForFinished(2000);
    }
    ASSERT_TRUE(demo.WaitForFinished(30000)) << "the demo did not end\n" << demo.Output();
    const std::string output = demo.Output();
    EXPECT_TRUE(demo.Exited()) << "ended by signal " << demo.TermSignal() << "\n" << output;
    EXPECT_EQ(demo.ExitCode(), 0) << output;
    EXPECT_FALSE(HasSanitizerReport(output)) << output;
  }
  std::printf("closed %d of %d cycles during a spin\n", spinsSeen, cycles);
  // A click can miss while the window manager is still placing the window;
  // most cycles must have closed a spinning program.
  EXPECT_GE(spinsSeen * 3, cycles * 2) << spinsSeen << " of " << cycles << " cycles closed during a spin";
}

// ---- In the running window ----

using test_support::WindowTest;

// Draws nothing, but can make OpenGL raise an error while a frame is drawn.
class FaultyObject : public scene::TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  bool fault = true;
  void DrawShape(scene::RenderContext&) override {
    if (fault) glEnable(0x1234);  // GL_INVALID_ENUM
  }
};

TEST_F(WindowTest, OpenGLErrorInAFrameIsReportedOnceAndTheNextFrameIsDrawn) {
  std::vector<QString> reports;
  app::TApplication& application = test_support::Application();
  application.ReportSink = [&](const QString& text) { reports.push_back(text); };
  int frames = 0;
  auto formAfterRender = form->GLSceneViewer1->AfterRender;
  form->GLSceneViewer1->AfterRender = [&](app::TGLSceneViewer* sender) {
    ++frames;
    formAfterRender(sender);
  };

  auto* faulty = static_cast<FaultyObject*>(
      form->GLScene1->ObjectRoot()->AddChild(std::make_unique<FaultyObject>("faulty")));
  // A frame already in flight was drawn before the fault and may still be
  // shown; every frame drawn from now on meets it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->GLSceneViewer1->Buffer().FrameInFlight(); }, 2000));
  frames = 0;
  // The idle animation asks for a frame every few milliseconds; every one of
  // them fails while the fault lasts.
  QTest::qWait(400);
  EXPECT_EQ(frames, 0) << "no frame completes while OpenGL reports an error";
  ASSERT_EQ(reports.size(), 1u) << "one report, not one per frame";
  EXPECT_EQ(reports[0], "invalid enumerant");
  EXPECT_FALSE(form->GLSceneViewer1->Buffer().Rendering());

  faulty->fault = false;
  EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= 3; }, 5000)) << "frames are drawn again";
  EXPECT_EQ(reports.size(), 1u);
  application.ReportSink = nullptr;
  form->GLSceneViewer1->AfterRender = formAfterRender;
}

// A display that goes away just before the program writes to it: the write
// fails and the broken connection is reported, where SIGPIPE would have ended
// the program without a word. A pipe whose reader has gone stands in for the
// display's socket.
TEST(LostConnection, WriteToAConnectionWhoseOtherEndIsGoneFails) {
  test_support::Application();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const char byte = 0;
  errno = 0;
  EXPECT_EQ(::write(ends[1], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
}

// The same closes in the test's own process, many times and quickly: under
// the thread sanitizer this is where a tick racing the window's teardown
// would show.
TEST(ClosingInProcess, DuringASpinNoTickOutlivesTheWindow) {
  test_support::Application();
  struct Case {
    const char* name;
    std::function<void(app::TForm1&)> close;
  };
  const Case cases[] = {
      {"Exit clicked", [](app::TForm1& f) { QTest::mouseClick(f.Button2, Qt::LeftButton); }},
      {"Esc", [](app::TForm1& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
      {"window closed", [](app::TForm1& f) { f.close(); }},
  };
  for (int round = 0; round < 4; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto form = std::make_unique<app::TForm1>(app::WindowDefinition());
      form->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 30000));
      QTest::mouseClick(form->Button3, Qt::LeftButton);
      ASSERT_TRUE(form->Spin().Spinning());
      QTest::qWait(20 + 15 * round);
      auto angles = [&] {
        std::vector<float> a;
        for (auto* reel : form->Reels) a.push_back(reel->TurnAngle());
        return a;
      };
      c.close(*form);
      const std::vector<float> atClose = angles();
      const QString readout = form->Label1->text();
      EXPECT_FALSE(form->isVisible());
      EXPECT_FALSE(form->AsyncTimer1->Enabled());
      EXPECT_FALSE(form->AsyncTimer2->Enabled());
      QTest::qWait(10);
      EXPECT_EQ(angles(), atClose) << "a tick turned the reels after the window closed";
      EXPECT_EQ(form->Label1->text(), readout);
      form.reset();
    }
  }
}

}  // namespace
