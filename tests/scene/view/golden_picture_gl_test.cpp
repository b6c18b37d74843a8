// The whole scene as the program shows it, compared with reference pictures:
// one test that sees a wrong placement, normal, filter, texture mode, light or
// camera at once. The scene and the view's settings come from the program's
// window definition through the program's own loaders; only the reels' start
// angles, random in the program, are fixed here.
//
// The references live in tests/scene/view/golden/. To make them anew (after a change
// that is meant to alter the picture), run
//
//   QUARLEN_UPDATE_GOLDEN=1 build/golden_picture_test
//
// which writes them into the source tree instead of comparing; look at each one
// before committing it. On a mismatch the test writes the picture it got and a
// difference picture (ten times amplified) into the working folder.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interaction/CameraControls.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/loader/SceneLoader.h"
#include "scene/objects/Cylinder.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenViewSurface.h"

namespace {

using test_support::OffscreenViewSurface;

// The view at the window's design size.
constexpr int kWidth = 881, kHeight = 609;

// Rendering differs slightly between rasterisers (rounding of texture filters
// and edges): no colour channel of any pixel may differ by more than kMaxDiff,
// and the mean difference over all channels must stay below kMeanDiff. A
// reel moved by 0.05 or the banner drawn in another texture mode fails it.
constexpr int kMaxDiff = 48;
constexpr double kMeanDiff = 0.2;

struct Difference {
  int max = 0;
  double mean = 0;
  int x = 0, y = 0;  // where the largest difference is, from the top left
};

Difference Compare(const QImage& got, const QImage& want) {
  Difference d;
  double sum = 0;
  for (int y = 0; y < got.height(); ++y) {
    const uchar* a = got.constScanLine(y);
    const uchar* b = want.constScanLine(y);
    for (int i = 0; i < got.width() * 3; ++i) {
      const int diff = std::abs(int(a[i]) - int(b[i]));
      sum += diff;
      if (diff > d.max) {
        d.max = diff;
        d.x = i / 3;
        d.y = y;
      }
    }
  }
  d.mean = sum / (double(got.width()) * got.height() * 3);
  return d;
}

QImage DifferencePicture(const QImage& got, const QImage& want) {
  QImage out(got.size(), QImage::Format_RGB888);
  for (int y = 0; y < got.height(); ++y) {
    const uchar* a = got.constScanLine(y);
    const uchar* b = want.constScanLine(y);
    uchar* o = out.scanLine(y);
    for (int i = 0; i < got.width() * 3; ++i) o[i] = uchar(std::min(255, 10 * std::abs(int(a[i]) - int(b[i]))));
  }
  return out;
}

class GoldenPicture : public testing::Test {
 protected:
  GoldenPicture() : surface(kWidth, kHeight), scene(test_support::LoadProgramScene()), buffer(&surface) {
    camera = dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1"));
    buffer.Resize(kWidth, kHeight, 1.0);
    scene::LoadViewSettings(test_support::ProgramViewNode(), buffer);
    buffer.SetCamera(camera);
    // The program draws each start angle from 36, 72, ... 360; here reel k gets 36 k.
    for (int k = 1; k <= 9; ++k) Reel(k)->SetTurnAngle(36.0f * k);
  }
  void SetUp() override { ASSERT_TRUE(surface.gl.ok()) << "no offscreen OpenGL"; }

  scene::TGLBaseSceneObject* Reel(int k) { return scene->FindObject("GLCylinder" + std::to_string(k)); }
  scene::TGLLightSource* Light(int k) {
    return dynamic_cast<scene::TGLLightSource*>(scene->FindObject("GLLightSource" + std::to_string(k)));
  }

  // One frame, top row first, as RGB.
  QImage Frame() {
    EXPECT_TRUE(buffer.Render()) << buffer.LastError();
    surface.gl.MakeCurrent();
    const std::vector<std::uint8_t> rgba = surface.gl.ReadPixels();
    QImage bottomUp(rgba.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGBA8888);
    return bottomUp.mirrored(false, true).convertToFormat(QImage::Format_RGB888);
  }

  void ExpectLooksLike(const QImage& got, const std::string& name) {
    const std::string golden = std::string(QUARLEN_SOURCE_DIR) + "/tests/scene/view/golden/" + name + ".png";
    if (const char* update = std::getenv("QUARLEN_UPDATE_GOLDEN"); update && *update && std::string(update) != "0") {
      ASSERT_TRUE(got.save(QString::fromStdString(golden))) << "cannot write " << golden;
      std::printf("wrote %s\n", golden.c_str());
      return;
    }
    QImage want(QString::fromStdString(golden));
    ASSERT_FALSE(want.isNull()) << "no reference picture " << golden
                                << " (QUARLEN_UPDATE_GOLDEN=1 makes it; look at it before committing)";
    want = want.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(want.size(), got.size()) << golden;
    const Difference d = Compare(got, want);
    if (d.max > kMaxDiff || d.mean > kMeanDiff) {
      got.save(QString::fromStdString(name + ".actual.png"));
      DifferencePicture(got, want).save(QString::fromStdString(name + ".diff.png"));
    }
    EXPECT_LE(d.max, kMaxDiff) << name << ": largest difference at (" << d.x << ", " << d.y << ") from the top left; "
                               << "the picture got is " << name << ".actual.png in the working folder";
    EXPECT_LE(d.mean, kMeanDiff) << name;
  }

  OffscreenViewSurface surface;
  std::unique_ptr<scene::TGLScene> scene;
  scene::TGLSceneBuffer buffer;  // after the scene: it stops listening before the scene goes
  scene::TGLCamera* camera = nullptr;
};

TEST_F(GoldenPicture, FirstFrame) { ExpectLooksLike(Frame(), "first_frame"); }

// The camera orbited up and around, three zoom steps closer, the white
// light off and the green one on, the address line tumbled on by 45 degrees
// and reel 1 turned by half a symbol: after a first frame, as in the program.
TEST_F(GoldenPicture, AfterOrbitZoomAndLightChange) {
  Frame();
  interaction::CameraControls controls(*camera, {}, {});
  interaction::OrbitAroundTarget(*camera, -15.0f, 30.0f);
  for (int i = 0; i < 3; ++i) controls.ZoomInStep();
  Light(1)->SetShining(false);
  Light(2)->SetShining(true);
  scene->FindObject("GLSpaceText2")->SetPitchAngle(65.0f);
  Reel(1)->SetTurnAngle(45.0f);
  ExpectLooksLike(Frame(), "after_orbit_zoom_light");
}

}  // namespace
