#pragma once
// The message-driven timer: ticks arrive on the main thread every Interval
// milliseconds while Enabled.
#include <QObject>
#include <QTimer>
#include <functional>

namespace app {

class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* parent = nullptr);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int Interval() const { return interval_; }
  void SetInterval(int ms);

  std::function<void(TTimer*)> OnTimer;

 private:
  void Update();
  QTimer timer_;
  bool enabled_ = true;
  int interval_ = 1000;
};

}  // namespace app
