// The demo as main.cpp runs it, with the reels' start angles fixed, for the
// README's screenshot (tools/make_screenshot.sh): every run shows the same
// reels. Not installed, not packaged; the shipped program has no way to fix
// its start angles.
#include "app/Program.h"

int main(int argc, char** argv) {
  constexpr std::uint32_t kScreenshotSeed = 4;
  return app::RunDemo(argc, argv, kScreenshotSeed);
}
