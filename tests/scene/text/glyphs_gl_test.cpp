// Extruded glyphs and glyph sets, checked on what OpenGL really receives:
// polygons captured in feedback mode and mapped back to the glyphs' own
// coordinates, and pixels of rendered pictures. (The 3D text object that draws
// them is tested in tests/scene/objects/space_text_gl_test.cpp, the choice of
// font file in glyph_outline_test.)
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/gl/ContextResources.h"
#include "scene/gl/RenderState.h"
#include "scene/text/GlyphSet.h"
#include "tests/support/GlyphCapture.h"
#include "tests/support/OffscreenGL.h"

namespace {

using namespace test_support;
using scene::ContextResources;
using scene::GlyphSet;
using scene::GlyphSetKey;

// Draws the text as the set emits it, without replaying its display lists:
// this Mesa's feedback mode drops every primitive after the first change of
// primitive kind inside a replayed list (here the walls' strips after the caps'
// triangles). While another list is being recorded the set emits the glyphs
// straight, and compile-and-execute hands those calls to feedback as made.
void DrawStraight(const GlyphSet& set, const std::string& text) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE_AND_EXECUTE);
  set.DrawText(text);
  glEndList();
  glDeleteLists(list, 1);
}

// Whether (x, y) is covered by the front face.
bool Covered(const std::vector<Polygon>& polys, double x, double y) {
  for (const Polygon& p : polys) {
    if (p.kind != Polygon::Front) continue;
    // Feedback may hand back triangles or fans; test every fan triangle.
    for (size_t k = 1; k + 1 < p.v.size(); ++k) {
      const Vertex &a = p.v[0], &b = p.v[k], &c = p.v[k + 1];
      const double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
      const double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
      const double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
      if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
    }
  }
  return false;
}

// ---- without a context ----

TEST(GlyphFont, AcquiringWithoutAnOpenGLContextFailsClearly) {
  // No context is current here: no display lists can be had.
  scene::RenderState state;
  EXPECT_THROW(GlyphSet::Acquire(VerdanaKey(), state.ContextId()), std::runtime_error);
  EXPECT_EQ(GlyphSet::LiveSetCount(), 0u);
}

// ---- geometry ----

TEST_F(GlyphSetTest, GlyphsSitOnTheBaselineInEmUnits) {
  // Outline boxes of DejaVu Sans in design units (xMin, yMin, xMax, yMax).
  struct Case {
    const char* text;
    double xMin, yMin, xMax, yMax;
  };
  const Case cases[] = {
      {"I", 201, 0, 403, 1493},    // cap height
      {"l", 193, 0, 377, 1556},    // ascender
      {"O", 115, -29, 1497, 1520}, // round letters overshoot the baseline
      {".", 219, 0, 430, 254},
  };
  auto set = Acquire(VerdanaKey());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Box b = FrontBox(Capture([&] { set->DrawText(c.text); }, 0.3f));
    EXPECT_NEAR(b.minX, c.xMin * kUnit, 1.5 * kUnit);
    EXPECT_NEAR(b.minY, c.yMin * kUnit, 1.5 * kUnit);
    EXPECT_NEAR(b.maxX, c.xMax * kUnit, 1.5 * kUnit);
    EXPECT_NEAR(b.maxY, c.yMax * kUnit, 1.5 * kUnit);
  }
}

