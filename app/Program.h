#pragma once
// The program from start to end: the toolkit, the main window, the message
// loop. main.cpp runs it as a user gets it; the screenshot tool runs the same
// with the reels' seed fixed.
#include <cstdint>
#include <optional>

namespace app {

// Returns the process's exit code. `reelSeed` fixes the seed of the reels'
// start angles (see TForm1); the shipped program passes none.
int RunDemo(int argc, char** argv, std::optional<std::uint32_t> reelSeed);

}  // namespace app
