// Font files and glyph outlines with their extrusion, without any OpenGL
// context: which file a font name gives, and the metrics and the wall strips
// as the glyph sets receive them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "scene/text/FontMatch.h"
#include "scene/text/GlyphOutline.h"

namespace {

using scene::GlyphMesh;
using scene::GlyphOutlines;

// DejaVu Sans (the face "Verdana" falls back to) has 2048 design units per em.
constexpr double kUnit = 1.0 / 2048.0;

GlyphOutlines Verdana() { return GlyphOutlines(scene::ChooseFont("Verdana", false, false), "Verdana"); }

// The program's faces: the 3D text is upright "Verdana", the buttons bold
// "Tahoma". fonts-dejavu-core, which the set-up installs, has DejaVu Sans in
// exactly those two weights and nothing slanted.
TEST(GlyphFont, WindowsFacesFallBackToDejaVuSansInTheirWeight) {
  struct Case {
    const char* name;
    bool bold;
    const char* file;
  };
  const Case cases[] = {
      {"Verdana", false, "DejaVuSans.ttf"},
      {"verdana", true, "DejaVuSans-Bold.ttf"},
      {"TAHOMA", true, "DejaVuSans-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = scene::ChooseFont(c.name, c.bold, false).file;
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::path(file).filename(), c.file);
  }
}

// No text of the program is italic, so no slanted face is installed for it.
// An italic request still gets an outline font of the asked weight: the
// slanted DejaVu face where fonts-dejavu-extra happens to be there, else the
// upright one.
TEST(GlyphFont, ItalicRequestsKeepTheirWeight) {
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold italic" : "italic");
    const std::string file = scene::ChooseFont("Tahoma", bold, true).file;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::string name = std::filesystem::path(file).filename().string();
    EXPECT_EQ(name.rfind("DejaVuSans", 0), 0u) << name;
    EXPECT_EQ(name.find("Bold") != std::string::npos, bold) << name;
  }
}

TEST(GlyphFont, AnyNameGivesAnExistingOutlineFont) {
  for (const char* name : {"Arial", "No Such Font At All", ""}) {
    const std::string file = scene::ChooseFont(name, false, false).file;
    EXPECT_TRUE(std::filesystem::exists(file)) << name << " -> " << file;
  }
}

TEST(GlyphOutline, MetricsComeInEmUnits) {
  GlyphOutlines outlines = Verdana();
  const scene::GlyphMetrics& i = outlines.Metrics('I');
  EXPECT_TRUE(i.hasOutline);
  EXPECT_NEAR(i.advance, 604 * kUnit, 1e-6);
  EXPECT_NEAR(i.yMin, 0, 1e-6);
  EXPECT_NEAR(i.yMax, 1493 * kUnit, 1e-6);
  EXPECT_FALSE(outlines.Metrics(' ').hasOutline);
  EXPECT_GT(outlines.Metrics(' ').advance, 0);
}

// A wall strip runs on across the chords of a curve and ends at a sharp
// corner: "O" is two smooth loops, each one closed strip; "I" is a rectangle,
// four strips of one quad each whose normals are the sides' own.
TEST(GlyphOutline, WallStripsBreakOnlyAtSharpCorners) {
  GlyphOutlines outlines = Verdana();
  const GlyphMesh o = outlines.Mesh('O', 0, true);
  ASSERT_EQ(o.walls.size(), 2u);
  for (const auto& strip : o.walls) {
    ASSERT_GE(strip.size(), 4u * 10);
    ASSERT_EQ(strip.size() % 4, 0u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(strip[k], strip[strip.size() - 4 + k]) << "the loop is not closed";
  }
  const GlyphMesh i = outlines.Mesh('I', 0, true);
  ASSERT_EQ(i.walls.size(), 4u);
  for (const auto& strip : i.walls) {
    ASSERT_EQ(strip.size(), 8u);
    EXPECT_EQ(strip[0], strip[4]);  // one normal along the side
    EXPECT_EQ(strip[1], strip[5]);
    EXPECT_NEAR(std::hypot(strip[0], strip[1]), 1.0, 1e-6);
    EXPECT_NEAR(std::abs(strip[0]) + std::abs(strip[1]), 1.0, 1e-6) << "a side of I is not axis-aligned";
  }
  EXPECT_FALSE(i.front.empty());
  EXPECT_EQ(i.front.size() % 6, 0u) << "the caps are whole triangles";
  EXPECT_TRUE(outlines.Mesh('I', 0, false).walls.empty());
  EXPECT_TRUE(outlines.Mesh(' ', 0, true).front.empty());
}

}  // namespace
