#include "app/GLSceneViewer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <GL/gl.h>
#include <stdexcept>

#include "app/FrameWaiter.h"
#include "app/WaylandSession.h"
#include "scene/core/ErrorReport.h"
#include "scene/graph/Camera.h"
#include "scene/graph/Scene.h"
#include "scene/view/SceneBuffer.h"

namespace app {

namespace {
// Posted once per invalidation; several changes before it arrives cost one frame.
const QEvent::Type kRenderEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Posted by the frame waiter when the renderer has finished the frame in flight.
const QEvent::Type kFrameFinishedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The toolkit's form of a pixel-format request; the platform may give more
// colour bits than asked for.
QSurfaceFormat FormatFor(const scene::ContextRequest& r) {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setVersion(1, 1);
  switch (r.colorBits) {
    case 8: f.setRedBufferSize(3), f.setGreenBufferSize(3), f.setBlueBufferSize(2); break;
    case 16: f.setRedBufferSize(5), f.setGreenBufferSize(6), f.setBlueBufferSize(5); break;
    case 24: f.setRedBufferSize(8), f.setGreenBufferSize(8), f.setBlueBufferSize(8); break;
    default: break;  // whatever the desktop uses
  }
  f.setAlphaBufferSize(r.alphaBits);
  f.setDepthBufferSize(r.depthBits);
  f.setStencilBufferSize(r.stencilBits);
  f.setSamples(r.samples);
  f.setSwapBehavior(r.doubleBuffer ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
  f.setSwapInterval(r.swapInterval);
  return f;
}
}  // namespace

class ViewWindow : public QWindow, public scene::ViewSurface {
 public:
  explicit ViewWindow(TGLSceneViewer* owner) : owner_(owner), buffer_(this) {
    setSurfaceType(QWindow::OpenGLSurface);
    // While a frame is in flight the main thread serves ticks and input, and
    // the frame waiter tells it when the renderer is done (StartWaiter). Where
    // no waiter can be had, the renderer is asked every millisecond instead.
    finishPoll_.setParent(this);
    finishPoll_.setObjectName("finishPoll");
    finishPoll_.setTimerType(Qt::PreciseTimer);
    finishPoll_.setInterval(1);
    QObject::connect(&finishPoll_, &QTimer::timeout, this, [this] { FinishFrame(false); });
    NeverTakeTheFocus();
  }

  // The pixel format follows the view's settings as the window definition left
  // them (TGLSceneBuffer::RequestedContext), so it is chosen only now.
  //
  // A depth buffer matters more than the colour depth: without one the reels
  // are drawn in the wrong order. When the platform meets the colour request
  // only by dropping depth bits, the view asks again with the colour left to
  // the platform. Qt's Wayland platform is such a case: it adds 8 alpha bits
  // to every OpenGL window's request (for its window decorations), EGL offers
  // no 16-bit colour buffer with alpha, and Qt then gives up the depth buffer
  // before the alpha bits; the second request gets 8 bits a colour and the
  // depth asked for.
  void CreateContext() {
    const scene::ContextRequest request = buffer_.RequestedContext();
    QSurfaceFormat format = FormatFor(request);
    MakeContext(format);
    if (context_->format().depthBufferSize() < request.depthBits && format.redBufferSize() > 0) {
      context_.reset();
      destroy();
      format.setRedBufferSize(-1), format.setGreenBufferSize(-1), format.setBlueBufferSize(-1);
      MakeContext(format);
    }
    if (!context_->makeCurrent(this))
      throw std::runtime_error("OS Error : the rendering context could not be made current");
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (auto problem = scene::CheckOpenGLVersion(version)) {
      context_->doneCurrent();
      throw std::runtime_error(*problem);
    }
    context_->doneCurrent();
    StartWaiter();
  }

