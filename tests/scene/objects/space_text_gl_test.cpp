// The 3D text object, TGLSpaceText, checked on what OpenGL really receives:
// its setters' change marks, its stored properties, the display list it
// records from its glyph set, the set it shares and swaps, and how its line is
// placed.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"
#include "scene/objects/SpaceText.h"
#include "scene/text/GlyphSet.h"
#include "tests/support/GlyphCapture.h"

namespace {

using namespace test_support;
using scene::GlyphSet;
using scene::TGLSpaceText;

// Adds to the glyph-set fixture a render context on the fixture's own state, so a text drawn with
// rc takes its glyph set from the same context that Acquire uses and can share it.
class SpaceTextTest : public GlyphSetTest {
 protected:
  scene::RenderContext rc{state, {0, 0, 10, 1}, 100, true};

  // The default depth of 0.3 matches VerdanaKey(0.3f), so a text made here shares the set a test
  // acquires with that key.
  std::unique_ptr<TGLSpaceText> MakeText(const std::string& text, float extrusion = 0.3f) {
    auto t = std::make_unique<TGLSpaceText>("GLSpaceText2");
    t->SetFont({"Verdana", 0});
    t->SetExtrusion(extrusion);
    t->SetText(text);
    return t;
  }
  // Capture gets the text's current extrusion, the same depth the text's glyph set is keyed on.
  std::vector<Polygon> Draw(TGLSpaceText& t) {
    return Capture([&] { t.DrawShape(rc); }, t.Extrusion());
  }
};

TEST_F(SpaceTextTest, SettersNormaliseAndMarkOnlyRealChanges) {
  TGLSpaceText t("T");
  t.SetExtrusion(0.3f);
  t.ClearStructureChanged();
  // A negative depth leaves the stored 0.3 in place, and since nothing changed no structure mark
  // may be set.
  t.SetExtrusion(-0.1f);
  EXPECT_EQ(t.Extrusion(), 0.3f) << "a negative depth must be refused";
  EXPECT_FALSE(t.StructureChangedMark());
  t.SetAllowedDeviation(-2);
  EXPECT_EQ(t.AllowedDeviation(), 0.0f);

  struct Case {
    const char* what;
    std::function<void()> same, changed;
  };
  // Each case pairs a call that stores the current value with one that stores a new value. For
  // AllowedDeviation, -1 is normalised to 0, the value already held, so it counts as no change.
  const Case cases[] = {
      {"Text", [&] { t.SetText(t.Text()); }, [&] { t.SetText("x"); }},
      {"Font", [&] { t.SetFont(t.Font()); }, [&] { t.SetFont({"Verdana", scene::fsBold}); }},
      {"Extrusion", [&] { t.SetExtrusion(t.Extrusion()); }, [&] { t.SetExtrusion(0.4f); }},
      {"AllowedDeviation", [&] { t.SetAllowedDeviation(-1); }, [&] { t.SetAllowedDeviation(0.01f); }},
      {"CharacterRange", [&] { t.SetCharacterRange(t.CharacterRange()); },
       [&] { t.SetCharacterRange(scene::stcrNumbers); }},
      {"Adjust", [&] { t.SetAdjust(t.Adjust()); }, [&] { t.SetAdjust({scene::haCenter, scene::vaTop}); }},
      {"TextHeight", [&] { t.SetTextHeight(t.TextHeight()); }, [&] { t.SetTextHeight(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mark is cleared first so that it shows only this case's two calls.
    t.ClearStructureChanged();
    c.same();
    EXPECT_FALSE(t.StructureChangedMark());
    c.changed();
    EXPECT_TRUE(t.StructureChangedMark());
  }
}

TEST_F(SpaceTextTest, AnEmptyTextDrawsNothingAndBuildsNothing) {
  const std::size_t before = GlyphSet::LiveSetCount();
  auto t = MakeText("");
  EXPECT_TRUE(Draw(*t).empty());
  EXPECT_EQ(t->Glyphs(), nullptr);
  // An empty text must not even acquire a set, so the count of live sets stays as it was.
  EXPECT_EQ(GlyphSet::LiveSetCount(), before);
}

TEST_F(SpaceTextTest, TheTextIsRecordedOnceAndDrawsItsGlyphs) {
  auto t = MakeText("Og");
  auto set = Acquire(VerdanaKey(0.3f));
  // Drawing straight from the shared set gives the reference polygons that the text's recorded
  // list must match.
  const auto direct = Capture([&] { set->DrawText("Og"); }, 0.3f);
  const auto first = Draw(*t);
  const auto again = Draw(*t);
  EXPECT_EQ(t->Glyphs(), set.get()) << "the text must share the set of its key";
  // Two draws produce a single recording: the second draw replays the list recorded by the first.
  EXPECT_EQ(t->ShapeRecordings(), 1);
  ASSERT_EQ(first.size(), direct.size());
  EXPECT_EQ(again.size(), first.size());
  const Box a = FrontBox(direct), b = FrontBox(first);
  EXPECT_NEAR(a.minX, b.minX, 1e-5);
  EXPECT_NEAR(a.maxX, b.maxX, 1e-5);
  EXPECT_NEAR(a.minY, b.minY, 1e-5);
  EXPECT_NEAR(a.maxY, b.maxY, 1e-5);

  // The text's own origin is back where it was: glyph advances stay inside.
  glLoadIdentity();
  // DrawText moves the origin past the last glyph, so this checks that DrawShape puts the matrix
  // back afterwards.
  t->DrawShape(rc);
  EXPECT_EQ(Translation(0), 0);
}

TEST_F(SpaceTextTest, ATextChangeRerecordsWithTheSameGlyphs) {
  auto t = MakeText("I");
  Draw(*t);
  const GlyphSet* set = t->Glyphs();
  t->SetText("II");
  const Box b = FrontBox(Draw(*t));
  EXPECT_EQ(t->Glyphs(), set);
  EXPECT_EQ(t->ShapeRecordings(), 2);
  // The new line "II" reaches 604 (the advance of the first I) plus 403 (the right edge of the
  // second I) design units, which is only possible if the text was recorded again after SetText.
  EXPECT_NEAR(b.maxX, (604 + 403) * kUnit, 1e-4) << "the new text was not drawn";
}

TEST_F(SpaceTextTest, GlyphParametersSwapTheSetAtTheNextDraw) {
  const std::size_t before = GlyphSet::LiveSetCount();
  auto t = MakeText("O", 0.3f);
  Draw(*t);
  const GlyphSet* first = t->Glyphs();
  EXPECT_EQ(GlyphSet::LiveSetCount(), before + 1);

  // Going away and back before a draw keeps the set and its glyphs.
  t->SetExtrusion(0.5f);
  // Both changes happen before the next draw, and the key ends up equal to the held set's key, so
  // the draw keeps that set.
  t->SetExtrusion(0.3f);
  Draw(*t);
  EXPECT_EQ(t->Glyphs(), first);

  t->SetExtrusion(0.5f);
  const auto deeper = Draw(*t);
  EXPECT_NE(t->Glyphs(), first);
  EXPECT_EQ(t->Glyphs()->Key().extrusion, 0.5f);
  // The count stays at before + 1 because the text held the only reference to the 0.3 set, and
  // swapping to the 0.5 set released it.
  EXPECT_EQ(GlyphSet::LiveSetCount(), before + 1) << "the old set must go with its last user";
  EXPECT_TRUE(std::any_of(deeper.begin(), deeper.end(), [](const Polygon& p) { return p.kind == Polygon::Back; }));

  t->SetFont({"Verdana", scene::fsBold});
  Draw(*t);
  EXPECT_TRUE(t->Glyphs()->Key().bold);
  t->SetCharacterRange(scene::stcrNumbers);
  // With the numbers range of 48..57, O is outside the set, so only its advance is kept and
  // nothing is drawn.
  EXPECT_TRUE(Draw(*t).empty()) << "O is no digit";
  EXPECT_EQ(t->Glyphs()->Key().lastChar, 57);
  // Destroying the text releases its last glyph set.
  t.reset();
  EXPECT_EQ(GlyphSet::LiveSetCount(), before);
}

TEST_F(SpaceTextTest, ANewContextGetsNewGlyphsAndLeavesTheOldNamesAlone) {
  auto t = MakeText("O");
  Draw(*t);
  const std::size_t sets = GlyphSet::LiveSetCount();
  const int lists = ListsInUse();

  // After this the old display-list names belong to a context that no longer exists.
  state.NewContext();  // as when the view gets a new context
  const auto polys = Draw(*t);
  EXPECT_FALSE(polys.empty());
  EXPECT_EQ(t->ShapeRecordings(), 2);
  EXPECT_TRUE(t->Glyphs()->LivesIn(state.ContextId()));
  EXPECT_EQ(GlyphSet::LiveSetCount(), sets);
  // The old names belong to a context that is gone: deleting them here
  // would hit whatever the new context keeps under those names.
  EXPECT_GE(ListsInUse(), lists);

  // Released through the scene, the text's list and the set's go at the
  // context's next frame, not at once; the ended context's names stay as they were.
  t->ReleaseGLResources();
  EXPECT_EQ(t->Glyphs(), nullptr);
  EXPECT_EQ(GlyphSet::LiveSetCount(), sets - 1);
  // The 257 names are the rebuilt set's run of 256 plus the text's own list. They stay counted
  // until the context's next frame.
  EXPECT_EQ(ListsInUse(), lists + 257);
  state.BeginFrame();
  EXPECT_EQ(ListsInUse(), lists);
  // After a release, the next draw acquires a set again and records a third time.
  EXPECT_FALSE(Draw(*t).empty()) << "the next draw builds again";
  EXPECT_EQ(t->ShapeRecordings(), 3);
}

TEST_F(SpaceTextTest, AdjustmentsMoveAndScaleTheLine) {
  // "II": 1208 units of advance; I reaches 1493 units up.
  struct Case {
    const char* what;
    std::function<void(TGLSpaceText&)> set;
    double minX, maxX, minY, maxY;  // design units
  };
  // "II" is 1208 units wide. Centring shifts it left by 604 and down by 1493/2. Right and top
  // shift it by the full 1208 and by 1493. Aspect 2 doubles every x. Height 2 scales both axes by
  // 2*kEm/1493, so the I's top lands at 2*kEm.
  const Case cases[] = {
      {"default", [](TGLSpaceText&) {}, 201, 604 + 403, 0, 1493},
      {"centred", [](TGLSpaceText& t) { t.SetAdjust({scene::haCenter, scene::vaCenter}); },
       201 - 604, 403, -1493 / 2.0, 1493 / 2.0},
      {"right, top", [](TGLSpaceText& t) { t.SetAdjust({scene::haRight, scene::vaTop}); },
       201 - 1208, 403 - 604, -1493, 0},
      {"aspect 2", [](TGLSpaceText& t) { t.SetAspectRatio(2); }, 402, 2 * (604 + 403), 0, 1493},
      {"height 2", [](TGLSpaceText& t) { t.SetTextHeight(2); }, 201 * 2 * kEm / 1493,
       (604 + 403) * 2 * kEm / 1493, 0, 2 * kEm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = MakeText("II");
    c.set(*t);
    const Box b = FrontBox(Draw(*t));
    EXPECT_NEAR(b.minX, c.minX * kUnit, 2e-4);
    EXPECT_NEAR(b.maxX, c.maxX * kUnit, 2e-4);
    EXPECT_NEAR(b.minY, c.minY * kUnit, 2e-4);
    EXPECT_NEAR(b.maxY, c.maxY * kUnit, 2e-4);
  }
}

TEST_F(SpaceTextTest, HiddenTextsNeverBuildGlyphs) {
  const std::size_t before = GlyphSet::LiveSetCount();
  {
    scene::TGLScene sc;
    auto* shown = static_cast<TGLSpaceText*>(sc.ObjectRoot()->AddChild(MakeText("www.veltranolabs.com")));
    auto hiddenText = MakeText("QUARLEN 3D Demo", 0.4f);
    hiddenText->SetVisible(false);
    auto* hidden = static_cast<TGLSpaceText*>(sc.ObjectRoot()->AddChild(std::move(hiddenText)));
    glLoadIdentity();
    // Rendering goes through the scene, so visibility is decided there before DrawShape runs.
    sc.RenderScene(rc);
    EXPECT_NE(shown->Glyphs(), nullptr);
    EXPECT_EQ(hidden->Glyphs(), nullptr);
    // The hidden text's 0.4 key was never acquired, so only the shown text's set is added.
    EXPECT_EQ(GlyphSet::LiveSetCount(), before + 1);
    EXPECT_EQ(shown->Glyphs()->BuiltGlyphCount(), 14) << "only the shown text's characters";
  }
  // Destroying the scene destroys its objects, which releases their set.
  EXPECT_EQ(GlyphSet::LiveSetCount(), before);
}

TEST(SpaceTextFailure, DrawingWithoutDisplayListsFailsWithAnError) {
  // No OpenGL context is current: the glyphs cannot be built.
  scene::RenderState state;
  scene::RenderContext rc{state, {0, 0, 10, 1}, 100, true};
  TGLSpaceText t("GLSpaceText2");
  t.SetText("www");
  try {
    t.DrawShape(rc);
    ADD_FAILURE() << "drawing succeeded without glyphs";
  } catch (const std::runtime_error& e) {
    // The text keeps its default font, which the error message is expected to name.
    EXPECT_NE(std::string(e.what()).find("Arial"), std::string::npos) << e.what();
  }
  // Because the failed draw leaves the structure mark set, the next draw tries to build again.
  EXPECT_TRUE(t.StructureChangedMark()) << "the next draw must try again";
}

}  // namespace
