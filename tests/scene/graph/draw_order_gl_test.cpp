// The order in which a real draw visits the objects: blended objects last and farthest
// first, the sorting modes, hidden subtrees, and where an object's own settings apply.
#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scene/gl/RenderState.h"
#include "scene/graph/Camera.h"
#include "scene/graph/CustomSceneObject.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"
#include "scene/objects/DummyCube.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/SceneFixture.h"

using namespace scene;
using Names = std::vector<std::string>;

namespace {

// What the colour pass hands OpenGL: the walk multiplies the model-view
// matrix by each object's own local matrix, so the addresses it passes name
// the objects in the order they are drawn. The depth-only pass (colour
// writes off) is left out.
std::vector<const GLfloat*> multiplied;
bool colourWrites = true;

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// These stand in for OpenGL's entry points in this test program.
extern "C" {
void glMultMatrixf(const GLfloat* m) {
  static const auto real = Real<void (*)(const GLfloat*)>("glMultMatrixf");
  if (colourWrites) multiplied.push_back(m);
  real(m);
}
void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
  static const auto real = Real<void (*)(GLboolean, GLboolean, GLboolean, GLboolean)>("glColorMask");
  colourWrites = r || g || b || a;
  real(r, g, b, a);
}
}  // extern "C"

namespace {

// The object of the scene whose local matrix lives at that address.
std::string ObjectAt(TGLScene& scene, const GLfloat* matrix) {
  std::string name = "(not an object's matrix)";
  scene.ObjectRoot()->ForEach([&](TGLBaseSceneObject& o) {
    if (o.LocalMatrix().data() == matrix) name = o.Name();
  });
  return name;
}

class DrawOrder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl_.ok()) << "no offscreen OpenGL"; }

  // One frame's visiting order, as the view draws it: camera view on the model-view matrix.
  Names Draw(TGLScene& scene, const TVector4f& camera, const TVector4f& target = Point(0, 0, 0)) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 1, 0.5, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(camera.x, camera.y, camera.z, target.x, target.y, target.z, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    multiplied.clear();
    state_.BeginFrame();
    RenderContext rc{state_, camera, 100, true};
    scene.RenderScene(rc);
    state_.EndFrame();
    Names log;
    for (const GLfloat* m : multiplied) log.push_back(ObjectAt(scene, m));
    return log;
  }

  test_support::OffscreenGL gl_{64, 64};
  RenderState state_;
};

TGLBaseSceneObject* AddAt(TGLBaseSceneObject* parent, std::unique_ptr<TGLBaseSceneObject> o, float z,
                          float x = 0) {
  o->SetPosition(Point(x, 0, z));
  return parent->AddChild(std::move(o));
}

std::unique_ptr<TGLCustomSceneObject> Shape(const std::string& name, bool blended) {
  auto o = std::make_unique<TGLCustomSceneObject>(name);
  if (blended) o->GetMaterial().SetBlendingMode(bmTransparency);
  return o;
}

}  // namespace

