// The async timer against the real clock. Ticks are served on the test's thread
// (standing in for the window's main thread), which also checks that handlers
// never run anywhere else and never overlap.
#include "interaction/AsyncTimer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "HandOverLoop.h"

namespace {

using interaction::TAsyncTimer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits, without serving, until some worker has queued a tick.
bool WaitForPendingHandOver(milliseconds limit = milliseconds(2000)) {
  const auto deadline = Clock::now() + limit;
  while (!TAsyncTimer::HandOverPending()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

// Records every tick of one timer: when it started and ended, and whether it
// ran on the serving thread without another handler in progress.
struct TickLog {
  std::vector<Clock::time_point> starts, ends;
  bool inHandler = false;
  bool overlapped = false;
  bool wrongThread = false;
  std::thread::id mainThread = std::this_thread::get_id();
  milliseconds holdFor{0};

  TAsyncTimer::TimerHandler Handler(TAsyncTimer* expectedSender) {
    return [this, expectedSender](TAsyncTimer& sender) {
      EXPECT_EQ(&sender, expectedSender);
      if (inHandler) overlapped = true;
      if (std::this_thread::get_id() != mainThread) wrongThread = true;
      inHandler = true;
      starts.push_back(Clock::now());
      if (holdFor.count() > 0) std::this_thread::sleep_for(holdFor);
      ends.push_back(Clock::now());
      inHandler = false;
    };
  }
  int Count() const { return static_cast<int>(starts.size()); }
};

TEST(AsyncTimer, StartsDisabledWithOneSecond) {
  TAsyncTimer t;
  EXPECT_FALSE(t.Enabled());
  EXPECT_EQ(t.Interval(), 1000);
}

// Nice values of this process's threads, read from /proc.
std::vector<int> ThreadNiceValues() {
  std::vector<int> values;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // Fields after the command name in parentheses: state is field 3, nice field 19.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    values.push_back(std::stoi(field));
  }
  return values;
}

int ThreadsAtNice(int nice) {
  const std::vector<int> v = ThreadNiceValues();
  return static_cast<int>(std::count(v.begin(), v.end(), nice));
}

TEST(AsyncTimer, WorkerRunsAtItsThreadPriority) {
  test_support::HandOverLoop loop;
  const int base = getpriority(PRIO_PROCESS, 0);  // this thread's, which the worker starts with
  // Only lowering needs no privilege: lower, then lower still while it runs.
  const int lower = std::min(base + 5, 19), lowest = std::min(base + 10, 19);
  if (lower == base || lowest == lower) GTEST_SKIP() << "already at nice " << base;
  const int lowerBefore = ThreadsAtNice(lower), lowestBefore = ThreadsAtNice(lowest);

  int ticks = 0;
  TAsyncTimer t;
  t.SetInterval(1);
  t.SetThreadPriority(interaction::tpLower);
  t.SetOnTimer([&](TAsyncTimer&) { ++ticks; });
  t.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return ticks >= 1; }, milliseconds(5000)));
  EXPECT_EQ(ThreadsAtNice(lower), lowerBefore + 1) << "the worker was started at tpLower";

  t.SetThreadPriority(interaction::tpLowest);
  EXPECT_EQ(ThreadsAtNice(lower), lowerBefore);
  EXPECT_EQ(ThreadsAtNice(lowest), lowestBefore + 1) << "a started worker takes a new priority at once";
  t.SetEnabled(false);
  EXPECT_EQ(t.ThreadPriority(), interaction::tpLowest);
}

TEST(AsyncTimer, TicksComeAnIntervalApartAndOnlyOnTheServingThread) {
  test_support::HandOverLoop loop;
  TickLog log;
  TAsyncTimer t;
  t.SetInterval(3);
  t.SetOnTimer(log.Handler(&t));
  const auto enabledAt = Clock::now();
  t.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return log.Count() >= 40; }, milliseconds(5000)));
  t.SetEnabled(false);

  EXPECT_FALSE(log.overlapped);
  EXPECT_FALSE(log.wrongThread);
  // The first tick comes a full interval after enabling.
  EXPECT_GE(log.starts.front() - enabledAt, milliseconds(3));
  // Each wait ends an interval after the previous one ended; serving adds a
  // little latency to a single tick, but it cannot pull the ticks closer together.
  EXPECT_GE(log.starts.back() - log.starts.front(), milliseconds(3 * (log.Count() - 1) - 1));
}

