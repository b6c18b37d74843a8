#include "app/Application.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QMessageBox>
#include <QtGui/qguiapplication_platform.h>
#include <csignal>
#include <cstdio>
#include <exception>
#include <unistd.h>
#include <xcb/xcb.h>

#include "app/WaylandSession.h"
#include "interaction/AsyncTimer.h"
#include "scene/core/ErrorReport.h"

namespace app {

namespace {
const QEvent::Type kTickEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QtMessageHandler previousMessageHandler = nullptr;

bool DisplayConnectionBroken() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection) return xcb_connection_has_error(connection);
  return WaylandConnectionBroken();
}

// When the connection to the X server or the Wayland compositor breaks, the
// toolkit (and Xlib, through the toolkit's handler) warns and then ends the
// process, through exit() on X11, which would run global destructors while the
// timers' workers and the rasteriser's threads still run. Every warning first
// asks whether the connection has broken; if it has, the program says so and
// leaves at once with code 1, running no destructors.
void WatchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool lost = type != QtDebugMsg && type != QtInfoMsg && DisplayConnectionBroken();
  if (lost || !previousMessageHandler)
    std::fprintf(stderr, "%s\n", qPrintable(message));
  else
    previousMessageHandler(type, context, message);
  if (!lost) return;
  static const char text[] = "OS Error : the connection to the display was lost\n";
  std::fflush(stderr);
  const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
  (void)written;
  ::_exit(1);
}
}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // A worker that has queued a tick wakes the main thread with an event; the
  // main thread also serves queued ticks whenever its loop is about to wait.
  interaction::TAsyncTimer::SetWakeUpHook([this] { QCoreApplication::postEvent(this, new QEvent(kTickEvent)); });
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [] { interaction::TAsyncTimer::ServeHandOvers(); });
  scene::SetErrorReporter([this](const std::string& text) { ShowException(QString::fromStdString(text)); });
  previousMessageHandler = qInstallMessageHandler(WatchForLostDisplay);
  // A display server that goes away can do so just before the program writes
  // to it (a swap, a repaint); the write must fail, so that the broken
  // connection is seen and reported above, rather than end the program by
  // SIGPIPE with nothing said.
  std::signal(SIGPIPE, SIG_IGN);
}

TApplication::~TApplication() {
  qInstallMessageHandler(previousMessageHandler);
  scene::SetErrorReporter(nullptr);
  interaction::TAsyncTimer::SetWakeUpHook(nullptr);
}

bool TApplication::event(QEvent* e) {
  if (e->type() == kTickEvent) {
    interaction::TAsyncTimer::ServeHandOvers();
    return true;
  }
  return QApplication::event(e);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowException(QStringLiteral("Unknown error"));
  }
  return false;
}

void TApplication::ShowException(const QString& text) {
  if (ReportSink) {
    ReportSink(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("quarlendemo"), text, QMessageBox::Ok);
  box.exec();
}

void RunHandler(const std::function<void()>& handler) {
  // Caught here rather than left to travel through the toolkit's own frames,
  // which are not made to pass exceptions on.
  QString text;
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
    text = QStringLiteral("Unknown error");
  }
  if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance()))
    application->ShowException(text);
  else
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace app