TEST_F(DrawOrder, ProgramSceneDrawsBlendedReelsLastFarthestFirst) {
  auto scene = test_support::LoadProgramScene();
  TGLBaseSceneObject* camera = scene->FindObject("GLCamera1");
  TGLBaseSceneObject* objects = scene->FindObject("Objects");
  ASSERT_TRUE(camera && objects);

  const Names head = {"ObjectRoot",  "Objects",     "GLCylinder1", "GLCylinder4", "GLCylinder5",
                      "GLCylinder6", "GLCylinder7", "GLCylinder8", "GLCylinder9", "panw",
                      "katw",        "pisw",        "GLSpaceText2", "GLSprite1"};
  const Names lights = {"GLLightSource1", "GLLightSource2"};
  auto expected = [&](const std::string& first, const std::string& second) {
    Names n = head;
    n.push_back(first);
    n.push_back(second);
    n.insert(n.end(), lights.begin(), lights.end());
    return n;
  };

  float before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  // From the stored camera, right of the cabinet, reel 2 is the farther of the two.
  EXPECT_EQ(Draw(*scene, camera->AbsolutePosition(), objects->AbsolutePosition()),
            expected("GLCylinder2", "GLCylinder3"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Far to the left, reel 3 is farther: only the two blended reels swap.
  camera->SetPosition(Point(-20, 1.2f, 9));
  EXPECT_EQ(Draw(*scene, camera->AbsolutePosition(), objects->AbsolutePosition()),
            expected("GLCylinder3", "GLCylinder2"));

  // Hidden objects are skipped; showing one puts it back in list order.
  scene->FindObject("GLSphere1")->SetVisible(true);
  Names withSphere = Draw(*scene, camera->AbsolutePosition(), objects->AbsolutePosition());
  auto it = std::find(withSphere.begin(), withSphere.end(), "GLSphere1");
  ASSERT_NE(it, withSphere.end());
  EXPECT_EQ(*(it - 1), "GLSpaceText2");
  EXPECT_EQ(*(it + 1), "GLSprite1");

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  RenderContext rc{state_, camera->AbsolutePosition(), 100, true};
  scene->RenderScene(rc);
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << "model-view left changed at " << i;
}

TEST_F(DrawOrder, SortingModesOrderTheChildren) {
  struct Case {
    const char* what;
    TGLObjectsSorting sceneSorting, parentSorting;
    bool blendedNear, blendedFar;
    Names order;
  };
  // Camera at the origin: "near" at z = -1, "mid" at -5, "far" at -10, listed near, far, mid.
  const Case cases[] = {
      {"inherited, none blended", osRenderBlendedLast, osInherited, false, false, {"near", "far", "mid"}},
      {"inherited, far blended", osRenderBlendedLast, osInherited, false, true, {"near", "mid", "far"}},
      {"blended last, two blended", osRenderBlendedLast, osRenderBlendedLast, true, true, {"mid", "far", "near"}},
      {"none ignores blending", osRenderBlendedLast, osNone, true, true, {"near", "far", "mid"}},
      {"farthest first", osRenderBlendedLast, osRenderFarthestFirst, false, false, {"far", "mid", "near"}},
      {"nearest first", osRenderBlendedLast, osRenderNearestFirst, false, true, {"near", "mid", "far"}},
      {"scene's own mode inherited", osRenderNearestFirst, osInherited, false, false, {"near", "mid", "far"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGLScene scene;
    scene.SetObjectsSorting(c.sceneSorting);
    TGLBaseSceneObject* parent = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("parent"));
    parent->SetObjectsSorting(c.parentSorting);
    AddAt(parent, Shape("near", c.blendedNear), -1);
    AddAt(parent, Shape("far", c.blendedFar), -10);
    AddAt(parent, Shape("mid", false), -5);
    Names want = {"ObjectRoot", "parent"};
    want.insert(want.end(), c.order.begin(), c.order.end());
    EXPECT_EQ(Draw(scene, Point(0, 0, 0), Point(0, 0, -1)), want);
  }
}

TEST_F(DrawOrder, OwnSortingActsOnlyOnTwoOrMoreChildren) {
  // outer holds one child, so its nearest-first setting is not handed down: inner's children
  // are drawn under the scene's blended-last mode, in list order.
  TGLScene scene;
  TGLBaseSceneObject* outer = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("outer"));
  outer->SetObjectsSorting(osRenderNearestFirst);
  TGLBaseSceneObject* inner = outer->AddChild(std::make_unique<TGLBaseSceneObject>("inner"));
  AddAt(inner, Shape("far", false), -10);
  AddAt(inner, Shape("near", false), -1);
  EXPECT_EQ(Draw(scene, Point(0, 0, 0)), (Names{"ObjectRoot", "outer", "inner", "far", "near"}));

  // With a second child the setting applies, to outer's children and everything inheriting below.
  AddAt(outer, Shape("sibling", false), -20);
  EXPECT_EQ(Draw(scene, Point(0, 0, 0)), (Names{"ObjectRoot", "outer", "inner", "near", "far", "sibling"}));
}

TEST_F(DrawOrder, HiddenChildrenAreSkippedWithTheirSubtrees) {
  for (TGLObjectsSorting mode : {osNone, osRenderBlendedLast, osRenderFarthestFirst}) {
    SCOPED_TRACE(mode);
    TGLScene scene;
    TGLBaseSceneObject* parent = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("parent"));
    parent->SetObjectsSorting(mode);
    AddAt(parent, Shape("a", true), -2);
    TGLBaseSceneObject* hidden = AddAt(parent, Shape("hidden", true), -3);
    hidden->AddChild(Shape("grandchild", false));
    hidden->SetVisible(false);
    AddAt(parent, Shape("b", false), -4);
    const Names log = Draw(scene, Point(0, 0, 0));
    EXPECT_EQ(std::count(log.begin(), log.end(), "hidden"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "grandchild"), 0);
    EXPECT_EQ(log.size(), 4u);
  }
}

TEST_F(DrawOrder, DummyCubeSortsByItsChildrenMean) {
  // The carrier itself sits close to the camera, but what it carries is far away.
  TGLScene scene;
  TGLBaseSceneObject* parent = scene.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("parent"));
  parent->SetObjectsSorting(osRenderFarthestFirst);
  TGLBaseSceneObject* carrier = AddAt(parent, std::make_unique<TGLDummyCube>("carrier"), -1);
  AddAt(carrier, Shape("c1", false), -31, -1);
  AddAt(carrier, Shape("c2", false), -30, 1);
  AddAt(parent, Shape("single", false), -10);
  EXPECT_EQ(Draw(scene, Point(0, 0, 0)), (Names{"ObjectRoot", "parent", "carrier", "c1", "c2", "single"}));

  // An empty carrier is measured at its own position.
  TGLScene scene2;
  TGLBaseSceneObject* parent2 = scene2.ObjectRoot()->AddChild(std::make_unique<TGLBaseSceneObject>("parent"));
  parent2->SetObjectsSorting(osRenderFarthestFirst);
  AddAt(parent2, std::make_unique<TGLDummyCube>("carrier"), -1);
  AddAt(parent2, Shape("single", false), -10);
  EXPECT_EQ(Draw(scene2, Point(0, 0, 0)), (Names{"ObjectRoot", "parent", "single", "carrier"}));
}
