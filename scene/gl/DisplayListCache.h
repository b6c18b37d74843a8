#pragma once
// One display list holding a shape's recording, tied to the context it was recorded in.
#include <GL/gl.h>

#include <functional>

#include "scene/gl/ContextResources.h"

namespace scene {

class RenderState;

class DisplayListCache {
 public:
  // Letting go hands the list back to its context, which deletes it at its
  // next frame (or forgets it when it has ended): no OpenGL call here.
  DisplayListCache() = default;
  DisplayListCache(const DisplayListCache&) = delete;
  DisplayListCache& operator=(const DisplayListCache&) = delete;

  // A recording exists and belongs to the context the state record describes.
  bool Valid(const RenderState& state) const;
  // Records build() into the list, reusing the name within the same context; a
  // list from another context is handed back to it. False when OpenGL has no
  // list name left (nothing is recorded then).
  bool Record(const RenderState& state, const std::function<void()>& build);
  void Call() const;
  // Hands the list back to its context now (see the constructor's note); the
  // next Record makes a new one.
  void Release();

  // How many recordings have been made, for tests of the rebuild rules.
  int Recordings() const { return recordings_; }

 private:
  ContextName list_;
  int recordings_ = 0;
};

}  // namespace scene
