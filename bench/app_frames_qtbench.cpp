// The demo's own window, built as main.cpp builds it and driven from inside:
//
//   app_frames_qtbench cycles <seconds per phase> <rounds> <W>x<H> ...
//       For each window size: the main-thread frame cycle of the full scene
//       with the reels at 50, 10 and 5 slices, and of the floor: the same
//       window and view drawing only clear + swap (the object tree hidden).
//       Frames follow one another because every AfterRender asks for the
//       next one, so each phase draws as fast as the main thread allows.
//   app_frames_qtbench spin <W>x<H> [spins]
//       The floor frame cycle as above, then real spins: "Spin" is clicked
//       and the time taken until it is enabled again is the spin's wall time,
//       with the window redrawing by itself (idle animation and spin) as in
//       the program. Ticks and frames are counted.
//   app_frames_qtbench idle <W>x<H> <seconds> [rounds]
//       The window left to itself: frames per second of the idle animation
//       and the text's tumbling in ticks of its timer per second.
//   app_frames_qtbench ticks <seconds>
//       No window: a 1 ms thread-driven timer served by the event loop alone,
//       the least tick spacing this machine gives (the floor of a spin, which
//       is 6501 such ticks).
//
// One JSON line per measured phase. Each frame is split by wrappers around
// glClear (the start of a frame) and glXSwapBuffers: "draw" is from the clear
// to the swap (sending the frame), "finish" a glFinish put just before the
// swap (the software renderer's rasterising, which the swap would otherwise
// wait for), "present" the swap itself (copying the picture to the window),
// "rest" what the main thread does between frames (events, the labels, ticks).
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <GL/gl.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/FormLoader.h"
#include "app/Unit1.h"
#include "bench/ProcessFigures.h"
#include "scene/view/SceneBuffer.h"

namespace {

// Totals of the current phase, filled by the wrappers below and AfterRender.
struct FrameTimes {
  long clears = 0, swaps = 0;
  std::int64_t clearAt = 0;
  std::int64_t draw = 0, finish = 0, present = 0;
  void Reset() { *this = FrameTimes{}; }
};
FrameTimes times;

}  // namespace

extern "C" {

void glClear(GLbitfield mask) {
  using Fn = void (*)(GLbitfield);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glClear"));
  times.clearAt = bench::MonotonicNanoseconds();
  ++times.clears;
  real(mask);
}

// GLX's own header is left out: its X11 macros clash with the program's names.
// The drawable is an XID, an unsigned long.
void glXSwapBuffers(void* display, unsigned long drawable) {
  using Fn = void (*)(void*, unsigned long);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  const std::int64_t t0 = bench::MonotonicNanoseconds();
  glFinish();
  const std::int64_t t1 = bench::MonotonicNanoseconds();
  real(display, drawable);
  const std::int64_t t2 = bench::MonotonicNanoseconds();
  if (times.clearAt) times.draw += t0 - times.clearAt;
  times.finish += t1 - t0;
  times.present += t2 - t1;
  ++times.swaps;
}

}  // extern "C"

