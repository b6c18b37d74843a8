// Every object of the program's scene as its window definition stores it:
// placement, visibility, kind parameters, material, lights and camera, typed
// here from the layout the demo is drawn to and compared with the scene loaded
// from app/Unit1.dfm by the program's own loader. A typo in the definition
// that moves a reel, resizes a panel or swaps a picture fails here by name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Material.h"
#include "scene/graph/Scene.h"
#include "scene/image/PictureData.h"
#include "scene/objects/Cube.h"
#include "scene/objects/Cylinder.h"
#include "scene/objects/DummyCube.h"
#include "scene/objects/SpaceText.h"
#include "scene/objects/Sphere.h"
#include "scene/objects/Sprite.h"
#include "scene/objects/Tree.h"
#include "tests/scene/loader/StoredRows.h"
#include "tests/support/SceneFixture.h"

using namespace scene;

namespace {

struct V3 {
  float x, y, z;
};

// Stored values have 7 significant digits; a typo changes one of them.
constexpr float kTol = 1e-6f;

void ExpectV3(const char* what, const TVector4f& got, const V3& want) {
  EXPECT_NEAR(got.x, want.x, kTol) << what << ".x";
  EXPECT_NEAR(got.y, want.y, kTol) << what << ".y";
  EXPECT_NEAR(got.z, want.z, kTol) << what << ".z";
}

void ExpectColor(const char* what, const TColor4f& got, const TColor4f& want) {
  EXPECT_NEAR(got.r, want.r, kTol) << what << ".r";
  EXPECT_NEAR(got.g, want.g, kTol) << what << ".g";
  EXPECT_NEAR(got.b, want.b, kTol) << what << ".b";
  EXPECT_NEAR(got.a, want.a, kTol) << what << ".a";
}

class StoredScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scene_ = scene_fixture::LoadProgramScene().release(); }
  static void TearDownTestSuite() {
    delete scene_;
    scene_ = nullptr;
  }
  template <typename T = TGLBaseSceneObject>
  static T* Get(const std::string& name) {
    auto* o = dynamic_cast<T*>(scene_->FindObject(name));
    EXPECT_NE(o, nullptr) << name << " missing or of another kind";
    return o;
  }
  static TGLScene* scene_;
};
TGLScene* StoredScene::scene_ = nullptr;

constexpr V3 kDefaultDir{0, 0, 1}, kDefaultUp{0, 1, 0}, kUnitScale{1, 1, 1};

// Reels stand along X of Objects: Up along +X, Direction toward the viewer; 2 and 3
// are tilted 0.068 degrees toward +Y.
constexpr V3 kReelUp{1, 0, 0}, kTiltedReelUp{0.9999993f, 0.001194790f, 0};

