// Every object of the program's scene as its window definition stores it:
// placement, visibility, kind parameters, material, lights and camera, typed
// here from the layout the demo is drawn to, row by row against the
// properties' declarations, and compared with the scene loaded from
// app/Unit1.dfm by the program's own loader. Every declared value of every
// object is checked: a row's value where there is a row, the kind's default
// everywhere else. A typo in the definition that moves a reel, resizes a
// panel or swaps a picture fails here by name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Material.h"
#include "scene/graph/Scene.h"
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
using stored_rows::Row;
using stored_rows::StoredRow;

namespace {

using Base = TGLBaseSceneObject::Stored;

struct V3 {
  float x, y, z;
};

constexpr V3 kDefaultDir{0, 0, 1}, kDefaultUp{0, 1, 0}, kUnitScale{1, 1, 1};
// Reels stand along X of Objects: Up along +X, Direction toward the viewer; 2 and 3
// are tilted 0.068 degrees toward +Y.
constexpr V3 kReelUp{1, 0, 0}, kTiltedReelUp{0.9999993f, 0.001194790f, 0};

// Every stored value of the program's scene that is not its kind's default
// (rows for a default value are allowed, and used where they say something).
const std::vector<StoredRow>& ProgramScene() {
  static const std::vector<StoredRow> rows = [] {
    std::vector<StoredRow> r = stored_rows::ProgramMaterials();
    // Placements. Stored angles are bookkeeping only: the stored vectors hold the orientation.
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
        {"GLSpaceText1", {-2, -1.8f, 2}, {0, 0.5f, 0.8660254f}, {0, 0.8660254f, -0.5f}, {0.5f, 0.5f, 0.5f}, false, 30,
         0},
        {"GLSpaceText2", {-4, 3, 2}, {0, 0.3420201f, 0.9396926f}, {0, 0.9396927f, -0.3420200f}, {0.3f, 0.4f, 0.5f},
         true, 20, 0},
        {"GLSphere1", {-2.5f, -0.8f, 3.6f}, kDefaultDir, kDefaultUp, kUnitScale, false, 0, 0},
        {"GLSprite1", {3, 3, 0}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
        {"GLLightSource1", {0, 10, 5}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
        {"GLLightSource2", {-3, 2, 5}, kDefaultDir, kDefaultUp, kUnitScale, true, 0, 0},
        {"GLCamera1", {2, 1.2f, 9}, {0, 0, -1}, kDefaultUp, kUnitScale, true, 0, 0},
    };
    for (const auto& p : kPlacements) {
      // Loading ends with every Position's w at 1.
      r.push_back(Row(p.name, Base::Position, {p.position.x, p.position.y, p.position.z, 1}));
      r.push_back(Row(p.name, Base::Direction, Dir(p.direction.x, p.direction.y, p.direction.z)));
      r.push_back(Row(p.name, Base::Up, Dir(p.up.x, p.up.y, p.up.z)));
      r.push_back(Row(p.name, Base::Scale, Dir(p.scale.x, p.scale.y, p.scale.z)));
      r.push_back(Row(p.name, Base::Visible, p.visible));
      r.push_back(Row(p.name, Base::PitchAngle, p.pitch));
      r.push_back(Row(p.name, Base::TurnAngle, p.turn));
    }
    r.push_back(Row("GLSprite1", Base::ShowAxes, true));
    // Reels 2 and 3 leave culling to their parent; the others store vcNone.
    for (int k = 1; k <= 9; ++k) {
      const std::string reel = "GLCylinder" + std::to_string(k);
      using C = TGLCylinder::Stored;
      if (k != 2 && k != 3) r.push_back(Row(reel, Base::VisibilityCulling, vcNone));
      r.push_back(Row(reel, C::TopRadius, 2));
      r.push_back(Row(reel, C::BottomRadius, 2));
      r.push_back(Row(reel, C::Height, 0.5f));
      r.push_back(Row(reel, C::Slices, 50));
      r.push_back(Row(reel, C::Stacks, (k == 2 || k == 3) ? 4 : 5));
    }
    using Cube = TGLCube::Stored;
    r.push_back(Row("panw", Cube::CubeSize, {6, 0.05f, 3.7f, 0}));
    r.push_back(Row("katw", Cube::CubeSize, {6, 0.05f, 3.7f, 0}));
    r.push_back(Row("pisw", Cube::CubeSize, {6, 4.8f, 0.1f, 0}));
    using Text = TGLSpaceText::Stored;
    for (const char* text : {"GLSpaceText1", "GLSpaceText2"}) {
      r.push_back(Row(text, Base::ObjectsSorting, osNone));
      r.push_back(Row(text, Base::VisibilityCulling, vcObjectBased));
      r.push_back(Row(text, Text::FontName, "Verdana"));
    }
    r.push_back(Row("GLSpaceText1", Text::Text, "QUARLEN 3D Demo"));
    r.push_back(Row("GLSpaceText1", Text::Extrusion, 0.4f));
    r.push_back(Row("GLSpaceText2", Text::Text, "www.veltranolabs.com"));
    r.push_back(Row("GLSpaceText2", Text::Extrusion, 0.3f));
    r.push_back(Row("GLSphere1", TGLSphere::Stored::Radius, 0.4f));
    r.push_back(Row("GLSprite1", TGLSprite::Stored::Width, 2));
    r.push_back(Row("GLSprite1", TGLSprite::Stored::Height, 1));
    using Light = TGLLightSource::Stored;
    r.push_back(Row("GLLightSource1", Light::Ambient, {1, 1, 1, 1}));
    r.push_back(Row("GLLightSource1", Light::SpotDirection, Dir(0, 5, 5)));
    r.push_back(Row("GLLightSource2", Light::Diffuse, {0, 1, 0, 1}));
    r.push_back(Row("GLLightSource2", Light::Shining, false));
    using Camera = TGLCamera::Stored;
    r.push_back(Row("GLCamera1", Camera::FocalLength, 90));
    r.push_back(Row("GLCamera1", Camera::TargetObject, "Objects"));
    return r;
  }();
  return rows;
}

class StoredScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scene_ = test_support::LoadProgramScene().release(); }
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

TEST_F(StoredScene, EveryStoredValueOfEveryObject) {
  const auto& rows = ProgramScene();
  std::vector<std::string> seen;
  for (TGLBaseSceneObject* root : {scene_->ObjectRoot(), scene_->CameraRoot()})
    for (const auto& top : root->Children())
      top->ForEach([&](TGLBaseSceneObject& o) {
        seen.push_back(o.Name());
        stored_rows::ExpectEveryStoredValue(o, rows);
      });
  // Every row's object exists: a row for a renamed object would check nothing.
  for (const std::string& name : stored_rows::ObjectsOf(rows))
    EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
  EXPECT_EQ(seen.size(), 21u);
}

TEST_F(StoredScene, WhatTheTableCannotSay) {
  // The hidden sphere's Direction is stored with a negative zero.
  if (auto* sphere = Get("GLSphere1")) {
    EXPECT_TRUE(std::signbit(sphere->Direction().y));
  }
  // Blended for the drawing order: the two tilted reels and the hidden title.
  for (const char* name : {"GLCylinder2", "GLCylinder3", "GLSpaceText1"})
    if (auto* o = Get<TGLCustomSceneObject>(name)) {
      EXPECT_TRUE(o->GetMaterial().IsBlended()) << name;
    }
  EXPECT_EQ(stored_rows::ObjectsOf(stored_rows::ProgramMaterials()).size(), 16u);
  for (int slot : {0, 1})
    EXPECT_EQ(scene_->LightSlot(slot), Get("GLLightSource" + std::to_string(slot + 1)));
  if (auto* camera = Get<TGLCamera>("GLCamera1")) {
    EXPECT_EQ(camera->TargetObject(), scene_->FindObject("Objects"));
    EXPECT_EQ(camera->Parent(), scene_->CameraRoot());
  }
}

}  // namespace
