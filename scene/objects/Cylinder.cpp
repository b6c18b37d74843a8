/*
 * Draws the cylinder through a display list that BuildShape records with GLU quadrics; DrawShape
 * re-records the list when it is not valid for the current context state or the structure has
 * changed, then replays it.
 */
#include "scene/objects/Cylinder.h"

#include <GL/glu.h>

#include "scene/graph/RenderContext.h"

namespace scene {

TGLCylinder::TGLCylinder(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLCylinder::SetTopRadius(float v) { Write(*this, Stored::TopRadius, v); }
void TGLCylinder::SetBottomRadius(float v) { Write(*this, Stored::BottomRadius, v); }
void TGLCylinder::SetHeight(float v) { Write(*this, Stored::Height, v); }
void TGLCylinder::SetSlices(int v) { Write(*this, Stored::Slices, v); }
void TGLCylinder::SetStacks(int v) { Write(*this, Stored::Stacks, v); }
void TGLCylinder::SetLoops(int v) { Write(*this, Stored::Loops, v); }
void TGLCylinder::SetParts(TCylinderParts v) { Write(*this, Stored::Parts, v); }
void TGLCylinder::SetAlignment(TCylinderAlignment v) { Write(*this, Stored::Alignment, v); }
void TGLCylinder::SetNormals(TNormalSmoothing v) { Write(*this, Stored::Normals, v); }
void TGLCylinder::SetNormalDirection(TNormalDirection v) { Write(*this, Stored::NormalDirection, v); }

void TGLCylinder::BuildShape() const {
  GLUquadric* q = gluNewQuadric();
  if (!q) return;
  gluQuadricDrawStyle(q, GLU_FILL);
  gluQuadricNormals(q, normals_ == nsFlat ? GLU_FLAT : normals_ == nsSmooth ? GLU_SMOOTH : GLU_NONE);
  const GLenum outward = normalDirection_ == ndOutside ? GLU_OUTSIDE : GLU_INSIDE;
  gluQuadricOrientation(q, outward);
  gluQuadricTexture(q, GL_TRUE);

  glPushMatrix();
  // The quadric's +Z becomes the local +Y: the cylinder stands on the local Y axis.
  glRotatef(-90, 1, 0, 0);
  // For a height of 2, caCenter moves the base to y = -1 and caTop moves it to y = -2; any other
  // alignment leaves the base at y = 0.
  if (alignment_ == caCenter)
    glTranslatef(0, 0, -height_ * 0.5f);
  else if (alignment_ == caTop)
    glTranslatef(0, 0, -height_);
  // GLU takes the base radius first, and the quadric's base is the local bottom end.
  if (parts_ & cySides) gluCylinder(q, bottomRadius_, topRadius_, height_, slices_, stacks_);
  // The top cap is drawn at the far end and the shift is undone, so the bottom cap below is drawn
  // at the base.
  if (parts_ & cyTop) {
    glTranslatef(0, 0, height_);
    gluDisk(q, 0, topRadius_, slices_, loops_);
    glTranslatef(0, 0, -height_);
  }
  if (parts_ & cyBottom) {
    // GLU's disk faces +Z like the top cap; reversing the orientation turns it to face -Z,
    // out of the cylinder's bottom end.
    gluQuadricOrientation(q, outward == GLU_OUTSIDE ? GLU_INSIDE : GLU_OUTSIDE);
    gluDisk(q, 0, bottomRadius_, slices_, loops_);
  }
  glPopMatrix();
  gluDeleteQuadric(q);
}

void TGLCylinder::DrawShape(RenderContext& rc) {
  if (!list_.Valid(rc.state) || StructureChangedMark()) {
    // If recording fails, the frame draws nothing and the structure flag stays set, so the next
    // frame tries again.
    if (!list_.Record(rc.state, [this] { BuildShape(); })) return;
    ClearStructureChanged();
  }
  list_.Call();
}

}  // namespace scene
