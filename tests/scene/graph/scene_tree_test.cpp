// The scene object's placement rules, change signalling and the walk over the tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/graph/LightSource.h"
#include "scene/graph/Scene.h"
#include "scene/graph/SceneObject.h"
#include "scene/objects/Cylinder.h"

using namespace scene;

namespace {

constexpr float kTol = 2e-6f;

void ExpectVec(const TVector4f& v, float x, float y, float z, float tol = kTol) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// A reel as the definition places it: axis (Up) along +X of the parent, face (Direction) toward +Z.
std::unique_ptr<TGLBaseSceneObject> MakeReel(const std::string& name = "reel") {
  auto reel = std::make_unique<TGLBaseSceneObject>(name);
  reel->SetUp(Dir(1, 0, 0));
  return reel;
}

// A scene with a listener counting change signals.
struct CountingScene {
  TGLScene scene;
  int signals = 0;
  CountingScene() {
    scene.AddChangeListener([this] { ++signals; });
  }
  TGLBaseSceneObject* Add(std::unique_ptr<TGLBaseSceneObject> o, TGLBaseSceneObject* parent = nullptr) {
    return (parent ? parent : scene.ObjectRoot())->AddChild(std::move(o));
  }
};

}  // namespace

// ---- angle normalisation ----

TEST(SceneAngles, NormaliseKeepsBothEndsAndWrapsBeyond) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{540, 180}, {-540, -180}, {180, 180}, {-180, -180}, {360, 0},   {190, -170},
                        {-190, 170}, {216, -144},  {720, 0},   {12.5f, 12.5f}, {-360, 0}, {183, -177}};
  for (const Case& c : cases) EXPECT_EQ(NormalizeAngle(c.in), c.out) << "normalise(" << c.in << ")";
}

TEST(SceneAngles, NormaliseTruncatesTheProductTakenWithTheFloatReciprocal) {
  // 1/360 as a float is slightly above the exact value, so a * k reaches 1 a little below 360
  // (a > 359.99998) and such angles come back just below 0 instead of just below 360 -> -0.00002.
  const float a = std::nextafter(360.0f, 0.0f);  // 359.99997
  const float r = NormalizeAngle(a);
  EXPECT_LT(r, 0.0f);
  EXPECT_NEAR(r, -3.0517578e-05f, 1e-9f);
}

// ---- angle writes ----

TEST(SceneAngles, TurnAngleTurnsTheFaceAboutTheAxis) {
  struct Case {
    float turn;
    float dy, dz;  // expected Direction in the parent frame (x stays 0)
  };
  // Raising TurnAngle moves the reel's face toward the viewer downward.
  const Case cases[] = {{90, -1, 0}, {180, 0, -1}, {-90, 1, 0}, {36, -0.5877853f, 0.8090170f}};
  for (const Case& c : cases) {
    auto reel = MakeReel();
    reel->SetTurnAngle(c.turn);
    SCOPED_TRACE(c.turn);
    ExpectVec(reel->Direction(), 0, c.dy, c.dz);
    ExpectVec(reel->Up(), 1, 0, 0);
    EXPECT_NEAR(Length3(reel->Direction()), 1, 1e-6);
  }
}

