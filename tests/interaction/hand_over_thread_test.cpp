// Ticks run widget and OpenGL code, so they may be served on the main thread
// only; serving them anywhere else stops the program with a message instead of
// racing the window.
#include "interaction/AsyncTimer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using interaction::TAsyncTimer;

TEST(HandOverThreadDeathTest, ServingTicksOffTheMainThreadAborts) {
  // A fresh process for the death test, started without fork() from a
  // process that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread other([] { TAsyncTimer::ServeHandOvers(); });
        other.join();
      },
      "ServeHandOvers called on a thread other than the main thread");
}

}  // namespace
