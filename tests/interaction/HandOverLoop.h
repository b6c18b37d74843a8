#pragma once
// Plays the window's event loop for async timer tests: installs a wake-up hook
// that signals this thread, sleeps until a hand-over arrives (or a short poll
// time passes) and then serves the queued ticks, on the thread that made it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "interaction/AsyncTimer.h"

namespace test_support {

class HandOverLoop {
 public:
  HandOverLoop() {
    interaction::TAsyncTimer::SetWakeUpHook([this] {
      {
        std::lock_guard lk(mutex_);
        woken_ = true;
        ++wakeUps_;
      }
      cv_.notify_one();
    });
  }
  ~HandOverLoop() { interaction::TAsyncTimer::SetWakeUpHook({}); }
  HandOverLoop(const HandOverLoop&) = delete;
  HandOverLoop& operator=(const HandOverLoop&) = delete;

  // Serves hand-overs until `done` holds or `limit` has passed; true if done.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      WaitAndServe();
    }
    return true;
  }
  // Serves hand-overs for a fixed time.
  void RunFor(std::chrono::milliseconds time) {
    RunUntil([] { return false; }, time);
  }
  // Waits for one wake-up (at most a few milliseconds) and serves whatever is queued.
  void WaitAndServe() {
    {
      std::unique_lock lk(mutex_);
      cv_.wait_for(lk, std::chrono::milliseconds(5), [this] { return woken_; });
      woken_ = false;
    }
    interaction::TAsyncTimer::ServeHandOvers();
  }
  int WakeUps() {
    std::lock_guard lk(mutex_);
    return wakeUps_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
  int wakeUps_ = 0;
};

}  // namespace test_support
