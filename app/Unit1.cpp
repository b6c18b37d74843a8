#include "app/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <chrono>
#include <random>

#include "app/Anchors.h"
#include "app/FormLoader.h"
#include "app/WaylandSession.h"
#include "interaction/NumberText.h"
#include "interaction/SceneToggles.h"
#include "scene/core/SharedRandom.h"
#include "scene/view/SceneBuffer.h"

namespace app {

namespace {

// The seed of the reels' start angles: the clock, so each run starts differently.
std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

TForm1* Form1 = nullptr;

TForm1::TForm1(const scene::DefNode& definition, std::optional<std::uint32_t> reelSeed) : reelSeed_(reelSeed) {
  setAttribute(Qt::WA_NativeWindow);
  // On Wayland the view lies beneath the window's own surface and shows
  // through wherever no control is painted (app/WaylandSession.h).
  if (IsWaylandSession()) setAttribute(Qt::WA_TranslucentBackground);
  FormLoader::Load(*this, definition);
  KeepTheDesignSizeAsTheSmallest();

  RaiseControls();
  // Buttons take the focus when clicked, as push buttons do; the view and the
  // panel take it only through arrow-key navigation.
  for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9, Button10,
                         Button11})
    b->setFocusPolicy(Qt::StrongFocus);

  ConnectInteraction();
  ReadLocale();
  qApp->installEventFilter(this);
  GLSceneViewer1->CreateContext();
  FormCreate();
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  StopAsyncTimers();
  // Child controls go first (the view with its rendering context), then the
  // non-visual components in reverse order of creation, the scene last.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
  delete Timer_zoomfront;
  delete Timer_zoomback;
  AsyncTimer2.reset();
  AsyncTimer1.reset();
  GLScene1.reset();
}

void TForm1::FormCreate() {
  // 1. Shown maximised; restoring gives the design client size, centred.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect avail = screen->availableGeometry();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                    QSize(kDesignClientWidth, kDesignClientHeight), avail));
  }
  setWindowState(windowState() | Qt::WindowMaximized);

  // 2. The shared generator, seeded once from the clock, so each run starts
  // differently; loading the definition left the tree's seed in it.
  std::mt19937& random = scene::SharedRandom();
  random.seed(reelSeed_ ? *reelSeed_ : ClockSeed());

  // 3. The view fills the client area from now on.
  viewFillsClient_ = true;
  LayoutControls();

  // 4. Each reel starts at one of the ten cell boundaries, 36 to 360 degrees.
  std::uniform_int_distribution<int> draw(0, 9);
  for (scene::TGLCylinder* reel : Reels) reel->SetTurnAngle(36.0f * static_cast<float>(draw(random) + 1));
}

void TForm1::KeepTheDesignSizeAsTheSmallest() {
  // The frame can be resized, but not below the design client size: the
  // anchoring rules keep the controls apart only from there up (smaller, the
  // button column overlaps itself and the hint is cut).
  setMinimumSize(kDesignClientWidth, kDesignClientHeight);
}

void TForm1::RaiseControls() {
  // The view is a native window, so on X11 every control that lies above it
  // must be native too: the buttons and the panel, created after it, and the
  // two readouts, created before it and lifted above it so they can be read.
  // On Wayland the controls stay on the top-level surface, above the view.
  if (IsWaylandSession()) return;
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == GLSceneViewer1) continue;
    w->setAttribute(Qt::WA_NativeWindow);
    w->raise();
  }
}

void TForm1::LayoutControls() {
  const int W = width(), H = height();
  for (const Placed& p : placed_) {
    if (p.widget == GLSceneViewer1 && viewFillsClient_) {
      p.widget->setGeometry(rect());
      continue;
    }
    QRect placed = PlaceAnchored(p.design, p.anchors, W, H);
    if (p.fitsText) placed.setSize(p.widget->sizeHint());
    p.widget->setGeometry(placed);
  }
}

void TForm1::resizeEvent(QResizeEvent*) { LayoutControls(); }

void TForm1::showEvent(QShowEvent*) {
  if (!firstShow_) return;
  firstShow_ = false;
  // Native windows exist only now: stack the controls above the view again.
  RaiseControls();
  // The first tab stop holds the focus when the window opens.
  Button1->setFocus(Qt::OtherFocusReason);
}