// The thread id of the one async timer worker there is, found by its name; 0 if
// there is none or more than one.
int OnlyWorkerThread() {
  int found = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "async-timer") continue;
    if (found != 0) return 0;
    found = std::stoi(task.path().filename().string());
  }
  return found;
}

long VoluntarySwitches(int tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

// Between ticks the worker sleeps until the next one is due: served in time, it
// wakes about once a tick, and the ticks keep their interval. (Looking at the
// clock every millisecond, it woke twenty times a tick here, each time taking a
// core from the renderer.)
TEST(AsyncTimer, WorkerSleepsUntilTheNextTickIsDue) {
  test_support::HandOverLoop loop;
  TickLog log;
  TAsyncTimer t;
  t.SetInterval(20);
  t.SetOnTimer(log.Handler(&t));
  t.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return log.Count() >= 1; }, milliseconds(5000)));
  const int worker = OnlyWorkerThread();
  ASSERT_NE(worker, 0);
  const long before = VoluntarySwitches(worker);
  ASSERT_TRUE(loop.RunUntil([&] { return log.Count() >= 21; }, milliseconds(5000)));
  const long after = VoluntarySwitches(worker);
  t.SetEnabled(false);
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 2 * 20 + 5);
  // Served in time, the next tick is due an interval after the last one, not
  // an interval after the worker woke to find it served.
  std::vector<Clock::duration> spacing;
  for (int i = 1; i < log.Count(); ++i) spacing.push_back(log.starts[i] - log.starts[i - 1]);
  std::nth_element(spacing.begin(), spacing.begin() + spacing.size() / 2, spacing.end());
  EXPECT_LT(spacing[spacing.size() / 2], milliseconds(30));
}

TEST(AsyncTimer, LongTickPushesTheNextOneAWholeIntervalOn) {
  test_support::HandOverLoop loop;
  TickLog log;
  log.holdFor = milliseconds(12);  // longer than the interval: no catch-up
  TAsyncTimer t;
  t.SetInterval(4);
  t.SetOnTimer(log.Handler(&t));
  t.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return log.Count() >= 6; }, milliseconds(5000)));
  t.SetEnabled(false);
  for (int i = 1; i < log.Count(); ++i) EXPECT_GE(log.starts[i] - log.ends[i - 1], milliseconds(4)) << i;
}

TEST(AsyncTimer, TicksDoNotPileUpWhileTheMainThreadIsBusy) {
  TickLog log;
  TAsyncTimer t;
  t.SetInterval(1);
  t.SetOnTimer(log.Handler(&t));
  t.SetEnabled(true);
  // Fifty intervals without serving: one tick waits, the worker blocks behind it.
  std::this_thread::sleep_for(milliseconds(50));
  TAsyncTimer::ServeHandOvers();
  EXPECT_EQ(log.Count(), 1);
  t.SetEnabled(false);
  TAsyncTimer::ServeHandOvers();
}

TEST(AsyncTimer, TickHandedOverRunsOnlyIfItsTimerIsEnabledWhenServed) {
  TickLog log;
  TAsyncTimer t;
  t.SetInterval(1);
  t.SetOnTimer(log.Handler(&t));

  t.SetEnabled(true);
  ASSERT_TRUE(WaitForPendingHandOver());
  t.SetEnabled(false);
  TAsyncTimer::ServeHandOvers();
  EXPECT_EQ(log.Count(), 0);

  // Disabled and enabled again before serving: enabled when it runs, so it runs.
  t.SetEnabled(true);
  ASSERT_TRUE(WaitForPendingHandOver());
  t.SetEnabled(false);
  t.SetEnabled(true);
  TAsyncTimer::ServeHandOvers();
  EXPECT_EQ(log.Count(), 1);

  // A disabled timer's worker produces nothing more.
  t.SetEnabled(false);
  TAsyncTimer::ServeHandOvers();
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_FALSE(TAsyncTimer::HandOverPending());
}

TEST(AsyncTimer, HandlerDisablingItsTimerEndsTheTicksAndEnablingResumes) {
  test_support::HandOverLoop loop;
  TickLog log;
  TAsyncTimer t;
  t.SetInterval(2);
  int ticks = 0;
  t.SetOnTimer([&](TAsyncTimer& sender) {
    log.Handler(&t)(sender);
    if (++ticks == 3) sender.SetEnabled(false);
  });
  t.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return !t.Enabled(); }, milliseconds(5000)));
  loop.RunFor(milliseconds(30));
  EXPECT_EQ(ticks, 3);

  // Paused, not ended: enabling again resumes, a full interval later.
  const auto enabledAt = Clock::now();
  t.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return ticks >= 5; }, milliseconds(5000)));
  t.SetEnabled(false);
  EXPECT_GE(log.starts[3] - enabledAt, milliseconds(2));
}

