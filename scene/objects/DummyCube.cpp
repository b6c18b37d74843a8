/*
 * Implements the dummy cube: setters store through the Stored declarations, Barycenter averages
 * over the children recursively, and DrawShape outlines the cube's twelve edges only when
 * VisibleAtRunTime is set.
 */
#include "scene/objects/DummyCube.h"

#include <GL/gl.h>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"

namespace scene {

TGLDummyCube::TGLDummyCube(std::string name) : TGLBaseSceneObject(std::move(name)) {}

void TGLDummyCube::SetCubeSize(float v) { Write(*this, Stored::CubeSize, v); }
void TGLDummyCube::SetVisibleAtRunTime(bool v) { Write(*this, Stored::VisibleAtRunTime, v); }
void TGLDummyCube::SetAmalgamate(bool v) { Write(*this, Stored::Amalgamate, v); }
void TGLDummyCube::SetCamInvarianceMode(TGLCameraInvarianceMode v) { Write(*this, Stored::CamInvarianceMode, v); }

// Each child counts once, however many objects sit below it: children whose barycentres are
// (0,0,0) and (2,4,0) give (1,2,0,1), with w reset to 1.
TVector4f TGLDummyCube::Barycenter() {
  const auto& children = Children();
  if (children.empty()) return AbsolutePosition();
  TVector4f sum{0, 0, 0, 0};
  for (const auto& c : children) {
    const TVector4f b = c->Barycenter();
    sum.x += b.x;
    sum.y += b.y;
    sum.z += b.z;
  }
  const float inv = 1.0f / static_cast<float>(children.size());
  return {sum.x * inv, sum.y * inv, sum.z * inv, 1};
}

void TGLDummyCube::DrawShape(RenderContext& rc) {
  if (!visibleAtRunTime_) return;
  const float a = cubeSize_ * 0.5f;
  const bool lighting = rc.state.IsEnabled(GL_LIGHTING);
  const bool texturing = rc.state.IsEnabled(GL_TEXTURE_2D);
  // The wire edges are drawn unlit and untextured; the saved states are put back afterwards, so
  // the caller's settings come out unchanged.
  rc.state.Disable(GL_LIGHTING);
  rc.state.Disable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < 4; ++i) {
      // The four edges parallel to this axis, at every sign combination of the other two.
      float p[3], q[3];
      // With CubeSize 2, a is 1: axis 0 with i = 3 gives the edge from (-1,1,1) to (1,1,1).
      const float s1 = (i & 1) ? a : -a, s2 = (i & 2) ? a : -a;
      p[axis] = -a;
      q[axis] = a;
      p[(axis + 1) % 3] = q[(axis + 1) % 3] = s1;
      p[(axis + 2) % 3] = q[(axis + 2) % 3] = s2;
      glVertex3fv(p);
      glVertex3fv(q);
    }
  glEnd();
  rc.state.SetEnabled(GL_LIGHTING, lighting);
  rc.state.SetEnabled(GL_TEXTURE_2D, texturing);
}

}  // namespace scene
