/*
 * Builds the camera looking down -Z and routes each stored value's setter through Write with its
 * declaration, which names UsablePositive as its check; the target setter keeps the pointer and
 * the stored name together.
 */
#include "scene/graph/Camera.h"

#include <cmath>

#include "scene/core/ParameterChange.h"

namespace scene {

TGLCamera::TGLCamera(std::string name) : TGLBaseSceneObject(std::move(name)) {
  // A camera looks down its -Z axis until it is given a target.
  SetDirection(Dir(0, 0, -1));
}

bool UsablePositive(float& v) { return std::isfinite(v) && v > 0; }

void TGLCamera::SetFocalLength(float v) { Write(*this, Stored::FocalLength, v); }
void TGLCamera::SetDepthOfView(float v) { Write(*this, Stored::DepthOfView, v); }
void TGLCamera::SetNearPlaneBias(float v) { Write(*this, Stored::NearPlaneBias, v); }
void TGLCamera::SetSceneScale(float v) { Write(*this, Stored::SceneScale, v); }

void TGLCamera::SetTargetObject(TGLBaseSceneObject* t) {
  // An unchanged target sends no notice, and a null target leaves the old name in place.
  if (!AssignIfChanged(target_, t)) return;
  if (t) targetName_ = t->Name();
  NotifyChange();
}

}  // namespace scene
