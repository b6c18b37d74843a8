/*
 * Names the material's texture after the object and turns every material change into the object's
 * change notice.
 */
#include "scene/graph/CustomSceneObject.h"

namespace scene {

TGLCustomSceneObject::TGLCustomSceneObject(std::string name) : TGLBaseSceneObject(std::move(name)) {
  material_.Texture.SetOwnerName(Name());
  material_.SetOnChange([this] { NotifyChange(); });
}

TGLCustomSceneObject::~TGLCustomSceneObject() = default;

}  // namespace scene
