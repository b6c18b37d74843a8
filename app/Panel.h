#pragma once
// A flat panel with a centred caption.
#include <QLabel>

namespace app {

class TPanel : public QLabel {
 public:
  explicit TPanel(QWidget* parent = nullptr) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
  }
};

}  // namespace app
