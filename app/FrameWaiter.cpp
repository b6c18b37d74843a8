#include "app/FrameWaiter.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace app {

namespace {

// Values from the OpenGL 3.2 registry; the 1.x headers need not have them.
constexpr GLenum kTimeoutExpired = 0x911B;
// A wait is cut into slices so that Stop is answered even when a fence never
// signals; a frame's rasterising takes a few milliseconds, so a slice ends
// by the fence in all but that case.
constexpr GLuint64 kWaitSliceNs = 20'000'000;

}  // namespace

FrameWaiter::FrameWaiter(QOpenGLContext* viewContext, QObject* receiver, QEvent::Type finished)
    : viewContext_(viewContext), receiver_(receiver), finished_(finished) {}

FrameWaiter::~FrameWaiter() { Stop(); }

bool FrameWaiter::Start() {
  {
    std::lock_guard lock(mutex_);
    if (!viewContext_ || state_ != State::kIdle) return false;
  }
  // The surface and the context are made here, on the GUI thread, as the
  // toolkit requires, and the context then moves to the waiter's thread.
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(viewContext_->format());
  surface_->create();
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(viewContext_->format());
  context_->setShareContext(viewContext_);
  if (!surface_->isValid() || !context_->create() || !context_->shareContext()) {
    context_.reset();
    surface_.reset();
    return false;
  }
  context_->moveToThread(this);
  {
    std::lock_guard lock(mutex_);
    state_ = State::kStarting;
    stop_ = false;
  }
  start();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return state_ != State::kStarting; });
  if (state_ == State::kWaiting) return true;
  lock.unlock();
  wait();
  context_.reset();
  surface_.reset();
  std::lock_guard relock(mutex_);
  state_ = State::kIdle;
  return false;
}

void FrameWaiter::Watch(GLsync fence) {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::kWaiting) return;
    watched_ = fence;
  }
  changed_.notify_all();
}

void FrameWaiter::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::kIdle) return;
    stop_ = true;
    watched_ = nullptr;
  }
  changed_.notify_all();
  wait();
  context_.reset();
  surface_.reset();
  std::lock_guard lock(mutex_);
  state_ = State::kIdle;
}

void FrameWaiter::run() {
  QThread* const home = QCoreApplication::instance()->thread();
  const bool current = context_->makeCurrent(surface_.get());
  clientWaitSync_ = current ? reinterpret_cast<ClientWaitSyncFn>(context_->getProcAddress("glClientWaitSync")) : nullptr;
  {
    std::lock_guard lock(mutex_);
    state_ = clientWaitSync_ ? State::kWaiting : State::kFailed;
  }
  changed_.notify_all();
  if (clientWaitSync_) {
    for (;;) {
      GLsync fence = nullptr;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || watched_; });
        if (stop_) break;
        fence = watched_;
        watched_ = nullptr;
      }
      WaitFor(fence);
      QCoreApplication::postEvent(receiver_, new QEvent(finished_));
    }
  }
  if (current) context_->doneCurrent();
  // Back to the GUI thread, where the context is destroyed.
  context_->moveToThread(home);
}

void FrameWaiter::WaitFor(GLsync fence) {
  // No flush is asked for: the view's thread flushed the frame with its fence.
  while (clientWaitSync_(fence, 0, kWaitSliceNs) == kTimeoutExpired) {
    std::lock_guard lock(mutex_);
    if (stop_) return;
  }
}

}  // namespace app
