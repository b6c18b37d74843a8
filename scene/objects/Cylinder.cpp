#include "scene/objects/Cylinder.h"

#include "scene/core/ParameterChange.h"

#include <GL/glu.h>

#include "scene/definition/Definition.h"
#include "scene/definition/PropertyValues.h"
#include "scene/graph/RenderContext.h"

namespace scene {

namespace {

constexpr std::pair<const char*, TNormalDirection> kNormalDirections[] = {{"ndInside", ndInside},
                                                                           {"ndOutside", ndOutside}};
constexpr std::pair<const char*, TNormalSmoothing> kSmoothings[] = {
    {"nsFlat", nsFlat}, {"nsSmooth", nsSmooth}, {"nsNone", nsNone}};
constexpr std::pair<const char*, TCylinderAlignment> kAlignments[] = {
    {"caCenter", caCenter}, {"caTop", caTop}, {"caBottom", caBottom}};
constexpr std::pair<const char*, unsigned> kParts[] = {{"cySides", cySides}, {"cyBottom", cyBottom}, {"cyTop", cyTop}};

}  // namespace

TGLCylinder::TGLCylinder(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLCylinder::SetTopRadius(float v) {
  if (AssignIfChanged(topRadius_, v)) StructureChanged();
}
void TGLCylinder::SetBottomRadius(float v) {
  if (AssignIfChanged(bottomRadius_, v)) StructureChanged();
}
void TGLCylinder::SetHeight(float v) {
  if (AssignIfChanged(height_, v)) StructureChanged();
}
void TGLCylinder::SetSlices(int v) {
  if (AssignIfChanged(slices_, v)) StructureChanged();
}
void TGLCylinder::SetStacks(int v) {
  if (AssignIfChanged(stacks_, v)) StructureChanged();
}
void TGLCylinder::SetLoops(int v) {
  if (v < 1) return;
  if (AssignIfChanged(loops_, v)) StructureChanged();
}
void TGLCylinder::SetParts(TCylinderParts v) {
  if (AssignIfChanged(parts_, v & kAllCylinderParts)) StructureChanged();
}
void TGLCylinder::SetAlignment(TCylinderAlignment v) {
  if (AssignIfChanged(alignment_, v)) StructureChanged();
}
void TGLCylinder::SetNormals(TNormalSmoothing v) {
  if (AssignIfChanged(normals_, v)) StructureChanged();
}
void TGLCylinder::SetNormalDirection(TNormalDirection v) {
  if (AssignIfChanged(normalDirection_, v)) StructureChanged();
}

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
  if (alignment_ == caCenter)
    glTranslatef(0, 0, -height_ * 0.5f);
  else if (alignment_ == caTop)
    glTranslatef(0, 0, -height_);
  if (parts_ & cySides) gluCylinder(q, bottomRadius_, topRadius_, height_, slices_, stacks_);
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
    if (!list_.Record(rc.state, [this] { BuildShape(); })) return;
    ClearStructureChanged();
  }
  list_.Call();
}

bool TGLCylinder::LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) {
  const std::string& n = Name();
  if (path == "TopRadius")
    SetTopRadius(value.AsFloat());
  else if (path == "BottomRadius")
    SetBottomRadius(value.AsFloat());
  else if (path == "Height")
    SetHeight(value.AsFloat());
  else if (path == "Slices")
    SetSlices(value.AsInt());
  else if (path == "Stacks")
    SetStacks(value.AsInt());
  else if (path == "Loops")
    SetLoops(value.AsInt());
  else if (path == "Parts")
    SetParts(SetValue(n, path, value, kParts));
  else if (path == "Alignment")
    SetAlignment(IdentValue(n, path, value, kAlignments));
  else if (path == "Normals")
    SetNormals(IdentValue(n, path, value, kSmoothings));
  else if (path == "NormalDirection")
    SetNormalDirection(IdentValue(n, path, value, kNormalDirections));
  else
    return TGLCustomSceneObject::LoadProperty(path, value, pictures);
  return true;
}

}  // namespace scene
