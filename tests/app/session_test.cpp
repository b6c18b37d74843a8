// The window as the desktop session shows it, on whichever session the test
// runs: X11 (Xvfb with openbox, tools/with_xvfb.sh) or Wayland (weston,
// tools/with_weston.sh). The pictures are the session's own: the X server's
// root window, or the compositor's screenshot. Input goes through the
// toolkit's window-system entry (Qt Test events on the top-level window, hit
// testing included): a headless compositor offers no way to inject real
// input, and on X11 the other UI tests click and type with xdotool.
#include <QCloseEvent>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "app/Anchors.h"
#include "app/WaylandSession.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/OffscreenViewSurface.h"
#include "tests/support/SpawnedProcess.h"

namespace {

using test_support::WindowTest;

bool Wayland() { return app::IsWaylandSession(); }

test_support::RunResult Run(const std::string& program, const std::vector<std::string>& args) {
  test_support::SpawnOptions options;
  options.unsetEnv = {"LD_PRELOAD"};  // helpers, not the program under test
  options.mergeStderr = false;
  return test_support::RunProgram(program, args, options);
}

// The whole screen as the session shows it.
QImage ScreenPicture() {
  QTemporaryDir dir;
  if (Wayland()) {
    // weston-screenshooter writes wayland-screenshot-<time>.png into the
    // working folder (the compositor must run with --debug).
    const QString here = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto r = Run("weston-screenshooter", {});
    QDir::setCurrent(here);
    const QStringList shots = QDir(dir.path()).entryList({"wayland-screenshot*.png"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    if (shots.isEmpty()) return {};
    return QImage(dir.filePath(shots.front())).convertToFormat(QImage::Format_RGB888);
  }
  const QString file = dir.filePath("screen.png");
  const auto r = Run("import", {"-window", "root", file.toStdString()});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return QImage(file).convertToFormat(QImage::Format_RGB888);
}

// Where the window's client area lies on the screen, in device pixels. A
// Wayland client is not told where its window is: the compositor's scene
// graph says where the top-level surface lies, and the client area is offset
// in it by the decoration.
QRect ClientOnScreen(const app::TForm1& form) {
  const QSize size = form.size() * form.devicePixelRatio();
  if (!Wayland()) return QRect(form.mapToGlobal(QPoint(0, 0)) * form.devicePixelRatio(), size);
  const auto r = Run("weston-debug", {"scene-graph"});
  const QRegularExpression view(QString("role xdg_toplevel, PID %1,[^\\n]*\\n\\s*position: \\((-?\\d+), (-?\\d+)\\)")
                                    .arg(::getpid()));
  const QRegularExpressionMatch m = view.match(QString::fromStdString(r.output));
  EXPECT_TRUE(m.hasMatch()) << "no top-level of this process in the compositor's scene graph:\n" << r.output;
  if (!m.hasMatch()) return {};
  const QPoint surface(m.captured(1).toInt(), m.captured(2).toInt());
  return QRect(surface + app::PositionInSurface(form.windowHandle(), QPoint(0, 0)), size);
}

struct Difference {
  int max = 0;
  double mean = 0;
};

// Channel differences of two RGB pictures of one size, counting only the
// pixels `skip` leaves out.
template <typename Skip>
Difference Compare(const QImage& a, const QImage& b, Skip skip) {
  Difference d;
  double sum = 0;
  std::int64_t n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* pa = a.constScanLine(y);
    const uchar* pb = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x) {
      if (skip(x, y)) continue;
      for (int c = 0; c < 3; ++c) {
        const int diff = std::abs(int(pa[3 * x + c]) - int(pb[3 * x + c]));
        d.max = std::max(d.max, diff);
        sum += diff;
      }
      ++n;
    }
  }
  d.mean = n ? sum / (3.0 * n) : 0;
  return d;
}

class SessionTest : public WindowTest {
 protected:
  // Every error the window reports (a frame ended by an OpenGL error among
  // them) fails the test, instead of opening a box that nobody closes.
  void SetUp() override {
    test_support::Application().ReportSink = [this](const QString& text) { reports.push_back(text.toStdString()); };
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    test_support::Application().ReportSink = nullptr;
    EXPECT_TRUE(reports.empty()) << "reported: " << reports.front();
  }
  std::vector<std::string> reports;

  // No more frames from here on: the idle animation stops, and the last
  // frame it asked for is drawn and shown.
  void Freeze() {
    form->AsyncTimer2->SetEnabled(false);
    QTest::qWait(400);
  }

