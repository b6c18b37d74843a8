#include "app/Timer.h"

namespace app {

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
  if (enabled_ && interval_ > 0)
    timer_.start(interval_);  // first tick one interval from now
  else
    timer_.stop();
}

}  // namespace app
