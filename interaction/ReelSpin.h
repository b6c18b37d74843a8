#pragma once
// The spin of the nine reels: StartSpin loads the start speeds, and every tick
// of the spin timer turns each reel by its speed and then lowers or raises the
// speeds the current stage works on. The odd reels come to rest from left to
// right, then the even ones; a spin is always 6501 ticks long and turns each
// reel by the same total, so only the start angles decide where reels stop.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace scene {
class TGLBaseSceneObject;
}

namespace interaction {

// What the spin changes in the window, connected by the window.
struct SpinWindow {
  std::function<void(bool)> setSpinButtonEnabled;      // "Spin" (Button3)
  std::function<void(const std::string&)> setReadout;  // Label1's caption
  std::function<void(bool)> setSpinTimerEnabled;       // AsyncTimer1.Enabled
};

class ReelSpin {
 public:
  // reels[0] is reel 1 (GLCylinder1) ... reels[8] is reel 9; all must be non-null.
  ReelSpin(const std::array<scene::TGLBaseSceneObject*, 9>& reels, SpinWindow window);

  // "Spin" and the Down key. Does nothing while a spin runs.
  void StartSpin();
  // One tick of the spin timer (AsyncTimer1's OnTimer).
  void AsyncTimer1Timer();
  // The Up key: reel 1 faster than 2 degrees per tick is set to exactly 2.
  void UpKey();

  // Speed of reel k (1..9) in degrees per tick.
  float ReelSpeed(int k) const { return speed_[k - 1]; }
  // 0 when idle, else the reel being brought to rest: 1, 3, 5, 7, 9, 2, 4, 6, 8.
  std::uint8_t SpinStage() const { return stage_; }
  // A spin runs exactly while reel 8 still turns: it is the last to stop.
  bool Spinning() const { return speed_[7] != 0.0f; }

 private:
  // Speed changes are formed in long double and stored as float after every one.
  void ChangeSpeed(int k, long double delta);

  std::array<scene::TGLBaseSceneObject*, 9> reels_;
  SpinWindow window_;
  std::array<float, 9> speed_{};  // ReelSpeed, reel 1 first
  std::uint8_t stage_ = 0;        // SpinStage
};

}  // namespace interaction
