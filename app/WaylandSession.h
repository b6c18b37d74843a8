#pragma once
// What the window needs from a Wayland session beyond what Qt's own window
// classes offer.
//
// On Wayland the window's controls are painted on the top-level surface and
// the 3D view's surface is a sub-surface stacked below it: the top-level's
// pixels are transparent wherever no control is painted, so the view shows
// through them and every control lies above it. Qt 6.4 cannot do this by
// itself: child widgets with native windows of their own get a sub-surface
// that it never fills (so native controls raised above the view, as on X11,
// stay invisible), and a child window's sub-surface cannot be moved below
// its parent. So the view's window is made a surface without a role
// (Qt::BypassWindowManagerHint with QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT),
// which Qt still draws into, and the program gives it the sub-surface role.
#include <QPoint>

class QWindow;
struct wl_subsurface;

namespace app {

// True when the application runs on Qt's Wayland platform.
bool IsWaylandSession();

// Call before any window is created: windows flagged
// Qt::BypassWindowManagerHint then get a surface without a role.
void AllowSurfacesWithoutRole();

// The sub-surface role given to a window's surface, below its parent's
// surface. Owned and used on the main thread.
class BelowParentSubsurface {
 public:
  BelowParentSubsurface() = default;
  ~BelowParentSubsurface() { Detach(); }
  BelowParentSubsurface(const BelowParentSubsurface&) = delete;
  BelowParentSubsurface& operator=(const BelowParentSubsurface&) = delete;

  // Makes `child`'s surface a sub-surface of `parent`'s, stacked below it,
  // drawn as soon as the child commits (desynchronised). Both must be shown.
  // False when either has no surface, or the compositor no sub-surfaces.
  bool Attach(QWindow* child, QWindow* parent);
  // Top-left corner of the child in the parent surface's coordinates. Like
  // the stacking, it takes effect with the parent's next commit.
  void SetPosition(QPoint position);
  void Detach();
  bool Attached() const { return subsurface_ != nullptr; }

 private:
  wl_subsurface* subsurface_ = nullptr;
  QPoint position_;
};

// `logical`, a point of the top-level window's client area in logical
// pixels, in the coordinates of its surface (which hold the decoration too).
QPoint PositionInSurface(QWindow* topLevel, QPoint logical);

// True when the connection to the Wayland compositor has failed.
bool WaylandConnectionBroken();

}  // namespace app
