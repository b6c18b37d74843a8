// The main window as built from its definition, and how keys and focus move in it;
// the view's frame waiter on its own.
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>
#include <vector>

#include "app/FrameWaiter.h"
#include "tests/app/WindowFixture.h"

namespace app {
extern const std::string_view kWindowDefinitionText;
}

namespace {

using test_support::WindowTest;

TEST_F(WindowTest, IsBuiltAsDefined) {
  EXPECT_EQ(form->windowTitle(), "quarlendemo - VeltranoLabs");
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);

  const struct {
    QPushButton* button;
    const char* caption;
    int pixelSize;
  } buttons[] = {
      {form->Button1, "zoom -", 12},      {form->Button2, "Exit", 12},       {form->Button3, "Spin", 16},
      {form->Button4, "zoom +", 12},      {form->Button5, "Light1 OFF", 12}, {form->Button6, "zoom back", 12},
      {form->Button7, "Light2 ON", 12},   {form->Button8, "zoom front", 12}, {form->Button9, "polygons-10", 12},
      {form->Button10, "polygons-5", 12}, {form->Button11, "cylinders", 12},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(b.button->text(), b.caption);
    EXPECT_TRUE(b.button->font().bold());
    EXPECT_EQ(b.button->font().pixelSize(), b.pixelSize);
  }
  EXPECT_EQ(form->Label1->text(), "Label1");
  EXPECT_EQ(form->Panel1->text(), "Hold and move left mouse button over reels, to move them in 3D");
  EXPECT_EQ(form->Panel1->palette().color(QPalette::Window), QColor(0, 128, 0));
  EXPECT_EQ(form->Panel1->palette().color(QPalette::WindowText), QColor(255, 255, 255));

  // Tab order: the view, the eleven buttons, the panel.
  const auto& order = form->TabOrder();
  ASSERT_EQ(order.size(), 13u);
  EXPECT_EQ(order.front(), form->GLSceneViewer1);
  EXPECT_EQ(order[1], form->Button1);
  EXPECT_EQ(order[11], form->Button11);
  EXPECT_EQ(order.back(), form->Panel1);
}

TEST_F(WindowTest, ViewFillsTheClientAreaAndButtonsKeepTheRightEdge) {
  EXPECT_EQ(form->GLSceneViewer1->geometry(), form->rect());
  EXPECT_EQ(form->Button3->geometry().right(), form->width() - (978 - 891 - 81) - 1);
  EXPECT_EQ(form->Panel1->geometry().bottom(), form->height() - (614 - 609) - 1);

  form->showNormal();
  QTest::qWait(200);
  EXPECT_EQ(form->size(), QSize(978, 614));
  EXPECT_EQ(form->GLSceneViewer1->geometry(), QRect(0, 0, 978, 614));
  EXPECT_EQ(form->Button3->geometry(), QRect(891, 112, 81, 65));
  EXPECT_EQ(form->Panel1->geometry(), QRect(0, 592, 353, 17));
}

// The ten angles a reel can start on, 36 to 360 degrees, as they read back
// (216 to 324 as -144 to -36, 360 as 0).
const std::set<float> kStartAngles = {36, 72, 108, 144, 180, -144, -108, -72, -36, 0};

std::vector<float> StartAngles(const app::TForm1& form) {
  std::vector<float> angles;
  for (auto* reel : form.Reels) angles.push_back(reel->TurnAngle());
  return angles;
}

TEST_F(WindowTest, EveryReelStartsOnOneOfItsTenAngles) {
  for (float a : StartAngles(*form)) EXPECT_EQ(kStartAngles.count(a), 1u) << a;
}

