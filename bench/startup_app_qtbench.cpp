// The demo started exactly as main.cpp starts it, noting when its first frame
// has been swapped to the window (its first AfterRender) and, after staying
// open with the idle animation drawing, the peak resident memory.
//
//   startup_app_qtbench <launch time, CLOCK_MONOTONIC ns> <seconds to stay open>
//
// Prints one JSON line with the times from launch to main, to the window
// built, to the first frame shown, the frames drawn, and the peak memory.
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Application.h"
#include "app/FormLoader.h"
#include "app/Unit1.h"
#include "bench/ProcessFigures.h"
#include "scene/view/SceneBuffer.h"

int main(int argc, char** argv) {
  const std::int64_t mainEntered = bench::MonotonicNanoseconds();
  const std::int64_t launched = argc > 1 ? std::atoll(argv[1]) : mainEntered;
  const double hold = argc > 2 ? std::atof(argv[2]) : 2.0;

  app::TApplication application(argc, argv);
  std::unique_ptr<app::TForm1> form;
  try {
    form = std::make_unique<app::TForm1>(app::WindowDefinition());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const std::int64_t built = bench::MonotonicNanoseconds();
  const long peakBuilt = bench::StatusKiB("VmHWM");

  std::int64_t firstFrame = 0;
  long frames = 0, peakFirstFrame = 0;
  auto handler = form->GLSceneViewer1->AfterRender;
  form->GLSceneViewer1->AfterRender = [&](app::TGLSceneViewer* sender) {
    if (!firstFrame) {
      firstFrame = bench::MonotonicNanoseconds();
      peakFirstFrame = bench::StatusKiB("VmHWM");
    }
    ++frames;
    if (handler) handler(sender);
  };

  form->show();
  QTimer::singleShot(static_cast<int>(hold * 1000), form.get(), [&] { form->CloseDemo(); });
  const int code = application.exec();
  const long peak = bench::StatusKiB("VmHWM");
  const long resident = bench::StatusKiB("VmRSS");
  const int viewWidth = form->GLSceneViewer1->Buffer().DeviceWidth();
  const int viewHeight = form->GLSceneViewer1->Buffer().DeviceHeight();
  form.reset();

  auto ms = [&](std::int64_t t) { return t ? (t - launched) / 1e6 : -1.0; };
  std::printf(
      "{\"bench\":\"startup\",\"program\":\"app\",\"main_ms\":%.2f,\"built_ms\":%.2f,\"first_frame_ms\":%.2f,"
      "\"frames\":%ld,\"view\":\"%dx%d\",\"vmhwm_built_kib\":%ld,\"vmhwm_first_frame_kib\":%ld,"
      "\"vmrss_kib\":%ld,\"vmhwm_kib\":%ld}\n",
      ms(mainEntered), ms(built), ms(firstFrame), frames, viewWidth, viewHeight, peakBuilt, peakFirstFrame,
      resident, peak);
  return code == 0 && firstFrame ? 0 : 1;
}