TEST(AsyncTimer, IntervalIsReadAfreshForEveryDueTime) {
  test_support::HandOverLoop loop;
  TickLog log;
  TAsyncTimer t;
  t.SetInterval(1);
  t.SetOnTimer([&](TAsyncTimer& sender) {
    log.Handler(&t)(sender);
    if (log.Count() == 2) sender.SetInterval(40);
  });
  t.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return log.Count() >= 3; }, milliseconds(5000)));
  t.SetEnabled(false);
  // Measured from the tick's start, less a millisecond for serving latency.
  EXPECT_GE(log.starts[2] - log.starts[1], milliseconds(39));
}

TEST(AsyncTimer, ZeroIntervalKeepsTheWorkerFromStarting) {
  test_support::HandOverLoop loop;
  TickLog log;
  TAsyncTimer t;
  t.SetOnTimer(log.Handler(&t));
  t.SetInterval(0);
  t.SetEnabled(true);
  loop.RunFor(milliseconds(20));
  EXPECT_EQ(log.Count(), 0);
  // An enabled timer given an interval starts then.
  t.SetInterval(1);
  ASSERT_TRUE(loop.RunUntil([&] { return log.Count() >= 2; }, milliseconds(5000)));
  t.SetEnabled(false);
}

TEST(AsyncTimer, DestructionWithATickPendingReleasesTheWorker) {
  TickLog log;
  {
    auto t = std::make_unique<TAsyncTimer>();
    t->SetInterval(1);
    t->SetOnTimer(log.Handler(t.get()));
    t->SetEnabled(true);
    ASSERT_TRUE(WaitForPendingHandOver());
    t.reset();  // must not hang on the worker blocked in its hand-over
  }
  EXPECT_EQ(log.Count(), 0);
  EXPECT_FALSE(TAsyncTimer::HandOverPending());

  // Never enabled, paused, and running-but-idle timers are destroyed as well.
  { TAsyncTimer never; }
  {
    TAsyncTimer paused;
    paused.SetInterval(1);
    paused.SetEnabled(true);
    paused.SetEnabled(false);
  }
  {
    TAsyncTimer slow;
    slow.SetInterval(60000);
    slow.SetEnabled(true);
  }
}

TEST(AsyncTimer, TwoTimersInterleaveWithoutOverlapping) {
  test_support::HandOverLoop loop;
  TickLog log1, log2;
  std::vector<int> order;
  TAsyncTimer a, b;
  a.SetInterval(1);
  b.SetInterval(3);
  const auto h1 = log1.Handler(&a);
  const auto h2 = log2.Handler(&b);
  a.SetOnTimer([&](TAsyncTimer& s) {
    EXPECT_FALSE(log2.inHandler);
    order.push_back(1);
    h1(s);
  });
  b.SetOnTimer([&](TAsyncTimer& s) {
    EXPECT_FALSE(log1.inHandler);
    order.push_back(2);
    h2(s);
  });
  a.SetEnabled(true);
  b.SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil([&] { return log1.Count() >= 30 && log2.Count() >= 10; }, milliseconds(5000)));
  a.SetEnabled(false);
  b.SetEnabled(false);
  EXPECT_FALSE(log1.overlapped || log2.overlapped || log1.wrongThread || log2.wrongThread);
  // Interleaved, not one after the other.
  int switches = 0;
  for (size_t i = 1; i < order.size(); ++i) switches += order[i] != order[i - 1];
  EXPECT_GE(switches, 2);
  EXPECT_GT(loop.WakeUps(), 0);
}

TEST(AsyncTimer, ThrowingHandlerStillReleasesItsWorker) {
  TAsyncTimer t;
  t.SetInterval(1);
  int ticks = 0;
  t.SetOnTimer([&](TAsyncTimer&) {
    if (++ticks == 1) throw std::runtime_error("handler failed");
  });
  t.SetEnabled(true);
  ASSERT_TRUE(WaitForPendingHandOver());
  EXPECT_THROW(TAsyncTimer::ServeHandOvers(), std::runtime_error);
  // The worker went on: a second tick arrives and runs.
  ASSERT_TRUE(WaitForPendingHandOver());
  TAsyncTimer::ServeHandOvers();
  EXPECT_EQ(ticks, 2);
  t.SetEnabled(false);
}

}  // namespace
