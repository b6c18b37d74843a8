#include "scene/graph/Camera.h"

#include <cmath>

#include "scene/core/ParameterChange.h"
#include "scene/definition/Definition.h"

namespace scene {

TGLCamera::TGLCamera(std::string name) : TGLBaseSceneObject(std::move(name)) {
  // A camera looks down its -Z axis until it is given a target.
  SetDirection(Dir(0, 0, -1));
}

// The projection divides by the focal length, the scene scale and the depth
// range, and a frustum needs a positive near plane: values that would break
// it (zero, negative, not finite) are refused and the old value kept.
namespace {
bool UsablePositive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

void TGLCamera::SetFocalLength(float v) {
  if (UsablePositive(v) && AssignIfChanged(focalLength_, v)) NotifyChange();
}

void TGLCamera::SetDepthOfView(float v) {
  if (UsablePositive(v) && AssignIfChanged(depthOfView_, v)) NotifyChange();
}

void TGLCamera::SetNearPlaneBias(float v) {
  if (UsablePositive(v) && AssignIfChanged(nearPlaneBias_, v)) NotifyChange();
}

void TGLCamera::SetSceneScale(float v) {
  if (UsablePositive(v) && AssignIfChanged(sceneScale_, v)) NotifyChange();
}

void TGLCamera::SetTargetObject(TGLBaseSceneObject* t) {
  if (!AssignIfChanged(target_, t)) return;
  if (t) targetName_ = t->Name();
  NotifyChange();
}

bool TGLCamera::LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) {
  if (path == "TargetObject") {
    // The target may be stored before it exists; the loader resolves the
    // name once the whole definition has been read.
    if (value.kind != DefValue::Kind::Ident)
      throw DefinitionError(Name() + ".TargetObject: an object name was expected, found '" + value.text + "'");
    targetName_ = value.text;
    return true;
  }
  if (path == "FocalLength") {
    SetFocalLength(value.AsFloat());
    return true;
  }
  if (path == "DepthOfView") {
    SetDepthOfView(value.AsFloat());
    return true;
  }
  if (path == "NearPlaneBias") {
    SetNearPlaneBias(value.AsFloat());
    return true;
  }
  if (path == "SceneScale") {
    SetSceneScale(value.AsFloat());
    return true;
  }
  return TGLBaseSceneObject::LoadProperty(path, value, pictures);
}

}  // namespace scene