  // A control's design rectangle and anchors, as the window definition has them.
  struct Placed {
    const char* name;
    QWidget* widget;
    QRect design;
    unsigned anchors;
  };
  std::vector<Placed> Controls() const {
    using app::akBottom, app::akLeft, app::akRight, app::akTop;
    return {
        {"Button1 zoom -", form->Button1, {891, 488, 85, 30}, akRight},
        {"Button2 Exit", form->Button2, {891, 564, 81, 45}, akRight},
        {"Button3 Spin", form->Button3, {891, 112, 81, 65}, akRight},
        {"Button4 zoom +", form->Button4, {891, 518, 85, 30}, akRight},
        {"Button5 Light1", form->Button5, {891, 203, 85, 30}, akRight},
        {"Button6 zoom back", form->Button6, {891, 425, 85, 30}, akRight},
        {"Button7 Light2", form->Button7, {891, 234, 85, 31}, akRight},
        {"Button8 zoom front", form->Button8, {891, 456, 85, 30}, akRight},
        {"Button9 polygons-10", form->Button9, {891, 329, 85, 30}, akRight},
        {"Button10 polygons-5", form->Button10, {891, 297, 85, 30}, akRight},
        {"Button11 cylinders", form->Button11, {891, 361, 85, 30}, akRight},
        {"Panel1 hint", form->Panel1, {0, 592, 353, 17}, akLeft | akBottom},
        // The labels size themselves to their text: only their corner is placed.
        {"Label1", form->Label1, {928, 80, 0, 0}, akLeft | akTop},
        {"Label2", form->Label2, {928, 96, 0, 0}, akLeft | akTop},
    };
  }

  // Every control where its anchors put it, and seen there on the screen as
  // it paints itself: not covered by the view, not missing.
  void ExpectControlsSeenWhereAnchored() {
    Freeze();
    const QImage screen = ScreenPicture();
    ASSERT_FALSE(screen.isNull());
    const QRect client = ClientOnScreen(*form);
    ASSERT_FALSE(client.isEmpty());
    const qreal dpr = form->devicePixelRatio();
    for (const Placed& p : Controls()) {
      SCOPED_TRACE(p.name);
      const QRect placed = app::PlaceAnchored(p.design, p.anchors, form->width(), form->height());
      if (p.design.isEmpty())
        EXPECT_EQ(p.widget->geometry().topLeft(), placed.topLeft());
      else
        EXPECT_EQ(p.widget->geometry(), placed);
      // Its own picture against the screen's, inside a 3-pixel margin (the
      // style's rounded corners show what lies beneath).
      const QImage own = p.widget->grab().toImage().convertToFormat(QImage::Format_RGB888);
      const QRect inner = QRect(QPoint(0, 0), own.size()).adjusted(3, 3, -3, -3);
      const QRect onScreen(client.topLeft() + p.widget->geometry().topLeft() * dpr + inner.topLeft(), inner.size());
      ASSERT_TRUE(screen.rect().contains(onScreen)) << "off the screen";
      const Difference d = Compare(screen.copy(onScreen), own.copy(inner), [](int, int) { return false; });
      EXPECT_LE(d.mean, 8.0) << "the screen does not show the control there (largest difference " << d.max << ")";
    }
  }
};

TEST_F(SessionTest, ViewGetsADoubleBufferedContextWithDepth) {
  const std::string format = form->GLSceneViewer1->FormatDescription();
  std::cout << "pixel format given (" << QGuiApplication::platformName().toStdString() << "): " << format << "\n";
  EXPECT_NE(format.find("double buffered"), std::string::npos);
  const auto at = format.find("depth ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GE(std::stoi(format.substr(at + 6)), 24) << "at least the 24 depth bits asked for";
  EXPECT_NE(format.find("samples 0"), std::string::npos);
}

TEST_F(SessionTest, ControlsAreSeenWhereTheAnchorsPutThemMaximisedAndRestored) {
  {
    SCOPED_TRACE("maximised");
    ASSERT_TRUE(form->windowState() & Qt::WindowMaximized);
    ExpectControlsSeenWhereAnchored();
  }
  {
    SCOPED_TRACE("restored");
    form->AsyncTimer2->SetEnabled(true);
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->size() == QSize(978, 614); }, 5000)) << form->width() << "x" << form->height();
    EXPECT_EQ(form->GLSceneViewer1->geometry(), form->rect());
    ExpectControlsSeenWhereAnchored();
  }
}