namespace {

// CPU time of the whole process (the renderer's threads included), in ms: on
// a shared machine the work a frame takes, whatever else is running.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Counts completed frames and, while driving, asks for the next frame at the
// end of each one.
struct FrameMeter {
  bool drive = false;
  long frames = 0;
  std::int64_t first = 0, last = 0;
  void Reset() {
    frames = 0;
    first = last = 0;
  }
  void Frame() {
    last = bench::MonotonicNanoseconds();
    if (!frames) first = last;
    ++frames;
  }
};

class Harness {
 public:
  Harness() {
    form_ = std::make_unique<app::TForm1>(app::WindowDefinition());
    auto handler = form_->GLSceneViewer1->AfterRender;
    form_->GLSceneViewer1->AfterRender = [this, handler](app::TGLSceneViewer* sender) {
      if (handler) handler(sender);
      meter_.Frame();
      if (meter_.drive) sender->Buffer().Surface()->Invalidate();
    };
    auto tick = form_->AsyncTimer1->OnTimer();
    form_->AsyncTimer1->SetOnTimer([this, tick](interaction::TAsyncTimer& t) {
      ++ticks_;
      if (tick) tick(t);
    });
    objects_ = form_->GLScene1->FindObject("Objects");
    // Expose events of the view each draw a frame of their own.
    form_->GLSceneViewer1->NativeWindow()->installEventFilter(&exposeCount_);
    // A window of exactly the size asked for, not maximised, down to sizes
    // below the smallest a user can drag the frame to: the frame's cost is
    // measured against the window's size over the whole range.
    form_->setMinimumSize(0, 0);
    form_->setWindowState(Qt::WindowNoState);
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_.get())) std::fprintf(stderr, "the window was not shown\n");
  }
  ~Harness() {
    form_->close();
    form_.reset();
  }

  bool Resize(int w, int h) {
    form_->setWindowState(Qt::WindowNoState);
    form_->resize(w, h);
    for (int i = 0; i < 100; ++i) {
      Wait(20);
      const scene::TGLSceneBuffer& b = form_->GLSceneViewer1->Buffer();
      if (b.DeviceWidth() == w && b.DeviceHeight() == h) return true;
    }
    return false;
  }

  void SetSlices(int slices) {
    if (slices == 5) form_->Button10Click();
    if (slices == 10) form_->Button9Click();
    if (slices == 50) form_->Button11Click();
  }

  // One phase of back-to-back frames; prints its figures.
  void CyclePhase(const char* view, int slices, double seconds) {
    objects_->SetVisible(std::strcmp(view, "full") == 0);
    SetSlices(slices);
    meter_.drive = true;
    form_->GLSceneViewer1->Buffer().Surface()->Invalidate();
    Wait(300);  // settle: textures built, caches warm
    meter_.Reset();
    times.Reset();
    const double cpu0 = ProcessCpuMs();
    Wait(static_cast<int>(seconds * 1000));
    const double cpu = ProcessCpuMs() - cpu0;
    meter_.drive = false;
    const FrameTimes t = times;
    const FrameMeter m = meter_;
    Wait(50);
    const scene::TGLSceneBuffer& b = form_->GLSceneViewer1->Buffer();
    const double cycle = m.frames > 1 ? (m.last - m.first) / 1e6 / (m.frames - 1) : -1;
    const double n = t.swaps ? double(t.swaps) : 1.0;
    const double draw = t.draw / 1e6 / n, finish = t.finish / 1e6 / n, present = t.present / 1e6 / n;
    std::printf(
        "{\"bench\":\"frame_cycle\",\"width\":%d,\"height\":%d,\"view\":\"%s\",\"slices\":%d,\"frames\":%ld,"
        "\"cycle_ms\":%.4f,\"draw_ms\":%.4f,\"finish_ms\":%.4f,\"present_ms\":%.4f,\"rest_ms\":%.4f,"
        "\"swaps_seen\":%ld,\"cpu_ms\":%.4f}\n",
        b.DeviceWidth(), b.DeviceHeight(), view, slices, m.frames, cycle, draw, finish, present,
        cycle - draw - finish - present, t.swaps, m.frames ? cpu / m.frames : -1);
    std::fflush(stdout);
  }

  // A real spin from a click on "Spin" until "Spin" is enabled again.
  void Spin(double floorCycleMs, double fullCycleMs) {
    objects_->SetVisible(true);
    SetSlices(50);
    meter_.drive = false;
    Wait(300);
    QPushButton* spin = form_->Button3;
    if (!spin->isEnabled()) {
      std::fprintf(stderr, "Spin is not enabled\n");
      return;
    }
    QEventLoop loop;
    std::int64_t ended = 0;
    EnabledWatch watch([&] {
      if (spin->isEnabled() && !ended) {
        ended = bench::MonotonicNanoseconds();
        loop.quit();
      }
    });
    spin->installEventFilter(&watch);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);  // a spin that never ends must not hang the run
    ticks_ = 0;
    exposeCount_.count = 0;
    meter_.Reset();
    times.Reset();
    const std::int64_t started = bench::MonotonicNanoseconds();
    const double cpu0 = ProcessCpuMs();
    QTest::mouseClick(spin, Qt::LeftButton);
    loop.exec();
    const double cpu = ProcessCpuMs() - cpu0;
    spin->removeEventFilter(&watch);
    const FrameMeter m = meter_;
    const FrameTimes t = times;
    const double wall = ended ? (ended - started) / 1e6 : -1;
    const double floorSpin = 6501 * std::max(1.0, floorCycleMs);
    const double n = t.swaps ? double(t.swaps) : 1.0;
    const scene::TGLSceneBuffer& b = form_->GLSceneViewer1->Buffer();
    std::printf(
        "{\"bench\":\"spin\",\"width\":%d,\"height\":%d,\"wall_ms\":%.1f,\"ticks\":%ld,\"frames\":%ld,"
        "\"ms_per_tick\":%.4f,\"frames_per_tick\":%.4f,\"floor_cycle_ms\":%.4f,\"full_cycle_ms\":%.4f,"
        "\"floor_spin_ms\":%.1f,\"ratio_to_floor\":%.4f,\"ratio_to_6501ms\":%.4f,"
        "\"draw_ms\":%.4f,\"finish_ms\":%.4f,\"present_ms\":%.4f,\"cpu_ms_per_tick\":%.4f,\"exposes\":%ld}\n",
        b.DeviceWidth(), b.DeviceHeight(), wall, ticks_, m.frames, ticks_ ? wall / ticks_ : -1,
        ticks_ ? double(m.frames) / ticks_ : -1, floorCycleMs, fullCycleMs, floorSpin, wall / floorSpin,
        wall / 6501.0, t.draw / 1e6 / n, t.finish / 1e6 / n, t.present / 1e6 / n, ticks_ ? cpu / ticks_ : -1, exposeCount_.count);
    std::fflush(stdout);
  }

  // The window left to itself: frames drawn because the text tumbles.
  void Idle(double seconds) {
    objects_->SetVisible(true);
    SetSlices(50);
    meter_.drive = false;
    Wait(300);
    const scene::TGLSceneBuffer& b = form_->GLSceneViewer1->Buffer();
    long textTicks = 0;
    auto tick = form_->AsyncTimer2->OnTimer();
    form_->AsyncTimer2->SetOnTimer([&textTicks, tick](interaction::TAsyncTimer& t) {
      ++textTicks;
      if (tick) tick(t);
    });
    const std::int32_t frames0 = b.FrameCount();
    const double cpu0 = ProcessCpuMs();
    const std::int64_t t0 = bench::MonotonicNanoseconds();
    Wait(static_cast<int>(seconds * 1000));
    const double wall = (bench::MonotonicNanoseconds() - t0) / 1e9;
    const double cpu = ProcessCpuMs() - cpu0;
    const long frames = b.FrameCount() - frames0;
    form_->AsyncTimer2->SetOnTimer(tick);
    std::printf(
        "{\"bench\":\"idle\",\"width\":%d,\"height\":%d,\"seconds\":%.3f,\"frames\":%ld,\"fps\":%.2f,"
        "\"text_ticks\":%ld,\"text_ticks_per_s\":%.1f,\"text_ticks_per_frame\":%.3f,\"cpu_ms_per_frame\":%.3f}\n",
        b.DeviceWidth(), b.DeviceHeight(), wall, frames, frames / wall, textTicks, textTicks / wall,
        frames ? double(textTicks) / frames : -1, frames ? cpu / frames : -1);
    std::fflush(stdout);
  }

  // Mean frame cycle of a short driven phase, without printing.
  double QuickCycle(bool full, double seconds) {
    objects_->SetVisible(full);
    meter_.drive = true;
    form_->GLSceneViewer1->Buffer().Surface()->Invalidate();
    Wait(300);
    meter_.Reset();
    Wait(static_cast<int>(seconds * 1000));
    meter_.drive = false;
    const FrameMeter m = meter_;
    Wait(50);
    objects_->SetVisible(true);
    return m.frames > 1 ? (m.last - m.first) / 1e6 / (m.frames - 1) : -1;
  }

  std::string Format() const { return form_->GLSceneViewer1->FormatDescription(); }

 private:
  class EnabledWatch : public QObject {
   public:
    explicit EnabledWatch(std::function<void()> f) : f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::EnabledChange) f_();
      return false;
    }

   private:
    std::function<void()> f_;
  };

  class ExposeCount : public QObject {
   public:
    long count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Expose) ++count;
      return false;
    }
  };

  ExposeCount exposeCount_;  // before the form: the form's view outlives no filter
  std::unique_ptr<app::TForm1> form_;
  scene::TGLBaseSceneObject* objects_ = nullptr;
  FrameMeter meter_;
  long ticks_ = 0;
};

