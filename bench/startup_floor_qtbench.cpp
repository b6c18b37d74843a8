// The floor for start-up time and memory: a bare window of the same toolkit,
// maximised like the demo's, whose native OpenGL child window shows one
// cleared frame. Nothing of the program is linked in.
//
//   startup_floor_qtbench <launch time, CLOCK_MONOTONIC ns> <seconds to stay open>
//
// Prints one JSON line with the times from launch to main, to the window
// built, and to the first frame shown, and the peak resident memory.
#include <QApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "bench/ProcessFigures.h"

namespace {

std::int64_t firstFrame = 0;
long peakFirstFrame = 0;

class ClearWindow : public QWindow {
 public:
  ClearWindow() {
    setSurfaceType(QWindow::OpenGLSurface);
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setRedBufferSize(5);
    f.setGreenBufferSize(6);
    f.setBlueBufferSize(5);
    f.setDepthBufferSize(24);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    f.setSwapInterval(0);
    setFormat(f);
  }
  void CreateContext() {
    create();
    context_.setFormat(requestedFormat());
    context_.create();
  }

 protected:
  void exposeEvent(QExposeEvent*) override {
    if (!isExposed() || !context_.makeCurrent(this)) return;
    glViewport(0, 0, width(), height());
    glClearColor(0, 0, 128.0f / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context_.swapBuffers(this);
    context_.doneCurrent();
    if (!firstFrame) {
      firstFrame = bench::MonotonicNanoseconds();
      peakFirstFrame = bench::StatusKiB("VmHWM");
    }
  }

 private:
  QOpenGLContext context_;
};

// The top-level window; its OpenGL child fills it whatever size it gets.
class BareWindow : public QWidget {
 public:
  QWidget* view = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (view) view->setGeometry(rect());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t mainEntered = bench::MonotonicNanoseconds();
  const std::int64_t launched = argc > 1 ? std::atoll(argv[1]) : mainEntered;
  const double hold = argc > 2 ? std::atof(argv[2]) : 2.0;

  QApplication app(argc, argv);
  BareWindow top;
  top.setAttribute(Qt::WA_NativeWindow);
  top.setWindowTitle(QStringLiteral("bare window"));
  auto* window = new ClearWindow;
  top.view = QWidget::createWindowContainer(window, &top);
  window->CreateContext();
  top.setWindowState(Qt::WindowMaximized);
  const std::int64_t built = bench::MonotonicNanoseconds();
  const long peakBuilt = bench::StatusKiB("VmHWM");
  top.show();
  QTimer::singleShot(static_cast<int>(hold * 1000), &app, [] { QCoreApplication::quit(); });
  app.exec();

  auto ms = [&](std::int64_t t) { return t ? (t - launched) / 1e6 : -1.0; };
  std::printf(
      "{\"bench\":\"startup\",\"program\":\"floor\",\"main_ms\":%.2f,\"built_ms\":%.2f,\"first_frame_ms\":%.2f,"
      "\"vmhwm_built_kib\":%ld,\"vmhwm_first_frame_kib\":%ld,\"vmrss_kib\":%ld,\"vmhwm_kib\":%ld}\n",
      ms(mainEntered), ms(built), ms(firstFrame), peakBuilt, peakFirstFrame, bench::StatusKiB("VmRSS"),
      bench::StatusKiB("VmHWM"));
  return firstFrame ? 0 : 1;
}
