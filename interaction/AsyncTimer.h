#pragma once
// A timer whose ticks are timed by a worker thread but run on the main thread.
//
// The worker only sleeps until a tick is due on the steady clock and hands the
// tick to the main thread through one process-wide queue; it times the next tick
// only once that one has run. So a timer never has more than one tick
// outstanding, ticks never overlap, and a late tick is not made up for. The
// main thread runs the queued ticks by calling ServeHandOvers(): the window does
// so when the wake-up hook's event arrives and whenever its event loop is about
// to block. Without a window (tests) the hook can stay empty and the test's
// thread calls ServeHandOvers() itself.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace interaction {

class TAsyncTimer;

// A timer's tick handed over to the main thread; `done`, and when, once the
// main thread has run it (both guarded by the hand-over queue's mutex).
struct HandOverRequest {
  TAsyncTimer* timer;
  bool done = true;
  std::chrono::steady_clock::time_point servedAt{};
};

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
  // pause); the first tick it times comes at least one Interval later. Disabling
  // pauses it. A tick already handed over runs only if the timer is enabled
  // when the main thread serves it.
  void SetEnabled(bool enabled);

  // Milliseconds between ticks at least; read afresh for every due time. An
  // enabled timer that could not start for want of an Interval starts when given one.
  std::uint16_t Interval() const { return interval_.load(std::memory_order_relaxed); }
  void SetInterval(std::uint16_t ms);

  // Scheduling priority of the worker thread, relative to the thread that
  // started it: tpNormal is the same, lower values lower it (tpIdle to the
  // system's lowest) and higher ones raise it. Applied when the worker starts
  // and at once to a started worker. Raising a thread is a privilege on Linux;
  // where the system refuses a change, the worker keeps the priority it has.
  TThreadPriority ThreadPriority() const { return priority_; }
  void SetThreadPriority(TThreadPriority p);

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
  void HandOver();         // queues request_ and wakes the main thread
  // Until the main thread has run request_; returns when it did.
  std::chrono::steady_clock::time_point WaitUntilServed();
  void ApplyPriority();  // caller holds mutex_; the worker has started
  static void RunRequest(HandOverRequest& r);

  std::atomic<bool> enabled_{false};
  std::atomic<std::uint16_t> interval_{1000};
  TThreadPriority priority_ = tpNormal;
  TimerHandler onTimer_;

  // Worker control. `run_` counts the enablings and disablings; the worker
  // times one run while it matches and starts timing afresh when it changes,
  // so the first tick it times after an enabling comes a full Interval later.
  // (A tick it handed over before a disable and an enable runs when served.)
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> running_{false};
  std::atomic<bool> ending_{false};
  std::atomic<std::uint64_t> run_{0};
  std::atomic<bool> finished_{false};
  HandOverRequest request_{this};
  std::thread worker_;
  int workerTid_ = 0;   // the worker's kernel thread id once it runs; guarded by mutex_
  int baseNice_ = 0;    // its nice value as started, which tpNormal keeps
};

}  // namespace interaction
