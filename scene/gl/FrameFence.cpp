#include "scene/gl/FrameFence.h"

#include <cstdlib>

#include "scene/gl/GLExtensions.h"

namespace scene {

namespace {

// Values from the OpenGL 3.2 registry; the 1.x headers need not have them.
constexpr GLenum kSyncGpuCommandsComplete = 0x9117;
constexpr GLenum kTimeoutExpired = 0x911B;

}  // namespace

bool ContextHasFences(const char* version, const char* extensions) {
  if (version && *version >= '0' && *version <= '9') {
    char* end = nullptr;
    const long major = std::strtol(version, &end, 10);
    const long minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
    // OpenGL ES reports "OpenGL ES 3.0 ..." and never starts with a digit.
    if (major > 3 || (major == 3 && minor >= 2)) return true;
  }
  return HasExtension(extensions, "GL_ARB_sync");
}

void FrameFence::Load(const Resolver& resolve, const char* version, const char* extensions) {
  Forget();
  if (!resolve || !ContextHasFences(version, extensions)) return;
  auto fenceSync = reinterpret_cast<FenceSyncFn>(resolve("glFenceSync"));
  auto clientWaitSync = reinterpret_cast<ClientWaitSyncFn>(resolve("glClientWaitSync"));
  auto deleteSync = reinterpret_cast<DeleteSyncFn>(resolve("glDeleteSync"));
  if (!fenceSync || !clientWaitSync || !deleteSync) return;
  fenceSync_ = fenceSync;
  clientWaitSync_ = clientWaitSync;
  deleteSync_ = deleteSync;
}

void FrameFence::Forget() {
  fenceSync_ = nullptr;
  clientWaitSync_ = nullptr;
  deleteSync_ = nullptr;
  sync_ = nullptr;
}

void FrameFence::Insert() {
  Discard();
  if (!fenceSync_) return;
  sync_ = fenceSync_(kSyncGpuCommandsComplete, 0);
  // The fence's own flush is not promised by every driver; this one is.
  glFlush();
}

bool FrameFence::Signalled() {
  if (!sync_) return true;
  // A zero timeout only asks; it never waits.
  return clientWaitSync_(sync_, 0, 0) != kTimeoutExpired;
}

void FrameFence::Discard() {
  if (!sync_) return;
  deleteSync_(sync_);
  sync_ = nullptr;
}

}  // namespace scene