// The screenshot tool builds the window with a fixed seed: the same seed
// gives the same reels, and over a dozen seeds every one of the ten angles
// comes up (108 draws; no angle is left out, none is added).
TEST(StartAngles, AFixedSeedGivesTheSameReelsAndEveryAngleComesUp) {
  test_support::Application();
  const std::vector<float> four = StartAngles(app::TForm1(app::WindowDefinition(), 4));
  EXPECT_EQ(StartAngles(app::TForm1(app::WindowDefinition(), 4)), four);
  std::set<float> seen;
  for (std::uint32_t seed = 0; seed < 12; ++seed)
    for (float a : StartAngles(app::TForm1(app::WindowDefinition(), seed))) {
      EXPECT_EQ(kStartAngles.count(a), 1u) << a;
      seen.insert(a);
    }
  EXPECT_EQ(seen, kStartAngles);
}

TEST_F(WindowTest, ArrowKeysMoveTheFocusWhileAButtonHasIt) {
  EXPECT_EQ(Focused(), form->Button1) << "the first tab stop holds the focus at start";
  PressKey(Qt::Key_Down);
  EXPECT_EQ(Focused(), form->Button2) << "Down moves from zoom - to Exit";
  EXPECT_FALSE(form->Spin().Spinning()) << "and starts no spin";
  PressKey(Qt::Key_Up);
  PressKey(Qt::Key_Up);
  EXPECT_EQ(Focused(), form->GLSceneViewer1) << "navigation passes over the view";
  const auto camera = form->GLCamera1->Position();
  PressKey(Qt::Key_Left);
  EXPECT_EQ(Focused(), form->Panel1) << "and wraps around to the panel";
  EXPECT_EQ(form->GLCamera1->Position(), camera) << "Left was taken by the navigation, no orbit";
  PressKey(Qt::Key_Right);
  EXPECT_EQ(Focused(), form->GLSceneViewer1);
}

TEST_F(WindowTest, TabCyclesOverTheButtonsOnly) {
  form->Button11->setFocus();
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(Focused(), form->Button1);
  PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), form->Button11);
}

TEST_F(WindowTest, EnterPressesTheFocusedButton) {
  ASSERT_EQ(Focused(), form->Button1);
  const float z = form->GLCamera1->Position().z;
  PressKey(Qt::Key_Return);
  EXPECT_FLOAT_EQ(form->GLCamera1->Position().z, 9.2f) << "zoom - moved the camera back from " << z;
  PressKey(Qt::Key_Space);
  EXPECT_FLOAT_EQ(form->GLCamera1->Position().z, 9.4f);
}

// Runs the spin's ticks on the spot until the spin has ended, as the spin
// timer would; the keyboard focus is left as it is.
void FinishSpin(app::TForm1& form) {
  for (int tick = 0; tick < 7000 && form.Spin().Spinning(); ++tick) form.AsyncTimer1Timer();
  ASSERT_FALSE(form.Spin().Spinning());
  ASSERT_TRUE(form.Button3->isEnabled());
}