  scene::TGLSceneBuffer& Buffer() { return buffer_; }
  QOpenGLContext* Context() const { return context_.get(); }
  // Whether the colour buffer OpenGL draws into is a back buffer.
  bool DoubleBuffered() {
    GLboolean doubleBuffered = GL_FALSE;
    if (!MakeCurrent()) return false;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    DoneCurrent();
    return doubleBuffered == GL_TRUE;
  }

  // Ends the rendering context while its native window still exists; no
  // frame is drawn after this.
  void ReleaseContext() {
    if (!context_) return;
    waiter_.reset();
    finishPoll_.stop();
    buffer_.AbandonFrame();
    context_->doneCurrent();
    context_.reset();
    buffer_.SetSurface(nullptr);
  }

  // scene::ViewSurface
  bool MakeCurrent() override {
    if (!context_) return false;
    // Between a frame's two halves the context stays current; asking the
    // platform again would cost a round trip to the display for nothing.
    if (QOpenGLContext::currentContext() == context_.get() && context_->surface() == this) return true;
    return context_->makeCurrent(this);
  }
  void DoneCurrent() override {
    if (context_) context_->doneCurrent();
  }
  void SwapBuffers() override {
    if (context_) context_->swapBuffers(this);
  }
  int BlueBits() const override { return context_ ? context_->format().blueBufferSize() : 8; }
  GLProc ProcAddress(const char* name) const override {
    return context_ ? context_->getProcAddress(name) : nullptr;
  }
  bool Shown() const override { return context_ && isVisible() && isExposed(); }
  void Invalidate() override {
    if (renderPosted_) return;
    // Wayland: a window that is not created yet cannot take an update
    // request, and its first expose asks for the frame.
    if (pacedByCompositor_ && !handle()) return;
    renderPosted_ = true;
    // A Wayland compositor hands a surface's buffers back only once it has
    // shown them: frames sent faster than it shows them run out of buffers
    // (Mesa then fails the frame with "invalid framebuffer operation"). There
    // the next frame waits for the compositor's frame callback, which
    // requestUpdate() follows; every frame must come through it, since Qt
    // 6.4 loses an update asked for just before a frame drawn outside it.
    // Elsewhere a frame is drawn as soon as the event loop gets to it.
    if (pacedByCompositor_)
      requestUpdate();
    else
      QCoreApplication::postEvent(this, new QEvent(kRenderEvent));
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == kRenderEvent || e->type() == QEvent::UpdateRequest) {
      renderPosted_ = false;
      StartFrame();
      return true;
    }
    if (e->type() == kFrameFinishedEvent) {
      FinishFrame(false);
      return true;
    }
    return QWindow::event(e);
  }
  void exposeEvent(QExposeEvent*) override {
    if (!isExposed()) {
      shownSize_ = QSize();  // hidden or minimised: what was shown is gone
      return;
    }
    owner_->AttachSubsurface();
    // Once a frame of this size is on screen, an exposed part (the readout
    // labels above the view uncover some whenever their text gets shorter,
    // about once in thirty frames during a spin) joins the frame already asked
    // for instead of costing a frame of its own. The first frame, and the first
    // after a resize, are drawn at once, so no undrawn view is ever shown. (A
    // Wayland surface shows nothing until its first frame, and every frame
    // there waits for the compositor: see Invalidate.)
    if (shownSize_ == size() || pacedByCompositor_) {
      Invalidate();
      return;
    }
    PaintNow();
  }
  void resizeEvent(QResizeEvent*) override {
    buffer_.Resize(int(width() * devicePixelRatio()), int(height() * devicePixelRatio()), devicePixelRatio());
  }
  // On X11 the pointer's events over the view reach this native window; on
  // Wayland the top-level surface lies above it and they reach the view widget.
  void mousePressEvent(QMouseEvent* e) override { owner_->ViewMousePress(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { owner_->ViewMouseRelease(e); }
  void mouseMoveEvent(QMouseEvent* e) override { owner_->ViewMouseMove(e); }

 private:
  // A click on the view must leave the keyboard focus where it is. The
  // toolkit activates a native window that is clicked unless it declines the
  // focus; activated, it would become the focus window, and the window
  // container would then clear the focused button.
  void NeverTakeTheFocus() { setFlag(Qt::WindowDoesNotAcceptFocus); }

  bool CanPaint() const { return context_ && isExposed() && width() > 0 && height() > 0; }

  // A frame drawn and shown before this returns, for an expose: a frame in
  // flight is finished first, then a frame of the window as it is now.
  void PaintNow() {
    FinishFrame(true);
    if (!CanPaint()) return;
    drawnSize_ = size();
    if (buffer_.Render()) FrameShown();
  }

  // The first half of a frame; the waiter's event (or the poll) finishes it
  // once the renderer is done. A request that arrives while a frame is in
  // flight waits for it.
  void StartFrame() {
    if (buffer_.FrameInFlight()) {
      startAfterFinish_ = true;
      return;
    }
    WatchWidgetRepaints();
    if (!CanPaint()) {
      ReleaseWidgetRepaints();
      return;
    }
    drawnSize_ = size();
    switch (buffer_.StartFrame()) {
      case scene::TGLSceneBuffer::FrameStart::kInFlight:
        if (waiter_)
          waiter_->Watch(buffer_.FrameFenceHandle());
        else
          finishPoll_.start();
        break;
      case scene::TGLSceneBuffer::FrameStart::kCompleted: FrameShown(); break;
      case scene::TGLSceneBuffer::FrameStart::kNotStarted: break;
    }
    ReleaseWidgetRepaints();
  }

  void FinishFrame(bool wait) {
    if (!buffer_.FrameInFlight()) {
      finishPoll_.stop();
      ReleaseWidgetRepaints();
      return;
    }
    const bool shown = buffer_.FinishFrame(wait);
    if (buffer_.FrameInFlight()) return;  // the renderer is not done yet
    finishPoll_.stop();
    if (shown) FrameShown();
    // Changes made while the frame was in flight are drawn next; the request
    // joins the queue behind the ticks and input that arrived meanwhile.
    if (startAfterFinish_) {
      startAfterFinish_ = false;
      Invalidate();
    }
    // The widgets' repaint waits for the next frame to start when that frame
    // is already queued here; otherwise (none asked for, or one that waits for
    // the compositor) it is done now.
    if (!renderPosted_ || pacedByCompositor_) ReleaseWidgetRepaints();
  }

  // A repaint of the window's widgets asked for while a frame is in flight
  // waits until the next frame has gone to the renderer (or, with none to
  // follow, until this one is shown), instead of being done whenever the event
  // loop runs dry. During a spin the angle readout changes with every tick and
  // was repainted two or three times a frame, each time waiting for the
  // display server (whose shared image must be free before it is drawn into
  // again); once a frame, a spin is about 2 % quicker. The readout painted
  // then shows the angle of the frame just handed to the renderer.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest && watched == repaintWindow_ && !releasingRepaint_ &&
        buffer_.FrameInFlight()) {
      repaintHeld_ = true;
      return true;
    }
    return QWindow::eventFilter(watched, e);
  }
  void WatchWidgetRepaints() {
    QWidget* window = owner_->window();
    if (window == repaintWindow_) return;
    if (repaintWindow_) repaintWindow_->removeEventFilter(this);
    repaintWindow_ = window;
    window->installEventFilter(this);
  }
  void ReleaseWidgetRepaints() {
    if (!repaintHeld_) return;
    repaintHeld_ = false;
    if (!repaintWindow_) return;
    releasingRepaint_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(repaintWindow_, &request);
    releasingRepaint_ = false;
  }

