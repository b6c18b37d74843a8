// The frustum keeps one pixel size at every window size; the field of view
// is only a view onto the focal length.
#include "scene/core/Projection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scene {
namespace {

struct FrustumCase {
  const char* name;
  double width, height;
  float nearPlane;
  double right, top;
};

class FrustumTable : public testing::TestWithParam<FrustumCase> {};

TEST_P(FrustumTable, PlanesForTheProgramsCamera) {
  const FrustumCase& c = GetParam();
  const FrustumPlanes f = ComputeFrustum(c.width, c.height, 90, 100, 1, 1);
  EXPECT_NEAR(f.nearPlane, c.nearPlane, 1e-6);
  EXPECT_NEAR(f.farPlane, c.nearPlane + 100.0, 1e-5);
  EXPECT_NEAR(f.right, c.right, 1e-6);
  EXPECT_NEAR(f.top, c.top, 1e-6);
  EXPECT_EQ(f.left, -f.right);
  EXPECT_EQ(f.bottom, -f.top);
  // The larger side spans exactly -0.5 .. 0.5 on the near plane.
  EXPECT_DOUBLE_EQ(std::max(f.right, f.top), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrustumTable,
    testing::Values(FrustumCase{"Design881x609", 881, 609, 0.772208f, 0.5, 0.345630},
                    FrustumCase{"FullHd1920x1080", 1920, 1080, 0.354331f, 0.5, 0.28125},
                    FrustumCase{"Portrait600x900", 600, 900, 0.755906f, 0.333333, 0.5},
                    FrustumCase{"Square700", 700, 700, 0.971879f, 0.5, 0.5},
                    // A view collapsed to nothing is measured as 1 x 1.
                    FrustumCase{"Collapsed0x0", 0, 0, 680.314941f, 0.5, 0.5}),
    [](const testing::TestParamInfo<FrustumCase>& i) { return std::string(i.param.name); });

TEST(Frustum, DesignSizeFarPlaneIsTheUnroundedSum) {
  const FrustumPlanes f = ComputeFrustum(881, 609, 90, 100, 1, 1);
  EXPECT_NEAR(f.farPlane, 100.772208, 1e-6);
  // The near plane itself is the 32-bit rounding of the extended-precision value.
  const long double exact = 90.0L * 2 * 96 / (25.4L * 881);
  EXPECT_EQ(f.nearPlane, static_cast<float>(exact));
  EXPECT_EQ(f.farPlane, static_cast<double>(static_cast<long double>(f.nearPlane) + 100));
}

TEST(Frustum, SamePixelSizeWhateverTheWindowSize) {
  // A point at eye (x, y, z) lands 680.315 * x / -z pixels from the centre.
  for (auto [w, h] : {std::pair{881.0, 609.0}, {1920.0, 1080.0}, {600.0, 900.0}, {333.0, 333.0}}) {
    const FrustumPlanes f = ComputeFrustum(w, h, 90, 100, 1, 1);
    const double pixelsPerUnitAtNear = (w / 2) / f.right;
    EXPECT_NEAR(pixelsPerUnitAtNear * f.nearPlane, 17280 / 25.4, 1e-3) << w << "x" << h;
  }
}

TEST(Frustum, BiasAndSceneScale) {
  const FrustumPlanes base = ComputeFrustum(800, 400, 90, 100, 1, 1);
  const FrustumPlanes biased = ComputeFrustum(800, 400, 90, 100, 2, 1);
  EXPECT_NEAR(biased.nearPlane, 2 * base.nearPlane, 1e-6);
  EXPECT_NEAR(biased.right, 1.0, 1e-12);
  EXPECT_NEAR(biased.farPlane, biased.nearPlane + 100.0, 1e-5);
  const FrustumPlanes scaled = ComputeFrustum(800, 400, 90, 100, 1, 4);
  EXPECT_EQ(scaled.nearPlane, base.nearPlane);
  EXPECT_NEAR(scaled.right, 0.125, 1e-12);
  EXPECT_NEAR(scaled.top, 0.0625, 1e-12);
}

TEST(FieldOfView, ReadsFromTheSmallerSide) {
  EXPECT_NEAR(FieldOfViewFromFocalLength(90, 1920, 1080), 161.08, 0.005);
  EXPECT_NEAR(FieldOfViewFromFocalLength(90, 1080, 1920), 161.08, 0.005);
  // What the window definition carries for the design size.
  EXPECT_NEAR(FieldOfViewFromFocalLength(90, 881, 609), 147.0681762695313, 1e-4);
  EXPECT_EQ(FieldOfViewFromFocalLength(0, 881, 609), 0);
}

TEST(FieldOfView, WritingGivesBackTheFocalLength) {
  for (float f : {50.0f, 90.0f, 300.0f}) {
    const float fov = FieldOfViewFromFocalLength(f, 881, 609);
    const std::optional<float> back = FocalLengthFromFieldOfView(fov, 881, 609);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(*back, f, f * 1e-5);
  }
  EXPECT_NEAR(*FocalLengthFromFieldOfView(90, 600, 400), 200, 1e-4);
}

TEST(FieldOfView, AnglesWithoutAFocalLengthAreRefused) {
  for (float v : {0.0f, -10.0f, 180.0f, 200.0f, NAN})
    EXPECT_FALSE(FocalLengthFromFieldOfView(v, 881, 609).has_value()) << v;
}

}  // namespace
}  // namespace scene
