#include "app/Application.h"

#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <exception>

#include "interaction/AsyncTimer.h"
#include "scene/ErrorReport.h"

namespace app {

namespace {
const QEvent::Type kTickEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // A worker that has queued a tick wakes the main thread with an event; the
  // main thread also serves queued ticks whenever its loop is about to wait.
  interaction::TAsyncTimer::SetWakeUpHook([this] { QCoreApplication::postEvent(this, new QEvent(kTickEvent)); });
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [] { interaction::TAsyncTimer::ServeHandOvers(); });
  scene::SetErrorReporter([this](const std::string& text) { ShowException(QString::fromStdString(text)); });
}

TApplication::~TApplication() {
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
  const auto now = std::chrono::steady_clock::now();
  if (text == lastText_ && now - lastTime_ < std::chrono::seconds(5)) return;
  lastText_ = text;
  lastTime_ = now;
  if (ReportSink) {
    ReportSink(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("quarlendemo"), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace app
