/*
 * Checks where a control lands, by its anchors, at several client sizes, and that the division
 * used in placing it rounds exact halves away from zero.
 */
#include "app/Anchors.h"

#include <gtest/gtest.h>

namespace {

using app::akBottom;
using app::akLeft;
using app::akRight;
using app::akTop;

// One placement: a design rectangle, its anchor flags, the client width and height, and the
// rectangle expected.
struct Case {
  const char* name;
  QRect design;
  unsigned anchors;
  int W, H;
  QRect expected;
};

// A right anchor keeps the distance to the right edge: at width 1920, x = 891 + (1920 - 978) =
// 1833.
const Case kCases[] = {
    {"spin at design size", {891, 112, 81, 65}, akRight, 978, 614, {891, 112, 81, 65}},
    {"spin maximised 1280x971", {891, 112, 81, 65}, akRight, 1280, 971, {1193, 196, 81, 65}},
    {"exit 1920x1080", {891, 564, 81, 45}, akRight, 1920, 1080, {1833, 1009, 81, 45}},
    {"light2 portrait 600x900", {891, 234, 85, 31}, akRight, 600, 900, {513, 350, 85, 31}},
    {"panel keeps its bottom distance", {0, 592, 353, 17}, akLeft | akBottom, 1920, 1080, {0, 1058, 353, 17}},
    {"label stays put", {928, 80, 32, 13}, akLeft | akTop, 1920, 1080, {928, 80, 32, 13}},
};

TEST(Anchoring, PlacesControlsByTheirAnchors) {
  for (const Case& c : kCases) {
    // Names the case in any failure below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::PlaceAnchored(c.design, c.anchors, c.W, c.H), c.expected);
  }
}

TEST(Anchoring, RoundsExactHalvesAwayFromZero) {
  EXPECT_EQ(app::DivRoundHalfAway(5, 2), 3);
  EXPECT_EQ(app::DivRoundHalfAway(7, 2), 4);
  EXPECT_EQ(app::DivRoundHalfAway(-5, 2), -3);
  EXPECT_EQ(app::DivRoundHalfAway(4, 3), 1);
  EXPECT_EQ(app::DivRoundHalfAway(307, 614), 1);  // 0.5 goes up
  EXPECT_EQ(app::DivRoundHalfAway(-307, 614), -1);
}

}  // namespace
