// Runs the demo as main.cpp does, left alone with its idle animation and a
// new spin started each time "Spin" comes back, and records what a long run
// could wear down: resident memory, OpenGL and other errors, the range of
// every stored angle and the frame rate per minute. Writes the figures as a
// markdown table and exits 0 only when all of them hold.
//
//   soak_harness [--minutes M] [--warmup-seconds S] [--out FILE]
#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/Application.h"
#include "app/FormLoader.h"
#include "app/GLSceneViewer.h"
#include "app/Unit1.h"
#include "scene/core/ErrorReport.h"
#include "scene/view/SceneBuffer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  double minutes = 20;
  double warmupSeconds = -1;  // negative: chosen from the duration
  std::string out;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--minutes") o.minutes = std::atof(argv[i + 1]);
    else if (key == "--warmup-seconds") o.warmupSeconds = std::atof(argv[i + 1]);
    else if (key == "--out") o.out = argv[i + 1];
  }
  if (!(o.minutes > 0)) o.minutes = 20;
  // Two minutes settle the caches, the textures and the allocator; a short
  // check run warms up for a quarter of its time.
  if (o.warmupSeconds < 0) o.warmupSeconds = std::min(120.0, o.minutes * 60 / 4);
  return o;
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

double MiB(long bytes) { return bytes / (1024.0 * 1024.0); }