TEST(SceneAngles, WritesTurnByTheDifferenceAndStoreTheNormalisedValue) {
  struct Case {
    float from, to, read, sameAs;  // sameAs: a direct turn from 0 giving the same face
  };
  const Case cases[] = {
      {179, 183, -177, 183},  // +4 degrees, reads back normalised
      {178, -178, -178, 182},  // -356 degrees looks like +4
      {0, 216, -144, 216},
      {0, 360, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    auto reel = MakeReel();
    reel->SetTurnAngle(c.from);
    reel->SetTurnAngle(c.to);
    EXPECT_EQ(reel->TurnAngle(), c.read);
    auto direct = MakeReel();
    direct->SetTurnAngle(c.sameAs);
    ExpectVec(reel->Direction(), direct->Direction().x, direct->Direction().y, direct->Direction().z, 1e-5f);
  }
}

TEST(SceneAngles, PitchAndRollTurnAboutTheirAxes) {
  TGLBaseSceneObject o("o");
  o.SetPitchAngle(90);  // about Direction x Up = -X: Direction goes to +Up, Up to -Direction
  ExpectVec(o.Direction(), 0, 1, 0);
  ExpectVec(o.Up(), 0, 0, -1);
  EXPECT_EQ(o.PitchAngle(), 90);

  TGLBaseSceneObject r("r");
  r.SetRollAngle(90);  // about Direction: Up goes to Direction x Up = -X
  ExpectVec(r.Up(), -1, 0, 0);
  ExpectVec(r.Direction(), 0, 0, 1);
  // The stored angles are bookkeeping only: each axis keeps its own.
  EXPECT_EQ(r.TurnAngle(), 0);
  EXPECT_EQ(r.PitchAngle(), 0);
}

TEST(SceneAngles, RotationRenormalisesButDoesNotReorthogonalise) {
  // A skewed pair, as a definition might store it: after a turn each vector is unit length
  // again, and the angle between them is kept rather than squared up.
  TGLScene scene;
  scene.BeginLoading();
  TGLBaseSceneObject* o = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("o"));
  // The declared writes store the vectors as they stand, as loading does.
  Write(*o, TGLBaseSceneObject::Stored::Up, Dir(0.6f, 0.8f, 0));
  Write(*o, TGLBaseSceneObject::Stored::Direction, Dir(0, 0.6f, 0.8f));
  scene.EndLoading();
  const float before = Dot3(o->Up(), o->Direction());
  o->SetRollAngle(30);
  EXPECT_NEAR(Length3(o->Up()), 1, 1e-6);
  EXPECT_NEAR(Length3(o->Direction()), 1, 1e-6);
  EXPECT_NEAR(Dot3(o->Up(), o->Direction()), before, 1e-5);
  EXPECT_GT(std::fabs(before), 0.4f);
}

// ---- Direction and Up writes ----

TEST(SceneVectors, DirectionAndUpWritesKeepThePairAtRightAngles) {
  struct Case {
    const char* what;
    TVector4f presetUp;  // written first (zero: keep the default)
    bool writeDirection;
    TVector4f value;
    TVector4f direction, up;
  };
  const Case cases[] = {
      // Direction parallel to Up: Up = ((0,0,1) x Up) x Direction.
      {"direction along up", {}, true, Dir(0, 3, 0), Dir(0, 1, 0), Dir(0, 0, -1)},
      // Up along (0,0,1) as well: Up = ((1,0,0) x Up) x Direction.
      {"both along z", Dir(0, 0, 1), true, Dir(0, 0, 2), Dir(0, 0, 1), Dir(-1, 0, 0)},
      // Up parallel to Direction: Direction = Up x ((1,0,0) x Up) after (0,0,1) x Up vanished.
      {"up along direction", {}, false, Dir(0, 0, 5), Dir(1, 0, 0), Dir(0, 0, 1)},
      {"plain direction", {}, true, Dir(1, 0, 1), Dir(0.7071068f, 0, 0.7071068f), Dir(0, 1, 0)},
      {"tilted up", {}, false, Dir(1, 1, 0), Dir(0, 0, 1), Dir(0.7071068f, 0.7071068f, 0)},
      // A vector too small to have a length counts as zero length: the default axis is used.
      {"vanishing direction", {}, true, Dir(1e-30f, 0, 0), Dir(0, 0, 1), Dir(0, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGLBaseSceneObject o("o");
    if (c.presetUp.x != 0 || c.presetUp.y != 0 || c.presetUp.z != 0) o.SetUp(c.presetUp);
    if (c.writeDirection)
      o.SetDirection(c.value);
    else
      o.SetUp(c.value);
    ExpectVec(o.Direction(), c.direction.x, c.direction.y, c.direction.z);
    ExpectVec(o.Up(), c.up.x, c.up.y, c.up.z);
    EXPECT_EQ(o.Direction().w, 0);
    EXPECT_EQ(o.Up().w, 0);
  }
}

TEST(SceneVectors, AllZeroWriteChangesNothingAndSignalsNothing) {
  CountingScene s;
  TGLBaseSceneObject* o = s.Add(MakeReel());
  o->SetTurnAngle(30);
  o->LocalMatrix();  // as if drawn: the next placement change would signal
  const TVector4f d = o->Direction(), u = o->Up();
  const int before = s.signals;
  o->SetDirection(Dir(0, 0, 0));
  o->SetUp(Dir(0, -0.0f, 0));
  EXPECT_EQ(o->Direction(), d);
  EXPECT_EQ(o->Up(), u);
  EXPECT_EQ(s.signals, before);
  EXPECT_FALSE(o->TransformationChangedMark());
}

// ---- matrices ----

TEST(SceneMatrices, LocalMatrixRowsAreScaledAxesAndPosition) {
  TGLBaseSceneObject o("o");
  o.SetScale(Dir(2, 3, 4));
  o.SetPosition(Point(5, 6, 7));
  o.SetRollAngle(90);  // Up -> -X, left = Up x Direction -> +Y
  const TMatrix4f& m = o.LocalMatrix();
  const float want[4][4] = {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], want[i][j], 1e-6) << i << "," << j;
  // A local point (1, 0, 0) lands at row0 + row3.
  ExpectVec(Transform(Point(1, 0, 0), m), 5, 8, 7);
}

TEST(SceneMatrices, AbsoluteMatrixFollowsAnAncestorMovedAfterTheFirstRead) {
  TGLScene scene;
  TGLBaseSceneObject* a = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("a"));
  TGLBaseSceneObject* b = a->AddChild(std::make_unique<TGLBaseSceneObject>("b"));
  TGLBaseSceneObject* c = b->AddChild(std::make_unique<TGLBaseSceneObject>("c"));
  b->SetPosition(Point(1, 0, 0));
  c->SetPosition(Point(0, 1, 0));
  ExpectVec(c->AbsolutePosition(), 1, 1, 0);
  a->SetPosition(Point(0, 0, 5));  // two levels up, after c's matrix was cached
  ExpectVec(c->AbsolutePosition(), 1, 1, 5);
  a->SetTurnAngle(90);  // about +Y: b's +X offset swings to -Z
  ExpectVec(c->AbsolutePosition(), 0, 1, 4);
  ExpectVec(b->AbsolutePosition(), 0, 0, 4);
}

