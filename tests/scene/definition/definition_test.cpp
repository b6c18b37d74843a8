// The window definition's text form and its value readers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scene/definition/Definition.h"
#include "scene/definition/PropertyValues.h"

using namespace scene;

namespace {

// Parses a form that mixes a quoted string with a doubled quote, a comment line, an exponent
// number, two sets for one path, a tuple, a picture reference and a boolean, then checks where
// each one lands.
TEST(Definition, ObjectsAndPropertiesKeepTheirStoredOrder) {
  const DefNode root = ParseDefinition(R"(object Form1: TForm1
  Caption = 'it''s'
  // a comment
  Left = -12.5e1
  object A: TGLCube
    Parts = [cpTop, cpBottom]
    Parts = []
  end
  object B: TGLSphere
    Position.Coordinates = (1, 2, 3, 1)
    Material.Texture.Image.Picture.Data = @FeltPanel
    Visible = False
  end
end)");
  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.className, "TForm1");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "A");
  EXPECT_EQ(root.children[1].className, "TGLSphere");
  // FindChild hands back a pointer into children, so it is compared by address; an unknown name
  // gives nullptr.
  EXPECT_EQ(root.FindChild("B"), &root.children[1]);
  EXPECT_EQ(root.FindChild("C"), nullptr);

  const DefValue* caption = root.Find("Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->kind, DefValue::Kind::String);
  EXPECT_EQ(caption->text, "it's");
  // -12.5e1 is -12.5 × 10 = -125, which a float holds exactly, so an exact comparison is enough.
  EXPECT_EQ(root.Find("Left")->AsFloat(), -125.0f);
  // The last value stored for a path counts.
  EXPECT_TRUE(root.children[0].Find("Parts")->items.empty());

  const DefNode& b = root.children[1];
  // B's three lines keep their text order, and a dotted path stays one string.
  ASSERT_EQ(b.properties.size(), 3u);
  EXPECT_EQ(b.properties[0].path, "Position.Coordinates");
  EXPECT_EQ(b.properties[0].value.AsFloats(), (std::vector<float>{1, 2, 3, 1}));
  EXPECT_EQ(b.properties[1].value.kind, DefValue::Kind::Picture);
  // The @ reference becomes a Picture value whose text is the name without the @.
  EXPECT_EQ(b.properties[1].value.text, "FeltPanel");
  EXPECT_FALSE(b.properties[2].value.AsBool());
}

TEST(Definition, BrokenTextIsRefusedWithItsLine) {
  // Each case pairs broken text with a fragment its error message must contain; lines count from
  // 1, so a value missing before "end" is reported at the line of "end".
  const std::pair<const char*, const char*> cases[] = {
      {"object A: TGLCube\n  Left = \nend", "line 3"},
      {"object A: TGLCube\n  Caption = 'open\nend", "line 2: unterminated string"},
      {"object A: TGLCube\n  Parts = [cpTop,\nend", "line 3"},
      {"object A: TGLCube\n  Size = (1, x)\nend", "line 2: a number was expected"},
      {"object A: TGLCube\n  Left = 1\n", "'end' is missing for A"},
      {"object A TGLCube\nend", "line 1: ':' was expected"},
      {"object A: TGLCube\nend\nend", "text after the last 'end'"},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    try {
      ParseDefinition(text);
      // Reached only when parsing succeeds; catching only DefinitionError lets any other exception
      // escape and fail the test.
      ADD_FAILURE() << "no error";
    } catch (const DefinitionError& e) {
      EXPECT_NE(std::string(e.what()).find(want), std::string::npos) << e.what();
    }
  }
}

TEST(Definition, ReadersTakeOnlyTheirKindOfValue) {
  const DefNode n = ParseDefinition("object A: T\n  N = 0.1\n  S = 'x'\n  I = True\n  L = (0.1, 2)\nend");
  // Each number straight into a 32-bit float, as it was stored.
  EXPECT_EQ(n.Find("N")->AsFloat(), 0.1f);
  EXPECT_EQ(n.Find("L")->AsFloats(), (std::vector<float>{0.1f, 2}));
  EXPECT_TRUE(n.Find("I")->AsBool());
  // Each reader throws DefinitionError on the wrong kind: a string is no number, a number no
  // boolean, a lone number no list.
  EXPECT_THROW(n.Find("S")->AsNumber(), DefinitionError);
  EXPECT_THROW(n.Find("N")->AsBool(), DefinitionError);
  EXPECT_THROW(n.Find("N")->AsFloats(), DefinitionError);
}

enum Shade { kLight, kDark };
constexpr std::pair<const char*, Shade> kShades[] = {{"shLight", kLight}, {"shDark", kDark}};
// The side values are single bits, so a set's value is their OR.
constexpr std::pair<const char*, unsigned> kSides[] = {{"sdTop", 1u}, {"sdBottom", 2u}};

TEST(Definition, NamedValuesAndSetsAreReadByTheirTables) {
  const DefNode n =
      ParseDefinition("object A: T\n  E = shDark\n  Q = 'shDark'\n  S = [sdBottom, sdTop]\n  U = [sdSide]\nend");
  EXPECT_EQ(IdentValue("A", "E", *n.Find("E"), kShades), kDark);
  // Order in the set does not matter: sdBottom | sdTop = 2 | 1 = 3.
  EXPECT_EQ(NameSetBits("A", "S", *n.Find("S"), kSides), 3u);
  // Each bad read pairs a call with its exact message, prefixed by object and property. The quoted
  // 'shDark' is a string and so is refused, though its text matches a table entry.
  const struct {
    std::function<void()> read;
    const char* error;
  } bad[] = {
      {[&] { IdentValue("A", "Q", *n.Find("Q"), kShades); }, "A.Q: unknown value 'shDark'"},
      {[&] { IdentValue("A", "S", *n.Find("S"), kShades); }, "A.S: unknown value '[sdBottom, sdTop]'"},
      {[&] { NameSetBits("A", "U", *n.Find("U"), kSides); }, "A.U: unknown value 'sdSide'"},
      {[&] { NameSetBits("A", "E", *n.Find("E"), kSides); }, "A.E: a set was expected"},
  };
  for (const auto& b : bad) {
    try {
      b.read();
      ADD_FAILURE() << "no error for " << b.error;
    } catch (const DefinitionError& e) {
      // The whole message must match, not a fragment.
      EXPECT_STREQ(e.what(), b.error);
    }
  }
}

}  // namespace
