#include "scene/gl/DisplayListCache.h"

#include "scene/gl/RenderState.h"

namespace scene {

DisplayListCache::~DisplayListCache() { Release(); }

bool DisplayListCache::Valid(const RenderState& state) const { return list_ && context_ == state.ContextId(); }

bool DisplayListCache::Record(const RenderState& state, const std::function<void()>& build) {
  if (context_ != state.ContextId()) list_ = 0;
  if (!list_) list_ = glGenLists(1);
  if (!list_) return false;
  context_ = state.ContextId();
  glNewList(list_, GL_COMPILE);
  build();
  glEndList();
  ++recordings_;
  return true;
}

void DisplayListCache::Call() const {
  if (list_) glCallList(list_);
}

void DisplayListCache::Release() {
  // With no context current the call reaches no context at all.
  if (list_) glDeleteLists(list_, 1);
  list_ = 0;
  context_ = 0;
}

}  // namespace scene
