#include "scene/graph/DrawPasses.h"

#include <GL/gl.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "scene/gl/RenderState.h"
#include "scene/graph/AxisLines.h"
#include "scene/graph/Material.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"

namespace scene {

namespace {

struct SortedChild {
  float key;
  TGLBaseSceneObject* object;
};

// Whether this visible subtree holds a blended occluder.
bool HoldsBlendedOccluder(TGLBaseSceneObject& root, const RenderContext& rc) {
  const TGLBaseSceneObject* start = &root;
  return !root.Walk([&](TGLBaseSceneObject& o) {
    if (&o != start && !o.Visible()) return WalkStep::Past;
    return IsBlendedOccluder(o, rc) ? WalkStep::Stop : WalkStep::Into;
  });
}

// The depth-only pass: only subtrees that hold a blended occluder are
// entered, each under its own transformation.
class OccluderDepthWalk final : public TreeVisitor {
 public:
  OccluderDepthWalk(RenderContext& rc, const TGLBaseSceneObject* start) : rc_(rc), start_(start) {}

  WalkStep Enter(TGLBaseSceneObject& o) override {
    if ((&o != start_ && !o.Visible()) || !HoldsBlendedOccluder(o, rc_)) return WalkStep::Past;
    glPushMatrix();
    glMultMatrixf(o.LocalMatrix().data());
    if (IsBlendedOccluder(o, rc_)) {
      rc_.state.SetEnabled(GL_CULL_FACE, o.Material()->CullsFaces(rc_.viewCulls));
      o.DrawDepthShape(rc_);
    }
    return WalkStep::Into;
  }
  void Leave(TGLBaseSceneObject&) override { glPopMatrix(); }

 private:
  RenderContext& rc_;
  const TGLBaseSceneObject* start_;
};

// The colour pass. Each object is drawn under its own transformation; the
// sorting and culling modes an object hands to its children are its own
// settings where set (sorting only with two children or more), else the ones
// it was handed, and they govern the children only, never the object itself.
class ColourWalk final : public TreeVisitor {
 public:
  struct Modes {
    TGLObjectsSorting sorting;
    TGLVisibilityCulling culling;
  };
  ColourWalk(RenderContext& rc, const TGLBaseSceneObject* start, Modes modes) : rc_(rc), start_(start) {
    handed_.push_back(modes);
  }

  WalkStep Enter(TGLBaseSceneObject& o) override {
    if (&o != start_ && !o.Visible()) return WalkStep::Past;
    // Only vcNone is built: the bounding-volume modes draw like it.
    glPushMatrix();
    glMultMatrixf(o.LocalMatrix().data());
    if (o.ShowAxes()) AxisLines::Draw(rc_);
    // A blended occluder is drawn over the depth it laid down itself.
    const bool overOwnDepth = rc_.occluderDepthLaid && IsBlendedOccluder(o, rc_);
    if (overOwnDepth) rc_.state.SetDepthFunc(GL_LEQUAL);
    if (TGLMaterial* material = o.Material()) {
      ApplyMaterial(*material, rc_);
      o.DrawShape(rc_);
      UnapplyMaterial(*material, rc_);
    } else {
      o.DrawShape(rc_);
    }
    if (overOwnDepth) rc_.state.SetDepthFunc(GL_LESS);
    // Where the view asks for it, the drawn objects go to the renderer a few
    // at a time, to be rasterised while the next ones are drawn.
    if (rc_.objectsPerHandOver > 0 && ++drawnSinceHandOver_ >= rc_.objectsPerHandOver) {
      drawnSinceHandOver_ = 0;
      glFlush();
    }
    Modes modes = handed_.back();
    if (o.VisibilityCulling() != vcInherited) modes.culling = o.VisibilityCulling();
    if (o.Children().size() >= 2 && o.ObjectsSorting() != osInherited) modes.sorting = o.ObjectsSorting();
    handed_.push_back(modes);
    return WalkStep::Into;
  }

  void Leave(TGLBaseSceneObject&) override {
    handed_.pop_back();
    glPopMatrix();
  }

