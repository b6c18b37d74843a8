/*
 * Function-local static, default-seeded mt19937, built on first call.
 */
#include "scene/core/SharedRandom.h"

namespace scene {

std::mt19937& SharedRandom() {
  static std::mt19937 generator;
  return generator;
}

}  // namespace scene
