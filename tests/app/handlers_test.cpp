// The buttons, timers and readouts of the running window, end to end.
#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <iostream>

#include "scene/view/SceneBuffer.h"
#include "tests/app/WindowFixture.h"

namespace {

using test_support::WindowTest;

TEST_F(WindowTest, ZoomBackRunsSmoothlyToItsLimitAndIgnoresZoomFront) {
  QTest::mouseClick(form->Button6, Qt::LeftButton);  // zoom back
  EXPECT_TRUE(form->Timer_zoomback->Enabled());
  QTest::mouseClick(form->Button8, Qt::LeftButton);  // zoom front, ignored while back runs
  EXPECT_FALSE(form->Timer_zoomfront->Enabled());
  // 22 moves of 0.5 at 20 ms each, then a tick that stops the run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Timer_zoomback->Enabled(); }, 5000));
  EXPECT_EQ(form->GLCamera1->Position().z, 20.0f);

  QTest::mouseClick(form->Button8, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Timer_zoomfront->Enabled(); }, 5000));
  EXPECT_EQ(form->GLCamera1->Position().z, 8.0f);
}

TEST_F(WindowTest, ZoomTimerThatCannotStartIsReportedAndRunsNothing) {
  std::vector<std::string> reports;
  app::TApplication& application = test_support::Application();
  application.ReportSink = [&](const QString& text) { reports.push_back(text.toStdString()); };
  // The system has no timer to give.
  app::TTimer::SetStartFunction([](QTimer&, int) { return false; });
  struct Restore {
    app::TApplication& application;
    ~Restore() {
      app::TTimer::SetStartFunction(nullptr);
      application.ReportSink = nullptr;
    }
  } restore{application};

  QTest::mouseClick(form->Button6, Qt::LeftButton);  // zoom back
  QTest::mouseClick(form->Button6, Qt::LeftButton);  // and again: reported again
  QTest::mouseClick(form->Button8, Qt::LeftButton);  // zoom front
  const std::vector<std::string> expected(3, "Not enough timers available");
  EXPECT_EQ(reports, expected);
  EXPECT_FALSE(form->Timer_zoomback->Enabled());
  EXPECT_FALSE(form->Timer_zoomfront->Enabled());
  QTest::qWait(100);
  EXPECT_EQ(form->GLCamera1->Position().z, 9.0f) << "no smooth run took place";

  // With timers to be had again, the next click runs as usual.
  app::TTimer::SetStartFunction(nullptr);
  QTest::mouseClick(form->Button6, Qt::LeftButton);
  EXPECT_TRUE(form->Timer_zoomback->Enabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Timer_zoomback->Enabled(); }, 5000));
  EXPECT_EQ(form->GLCamera1->Position().z, 20.0f);
  EXPECT_EQ(reports.size(), 3u);
}

std::string AccessibleName(QObject* o) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
  return iface ? iface->text(QAccessible::Name).toStdString() : "<no accessible interface>";
}

// The buttons clicked one after another, each checked for what it changes:
// the step zooms move the camera along z (exactly as floats add up); the
// light buttons decide by their caption, switch their light, and are read by
// a screen reader with the caption they now show; the tessellation buttons set
// every reel's slices.
TEST_F(WindowTest, EachButtonDoesItsOwnJob) {
  auto z = [this] { return form->GLCamera1->Position().z; };
  auto lights = [this](const char* caption5, const char* caption7, bool shining1, bool shining2) {
    EXPECT_EQ(form->Button5->text(), caption5);
    EXPECT_EQ(form->Button7->text(), caption7);
    EXPECT_EQ(AccessibleName(form->Button5), caption5);
    EXPECT_EQ(AccessibleName(form->Button7), caption7);
    EXPECT_EQ(form->GLLightSource1->Shining(), shining1);
    EXPECT_EQ(form->GLLightSource2->Shining(), shining2);
  };
  auto slices = [this](int n) {
    for (auto* reel : form->Reels) EXPECT_EQ(reel->Slices(), n);
  };
  const struct {
    const char* name;
    QPushButton* button;
    std::function<void()> expect;
  } clicks[] = {
      {"zoom -", form->Button1, [&] { EXPECT_EQ(z(), 9.19999981f); }},
      {"zoom +", form->Button4, [&] { EXPECT_NEAR(z(), 9.0f, 1e-5f); }},
      {"zoom + again", form->Button4, [&] { EXPECT_NEAR(z(), 8.8f, 1e-5f); }},
      {"Light1 OFF", form->Button5, [&] { lights("Light1 ON", "Light2 ON", false, false); }},
      {"Light2 ON", form->Button7, [&] { lights("Light1 ON", "Light2 OFF", false, true); }},
      {"Light1 ON", form->Button5, [&] { lights("Light1 OFF", "Light2 OFF", true, true); }},
      {"Light2 OFF", form->Button7, [&] { lights("Light1 OFF", "Light2 ON", true, false); }},
      {"polygons-5", form->Button10, [&] { slices(5); }},
      {"polygons-10", form->Button9, [&] { slices(10); }},
      {"cylinders", form->Button11, [&] { slices(50); }},
  };
  lights("Light1 OFF", "Light2 ON", true, false);
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.name);
    QTest::mouseClick(c.button, Qt::LeftButton);
    c.expect();
  }
}