// Front faces at z = 0 facing +Z, back faces at z = -extrusion facing -Z,
// walls between them facing away from the glyph: by winding (what culling
// sees) and by normal (what lighting sees).
// "Arial" comes out here as a face with PostScript outlines (cubic curves,
// outer contours counter-clockwise), "Verdana" as TrueType (quadratic, clockwise).
TEST_F(GlyphSetTest, FacesAndWallsPointOutOfTheSolid) {
  const float extrusion = 0.3f;
  for (const char* font : {"Verdana", "Arial"})
  for (const char* text : {"I", "O", "8", "g", "&", "w"}) {
    SCOPED_TRACE(std::string(font) + " " + text);
    GlyphSetKey key = VerdanaKey(extrusion);
    key.fontName = font;
    auto set = Acquire(key);
    const auto fromFront = Capture([&] { DrawStraight(*set, text); }, extrusion, {0, 0, 1});
    const auto fromBack = Capture([&] { DrawStraight(*set, text); }, extrusion, {0, 0, -1});
    ASSERT_EQ(fromFront.size(), fromBack.size());
    int fronts = 0, backs = 0, walls = 0;
    for (size_t i = 0; i < fromFront.size(); ++i) {
      const Polygon& p = fromFront[i];
      const auto n = p.WindingNormal();
      if (p.kind == Polygon::Front) {
        ++fronts;
        EXPECT_GT(p.AreaXY(), -1e-7) << "front triangle wound clockwise";
        for (size_t k = 0; k < p.v.size(); ++k) {
          EXPECT_NEAR(p.v[k].lit, 1.0f, 1e-3);
          EXPECT_NEAR(fromBack[i].v[k].lit, 0.0f, 1e-3);
        }
      } else if (p.kind == Polygon::Back) {
        ++backs;
        EXPECT_LT(p.AreaXY(), 1e-7) << "back triangle wound counter-clockwise";
        for (size_t k = 0; k < p.v.size(); ++k) {
          EXPECT_NEAR(p.v[k].lit, 0.0f, 1e-3);
          EXPECT_NEAR(fromBack[i].v[k].lit, 1.0f, 1e-3);
        }
      } else {
        ++walls;
        for (const Vertex& v : p.v) EXPECT_TRUE(std::abs(v.z) < 1e-4 || std::abs(v.z + extrusion) < 1e-4);
        EXPECT_NEAR(n[2], 0.0, 1e-2);
      }
    }
    EXPECT_GT(fronts, 0);
    EXPECT_EQ(backs, fronts);
    EXPECT_GT(walls, 0);

    // Outward: just outside a wall lies no glyph, just inside it does.
    const auto& polys = fromFront;
    int checked = 0;
    for (const Polygon& p : polys) {
      if (p.kind != Polygon::Wall) continue;
      const auto n = p.WindingNormal();
      double mx = 0, my = 0;
      for (const Vertex& v : p.v) mx += v.x, my += v.y;
      mx /= p.v.size(), my /= p.v.size();
      const double step = 3 * kUnit;
      // Skip walls of chords too short to probe reliably next to a corner.
      double span = 0;
      for (const Vertex& v : p.v) span = std::max(span, std::hypot(v.x - mx, v.y - my));
      if (span < 4 * step) continue;
      EXPECT_TRUE(Covered(polys, mx - n[0] * step, my - n[1] * step)) << "wall at " << mx << "," << my;
      EXPECT_FALSE(Covered(polys, mx + n[0] * step, my + n[1] * step)) << "wall at " << mx << "," << my;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

TEST_F(GlyphSetTest, WallNormalsAgreeWithTheirWinding) {
  const float extrusion = 0.4f;
  auto set = Acquire(VerdanaKey(extrusion));
  for (std::array<float, 3> light : {std::array<float, 3>{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}) {
    int walls = 0;
    for (const Polygon& p : Capture([&] { DrawStraight(*set, "O8s"); }, extrusion, light)) {
      if (p.kind != Polygon::Wall) continue;
      ++walls;
      const auto n = p.WindingNormal();
      const double facing = n[0] * light[0] + n[1] * light[1];
      // Smoothing bends a vertex normal by less than the corner it rounds, so
      // walls turned clearly toward or away from the light must show it.
      for (const Vertex& v : p.v) {
        if (facing > 0.7) {
          EXPECT_GT(v.lit, 0.3f);
        } else if (facing < -0.7) {
          EXPECT_EQ(v.lit, 0.0f);
        }
      }
    }
    EXPECT_GT(walls, 0);
  }
}

TEST_F(GlyphSetTest, WithoutExtrusionOnlyTheFrontFaceIsDrawn) {
  auto set = Acquire(VerdanaKey(0));
  const auto polys = Capture([&] { set->DrawText("O"); }, 0);
  ASSERT_FALSE(polys.empty());
  for (const Polygon& p : polys) {
    EXPECT_EQ(p.kind, Polygon::Front);
    EXPECT_GT(p.WindingNormal()[2], 0.999);
  }
}

TEST_F(GlyphSetTest, RenderedLettersKeepTheirHoles) {
  // Centres of the counters, in design units, and a point on the stroke.
  struct Case {
    const char* text;
    double holeX, holeY, strokeX, strokeY;
  };
  const Case cases[] = {
      {"O", 806, 745, 180, 745},
      {"o", 627, 559, 150, 559},
  };
  auto set = Acquire(VerdanaKey(0.3f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, -0.2, 0.8, -1, 1);  // one em across 256 pixels
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);  // as in the program: back faces culled
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    set->DrawText(c.text);
    glFinish();
    auto pixel = [&](double x, double y) {
      std::uint8_t rgba[4];
      gl.Pixel(static_cast<int>(x * kUnit * 256), static_cast<int>((y * kUnit + 0.2) * 256), rgba);
      return rgba[0];
    };
    EXPECT_EQ(pixel(c.holeX, c.holeY), 0) << "the counter is filled";
    EXPECT_EQ(pixel(c.strokeX, c.strokeY), 255) << "the stroke is missing";
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

TEST_F(GlyphSetTest, ChordsStayWithinTheAllowedDeviation) {
  // Contour edges (the front edges of the walls) at a coarse deviation,
  // measured against the same outline flattened very finely; quadratic
  // curves (Verdana's substitute) and cubic ones (Arial's).
  for (const char* font : {"Verdana", "Arial"}) {
  SCOPED_TRACE(font);
  auto edges = [&](float deviation) {
    GlyphSetKey key = VerdanaKey(0.3f);
    key.fontName = font;
    key.allowedDeviation = deviation;
    auto set = Acquire(key);
    std::vector<std::array<double, 4>> out;
    for (const Polygon& p : Capture([&] { DrawStraight(*set, "O"); }, 0.3f)) {
      if (p.kind != Polygon::Wall) continue;
      std::vector<const Vertex*> top;
      for (const Vertex& v : p.v)
        if (std::abs(v.z) < 1e-4) top.push_back(&v);
      if (top.size() == 2) out.push_back({top[0]->x, top[0]->y, top[1]->x, top[1]->y});
    }
    return out;
  };
  const float coarse = 0.01f;
  const auto rough = edges(coarse);
  const auto fine = edges(0.00002f);
  const auto byDefault = edges(0);
  ASSERT_FALSE(rough.empty());
  EXPECT_LT(rough.size(), byDefault.size());
  EXPECT_LT(byDefault.size(), fine.size());

  auto distanceToFine = [&](double x, double y) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& e : fine) {
      const double dx = e[2] - e[0], dy = e[3] - e[1];
      const double len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((x - e[0]) * dx + (y - e[1]) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(e[0] + t * dx - x, e[1] + t * dy - y));
    }
    return best;
  };
  double worst = 0;
  for (const auto& e : rough)
    for (double t : {0.25, 0.5, 0.75}) worst = std::max(worst, distanceToFine(e[0] + t * (e[2] - e[0]), e[1] + t * (e[3] - e[1])));
  EXPECT_LE(worst, coarse * 1.05);
  EXPECT_GT(worst, coarse * 0.2) << "flattened far finer than asked";
  }
}

// ---- advances ----

TEST_F(GlyphSetTest, AdvancesAddUpToTheTextWidth) {
  // "www.veltranolabs.com" in DejaVu Sans: 23384 design units of advance.
  const std::string text = "www.veltranolabs.com";
  auto set = Acquire(VerdanaKey());
  EXPECT_NEAR(set->TextWidth(text), 23384 * kUnit, 1e-5);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  set->DrawText(text);
  EXPECT_NEAR(Translation(0), 23384 * kUnit, 1e-5) << "drawing must leave the origin after the last glyph";
  EXPECT_EQ(Translation(1), 0);
  glLoadIdentity();

  // Each glyph starts one advance after the one before: I is 604 units wide.
  const auto polys = Capture([&] { set->DrawText("II"); }, 0.3f);
  Box first, second;
  for (const Polygon& p : polys)
    if (p.kind == Polygon::Front)
      for (const Vertex& v : p.v) (v.x < 604 * kUnit ? first : second).Add(v);
  EXPECT_NEAR(second.minX - first.minX, 604 * kUnit, 1e-4);
}

TEST_F(GlyphSetTest, CharactersOutsideTheRangeOrFontOnlyTakeTheirPlace) {
  GlyphSetKey numbers = VerdanaKey();
  numbers.firstChar = 48, numbers.lastChar = 57;
  auto set = Acquire(numbers);
  const auto digitsOnly = Capture([&] { set->DrawText("11"); }, 0.3f);
  const auto withLetter = Capture([&] { set->DrawText("1a1"); }, 0.3f);
  EXPECT_EQ(withLetter.size(), digitsOnly.size()) << "a letter outside 48..57 drew something";
  EXPECT_NEAR(set->TextWidth("1a1") - set->TextWidth("11"), 1255 * kUnit, 1e-5);  // a's advance
  const Box b = FrontBox(withLetter);
  EXPECT_GT(b.maxX, set->TextWidth("1a")) << "the second 1 is not moved past the a";

  // 0x81 is no character of the text's code page: nothing drawn, space kept.
  auto all = Acquire(VerdanaKey());
  EXPECT_TRUE(Capture([&] { all->DrawText("\x81"); }, 0.3f).empty());
  EXPECT_GT(all->TextWidth("\x81"), 0.0f);
  glLoadIdentity();
  all->DrawText("\x81");
  EXPECT_NEAR(Translation(0), all->TextWidth("\x81"), 1e-6);
  glLoadIdentity();
}

TEST_F(GlyphSetTest, CodePageCharactersAboveAsciiHaveTheirShapes) {
  // 0xE9 is e-acute (Latin-1), 0x80 the euro sign (Windows code page).
  auto set = Acquire(VerdanaKey());
  for (const char* text : {"\xE9", "\x80"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(text[0])));
    EXPECT_FALSE(Capture([&] { set->DrawText(text); }, 0.3f).empty());
  }
  const Box accent = FrontBox(Capture([&] { set->DrawText("\xE9"); }, 0.3f));
  EXPECT_GT(accent.maxY, 1200 * kUnit) << "the accent above the e is missing";
}

// ---- sharing, lifetime, laziness ----

TEST_F(GlyphSetTest, SetsAreSharedByKeyAndReleasedWithTheLastHolder) {
  const std::size_t before = GlyphSet::LiveSetCount();
  auto a = Acquire(VerdanaKey(0.3f));
  GlyphSetKey lower = VerdanaKey(0.3f);
  lower.fontName = "VERDANA";
  EXPECT_EQ(Acquire(VerdanaKey(0.3f)).get(), a.get());
  EXPECT_EQ(Acquire(lower).get(), a.get()) << "font names compare without regard to case";

  GlyphSetKey bold = VerdanaKey(0.3f), deviation = VerdanaKey(0.3f), range = VerdanaKey(0.3f);
  bold.bold = true;
  deviation.allowedDeviation = 0.01f;
  range.firstChar = 32, range.lastChar = 127;
  for (const GlyphSetKey& other : {VerdanaKey(0.4f), bold, deviation, range}) {
    auto b = Acquire(other);
    EXPECT_NE(b.get(), a.get());
    EXPECT_EQ(GlyphSet::LiveSetCount(), before + 2);
  }
  EXPECT_EQ(GlyphSet::LiveSetCount(), before + 1) << "a set outlived its last holder";
  {
    scene::RenderState other;  // another context: its lists are not these
    auto elsewhere = GlyphSet::Acquire(VerdanaKey(0.3f), other.ContextId());
    EXPECT_NE(elsewhere.get(), a.get()) << "a set is shared only within its context";
    EXPECT_TRUE(elsewhere->LivesIn(other.ContextId()));
    EXPECT_FALSE(elsewhere->LivesIn(state.ContextId()));
    EXPECT_TRUE(a->LivesIn(state.ContextId()));
  }
  EXPECT_EQ(GlyphSet::LiveSetCount(), before + 1);
  a.reset();
  EXPECT_EQ(GlyphSet::LiveSetCount(), before);
}

// A set let go hands its whole run of lists back to its context, which deletes
// them at its next frame, whoever happens to be current when the set goes.
TEST_F(GlyphSetTest, TheListsOfAReleasedSetAreDeletedAtTheContextsNextFrame) {
  const int before = ListsInUse();
  auto set = Acquire(VerdanaKey(0.25f));
  set->Prepare("AB");
  EXPECT_EQ(ListsInUse(), before + 256);
  set.reset();
  EXPECT_EQ(ListsInUse(), before + 256) << "deleted before the context's next frame";
  EXPECT_EQ(ContextResources::ReleasedCount(state.ContextId()), 1u) << "one run of names";
  state.BeginFrame();
  EXPECT_EQ(ListsInUse(), before);
  EXPECT_EQ(ContextResources::ReleasedCount(state.ContextId()), 0u);
}

// Once its context has closed, a set's lists mean nothing any more: it draws
// by emitting its glyphs, makes no lists, and its names are forgotten rather
// than deleted in the context that follows (which may use the same numbers).
TEST_F(GlyphSetTest, TheListsOfAClosedContextAreForgotten) {
  auto set = Acquire(VerdanaKey(0.3f));
  const auto direct = Capture([&] { DrawStraight(*set, "Og"); }, 0.3f);
  set->Prepare("O");
  const std::uint64_t old = state.ContextId();
  state.NewContext();  // as when the view gets a new context
  EXPECT_FALSE(set->LivesIn(old));
  EXPECT_FALSE(set->LivesIn(state.ContextId()));
  const auto fresh = Acquire(VerdanaKey(0.3f));
  EXPECT_NE(fresh.get(), set.get()) << "a set of a closed context was shared";

  const int lists = ListsInUse();
  set->Prepare("g");
  const auto emitted = Capture([&] { set->DrawText("Og"); }, 0.3f);
  EXPECT_EQ(set->BuiltGlyphCount(), 1) << "a list was built for a closed context";
  EXPECT_EQ(ListsInUse(), lists);
  ASSERT_EQ(emitted.size(), direct.size()) << "the glyphs were not emitted whole";
  EXPECT_NEAR(FrontBox(emitted).maxX, FrontBox(direct).maxX, 1e-5);

  set.reset();
  state.BeginFrame();
  EXPECT_EQ(ListsInUse(), lists) << "names of a closed context were deleted in the next one";
  EXPECT_EQ(ContextResources::ReleasedCount(state.ContextId()), 0u);
}

TEST_F(GlyphSetTest, GlyphsAreBuiltOnFirstUseOnly) {
  auto set = Acquire(VerdanaKey());
  EXPECT_EQ(set->BuiltGlyphCount(), 0);
  set->TextWidth("www.veltranolabs.com");
  EXPECT_EQ(set->BuiltGlyphCount(), 0) << "measuring must not build shapes";
  set->DrawText("www");
  EXPECT_EQ(set->BuiltGlyphCount(), 1);
  set->Prepare("www.veltranolabs.com");
  EXPECT_EQ(set->BuiltGlyphCount(), 14);  // distinct characters
  glLoadIdentity();
}

TEST_F(GlyphSetTest, DrawingIntoAnotherDisplayListEmitsTheGlyphsThere) {
  auto set = Acquire(VerdanaKey());
  const auto direct = Capture([&] { set->DrawText("Og"); }, 0.3f);
  auto fresh = Acquire(VerdanaKey(0.3001f));  // nothing built yet
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  fresh->DrawText("Og");
  glEndList();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a list was started inside another";
  EXPECT_EQ(fresh->BuiltGlyphCount(), 0);
  const auto replayed = Capture([&] { glCallList(list); }, 0.3001f);
  glDeleteLists(list, 1);
  ASSERT_EQ(replayed.size(), direct.size());
  const Box a = FrontBox(direct), b = FrontBox(replayed);
  EXPECT_NEAR(a.minX, b.minX, 1e-5);
  EXPECT_NEAR(a.maxX, b.maxX, 1e-5);
  EXPECT_NEAR(a.minY, b.minY, 1e-5);
}

// Every byte of the full character range builds: each printable ASCII
// character at least gets its glyph, and OpenGL reports nothing. (How long it
// takes is measured in bench/, not here.)
TEST_F(GlyphSetTest, BuildingAWholeCharacterSetWorks) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  auto set = Acquire(VerdanaKey(0.35f));
  set->Prepare(all);
  EXPECT_GE(set->BuiltGlyphCount(), 95);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- a picture to look at ----

// Renders the program's text line lit grey on a dark background. The picture
// is written as a PPM when QUARLEN_PICTURE_DIR names a directory.
TEST(GlyphPicture, TextLine) {
  const std::string text = "www.veltranolabs.com";
  OffscreenGL picture(1024, 320);
  ASSERT_TRUE(picture.ok());
  scene::RenderState state;
  auto set = GlyphSet::Acquire(VerdanaKey(0.3f), state.ContextId());
  const double width = set->TextWidth(text);
  glViewport(0, 0, 1024, 320);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30, 1024.0 / 320.0, 0.5, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(width / 2 - 2.5, 2.5, 8.0, width / 2, 0.35, -0.15, 0, 1, 0);
  glClearColor(0.05f, 0.05f, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glShadeModel(GL_SMOOTH);
  LightFrom(-0.4f, 0.6f, 1.0f);
  const GLfloat grey[4] = {0.7f, 0.7f, 0.7f, 1}, dim[4] = {0.2f, 0.2f, 0.2f, 1};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, dim);
  glMaterialfv(GL_FRONT, GL_AMBIENT, grey);
  glEnable(GL_NORMALIZE);
  set->DrawText(text);
  glFinish();
  const auto px = picture.ReadPixels();
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  int lit = 0;
  for (size_t i = 0; i < px.size(); i += 4) lit += px[i] > 60;
  EXPECT_GT(lit, 1024 * 320 / 20) << "hardly any text on the picture";

  if (const char* dir = std::getenv("QUARLEN_PICTURE_DIR")) {
    const std::string path = std::string(dir) + "/glyphs_text_line.ppm";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fprintf(f, "P6 1024 320 255\n");
      for (int y = 319; y >= 0; --y)
        for (int x = 0; x < 1024; ++x) std::fwrite(&px[(static_cast<size_t>(y) * 1024 + x) * 4], 1, 3, f);
      std::fclose(f);
    }
  }
}

}  // namespace
