// A spin run tick by tick on nine reels in a scene built in code. The tick
// counts and totals only come out right when every speed is stored as a float
// after every change, so the tables below catch any drift in the arithmetic.
#include "interaction/ReelSpin.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "HandOverLoop.h"
#include "interaction/AsyncTimer.h"
#include "interaction/NumberText.h"
#include "scene/graph/Scene.h"
#include "scene/graph/SceneObject.h"

namespace {

using interaction::ReelSpin;
using interaction::SpinWindow;

// What one spin did, tick by tick.
struct SpinRecord {
  int ticks = 0;
  std::vector<std::string> readouts;
  std::vector<std::pair<int, int>> stageEnds;  // (stage, tick in which it ended)
  std::array<int, 9> lastMovingTick{};          // last tick in which reel k turned
  std::array<double, 9> totals{};               // sum of the speeds each reel was turned by
  std::array<float, 9> angleAtRest{};           // the angle right after its last move
};

class ReelSpinTest : public ::testing::Test {
 protected:
  ReelSpinTest() {
    for (int k = 1; k <= 9; ++k) {
      reels_[k - 1] = scene_.ObjectRoot()->AddChild(
          std::make_unique<scene::TGLBaseSceneObject>("GLCylinder" + std::to_string(k)));
    }
    SpinWindow window;
    window.setSpinButtonEnabled = [this](bool on) {
      buttonEnabled_ = on;
      events_.push_back(std::string(on ? "button on" : "button off") + " @" + std::to_string(spin_->SpinStage()));
    };
    window.setReadout = [this](const std::string& text) { readout_ = text; };
    window.setSpinTimerEnabled = [this](bool on) {
      timerEnabled_ = on;
      events_.push_back(std::string(on ? "timer on" : "timer off") + " @" + std::to_string(spin_->SpinStage()));
    };
    spin_ = std::make_unique<ReelSpin>(reels_, std::move(window));
  }

  // Start angles are written as the window's start-up does: 36 * (r + 1) from 0.
  void SetStartAngles(float angle) {
    for (scene::TGLBaseSceneObject* r : reels_) r->SetTurnAngle(angle);
  }

  // Starts a spin and ticks until the spin turns its timer off. `beforeTick` runs
  // ahead of each tick with the tick's number (keys pressed between ticks).
  template <typename BeforeTick>
  SpinRecord RunSpin(BeforeTick beforeTick) {
    SpinRecord rec;
    spin_->StartSpin();
    std::array<bool, 9> recorded{};
    while (timerEnabled_ && rec.ticks < 10000) {
      const int tick = ++rec.ticks;
      beforeTick(tick);
      std::array<float, 9> applied;
      for (int k = 1; k <= 9; ++k) applied[k - 1] = spin_->ReelSpeed(k);
      const int stage = spin_->SpinStage();
      spin_->AsyncTimer1Timer();
      rec.readouts.push_back(readout_);
      for (int k = 0; k < 9; ++k) {
        rec.totals[k] += applied[k];
        if (applied[k] != 0) rec.lastMovingTick[k] = tick;
      }
      if (spin_->SpinStage() != stage) rec.stageEnds.emplace_back(stage, tick);
      for (int k = 0; k < 9; ++k) {
        if (!recorded[k] && applied[k] != 0 && spin_->ReelSpeed(k + 1) == 0) {
          recorded[k] = true;
          rec.angleAtRest[k] = reels_[k]->TurnAngle();
        }
      }
    }
    return rec;
  }
  SpinRecord RunSpin() {
    return RunSpin([](int) {});
  }

