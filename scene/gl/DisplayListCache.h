#pragma once
// One display list holding a shape's recording, tied to the context it was recorded in.
#include <GL/gl.h>

#include <cstdint>
#include <functional>

namespace scene {

class RenderState;

class DisplayListCache {
 public:
  DisplayListCache() = default;
  // Deletes the list; the context it was recorded in should be current (see Release).
  ~DisplayListCache();
  DisplayListCache(const DisplayListCache&) = delete;
  DisplayListCache& operator=(const DisplayListCache&) = delete;

  // A recording exists and belongs to the context the state record describes.
  bool Valid(const RenderState& state) const;
  // Records build() into the list, reusing the name within the same context; a list from an
  // earlier context is forgotten, its name having died with that context. False when OpenGL
  // has no list name left (nothing is recorded then).
  bool Record(const RenderState& state, const std::function<void()>& build);
  void Call() const;
  // Deletes the list while its context is current, e.g. before the context goes away.
  void Release();

  // How many recordings have been made, for tests of the rebuild rules.
  int Recordings() const { return recordings_; }

 private:
  GLuint list_ = 0;
  std::uint64_t context_ = 0;
  int recordings_ = 0;
};

}  // namespace scene