TEST_F(StoredScene, EveryPlacementAsStored) {
  const struct {
    const char* name;
    V3 position, direction, up, scale;
    bool visible;
    float pitch, turn;
  } kPlacements[] = {
      {"Objects", {0, -2, -1}, {0.2164396f, 0, 0.9762960f}, kDefaultUp, {1.1f, 1.2f, 1.1f}, true, 0, 12.5f},
      {"GLCylinder1", {-2.4f, 0.5f, 2}, kDefaultDir, kReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder2", {-1.8f, 0.5f, 2}, kDefaultDir, kTiltedReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder3", {-1.2f, 0.5f, 2}, kDefaultDir, kTiltedReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder4", {-0.6f, 0.5f, 2}, kDefaultDir, kReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder5", {0, 0.5f, 2}, kDefaultDir, kReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder6", {0.6f, 0.5f, 2}, kDefaultDir, kReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder7", {1.2f, 0.5f, 2}, kDefaultDir, kReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder8", {1.8f, 0.5f, 2}, kDefaultDir, kReelUp, kUnitScale, true, 0, 0},
      {"GLCylinder9", {2.4f, 0.5f, 2}, kDefaultDir, kReelUp, kUnitScale, true, 0, 0},
      {"panw", {0, 2.6f, 1}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
      {"katw", {0, -1.6f, 1.5f}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
      {"pisw", {0, 0.3f, -1}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
      {"GLTree1", {3.2f, 0, 3}, {0, 0.9899495f, 0.1414213f}, {0, 0.1414213f, -0.9899495f}, kUnitScale, false, 0, 0},
      {"GLSpaceText1", {-2, -1.8f, 2}, {0, 0.5f, 0.8660254f}, {0, 0.8660254f, -0.5f}, {0.5f, 0.5f, 0.5f}, false, 30, 0},
      {"GLSpaceText2", {-4, 3, 2}, {0, 0.3420201f, 0.9396926f}, {0, 0.9396927f, -0.3420200f}, {0.3f, 0.4f, 0.5f}, true,
       20, 0},
      {"GLSphere1", {-2.5f, -0.8f, 3.6f}, kDefaultDir, kDefaultUp, kUnitScale, false, 0, 0},
      {"GLSprite1", {3, 3, 0}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
      {"GLLightSource1", {0, 10, 5}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
      {"GLLightSource2", {-3, 2, 5}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
      {"GLCamera1", {2, 1.2f, 9}, {0, 0, -1}, kDefaultUp, kUnitScale, true, 0, 0},
  };
  for (const auto& p : kPlacements) {
    SCOPED_TRACE(p.name);
    TGLBaseSceneObject* o = Get(p.name);
    if (!o) continue;
    ExpectV3("Position", o->Position(), p.position);
    EXPECT_EQ(o->Position().w, 1);
    ExpectV3("Direction", o->Direction(), p.direction);
    ExpectV3("Up", o->Up(), p.up);
    ExpectV3("Scale", o->Scale(), p.scale);
    EXPECT_EQ(o->Visible(), p.visible);
    // Stored angles are bookkeeping only: the stored vectors hold the orientation.
    EXPECT_EQ(o->PitchAngle(), p.pitch);
    EXPECT_EQ(o->TurnAngle(), p.turn);
    EXPECT_EQ(o->RollAngle(), 0);
    EXPECT_EQ(o->ShowAxes(), std::string(p.name) == "GLSprite1");
  }
  // The hidden sphere's Direction is stored with a negative zero.
  if (auto* sphere = Get("GLSphere1")) {
    EXPECT_TRUE(std::signbit(sphere->Direction().y));
  }
}

TEST_F(StoredScene, EveryOrderingAndCullingSetting) {
  for (int k = 1; k <= 9; ++k) {
    const std::string name = "GLCylinder" + std::to_string(k);
    // Reels 2 and 3 leave culling to their parent; the others store vcNone.
    const TGLVisibilityCulling want = (k == 2 || k == 3) ? vcInherited : vcNone;
    if (auto* o = Get(name)) {
      EXPECT_EQ(o->VisibilityCulling(), want) << name;
      EXPECT_EQ(o->ObjectsSorting(), osInherited) << name;
    }
  }
  for (const char* name : {"GLSpaceText1", "GLSpaceText2"})
    if (auto* o = Get(name)) {
      EXPECT_EQ(o->ObjectsSorting(), osNone) << name;
      EXPECT_EQ(o->VisibilityCulling(), vcObjectBased) << name;
    }
  for (const char* name : {"Objects", "panw", "katw", "pisw", "GLTree1", "GLSphere1", "GLSprite1"})
    if (auto* o = Get(name)) {
      EXPECT_EQ(o->ObjectsSorting(), osInherited) << name;
      EXPECT_EQ(o->VisibilityCulling(), vcInherited) << name;
    }
}

TEST_F(StoredScene, EveryKindParameter) {
  for (int k = 1; k <= 9; ++k) {
    const std::string name = "GLCylinder" + std::to_string(k);
    SCOPED_TRACE(name);
    auto* reel = Get<TGLCylinder>(name);
    if (!reel) continue;
    EXPECT_EQ(reel->TopRadius(), 2);
    EXPECT_EQ(reel->BottomRadius(), 2);
    EXPECT_EQ(reel->Height(), 0.5f);
    EXPECT_EQ(reel->Slices(), 50);
    EXPECT_EQ(reel->Stacks(), (k == 2 || k == 3) ? 4 : 5);
    EXPECT_EQ(reel->Loops(), 1);
    EXPECT_EQ(reel->Parts(), cySides | cyTop | cyBottom);
    EXPECT_EQ(reel->Alignment(), caCenter);
    EXPECT_EQ(reel->Normals(), nsSmooth);
    EXPECT_EQ(reel->NormalDirection(), ndOutside);
  }
  const struct {
    const char* name;
    V3 size;
  } kPanels[] = {{"panw", {6, 0.05f, 3.7f}}, {"katw", {6, 0.05f, 3.7f}}, {"pisw", {6, 4.8f, 0.1f}}};
  for (const auto& p : kPanels)
    if (auto* cube = Get<TGLCube>(p.name)) {
      EXPECT_NEAR(cube->CubeWidth(), p.size.x, kTol) << p.name;
      EXPECT_NEAR(cube->CubeHeight(), p.size.y, kTol) << p.name;
      EXPECT_NEAR(cube->CubeDepth(), p.size.z, kTol) << p.name;
      EXPECT_EQ(cube->Parts(), cpTop | cpBottom | cpFront | cpBack | cpLeft | cpRight) << p.name;
      EXPECT_EQ(cube->NormalDirection(), ndOutside) << p.name;
    }
  if (auto* objects = Get<TGLDummyCube>("Objects")) {
    EXPECT_EQ(objects->CubeSize(), 1);
    EXPECT_FALSE(objects->VisibleAtRunTime());
    EXPECT_FALSE(objects->Amalgamate());
    EXPECT_EQ(objects->CamInvarianceMode(), cimNone);
  }
  if (auto* sprite = Get<TGLSprite>("GLSprite1")) {
    EXPECT_EQ(sprite->Width(), 2);
    EXPECT_EQ(sprite->Height(), 1);
    EXPECT_EQ(sprite->Rotation(), 0);
    EXPECT_EQ(sprite->AlphaChannel(), 1);
    EXPECT_FALSE(sprite->NoZWrite());
    EXPECT_FALSE(sprite->MirrorU());
    EXPECT_FALSE(sprite->MirrorV());
  }
  const struct {
    const char* name;
    const char* text;
    float extrusion;
  } kTexts[] = {{"GLSpaceText1", "QUARLEN 3D Demo", 0.4f}, {"GLSpaceText2", "www.veltranolabs.com", 0.3f}};
  for (const auto& t : kTexts)
    if (auto* text = Get<TGLSpaceText>(t.name)) {
      SCOPED_TRACE(t.name);
      EXPECT_EQ(text->Text(), t.text);
      EXPECT_EQ(text->Font().Name, "Verdana");
      EXPECT_NEAR(text->Extrusion(), t.extrusion, kTol);
      EXPECT_EQ(text->AllowedDeviation(), 0);
      EXPECT_EQ(text->CharacterRange(), stcrAll);
      EXPECT_EQ(text->AspectRatio(), 0);
      EXPECT_EQ(text->Oblique(), 0);
      EXPECT_EQ(text->TextHeight(), 0);
    }
  if (auto* sphere = Get<TGLSphere>("GLSphere1")) {
    EXPECT_NEAR(sphere->Radius(), 0.4f, kTol);
    EXPECT_EQ(sphere->Slices(), 16);
    EXPECT_EQ(sphere->Stacks(), 16);
  }
  if (auto* tree = Get<TGLTree>("GLTree1")) {
    EXPECT_EQ(tree->Seed(), 0);
  }
}

TEST_F(StoredScene, EveryMaterial) {
  const auto& rows = stored_rows::ProgramMaterials();
  EXPECT_EQ(stored_rows::ObjectsOf(rows).size(), 16u);
  for (const std::string& name : stored_rows::ObjectsOf(rows))
    if (auto* o = Get<TGLCustomSceneObject>(name)) stored_rows::ExpectMaterial(name, o->GetMaterial(), rows);
  // The tree stores no material setting.
  if (auto* tree = Get<TGLCustomSceneObject>("GLTree1")) stored_rows::ExpectMaterial("GLTree1", tree->GetMaterial(), rows);
  // Blended for the drawing order: the two tilted reels and the hidden title.
  for (const char* name : {"GLCylinder2", "GLCylinder3", "GLSpaceText1"})
    if (auto* o = Get<TGLCustomSceneObject>(name)) {
      EXPECT_TRUE(o->GetMaterial().IsBlended()) << name;
    }
}

TEST_F(StoredScene, LightsAndCamera) {
  const struct {
    const char* name;
    int slot;
    TColor4f ambient, diffuse;
    V3 spotDirection;
    bool shining;
  } kLights[] = {
      {"GLLightSource1", 0, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 5, 5}, true},
      {"GLLightSource2", 1, {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, -1}, false},
  };
  for (const auto& l : kLights) {
    SCOPED_TRACE(l.name);
    auto* light = Get<TGLLightSource>(l.name);
    if (!light) continue;
    EXPECT_EQ(scene_->LightSlot(l.slot), light);
    ExpectColor("Ambient", light->Ambient(), l.ambient);
    ExpectColor("Diffuse", light->Diffuse(), l.diffuse);
    ExpectColor("Specular", light->Specular(), {0, 0, 0, 1});
    EXPECT_EQ(light->LightStyle(), lsSpot);
    EXPECT_EQ(light->SpotCutOff(), 180);
    ExpectV3("SpotDirection", light->SpotDirection(), l.spotDirection);
    EXPECT_EQ(light->SpotExponent(), 0);
    EXPECT_EQ(light->ConstAttenuation(), 1);
    EXPECT_EQ(light->LinearAttenuation(), 0);
    EXPECT_EQ(light->QuadraticAttenuation(), 0);
    EXPECT_EQ(light->Shining(), l.shining);
  }
  if (auto* camera = Get<TGLCamera>("GLCamera1")) {
    EXPECT_EQ(camera->FocalLength(), 90);
    EXPECT_EQ(camera->DepthOfView(), 100);
    EXPECT_EQ(camera->NearPlaneBias(), 1);
    EXPECT_EQ(camera->SceneScale(), 1);
    EXPECT_EQ(camera->TargetObject(), scene_->FindObject("Objects"));
    EXPECT_EQ(camera->Parent(), scene_->CameraRoot());
  }
}

}  // namespace