  // A frame is finished the moment the renderer is done with it: the
  // software renderer is the frame's bottleneck (its two threads do five
  // sixths of a frame's work), so every moment it stands idle between frames
  // is a moment of frame rate lost. A poll found a finished frame half a
  // millisecond late on average (of a frame of 8 to 9 ms) and woke the main
  // thread a thousand times a second, each time taking a core from the
  // renderer; the waiter sleeps in the driver until the fence signals and
  // wakes the main thread once per frame. Measured in turns with whole frames
  // (which wait for the picture in the swap), the benchmark given the cores
  // as on a quiet machine: 94 idle frames a second polled, 99 with the
  // waiter, 100 whole. (Sharing the cores with other work, where the frame
  // rate follows the CPU a frame costs, the waiter has not shown a gain.)
  void StartWaiter() {
    waiter_.reset();
    waiter_ = std::make_unique<FrameWaiter>(context_.get(), this, kFrameFinishedEvent);
    if (!waiter_->Start()) waiter_.reset();
  }

  void FrameShown() { shownSize_ = isExposed() ? drawnSize_ : QSize(); }

  void MakeContext(const QSurfaceFormat& format) {
    setFormat(format);
    create();
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(requestedFormat());
    if (!context_->create())
      throw std::runtime_error("OS Error : the OpenGL driver refused to create a rendering context");
    // The OpenGL names handed back in the context are deleted as it ends,
    // whatever is destroyed first. (context_ no longer holds the context
    // while it is destroyed.)
    QOpenGLContext* context = context_.get();
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, this, [this, context] {
      if (!context->makeCurrent(this)) return;
      buffer_.ContextEnding();
      context->doneCurrent();
    });
  }

