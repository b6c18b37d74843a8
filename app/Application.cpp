#include "app/Application.h"

#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <cstdio>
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