TEST_F(WindowTest, AfterSpinIsClickedArrowsReachTheKeyMapDuringAndAfterTheSpin) {
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  EXPECT_TRUE(form->Spin().Spinning());
  EXPECT_FALSE(form->Button3->isEnabled());
  EXPECT_EQ(Focused(), nullptr) << "the disabled button's focus goes to the window itself";

  // During the spin.
  auto before = form->GLCamera1->Position();
  PressKey(Qt::Key_Left);
  EXPECT_NE(form->GLCamera1->Position(), before) << "Left orbits the camera";
  EXPECT_GT(form->Spin().ReelSpeed(1), 2.0f);
  PressKey(Qt::Key_Up);
  EXPECT_EQ(form->Spin().ReelSpeed(1), 2.0f) << "Up limits reel 1";
  PressKey(Qt::Key_Down);
  EXPECT_EQ(form->Spin().ReelSpeed(1), 2.0f) << "Down during a spin starts nothing new";

  // After it: enabling Spin again does not give it the focus back, so Down
  // (with or without Shift or Ctrl) starts the next spin and Left still orbits.
  FinishSpin(*form);
  EXPECT_EQ(Focused(), nullptr);
  before = form->GLCamera1->Position();
  PressKey(Qt::Key_Left);
  EXPECT_NE(form->GLCamera1->Position(), before) << "Left orbits after the spin";
  const struct {
    const char* name;
    Qt::KeyboardModifiers mods;
  } downs[] = {{"Down", Qt::NoModifier}, {"Shift+Down", Qt::ShiftModifier}, {"Ctrl+Down", Qt::ControlModifier}};
  for (const auto& d : downs) {
    SCOPED_TRACE(d.name);
    PressKey(Qt::Key_Down, d.mods);
    EXPECT_TRUE(form->Spin().Spinning()) << "starts a spin";
    EXPECT_EQ(form->Spin().ReelSpeed(1), 4.0f);
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_TRUE(form->AsyncTimer1->Enabled());
    FinishSpin(*form);
    EXPECT_EQ(Focused(), nullptr);
  }

  // A click on a button brings the dialog navigation back: arrows move the
  // focus again and reach the key map no more.
  QTest::mouseClick(form->Button11, Qt::LeftButton);  // "cylinders": the reels already are
  EXPECT_EQ(Focused(), form->Button11);
  PressKey(Qt::Key_Down);
  EXPECT_EQ(Focused(), form->Panel1) << "Down moves the focus on";
  EXPECT_FALSE(form->Spin().Spinning()) << "and starts no spin";
  before = form->GLCamera1->Position();
  PressKey(Qt::Key_Left);
  EXPECT_EQ(Focused(), form->Button11);
  EXPECT_EQ(form->GLCamera1->Position(), before) << "Left moves the focus back, no orbit";
}

TEST_F(WindowTest, TabGivesAControlTheFocusAgainAfterSpinWasClicked) {
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  ASSERT_EQ(Focused(), nullptr);
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(Focused(), form->Button1);
  PressKey(Qt::Key_Down);
  EXPECT_EQ(Focused(), form->Button2);
}

TEST_F(WindowTest, TimersAreSetAsStoredInTheDefinition) {
  // AsyncTimer1: 1 ms, disabled, ordinary priority; AsyncTimer2: 2 ms, enabled;
  // the zoom timers: 20 ms, disabled.
  EXPECT_EQ(form->AsyncTimer1->Interval(), 1);
  EXPECT_FALSE(form->AsyncTimer1->Enabled());
  EXPECT_EQ(form->AsyncTimer1->ThreadPriority(), interaction::tpNormal);
  EXPECT_EQ(form->AsyncTimer2->Interval(), 2);
  EXPECT_TRUE(form->AsyncTimer2->Enabled());
  EXPECT_EQ(form->AsyncTimer2->ThreadPriority(), interaction::tpNormal);
  for (const app::TTimer* t : {form->Timer_zoomback, form->Timer_zoomfront}) {
    SCOPED_TRACE(t->objectName().toStdString());
    EXPECT_EQ(t->Interval(), 20);
    EXPECT_FALSE(t->Enabled());
  }
}

// The window definition with one stored text replaced.
scene::DefNode DefinitionWith(const std::string& from, const std::string& to) {
  std::string text(app::kWindowDefinitionText);
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return scene::ParseDefinition(text);
}

TEST(WindowDefinition, TimerPriorityIsReadFromTheDefinition) {
  test_support::Application();
  const std::string stored = "OnTimer = AsyncTimer2Timer\n    ThreadPriority = tpNormal";
  {
    app::TForm1 form(DefinitionWith(stored, "OnTimer = AsyncTimer2Timer\n    ThreadPriority = tpLower"));
    EXPECT_EQ(form.AsyncTimer2->ThreadPriority(), interaction::tpLower);
    EXPECT_EQ(form.AsyncTimer1->ThreadPriority(), interaction::tpNormal);
  }
  EXPECT_THROW(app::TForm1(DefinitionWith(stored, "OnTimer = AsyncTimer2Timer\n    ThreadPriority = tpFast")),
               scene::DefinitionError);
}

