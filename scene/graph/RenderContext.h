#pragma once
// What drawing one frame of the scene needs to know, handed down the tree.
#include "scene/core/VectorTypes.h"

namespace scene {

class RenderState;

struct RenderContext {
  RenderState& state;            // filtered OpenGL state of the view's context
  TVector4f cameraPosition;      // the camera's absolute position (sort keys, sprites)
  float depthOfView = 100;       // length of the axis lines
  bool viewCulls = true;         // the view's FaceCulling setting
  int objectsPerHandOver = 0;    // objects drawn between two flushes (0: none)
  // Set during the colour pass when the blended occluders have laid their
  // depth first: they, and only they, then pass the depth test at equal depth.
  bool occluderDepthLaid = false;
  // What ApplyMaterial switched off for the object being drawn only, for
  // UnapplyMaterial to switch back on.
  bool lightingOffForObject = false;
  bool fogOffForObject = false;
};

}  // namespace scene