void TForm1::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LocaleChange) ReadLocale();
  QWidget::changeEvent(e);
}

void TForm1::ReadLocale() {
  const QString point = QLocale::system().decimalPoint();
  interaction::NumberText::SetDecimalSeparator(point.isEmpty() ? U'.' : point.toUcs4().value(0, U'.'));
}

bool TForm1::focusNextPrevChild(bool) {
  // Focus moves only by the window's own navigation rules. Returning false
  // also makes a focused control that gets disabled simply lose the focus,
  // so that the window itself takes the keyboard.
  return false;
}

bool TForm1::OwnsObject(QObject* o) const {
  if (o == this) return true;
  if (o == GLSceneViewer1->NativeWindow()) return true;
  auto* w = qobject_cast<QWidget*>(o);
  return w && isAncestorOf(w);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && OwnsObject(watched)) {
    // A key goes first to the control with the focus (or the window, or the
    // view's native window); one the control ignores travels on to its
    // parents and passes this filter again. Handle it at its first receiver only.
    QWidget* focus = QApplication::focusWidget();
    const bool firstReceiver = watched == GLSceneViewer1->NativeWindow() ||
                               (focus ? watched == focus : watched == this);
    if (firstReceiver) return HandleKey(static_cast<QKeyEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* TForm1::NeighbourControl(QWidget* from, bool forward, bool buttonsOnly) const {
  std::vector<QWidget*> candidates;
  for (QWidget* w : tabOrder_) {
    if (buttonsOnly && !qobject_cast<QPushButton*>(w)) continue;
    if (w->isVisible() && w->isEnabled()) candidates.push_back(w);
  }
  if (candidates.empty()) return nullptr;
  // Start from the control in the full tab order, so that a focused control
  // outside the candidates still has a place.
  int pos = -1;
  for (size_t i = 0; i < tabOrder_.size(); ++i)
    if (tabOrder_[i] == from) pos = static_cast<int>(i);
  if (pos < 0) return forward ? candidates.front() : candidates.back();
  const int n = static_cast<int>(tabOrder_.size());
  for (int step = 1; step <= n; ++step) {
    QWidget* w = tabOrder_[((pos + (forward ? step : -step)) % n + n) % n];
    for (QWidget* c : candidates)
      if (c == w) return w;
  }
  return nullptr;
}

bool TForm1::HandleKey(QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  // The view's native window holds the keyboard when the view has the focus.
  if (focus && !isAncestorOf(focus)) focus = nullptr;
  const bool controlFocused = focus && focus != this;
  const int key = e->key();

  // Dialog navigation first.
  if (controlFocused && (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)) {
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    if (QWidget* next = NeighbourControl(focus, forward, false)) next->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    const bool forward = key == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
    if (QWidget* next = NeighbourControl(controlFocused ? focus : nullptr, forward, true))
      next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

  // Key preview: the window sees the key before the focused control.
  std::uint16_t vk = VirtualKeyFrom(key);
  FormKeyDown(vk, ShiftStateFrom(e->modifiers()));
  if (closing_) return true;

  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(controlFocused ? focus : nullptr)) {
      if (button->isEnabled()) button->click();
    }
    return true;
  }
  return false;  // on to the focused control (a button takes Space itself)
}

void TForm1::FormKeyDown(std::uint16_t& key, TShiftState) {
  switch (key) {
    case interaction::VK_ESCAPE: CloseDemo(); break;
    case interaction::VK_LEFT: cameraControls_->LeftKey(); break;
    case interaction::VK_UP: spin_->UpKey(); break;
    case interaction::VK_DOWN: StartSpin(); break;
    default: break;
  }
}

void TForm1::ConnectInteraction() {
  std::array<scene::TGLBaseSceneObject*, 9> reels{};
  for (int k = 0; k < 9; ++k) reels[k] = Reels[k];
  interaction::SpinWindow spinWindow;
  spinWindow.setSpinButtonEnabled = [this](bool on) { Button3->setEnabled(on); };
  spinWindow.setReadout = [this](const std::string& text) {
    Label1->setText(QString::fromStdString(text));
    Label1->adjustSize();  // labels size themselves to their text
  };
  spinWindow.setSpinTimerEnabled = [this](bool on) {
    AsyncTimer1->SetEnabled(on);
    // While a spin runs, each frame goes to the renderer three objects at a
    // time: a software renderer then rasterises while the rest are drawn and
    // the main thread serves about a third more of the spin's ticks per frame
    // (a spin took 10 s, against 13 s with whole frames). At rest each frame
    // goes whole, which the renderer draws about 4 % faster.
    GLSceneViewer1->Buffer().SetObjectsPerHandOver(on ? 3 : 0);
  };
  spin_ = std::make_unique<interaction::ReelSpin>(reels, spinWindow);

  auto zoomTimer = [](TTimer* t) {
    return interaction::ZoomTimer{[t] { return t->Enabled(); }, [t](bool on) { t->SetEnabled(on); }};
  };
  cameraControls_ = std::make_unique<interaction::CameraControls>(*GLCamera1, zoomTimer(Timer_zoomback),
                                                                   zoomTimer(Timer_zoomfront));

  interaction::SceneToggles::Targets targets;
  targets.reels = Reels;
  targets.light1 = GLLightSource1;
  targets.light2 = GLLightSource2;
  targets.sphere = GLSphere1;
  targets.spaceText = GLSpaceText2;
  auto caption = [](QPushButton* b) {
    return interaction::ButtonCaption{[b] { return b->text().toStdString(); },
                                      [b](const std::string& text) { b->setText(QString::fromStdString(text)); }};
  };
  toggles_ = std::make_unique<interaction::SceneToggles>(targets, caption(Button5), caption(Button7));
}

void TForm1::StartSpin() { spin_->StartSpin(); }

void TForm1::Button1Click() { cameraControls_->ZoomOutStep(); }
void TForm1::Button2Click() { CloseDemo(); }
void TForm1::Button3Click() { StartSpin(); }
void TForm1::Button4Click() { cameraControls_->ZoomInStep(); }
void TForm1::Button5Click() { toggles_->Light1Click(); }
void TForm1::Button6Click() { cameraControls_->ZoomBackClick(); }
void TForm1::Button7Click() { toggles_->Light2Click(); }
void TForm1::Button8Click() { cameraControls_->ZoomFrontClick(); }
void TForm1::Button9Click() { toggles_->Polygons10Click(); }
void TForm1::Button10Click() { toggles_->Polygons5Click(); }
void TForm1::Button11Click() { toggles_->CylindersClick(); }

void TForm1::Timer_zoombackTimer() { cameraControls_->ZoomBackTimer(); }
void TForm1::Timer_zoomfrontTimer() { cameraControls_->ZoomFrontTimer(); }

void TForm1::AsyncTimer1Timer() {
  if (closing_) return;
  spin_->AsyncTimer1Timer();
}

void TForm1::AsyncTimer2Timer() {
  if (closing_) return;
  toggles_->AsyncTimer2Timer();
}

void TForm1::GLSceneViewer1AfterRender(TGLSceneViewer* sender) {
  Label2->setText(QString::fromStdString(interaction::NumberText::FpsText(sender->Buffer().FrameRate())));
  Label2->adjustSize();
}

void TForm1::GLSceneViewer1MouseDown(TGLSceneViewer*, TMouseButton button, TShiftState shift, int x, int y) {
  cameraControls_->MouseDown(button, shift, x, y);
}

void TForm1::GLSceneViewer1MouseMove(TGLSceneViewer*, TShiftState shift, int x, int y) {
  cameraControls_->MouseMove(shift, x, y);
}

void TForm1::CloseDemo() {
  AsyncTimer1->SetEnabled(false);
  close();
}

void TForm1::StopAsyncTimers() {
  if (AsyncTimer1) AsyncTimer1->SetEnabled(false);
  if (AsyncTimer2) AsyncTimer2->SetEnabled(false);
}

void TForm1::closeEvent(QCloseEvent* e) {
  // However the window closes, no tick may reach a handler while the window
  // and the scene are torn down.
  closing_ = true;
  StopAsyncTimers();
  Timer_zoomback->SetEnabled(false);
  Timer_zoomfront->SetEnabled(false);
  e->accept();
}

}  // namespace app
