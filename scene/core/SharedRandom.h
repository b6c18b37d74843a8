#pragma once
// The process's one pseudo-random generator, shared by everything that draws
// random numbers, as a language runtime's is. Loading the window definition
// reseeds it (the tree's Seed, TGLTree::Loaded); FormCreate reseeds it from
// the clock right before it draws the reels' start angles, so each run still
// starts differently. Main thread only.
#include <random>

namespace scene {

std::mt19937& SharedRandom();

}  // namespace scene
