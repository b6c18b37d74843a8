#pragma once
// The dashed axis lines an object shows when ShowAxes is on.

namespace scene {

struct RenderContext;

class AxisLines {
 public:
  // Six lines from the local origin, rc.depthOfView long, darker on the negative side;
  // lighting, stippling and blending go through the render state and come back as they were.
  static void Draw(RenderContext& rc);
};

}  // namespace scene
