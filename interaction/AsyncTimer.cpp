#include "interaction/AsyncTimer.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unistd.h>

namespace interaction {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The one hand-over queue of the process. Each timer has one request, queued
// again only once the main thread has marked it done; the main thread never
// touches a request after that.
struct HandOverQueue {
  std::mutex mutex;
  std::condition_variable served;   // a request was marked done
  std::condition_variable changed;  // a request was queued, or a worker ended
  std::deque<HandOverRequest*> requests;
  std::shared_ptr<const std::function<void()>> wakeUp;
  int wakeUpCalls = 0;  // hook calls under way, so a replaced hook can be waited out
};

HandOverQueue& Queue() {
  // Never destroyed: a worker may still reach it while statics are torn down.
  static HandOverQueue* q = new HandOverQueue;
  return *q;
}

// Ticks run widget and OpenGL code, which belong to the main thread (on Linux
// the thread whose id is the process id). Serving anywhere else is a fault in
// the caller; it stops the program at once rather than racing the window.
void RequireMainThread(const char* what) {
  if (gettid() == getpid()) return;
  std::fprintf(stderr, "%s called on a thread other than the main thread\n", what);
  std::abort();
}

}  // namespace

TAsyncTimer::TAsyncTimer() = default;

TAsyncTimer::~TAsyncTimer() {
  SetEnabled(false);
  {
    std::lock_guard lk(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  if (!worker_.joinable()) return;
  HandOverQueue& q = Queue();
  for (;;) {
    // The worker may be waiting for its tick to be served; serving releases it
    // (the tick itself does nothing, the timer being disabled by now).
    ServeHandOvers();
    std::unique_lock lk(q.mutex);
    q.changed.wait(lk, [&] { return finished_.load() || !q.requests.empty(); });
    if (finished_) break;
  }
  worker_.join();
}

void TAsyncTimer::SetEnabled(bool enabled) {
  std::lock_guard lk(mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Every change starts a new run: the worker stops timing the old one.
  ++run_;
  if (enabled) {
    if (Interval() > 0) Resume();
  } else {
    running_ = false;
    wake_.notify_all();  // the worker stops timing at once and pauses
  }
}

void TAsyncTimer::SetInterval(std::uint16_t ms) {
  std::lock_guard lk(mutex_);
  if (interval_ == ms) return;
  interval_ = ms;
  // An enabled timer that could not start for want of an interval starts now.
  if (ms > 0 && enabled_ && !running_) {
    ++run_;
    Resume();
  }
}

void TAsyncTimer::SetThreadPriority(TThreadPriority p) {
  std::lock_guard lk(mutex_);
  if (priority_ == p) return;
  priority_ = p;
  if (workerTid_ != 0) ApplyPriority();
}

void TAsyncTimer::ApplyPriority() {
  // Nice steps from the worker's starting value; tpIdle goes to the lowest there is.
  int nice = baseNice_;
  switch (priority_) {
    case tpIdle: nice = 19; break;
    case tpLowest: nice += 10; break;
    case tpLower: nice += 5; break;
    case tpNormal: break;
    case tpHigher: nice -= 5; break;
    case tpHighest: nice -= 10; break;
    case tpTimeCritical: nice = -20; break;
  }
  nice = std::clamp(nice, -20, 19);
  // On Linux the nice value belongs to each thread; a refusal (EPERM for a
  // raise without the privilege) leaves the worker as it is.
  setpriority(PRIO_PROCESS, static_cast<id_t>(workerTid_), nice);
}

void TAsyncTimer::Resume() {
  running_ = true;
  if (worker_.joinable())
    wake_.notify_all();
  else
    worker_ = std::thread(&TAsyncTimer::Worker, this);
}

void TAsyncTimer::Worker() {
  // Named, so that the worker can be told apart in a profile or a process list.
  pthread_setname_np(pthread_self(), "async-timer");
  std::unique_lock lk(mutex_);
  workerTid_ = static_cast<int>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  baseNice_ = errno == 0 ? nice : 0;
  if (priority_ != tpNormal) ApplyPriority();
  for (;;) {
    // Paused: waiting here releases the timer's own mutex, so a disabled timer's
    // worker holds nothing the main thread could need.
    wake_.wait(lk, [&] { return ending_ || running_; });
    if (ending_) break;
    const std::uint64_t run = run_;
    const auto stopped = [&] { return ending_ || run_ != run; };
    // Sleeps until `until` or until the run is stopped, whichever comes first.
    const auto sleepUntil = [&](Clock::time_point until) {
      while (!stopped() && Clock::now() < until) wake_.wait_until(lk, until);
    };

    // Timing of one run, from the enabling that started it until a disable,
    // a re-enable or the end. The first tick comes one Interval after the start.
    Clock::time_point due = Clock::now() + milliseconds(Interval());
    for (;;) {
      // The worker sleeps until the tick is due in one wait: a disable or the
      // end wakes it sooner. (Waking every millisecond to look at the clock
      // took a core from the renderer a thousand times a second.)
      sleepUntil(due);
      if (stopped()) break;
      const Clock::time_point last = Clock::now();
      lk.unlock();
      HandOver();
      lk.lock();
      // The tick runs on the main thread meanwhile. The worker looks whether it
      // has run only once the next tick could be due, so a tick served in time
      // costs the worker no wake-up of its own.
      sleepUntil(last + milliseconds(Interval()));
      lk.unlock();
      // No catch-up: a tick that ran late pushes the next one a full Interval
      // on from the moment it ended.
      const Clock::time_point served = WaitUntilServed();
      due = last + milliseconds(Interval());
      if (due <= served) due = served + milliseconds(Interval());
      lk.lock();
    }
  }
  lk.unlock();
  HandOverQueue& q = Queue();
  {
    std::lock_guard ql(q.mutex);
    finished_ = true;
  }
  q.changed.notify_all();
}

void TAsyncTimer::HandOver() {
  HandOverQueue& q = Queue();
  std::shared_ptr<const std::function<void()>> wakeUp;
  {
    std::lock_guard lk(q.mutex);
    request_.done = false;
    q.requests.push_back(&request_);
    wakeUp = q.wakeUp;
    if (wakeUp) ++q.wakeUpCalls;
  }
  q.changed.notify_all();
  if (wakeUp) {
    if (*wakeUp) (*wakeUp)();
    {
      std::lock_guard lk(q.mutex);
      --q.wakeUpCalls;
    }
    q.changed.notify_all();
  }
}

Clock::time_point TAsyncTimer::WaitUntilServed() {
  HandOverQueue& q = Queue();
  std::unique_lock lk(q.mutex);
  q.served.wait(lk, [&] { return request_.done; });
  return request_.servedAt;
}

void TAsyncTimer::SetWakeUpHook(std::function<void()> hook) {
  auto shared = std::make_shared<const std::function<void()>>(std::move(hook));
  HandOverQueue& q = Queue();
  std::unique_lock lk(q.mutex);
  q.wakeUp = std::move(shared);
  // Whatever the old hook refers to may go away once this returns.
  q.changed.wait(lk, [&] { return q.wakeUpCalls == 0; });
}

bool TAsyncTimer::HandOverPending() {
  HandOverQueue& q = Queue();
  std::lock_guard lk(q.mutex);
  return !q.requests.empty();
}

void TAsyncTimer::RunRequest(HandOverRequest& r) {
  // Whether the tick runs is decided now: a timer disabled since the hand-over
  // skips it, one enabled again by then runs it.
  TAsyncTimer& t = *r.timer;
  if (t.Enabled() && t.onTimer_) t.onTimer_(t);
}

void TAsyncTimer::ServeHandOvers() {
  RequireMainThread("TAsyncTimer::ServeHandOvers");
  HandOverQueue& q = Queue();
  for (;;) {
    HandOverRequest* r;
    {
      std::lock_guard lk(q.mutex);
      if (q.requests.empty()) return;
      r = q.requests.front();
      q.requests.pop_front();
    }
    // The worker is released even when the handler throws, or it would wait forever.
    struct Release {
      HandOverQueue& q;
      HandOverRequest* r;
      ~Release() {
        {
          std::lock_guard lk(q.mutex);
          r->done = true;
          r->servedAt = Clock::now();
        }
        q.served.notify_all();
      }
    } release{q, r};
    RunRequest(*r);
  }
}

}  // namespace interaction
