#include "app/Timer.h"

namespace app {

namespace {

bool StartQTimer(QTimer& timer, int ms) {
  timer.start(ms);  // first tick one interval from now
  return timer.isActive();
}

TTimer::StartFunction& Start() {
  static TTimer::StartFunction start = StartQTimer;
  return start;
}

}  // namespace

void TTimer::SetStartFunction(StartFunction start) { Start() = start ? std::move(start) : StartQTimer; }

TTimer::TTimer(QObject* parent) : QObject(parent) {
  // Precise: a 20 ms zoom step should not drift by the coarse timer's 5%.
  timer_.setTimerType(Qt::PreciseTimer);
  Update();
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (enabled_ && OnTimer) OnTimer(this);
  });
}

void TTimer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Update();
}

void TTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

void TTimer::Update() {
  timer_.stop();
  if (!enabled_ || interval_ <= 0) return;
  if (!Start()(timer_, interval_)) {
    enabled_ = false;
    throw TimerError();
  }
}

}  // namespace app
