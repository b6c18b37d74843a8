/*
 * Gives the 3D view's window the Wayland sub-surface role below the top-level surface, reaching
 * the wl_display and each window's wl_surface through Qt's native interface. Outside a Wayland
 * session Native is null, so every helper yields null or false and Attach never touches the
 * compositor. The sub-compositor is bound once, on the first Attach that finds both surfaces;
 * BelowParentSubsurface then creates, positions and destroys one sub-surface at a time.
 */
#include "app/WaylandSession.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <wayland-client.h>

namespace app {

namespace {

QPlatformNativeInterface* Native() {
  return IsWaylandSession() ? QGuiApplication::platformNativeInterface() : nullptr;
}

wl_display* Display() {
  QPlatformNativeInterface* native = Native();
  return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

wl_surface* SurfaceOf(QWindow* window) {
  QPlatformNativeInterface* native = Native();
  if (!native || !window || !window->handle()) return nullptr;
  return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

// The compositor's sub-surface interface, bound once on an event queue of
// our own: Qt's queue and its reader thread never see our objects.
wl_subcompositor* Subcompositor() {
  // The lambda runs only on the first call, and even a null result is kept, so a compositor
  // without sub-surfaces is never asked again.
  static wl_subcompositor* bound = [] {
    wl_display* display = Display();
    if (!display) return static_cast<wl_subcompositor*>(nullptr);
    wl_event_queue* queue = wl_display_create_queue(display);
    // Requests made through this wrapper belong to the private queue, so the registry's events
    // arrive there and not on Qt's queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_subcompositor* found = nullptr;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
          if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
            *static_cast<wl_subcompositor**>(data) =
                static_cast<wl_subcompositor*>(wl_registry_bind(r, name, &wl_subcompositor_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &found);
    // One round trip on the private queue delivers the announced globals; found stays null when
    // none matches.
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    // The queue stays: the sub-compositor and the sub-surfaces made from it
    // belong to it (neither has events).
    return found;
  }();
  return bound;
}

}  // namespace

bool IsWaylandSession() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
         QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void AllowSurfacesWithoutRole() { qputenv("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1"); }

bool BelowParentSubsurface::Attach(QWindow* child, QWindow* parent) {
  // Detaching first means a second Attach replaces the earlier sub-surface rather than leaving it
  // behind.
  Detach();
  wl_surface* surface = SurfaceOf(child);
  wl_surface* parentSurface = SurfaceOf(parent);
  wl_subcompositor* subcompositor = surface && parentSurface ? Subcompositor() : nullptr;
  if (!subcompositor) return false;
  subsurface_ = wl_subcompositor_get_subsurface(subcompositor, surface, parentSurface);
  wl_subsurface_set_desync(subsurface_);
  wl_subsurface_place_below(subsurface_, parentSurface);
  // A position set while detached applies to the new sub-surface as well.
  wl_subsurface_set_position(subsurface_, position_.x(), position_.y());
  return true;
}

void BelowParentSubsurface::SetPosition(QPoint position) {
  // The position is stored even while detached; an unchanged one sends no request.
  if (position == position_) return;
  position_ = position;
  if (subsurface_) wl_subsurface_set_position(subsurface_, position.x(), position.y());
}

void BelowParentSubsurface::Detach() {
  if (!subsurface_) return;
  wl_subsurface_destroy(subsurface_);
  subsurface_ = nullptr;
}

QPoint PositionInSurface(QWindow* topLevel, QPoint logical) {
  const QPlatformWindow* platform = topLevel ? topLevel->handle() : nullptr;
  if (!platform) return logical;
  // Surface coordinates are the platform's pixels: the toolkit's own scale
  // (QT_SCALE_FACTOR) applies, the output's buffer scale does not.
  const qreal toolkitScale = topLevel->devicePixelRatio() / platform->devicePixelRatio();
  const QMargins frame = platform->frameMargins();
  return QPoint(frame.left() + qRound(logical.x() * toolkitScale), frame.top() + qRound(logical.y() * toolkitScale));
}

bool WaylandConnectionBroken() {
  wl_display* display = Display();
  // A non-zero error means the connection has hit a fatal error; with no display there is no
  // session, so false.
  return display && wl_display_get_error(display) != 0;
}

}  // namespace app
