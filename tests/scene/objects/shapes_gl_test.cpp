// Shapes as OpenGL receives them, captured in feedback mode: the reels' quadrics and
// their texture coordinates, the boxes' faces, the camera-facing sprite, an
// object's axes drawn before its shape. (The axis lines themselves are tested
// in tests/scene/graph/axis_lines_gl_test.cpp.)
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"
#include "scene/objects/Cube.h"
#include "scene/objects/Cylinder.h"
#include "scene/objects/DummyCube.h"
#include "scene/objects/Sprite.h"
#include "tests/support/Feedback.h"
#include "tests/support/FeedbackDrawing.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/SceneFixture.h"

using namespace scene;
using test_support::FbPrimitive;
using test_support::FbVertex;

namespace {

// Used to turn atan2 results into fractions of a turn or into degrees; float precision here sits
// well inside the 1e-3 tolerances the tests use.
constexpr float kPi = 3.14159265358979f;
// Each test draws through Capture and reads back the primitives that OpenGL's feedback mode
// returned, using the fixture's rc_ and state_.
class Shapes : public test_support::FeedbackDrawing {};

// Keeps only polygon primitives, in their captured order, so the face counts and shape checks
// below never see lines or points.
std::vector<FbPrimitive> Polygons(const std::vector<FbPrimitive>& all) {
  std::vector<FbPrimitive> out;
  for (const auto& p : all)
    if (p.kind == FbPrimitive::Polygon) out.push_back(p);
  return out;
}

// The program's stored reel values: radius 2 at both ends, height 0.5, 50 slices and 5 stacks,
// unless the slices or stacks are given. The caller owns the returned reel.
std::unique_ptr<TGLCylinder> MakeReel(int slices = 50, int stacks = 5) {
  auto reel = std::make_unique<TGLCylinder>("reel");
  reel->SetTopRadius(2);
  reel->SetBottomRadius(2);
  reel->SetHeight(0.5f);
  reel->SetSlices(slices);
  reel->SetStacks(stacks);
  return reel;
}

// Side polygons span the axis; cap polygons lie in one plane across it.
bool IsCap(const FbPrimitive& p, float axis(const FbVertex&)) {
  // Compares each vertex's chosen coordinate with the first vertex's. A side quad spans one stack
  // (0.1 for a 0.5 reel over 5 stacks), far above the 1e-4 tolerance. An empty vertex list counts
  // as a cap.
  for (const auto& v : p.v)
    if (std::fabs(axis(v) - axis(p.v[0])) > 1e-4f) return false;
  return true;
}

// Fractional part in [0, 1), negatives included: Frac(-0.25) is 0.75.
float Frac(float s) { return s - std::floor(s); }
// Distance between two texture coordinates that wrap at 1.
float WrapDistance(float a, float b) {
  // Example: a = 0.999 and b = 0.001 give d = 0.998 and a result of 0.002, so a vertex on the s
  // 0/1 seam still matches.
  const float d = std::fabs(Frac(a) - Frac(b));
  return std::min(d, 1 - d);
}

}  // namespace

// ---- reels ----

