#pragma once
// Waits for the renderer to finish a frame, on a thread of its own, and
// tells the view's thread the moment it has: the view's thread neither waits
// nor asks again and again while the picture is being rasterised.
//
// The waiter has an OpenGL context of its own that shares the view's objects
// (a fence is such an object), current on its thread only, with a small
// offscreen surface. The view's thread hands it the fence of each frame it
// sends; when the fence signals, the waiter posts an event to the receiver.
// It never touches the view's context, and the view's thread never waits for
// it except when it is stopped.
//
// Made, stopped and destroyed on the view's thread (the toolkit's GUI thread).
#include <QEvent>
#include <QThread>
#include <GL/gl.h>

#include <condition_variable>
#include <memory>
#include <mutex>

class QObject;
class QOffscreenSurface;
class QOpenGLContext;

namespace app {

class FrameWaiter final : private QThread {
 public:
  // Nothing is started yet; the view's context must exist and be current on
  // no other thread than the caller's.
  FrameWaiter(QOpenGLContext* viewContext, QObject* receiver, QEvent::Type finished);
  // Stops the thread (see Stop).
  ~FrameWaiter() override;
  FrameWaiter(const FrameWaiter&) = delete;
  FrameWaiter& operator=(const FrameWaiter&) = delete;

  // Makes the shared context and starts the thread; returns once the thread
  // knows whether it can wait on fences. False (and nothing left running)
  // when the platform gives no shared context or surface, or the context has
  // no fence wait: the view then asks for its frames itself.
  bool Start();
  // Waits for this fence, and posts the event once it has signalled. A fence
  // given before the last one signalled replaces it. The fence may be deleted
  // by the view's thread at any time: a wait on a deleted fence fails at once
  // (or, were its name reused, waits for the new one), and an event that finds
  // no finished frame changes nothing.
  void Watch(GLsync fence);
  // Ends the thread, waiting at most one slice of a wait (a fence whose
  // context was lost may never signal). An event posted before may still
  // arrive; Qt drops it with the receiver.
  void Stop();

 private:
  void run() override;
  // One wait: until the fence signals or Stop is asked.
  void WaitFor(GLsync fence);

  using ClientWaitSyncFn = GLenum (*)(GLsync, GLbitfield, GLuint64);
  enum class State { kIdle, kStarting, kWaiting, kFailed };

  QOpenGLContext* viewContext_;
  QObject* receiver_;
  const QEvent::Type finished_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLContext> context_;
  ClientWaitSyncFn clientWaitSync_ = nullptr;  // the waiter thread's, resolved in its context

  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kIdle;  // guarded by mutex_
  GLsync watched_ = nullptr;    // guarded by mutex_: the fence to wait for next
  bool stop_ = false;           // guarded by mutex_
};

}  // namespace app
