#include "scene/core/Projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scene {

namespace {
constexpr long double kMillimetresPerInch = 25.4L;
constexpr long double kDegreesPerRadian = 180.0L / std::numbers::pi_v<long double>;
}  // namespace

FrustumPlanes ComputeFrustum(double width, double height, float focalLength, float depthOfView,
                             float nearPlaneBias, float sceneScale) {
  const long double w = std::max(width, 1.0);
  const long double h = std::max(height, 1.0);
  const long double m = std::max(w, h);
  FrustumPlanes f;
  // The near distance is worked out in extended precision and then stored
  // as a 32-bit float: the camera keeps it at that precision, and every later
  // figure (far plane, the picture's scale) starts from the rounded value.
  f.nearPlane = static_cast<float>(static_cast<long double>(focalLength) * 2 * kViewDotsPerInch /
                                   (kMillimetresPerInch * m) * nearPlaneBias);
  // The far plane goes to OpenGL as a double straight from the sum; rounding
  // it to 32 bits would move it by about 1e-6.
  f.farPlane = static_cast<double>(static_cast<long double>(f.nearPlane) + depthOfView);
  // Extents in extended precision, handed to OpenGL as doubles.
  const long double scaleDivisor = 2 * m * static_cast<long double>(sceneScale);
  f.right = static_cast<double>(w * nearPlaneBias / scaleDivisor);
  f.top = static_cast<double>(h * nearPlaneBias / scaleDivisor);
  f.left = -f.right;
  f.bottom = -f.top;
  return f;
}

float FieldOfViewFromFocalLength(float focalLength, double width, double height) {
  if (!(focalLength > 0)) return 0;
  const long double d = std::max(std::min(width, height), 1.0);
  // Extended-precision angle, returned as the 32-bit figure the view reports.
  return static_cast<float>(2 * std::atan(d / 2 / focalLength) * kDegreesPerRadian);
}

std::optional<float> FocalLengthFromFieldOfView(float fovDegrees, double width, double height) {
  if (!(fovDegrees > 0 && fovDegrees < 180)) return std::nullopt;
  const long double d = std::max(std::min(width, height), 1.0);
  // Extended precision throughout; the camera stores the result as a 32-bit float.
  const float f = static_cast<float>(d / (2 * std::tan(fovDegrees / 2 / kDegreesPerRadian)));
  if (!(f > 0) || !std::isfinite(f)) return std::nullopt;
  return f;
}

}  // namespace scene
