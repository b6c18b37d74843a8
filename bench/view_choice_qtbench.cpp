// Which kind of OpenGL view costs least per frame in a window like the demo's:
// a view that only clears, redrawn continuously, with a column of buttons and
// two labels above it.
//
//   view_choice_qtbench <candidate> [width height seconds]
//
// candidates:
//   widget        QOpenGLWidget; the toolkit renders it into a texture and
//                 composites it with the other widgets into the window
//   native        a native QWindow with its own QOpenGLContext in a window
//                 container; buttons and labels are native siblings raised
//                 above it; the next frame is asked for with a posted event
//   native-update the same native window, but the next frame is asked for with
//                 QWindow::requestUpdate() (the toolkit's throttled update)
//
// Prints one JSON line: frames, seconds, ms per frame, process CPU ms per frame.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>
#include <GL/gl.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

QSurfaceFormat ViewFormat() {
  // What the demo's view asks for: 16-bit colour, 24-bit depth, double
  // buffered, no vertical retrace.
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setRedBufferSize(5);
  f.setGreenBufferSize(6);
  f.setBlueBufferSize(5);
  f.setDepthBufferSize(24);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  f.setSwapInterval(0);
  return f;
}

void ClearFrame() {
  glClearColor(0, 0, 128.0f / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Counts frames after a warm-up and quits the loop when the measured time is over.
struct FrameMeter {
  double warmup = 0.5, seconds = 2.0;
  Clock::time_point start{}, measureStart{};
  double cpuStart = 0;
  long frames = 0;
  bool measuring = false, done = false;
  double ms = 0, cpuMs = 0;

  void Frame() {
    const auto now = Clock::now();
    if (start == Clock::time_point{}) start = now;
    if (!measuring) {
      if (std::chrono::duration<double>(now - start).count() >= warmup) {
        measuring = true;
        measureStart = now;
        cpuStart = CpuSeconds();
      }
      return;
    }
    ++frames;
    const double elapsed = std::chrono::duration<double>(now - measureStart).count();
    if (elapsed >= seconds && !done) {
      done = true;
      ms = elapsed * 1000.0 / frames;
      cpuMs = (CpuSeconds() - cpuStart) * 1000.0 / frames;
      QCoreApplication::quit();
    }
  }
};

class ClearWidget : public QOpenGLWidget {
 public:
  using QOpenGLWidget::QOpenGLWidget;

 protected:
  void paintGL() override { ClearFrame(); }
};

const QEvent::Type kRenderEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class ClearWindow : public QWindow {
 public:
  ClearWindow(bool throttled, FrameMeter& meter) : throttled_(throttled), meter_(meter) {
    setSurfaceType(QWindow::OpenGLSurface);
    setFormat(ViewFormat());
  }
  void CreateContext() {
    create();
    context_.setFormat(requestedFormat());
    context_.create();
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == kRenderEvent || e->type() == QEvent::UpdateRequest) {
      posted_ = false;
      Paint();
      return true;
    }
    return QWindow::event(e);
  }
  void exposeEvent(QExposeEvent*) override {
    if (isExposed()) Paint();
  }

 private:
  void Paint() {
    if (!isExposed() || !context_.makeCurrent(this)) return;
    ClearFrame();
    context_.swapBuffers(this);
    context_.doneCurrent();
    meter_.Frame();
    Next();
  }
  void Next() {
    if (throttled_) {
      requestUpdate();
      return;
    }
    if (posted_) return;
    posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(kRenderEvent));
  }

  bool throttled_;
  FrameMeter& meter_;
  QOpenGLContext context_;
  bool posted_ = false;
};

// The demo's controls: eleven buttons at the right edge, two labels and a panel.
void AddControls(QWidget& top, bool native, int width, int height) {
  for (int i = 0; i < 11; ++i) {
    auto* b = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &top);
    b->setGeometry(width - 90, 20 + i * 50, 80, 30);
    if (native) b->setAttribute(Qt::WA_NativeWindow);
    b->raise();
  }
  auto* l1 = new QLabel(QStringLiteral("Label1"), &top);
  l1->setGeometry(width / 2, 100, 120, 16);
  auto* l2 = new QLabel(QStringLiteral("123.45 FPS"), &top);
  l2->setGeometry(width / 2, 116, 120, 16);
  auto* panel = new QLabel(QStringLiteral("Hold and move left mouse button"), &top);
  panel->setGeometry(0, height - 20, 360, 20);
  for (QWidget* w : {static_cast<QWidget*>(l1), static_cast<QWidget*>(l2), static_cast<QWidget*>(panel)}) {
    w->setAutoFillBackground(true);
    if (native) w->setAttribute(Qt::WA_NativeWindow);
    w->raise();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s widget|native|native-update [width height seconds]\n", argv[0]);
    return 2;
  }
  const std::string candidate = argv[1];
  const int width = argc > 3 ? std::atoi(argv[2]) : 1280;
  const int height = argc > 3 ? std::atoi(argv[3]) : 1024;
  FrameMeter meter;
  if (argc > 4) meter.seconds = std::atof(argv[4]);

  QSurfaceFormat::setDefaultFormat(ViewFormat());
  QApplication app(argc, argv);
  QWidget top;
  top.setWindowTitle(QStringLiteral("view choice: ") + QString::fromStdString(candidate));
  top.setGeometry(20, 40, width, height);

  if (candidate == "widget") {
    auto* view = new ClearWidget(&top);
    view->setGeometry(0, 0, width, height);
    QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [&meter, view] {
      meter.Frame();
      view->update();
    });
    AddControls(top, false, width, height);
  } else if (candidate == "native" || candidate == "native-update") {
    top.setAttribute(Qt::WA_NativeWindow);
    auto* window = new ClearWindow(candidate == "native-update", meter);
    QWidget* container = QWidget::createWindowContainer(window, &top);
    container->setGeometry(0, 0, width, height);
    window->CreateContext();
    AddControls(top, true, width, height);
  } else {
    std::fprintf(stderr, "unknown candidate %s\n", candidate.c_str());
    return 2;
  }
  top.show();
  // A view that never gets a frame must not hang the run.
  QTimer::singleShot(static_cast<int>((meter.warmup + meter.seconds) * 1000) + 20000, &app, [] {
    std::fprintf(stderr, "no frames\n");
    QCoreApplication::exit(1);
  });
  const int rc = app.exec();
  if (rc != 0 || !meter.done) return 1;
  std::printf(
      "{\"bench\":\"view_choice\",\"candidate\":\"%s\",\"width\":%d,\"height\":%d,\"frames\":%ld,"
      "\"ms_per_frame\":%.3f,\"cpu_ms_per_frame\":%.3f}\n",
      candidate.c_str(), width, height, meter.frames, meter.ms, meter.cpuMs);
  return 0;
}
