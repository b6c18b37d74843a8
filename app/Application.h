#pragma once
// The application object: runs the message loop, hands the thread-driven
// timers' ticks to the main thread, and shows errors that escape a handler in
// the standard error report instead of ending the program. A broken
// connection to the display ends the program with "OS Error : the connection
// to the display was lost" on stderr and exit code 1, without running any
// destructor while the timers' and the driver's threads still run.
#include <QApplication>
#include <QString>
#include <functional>

namespace app {

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows an error in the standard report: a message box, one per error.
  // (A fault that recurs in every frame is reported once by the view itself.)
  void ShowException(const QString& text);
  // Where reports go instead of a message box (tests); empty: a message box.
  std::function<void(const QString&)> ReportSink;

 protected:
  bool event(QEvent* e) override;
};

// Runs one of the window's event handlers. An error it raises ends the
// handler and is shown in the standard report; the program goes on.
void RunHandler(const std::function<void()>& handler);

}  // namespace app
