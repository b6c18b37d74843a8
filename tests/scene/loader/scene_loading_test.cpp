// Reading the window definition into the scene: the program's own tree, the
// errors that name their place, each kind's stored properties, the material
// read on its own, the view's settings, and the rules that hold only while loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/core/ErrorReport.h"
#include "scene/core/SharedRandom.h"
#include "scene/definition/Definition.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Material.h"
#include "scene/graph/Scene.h"
#include "scene/loader/SceneLoader.h"
#include "scene/objects/Cube.h"
#include "scene/objects/Cylinder.h"
#include "scene/objects/DummyCube.h"
#include "scene/objects/SpaceText.h"
#include "scene/objects/Sphere.h"
#include "scene/objects/Sprite.h"
#include "scene/objects/Tree.h"
#include "scene/view/SceneBuffer.h"
#include "tests/scene/loader/StoredRows.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/ProgramScene.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/SceneFixture.h"

using namespace scene;

namespace {

using test_support::ProgramPictures;
using test_support::ReportedErrors;

// Default tolerance for ExpectVec, a few float steps around values near 1. Checks of values that
// went through a chain of matrices pass a looser one, as the reel position check does with 1e-4.
constexpr float kTol = 2e-6f;

// Compares only x, y and z. The w component is left to the caller, which checks it on its own
// where it matters, as the reel test does.
void ExpectVec(const TVector4f& v, float x, float y, float z, float tol = kTol) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// These build the values LoadProperty and LoadMaterialProperty take directly, with no definition
// text to parse. Ident, Number and Picture carry only their text (for Picture, the picture's
// name). List and Set carry only their items, with empty text.
DefValue Ident(const char* s) { return {DefValue::Kind::Ident, s, {}}; }
DefValue Number(const char* s) { return {DefValue::Kind::Number, s, {}}; }
DefValue List(std::vector<std::string> items) { return {DefValue::Kind::List, "", std::move(items)}; }
DefValue Set(std::vector<std::string> items) { return {DefValue::Kind::Set, "", std::move(items)}; }
DefValue Picture(const char* name) { return {DefValue::Kind::Picture, name, {}}; }

// ---- the program's scene ----

class ProgramScene : public ::testing::Test {
 protected:
  // Each test gets a freshly loaded scene, so a change such as SetTurnAngle in one test never
  // reaches another.
  void SetUp() override { scene_ = test_support::LoadProgramScene(); }
  // Uses EXPECT rather than ASSERT because a fatal assertion cannot return a value. A missing name
  // is recorded as a failure that names it, and null is still returned.
  TGLBaseSceneObject* Get(const std::string& name) {
    TGLBaseSceneObject* o = scene_->FindObject(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  std::unique_ptr<TGLScene> scene_;
};

// The children must keep the order in which the definition stores them. The two lights take slots
// 0 and 1 in that order, with slot 2 left empty. The camera's target, stored by name, must be
// linked to the real object. The loading flag must be off again once loading returns.
TEST_F(ProgramScene, TreeHasTheStoredChildOrder) {
  std::vector<std::string> roots, objects;
  for (auto& c : scene_->ObjectRoot()->Children()) roots.push_back(c->Name());
  for (auto& c : Get("Objects")->Children()) objects.push_back(c->Name());
  EXPECT_EQ(roots, (std::vector<std::string>{"Objects", "GLLightSource1", "GLLightSource2"}));
  EXPECT_EQ(objects, (std::vector<std::string>{"GLCylinder1", "GLCylinder2", "GLCylinder3", "GLCylinder4",
                                               "GLCylinder5", "GLCylinder6", "GLCylinder7", "GLCylinder8",
                                               "GLCylinder9", "panw", "katw", "pisw", "GLTree1", "GLSpaceText1",
                                               "GLSpaceText2", "GLSphere1", "GLSprite1"}));
  ASSERT_EQ(scene_->CameraRoot()->Children().size(), 1u);
  // The cast gives null if the camera root's only child is not a camera, and the ASSERT stops the
  // test before that null is used.
  auto* camera = dynamic_cast<TGLCamera*>(scene_->CameraRoot()->Children()[0].get());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->TargetObject(), Get("Objects"));
  EXPECT_EQ(scene_->LightSlot(0), Get("GLLightSource1"));
  EXPECT_EQ(scene_->LightSlot(1), Get("GLLightSource2"));
  EXPECT_EQ(scene_->LightSlot(2), nullptr);
  EXPECT_FALSE(scene_->IsLoading());
}

// The matrix rows are the object's axes, and the last row is its translation. The second row shows
// the vertical axis scaled by 1.2, and (0, -2, -1) is the stored position.
TEST_F(ProgramScene, ObjectsLocalMatrixAndReelFivePosition) {
  TGLBaseSceneObject* objects = Get("Objects");
  const TMatrix4f& m = objects->LocalMatrix();
  const float want[4][4] = {
      {1.073926f, 0, -0.2380836f, 0}, {0, 1.2f, 0, 0}, {0.2380836f, 0, 1.073926f, 0}, {0, -2, -1, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], want[i][j], 1e-6) << i << "," << j;
  // The stored turn was only recorded: the stored Direction already holds it.
  EXPECT_EQ(objects->TurnAngle(), 12.5f);
  // Exact equality: the stored direction is kept bit for bit. It is not rebuilt from the 12.5
  // degree turn, which would round differently.
  EXPECT_EQ(objects->Direction().x, 0.2164396f);
  // The reel's absolute position is its own position taken through the parent's scale, turn and
  // translation. The expected values are given to four places, hence 1e-4.
  ExpectVec(Get("GLCylinder5")->AbsolutePosition(), 0.4762f, -1.4f, 1.1479f, 1e-4f);
  // An absolute position is a point, so its w must be exactly 1.
  EXPECT_EQ(Get("GLCylinder5")->AbsolutePosition().w, 1);
}

TEST_F(ProgramScene, StartAnglesTurnTheReelsAfterLoading) {
  int signals = 0;
  // Counts the scene's change signals, so the test can check that one turn raises exactly one.
  scene_->AddChangeListener([&] { ++signals; });
  TGLBaseSceneObject* reel = Get("GLCylinder3");
  // Builds the absolute matrix first, so the turn is applied to an object whose matrix has already
  // been computed, as after a first draw.
  reel->AbsoluteMatrix();
  reel->SetTurnAngle(216);
  // Turn angles are kept in (-180, 180]. Here 216 is stored as 216 - 360 = -144, just as a stored
  // 370 reads as 10 and -190 as 170 in the property table below.
  EXPECT_EQ(reel->TurnAngle(), -144);
  EXPECT_EQ(signals, 1);
  EXPECT_LT(reel->Direction().z, -0.8f);  // turned well past a quarter
}

// ---- loading errors and rules ----

TEST(SceneLoading, PositionsEndWithWOne) {
  // A has no turn or scale, so B's absolute position is A's (1, 2, 3) plus B's (0, 0, 1), which is
  // (1, 2, 4).
  auto scene = test_support::LoadSceneText(R"(object GLScene1: TGLScene
  object A: TGLDummyCube
    Position.Coordinates = (1, 2, 3, 0)
    object B: TGLCube
      Position.Coordinates = (0, 0, 1, 5)
    end
  end
end)");
  // A stored w of 0 still reads as a point: w becomes 1.
  EXPECT_EQ(scene->FindObject("A")->Position(), Point(1, 2, 3));
  // A stored w of 5 also becomes 1. The other coordinates are not divided by it, so B stays at (0,
  // 0, 1) and not (0, 0, 0.2).
  EXPECT_EQ(scene->FindObject("B")->Position(), Point(0, 0, 1));
  ExpectVec(scene->FindObject("B")->AbsolutePosition(), 1, 2, 4);
}

// Each case holds one fault: an unknown class, an unknown property, text where a number belongs,
// an unknown enum value, two coordinates where four are read, and a target that no object has.
// Each message must contain every listed mention.
TEST(SceneLoading, ErrorsNameTheObjectAndTheProperty) {
  struct Case {
    const char* text;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"object GLScene1: TGLScene\n object Thing1: TGLTeapot\n end\nend", {"Thing1", "TGLTeapot"}},
      {"object GLScene1: TGLScene\n object C1: TGLCylinder\n Wobble = 3\n end\nend", {"C1", "Wobble"}},
      {"object GLScene1: TGLScene\n object C1: TGLCylinder\n Slices = 'many'\n end\nend", {"C1", "Slices"}},
      {"object GLScene1: TGLScene\n object C1: TGLCylinder\n Alignment = caMiddle\n end\nend",
       {"C1", "Alignment", "caMiddle"}},
      {"object GLScene1: TGLScene\n object D: TGLDummyCube\n Position.Coordinates = (1, 2)\n end\nend",
       {"D", "Position.Coordinates"}},
      {"object GLScene1: TGLScene\n object D: TGLDummyCube\n ObjectsSorting = osSideways\n end\nend",
       {"D", "ObjectsSorting"}},
      {"object GLScene1: TGLScene\n object Cam: TGLCamera\n TargetObject = Nowhere\n end\nend",
       {"Cam", "TargetObject", "Nowhere"}},
  };
  // LoadSceneText must throw. If it returns, the case fails with "no error". Only DefinitionError
  // is caught, so any other exception fails the whole test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      test_support::LoadSceneText(c.text);
      ADD_FAILURE() << "no error";
    } catch (const DefinitionError& e) {
      const std::string what = e.what();
      for (const std::string& m : c.mentions) EXPECT_NE(what.find(m), std::string::npos) << what;
    }
  }
}

