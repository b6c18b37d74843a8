#pragma once
// The colours one side of a surface is lit with, as a material stores them
// and the render-state record sends them; the defaults are OpenGL's own.
#include "scene/core/VectorTypes.h"

namespace scene {

enum TGLPolygonMode { pmFill, pmLines, pmPoints };

struct TGLFaceProperties {
  TColor4f Ambient{0.2f, 0.2f, 0.2f, 1};
  TColor4f Diffuse{0.8f, 0.8f, 0.8f, 1};
  TColor4f Emission{0, 0, 0, 1};
  int Shininess = 0;  // 0 to 128
  TGLPolygonMode PolygonMode = pmFill;
  TColor4f Specular{0, 0, 0, 1};
  friend bool operator==(const TGLFaceProperties&, const TGLFaceProperties&) = default;
};

}  // namespace scene
