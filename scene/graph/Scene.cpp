/*
 * Keeps the scene's two object trees, its nested loading count, its light slots and its change
 * listeners. Objects join through SetScene, which calls ObjectAttached so that a light source
 * takes a slot, and their destructors call ObjectDetached to clear it. NotifyChange stays silent
 * while loading.
 */
#include "scene/graph/Scene.h"

#include <GL/gl.h>

#include <iterator>
#include <vector>

#include "scene/core/ParameterChange.h"
#include "scene/gl/RenderState.h"
#include "scene/graph/DrawPasses.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/RenderContext.h"

namespace scene {

TGLScene::TGLScene()
    : objectRoot_(std::make_unique<TGLBaseSceneObject>("ObjectRoot")),
      cameraRoot_(std::make_unique<TGLBaseSceneObject>("CameraRoot")) {
  objectRoot_->SetScene(this);
  cameraRoot_->SetScene(this);
}

// Object root first, then camera root, while the listener map and light slots still exist; left to
// member order, the camera root would go first.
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

// Loads nest: only the EndLoading that brings the count back to 0 does the work, and a surplus
// EndLoading is ignored.
void TGLScene::EndLoading() {
  if (loading_ == 0) return;
  if (--loading_ > 0) return;
  // Every object is gathered before anything changes, so each Loaded call sees all positions
  // already fixed.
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
  // Listeners run in id order from a copy, so one removed during the round is still called this
  // time.
  for (auto& [id, f] : listeners_) current.push_back(f);
  for (auto& f : current)
    if (f) f();
}

// A light already in a slot keeps it and signals nothing; only taking a new slot signals.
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
  // A name found under both roots resolves to the ObjectRoot object.
  if (TGLBaseSceneObject* o = objectRoot_ ? objectRoot_->FindChild(name) : nullptr) return o;
  return cameraRoot_ ? cameraRoot_->FindChild(name) : nullptr;
}

void TGLScene::RenderScene(RenderContext& rc) { DrawScenePasses(*this, rc); }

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
