#pragma once
// The message-driven timer: ticks arrive on the main thread every Interval
// milliseconds while Enabled.
#include <QObject>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace app {

// Enabling a timer found no system timer to run it.
class TimerError : public std::runtime_error {
 public:
  TimerError() : std::runtime_error("Not enough timers available") {}
};

class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* parent = nullptr);

  bool Enabled() const { return enabled_; }
  // Throws TimerError when the system has no timer to give; the timer then
  // stays disabled, so that a later attempt can start it.
  void SetEnabled(bool on);
  int Interval() const { return interval_; }
  void SetInterval(int ms);

  std::function<void(TTimer*)> OnTimer;

  // How the system timer behind every TTimer is started: true when it runs.
  // The default starts the QTimer; a test can put in one that refuses, as a
  // system out of timers does. An empty function restores the default.
  using StartFunction = std::function<bool(QTimer& timer, int ms)>;
  static void SetStartFunction(StartFunction start);

 private:
  void Update();
  QTimer timer_;
  bool enabled_ = true;
  int interval_ = 1000;
};

}  // namespace app
