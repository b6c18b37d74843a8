/*
 * Records a textured, smooth-shaded GLU sphere from Radius, Slices and Stacks into a display list,
 * then replays that list.
 */
#include "scene/objects/Sphere.h"

#include <GL/glu.h>

#include "scene/graph/RenderContext.h"

namespace scene {

TGLSphere::TGLSphere(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLSphere::SetRadius(float v) { Write(*this, Stored::Radius, v); }
void TGLSphere::SetSlices(int v) { Write(*this, Stored::Slices, v); }
void TGLSphere::SetStacks(int v) { Write(*this, Stored::Stacks, v); }
void TGLSphere::SetTop(float v) { Write(*this, Stored::Top, v); }
void TGLSphere::SetBottom(float v) { Write(*this, Stored::Bottom, v); }
void TGLSphere::SetStart(float v) { Write(*this, Stored::Start, v); }
void TGLSphere::SetStop(float v) { Write(*this, Stored::Stop, v); }

void TGLSphere::DrawShape(RenderContext& rc) {
  if (!list_.Valid(rc.state) || StructureChangedMark()) {
    const bool recorded = list_.Record(rc.state, [this] {
      // If no quadric can be made, nothing is drawn into the recording.
      if (GLUquadric* q = gluNewQuadric()) {
        gluQuadricDrawStyle(q, GLU_FILL);
        gluQuadricNormals(q, GLU_SMOOTH);
        gluQuadricTexture(q, GL_TRUE);
        gluSphere(q, radius_, slices_, stacks_);
        gluDeleteQuadric(q);
      }
    });
    // A failed recording leaves the structure mark set and skips the call, so the next draw tries
    // again.
    if (!recorded) return;
    ClearStructureChanged();
  }
  list_.Call();
}

}  // namespace scene