TEST_F(WindowTest, FrameRateReadoutAfterFramesAndTextKeepsTumbling) {
  const float pitch = form->GLSpaceText2->PitchAngle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Label2->text().endsWith(" FPS"); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->GLSpaceText2->PitchAngle() != pitch; }, 5000));
  // With every frame 7 ms long the next frame writes 1000 / 7 with two decimals.
  FixFrameClock();
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Label2->text() == "142.86 FPS"; }, 5000))
      << form->Label2->text().toStdString();
}

TEST_F(WindowTest, AFrameInFlightIsFinishedWhenTheRendererIsDoneNotByAPoll) {
  // The renderer here has fences and a context can share the view's, so the
  // frame waiter finishes every frame: the poll that stands in for it where
  // it cannot be had never fires, and frames still follow one another.
  QTimer* poll = form->GLSceneViewer1->NativeWindow()->findChild<QTimer*>("finishPoll");
  ASSERT_NE(poll, nullptr);
  int polls = 0, inFlight = 0;
  QObject::connect(poll, &QTimer::timeout, [&] { ++polls; });
  const scene::TGLSceneBuffer& view = form->GLSceneViewer1->Buffer();
  auto textTick = form->AsyncTimer2->OnTimer();
  form->AsyncTimer2->SetOnTimer([&](interaction::TAsyncTimer& t) {
    if (view.FrameInFlight()) ++inFlight;
    textTick(t);
  });
  const std::int32_t frames = view.FrameCount();
  ASSERT_TRUE(test_support::RunUntil([&] { return view.FrameCount() >= frames + 30; }, 20000));
  form->AsyncTimer2->SetOnTimer(textTick);
  EXPECT_GT(inFlight, 0) << "the frames were not drawn in two halves";
  EXPECT_EQ(polls, 0);
}

// Counts a widget's paints and keeps the text it last painted.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QLabel* label) : label_(label) { label->installEventFilter(this); }
  ~PaintWatch() override { label_->removeEventFilter(this); }
  int paints = 0;
  QString painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      painted = label_->text();
    }
    return false;
  }

 private:
  QLabel* label_;
};

TEST_F(WindowTest, AWholeSpinInTheRunningWindowEndsWithSpinBackAndTheRestingAngleShown) {
  // Ticks are served while the renderer finishes a frame, not only between
  // whole frames: that is what lets a spin take the time its ticks define.
  // The angle readout, set on every tick, is repainted at most once a frame
  // (not two or three times, each waiting for the display server), and it
  // ends showing the resting angle. While the spin runs, the frames go to the
  // renderer a few objects at a time; at rest, whole. (This is the X11 pass's
  // test: on Wayland most ticks come between frames, which wait for the
  // compositor.)
  PaintWatch readout(form->Label1);
  const scene::TGLSceneBuffer& view = form->GLSceneViewer1->Buffer();
  EXPECT_EQ(view.ObjectsPerHandOver(), 0);
  int ticks = 0, ticksInFlight = 0, ticksInBatches = 0;
  auto spinTick = form->AsyncTimer1->OnTimer();
  form->AsyncTimer1->SetOnTimer([&](interaction::TAsyncTimer& t) {
    ++ticks;
    if (view.FrameInFlight()) ++ticksInFlight;
    if (view.ObjectsPerHandOver() == 3) ++ticksInBatches;
    spinTick(t);
  });
  form->Reels[0]->SetTurnAngle(36);
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  ASSERT_FALSE(form->Button3->isEnabled());
  // A slice change during the spin leaves the spin alone.
  form->Button10Click();
  const auto start = std::chrono::steady_clock::now();
  const std::int32_t framesBefore = view.FrameCount();
  ASSERT_TRUE(test_support::RunUntil([&] { return form->Button3->isEnabled(); }, 180000)) << "the spin did not end";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "one spin took " << seconds << " s in the running window, " << view.FrameCount() - framesBefore
            << " frames, " << ticksInFlight << " of its ticks served while a frame was in flight\n";
  EXPECT_EQ(ticks, 6501);
  EXPECT_GT(ticksInFlight, 0);
  EXPECT_EQ(ticksInBatches, 6501);
  EXPECT_EQ(view.ObjectsPerHandOver(), 0) << "frames at rest still go in batches";
  EXPECT_EQ(form->Spin().SpinStage(), 0);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(form->Spin().ReelSpeed(k), 0.0f);
  EXPECT_FALSE(form->AsyncTimer1->Enabled());
  EXPECT_EQ(form->Label1->text(), "77.8719940185547");
  const int frames = view.FrameCount() - framesBefore;
  std::cout << "the angle readout was painted " << readout.paints << " times\n";
  EXPECT_LE(readout.paints, frames + 20);
  EXPECT_GT(readout.paints, frames / 4) << "the readout was hardly repainted";
  EXPECT_TRUE(test_support::RunUntil([&] { return readout.painted == "77.8719940185547"; }, 2000))
      << "the resting angle was not painted: " << readout.painted.toStdString();
  form->AsyncTimer1->SetOnTimer(spinTick);
}

}  // namespace