bool ParseSize(const char* text, int& w, int& h) { return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

}  // namespace

// A 1 ms timer whose ticks the event loop serves as in the program, with no
// window and nothing else to do.
int IdleTimerTicks(double seconds) {
  interaction::TAsyncTimer timer;
  long ticks = 0;
  std::int64_t first = 0, last = 0;
  timer.SetOnTimer([&](interaction::TAsyncTimer&) {
    last = bench::MonotonicNanoseconds();
    if (!ticks) first = last;
    ++ticks;
  });
  timer.SetInterval(1);
  timer.SetEnabled(true);
  Wait(static_cast<int>(seconds * 1000));
  timer.SetEnabled(false);
  const double spacing = ticks > 1 ? (last - first) / 1e6 / (ticks - 1) : -1;
  std::printf("{\"bench\":\"ticks\",\"interval_ms\":1,\"ticks\":%ld,\"spacing_ms\":%.4f,\"spin_floor_ms\":%.1f}\n",
              ticks, spacing, 6501 * spacing);
  std::fflush(stdout);
  return ticks > 1 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s cycles <seconds> <rounds> <W>x<H>... | spin <W>x<H> [spins] | idle <W>x<H> <seconds> "
                 "[rounds] | ticks <seconds>\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  app::TApplication application(argc, argv);
  if (mode == "ticks") return IdleTimerTicks(std::atof(argv[2]));
  Harness harness;
  std::printf("{\"bench\":\"format\",\"description\":\"%s\"}\n", harness.Format().c_str());

  if (mode == "cycles") {
    const double seconds = std::atof(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    for (int i = 4; i < argc; ++i) {
      int w = 0, h = 0;
      if (!ParseSize(argv[i], w, h) || !harness.Resize(w, h)) {
        std::fprintf(stderr, "could not get a %s view\n", argv[i]);
        return 1;
      }
      // Full and floor alternate so that a change in the machine's load
      // touches both alike.
      for (int round = 0; round < rounds; ++round) {
        harness.CyclePhase("full", 50, seconds);
        harness.CyclePhase("floor", 50, seconds);
        harness.CyclePhase("full", 10, seconds);
        harness.CyclePhase("full", 5, seconds);
      }
      harness.SetSlices(50);
    }
    return 0;
  }
  if (mode == "spin") {
    int w = 0, h = 0;
    if (!ParseSize(argv[2], w, h) || !harness.Resize(w, h)) {
      std::fprintf(stderr, "could not get a %s view\n", argv[2]);
      return 1;
    }
    const int spins = argc > 3 ? std::atoi(argv[3]) : 1;
    for (int i = 0; i < spins; ++i) {
      const double floorCycle = harness.QuickCycle(false, 2.0);
      const double fullCycle = harness.QuickCycle(true, 2.0);
      harness.Spin(floorCycle, fullCycle);
    }
    return 0;
  }
  if (mode == "idle" && argc > 3) {
    int w = 0, h = 0;
    if (!ParseSize(argv[2], w, h) || !harness.Resize(w, h)) {
      std::fprintf(stderr, "could not get a %s view\n", argv[2]);
      return 1;
    }
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    for (int i = 0; i < rounds; ++i) harness.Idle(std::atof(argv[3]));
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
