#include "interaction/ReelSpin.h"

#include "interaction/NumberText.h"
#include "scene/graph/SceneObject.h"

namespace interaction {

namespace {

struct SpeedChange {
  int reel;
  long double delta;
};

// One row per stage. The odd reels all slow down from the first tick on and keep
// slowing until each is zeroed; the stage only says which reel is tested and
// zeroed. The even reels keep their start speed until the last odd reel stops.
// The constants are long double literals: the changes are formed at the full
// 64-bit significand and only the stored speed is rounded to float.
struct StageRow {
  std::uint8_t stage;
  int changeCount;
  SpeedChange changes[5];
  int leading;
  bool leadingSlowsToZeroFromAbove;  // odd reels turn forwards, even ones backwards
  std::uint8_t next;
};

constexpr StageRow kStages[] = {
    {1, 5, {{1, -0.002L}, {3, -0.002L}, {5, -0.002L}, {7, -0.002L}, {9, -0.002L}}, 1, true, 3},
    {3, 4, {{3, -0.002L}, {5, -0.002L}, {7, -0.002L}, {9, -0.002L}}, 3, true, 5},
    {5, 3, {{5, -0.002L}, {7, -0.002L}, {9, -0.002L}}, 5, true, 7},
    {7, 2, {{7, -0.002L}, {9, -0.002L}}, 7, true, 9},
    {9, 1, {{9, -0.002L}}, 9, true, 2},
    {2, 4, {{2, +0.002L}, {4, +0.001L}, {6, +0.0005L}, {8, +0.0002L}}, 2, false, 4},
    {4, 3, {{4, +0.001L}, {6, +0.0005L}, {8, +0.0002L}}, 4, false, 6},
    {6, 2, {{6, +0.0005L}, {8, +0.0002L}}, 6, false, 8},
    {8, 1, {{8, +0.0002L}}, 8, false, 0},
};

constexpr std::array<float, 9> kStartSpeeds = {4.0f, -0.5f, 5.0f, -0.5f, 6.0f, -0.5f, 7.0f, -0.5f, 8.0f};

// The reels are turned odd ones first, each from left to right.
constexpr int kTurnOrder[9] = {1, 3, 5, 7, 9, 2, 4, 6, 8};

const StageRow* FindStage(std::uint8_t stage) {
  for (const StageRow& row : kStages)
    if (row.stage == stage) return &row;
  return nullptr;  // idle, or a value no spin produces: the tick leaves it alone
}

}  // namespace

ReelSpin::ReelSpin(const std::array<scene::TGLBaseSceneObject*, 9>& reels, SpinWindow window)
    : reels_(reels), window_(std::move(window)) {}

void ReelSpin::StartSpin() {
  // Reel 8 stops last, so its speed tells whether a spin runs (the Down key can
  // arrive while "Spin" is greyed out).
  if (Spinning()) return;
  if (window_.setSpinButtonEnabled) window_.setSpinButtonEnabled(false);
  speed_ = kStartSpeeds;
  if (window_.setSpinTimerEnabled) window_.setSpinTimerEnabled(true);
  stage_ = 1;
}

void ReelSpin::UpKey() {
  if (speed_[0] > 2.0f) speed_[0] = 2.0f;
}

void ReelSpin::ChangeSpeed(int k, long double delta) {
  // Long double sum, stored as float after every change: kept wider, the speeds
  // would drift and the spin would no longer last exactly 6501 ticks.
  float& s = speed_[k - 1];
  s = static_cast<float>(static_cast<long double>(s) + delta);
}

void ReelSpin::AsyncTimer1Timer() {
  // The readout shows reel 1's angle from before this tick's step.
  if (window_.setReadout) window_.setReadout(NumberText::FloatToText(reels_[0]->TurnAngle()));

  for (int k : kTurnOrder) {
    scene::TGLBaseSceneObject* reel = reels_[k - 1];
    // Angle plus speed in long double, rounded to float once. A reel at rest is
    // written its own angle, which the object ignores.
    reel->SetTurnAngle(static_cast<float>(static_cast<long double>(reel->TurnAngle()) + speed_[k - 1]));
  }

  const StageRow* row = FindStage(stage_);
  if (!row) return;
  for (int i = 0; i < row->changeCount; ++i) ChangeSpeed(row->changes[i].reel, row->changes[i].delta);
  // The test is on the stored float.
  float& leading = speed_[row->leading - 1];
  const bool stays = row->leadingSlowsToZeroFromAbove ? leading > 0.0f : leading < 0.0f;
  if (stays) return;
  leading = 0.0f;
  if (row->next != 0) {
    stage_ = row->next;
    return;
  }
  // The timer is switched off before "Spin" comes back: a tick it had already
  // handed over then does nothing, and a new spin starts from a stopped timer.
  if (window_.setSpinTimerEnabled) window_.setSpinTimerEnabled(false);
  stage_ = 0;
  if (window_.setSpinButtonEnabled) window_.setSpinButtonEnabled(true);
}

}  // namespace interaction