// ---- change signalling ----

TEST(SceneSignals, NeverDrawnObjectNeverSignals) {
  CountingScene s;
  TGLBaseSceneObject* hidden = s.Add(std::make_unique<TGLBaseSceneObject>("GLSphere1"));
  hidden->SetVisible(false);
  const int afterHide = s.signals;
  for (int i = 1; i <= 20; ++i) hidden->SetPitchAngle(static_cast<float>(i));
  hidden->SetPosition(Point(1, 2, 3));
  EXPECT_EQ(s.signals, afterHide);
}

TEST(SceneSignals, ChangesBetweenRebuildsSignalOnce) {
  CountingScene s;
  TGLBaseSceneObject* parent = s.Add(std::make_unique<TGLBaseSceneObject>("parent"));
  TGLBaseSceneObject* reel = s.Add(MakeReel(), parent);
  reel->LocalMatrix();
  s.signals = 0;

  reel->SetTurnAngle(10);
  reel->SetTurnAngle(20);
  reel->SetPosition(Point(1, 0, 0));
  reel->SetScaleCoord(1, 2);
  EXPECT_EQ(s.signals, 1);

  reel->AbsoluteMatrix();  // a rebuild clears the mark: the next change signals again
  ASSERT_FALSE(reel->TransformationChangedMark());
  const TVector4f direction = reel->Direction();
  reel->SetTurnAngle(20);  // same value, with the mark clear: nothing at all
  EXPECT_EQ(s.signals, 1);
  EXPECT_FALSE(reel->TransformationChangedMark());
  EXPECT_EQ(reel->Direction(), direction);

  reel->SetPositionCoord(2, 4);
  EXPECT_EQ(s.signals, 2);

  // A parent's change signals through the parent, not through the unchanged child.
  parent->LocalMatrix();
  reel->LocalMatrix();
  parent->SetPosition(Point(0, 1, 0));
  EXPECT_EQ(s.signals, 3);
  EXPECT_FALSE(reel->TransformationChangedMark());
}

