// The texture rescaler against GLU's own, and the properties the pictures rely on.
#include "scene/image/ImageScale.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/OffscreenGL.h"

namespace {

std::vector<std::uint8_t> Gradient(int w, int h) {
  std::vector<std::uint8_t> img(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &img[(std::size_t(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(255.0 * x / (w - 1));
      p[1] = static_cast<std::uint8_t>(255.0 * y / (h - 1));
      p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07));
      p[3] = 255;
    }
  return img;
}

struct Size {
  const char* name;
  int sw, sh, dw, dh;
};

// The sizes the program's pictures take, growing and (under a 1024 limit) shrinking.
const Size kSizes[] = {
    {"reel strip", 1400, 70, 2048, 128},
    {"felt", 356, 290, 512, 512},
    {"rock wall", 732, 298, 1024, 512},
    {"reel strip under a 1024 limit", 1400, 70, 1024, 128},
    {"banner", 200, 40, 256, 64},
};

TEST(ImageScale, AgreesWithGluScaleImageOnSmoothPictures) {
  test_support::OffscreenGL gl(16, 16);  // gluScaleImage reads the pixel-store state
  ASSERT_TRUE(gl.ok());
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.name);
    const auto src = Gradient(s.sw, s.sh);
    std::vector<std::uint8_t> ours(std::size_t(s.dw) * s.dh * 4), glu(ours.size());
    scene::ScaleImageRGBA(src.data(), s.sw, s.sh, ours.data(), s.dw, s.dh);
    ASSERT_EQ(gluScaleImage(GL_RGBA, s.sw, s.sh, GL_UNSIGNED_BYTE, src.data(), s.dw, s.dh, GL_UNSIGNED_BYTE,
                            glu.data()),
              0);
    // GLU's own first and last rows and columns blend in samples from the
    // opposite edge; compare the inside, where both simply interpolate.
    double sum = 0;
    int worst = 0, count = 0;
    for (int y = 1; y + 1 < s.dh; ++y)
      for (int x = 1; x + 1 < s.dw; ++x)
        for (int c = 0; c < 4; ++c) {
          const size_t i = (size_t(y) * s.dw + x) * 4 + c;
          const int d = std::abs(int(ours[i]) - int(glu[i]));
          sum += d;
          ++count;
          worst = std::max(worst, d);
        }
    EXPECT_LT(sum / count, 1.5) << "mean difference";
    EXPECT_LE(worst, 12) << "largest difference";
  }
}

TEST(ImageScale, KeepsFlatColoursAndTheEdgeRows) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.name);
    std::vector<std::uint8_t> src(std::size_t(s.sw) * s.sh * 4);
    for (int y = 0; y < s.sh; ++y)
      for (int x = 0; x < s.sw; ++x) {
        std::uint8_t* p = &src[(std::size_t(y) * s.sw + x) * 4];
        // A flat picture with a distinct first and last row.
        const std::uint8_t v = y == 0 ? 10 : y == s.sh - 1 ? 240 : 77;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      }
    std::vector<std::uint8_t> dst(std::size_t(s.dw) * s.dh * 4);
    scene::ScaleImageRGBA(src.data(), s.sw, s.sh, dst.data(), s.dw, s.dh);
    EXPECT_EQ(dst[0], 10) << "the first row stays first";
    EXPECT_EQ(dst[dst.size() - 4], 240) << "the last row stays last";
    const std::size_t middle = (std::size_t(s.dh / 2) * s.dw + s.dw / 3) * 4;
    EXPECT_EQ(dst[middle], 77);
    EXPECT_EQ(dst[middle + 3], 255) << "alpha stays opaque";
  }
}

// Each pixel of the next level is the mean of the means of the two rows' pairs
// it covers, each rounded half up; a side of 1 stays 1 and an odd side's last
// row or column is dropped.
TEST(ImageScale, HalvingAveragesTheCoveredPixelsPairByPair) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<std::uint8_t> grey;  // the source's red, green and blue; alpha 255
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {"2 x 2, a quarter becomes 1: each pair rounds half up", 2, 2, {0, 0, 0, 1}, {1}},
      {"2 x 2, three quarters become 1", 2, 2, {3, 0, 0, 0}, {1}},
      {"2 x 2, a half rounds up", 2, 2, {0, 0, 1, 1}, {1}},
      {"2 x 2, flat stays flat", 2, 2, {77, 77, 77, 77}, {77}},
      {"4 x 2, each half on its own", 4, 2, {10, 20, 200, 200, 30, 40, 255, 255}, {25, 228}},
      {"1 x 4, pairs down the column", 1, 4, {0, 3, 100, 101}, {2, 101}},
      {"4 x 1, pairs along the row", 4, 1, {7, 8, 9, 9}, {8, 9}},
      {"3 x 3, the last row and column dropped", 3, 3, {4, 8, 255, 12, 16, 255, 255, 255, 255}, {10}},
      {"1 x 1 stays itself", 1, 1, {42}, {42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> src;
    for (std::uint8_t v : c.grey) src.insert(src.end(), {v, v, v, 255});
    std::vector<std::uint8_t> dst(c.expected.size() * 4, 0xEE);
    scene::HalveImageRGBA(src.data(), c.w, c.h, dst.data());
    std::vector<std::uint8_t> expected;
    for (std::uint8_t v : c.expected) expected.insert(expected.end(), {v, v, v, 255});
    EXPECT_EQ(dst, expected);
  }
}

}  // namespace
