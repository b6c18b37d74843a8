#include "scene/image/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace scene {

namespace {

// For one output sample: the input samples it reads and their weights in
// 1/65536ths, summing to 65536.
struct Tap {
  int first = 0;
  std::vector<std::uint32_t> weights;
};

std::vector<Tap> MakeTaps(int src, int dst) {
  std::vector<Tap> taps(dst);
  const double scale = double(src) / dst;
  for (int i = 0; i < dst; ++i) {
    std::vector<double> w;
    int first = 0;
    if (dst >= src) {
      // Growing: interpolate between the two nearest input centres.
      const double x = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(src - 1));
      first = std::min(int(x), src - 1);
      const double f = x - first;
      w = {1.0 - f};
      if (first + 1 < src) w.push_back(f);
    } else {
      // Shrinking: average the input span this sample covers.
      const double a = i * scale, b = (i + 1) * scale;
      first = int(a);
      for (int j = first; j < src && j < b; ++j) w.push_back(std::min(b, j + 1.0) - std::max(a, double(j)));
    }
    double sum = 0;
    for (double v : w) sum += v;
    Tap& t = taps[i];
    t.first = first;
    std::uint32_t given = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      const auto q = static_cast<std::uint32_t>(std::lround(w[k] / sum * 65536.0));
      t.weights.push_back(q);
      given += q;
    }
    // Rounding leftovers go to the largest weight, so a flat image stays flat.
    auto biggest = std::max_element(t.weights.begin(), t.weights.end());
    *biggest += 65536 - given;
  }
  return taps;
}

inline std::uint8_t Round16(std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v + 32768) >> 16)); }

}  // namespace

void ScaleImageRGBA(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const std::vector<Tap> across = MakeTaps(sw, dw);
  const std::vector<Tap> down = MakeTaps(sh, dh);

  // Rows first, into an intermediate dw x sh image.
  std::vector<std::uint8_t> mid(std::size_t(dw) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* row = src + std::size_t(y) * sw * 4;
    std::uint8_t* out = mid.data() + std::size_t(y) * dw * 4;
    for (int x = 0; x < dw; ++x) {
      const Tap& t = across[x];
      std::uint32_t acc[4] = {0, 0, 0, 0};
      const std::uint8_t* p = row + std::size_t(t.first) * 4;
      for (std::uint32_t w : t.weights) {
        for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
        p += 4;
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = Round16(acc[c]);
    }
  }
  // Then columns.
  const std::size_t stride = std::size_t(dw) * 4;
  for (int y = 0; y < dh; ++y) {
    const Tap& t = down[y];
    std::uint8_t* out = dst + std::size_t(y) * stride;
    std::vector<std::uint32_t> acc(stride, 0);
    const std::uint8_t* p = mid.data() + std::size_t(t.first) * stride;
    for (std::uint32_t w : t.weights) {
      for (std::size_t i = 0; i < stride; ++i) acc[i] += w * p[i];
      p += stride;
    }
    for (std::size_t i = 0; i < stride; ++i) out[i] = Round16(acc[i]);
  }
}

void HalveImageRGBA(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst) {
  if (sw <= 0 || sh <= 0) return;
  const int dw = std::max(sw / 2, 1), dh = std::max(sh / 2, 1);
  // The second pixel of a pair across (down) is the first again where the side is 1.
  const std::size_t across = sw > 1 ? 4 : 0;
  const std::size_t down = sh > 1 ? std::size_t(sw) * 4 : 0;
  auto mean = [](int p, int q) { return (p + q + 1) >> 1; };
  for (int y = 0; y < dh; ++y) {
    const std::uint8_t* row = src + std::size_t(sh > 1 ? 2 * y : y) * sw * 4;
    std::uint8_t* out = dst + std::size_t(y) * dw * 4;
    for (int x = 0; x < dw; ++x) {
      const std::uint8_t* p = row + std::size_t(sw > 1 ? 2 * x : x) * 4;
      for (int c = 0; c < 4; ++c)
        out[x * 4 + c] = static_cast<std::uint8_t>(
            mean(mean(p[c], p[across + c]), mean(p[down + c], p[down + across + c])));
    }
  }
}

}  // namespace scene