TEST(SceneSignals, SettingsSignalOnlyWhenTheyChange) {
  CountingScene s;
  auto* o = static_cast<TGLCylinder*>(s.Add(std::make_unique<TGLCylinder>("reel")));
  auto* light = static_cast<TGLLightSource*>(s.Add(std::make_unique<TGLLightSource>("light")));
  struct Step {
    const char* what;
    std::function<void()> write;
    int signals;
  };
  const Step steps[] = {
      {"visible same", [&] { o->SetVisible(true); }, 0},
      {"visible off", [&] { o->SetVisible(false); }, 1},
      {"show axes", [&] { o->SetShowAxes(true); }, 1},
      {"sorting", [&] { o->SetObjectsSorting(osNone); }, 1},
      {"sorting same", [&] { o->SetObjectsSorting(osNone); }, 0},
      {"culling", [&] { o->SetVisibilityCulling(vcNone); }, 1},
      {"slices same", [&] { o->SetSlices(16); }, 0},
      {"slices", [&] { o->SetSlices(10); }, 1},
      {"slices again", [&] { o->SetSlices(5); }, 1},
      {"loops refused", [&] { o->SetLoops(0); }, 0},
      // The material and its texture ask for a frame through their object.
      {"blending", [&] { o->GetMaterial().SetBlendingMode(bmAdditive); }, 1},
      {"blending same", [&] { o->GetMaterial().SetBlendingMode(bmAdditive); }, 0},
      {"face colour", [&] { Write(o->GetMaterial(), TGLMaterial::Stored::BackDiffuse, {0, 1, 0, 1}); }, 1},
      {"texture mode", [&] { o->GetMaterial().Texture.SetTextureMode(tmBlend); }, 1},
      {"texture mode same", [&] { o->GetMaterial().Texture.SetTextureMode(tmBlend); }, 0},
      {"light colour", [&] { light->SetDiffuse({0, 1, 0, 1}); }, 1},
      {"light colour same", [&] { light->SetDiffuse({0, 1, 0, 1}); }, 0},
      {"spot cut-off refused", [&] { light->SetSpotCutOff(120); }, 0},
  };
  for (const Step& step : steps) {
    const int before = s.signals;
    step.write();
    EXPECT_EQ(s.signals - before, step.signals) << step.what;
  }
  EXPECT_EQ(o->Loops(), 1);
  EXPECT_EQ(light->SpotCutOff(), 180);
  EXPECT_EQ(o->Slices(), 5);
}

TEST(SceneSignals, NothingSignalsOrRotatesWhileLoading) {
  CountingScene s;
  TGLBaseSceneObject* o = s.Add(MakeReel());
  o->LocalMatrix();
  s.signals = 0;
  s.scene.BeginLoading();
  o->SetTurnAngle(370);
  o->SetVisible(false);
  o->SetPosition(Point(1, 1, 1));
  s.scene.EndLoading();
  EXPECT_EQ(s.signals, 0);
  EXPECT_EQ(o->TurnAngle(), 10);  // stored, normalised
  ExpectVec(o->Direction(), 0, 0, 1);  // but not turned
}

TEST(SceneSignals, RemovedListenerHearsNothing) {
  TGLScene scene;
  int a = 0, b = 0;
  const int ida = scene.AddChangeListener([&] { ++a; });
  scene.AddChangeListener([&] { ++b; });
  scene.NotifyChange();
  scene.RemoveChangeListener(ida);
  scene.NotifyChange();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

// ---- the scene ----

TEST(SceneLights, LightsTakeTheFirstFreeSlotsInAttachOrder) {
  TGLScene scene;
  auto* l1 = static_cast<TGLLightSource*>(scene.ObjectRoot()->AddChild(std::make_unique<TGLLightSource>("l1")));
  // A light inside a subtree joins when the subtree joins the scene.
  auto holder = std::make_unique<TGLBaseSceneObject>("holder");
  auto* l2 = static_cast<TGLLightSource*>(holder->AddChild(std::make_unique<TGLLightSource>("l2")));
  EXPECT_EQ(scene.LightSlot(1), nullptr);
  scene.ObjectRoot()->AddChild(std::move(holder));
  EXPECT_EQ(scene.LightSlot(0), l1);
  EXPECT_EQ(scene.LightSlot(1), l2);
  EXPECT_EQ(scene.AttachLight(l1), 0);  // already attached: keeps its slot
  EXPECT_EQ(scene.LightSlot(8), nullptr);
  EXPECT_EQ(scene.LightSlot(-1), nullptr);

  // Six more fill the table; the seventh finds no slot and stays dark.
  std::vector<TGLBaseSceneObject*> extra;
  for (int i = 0; i < 7; ++i)
    extra.push_back(scene.ObjectRoot()->AddChild(std::make_unique<TGLLightSource>("x" + std::to_string(i))));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(scene.LightSlot(2 + i), extra[i]);
  EXPECT_EQ(scene.AttachLight(static_cast<TGLLightSource*>(extra[6])), -1);
}

// ---- the walk over the tree ----

// A root with two subtrees: a(a1, a2) and b(b1), b hidden.
struct SmallTree {
  TGLScene scene;
  TGLBaseSceneObject* a;
  TGLBaseSceneObject* b;
  SmallTree() {
    a = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("a"));
    a->AddChild(std::make_unique<TGLBaseSceneObject>("a1"));
    a->AddChild(std::make_unique<TGLBaseSceneObject>("a2"));
    b = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("b"));
    b->AddChild(std::make_unique<TGLBaseSceneObject>("b1"));
    b->SetVisible(false);
  }
};