TEST_F(Shapes, ReelIsAClosedCylinderFacingOutwardWithGluTextureCoordinates) {
  auto reel = MakeReel();
  // Only DrawShape is called, with no transform, so the vertices are in the reel's own frame with
  // its axis along Y.
  const auto polys = Polygons(Capture([&] { reel->DrawShape(rc_); }));
  ASSERT_FALSE(polys.empty());
  auto y = [](const FbVertex& v) { return v.y; };
  int sides = 0, top = 0, bottom = 0;
  // The extremes start outside any vertex, so the first vertex sets both.
  float minY = 1e9f, maxY = -1e9f;
  for (const auto& p : polys) {
    // The normal comes from the vertex order, so its sign tells which side sees the polygon
    // counter-clockwise.
    const auto n = test_support::WindingNormal(p);
    float cx = 0, cy = 0, cz = 0;
    for (const auto& v : p.v) {
      cx += v.x / p.v.size();
      cy += v.y / p.v.size();
      cz += v.z / p.v.size();
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    // A polygon with constant y is a cap. Top or bottom follows the centroid's sign because the
    // reel spans y from -0.25 to 0.25.
    if (IsCap(p, y)) {
      // Caps: counter-clockwise seen from outside, so visible with back faces culled.
      (cy > 0 ? top : bottom)++;
      // A top cap at cy 0.25 needs a normal with positive y, and a bottom cap one with negative y.
      EXPECT_GT(n[1] * cy, 0) << "cap at y " << cy << " faces inward";
      for (const auto& v : p.v) {
        // x and z in [-2, 2] map onto [0, 1]: x = 2 gives s = 1, and z = 2 gives t = 0.
        EXPECT_NEAR(v.s, 0.5f + v.x / 4, 1e-3) << "cap s at x " << v.x;
        EXPECT_NEAR(v.t, 0.5f - v.z / 4, 1e-3) << "cap t at z " << v.z;
      }
    } else {
      ++sides;
      // The normal's radial part must point the same way as the centroid's x, z offset from the
      // axis.
      EXPECT_GT(n[0] * cx + n[2] * cz, 0) << "side faces inward at " << cx << "," << cz;
      for (const auto& v : p.v) {
        // s = 1 - angle / 360 with the angle from local -Z toward +X; t from bottom 0 to top 1.
        float angle = std::atan2(v.x, -v.z);
        // atan2 returns (-pi, pi], so this shifts the angle into [0, 2pi).
        if (angle < 0) angle += 2 * kPi;
        EXPECT_LT(WrapDistance(v.s, 1 - angle / (2 * kPi)), 2e-3) << "side s at " << v.x << "," << v.z;
        // y from -0.25 to 0.25 maps onto t from 0 to 1, so y 0 gives t 0.5.
        EXPECT_NEAR(v.t, (v.y + 0.25f) / 0.5f, 1e-3);
        EXPECT_NEAR(std::hypot(v.x, v.z), 2, 1e-3);
      }
    }
  }
  // The height of 0.5 is centred on the origin, so the extremes are -0.25 and 0.25.
  EXPECT_NEAR(minY, -0.25f, 1e-4);
  EXPECT_NEAR(maxY, 0.25f, 1e-4);
  EXPECT_GT(sides, 0);
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
}

// Lit in feedback mode, every vertex reports its lit colour, which shows the
// normal it carried: one white directional light, no ambient, the material's
// diffuse 0.8, so a vertex's red is 0.8 max(0, N . L). The program's reel, as
// stored (smooth normals pointing out of the axis), at 50 slices and at the 5
// of "polygons-5": side vertices carry the radial direction, caps +Y and -Y.
TEST_F(Shapes, ReelVerticesCarrySmoothOutwardNormals) {
  // Loads the scene the program stores so the reel is tested as the program has it, not as
  // MakeReel builds it.
  auto scene = test_support::LoadProgramScene();
  auto* reel = dynamic_cast<TGLCylinder*>(scene->FindObject("GLCylinder5"));
  ASSERT_NE(reel, nullptr);
  // 0.48² + 0.6² + 0.64² = 0.2304 + 0.36 + 0.4096 = 1.
  const float L[3] = {0.48f, 0.6f, 0.64f};  // unit length
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // A w of 0 makes the light directional. With both ambients at zero, the red channel is the
  // diffuse term alone.
  const GLfloat direction[4] = {L[0], L[1], L[2], 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  // At 5 slices the flat facet normals would differ clearly from the radial ones, so any faceting
  // would show.
  for (const int slices : {50, 5}) {
    SCOPED_TRACE(std::to_string(slices) + " slices");
    reel->SetSlices(slices);
    const auto polys = Polygons(Capture([&] { reel->DrawShape(rc_); }));
    ASSERT_FALSE(polys.empty());
    int checked = 0;
    for (const auto& p : polys) {
      const bool cap = IsCap(p, [](const FbVertex& v) { return v.y; });
      for (const auto& v : p.v) {
        // Cap vertices expect +Y above the middle and -Y below it. Side vertices replace this with
        // their radial direction.
        float n[3] = {0, v.y > 0 ? 1.0f : -1.0f, 0};
        if (!cap) {
          const float r = std::hypot(v.x, v.z);
          n[0] = v.x / r, n[1] = 0, n[2] = v.z / r;
        }
        // Example: a top-cap vertex gives 0.8 × 0.6 = 0.48, and a side vertex at x 2, z 0 gives
        // 0.8 × 0.48 = 0.384.
        const float lit = 0.8f * std::max(0.0f, n[0] * L[0] + n[1] * L[1] + n[2] * L[2]);
        EXPECT_NEAR(v.r, lit, 0.01f) << (cap ? "cap" : "side") << " vertex at " << v.x << ", " << v.y << ", " << v.z;
        ++checked;
      }
    }
    // More than four checked vertices per slice, so sides and caps were both covered and not just
    // a few polygons.
    EXPECT_GT(checked, 4 * slices);
  }
  // Turns lighting off again so later tests in the same context draw unlit.
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
}

TEST_F(Shapes, ReelTurnBringsTheExpectedColumnToTheFront) {
  struct Case {
    int slices;
    float turn;
    float s;  // the picture column facing +Z of the parent
  };
  // Slice counts chosen so that a slice boundary lies exactly at the front.
  const Case cases[] = {{50, 0, 0.5f}, {50, 36, 0.4f}, {40, 90, 0.25f}, {40, -90, 0.75f}, {50, 180, 0.0f},
                        {50, 216, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("slices " + std::to_string(c.slices) + ", turn " + std::to_string(c.turn));
    // A fresh scene per case, so one case's up and turn never carry into the next.
    TGLScene scene;
    auto* reel = static_cast<TGLCylinder*>(scene.ObjectRoot()->AddChild(MakeReel(c.slices)));
    reel->SetUp(Dir(1, 0, 0));  // as placed in the cabinet: axis along X, face toward +Z
    reel->SetTurnAngle(c.turn);
    // An identity modelview means the captured coordinates are the reel's own placement under
    // Render's transform, as its parent sees it.
    glLoadIdentity();
    const auto polys = Polygons(Capture([&] { reel->Render(rc_); }));
    auto x = [](const FbVertex& v) { return v.x; };
    int found = 0;
    for (const auto& p : polys) {
      // With the axis along X, the caps are the polygons with constant x.
      if (IsCap(p, x)) continue;
      for (const auto& v : p.v)
        if (std::fabs(v.y) < 1e-3f && v.z > 1.99f) {
          ++found;
          EXPECT_LT(WrapDistance(v.s, c.s), 1e-3) << "s " << v.s;
        }
    }
    EXPECT_GT(found, 0);
  }
}

TEST_F(Shapes, ReelRecordsItsShapeOnceAndAgainOnlyAfterAChange) {
  auto reel = MakeReel(50, 5);
  // Side angles counted in tenths of a degree modulo 3600, so a seam vertex at 0 and at 360 counts
  // once. At 50 slices, 7.2 degrees apart, that gives 50 values. Each call is itself a drawing, so
  // it is the first call that records.
  auto distinctAngles = [&] {
    std::set<int> angles;
    for (const auto& p : Polygons(Capture([&] { reel->DrawShape(rc_); }))) {
      auto y = [](const FbVertex& v) { return v.y; };
      if (IsCap(p, y)) continue;
      for (const auto& v : p.v) {
        float a = std::atan2(v.x, -v.z) * 180 / kPi;
        // Rounding noise just below 0 stays near 0 and rounds to 0 instead of being moved to 360.
        if (a < -0.01f) a += 360;
        angles.insert(static_cast<int>(std::lround(a * 10)) % 3600);
      }
    }
    return angles.size();
  };
  EXPECT_EQ(distinctAngles(), 50u);
  reel->DrawShape(rc_);
  EXPECT_EQ(reel->ShapeRecordings(), 1);

  // Setting a value equal to the current one must not mark the structure as changed.
  reel->SetSlices(50);  // unchanged: nothing to rebuild
  EXPECT_FALSE(reel->StructureChangedMark());
  reel->DrawShape(rc_);
  EXPECT_EQ(reel->ShapeRecordings(), 1);

  const struct {
    int slices;
    int recordings;
  } steps[] = {{5, 2}, {10, 3}, {50, 4}};
  for (const auto& step : steps) {
    reel->SetSlices(step.slices);
    EXPECT_TRUE(reel->StructureChangedMark());
    EXPECT_EQ(distinctAngles(), static_cast<size_t>(step.slices));
    reel->DrawShape(rc_);
    EXPECT_EQ(reel->ShapeRecordings(), step.recordings) << "slices " << step.slices;
    // Changing the slices must leave the stack count alone.
    EXPECT_EQ(reel->Stacks(), 5);
  }

  // A new context (the record's id changes) or released resources: recorded afresh, once.
  state_.NewContext();
  // Of the two drawings after NewContext only the first records, so 4 becomes 5.
  reel->DrawShape(rc_);
  reel->DrawShape(rc_);
  EXPECT_EQ(reel->ShapeRecordings(), 5);
  // After release, the drawing inside distinctAngles records again, so 5 becomes 6.
  reel->ReleaseGLResources();
  EXPECT_EQ(distinctAngles(), 50u);
  EXPECT_EQ(reel->ShapeRecordings(), 6);
}

TEST_F(Shapes, CylinderAlignmentAndPartsShapeTheQuadrics) {
  struct Case {
    TCylinderAlignment alignment;
    TCylinderParts parts;
    float minY, maxY;
    bool sides, top, bottom;
  };
  // caTop puts the top at y 0, so the default height of 1 spans -1 to 0. caBottom does the
  // reverse. With cyBottom alone, both extremes are -0.5.
  const Case cases[] = {
      {caTop, kAllCylinderParts, -1, 0, true, true, true},
      {caBottom, kAllCylinderParts, 0, 1, true, true, true},
      {caCenter, cySides, -0.5f, 0.5f, true, false, false},
      {caCenter, cyBottom, -0.5f, -0.5f, false, false, true},
  };
  for (const Case& c : cases) {
    TGLCylinder cyl("c");  // default radius 0.5, height 1
    cyl.SetAlignment(c.alignment);
    cyl.SetParts(c.parts);
    float minY = 1e9f, maxY = -1e9f;
    bool sides = false, top = false, bottom = false;
    for (const auto& p : Polygons(Capture([&] { cyl.DrawShape(rc_); }))) {
      for (const auto& v : p.v) minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
      auto y = [](const FbVertex& v) { return v.y; };
      // Non-cap polygons are sides. For caps, the y of the winding normal tells top from bottom.
      if (!IsCap(p, y))
        sides = true;
      else if (test_support::WindingNormal(p)[1] > 0)
        top = true;
      else
        bottom = true;
    }
    // The trace value is alignment × 10 + parts, which tells the failing case apart.
    SCOPED_TRACE(static_cast<int>(c.alignment) * 10 + static_cast<int>(c.parts));
    EXPECT_NEAR(minY, c.minY, 1e-4);
    EXPECT_NEAR(maxY, c.maxY, 1e-4);
    EXPECT_EQ(sides, c.sides);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

// ---- boxes ----

TEST_F(Shapes, BoxFacesHaveTheirCornersNormalsAndWinding) {
  // The top panel's size, so every face differs in extent.
  const float w = 3, h = 0.025f, d = 1.85f;
  struct Corner {
    float s, t, x, y, z;
  };
  struct Face {
    const char* name;
    int axis;     // 0 x, 1 y, 2 z: the coordinate that is constant on the face
    float sign;   // which side
    Corner c[4];
  };
  // The box below is 6 by 0.05 by 3.7, so each corner sits at a half extent: ±3, ±0.025, ±1.85.
  const Face faces[] = {
      {"front", 2, 1, {{1, 1, w, h, d}, {0, 1, -w, h, d}, {0, 0, -w, -h, d}, {1, 0, w, -h, d}}},
      {"back", 2, -1, {{0, 1, w, h, -d}, {0, 0, w, -h, -d}, {1, 0, -w, -h, -d}, {1, 1, -w, h, -d}}},
      {"left", 0, -1, {{1, 1, -w, h, d}, {0, 1, -w, h, -d}, {0, 0, -w, -h, -d}, {1, 0, -w, -h, d}}},
      {"right", 0, 1, {{0, 1, w, h, d}, {0, 0, w, -h, d}, {1, 0, w, -h, -d}, {1, 1, w, h, -d}}},
      {"top", 1, 1, {{0, 1, -w, h, -d}, {0, 0, -w, h, d}, {1, 0, w, h, d}, {1, 1, w, h, -d}}},
      {"bottom", 1, -1, {{0, 0, -w, -h, -d}, {1, 0, w, -h, -d}, {1, 1, w, -h, d}, {0, 1, -w, -h, d}}},
  };
  // The half extents, indexed by axis, for the test of which face a polygon lies on.
  const float half[3] = {w, h, d};
  // A directional light along l: each face's brightness is max(0, n . l) for its normal n.
  const float l[3] = {0.2672612f, 0.5345225f, 0.8017837f};

  // ndInside reverses the normals, but the winding is still expected counter-clockwise from
  // outside.
  for (TNormalDirection nd : {ndOutside, ndInside}) {
    SCOPED_TRACE(nd == ndOutside ? "outside" : "inside");
    TGLCube box("panw");
    box.SetCubeWidth(6);
    box.SetCubeHeight(0.05f);
    box.SetCubeDepth(3.7f);
    box.SetNormalDirection(nd);
    // The reversed light brightens the opposite faces, so a normal of the wrong sign shows up as a
    // wrong brightness on some face in one of the two passes.
    for (float lightSign : {1.0f, -1.0f}) {
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      const float zero[4] = {0, 0, 0, 1}, one[4] = {1, 1, 1, 1};
      const float pos[4] = {l[0] * lightSign, l[1] * lightSign, l[2] * lightSign, 0};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
      glLightfv(GL_LIGHT0, GL_POSITION, pos);
      glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
      glLightfv(GL_LIGHT0, GL_DIFFUSE, one);
      glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
      // A white diffuse material with every other term at zero makes red equal to max(0, n · l).
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, one);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
      const auto polys = Polygons(Capture([&] { box.DrawShape(rc_); }));
      glDisable(GL_LIGHTING);

      int seen[6] = {};
      for (const auto& p : polys) {
        const Face* face = nullptr;
        for (const Face& f : faces) {
          bool on = true;
          // A polygon lies on a face when every vertex's coordinate on that face's axis equals the
          // signed half extent.
          for (const auto& v : p.v) on = on && std::fabs((&v.x)[f.axis] - f.sign * half[f.axis]) < 1e-4f;
          if (on) face = &f;
        }
        ASSERT_NE(face, nullptr) << "a polygon off every face";
        SCOPED_TRACE(face->name);
        // face - faces is the face's index in the table.
        ++seen[face - faces];
        // Counter-clockwise from outside whichever way the normals point.
        const auto n = test_support::WindingNormal(p);
        EXPECT_GT(n[face->axis] * face->sign, 0);
        // The face normal, read back through the lighting.
        const float outward = nd == ndOutside ? face->sign : -face->sign;
        const float brightness = std::max(0.0f, outward * l[face->axis] * lightSign);
        for (const auto& v : p.v) {
          EXPECT_NEAR(v.r, brightness, 2e-3);
          bool matched = false;
          // Each vertex must match one of its face's four corners and carry that corner's s and t.
          for (const Corner& c : face->c)
            if (std::fabs(v.x - c.x) < 1e-4f && std::fabs(v.y - c.y) < 1e-4f && std::fabs(v.z - c.z) < 1e-4f) {
              matched = true;
              EXPECT_NEAR(v.s, c.s, 1e-5);
              EXPECT_NEAR(v.t, c.t, 1e-5);
            }
          EXPECT_TRUE(matched) << "vertex off the face's corners";
        }
      }
      for (int i = 0; i < 6; ++i) EXPECT_GT(seen[i], 0) << faces[i].name << " missing";
    }
  }
}

TEST_F(Shapes, BoxPartsLeaveOutFaces) {
  TGLCube box("b");
  // Only the top and front faces should be drawn.
  box.SetParts(cpTop | cpFront);
  const auto polys = Polygons(Capture([&] { box.DrawShape(rc_); }));
  std::set<std::string> faces;
  for (const auto& p : polys) {
    // The default size of 1 puts the faces at ±0.5. Top is tested first because top polygons can
    // also have vertices at z 0.5.
    if (std::fabs(p.v[0].y - 0.5f) < 1e-4f && std::fabs(p.v[1].y - 0.5f) < 1e-4f && std::fabs(p.v[2].y - 0.5f) < 1e-4f)
      faces.insert("top");
    else if (std::fabs(p.v[0].z - 0.5f) < 1e-4f && std::fabs(p.v[1].z - 0.5f) < 1e-4f)
      faces.insert("front");
    else
      faces.insert("other");
  }
  EXPECT_EQ(faces, (std::set<std::string>{"front", "top"}));
}

// ---- sprite ----

TEST_F(Shapes, SpriteFacesTheCameraUnderAnOrbit) {
  // A 2 x 1 banner under a parent scaled by 2: a 4 x 2 rectangle on screen from every side.
  TGLScene scene;
  // A parent scaled by 2 and turned 30 degrees, so the sprite must undo a turn and a scale to face
  // the camera.
  TGLBaseSceneObject* parent = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("parent"));
  parent->SetScale(Dir(2, 2, 2));
  parent->SetPosition(Point(1, -1, 0));
  parent->SetTurnAngle(30);
  auto* sprite = static_cast<TGLSprite*>(parent->AddChild(std::make_unique<TGLSprite>("GLSprite1")));
  sprite->SetWidth(2);
  sprite->SetHeight(1);
  sprite->SetPosition(Point(1.5f, 1.5f, 0));
  // The orbits circle this world position, the sprite's centre.
  const TVector4f centre = sprite->AbsolutePosition();

  const float orbits[][2] = {{0, 0}, {40, 10}, {135, -30}, {-100, 60}, {200, 5}};
  for (const auto& o : orbits) {
    SCOPED_TRACE(std::to_string(o[0]) + "/" + std::to_string(o[1]));
    const float az = o[0] * kPi / 180, el = o[1] * kPi / 180, r = 5;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye sits on a sphere of radius 5 around the centre. Azimuth 0 and elevation 0 put it at
    // centre + (0, 0, 5).
    gluLookAt(centre.x + r * std::cos(el) * std::sin(az), centre.y + r * std::sin(el),
              centre.z + r * std::cos(el) * std::cos(az), centre.x, centre.y, centre.z, 0, 1, 0);
    float normal[4];
    float mv[16];
    const auto polys = Polygons(Capture([&] {
      glPushMatrix();
      // Parent and sprite transforms are applied by hand. The modelview is read before drawing so
      // the normal can be carried into eye space.
      glMultMatrixf(parent->LocalMatrix().data());
      glMultMatrixf(sprite->LocalMatrix().data());
      glGetFloatv(GL_MODELVIEW_MATRIX, mv);
      sprite->DrawShape(rc_);
      // After drawing, the current normal is the last one the sprite set.
      glGetFloatv(GL_CURRENT_NORMAL, normal);
      glPopMatrix();
    }));
    ASSERT_FALSE(polys.empty());
    for (const auto& p : polys) {
      EXPECT_GT(test_support::WindingNormal(p)[2], 0) << "turned away from the camera";
      for (const auto& v : p.v) {
        EXPECT_NEAR(v.z, -5, 1e-3);  // parallel to the screen at the orbit's distance
        // Width 2 and height 1 under scale 2 give half extents of 2 and 1.
        EXPECT_NEAR(std::fabs(v.x), 2, 1e-3);
        EXPECT_NEAR(std::fabs(v.y), 1, 1e-3);
        // Upright picture: s = 1 on the right, t = 1 at the top.
        EXPECT_EQ(v.s, v.x > 0 ? 1 : 0);
        EXPECT_EQ(v.t, v.y > 0 ? 1 : 0);
      }
    }
    // The normal it leaves points at the viewer.
    float ex = 0, ey = 0, ez = 0;
    // Multiplies by the upper 3 × 3 of the column-major modelview, where mv[i*4+j] is column i,
    // row j. Under rotation and uniform scale this keeps the direction, and the result is
    // normalised below.
    for (int i = 0; i < 3; ++i) {
      ex += mv[i * 4 + 0] * normal[i];
      ey += mv[i * 4 + 1] * normal[i];
      ez += mv[i * 4 + 2] * normal[i];
    }
    const float len = std::sqrt(ex * ex + ey * ey + ez * ez);
    // An eye-space normal along +Z points at a viewer looking down -Z.
    EXPECT_NEAR(ez / len, 1, 1e-4);
  }
}

TEST_F(Shapes, SpriteMirrorsSwapTextureEdges) {
  TGLSprite sprite("s");
  sprite.SetMirrorU(true);
  sprite.SetMirrorV(true);
  glLoadIdentity();
  for (const auto& p : Polygons(Capture([&] { sprite.DrawShape(rc_); })))
    for (const auto& v : p.v) {
      // With both mirrors set, s is 0 on the right and t is 0 at the top.
      EXPECT_EQ(v.s, v.x > 0 ? 0 : 1);
      EXPECT_EQ(v.t, v.y > 0 ? 0 : 1);
    }
}

TEST_F(Shapes, SpriteAlphaChannelFadesItsDiffuseColour) {
  TGLSprite sprite("s");
  // 2 is out of range and is read back as 1. 0.25 is then kept.
  sprite.SetAlphaChannel(2);
  EXPECT_EQ(sprite.AlphaChannel(), 1);  // clamped
  sprite.SetAlphaChannel(0.25f);
  glLoadIdentity();
  for (bool lit : {false, true}) {
    SCOPED_TRACE(lit ? "lit" : "unlit");
    // Both lit and unlit drawing must deliver the sprite's alpha of 0.25 to every vertex.
    state_.SetEnabled(GL_LIGHTING, lit);
    const auto polys = Polygons(Capture([&] { sprite.DrawShape(rc_); }));
    ASSERT_FALSE(polys.empty());
    for (const auto& p : polys)
      for (const auto& v : p.v) EXPECT_NEAR(v.a, 0.25f, 1e-3);
  }
}

// ---- axes shown and the dummy cube ----

TEST_F(Shapes, ShowAxesDrawsTheLinesBeforeTheShape) {
  TGLScene scene;
  auto* sprite = static_cast<TGLSprite*>(scene.ObjectRoot()->AddChild(std::make_unique<TGLSprite>("s")));
  rc_.depthOfView = 5;
  glLoadIdentity();
  // Without axes, drawing begins with the sprite's polygon.
  EXPECT_EQ(Capture([&] { scene.RenderScene(rc_); }).front().kind, FbPrimitive::Polygon);
  sprite->SetShowAxes(true);
  const auto prims = Capture([&] { scene.RenderScene(rc_); });
  // At least six axis lines plus the sprite's polygon, with the lines first.
  ASSERT_GE(prims.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(prims[i].kind, FbPrimitive::Line);
  EXPECT_EQ(prims.back().kind, FbPrimitive::Polygon);
}

TEST_F(Shapes, DummyCubeDrawsNothingUnlessVisibleAtRunTime) {
  TGLDummyCube cube("Objects");
  // Without visibility at run time, nothing is drawn.
  EXPECT_TRUE(Capture([&] { cube.DrawShape(rc_); }).empty());
  cube.SetVisibleAtRunTime(true);
  cube.SetCubeSize(2);
  const auto prims = Capture([&] { cube.DrawShape(rc_); });
  // Twelve primitives, every vertex at a corner of the size-2 cube, with each coordinate at ±1.
  EXPECT_EQ(prims.size(), 12u);
  for (const auto& p : prims)
    for (const auto& v : p.v) {
      EXPECT_NEAR(std::fabs(v.x), 1, 1e-3);
      EXPECT_NEAR(std::fabs(v.y), 1, 1e-3);
      EXPECT_NEAR(std::fabs(v.z), 1, 1e-3);
    }
}
