#pragma once
// The 3D view: a native OpenGL window that draws the scene on demand.
// The window is native (not composited by the toolkit) so that a frame costs
// what OpenGL costs and nothing more. On X11 it is a child window and the
// buttons and labels are native siblings raised above it; on Wayland the
// controls are painted on the top-level surface and the view's surface lies
// beneath it (app/WaylandSession.h).
#include <QSurfaceFormat>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/InputEvents.h"

class QWindow;

namespace scene {
class TGLSceneBuffer;
}

namespace app {

class ViewWindow;
class BelowParentSubsurface;

class TGLSceneViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TGLSceneViewer(QWidget* parent);
  ~TGLSceneViewer() override;

  scene::TGLSceneBuffer& Buffer();
  // Creates the rendering context with the pixel format the view's settings
  // ask for (RequestedFormat), so call it after they are loaded. Throws
  // std::runtime_error with the text to show the user when no usable context
  // can be had.
  void CreateContext();
  // The native window that receives the view's mouse and key events.
  QWindow* NativeWindow() const;
  // The pixel format asked of the platform, from the view's settings (asked
  // again with the colour left to the platform when the answer has fewer
  // depth bits: see FormatDescription for what was given).
  QSurfaceFormat RequestedFormat() const;
  // A description of the pixel format the platform gave, for the README's figures.
  std::string FormatDescription() const;

  std::function<void(TGLSceneViewer*)> AfterRender;
  std::function<void(TGLSceneViewer*, TMouseButton, TShiftState, int x, int y)> OnMouseDown;
  std::function<void(TGLSceneViewer*, TShiftState, int x, int y)> OnMouseMove;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  friend class ViewWindow;
  // The pointer over the view, from whichever window the platform gives it to.
  void ViewMousePress(QMouseEvent* e);
  void ViewMouseRelease(QMouseEvent* e);
  void ViewMouseMove(QMouseEvent* e);
  // Wayland: gives the view's surface its role below the top-level's, and
  // puts it where this widget lies.
  void AttachSubsurface();
  void PlaceSubsurface();
  // Whether the view is what lies at p (view pixels): inside its rectangle
  // and under none of the window's controls raised above it.
  bool ShowsAt(QPoint p) const;
  ViewWindow* window_ = nullptr;
  QWidget* container_ = nullptr;                      // X11: the native window's container
  std::unique_ptr<BelowParentSubsurface> subsurface_;  // Wayland: the view's surface below the top-level's
  bool leftCaptured_ = false;  // the left button went down over the view and is held
};

}  // namespace app