// Records arrivals and departures; steps by name.
struct RecordingVisitor : TreeVisitor {
  std::string past, stop;
  std::vector<std::string> log;
  WalkStep Enter(TGLBaseSceneObject& o) override {
    log.push_back(o.Name());
    return o.Name() == stop ? WalkStep::Stop : o.Name() == past ? WalkStep::Past : WalkStep::Into;
  }
  void Leave(TGLBaseSceneObject& o) override { log.push_back("/" + o.Name()); }
};

TEST(SceneWalk, VisitsParentsFirstInStoredOrderAndObeysEachStep) {
  const struct {
    const char* name;
    const char* past;
    const char* stop;
    bool finished;
    std::vector<std::string> log;
  } cases[] = {
      {"every object, hidden ones included", "", "", true,
       {"ObjectRoot", "a", "a1", "/a1", "a2", "/a2", "/a", "b", "b1", "/b1", "/b", "/ObjectRoot"}},
      {"past a subtree", "a", "", true, {"ObjectRoot", "a", "b", "b1", "/b1", "/b", "/ObjectRoot"}},
      {"stopped inside a subtree", "", "a1", false, {"ObjectRoot", "a", "a1", "/a", "/ObjectRoot"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTree tree;
    RecordingVisitor visitor;
    visitor.past = c.past;
    visitor.stop = c.stop;
    EXPECT_EQ(tree.scene.ObjectRoot()->Walk(visitor), c.finished);
    EXPECT_EQ(visitor.log, c.log);
  }
}

TEST(SceneWalk, SearchesFindHiddenObjectsAndTheFirstOfAName) {
  SmallTree tree;
  EXPECT_EQ(tree.scene.FindObject("b1"), tree.b->Children()[0].get());
  EXPECT_EQ(tree.scene.FindObject("a"), tree.a);
  EXPECT_EQ(tree.scene.FindObject("CameraRoot"), tree.scene.CameraRoot());
  EXPECT_EQ(tree.scene.FindObject("nothing"), nullptr);
  EXPECT_EQ(tree.b->FindChild("a1"), nullptr) << "a search stays inside its subtree";
  // A second "a1" deeper in b: the search meets a's first.
  tree.b->Children()[0]->AddChild(std::make_unique<TGLBaseSceneObject>("a1"));
  EXPECT_EQ(tree.scene.FindObject("a1"), tree.a->Children()[0].get());
}

// Moving an object makes the absolute matrices of its whole subtree stale,
// also below a child whose own matrix was never read.
TEST(SceneWalk, AMoveReachesEveryDescendant) {
  SmallTree tree;
  TGLBaseSceneObject* a2 = tree.a->Children()[1].get();
  a2->AddChild(std::make_unique<TGLBaseSceneObject>("a21"));
  TGLBaseSceneObject* a21 = a2->Children()[0].get();
  ExpectVec(a21->AbsolutePosition(), 0, 0, 0);
  tree.a->SetPosition(Point(1, 2, 3));
  ExpectVec(a21->AbsolutePosition(), 1, 2, 3);
  tree.a->SetPosition(Point(4, 5, 6));
  ExpectVec(a21->AbsolutePosition(), 4, 5, 6);
}