  bool Order(TGLBaseSceneObject& o, std::vector<TGLBaseSceneObject*>& order) override;

 private:
  RenderContext& rc_;
  const TGLBaseSceneObject* start_;
  std::vector<Modes> handed_;  // the modes each object on the current path hands down
  int drawnSinceHandOver_ = 0;  // objects drawn since the renderer was last handed the work
};

// Children in drawing order. Sorted children are keyed by their squared
// distance to the camera and drawn from the largest key down: farthest first,
// or nearest first for negated keys. Blended-last draws the opaque children in
// stored order, then the blended ones farthest first.
bool ColourWalk::Order(TGLBaseSceneObject& o, std::vector<TGLBaseSceneObject*>& order) {
  const TGLObjectsSorting sorting = handed_.back().sorting;
  if (o.Children().size() < 2 || sorting == osNone || sorting == osInherited) return false;
  const TVector4f cam = rc_.cameraPosition;
  auto distance2 = [&cam](TGLBaseSceneObject* c) {
    const TVector4f b = c->Barycenter();
    const float dx = b.x - cam.x, dy = b.y - cam.y, dz = b.z - cam.z;
    return dx * dx + dy * dy + dz * dz;
  };
  std::vector<SortedChild> deferred;
  for (auto& child : o.Children()) {
    TGLBaseSceneObject* c = child.get();
    if (!c->Visible()) continue;
    switch (sorting) {
      case osRenderBlendedLast:
        if (c->IsBlended())
          deferred.push_back({distance2(c) + 1, c});
        else
          order.push_back(c);
        break;
      case osRenderFarthestFirst: deferred.push_back({distance2(c) + 1, c}); break;
      default: deferred.push_back({-1 - distance2(c), c}); break;  // osRenderNearestFirst
    }
  }
  std::stable_sort(deferred.begin(), deferred.end(),
                   [](const SortedChild& a, const SortedChild& b) { return a.key < b.key; });
  for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) order.push_back(it->object);
  return true;
}

}  // namespace

bool IsBlendedOccluder(TGLBaseSceneObject& object, const RenderContext& rc) {
  TGLMaterial* material = object.Material();
  return material && material->IsBlended() && material->HidesWhatLiesBehind(rc.viewCulls);
}

void DrawColourPass(TGLBaseSceneObject& root, RenderContext& rc, TGLObjectsSorting sorting,
                    TGLVisibilityCulling culling) {
  ColourWalk walk(rc, &root, {sorting, culling});
  root.Walk(walk);
}

void DrawScenePasses(TGLScene& scene, RenderContext& rc) {
  TGLBaseSceneObject& root = *scene.ObjectRoot();
  if (!root.Visible()) return;
  // Blended objects are drawn last, after everything they hide has been
  // shaded. Those whose colour replaces what lies behind them (alpha 1
  // everywhere, as on the two blended reels) first lay down their depth with
  // colour writes off, so the fragments they hide fail the depth test before
  // they are shaded; in the colour pass they alone then let fragments of
  // equal depth through (their own), and the picture is the one drawing in
  // order gives. Everything else keeps GL_LESS: of two coplanar faces the
  // first drawn stays.
  const bool layDepth =
      rc.state.IsEnabled(GL_DEPTH_TEST) && rc.state.DepthFunc() == GL_LESS && HoldsBlendedOccluder(root, rc);
  if (layDepth) {
    RenderState& st = rc.state;
    // Depth only: nothing that shades, and the capabilities as they were afterwards.
    const GLenum caps[] = {GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE};
    bool was[std::size(caps)];
    for (std::size_t i = 0; i < std::size(caps); ++i) was[i] = st.IsEnabled(caps[i]);
    for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST}) st.Disable(cap);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    OccluderDepthWalk walk(rc, &root);
    root.Walk(walk);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (std::size_t i = 0; i < std::size(caps); ++i) st.SetEnabled(caps[i], was[i]);
  }
  rc.occluderDepthLaid = layDepth;
  DrawColourPass(root, rc, scene.ObjectsSorting(), scene.VisibilityCulling());
  rc.occluderDepthLaid = false;
}

}  // namespace scene