// Every object reads its named values through the same reader, so a name the
// property does not take reads alike whatever the object and the property.
TEST(SceneLoading, AnUnknownNameReadsAlikeForEveryObject) {
  // Each message is compared in full, in the form "Object.Path: reason". A quoted value is
  // reported without its quotes ('lsSpot'), while a set or a list is reported as its text
  // ('[osNone]', '(1, 2)').
  const struct {
    const char* object;
    const char* line;
    const char* error;
  } kCases[] = {
      {"C1: TGLCylinder", "Alignment = caMiddle", "C1.Alignment: unknown value 'caMiddle'"},
      {"C1: TGLCylinder", "Parts = [cySides, cyLid]", "C1.Parts: unknown value 'cyLid'"},
      {"C1: TGLCylinder", "Parts = cySides", "C1.Parts: a set was expected"},
      {"B: TGLCube", "NormalDirection = ndSideways", "B.NormalDirection: unknown value 'ndSideways'"},
      {"D: TGLDummyCube", "ObjectsSorting = osSideways", "D.ObjectsSorting: unknown value 'osSideways'"},
      {"D: TGLDummyCube", "ObjectsSorting = [osNone]", "D.ObjectsSorting: unknown value '[osNone]'"},
      {"D: TGLDummyCube", "VisibilityCulling = 3", "D.VisibilityCulling: unknown value '3'"},
      {"D: TGLDummyCube", "CamInvarianceMode = cimAll", "D.CamInvarianceMode: unknown value 'cimAll'"},
      {"L: TGLLightSource", "LightStyle = lsLaser", "L.LightStyle: unknown value 'lsLaser'"},
      {"L: TGLLightSource", "LightStyle = 'lsSpot'", "L.LightStyle: unknown value 'lsSpot'"},
      {"C1: TGLCylinder", "Material.BlendingMode = bmSometimes",
       "C1.Material.BlendingMode: unknown value 'bmSometimes'"},
      {"C1: TGLCylinder", "Material.MaterialOptions = [moShiny]",
       "C1.Material.MaterialOptions: unknown value 'moShiny'"},
      {"C1: TGLCylinder", "Material.FrontProperties.PolygonMode = (1, 2)",
       "C1.Material.FrontProperties.PolygonMode: unknown value '(1, 2)'"},
      {"T: TGLSpaceText", "Font.Style = [fsBold, fsHeavy]", "T.Font.Style: unknown value 'fsHeavy'"},
      {"T: TGLSpaceText", "Adjust.Horz = haMiddle", "T.Adjust.Horz: unknown value 'haMiddle'"},
      // Settings kept nowhere are still checked.
      {"T: TGLTree", "Depth = 'deep'", "T.Depth: a number was expected, found 'deep'"},
      {"T: TGLTree", "CentralLeader = 1", "T.CentralLeader: True or False was expected, found '1'"},
      {"L: TGLLightSource", "SpotCutOff = 120", "L.SpotCutOff: 0 to 90 or 180 was expected, found 120"},
  };
  // Each line is loaded in an object of its own inside a scene of its own, so no earlier case can
  // affect the next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    try {
      test_support::LoadSceneText(std::string("object GLScene1: TGLScene\n object ") + c.object + "\n " + c.line +
                                   "\n end\nend");
      ADD_FAILURE() << "no error";
    } catch (const DefinitionError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

// The tree's load-time step reseeds the shared generator with its Seed (0 in
// the program); a scene without a tree leaves the generator alone.
TEST(SceneLoading, TreeReseedsTheSharedGeneratorWithItsSeed) {
  // Seeds the shared generator with 12345 and draws 7 values. A scene without a tree must leave
  // this state as it is, so the next draw must equal the eighth draw of a fresh generator seeded
  // with 12345.
  SharedRandom().seed(12345);
  SharedRandom().discard(7);
  test_support::LoadSceneText("object GLScene1: TGLScene\n object D: TGLDummyCube\n end\nend");
  std::mt19937 expected(12345);
  expected.discard(7);
  EXPECT_EQ(SharedRandom()(), expected());

  // After the program's scene loads, the next two draws must be the first two of a generator
  // seeded with 0. So loading takes no draws after the tree reseeds.
  test_support::LoadProgramScene();
  std::mt19937 seededWithZero(0);
  EXPECT_EQ(SharedRandom()(), seededWithZero());
  EXPECT_EQ(SharedRandom()(), seededWithZero());

  // The same holds for a seed of 42: the first draw after loading is the first draw of
  // mt19937(42).
  test_support::LoadSceneText("object GLScene1: TGLScene\n object T: TGLTree\n Seed = 42\n end\nend");
  std::mt19937 seededWith42(42);
  EXPECT_EQ(SharedRandom()(), seededWith42());
}

// ---- every declared property ----

// One stored line per declared property, each with a value other than the
// default, and the row it must read as: a new declaration without a line here
// fails the coverage check below.
struct StoredLine {
  // The object is given as "name: class". Lines with the same text share one object in the built
  // definition.
  const char* object;  // "name: class"
  const char* line;
  // An empty row marks a setting that is read and checked but kept nowhere, such as Font.Charset
  // or Depth. It has no declaration, so it is left out of both the value check and the coverage
  // check.
  stored_rows::StoredRow row;
};

// Built once and kept in a static. The short aliases name each class's table of stored
// declarations, which Row pairs with the object's name and the expected value.
const std::vector<StoredLine>& EveryDeclaredProperty() {
  using namespace stored_rows;
  using B = TGLBaseSceneObject::Stored;
  using D = TGLDummyCube::Stored;
  using C = TGLCylinder::Stored;
  using Cu = TGLCube::Stored;
  using S = TGLSprite::Stored;
  using X = TGLSpaceText::Stored;
  using Sp = TGLSphere::Stored;
  using L = TGLLightSource::Stored;
  using Ca = TGLCamera::Stored;
  using M = TGLMaterial::Stored;
  using T = TGLTexture::Stored;
  // The expected rows show how values are normalised when read. TurnAngle 370 reads as 10 and
  // RollAngle -190 as 170. Sphere Top 100 is clamped to 90 and Start -10 to 0. 'it''s' loses its
  // doubled quote. Each material option becomes one bit, as in 1 << moIgnoreFog.
  static const std::vector<StoredLine> lines = {
      {"D: TGLDummyCube", "Position.Coordinates = (1, 2, 3, 0)", Row("D", B::Position, Point(1, 2, 3))},
      {"D: TGLDummyCube", "Direction.Coordinates = (0, 0.6, 0.8)", Row("D", B::Direction, Dir(0, 0.6f, 0.8f))},
      {"D: TGLDummyCube", "Up.Coordinates = (0, 0.8, -0.6, 0)", Row("D", B::Up, Dir(0, 0.8f, -0.6f))},
      {"D: TGLDummyCube", "Scale.Coordinates = (2, 3, 4, 0)", Row("D", B::Scale, Dir(2, 3, 4))},
      {"D: TGLDummyCube", "PitchAngle = 30", Row("D", B::PitchAngle, 30)},
      {"D: TGLDummyCube", "TurnAngle = 370", Row("D", B::TurnAngle, 10)},
      {"D: TGLDummyCube", "RollAngle = -190", Row("D", B::RollAngle, 170)},
      {"D: TGLDummyCube", "Visible = False", Row("D", B::Visible, false)},
      {"D: TGLDummyCube", "ShowAxes = True", Row("D", B::ShowAxes, true)},
      {"D: TGLDummyCube", "ObjectsSorting = osRenderNearestFirst", Row("D", B::ObjectsSorting, osRenderNearestFirst)},
      {"D: TGLDummyCube", "VisibilityCulling = vcHierarchical", Row("D", B::VisibilityCulling, vcHierarchical)},
      {"D: TGLDummyCube", "CubeSize = 2", Row("D", D::CubeSize, 2)},
      {"D: TGLDummyCube", "VisibleAtRunTime = True", Row("D", D::VisibleAtRunTime, true)},
      {"D: TGLDummyCube", "Amalgamate = True", Row("D", D::Amalgamate, true)},
      {"D: TGLDummyCube", "CamInvarianceMode = cimPosition", Row("D", D::CamInvarianceMode, cimPosition)},

      {"C: TGLCylinder", "TopRadius = 1.5", Row("C", C::TopRadius, 1.5f)},
      {"C: TGLCylinder", "BottomRadius = 2.5", Row("C", C::BottomRadius, 2.5f)},
      {"C: TGLCylinder", "Height = 3", Row("C", C::Height, 3)},
      {"C: TGLCylinder", "Slices = 7", Row("C", C::Slices, 7)},
      {"C: TGLCylinder", "Stacks = 3", Row("C", C::Stacks, 3)},
      {"C: TGLCylinder", "Loops = 2", Row("C", C::Loops, 2)},
      {"C: TGLCylinder", "Parts = [cySides, cyTop]", Row("C", C::Parts, cySides | cyTop)},
      {"C: TGLCylinder", "Alignment = caBottom", Row("C", C::Alignment, caBottom)},
      {"C: TGLCylinder", "Normals = nsFlat", Row("C", C::Normals, nsFlat)},
      {"C: TGLCylinder", "NormalDirection = ndInside", Row("C", C::NormalDirection, ndInside)},

      {"C: TGLCylinder", "Material.BlendingMode = bmAdditive", Row("C", M::BlendingMode, bmAdditive)},
      {"C: TGLCylinder", "Material.FaceCulling = fcNoCull", Row("C", M::FaceCulling, fcNoCull)},
      {"C: TGLCylinder", "Material.MaterialOptions = [moIgnoreFog, moNoLighting]",
       Row("C", M::MaterialOptions, TMaterialOptions((1u << moIgnoreFog) | (1u << moNoLighting)))},
      // The faces are separate: each value lands on its own side.
      {"C: TGLCylinder", "Material.FrontProperties.Ambient.Color = (0.1, 0.2, 0.3, 0.4)",
       Row("C", M::FrontAmbient, {0.1f, 0.2f, 0.3f, 0.4f})},
      {"C: TGLCylinder", "Material.FrontProperties.Diffuse.Color = (0.5, 0.6, 0.7, 0.8)",
       Row("C", M::FrontDiffuse, {0.5f, 0.6f, 0.7f, 0.8f})},
      {"C: TGLCylinder", "Material.FrontProperties.Emission.Color = (0, 0, 1, 1)",
       Row("C", M::FrontEmission, {0, 0, 1, 1})},
      {"C: TGLCylinder", "Material.FrontProperties.Specular.Color = (1, 0, 0, 1)",
       Row("C", M::FrontSpecular, {1, 0, 0, 1})},
      {"C: TGLCylinder", "Material.FrontProperties.Shininess = 64", Row("C", M::FrontShininess, 64)},
      {"C: TGLCylinder", "Material.FrontProperties.PolygonMode = pmLines", Row("C", M::FrontPolygonMode, pmLines)},
      {"C: TGLCylinder", "Material.BackProperties.Ambient.Color = (0.4, 0.3, 0.2, 0.1)",
       Row("C", M::BackAmbient, {0.4f, 0.3f, 0.2f, 0.1f})},
      {"C: TGLCylinder", "Material.BackProperties.Diffuse.Color = (0.7, 0.7, 0.7, 1)",
       Row("C", M::BackDiffuse, {0.7f, 0.7f, 0.7f, 1})},
      {"C: TGLCylinder", "Material.BackProperties.Emission.Color = (0, 1, 0, 1)",
       Row("C", M::BackEmission, {0, 1, 0, 1})},
      {"C: TGLCylinder", "Material.BackProperties.Specular.Color = (0, 0, 1, 1)",
       Row("C", M::BackSpecular, {0, 0, 1, 1})},
      {"C: TGLCylinder", "Material.BackProperties.Shininess = 128", Row("C", M::BackShininess, 128)},
      {"C: TGLCylinder", "Material.BackProperties.PolygonMode = pmPoints", Row("C", M::BackPolygonMode, pmPoints)},
      {"C: TGLCylinder", "Material.Texture.Image.Picture.Data = @FeltPanel",
       Row("C", T::Image, PictureRecord{"FeltPanel", 354, 290})},
      {"C: TGLCylinder", "Material.Texture.ImageAlpha = tiaOpaque", Row("C", T::ImageAlpha, tiaOpaque)},
      {"C: TGLCylinder", "Material.Texture.ImageBrightness = 5", Row("C", T::ImageBrightness, 5)},
      {"C: TGLCylinder", "Material.Texture.ImageGamma = 2.2", Row("C", T::ImageGamma, 2.2f)},
      {"C: TGLCylinder", "Material.Texture.MagFilter = maNearest", Row("C", T::MagFilter, maNearest)},
      {"C: TGLCylinder", "Material.Texture.MinFilter = miNearest", Row("C", T::MinFilter, miNearest)},
      {"C: TGLCylinder", "Material.Texture.TextureMode = tmBlend", Row("C", T::TextureMode, tmBlend)},
      {"C: TGLCylinder", "Material.Texture.TextureWrap = twVertical", Row("C", T::TextureWrap, twVertical)},
      {"C: TGLCylinder", "Material.Texture.TextureFormat = tfRGB", Row("C", T::TextureFormat, tfRGB)},
      {"C: TGLCylinder", "Material.Texture.Compression = tcNone", Row("C", T::Compression, tcNone)},
      {"C: TGLCylinder", "Material.Texture.FilteringQuality = tfAnisotropic",
       Row("C", T::FilteringQuality, tfAnisotropic)},
      {"C: TGLCylinder", "Material.Texture.MappingMode = tmmSphere", Row("C", T::MappingMode, tmmSphere)},
      {"C: TGLCylinder", "Material.Texture.EnvColor.Color = (0, 0.502, 1, 1)",
       Row("C", T::EnvColor, {0, 0.502f, 1, 1})},
      {"C: TGLCylinder", "Material.Texture.Disabled = False", Row("C", T::Disabled, false)},
      {"C: TGLCylinder", "Material.Texture.NormalMapScale = 0.2", Row("C", T::NormalMapScale, 0.2f)},

      // The whole size, and each side on its own.
      {"B: TGLCube", "CubeSize = (1, 2, 3)", Row("B", Cu::CubeSize, Dir(1, 2, 3))},
      {"B: TGLCube", "Parts = []", Row("B", Cu::Parts, 0u)},
      {"B: TGLCube", "NormalDirection = ndInside", Row("B", Cu::NormalDirection, ndInside)},
      {"B2: TGLCube", "CubeWidth = 4", Row("B2", Cu::CubeWidth, 4)},
      {"B2: TGLCube", "CubeHeight = 5", Row("B2", Cu::CubeHeight, 5)},
      {"B2: TGLCube", "CubeDepth = 6", Row("B2", Cu::CubeDepth, 6)},

      {"S: TGLSprite", "Width = 3", Row("S", S::Width, 3)},
      {"S: TGLSprite", "Height = 4", Row("S", S::Height, 4)},
      {"S: TGLSprite", "Rotation = 30", Row("S", S::Rotation, 30)},
      {"S: TGLSprite", "AlphaChannel = 0.5", Row("S", S::AlphaChannel, 0.5f)},
      {"S: TGLSprite", "NoZWrite = True", Row("S", S::NoZWrite, true)},
      {"S: TGLSprite", "MirrorU = True", Row("S", S::MirrorU, true)},
      {"S: TGLSprite", "MirrorV = True", Row("S", S::MirrorV, true)},

      {"X: TGLSpaceText", "Text = 'it''s'", Row("X", X::Text, "it's")},
      {"X: TGLSpaceText", "Font.Name = 'Verdana'", Row("X", X::FontName, "Verdana")},
      {"X: TGLSpaceText", "Font.Style = [fsBold, fsItalic]", Row("X", X::FontStyle, fsBold | fsItalic)},
      {"X: TGLSpaceText", "Font.Charset = GREEK_CHARSET", {}},
      {"X: TGLSpaceText", "Extrusion = 0.3", Row("X", X::Extrusion, 0.3f)},
      {"X: TGLSpaceText", "AllowedDeviation = 0.01", Row("X", X::AllowedDeviation, 0.01f)},
      {"X: TGLSpaceText", "CharacterRange = stcrNumbers", Row("X", X::CharacterRange, stcrNumbers)},
      {"X: TGLSpaceText", "Adjust.Horz = haCenter", Row("X", X::AdjustHorz, haCenter)},
      {"X: TGLSpaceText", "Adjust.Vert = vaTop", Row("X", X::AdjustVert, vaTop)},
      {"X: TGLSpaceText", "AspectRatio = 2", Row("X", X::AspectRatio, 2)},
      {"X: TGLSpaceText", "Oblique = 10", Row("X", X::Oblique, 10)},
      {"X: TGLSpaceText", "TextHeight = 1.5", Row("X", X::TextHeight, 1.5f)},

      {"Sp: TGLSphere", "Radius = 0.4", Row("Sp", Sp::Radius, 0.4f)},
      {"Sp: TGLSphere", "Slices = 8", Row("Sp", Sp::Slices, 8)},
      {"Sp: TGLSphere", "Stacks = 9", Row("Sp", Sp::Stacks, 9)},
      {"Sp: TGLSphere", "Top = 100", Row("Sp", Sp::Top, 90)},
      {"Sp: TGLSphere", "Bottom = -80", Row("Sp", Sp::Bottom, -80)},
      {"Sp: TGLSphere", "Start = -10", Row("Sp", Sp::Start, 0)},
      {"Sp: TGLSphere", "Stop = 350", Row("Sp", Sp::Stop, 350)},

      {"Tr: TGLTree", "Seed = 42", Row("Tr", TGLTree::Stored::Seed, 42)},
      {"Tr: TGLTree", "Depth = 5", {}},

      {"L: TGLLightSource", "Ambient.Color = (1, 0.5, 0.25, 1)", Row("L", L::Ambient, {1, 0.5f, 0.25f, 1})},
      {"L: TGLLightSource", "Diffuse.Color = (0, 1, 0, 1)", Row("L", L::Diffuse, {0, 1, 0, 1})},
      {"L: TGLLightSource", "Specular.Color = (0.1, 0.2, 0.3, 0.4)", Row("L", L::Specular, {0.1f, 0.2f, 0.3f, 0.4f})},
      {"L: TGLLightSource", "LightStyle = lsOmni", Row("L", L::LightStyle, lsOmni)},
      {"L: TGLLightSource", "SpotCutOff = 30", Row("L", L::SpotCutOff, 30)},
      {"L: TGLLightSource", "SpotDirection.Coordinates = (0, 5, 5, 0)", Row("L", L::SpotDirection, Dir(0, 5, 5))},
      {"L: TGLLightSource", "SpotExponent = 2", Row("L", L::SpotExponent, 2)},
      {"L: TGLLightSource", "ConstAttenuation = 0.5", Row("L", L::ConstAttenuation, 0.5f)},
      {"L: TGLLightSource", "LinearAttenuation = 0.25", Row("L", L::LinearAttenuation, 0.25f)},
      {"L: TGLLightSource", "QuadraticAttenuation = 0.125", Row("L", L::QuadraticAttenuation, 0.125f)},
      {"L: TGLLightSource", "Shining = False", Row("L", L::Shining, false)},

      {"Cam: TGLCamera", "FocalLength = 90", Row("Cam", Ca::FocalLength, 90)},
      {"Cam: TGLCamera", "DepthOfView = 50", Row("Cam", Ca::DepthOfView, 50)},
      {"Cam: TGLCamera", "NearPlaneBias = 2", Row("Cam", Ca::NearPlaneBias, 2)},
      {"Cam: TGLCamera", "SceneScale = 3", Row("Cam", Ca::SceneScale, 3)},
      {"Cam: TGLCamera", "TargetObject = D", Row("Cam", Ca::TargetObject, "D")},
  };
  return lines;
}

// Builds one definition text holding each distinct object once, in order of first appearance. Each
// object's lines are in table order, so properties of one class are all read into the same object.
TEST(SceneLoading, EveryDeclaredPropertyIsReadAsStored) {
  const auto& lines = EveryDeclaredProperty();
  std::string text = "object GLScene1: TGLScene\n";
  std::vector<std::string> objects;
  for (const StoredLine& l : lines)
    if (std::find(objects.begin(), objects.end(), l.object) == objects.end()) objects.push_back(l.object);
  for (const std::string& object : objects) {
    text += " object " + object + "\n";
    for (const StoredLine& l : lines)
      if (object == l.object) text += "  " + std::string(l.line) + "\n";
    text += " end\n";
  }
  text += "end\n";
  // Errors that are reported rather than thrown, such as a picture that cannot be read, are caught
  // here. None may occur, so the FeltPanel record must read cleanly.
  ReportedErrors errors;
  const auto scene = test_support::LoadSceneText(text);
  EXPECT_TRUE(errors.messages.empty());

  std::vector<stored_rows::StoredRow> rows;
  // Only rows with a declaration are checked. The empty rows of settings kept nowhere are dropped
  // here.
  for (const StoredLine& l : lines)
    if (l.row.declaration) rows.push_back(l.row);
  for (const std::string& object : objects) {
    // The object's name is the part of "name: class" before the colon.
    TGLBaseSceneObject* o = scene->FindObject(object.substr(0, object.find(':')));
    ASSERT_NE(o, nullptr) << object;
    // Each object is checked against the whole list of rows.
    stored_rows::ExpectEveryStoredValue(*o, rows);
  }
  // Loading linked the camera to its target by the stored name.
  EXPECT_EQ(dynamic_cast<TGLCamera&>(*scene->FindObject("Cam")).TargetObject(), scene->FindObject("D"));

  // Every declaration has its line: a new property comes with its row.
  auto covered = [&](const auto& p) {
    // A declaration counts as covered only if some row points at that very declaration. Its
    // address is compared, not its value.
    const bool found =
        std::any_of(rows.begin(), rows.end(), [&](const stored_rows::StoredRow& r) { return r.declaration == &p; });
    EXPECT_TRUE(found) << stored_rows::PathOf(p) << " has no line in EveryDeclaredProperty";
  };
  // Calls covered once for each declaration in every kAll list passed here. A class whose list is
  // not passed here escapes the coverage check.
  stored_rows::ForEachDeclared(covered, TGLBaseSceneObject::Stored::kAll, TGLDummyCube::Stored::kAll,
                               TGLCylinder::Stored::kAll, TGLCube::Stored::kAll, TGLSprite::Stored::kAll,
                               TGLSpaceText::Stored::kAll, TGLSphere::Stored::kAll, TGLTree::Stored::kAll,
                               TGLLightSource::Stored::kAll, TGLCamera::Stored::kAll, TGLMaterial::Stored::kAll,
                               TGLTexture::Stored::kAll);
}

// ---- lights ----

DefNode LightNode(const std::string& body) {
  // Wraps the body lines in one light object and parses them without loading, so each test can
  // feed a single property to LoadProperty.
  return ParseDefinition("object L: TGLLightSource\n" + body + "\nend\n");
}

// Each line is refused by LoadProperty with a DefinitionError. SpotCutOff must be 0 to 90 or
// exactly 180, so 120 and -1 fail. SpotExponent 129 is over its range. A colour needs four parts
// and a direction no more than four, so three parts and five parts both fail. A bare 1 is not a
// boolean.
TEST(LightProperties, ValuesOpenGLWouldRejectAreRefused) {
  for (const char* line : {"Ambient.Color = (1, 1, 1)", "Diffuse.Color = 1", "SpotCutOff = 120",
                           "SpotCutOff = -1", "SpotExponent = 129", "LightStyle = lsLaser",
                           "Shining = 1", "SpotDirection.Coordinates = (0, 0, -1, 0, 0)"}) {
    const DefNode node = LightNode(std::string("  ") + line);
    TGLLightSource l("L");
    const DefProperty& p = node.properties.at(0);
    // The empty resolver is enough, since no light property names a picture.
    EXPECT_THROW(LoadProperty(l, p.path, p.value, {}), DefinitionError) << line;
  }
  const DefNode unknown = LightNode("  Flicker = True");
  TGLLightSource l("L");
  // An unknown name is not an error at this level: LoadProperty returns false, leaving the
  // decision to its caller.
  EXPECT_FALSE(LoadProperty(l, unknown.properties[0].path, unknown.properties[0].value, {}));
}


// ---- Materials ----

TEST(MaterialProperties, UnknownPathsAreNotTakenBadValuesThrow) {
  // Paths here are relative to the material, without the "Material." prefix. Unknown paths return
  // false, and so does MaterialLibrary, which this reader does not take.
  TGLMaterial m;
  const auto none = scene::PictureResolver();
  EXPECT_FALSE(scene::LoadMaterialProperty(m, "Texture.Bogus", Number("1"), none, "obj"));
  EXPECT_FALSE(scene::LoadMaterialProperty(m, "FrontProperties.Colour", Number("1"), none, "obj"));
  EXPECT_FALSE(scene::LoadMaterialProperty(m, "MaterialLibrary", Ident("GLMaterialLibrary1"), none, "obj"));

  // Each value is the wrong kind or out of range for its path. A number where an enum belongs,
  // three colour parts, a shininess of 129, an unknown option and a number where a picture belongs
  // must all throw.
  const std::pair<const char*, DefValue> bad[] = {
      {"BlendingMode", Ident("bmSometimes")},
      {"BlendingMode", Number("1")},
      {"FrontProperties.Diffuse.Color", List({"1", "1", "1"})},
      {"FrontProperties.Shininess", Number("129")},
      {"MaterialOptions", Set({"moShiny"})},
      {"Texture.Image.Picture.Data", Number("0")},
  };
  for (const auto& [path, value] : bad) {
    try {
      scene::LoadMaterialProperty(m, path, value, none, "GLCylinder1");
      ADD_FAILURE() << path << " took a bad value";
    } catch (const scene::DefinitionError& e) {
      // The message names the object passed in and adds "Material." back, even though the path was
      // given without it.
      EXPECT_NE(std::string(e.what()).find("GLCylinder1.Material."), std::string::npos) << e.what();
    }
  }
}

// A picture that cannot be read is reported, not thrown. The property still counts as taken, and
// the texture's image stays empty.
TEST(MaterialProperties, PictureThatCannotBeReadIsReportedAndLeftEmpty) {
  ReportedErrors errors;
  TGLMaterial m;
  // The length byte claims a class name of 10 bytes, but only five follow, so the record ends
  // before its header does.
  const test_support::Bytes truncated = {10, 'T', 'J', 'P', 'E', 'G'};
  const scene::PictureResolver resolver = [&](const std::string& name) {
    // Any other name resolves to an empty record, which is how "Missing" reaches the loader.
    return name == "Broken" ? std::span<const unsigned char>(truncated) : std::span<const unsigned char>{};
  };
  EXPECT_TRUE(scene::LoadMaterialProperty(m, "Texture.Image.Picture.Data", Picture("Broken"), resolver, "panw"));
  EXPECT_TRUE(scene::LoadMaterialProperty(m, "Texture.Image.Picture.Data", Picture("Missing"), resolver, "katw"));
  // One report for each picture, in the order they were loaded. For the missing one, only the
  // object's name is checked.
  ASSERT_EQ(errors.messages.size(), 2u);
  EXPECT_NE(errors.messages[0].find("panw: Material.Texture.Image.Picture.Data: picture record is truncated"),
            std::string::npos)
      << errors.messages[0];
  EXPECT_NE(errors.messages[1].find("katw"), std::string::npos) << errors.messages[1];
  EXPECT_TRUE(m.Texture.Image().Empty());
}

// The materials of the program's window definition, by object.
// Each in an object of its own, so that the stored rows reach it as in the scene.
std::map<std::string, std::unique_ptr<TGLCustomSceneObject>> LoadProgramMaterials() {
  // Walks the whole definition tree depth first. Each property whose path starts with "Material."
  // is read into a material of its own, keyed by the node's name, with the 9-character prefix
  // removed.
  const scene::DefNode& form = test_support::ProgramForm();
  std::map<std::string, std::unique_ptr<TGLCustomSceneObject>> materials;
  std::function<void(const scene::DefNode&)> visit = [&](const scene::DefNode& node) {
    for (const scene::DefProperty& p : node.properties) {
      if (p.path.rfind("Material.", 0) != 0) continue;
      auto& m = materials[node.name];
      // The object is created only at the first material line, so nodes without material
      // properties never enter the map.
      if (!m) m = std::make_unique<TGLCustomSceneObject>(node.name);
      EXPECT_TRUE(scene::LoadMaterialProperty(m->GetMaterial(), p.path.substr(9), p.value, ProgramPictures(), node.name)) << node.name << " " << p.path;
    }
    for (const scene::DefNode& child : node.children) visit(child);
  };
  visit(form);
  return materials;
}

// The materials read this way must match the scene's own table. Nodes without material lines, such
// as Objects and GLTree1, must be absent, and the map must hold exactly the table's objects.
TEST(ProgramMaterials, ReadOnTheirOwnMatchTheScenesTable) {
  ReportedErrors errors;
  const auto materials = LoadProgramMaterials();
  EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
  EXPECT_EQ(materials.count("Objects"), 0u) << "the dummy cube has no material";
  EXPECT_EQ(materials.count("GLTree1"), 0u);
  const auto& rows = stored_rows::ProgramMaterials();
  EXPECT_EQ(materials.size(), stored_rows::ObjectsOf(rows).size());
  for (const std::string& name : stored_rows::ObjectsOf(rows)) {
    ASSERT_EQ(materials.count(name), 1u) << name;
    stored_rows::ExpectMaterial(*materials.at(name), rows);
  }
}

// ---- 3D text and camera ----

TEST(SpaceTextProperties, StoredPropertiesAreLoaded) {
  // A single object parsed alone and read straight into a TGLSpaceText. Every line, including
  // Font.Charset, Font.Color and Font.Height, must be taken even where its value is not checked
  // after.
  const scene::DefNode node = scene::ParseDefinition(
      "object GLSpaceText2: TGLSpaceText\n"
      "  Material.BlendingMode = bmModulate\n"
      "  Extrusion = 0.3\n"
      "  AllowedDeviation = 0.01\n"
      "  CharacterRange = stcrAlphaNum\n"
      "  Font.Charset = GREEK_CHARSET\n"
      "  Font.Color = clWindowText\n"
      "  Font.Height = -12\n"
      "  Font.Name = 'Verdana'\n"
      "  Font.Style = [fsBold, fsItalic]\n"
      "  Text = 'www.veltranolabs.com'\n"
      "end\n");
  TGLSpaceText t(node.name);
  for (const scene::DefProperty& p : node.properties) EXPECT_TRUE(scene::LoadProperty(t, p.path, p.value, {})) << p.path;
  EXPECT_EQ(t.Text(), "www.veltranolabs.com");
  EXPECT_EQ(t.Extrusion(), 0.3f);
  EXPECT_EQ(t.AllowedDeviation(), 0.01f);
  EXPECT_EQ(t.CharacterRange(), scene::stcrAlphaNum);
  EXPECT_EQ(t.Font().Name, "Verdana");
  EXPECT_EQ(t.Font().Style, scene::fsBold | scene::fsItalic);
  EXPECT_EQ(t.GetMaterial().BlendingMode(), scene::bmModulate);

  // Only the text is set, so the kind stays at DefValue's default.
  scene::DefValue number;
  number.text = "1";
  EXPECT_FALSE(scene::LoadProperty(t, "Font.Size2", number, {})) << "unknown properties must reach the base";
  scene::DefValue badRange;
  // stcrSome is not a character range, so a known property with an unknown value throws rather
  // than returning false.
  badRange.kind = scene::DefValue::Kind::Ident;
  badRange.text = "stcrSome";
  EXPECT_THROW(scene::LoadProperty(t, "CharacterRange", badRange, {}), scene::DefinitionError);
}

// Loading a single camera keeps its target only as a name. The object stays null until scene
// loading links names to objects, as the program scene test shows.
TEST(CameraSettings, TargetIsStoredByNameForTheLoader) {
  const DefNode node = ParseDefinition(
      "object C: TGLCamera\n  TargetObject = Objects\n  FocalLength = 90\n  Flavour = 3\nend\n");
  TGLCamera camera("C");
  EXPECT_TRUE(scene::LoadProperty(camera, node.properties[0].path, node.properties[0].value, {}));
  EXPECT_EQ(camera.TargetObjectName(), "Objects");
  EXPECT_EQ(camera.TargetObject(), nullptr);
  EXPECT_TRUE(scene::LoadProperty(camera, node.properties[1].path, node.properties[1].value, {}));
  EXPECT_EQ(camera.FocalLength(), 90);
  // Flavour is no camera property, so LoadProperty returns false rather than throwing.
  EXPECT_FALSE(scene::LoadProperty(camera, node.properties[2].path, node.properties[2].value, {}));

  // A quoted target is a string, not a name, and is refused.
  const DefNode quoted = ParseDefinition("object C: TGLCamera\n  TargetObject = 'Objects'\nend\n");
  EXPECT_THROW(scene::LoadProperty(camera, "TargetObject", quoted.properties[0].value, {}), DefinitionError);
}

// ---- the view's stored settings ----

TEST(ViewSettings, EachStoredSettingIsReadAndBadOnesAreNamed) {
  // LoadViewSettings takes this whole node without an error, including Left and Camera = Nowhere.
  const DefNode view = ParseDefinition(R"(object V: TGLSceneViewer
  Left = 4
  Camera = Nowhere
  Buffer.BackgroundColor = clGreen
  Buffer.AmbientColor.Color = (0.5, 0.25, 0.125, 0.75)
  Buffer.ColorDepth = cd24bits
  Buffer.FogEnvironment.FogStart = -4
  Buffer.FogEnvironment.FogEnd = 1000
  Buffer.FogEnvironment.FogDistance = fdEyeRadial
  FieldOfView = 90
end)");
  TGLSceneBuffer buffer;
  LoadViewSettings(view, buffer);
  // clGreen reads as a green channel of 128 out of 255, with full alpha.
  EXPECT_EQ(buffer.BackgroundColor(), (TColor4f{0, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(buffer.AmbientColor(), (TColor4f{0.5f, 0.25f, 0.125f, 0.75f}));
  EXPECT_EQ(buffer.ColorDepth(), cd24bits);

  // clWindowText is refused as a background colour here, though the space text test above takes it
  // as Font.Color. Each entry's mention is matched as a substring.
  const struct {
    const char* line;
    const char* mention;
  } kBad[] = {
      {"Buffer.BackgroundColor = clChartreuse", "V.Buffer.BackgroundColor: unknown value 'clChartreuse'"},
      {"Buffer.BackgroundColor = clWindowText", "V.Buffer.BackgroundColor: unknown value 'clWindowText'"},
      {"Buffer.AmbientColor.Color = (1, 1, 1)", "AmbientColor"},
      {"Buffer.ColorDepth = cd12bits", "V.Buffer.ColorDepth: unknown value 'cd12bits'"},
      {"Buffer.ColorDepth = 'cd8bits'", "V.Buffer.ColorDepth: unknown value 'cd8bits'"},
      {"Buffer.Wobble = 3", "Buffer.Wobble"},
      {"FieldOfView = wide", "FieldOfView"},
      // Fog stays off, but its stored settings are read like every other.
      {"Buffer.FogEnvironment.FogStart = near", "V.Buffer.FogEnvironment.FogStart: a number was expected"},
      {"Buffer.FogEnvironment.FogEnd = 'far'", "V.Buffer.FogEnvironment.FogEnd: a number was expected"},
      {"Buffer.FogEnvironment.FogDistance = fdEyeOval",
       "V.Buffer.FogEnvironment.FogDistance: unknown value 'fdEyeOval'"},
      {"Buffer.FogEnvironment.FogDistance = 2", "V.Buffer.FogEnvironment.FogDistance: unknown value '2'"},
      {"Buffer.FogEnvironment.FogThickness = 3", "Buffer.FogEnvironment.FogThickness"},
  };
  // Each bad line is loaded alone into the buffer that already holds the good settings. Any
  // std::exception is caught, and its message must contain the mention.
  for (const auto& bad : kBad) {
    SCOPED_TRACE(bad.line);
    const DefNode node = ParseDefinition(std::string("object V: TGLSceneViewer\n") + bad.line + "\nend\n");
    try {
      LoadViewSettings(node, buffer);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(bad.mention), std::string::npos) << e.what();
    }
  }
}

}  // namespace
