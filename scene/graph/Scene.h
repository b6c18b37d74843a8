#pragma once
// The scene: two fixed roots (objects and lights under ObjectRoot, cameras under
// CameraRoot), the loading state, the light slots and the change signal that
// tells the views their picture is out of date.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "scene/graph/SceneObject.h"

namespace scene {

class TGLLightSource;
struct RenderContext;

class TGLScene {
 public:
  static constexpr int kLightSlots = 8;

  TGLScene();
  ~TGLScene();
  TGLScene(const TGLScene&) = delete;
  TGLScene& operator=(const TGLScene&) = delete;

  // Both roots stay at the identity: nothing moves them.
  TGLBaseSceneObject* ObjectRoot() const { return objectRoot_.get(); }
  TGLBaseSceneObject* CameraRoot() const { return cameraRoot_.get(); }

  // The modes drawing starts with at ObjectRoot.
  TGLObjectsSorting ObjectsSorting() const { return sorting_; }
  void SetObjectsSorting(TGLObjectsSorting s);
  TGLVisibilityCulling VisibilityCulling() const { return culling_; }
  void SetVisibilityCulling(TGLVisibilityCulling c);

  // While loading, angle writes only store and nothing signals. Ending the load sets
  // every Position's w to 1 and runs each object's Loaded().
  bool IsLoading() const { return loading_ > 0; }
  void BeginLoading();
  void EndLoading();

  // Listeners are called on every scene change signal (never while loading).
  int AddChangeListener(std::function<void()> listener);
  void RemoveChangeListener(int id);
  void NotifyChange();

  // Light slot i is OpenGL light i; lights take the first free slot when they join the scene.
  // Returns the slot, or -1 when all are taken (the light then stays dark).
  int AttachLight(TGLLightSource* light);
  TGLLightSource* LightSlot(int i) const;

  // Searches ObjectRoot's subtree, then CameraRoot's; null when no object has the name.
  TGLBaseSceneObject* FindObject(const std::string& name) const;

  // Draws ObjectRoot and its subtree; the camera's view must already be on the model-view matrix.
  void RenderScene(RenderContext& rc);
  // Every object frees its OpenGL resources; call with the view's context current before it goes.
  void ReleaseGLResources();

 private:
  friend class TGLBaseSceneObject;
  void ObjectAttached(TGLBaseSceneObject* object);
  void ObjectDetached(TGLBaseSceneObject* object);

  TGLObjectsSorting sorting_ = osRenderBlendedLast;
  TGLVisibilityCulling culling_ = vcNone;
  int loading_ = 0;
  std::map<int, std::function<void()>> listeners_;
  int nextListenerId_ = 1;
  std::array<TGLLightSource*, kLightSlots> lights_{};
  // Declared last so that the objects go first and can still reach the tables above.
  std::unique_ptr<TGLBaseSceneObject> objectRoot_;
  std::unique_ptr<TGLBaseSceneObject> cameraRoot_;
};

}  // namespace scene
