#include "scene/graph/Scene.h"

#include <GL/gl.h>

#include <iterator>
#include <vector>

#include "scene/core/ParameterChange.h"
#include "scene/gl/RenderState.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/RenderContext.h"

namespace scene {

TGLScene::TGLScene()
    : objectRoot_(std::make_unique<TGLBaseSceneObject>("ObjectRoot")),
      cameraRoot_(std::make_unique<TGLBaseSceneObject>("CameraRoot")) {
  objectRoot_->SetScene(this);
  cameraRoot_->SetScene(this);
}

TGLScene::~TGLScene() {
  objectRoot_.reset();
  cameraRoot_.reset();
}

void TGLScene::SetObjectsSorting(TGLObjectsSorting s) {
  if (AssignIfChanged(sorting_, s)) NotifyChange();
}

void TGLScene::SetVisibilityCulling(TGLVisibilityCulling c) {
  if (AssignIfChanged(culling_, c)) NotifyChange();
}

void TGLScene::BeginLoading() { ++loading_; }

void TGLScene::EndLoading() {
  if (loading_ == 0) return;
  if (--loading_ > 0) return;
  std::vector<TGLBaseSceneObject*> all;
  auto collect = [&all](TGLBaseSceneObject& o) { all.push_back(&o); };
  objectRoot_->ForEach(collect);
  cameraRoot_->ForEach(collect);
  // Stored positions may carry any w; a position is a point.
  for (TGLBaseSceneObject* o : all) {
    if (o->position_.w != 1) o->SetPositionCoord(3, 1);
  }
  for (TGLBaseSceneObject* o : all) o->Loaded();
}

int TGLScene::AddChangeListener(std::function<void()> listener) {
  const int id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void TGLScene::RemoveChangeListener(int id) { listeners_.erase(id); }

void TGLScene::NotifyChange() {
  if (IsLoading() || listeners_.empty()) return;
  // A listener may remove itself or others while being told.
  std::vector<std::function<void()>> current;
  current.reserve(listeners_.size());
  for (auto& [id, f] : listeners_) current.push_back(f);
  for (auto& f : current)
    if (f) f();
}

int TGLScene::AttachLight(TGLLightSource* light) {
  if (!light) return -1;
  for (int i = 0; i < kLightSlots; ++i)
    if (lights_[i] == light) return i;
  for (int i = 0; i < kLightSlots; ++i)
    if (!lights_[i]) {
      lights_[i] = light;
      NotifyChange();
      return i;
    }
  return -1;
}

TGLLightSource* TGLScene::LightSlot(int i) const { return i >= 0 && i < kLightSlots ? lights_[i] : nullptr; }

TGLBaseSceneObject* TGLScene::FindObject(const std::string& name) const {
  if (TGLBaseSceneObject* o = objectRoot_ ? objectRoot_->FindChild(name) : nullptr) return o;
  return cameraRoot_ ? cameraRoot_->FindChild(name) : nullptr;
}

void TGLScene::RenderScene(RenderContext& rc) {
  if (!objectRoot_->Visible()) return;
  // Blended objects are drawn last, after everything they hide has been
  // shaded. Those whose colour replaces what lies behind them (alpha 1
  // everywhere, as on the two blended reels) first lay down their depth with
  // colour writes off, so the fragments they hide fail the depth test before
  // they are shaded; in the colour pass they alone then let fragments of
  // equal depth through (their own), and the picture is the one drawing in
  // order gives. Everything else keeps GL_LESS: of two coplanar faces the
  // first drawn stays.
  const bool layDepth =
      rc.state.IsEnabled(GL_DEPTH_TEST) && rc.state.DepthFunc() == GL_LESS && objectRoot_->HasCover(rc);
  if (layDepth) {
    RenderState& st = rc.state;
    // Depth only: nothing that shades, and the capabilities as they were afterwards.
    const GLenum caps[] = {GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE};
    bool was[std::size(caps)];
    for (std::size_t i = 0; i < std::size(caps); ++i) was[i] = st.IsEnabled(caps[i]);
    for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST}) st.Disable(cap);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    objectRoot_->RenderCoverDepth(rc);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (std::size_t i = 0; i < std::size(caps); ++i) st.SetEnabled(caps[i], was[i]);
  }
  rc.coverDepthLaid = layDepth;
  objectRoot_->RenderWithModes(rc, sorting_, culling_);
  rc.coverDepthLaid = false;
}

void TGLScene::ReleaseGLResources() {
  auto release = [](TGLBaseSceneObject& o) { o.ReleaseGLResources(); };
  objectRoot_->ForEach(release);
  cameraRoot_->ForEach(release);
}

void TGLScene::ObjectAttached(TGLBaseSceneObject* object) {
  if (auto* light = dynamic_cast<TGLLightSource*>(object)) AttachLight(light);
}

void TGLScene::ObjectDetached(TGLBaseSceneObject* object) {
  // Compared by address: by now the object's own class part is already gone.
  for (auto& slot : lights_)
    if (static_cast<TGLBaseSceneObject*>(slot) == object) slot = nullptr;
}

}  // namespace scene
