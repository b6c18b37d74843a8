#pragma once
// A timer whose ticks are timed by a worker thread but run on the main thread.
//
// The worker only waits, in 1 ms sleeps on the steady clock, and hands each tick
// to the main thread through one process-wide queue, blocking until the tick has
// run. So a timer never has more than one tick outstanding, ticks never overlap,
// and a late tick is not made up for. The main thread runs the queued ticks by
// calling ServeHandOvers(): the window does so when the wake-up hook's event
// arrives and whenever its event loop is about to block. Without a window (tests)
// the hook can stay empty and the test's thread calls ServeHandOvers() itself.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace interaction {

struct HandOverRequest;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TAsyncTimer {
 public:
  using TimerHandler = std::function<void(TAsyncTimer& sender)>;

  TAsyncTimer();
  // Disables the timer, ends the worker and waits for it, serving hand-overs
  // meanwhile so that a worker blocked in one is released. Main thread only.
  ~TAsyncTimer();
  TAsyncTimer(const TAsyncTimer&) = delete;
  TAsyncTimer& operator=(const TAsyncTimer&) = delete;

  bool Enabled() const { return enabled_.load(std::memory_order_acquire); }
  // Enabling with an Interval above 0 starts the worker (or wakes it from its
  // pause); the first tick comes at least one Interval later. Disabling pauses
  // it, and a tick already handed over then does nothing when it runs.
  void SetEnabled(bool enabled);

  // Milliseconds between ticks at least; read afresh for every due time.
  std::uint16_t Interval() const { return interval_.load(std::memory_order_relaxed); }
  void SetInterval(std::uint16_t ms);

  // Kept for the window definition; the worker runs at the ordinary priority.
  TThreadPriority ThreadPriority() const { return priority_; }
  void SetThreadPriority(TThreadPriority p) { priority_ = p; }

  // Called on the main thread, once per tick, only while Enabled.
  const TimerHandler& OnTimer() const { return onTimer_; }
  void SetOnTimer(TimerHandler handler) { onTimer_ = std::move(handler); }

  // Called by a worker (on its own thread) after it has queued a tick; the window
  // posts an event to the main thread here. Empty by default. Once this returns,
  // the previous hook is no longer running and will not be called again.
  static void SetWakeUpHook(std::function<void()> hook);
  // Runs every queued tick, oldest first, and releases each worker. Main thread
  // only: called on any other thread it says so on stderr and aborts.
  static void ServeHandOvers();
  // Whether a tick is waiting to be served (any thread).
  static bool HandOverPending();

 private:
  void Worker();
  void Resume();  // caller holds mutex_
  void HandOver(std::uint64_t run);
  static void RunRequest(HandOverRequest& r);

  std::atomic<bool> enabled_{false};
  std::atomic<std::uint16_t> interval_{1000};
  TThreadPriority priority_ = tpNormal;
  TimerHandler onTimer_;

  // Worker control. `run_` counts the enablings that woke the worker; a tick
  // carries the count it was timed under and runs only while it still matches,
  // so a disable followed by an enable between hand-over and serving drops it.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> running_{false};
  std::atomic<bool> ending_{false};
  std::atomic<std::uint64_t> run_{0};
  std::atomic<bool> finished_{false};
  std::thread worker_;
};

}  // namespace interaction
