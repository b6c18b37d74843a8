#pragma once
// A flat panel with a centred caption. Where the system's substitute for the
// designed font runs wider, the caption is narrowed to fit the panel rather
// than cut off at both ends.
#include <QLabel>

namespace app {

class TPanel : public QLabel {
 public:
  explicit TPanel(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void FitCaption();
  bool fitting_ = false;
};

}  // namespace app
