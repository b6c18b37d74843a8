#include "app/GLSceneViewer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>
#include <GL/gl.h>
#include <stdexcept>

#include "scene/core/ErrorReport.h"
#include "scene/graph/Camera.h"
#include "scene/graph/Scene.h"
#include "scene/view/SceneBuffer.h"

namespace app {

namespace {
// Posted once per invalidation; several changes before it arrives cost one frame.
const QEvent::Type kRenderEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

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
    // While a frame is in flight the renderer is asked every millisecond
    // whether it is done; the main thread serves ticks and input meanwhile.
    finishPoll_.setTimerType(Qt::PreciseTimer);
    finishPoll_.setInterval(1);
    QObject::connect(&finishPoll_, &QTimer::timeout, this, [this] { FinishFrame(false); });
    NeverTakeTheFocus();
  }

  // The pixel format follows the view's settings as the window definition left
  // them (TGLSceneBuffer::RequestedContext), so it is chosen only now.
  void CreateContext() {
    setFormat(FormatFor(buffer_.RequestedContext()));
    create();
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(requestedFormat());
    if (!context_->create())
      throw std::runtime_error("OS Error : the OpenGL driver refused to create a rendering context");
    if (!context_->makeCurrent(this))
      throw std::runtime_error("OS Error : the rendering context could not be made current");
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (auto problem = scene::CheckOpenGLVersion(version)) {
      context_->doneCurrent();
      throw std::runtime_error(*problem);
    }
    context_->doneCurrent();
  }

  scene::TGLSceneBuffer& Buffer() { return buffer_; }
  QOpenGLContext* Context() const { return context_.get(); }

  // Ends the rendering context while its native window still exists; no
  // frame is drawn after this.
  void ReleaseContext() {
    if (!context_) return;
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
    renderPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(kRenderEvent));
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == kRenderEvent) {
      renderPosted_ = false;
      StartFrame();
      return true;
    }
    return QWindow::event(e);
  }
  void exposeEvent(QExposeEvent*) override {
    if (!isExposed()) {
      shownSize_ = QSize();  // hidden or minimised: what was shown is gone
      return;
    }
    // Once a frame of this size is on screen, an exposed part (the readout
    // labels above the view uncover some whenever their text gets shorter,
    // about once in thirty frames during a spin) joins the frame already asked
    // for instead of costing a frame of its own. The first frame, and the first
    // after a resize, are drawn at once, so no undrawn view is ever shown.
    if (shownSize_ == size()) {
      Invalidate();
      return;
    }
    PaintNow();
  }
  void resizeEvent(QResizeEvent*) override {
    buffer_.Resize(int(width() * devicePixelRatio()), int(height() * devicePixelRatio()), devicePixelRatio());
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) leftCaptured_ = true;
    if (!owner_->OnMouseDown) return;
    const std::optional<TMouseButton> b = MouseButtonFrom(e->button());
    if (!b) return;
    const QPoint p = e->position().toPoint();
    owner_->OnMouseDown(owner_, *b, ShiftStateFrom(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) leftCaptured_ = false;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    // Only the left button keeps the pointer: moves outside the view, or over
    // a control lying above it, while the right or middle button is held belong
    // to whatever lies there. (The window system hands them to the view all the
    // same, since it grabs the pointer for any button pressed over a window.)
    if (!owner_->ShowsAt(p) && !(leftCaptured_ && (e->buttons() & Qt::LeftButton))) return;
    if (owner_->OnMouseMove) owner_->OnMouseMove(owner_, ShiftStateFrom(e->modifiers(), e->buttons()), p.x(), p.y());
  }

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

  // The first half of a frame; the poll finishes it once the renderer is done.
  // A request that arrives while a frame is in flight waits for it.
  void StartFrame() {
    if (buffer_.FrameInFlight()) {
      startAfterFinish_ = true;
      return;
    }
    if (!CanPaint()) return;
    drawnSize_ = size();
    switch (buffer_.StartFrame()) {
      case scene::TGLSceneBuffer::FrameStart::kInFlight: finishPoll_.start(); break;
      case scene::TGLSceneBuffer::FrameStart::kCompleted: FrameShown(); break;
      case scene::TGLSceneBuffer::FrameStart::kNotStarted: break;
    }
  }

  void FinishFrame(bool wait) {
    if (!buffer_.FrameInFlight()) {
      finishPoll_.stop();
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
  }

  void FrameShown() { shownSize_ = isExposed() ? drawnSize_ : QSize(); }

  TGLSceneViewer* owner_;
  scene::TGLSceneBuffer buffer_;
  std::unique_ptr<QOpenGLContext> context_;
  bool renderPosted_ = false;
  bool startAfterFinish_ = false;  // a frame was asked for while one was in flight
  QTimer finishPoll_;
  bool leftCaptured_ = false;
  QSize shownSize_;  // size of the last frame completed while exposed; empty: none
  QSize drawnSize_;  // size of the frame being drawn
};

TGLSceneViewer::TGLSceneViewer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NativeWindow);
  setFocusPolicy(Qt::NoFocus);
  window_ = new ViewWindow(this);
  container_ = QWidget::createWindowContainer(window_, this);
  container_->setFocusPolicy(Qt::NoFocus);
  container_->setGeometry(rect());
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
  delete container_;  // destroys the native window and the view window
  container_ = nullptr;
  window_ = nullptr;
}

scene::TGLSceneBuffer& TGLSceneViewer::Buffer() { return window_->Buffer(); }

void TGLSceneViewer::CreateContext() { window_->CreateContext(); }

QWindow* TGLSceneViewer::NativeWindow() const { return window_; }

QSurfaceFormat TGLSceneViewer::RequestedFormat() const { return window_->requestedFormat(); }

void TGLSceneViewer::ReleaseSceneResources() {
  scene::TGLCamera* camera = Buffer().Camera();
  scene::TGLScene* sc = camera ? camera->Scene() : nullptr;
  if (!sc || !window_->MakeCurrent()) return;
  sc->ReleaseGLResources();
  window_->DoneCurrent();
}

std::string TGLSceneViewer::FormatDescription() const {
  if (!window_->Context()) return "no context";
  const QSurfaceFormat f = window_->Context()->format();
  return "colour " + std::to_string(f.redBufferSize()) + "/" + std::to_string(f.greenBufferSize()) + "/" +
         std::to_string(f.blueBufferSize()) + "/" + std::to_string(f.alphaBufferSize()) + ", depth " +
         std::to_string(f.depthBufferSize()) + ", stencil " + std::to_string(f.stencilBufferSize()) +
         ", samples " + std::to_string(f.samples()) +
         (f.swapBehavior() == QSurfaceFormat::DoubleBuffer ? ", double buffered" : ", single buffered") +
         ", swap interval " + std::to_string(f.swapInterval());
}

bool TGLSceneViewer::ShowsAt(QPoint p) const {
  if (!rect().contains(p)) return false;
  QWidget* parent = parentWidget();
  if (!parent) return true;
  QWidget* top = parent->childAt(mapTo(parent, p));
  return top == this || isAncestorOf(top);
}

void TGLSceneViewer::resizeEvent(QResizeEvent*) { container_->setGeometry(rect()); }

}  // namespace app
