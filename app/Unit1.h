#pragma once
// The main window: its controls, the scene, the four timers and every handler.
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GLSceneViewer.h"
#include "app/Panel.h"
#include "app/Timer.h"
#include "interaction/AsyncTimer.h"
#include "interaction/CameraControls.h"
#include "interaction/ReelSpin.h"
#include "interaction/SceneToggles.h"
#include "scene/definition/Definition.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Scene.h"
#include "scene/objects/Cylinder.h"

namespace app {

using TButton = QPushButton;
using TLabel = QLabel;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // Builds the window and everything it owns from the stored definition, then
  // runs FormCreate. Throws std::runtime_error when the view gets no usable
  // OpenGL context, scene::DefinitionError when the definition is damaged.
  // The reels' start angles are drawn from a generator seeded from a clock;
  // `reelSeed` fixes that seed instead, for the screenshot tool and the tests
  // (the program itself never passes one).
  explicit TForm1(const scene::DefNode& definition, std::optional<std::uint32_t> reelSeed = std::nullopt);
  ~TForm1() override;

  // Controls, in definition order.
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TGLSceneViewer* GLSceneViewer1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button7 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button9 = nullptr;
  TButton* Button10 = nullptr;
  TButton* Button11 = nullptr;
  TPanel* Panel1 = nullptr;
  // Non-visual components.
  std::unique_ptr<scene::TGLScene> GLScene1;
  std::unique_ptr<interaction::TAsyncTimer> AsyncTimer1;
  std::unique_ptr<interaction::TAsyncTimer> AsyncTimer2;
  TTimer* Timer_zoomback = nullptr;
  TTimer* Timer_zoomfront = nullptr;

  // Scene objects the handlers use.
  scene::TGLCamera* GLCamera1 = nullptr;
  scene::TGLLightSource* GLLightSource1 = nullptr;
  scene::TGLLightSource* GLLightSource2 = nullptr;
  std::array<scene::TGLCylinder*, 9> Reels{};  // GLCylinder1 .. GLCylinder9
  scene::TGLBaseSceneObject* GLSphere1 = nullptr;
  scene::TGLBaseSceneObject* GLSpaceText2 = nullptr;

  // Handlers bound by the definition.
  void FormCreate();
  void FormKeyDown(std::uint16_t& key, TShiftState shift);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void GLSceneViewer1AfterRender(TGLSceneViewer* sender);
  void GLSceneViewer1MouseDown(TGLSceneViewer* sender, TMouseButton button, TShiftState shift, int x, int y);
  void GLSceneViewer1MouseMove(TGLSceneViewer* sender, TShiftState shift, int x, int y);
  void AsyncTimer1Timer();
  void AsyncTimer2Timer();
  void Timer_zoombackTimer();
  void Timer_zoomfrontTimer();

  void CloseDemo();
  void StartSpin();

  // The behaviour behind the handlers, exposed for tests.
  interaction::ReelSpin& Spin() { return *spin_; }
  interaction::CameraControls& Camera() { return *cameraControls_; }
  // Controls in tab order: the view, the eleven buttons, the panel.
  const std::vector<QWidget*>& TabOrder() const { return tabOrder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  friend class FormLoader;
  struct Placed {
    QWidget* widget;
    QRect design;
    unsigned anchors;
    bool fitsText;  // a label: its size is its text's, at its anchored top-left
  };
  void LayoutControls();
  void KeepTheDesignSizeAsTheSmallest();
  void RaiseControls();
  bool HandleKey(QKeyEvent* e);
  QWidget* NeighbourControl(QWidget* from, bool forward, bool buttonsOnly) const;
  bool OwnsObject(QObject* o) const;
  void StopAsyncTimers();
  void ReadLocale();
  void ConnectInteraction();

  std::vector<Placed> placed_;
  std::vector<QWidget*> tabOrder_;
  bool viewFillsClient_ = false;
  bool closing_ = false;
  bool firstShow_ = true;
  std::optional<std::uint32_t> reelSeed_;
  std::unique_ptr<interaction::ReelSpin> spin_;
  std::unique_ptr<interaction::CameraControls> cameraControls_;
  std::unique_ptr<interaction::SceneToggles> toggles_;
};

// The main window, once built (null before and after).
extern TForm1* Form1;

}  // namespace app
