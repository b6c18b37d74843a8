/*
 * Draws the cube directly with immediate-mode quads, and routes each setter through its Stored
 * declaration so that the shape's change rule applies.
 */
#include "scene/objects/Cube.h"

#include <GL/gl.h>


namespace scene {

namespace {

// One corner: texture coordinate first, then the vertex it belongs to.
inline void Corner(float s, float t, float x, float y, float z) {
  glTexCoord2f(s, t);
  glVertex3f(x, y, z);
}

}  // namespace

TGLCube::TGLCube(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLCube::SetCubeWidth(float v) { Write(*this, Stored::CubeWidth, v); }
void TGLCube::SetCubeHeight(float v) { Write(*this, Stored::CubeHeight, v); }
void TGLCube::SetCubeDepth(float v) { Write(*this, Stored::CubeDepth, v); }
void TGLCube::SetParts(TCubeParts v) { Write(*this, Stored::Parts, v); }
void TGLCube::SetNormalDirection(TNormalDirection v) { Write(*this, Stored::NormalDirection, v); }

void TGLCube::DrawShape(RenderContext&) {
  // Half extents: a CubeWidth of 2 puts the side faces at x = -1 and x = 1.
  const float w = size_.x * 0.5f, h = size_.y * 0.5f, d = size_.z * 0.5f;
  // Inside-out boxes flip only the normals; the corners keep their order.
  const float n = normalDirection_ == ndOutside ? 1.0f : -1.0f;
  // Each enabled face gets one normal and four corners whose texture coordinates span 0 to 1, so
  // each face shows the whole texture once.
  glBegin(GL_QUADS);
  // Parts is a bit set, so each face is drawn only when its bit is set; with 0, nothing is emitted
  // between glBegin and glEnd.
  if (parts_ & cpFront) {
    glNormal3f(0, 0, n);
    Corner(1, 1, w, h, d);
    Corner(0, 1, -w, h, d);
    Corner(0, 0, -w, -h, d);
    Corner(1, 0, w, -h, d);
  }
  if (parts_ & cpBack) {
    glNormal3f(0, 0, -n);
    Corner(0, 1, w, h, -d);
    Corner(0, 0, w, -h, -d);
    Corner(1, 0, -w, -h, -d);
    Corner(1, 1, -w, h, -d);
  }
  if (parts_ & cpLeft) {
    glNormal3f(-n, 0, 0);
    Corner(1, 1, -w, h, d);
    Corner(0, 1, -w, h, -d);
    Corner(0, 0, -w, -h, -d);
    Corner(1, 0, -w, -h, d);
  }
  if (parts_ & cpRight) {
    glNormal3f(n, 0, 0);
    Corner(0, 1, w, h, d);
    Corner(0, 0, w, -h, d);
    Corner(1, 0, w, -h, -d);
    Corner(1, 1, w, h, -d);
  }
  if (parts_ & cpTop) {
    glNormal3f(0, n, 0);
    Corner(0, 1, -w, h, -d);
    Corner(0, 0, -w, h, d);
    Corner(1, 0, w, h, d);
    Corner(1, 1, w, h, -d);
  }
  if (parts_ & cpBottom) {
    glNormal3f(0, -n, 0);
    Corner(0, 0, -w, -h, -d);
    Corner(1, 0, w, -h, -d);
    Corner(1, 1, w, -h, d);
    Corner(0, 1, -w, -h, d);
  }
  glEnd();
}

}  // namespace scene
