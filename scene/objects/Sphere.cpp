#include "scene/objects/Sphere.h"

#include "scene/core/ParameterChange.h"

#include <GL/glu.h>

#include <algorithm>

#include "scene/definition/Definition.h"
#include "scene/graph/RenderContext.h"

namespace scene {

TGLSphere::TGLSphere(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLSphere::SetRadius(float v) {
  if (AssignIfChanged(radius_, v)) StructureChanged();
}
void TGLSphere::SetSlices(int v) {
  if (AssignIfChanged(slices_, v)) StructureChanged();
}
void TGLSphere::SetStacks(int v) {
  if (AssignIfChanged(stacks_, v)) StructureChanged();
}
void TGLSphere::SetTop(float v) {
  if (AssignIfChanged(top_, std::clamp(v, -90.0f, 90.0f))) StructureChanged();
}
void TGLSphere::SetBottom(float v) {
  if (AssignIfChanged(bottom_, std::clamp(v, -90.0f, 90.0f))) StructureChanged();
}
void TGLSphere::SetStart(float v) {
  if (AssignIfChanged(start_, std::clamp(v, 0.0f, 360.0f))) StructureChanged();
}
void TGLSphere::SetStop(float v) {
  if (AssignIfChanged(stop_, std::clamp(v, 0.0f, 360.0f))) StructureChanged();
}

void TGLSphere::DrawShape(RenderContext& rc) {
  if (!list_.Valid(rc.state) || StructureChangedMark()) {
    const bool recorded = list_.Record(rc.state, [this] {
      if (GLUquadric* q = gluNewQuadric()) {
        gluQuadricDrawStyle(q, GLU_FILL);
        gluQuadricNormals(q, GLU_SMOOTH);
        gluQuadricTexture(q, GL_TRUE);
        gluSphere(q, radius_, slices_, stacks_);
        gluDeleteQuadric(q);
      }
    });
    if (!recorded) return;
    ClearStructureChanged();
  }
  list_.Call();
}

bool TGLSphere::LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) {
  if (path == "Radius")
    SetRadius(value.AsFloat());
  else if (path == "Slices")
    SetSlices(value.AsInt());
  else if (path == "Stacks")
    SetStacks(value.AsInt());
  else if (path == "Top")
    SetTop(value.AsFloat());
  else if (path == "Bottom")
    SetBottom(value.AsFloat());
  else if (path == "Start")
    SetStart(value.AsFloat());
  else if (path == "Stop")
    SetStop(value.AsFloat());
  else
    return TGLCustomSceneObject::LoadProperty(path, value, pictures);
  return true;
}

}  // namespace scene
