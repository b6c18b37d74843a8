/*
 * Records a shape into one display list per cache. A new list name is made only when the held one
 * is empty or belongs to another context.
 */
#include "scene/gl/DisplayListCache.h"

#include "scene/gl/RenderState.h"

namespace scene {

bool DisplayListCache::Valid(const RenderState& state) const { return list_.LivesIn(state.ContextId()); }

bool DisplayListCache::Record(const RenderState& state, const std::function<void()>& build) {
  if (!list_.LivesIn(state.ContextId())) {
    list_.Release();
    const GLuint name = glGenLists(1);
    // glGenLists gives 0 when no name is free; list_ is left empty then.
    if (!name) return false;
    list_ = ContextName(GLNameKind::DisplayList, state.ContextId(), name);
  }
  glNewList(list_.Name(), GL_COMPILE);
  build();
  glEndList();
  ++recordings_;
  return true;
}

void DisplayListCache::Call() const {
  if (list_) glCallList(list_.Name());
}

void DisplayListCache::Release() { list_.Release(); }

}  // namespace scene
