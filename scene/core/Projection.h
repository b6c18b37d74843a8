#pragma once
// The camera's perspective frustum and the field-of-view view of its focal
// length, as plain arithmetic so that they can be checked without OpenGL.
//
// The view measures its size in 96-dots-per-inch pixels. On a high-DPI
// screen those are the toolkit's logical pixels (device pixels divided by the
// device pixel ratio), so the picture keeps its size at any scale factor;
// fractional sizes are therefore allowed.
#include <optional>

namespace scene {

// Resolution the focal length is converted at; fixed, whatever the screen says.
inline constexpr int kViewDotsPerInch = 96;

struct FrustumPlanes {
  double left = 0, right = 0, bottom = 0, top = 0;
  float nearPlane = 0;   // kept as a 32-bit float, as the camera stores it
  double farPlane = 0;   // near + depth of view, not rounded back to 32 bits
};

// Frustum for a view of width x height pixels (each taken as at least 1).
// The larger side always spans -0.5 .. 0.5 on the near plane (times
// nearPlaneBias / sceneScale), so the picture's pixel size does not depend
// on the window's size.
FrustumPlanes ComputeFrustum(double width, double height, float focalLength, float depthOfView,
                             float nearPlaneBias, float sceneScale);

// Degrees of view across the smaller side d of the view: 2 atan((d/2) / F).
float FieldOfViewFromFocalLength(float focalLength, double width, double height);

// The focal length that gives fovDegrees across the smaller side:
// d / (2 tan(fov/2)). No value for an angle outside (0, 180) degrees or a
// non-positive focal length result.
std::optional<float> FocalLengthFromFieldOfView(float fovDegrees, double width, double height);

}  // namespace scene
