#pragma once
// A fence after a frame's commands, so that the thread that sent them can do
// other work while the renderer draws and learn without waiting when the
// picture is finished. A software renderer rasterises on threads of its own
// after a flush; the calling thread is free until it asks for the picture.
//
// Needs fence objects (OpenGL 3.2, or GL_ARB_sync in a compatibility
// context). Where the context has none, Available() is false and the caller
// draws its frames whole.
#include <GL/gl.h>

#include <functional>

namespace scene {

class FrameFence {
 public:
  // Looks an OpenGL entry point up by name in the current context; null when absent.
  using Resolver = std::function<void (*(const char* name))()>;

  FrameFence() = default;
  FrameFence(const FrameFence&) = delete;
  FrameFence& operator=(const FrameFence&) = delete;

  // Finds the entry points for the current context, whose GL_VERSION and
  // GL_EXTENSIONS texts are given. A missing resolver, a context without
  // fences or an entry point not found leaves the fence unavailable.
  void Load(const Resolver& resolve, const char* version, const char* extensions);
  // Forgets the entry points and any fence (its context is gone).
  void Forget();
  bool Available() const { return fenceSync_ != nullptr; }

  // Sets a fence after everything sent so far and flushes, so the renderer
  // starts on it now. The context must be current. Replaces a pending fence.
  void Insert();
  bool Pending() const { return sync_ != nullptr; }
  // The pending fence (null when none), for a waiter in a context that shares
  // this one's objects. It stays valid until Discard or the next Insert.
  GLsync Handle() const { return sync_; }
  // Whether the commands before the fence are done, without waiting. A fence
  // the driver cannot wait on counts as done: the buffer swap waits instead.
  // True when nothing is pending. The context must be current.
  bool Signalled();
  // Deletes the pending fence, if any. The context must be current.
  void Discard();

 private:
  using FenceSyncFn = GLsync (*)(GLenum, GLbitfield);
  using ClientWaitSyncFn = GLenum (*)(GLsync, GLbitfield, GLuint64);
  using DeleteSyncFn = void (*)(GLsync);

  FenceSyncFn fenceSync_ = nullptr;
  ClientWaitSyncFn clientWaitSync_ = nullptr;
  DeleteSyncFn deleteSync_ = nullptr;
  GLsync sync_ = nullptr;
};

// Whether a context with this GL_VERSION and GL_EXTENSIONS text has fence
// objects: version 3.2 or later, or the extension named as a whole word.
bool ContextHasFences(const char* version, const char* extensions);

}  // namespace scene