// A name the window does not know is refused, naming the component and the
// property as the scene's objects do, and never read as some default look.
TEST(WindowDefinition, UnknownNamesAreRefusedByComponentAndProperty) {
  test_support::Application();
  const struct {
    const char* stored;
    const char* damaged;
    const char* error;
  } kCases[] = {
      {"Color = clBtnFace", "Color = clChartreuse", "Form1.Color: unknown value 'clChartreuse'"},
      {"Font.Color = clWhite", "Font.Color = clSunset", "Panel1.Font.Color: unknown value 'clSunset'"},
      {"Font.Style = [fsBold]", "Font.Style = [fsBold, fsShiny]", "Button1.Font.Style: unknown value 'fsShiny'"},
      {"Font.Style = [fsBold]", "Font.Style = fsBold", "Button1.Font.Style: a set was expected"},
      {"Anchors = [akRight]", "Anchors = [akRight, akCentre]", "Button1.Anchors: unknown value 'akCentre'"},
      {"Anchors = [akRight]", "Anchors = akRight", "Button1.Anchors: a set was expected"},
      {"ThreadPriority = tpNormal", "ThreadPriority = tpFast", "AsyncTimer1.ThreadPriority: unknown value 'tpFast'"},
      {"ThreadPriority = tpNormal", "ThreadPriority = 3", "AsyncTimer1.ThreadPriority: unknown value '3'"},
      // The view's background takes the window's colours but not the text colour.
      {"Buffer.BackgroundColor = clNavy", "Buffer.BackgroundColor = clWindowText",
       "GLSceneViewer1.Buffer.BackgroundColor: unknown value 'clWindowText'"},
      {"Buffer.FogEnvironment.FogDistance = fdEyeRadial", "Buffer.FogEnvironment.FogDistance = fdFar",
       "GLSceneViewer1.Buffer.FogEnvironment.FogDistance: unknown value 'fdFar'"},
      // Settings the window class is built with: a name the property does not
      // take is unknown, a known one other than the class's is refused too.
      {"BorderStyle = bsSingle", "BorderStyle = bsRound", "Form1.BorderStyle: unknown value 'bsRound'"},
      {"BorderStyle = bsSingle", "BorderStyle = bsNone",
       "Form1.BorderStyle: the window is built with bsSingle, not bsNone"},
      {"Position = poScreenCenter", "Position = poCorner", "Form1.Position: unknown value 'poCorner'"},
      {"Position = poScreenCenter", "Position = poDesigned",
       "Form1.Position: the window is built with poScreenCenter, not poDesigned"},
      {"KeyPreview = True", "KeyPreview = Yes", "Form1.KeyPreview: unknown value 'Yes'"},
      {"KeyPreview = True", "KeyPreview = False", "Form1.KeyPreview: the window is built with True, not False"},
      {"OldCreateOrder = False", "OldCreateOrder = 0", "Form1.OldCreateOrder: unknown value '0'"},
      {"Visible = True", "Visible = 'True'", "Form1.Visible: unknown value 'True'"},
      {"TabStop = False", "TabStop = Maybe", "GLSceneViewer1.TabStop: unknown value 'Maybe'"},
      {"TabStop = False", "TabStop = True", "GLSceneViewer1.TabStop: the window is built with False, not True"},
      {"ParentFont = False", "ParentFont = Perhaps", "Button1.ParentFont: unknown value 'Perhaps'"},
      {"BevelOuter = bvNone", "BevelOuter = bvWavy", "Panel1.BevelOuter: unknown value 'bvWavy'"},
      {"BevelOuter = bvNone", "BevelOuter = bvRaised", "Panel1.BevelOuter: the window is built with bvNone, not bvRaised"},
      {"OnCreate = FormCreate", "OnCreate = FormStart", "Form1: no handler named FormStart for OnCreate"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.damaged);
    try {
      app::TForm1 form(DefinitionWith(c.stored, c.damaged));
      ADD_FAILURE() << "the window was built";
    } catch (const scene::DefinitionError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // Every font style and window colour the window knows is taken.
  const std::string buttonFont = "Font.Height = -12\n    Font.Name = 'Tahoma'\n    Font.Style = ";
  app::TForm1 form(DefinitionWith("Font.Color = clWindowText\n    " + buttonFont + "[fsBold]",
                                  "Font.Color = clNavy\n    " + buttonFont +
                                      "[fsBold, fsItalic, fsUnderline, fsStrikeOut]"));
  EXPECT_TRUE(form.Button1->font().bold());
  EXPECT_EQ(form.Button1->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 128));
  // A control that takes its parent's font shows the window's, whatever its own says.
  app::TForm1 parentFont(DefinitionWith("Font.Style = [fsBold]\n    ParentFont = False",
                                        "Font.Style = [fsBold]\n    ParentFont = True"));
  EXPECT_FALSE(parentFont.Button1->font().bold());
  EXPECT_EQ(parentFont.Button1->font().pixelSize(), 11);
  EXPECT_TRUE(parentFont.Button2->font().bold()) << "the next button keeps its own";
}

TEST_F(WindowTest, EscClosesWhateverHasTheFocusEvenDuringASpin) {
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  ASSERT_TRUE(form->Spin().Spinning());
  QTest::qWait(50);
  form->Button7->setFocus();
  PressKey(Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->AsyncTimer1->Enabled());
  EXPECT_FALSE(form->AsyncTimer2->Enabled());
}


// The frame waiter with an offscreen context standing in for the view's: each
// fence handed over is reported once it signals, including one the view
// deletes at once (as when it abandons or finishes a frame itself), and after
// Stop nothing more is reported.
TEST(FrameWaiter, ReportsEachFenceHandedOverEvenOneDeletedUnderItAndNothingAfterStop) {
  test_support::Application();
  const auto finished = static_cast<QEvent::Type>(QEvent::registerEventType());
  struct Receiver : QObject {
    QEvent::Type type{};
    int reports = 0;
    bool event(QEvent* e) override {
      if (e->type() != type) return QObject::event(e);
      ++reports;
      return true;
    }
  } receiver;
  receiver.type = finished;

  app::FrameWaiter withoutContext(nullptr, &receiver, finished);
  EXPECT_FALSE(withoutContext.Start());

  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  ASSERT_TRUE(context.create());
  ASSERT_TRUE(context.makeCurrent(&surface));
  using FenceSyncFn = GLsync (*)(GLenum, GLbitfield);
  using DeleteSyncFn = void (*)(GLsync);
  const auto fenceSync = reinterpret_cast<FenceSyncFn>(context.getProcAddress("glFenceSync"));
  const auto deleteSync = reinterpret_cast<DeleteSyncFn>(context.getProcAddress("glDeleteSync"));
  if (!fenceSync || !deleteSync) GTEST_SKIP() << "this OpenGL has no fences";
  const auto frameFence = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    GLsync fence = fenceSync(0x9117 /* GL_SYNC_GPU_COMMANDS_COMPLETE */, 0);
    glFlush();
    return fence;
  };

  app::FrameWaiter waiter(&context, &receiver, finished);
  ASSERT_TRUE(waiter.Start());
  for (int frame = 1; frame <= 3; ++frame) {
    GLsync fence = frameFence();
    waiter.Watch(fence);
    ASSERT_TRUE(test_support::RunUntil([&] { return receiver.reports == frame; }, 10000)) << "frame " << frame;
    deleteSync(fence);
  }
  GLsync deleted = frameFence();
  waiter.Watch(deleted);
  deleteSync(deleted);
  ASSERT_TRUE(test_support::RunUntil([&] { return receiver.reports == 4; }, 10000));

  waiter.Stop();
  GLsync afterStop = frameFence();
  waiter.Watch(afterStop);
  EXPECT_FALSE(test_support::RunUntil([&] { return receiver.reports > 4; }, 300));
  deleteSync(afterStop);
  context.doneCurrent();
}

}  // namespace