  scene::TGLScene scene_;
  std::array<scene::TGLBaseSceneObject*, 9> reels_{};
  std::unique_ptr<ReelSpin> spin_;
  bool buttonEnabled_ = true;
  bool timerEnabled_ = false;
  std::string readout_ = "Label1";
  std::vector<std::string> events_;
};

const std::vector<std::pair<int, int>> kTimeline = {
    {1, 2000}, {3, 2500}, {5, 3001}, {7, 3501}, {9, 4001}, {2, 4251}, {4, 4502}, {6, 5002}, {8, 6501}};
const std::array<double, 9> kTotals = {4001.87,  -2063.25, 6252.53,  -2125.75, 9003.23,
                                       -2250.75, 12253.97, -2625.74, 16004.74};

TEST_F(ReelSpinTest, SpinFollowsTheTimelineAndTurnsEachReelByTheTotals) {
  const SpinRecord rec = RunSpin();
  EXPECT_EQ(rec.ticks, 6501);
  EXPECT_EQ(rec.stageEnds, kTimeline);
  // Each reel comes to rest in the tick that ends its stage; the even reels
  // still turn at -0.5 in tick 4002, the first tick of stage 2.
  for (const auto& [stage, tick] : kTimeline) EXPECT_EQ(rec.lastMovingTick[stage - 1], tick) << "reel " << stage;
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(rec.totals[k], kTotals[k], 0.005) << "reel " << k + 1;
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(spin_->ReelSpeed(k), 0.0f) << "reel " << k;
  EXPECT_EQ(spin_->SpinStage(), 0);
  EXPECT_TRUE(buttonEnabled_);
  EXPECT_FALSE(spin_->Spinning());
}

TEST_F(ReelSpinTest, EvenReelsKeepTheirStartSpeedThroughTheFirstTickOfStageTwo) {
  std::array<float, 9> speedsBeforeTick4002{};
  RunSpin([&](int tick) {
    if (tick == 4002)
      for (int k = 1; k <= 9; ++k) speedsBeforeTick4002[k - 1] = spin_->ReelSpeed(k);
  });
  for (int k : {2, 4, 6, 8}) EXPECT_EQ(speedsBeforeTick4002[k - 1], -0.5f) << "reel " << k;
  for (int k : {1, 3, 5, 7, 9}) EXPECT_EQ(speedsBeforeTick4002[k - 1], 0.0f) << "reel " << k;
}

TEST_F(ReelSpinTest, ReadoutShowsReelOneBeforeEachStep) {
  const struct {
    float start;
    std::vector<std::string> firstFour;
    std::string last;
  } cases[] = {
      {36, {"36", "40", "43.9980010986328", "47.9939994812012"}, "77.8719940185547"},
      // The resting angle -138.1280517578125 is a half in the 16th digit.
      {180, {"180", "-176", "-172.001998901367", "-168.005996704102"}, "-138.128051757813"},
      // 216 is stored as -144, and that is what the first readout shows.
      {216, {"-144"}, ""},
  };
  for (const auto& c : cases) {
    SetStartAngles(0);
    SetStartAngles(c.start);
    const SpinRecord rec = RunSpin();
    ASSERT_EQ(rec.readouts.size(), 6501u);
    for (size_t i = 0; i < c.firstFour.size(); ++i) EXPECT_EQ(rec.readouts[i], c.firstFour[i]) << c.start;
    if (!c.last.empty()) {
      EXPECT_EQ(rec.readouts.back(), c.last) << c.start;
      // The last readout is the resting angle: reel 1 stopped long before the end.
      EXPECT_EQ(interaction::NumberText::FloatToText(reels_[0]->TurnAngle()), c.last);
    }
  }
}

TEST_F(ReelSpinTest, UpKeyEarlyShortensReelOneOnly) {
  const SpinRecord rec = RunSpin([&](int tick) {
    if (tick == 1) spin_->UpKey();
  });
  EXPECT_EQ(rec.ticks, 6501);
  ASSERT_GE(rec.stageEnds.size(), 2u);
  EXPECT_EQ(rec.stageEnds[0], std::make_pair(1, 1001));
  EXPECT_EQ(rec.stageEnds[1], std::make_pair(3, 2500));  // stage 3 lasts 1499 ticks
  EXPECT_NEAR(rec.totals[0], 1001.01, 0.005);
  for (int k = 1; k < 9; ++k) EXPECT_NEAR(rec.totals[k], kTotals[k], 0.005) << "reel " << k + 1;
}

TEST_F(ReelSpinTest, UpKeyLateOrIdleChangesNothing) {
  spin_->UpKey();  // idle: reel 1's speed is 0
  EXPECT_EQ(spin_->ReelSpeed(1), 0.0f);
  const SpinRecord rec = RunSpin([&](int tick) {
    if (tick == 1001 || tick == 1500 || tick == 3000) spin_->UpKey();  // speed 2.0 or below by then
  });
  EXPECT_EQ(rec.stageEnds, kTimeline);
  EXPECT_NEAR(rec.totals[0], kTotals[0], 0.005);
}

TEST_F(ReelSpinTest, SecondSpinTurnsEveryReelByTheSameTotals) {
  const SpinRecord first = RunSpin();
  const SpinRecord second = RunSpin();
  EXPECT_EQ(second.ticks, 6501);
  EXPECT_EQ(second.stageEnds, first.stageEnds);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(second.totals[k], first.totals[k]) << "reel " << k + 1;
  // A reel at rest is left exactly where it stopped.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(reels_[k]->TurnAngle(), second.angleAtRest[k]) << "reel " << k + 1;
}

TEST_F(ReelSpinTest, StartAndEndSwitchTimerAndButtonInOrder) {
  spin_->StartSpin();
  EXPECT_EQ(events_, (std::vector<std::string>{"button off @0", "timer on @0"}));
  EXPECT_EQ(spin_->SpinStage(), 1);
  EXPECT_FALSE(buttonEnabled_);

  // Down while a spin runs: nothing at all happens.
  for (int i = 0; i < 100; ++i) spin_->AsyncTimer1Timer();
  std::array<float, 9> speeds;
  for (int k = 1; k <= 9; ++k) speeds[k - 1] = spin_->ReelSpeed(k);
  events_.clear();
  spin_->StartSpin();
  EXPECT_TRUE(events_.empty());
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(spin_->ReelSpeed(k), speeds[k - 1]);
  EXPECT_EQ(spin_->SpinStage(), 1);

  // The end: the timer goes off while the stage is still 8, "Spin" returns after it.
  while (timerEnabled_) spin_->AsyncTimer1Timer();
  EXPECT_EQ(events_, (std::vector<std::string>{"timer off @8", "button on @0"}));
}

TEST_F(ReelSpinTest, TickWithoutSpinLeavesReelsAlone) {
  SetStartAngles(72);
  spin_->AsyncTimer1Timer();
  EXPECT_EQ(readout_, "72");
  for (scene::TGLBaseSceneObject* r : reels_) EXPECT_EQ(r->TurnAngle(), 72.0f);
  EXPECT_EQ(spin_->SpinStage(), 0);
}

// The real timer at 1 ms, its ticks served on this thread as the window's event
// loop would: the spin still takes exactly 6501 ticks, and none follows its end.
TEST(ReelSpinWithTimer, RealTimerDrivesOneWholeSpin) {
  scene::TGLScene scene;
  std::array<scene::TGLBaseSceneObject*, 9> reels{};
  for (int k = 1; k <= 9; ++k)
    reels[k - 1] =
        scene.ObjectRoot()->AddChild(std::make_unique<scene::TGLBaseSceneObject>("GLCylinder" + std::to_string(k)));

  test_support::HandOverLoop loop;
  interaction::TAsyncTimer timer;
  timer.SetInterval(1);
  bool buttonEnabled = true;
  SpinWindow window;
  window.setSpinButtonEnabled = [&](bool on) { buttonEnabled = on; };
  window.setSpinTimerEnabled = [&](bool on) { timer.SetEnabled(on); };
  ReelSpin spin(reels, window);
  int ticks = 0;
  timer.SetOnTimer([&](interaction::TAsyncTimer&) {
    ++ticks;
    spin.AsyncTimer1Timer();
  });

  spin.StartSpin();
  ASSERT_TRUE(loop.RunUntil([&] { return !timer.Enabled(); }, std::chrono::seconds(120)));
  loop.RunFor(std::chrono::milliseconds(30));

  EXPECT_EQ(ticks, 6501);
  EXPECT_TRUE(buttonEnabled);
  EXPECT_FALSE(spin.Spinning());
}

}  // namespace