// Processor time of the whole process (the rasteriser's threads included).
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The machine's one-minute load average: the frame rate of a program that
// draws as fast as it can follows whatever else the machine is doing.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// Watches "Spin": each time it is enabled again, the next spin is started
// from the event loop, as a click would.
class SpinAgain : public QObject {
 public:
  SpinAgain(app::TForm1& form, std::function<void()> started) : form_(form), started_(std::move(started)) {
    form_.Button3->installEventFilter(this);
  }
  void Start() { Click(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_.Button3 && event->type() == QEvent::EnabledChange && form_.Button3->isEnabled())
      QMetaObject::invokeMethod(this, [this] { Click(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  void Click() {
    if (!form_.Button3->isEnabled() || !running) return;
    form_.Button3->click();
    started_();
  }
  app::TForm1& form_;
  std::function<void()> started_;

 public:
  bool running = true;
};

struct Figures {
  long spins = 0;
  long frames = 0;
  std::vector<long> framesPerWindow;  // after warm-up, one entry per measuring window
  std::vector<double> cpuMsPerFrame;   // the same windows: processor time per frame
  std::vector<double> loadPerWindow;   // the same windows: load average at their end
  long errors = 0;
  std::vector<std::string> errorTexts;
  long angleChecks = 0;
  long anglesOutside = 0;
  float minAngle = 0, maxAngle = 0;
  long rssStart = 0, rssWarm = 0, rssEnd = 0, rssMax = 0;
  std::vector<std::pair<double, long>> rssSamples;  // seconds since start, bytes
};

void CheckAngles(const scene::TGLBaseSceneObject* o, Figures& f) {
  for (const float a : {o->PitchAngle(), o->TurnAngle(), o->RollAngle()}) {
    ++f.angleChecks;
    f.minAngle = std::min(f.minAngle, a);
    f.maxAngle = std::max(f.maxAngle, a);
    if (!(a >= -180.0f && a <= 180.0f)) ++f.anglesOutside;
  }
  for (const auto& child : o->Children()) CheckAngles(child.get(), f);
}

std::string Report(const Options& o, const Figures& f, double windowSeconds, bool& ok) {
  std::ostringstream s;
  const double growth = MiB(f.rssEnd - f.rssWarm);
  const bool memoryOk = growth < 2.0;
  const bool errorsOk = f.errors == 0;
  const bool anglesOk = f.anglesOutside == 0 && f.angleChecks > 0;
  bool rateOk = f.framesPerWindow.size() >= 2;
  double change = 0;
  if (rateOk) {
    const double first = f.framesPerWindow.front(), last = f.framesPerWindow.back();
    change = first > 0 ? (last - first) / first * 100.0 : 100.0;
    rateOk = first > 0 && std::fabs(change) <= 10.0;
  }
  bool cpuOk = f.cpuMsPerFrame.size() >= 2;
  double cpuChange = 0;
  if (cpuOk) {
    const double first = f.cpuMsPerFrame.front(), last = f.cpuMsPerFrame.back();
    cpuChange = first > 0 ? (last - first) / first * 100.0 : 100.0;
    cpuOk = first > 0 && std::fabs(cpuChange) <= 10.0;
  }
  ok = memoryOk && errorsOk && anglesOk && rateOk && f.spins > 0;

  char when[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  auto mark = [](bool good) { return good ? "pass" : "FAIL"; };
  char line[256];
  s << "## Soak of " << o.minutes << " minutes, " << when << "\n\n";
  s << "Warm-up " << o.warmupSeconds << " s; frame rate compared over windows of " << windowSeconds << " s.\n\n";
  s << "| Figure | Value | Limit | Result |\n|---|---|---|---|\n";
  std::snprintf(line, sizeof line, "| spins completed or started | %ld | more than 0 | %s |\n", f.spins, mark(f.spins > 0));
  s << line;
  std::snprintf(line, sizeof line, "| frames drawn | %ld | | |\n", f.frames);
  s << line;
  std::snprintf(line, sizeof line,
                "| resident memory: start / after warm-up / end / highest | %.2f / %.2f / %.2f / %.2f MiB | | |\n",
                MiB(f.rssStart), MiB(f.rssWarm), MiB(f.rssEnd), MiB(f.rssMax));
  s << line;
  std::snprintf(line, sizeof line, "| resident memory growth after warm-up | %+.3f MiB | below 2 MiB | %s |\n", growth,
                mark(memoryOk));
  s << line;
  std::snprintf(line, sizeof line, "| errors reported (OpenGL and others) | %ld | 0 | %s |\n", f.errors, mark(errorsOk));
  s << line;
  std::snprintf(line, sizeof line,
                "| stored angles checked / outside -180..180 | %ld / %ld (seen %.4f to %.4f) | 0 outside | %s |\n",
                f.angleChecks, f.anglesOutside, f.minAngle, f.maxAngle, mark(anglesOk));
  s << line;
  if (f.framesPerWindow.size() >= 2) {
    std::snprintf(line, sizeof line, "| frames in first / last window after warm-up | %ld / %ld (%+.1f %%) | within 10 %% | %s |\n",
                  f.framesPerWindow.front(), f.framesPerWindow.back(), change, mark(rateOk));
  } else {
    std::snprintf(line, sizeof line, "| frames per window | fewer than two windows measured | | FAIL |\n");
  }
  s << line;
  if (f.cpuMsPerFrame.size() >= 2) {
    std::snprintf(line, sizeof line,
                  "| processor time per frame, first / last window (all threads) | %.3f / %.3f ms (%+.1f %%) | within 10 %% | %s |\n",
                  f.cpuMsPerFrame.front(), f.cpuMsPerFrame.back(), cpuChange, mark(cpuOk));
    s << line;
  }
  s << "\nPer window after warm-up (frames, processor ms per frame, machine load average at its end):\n\n";
  s << "| Window | Frames | ms per frame | Load |\n|---|---|---|---|\n";
  for (std::size_t i = 0; i < f.framesPerWindow.size(); ++i) {
    std::snprintf(line, sizeof line, "| %zu | %ld | %.3f | %.2f |\n", i + 1, f.framesPerWindow[i],
                  i < f.cpuMsPerFrame.size() ? f.cpuMsPerFrame[i] : 0.0,
                  i < f.loadPerWindow.size() ? f.loadPerWindow[i] : 0.0);
    s << line;
  }
  s << "\n\nResident memory (MiB) by minute: ";
  double nextMinute = 0;
  bool first = true;
  for (const auto& [t, bytes] : f.rssSamples) {
    if (t + 1e-9 < nextMinute) continue;
    std::snprintf(line, sizeof line, "%s%.0f: %.2f", first ? "" : ", ", t / 60.0, MiB(bytes));
    s << line;
    first = false;
    nextMinute += 60;
  }
  s << "\n";
  for (std::size_t i = 0; i < f.errorTexts.size() && i < 10; ++i) s << "\nError: " << f.errorTexts[i] << "\n";
  s << "\nResult: " << (ok ? "pass" : "FAIL") << "\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, "soak: no display (run it through tools/soak.sh)\n");
    return 2;
  }
  app::TApplication application(argc, argv);
  Figures f;
  f.rssStart = ResidentBytes();

  auto recordError = [&f](const std::string& text) {
    ++f.errors;
    if (f.errorTexts.size() < 10) f.errorTexts.push_back(text);
    std::fprintf(stderr, "soak: error: %s\n", text.c_str());
  };
  // Every channel a fault can take: errors escaping handlers, the scene's
  // survivable failures (pictures) and failed frames.
  application.ReportSink = [&](const QString& text) { recordError(text.toStdString()); };
  const scene::ErrorReporter previousReporter = scene::SetErrorReporter(recordError);

  std::unique_ptr<app::TForm1> form = std::make_unique<app::TForm1>(app::WindowDefinition());
  scene::TGLSceneBuffer& buffer = form->GLSceneViewer1->Buffer();
  // The view hands failed frames to the scene's reporter as well; taking them
  // here first names them as frame errors and counts each once.
  buffer.OnError = [&](const std::string& text) { recordError("frame: " + text); };

  const double total = options.minutes * 60;
  const double measured = total - options.warmupSeconds;
  const double windowSeconds = std::min(60.0, measured / 2);
  const Clock::time_point start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  long framesInWindow = 0;
  double windowCpuStart = 0;
  double windowEnd = options.warmupSeconds + windowSeconds;

  auto previousAfterRender = form->GLSceneViewer1->AfterRender;
  form->GLSceneViewer1->AfterRender = [&](app::TGLSceneViewer* sender) {
    if (previousAfterRender) previousAfterRender(sender);
    ++f.frames;
    const double t = elapsed();
    if (t >= options.warmupSeconds) {
      if (framesInWindow == 0 && f.framesPerWindow.empty()) windowCpuStart = CpuSeconds();
      ++framesInWindow;
    }
    if (t >= windowEnd) {
      const double cpu = CpuSeconds();
      f.framesPerWindow.push_back(framesInWindow);
      f.cpuMsPerFrame.push_back((cpu - windowCpuStart) * 1000.0 / framesInWindow);
      f.loadPerWindow.push_back(LoadAverage());
      windowCpuStart = cpu;
      framesInWindow = 0;
      windowEnd += windowSeconds;
    }
    CheckAngles(form->GLScene1->ObjectRoot(), f);
    CheckAngles(form->GLScene1->CameraRoot(), f);
  };

  SpinAgain spins(*form, [&] { ++f.spins; });
  bool warm = false;
  QTimer sampler;
  sampler.setInterval(1000);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const double t = elapsed();
    const long rss = ResidentBytes();
    f.rssSamples.emplace_back(t, rss);
    if (!warm && t >= options.warmupSeconds) {
      warm = true;
      f.rssWarm = rss;
      f.rssMax = rss;
    }
    if (warm) f.rssMax = std::max(f.rssMax, rss);
    if (t >= total) {
      f.rssEnd = rss;
      sampler.stop();
      spins.running = false;
      form->CloseDemo();  // most likely in the middle of a spin
    }
  });

  form->show();
  sampler.start();
  QTimer::singleShot(500, [&] { spins.Start(); });
  const int code = application.exec();
  form.reset();
  // The sinks refer to locals that die before the application object does.
  application.ReportSink = nullptr;
  scene::SetErrorReporter(previousReporter);

  bool ok = false;
  const std::string report = Report(options, f, windowSeconds, ok);
  std::fputs(report.c_str(), stdout);
  if (!options.out.empty()) {
    std::ofstream out(options.out, std::ios::app);
    out << report << "\n";
  }
  if (code != 0) {
    std::fprintf(stderr, "soak: the message loop ended with %d\n", code);
    return code;
  }
  return ok ? 0 : 1;
}
