// The program as a user starts and ends it: a separate process on the display.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

const char* kTitle = "quarlendemo - VeltranoLabs";

// Runs xdotool against the demo's window; waits for the window to appear first.
bool Xdotool(const QStringList& args) {
  // Activation can race with the window manager; try a few times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    QProcess p;
    p.start("xdotool", args);
    if (p.waitForFinished(20000) && p.exitCode() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

bool WaitForWindow() {
  for (int i = 0; i < 200; ++i) {
    QProcess p;
    p.start("xdotool", {"search", "--name", kTitle});
    p.waitForFinished(5000);
    if (p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct CloseCase {
  const char* name;
  QStringList closeCommand;  // xdotool arguments after the window is found
};

TEST(Process, ClosingDuringASpinExitsWithCodeZero) {
  const CloseCase cases[] = {
      {"Esc", {"search", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "Escape"}},
      {"window manager close (Alt+F4)", {"search", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "alt+F4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess demo;
    demo.start(QUARLEN_BINARY, {});
    ASSERT_TRUE(demo.waitForStarted(10000));
    ASSERT_TRUE(WaitForWindow());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Down reaches the key map only once Spin has taken and lost the focus: click Spin.
    ASSERT_TRUE(Xdotool({"search", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "Tab", "Tab"}));
    ASSERT_TRUE(Xdotool({"search", "--limit", "1", "--name", kTitle, "windowactivate", "--sync", "key", "space"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The window may vanish while xdotool still sends the key's release, which
    // it then reports as a failure: only the demo's own exit counts.
    QProcess close;
    close.start("xdotool", c.closeCommand);
    close.waitForFinished(20000);
    ASSERT_TRUE(demo.waitForFinished(20000)) << "the demo did not end";
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
  }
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
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Xdotool({"key", "Return"});
  ASSERT_TRUE(demo.waitForFinished(20000));
  EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit) << "no crash";
  EXPECT_NE(demo.exitCode(), 0);
  EXPECT_TRUE(demo.readAllStandardError().contains("Need at least OpenGL version 1.1"));
}

}  // namespace