// What the session shows in the view is the scene as it is drawn offscreen
// in the same state (the golden pictures' renderer), every reel included.
TEST_F(SessionTest, ThePictureIsTheSceneDrawnWithDepth) {
  Freeze();
  const QImage screen = ScreenPicture();
  ASSERT_FALSE(screen.isNull());
  const QRect client = ClientOnScreen(*form);
  ASSERT_TRUE(screen.rect().contains(client)) << "client area off the screen";

  test_support::OffscreenViewSurface surface(client.width(), client.height());
  ASSERT_TRUE(surface.gl.ok()) << "no offscreen OpenGL";
  auto scene = test_support::LoadProgramScene();
  scene::TGLSceneBuffer buffer(&surface);
  buffer.Resize(client.width(), client.height(), form->devicePixelRatio());
  scene::LoadViewSettings(test_support::ProgramViewNode(), buffer);
  buffer.SetCamera(dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1")));
  for (int k = 1; k <= 9; ++k)
    scene->FindObject("GLCylinder" + std::to_string(k))->SetTurnAngle(form->Reels[k - 1]->TurnAngle());
  scene->FindObject("GLSpaceText2")->SetPitchAngle(form->GLSpaceText2->PitchAngle());
  scene->FindObject("GLSphere1")->SetPitchAngle(form->GLSphere1->PitchAngle());
  ASSERT_TRUE(buffer.Render()) << buffer.LastError();
  surface.gl.MakeCurrent();
  const std::vector<std::uint8_t> rgba = surface.gl.ReadPixels();
  const QImage drawn = QImage(rgba.data(), client.width(), client.height(), client.width() * 4, QImage::Format_RGBA8888)
                           .mirrored(false, true)
                           .convertToFormat(QImage::Format_RGB888);

  // The controls lie above the view: their rectangles are left out.
  std::vector<QRect> controls;
  for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != form->GLSceneViewer1 && w->isVisible()) controls.push_back(QRect(w->geometry().topLeft() * form->devicePixelRatio(), w->size() * form->devicePixelRatio()));
  auto underControl = [&](int x, int y) {
    for (const QRect& r : controls)
      if (r.contains(x, y)) return true;
    return false;
  };
  const QImage shown = screen.copy(client);
  const Difference d = Compare(shown, drawn, underControl);
  std::cout << "view against the offscreen picture: largest channel difference " << d.max << ", mean " << d.mean << "\n";
  if (d.max > 48 || d.mean > 0.2) {
    shown.save("session_view.actual.png");
    drawn.save("session_view.expected.png");
  }
  // The golden pictures' limits.
  EXPECT_LE(d.max, 48) << "session_view.actual.png and session_view.expected.png are in the working folder";
  EXPECT_LE(d.mean, 0.2);
}

// Clicks and drags as the window system hands them to the toolkit: at a
// point of the top-level window, hit testing deciding which control or the
// view takes them.
TEST_F(SessionTest, SpinLightsOrbitAndExitTakeTheirClicks) {
  QWindow* window = form->windowHandle();
  auto centre = [&](QWidget* w) { return w->geometry().center(); };

  const QString readout = form->Label1->text();
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(form->Button3));
  EXPECT_TRUE(form->Spin().Spinning()) << "Spin took the click";
  EXPECT_FALSE(form->Button3->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Label1->text() != readout; }, 5000)) << "the spin's ticks write the readout";

  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(form->Button5));
  EXPECT_EQ(form->Button5->text(), "Light1 ON");
  EXPECT_FALSE(form->GLLightSource1->Shining());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(form->Button7));
  EXPECT_EQ(form->Button7->text(), "Light2 OFF");
  EXPECT_TRUE(form->GLLightSource2->Shining());

  // A drag over the view orbits the camera.
  const auto camera = form->GLCamera1->Position();
  const QPoint from(300, 300);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(window, from + QPoint(40, 25));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 25));
  EXPECT_NE(form->GLCamera1->Position(), camera) << "the view took the drag";

  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(form->Button2));
  EXPECT_FALSE(form->isVisible()) << "Exit closed the window";
  EXPECT_FALSE(form->AsyncTimer1->Enabled());
  EXPECT_FALSE(form->AsyncTimer2->Enabled());
  // The message loop ends with the last visible window: the view's own
  // window (on Wayland a top-level of the toolkit's) must go with the form.
  for (QWindow* w : QGuiApplication::topLevelWindows())
    EXPECT_FALSE(w->isVisible()) << "left open: " << w->objectName().toStdString();
}

// The compositor's or window manager's close (its close button): a close
// event to the top-level window, as the platform delivers it.
TEST_F(SessionTest, TheSessionsCloseEndsTheWindowDuringASpin) {
  QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, form->Button3->geometry().center());
  ASSERT_TRUE(form->Spin().Spinning());
  QCloseEvent close;
  QCoreApplication::sendEvent(form->windowHandle(), &close);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->AsyncTimer1->Enabled());
  EXPECT_FALSE(form->AsyncTimer2->Enabled());
}

}  // namespace