  TGLSceneViewer* owner_;
  scene::TGLSceneBuffer buffer_;
  std::unique_ptr<QOpenGLContext> context_;
  bool renderPosted_ = false;
  QPointer<QWidget> repaintWindow_;  // the top-level whose repaints wait for the view's frames
  bool repaintHeld_ = false;         // a repaint of it was asked for while a frame was in flight
  bool releasingRepaint_ = false;
  bool startAfterFinish_ = false;  // a frame was asked for while one was in flight
  QTimer finishPoll_;                   // without a waiter: asks the renderer every millisecond
  std::unique_ptr<FrameWaiter> waiter_;  // tells when the renderer is done; destroyed before the context
  const bool pacedByCompositor_ = IsWaylandSession();
  QSize shownSize_;  // size of the last frame completed while exposed; empty: none
  QSize drawnSize_;  // size of the frame being drawn
};

TGLSceneViewer::TGLSceneViewer(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  window_ = new ViewWindow(this);
  if (IsWaylandSession()) {
    // A window of its own, whose surface this widget stacks below the
    // top-level's while it is shown (app/WaylandSession.h); the pointer's
    // events over the view reach this widget through the top-level.
    AllowSurfacesWithoutRole();
    window_->setFlags(Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    subsurface_ = std::make_unique<BelowParentSubsurface>();
  } else {
    // A native sibling of the native controls, stacked beneath them.
    setAttribute(Qt::WA_NativeWindow);
    container_ = QWidget::createWindowContainer(window_, this);
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setGeometry(rect());
  }
  window_->Buffer().AfterRender = [this] {
    if (AfterRender) AfterRender(this);
  };
  // A frame ended by an OpenGL error goes to the same standard report as
  // every other error the program survives.
  window_->Buffer().OnError = [](const std::string& text) { scene::ReportError(text); };
}

TGLSceneViewer::~TGLSceneViewer() {
  // The rendering context goes first, while its native window exists, then
  // the window with its frame callbacks, and only then this widget's own
  // callbacks (AfterRender, the mouse handlers), which the window calls.
  window_->ReleaseContext();
  if (subsurface_) subsurface_->Detach();
  if (container_)
    delete container_;  // destroys the native window and the view window
  else
    delete window_;
  container_ = nullptr;
  window_ = nullptr;
}

scene::TGLSceneBuffer& TGLSceneViewer::Buffer() { return window_->Buffer(); }

void TGLSceneViewer::CreateContext() { window_->CreateContext(); }

QWindow* TGLSceneViewer::NativeWindow() const { return window_; }

QSurfaceFormat TGLSceneViewer::RequestedFormat() const { return FormatFor(window_->Buffer().RequestedContext()); }

std::string TGLSceneViewer::FormatDescription() const {
  if (!window_->Context()) return "no context";
  const QSurfaceFormat f = window_->Context()->format();
  // Whether frames go to a back buffer is asked of OpenGL itself: on EGL
  // platforms (Wayland) Qt leaves the format's swap behaviour at its default.
  return "colour " + std::to_string(f.redBufferSize()) + "/" + std::to_string(f.greenBufferSize()) + "/" +
         std::to_string(f.blueBufferSize()) + "/" + std::to_string(f.alphaBufferSize()) + ", depth " +
         std::to_string(f.depthBufferSize()) + ", stencil " + std::to_string(f.stencilBufferSize()) +
         ", samples " + std::to_string(f.samples()) +
         (window_->DoubleBuffered() ? ", double buffered" : ", single buffered") + ", swap interval " +
         std::to_string(f.swapInterval());
}

void TGLSceneViewer::ViewMousePress(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) leftCaptured_ = true;
  if (!OnMouseDown) return;
  const std::optional<TMouseButton> b = MouseButtonFrom(e->button());
  if (!b) return;
  const QPoint p = e->position().toPoint();
  OnMouseDown(this, *b, ShiftStateFrom(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TGLSceneViewer::ViewMouseRelease(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) leftCaptured_ = false;
}

void TGLSceneViewer::ViewMouseMove(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Only the left button keeps the pointer: moves outside the view, or over
  // a control lying above it, while the right or middle button is held belong
  // to whatever lies there. (The window system hands them to the view all the
  // same, since it grabs the pointer for any button pressed over a window.)
  if (!ShowsAt(p) && !(leftCaptured_ && (e->buttons() & Qt::LeftButton))) return;
  if (OnMouseMove) OnMouseMove(this, ShiftStateFrom(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TGLSceneViewer::mousePressEvent(QMouseEvent* e) { ViewMousePress(e); }
void TGLSceneViewer::mouseReleaseEvent(QMouseEvent* e) { ViewMouseRelease(e); }
void TGLSceneViewer::mouseMoveEvent(QMouseEvent* e) { ViewMouseMove(e); }

void TGLSceneViewer::showEvent(QShowEvent*) {
  if (!subsurface_) return;
  window_->resize(size());
  window_->show();
  AttachSubsurface();
}

void TGLSceneViewer::AttachSubsurface() {
  // Before the view's first commit: a buffer committed to a surface without a
  // role is never shown, and its frame callback never comes.
  if (!subsurface_ || subsurface_->Attached()) return;
  if (subsurface_->Attach(window_, window()->windowHandle())) PlaceSubsurface();
}

void TGLSceneViewer::hideEvent(QHideEvent*) {
  if (!subsurface_) return;
  subsurface_->Detach();
  window_->hide();
}

void TGLSceneViewer::PlaceSubsurface() {
  QWindow* top = window()->windowHandle();
  if (!top) return;
  subsurface_->SetPosition(PositionInSurface(top, mapTo(window(), QPoint(0, 0))));
  window()->update();  // the top-level's next commit applies position and stacking
}

bool TGLSceneViewer::ShowsAt(QPoint p) const {
  if (!rect().contains(p)) return false;
  QWidget* parent = parentWidget();
  if (!parent) return true;
  QWidget* top = parent->childAt(mapTo(parent, p));
  return top == this || isAncestorOf(top);
}

void TGLSceneViewer::resizeEvent(QResizeEvent*) {
  if (container_) {
    container_->setGeometry(rect());
    return;
  }
  window_->resize(size());
  // The top-level's decoration can change with its size (maximised or not).
  if (subsurface_->Attached()) PlaceSubsurface();
}

}  // namespace app
