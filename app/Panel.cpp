/*
 * Keeps a centred label's caption inside its width by narrowing the font's stretch on every resize
 * or font change.
 */
#include "app/Panel.h"

#include <QEvent>
#include <QFontMetrics>

namespace app {

TPanel::TPanel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
}

void TPanel::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  FitCaption();
}

void TPanel::changeEvent(QEvent* e) {
  QLabel::changeEvent(e);
  if (e->type() == QEvent::FontChange) FitCaption();
}

void TPanel::FitCaption() {
  // fitting_ stops the re-entry that setFont's own FontChange would cause.
  if (fitting_ || width() <= 0) return;
  fitting_ = true;
  QFont f = font();
  f.setStretch(QFont::Unstretched);
  const int natural = QFontMetrics(f).horizontalAdvance(text());
  const int room = width() - 2;
  // The stretch is the percentage that fits, never below 50: text 150 px wide with 100 px of room
  // gives 66.
  if (natural > room && natural > 0) f.setStretch(std::max(50, room * 100 / natural));
  setFont(f);
  fitting_ = false;
}

}  // namespace app
