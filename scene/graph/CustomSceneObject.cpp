#include "scene/graph/CustomSceneObject.h"

#include <string_view>

namespace scene {

TGLCustomSceneObject::TGLCustomSceneObject(std::string name) : TGLBaseSceneObject(std::move(name)) {}

TGLCustomSceneObject::~TGLCustomSceneObject() = default;

bool TGLCustomSceneObject::LoadProperty(const std::string& path, const DefValue& value,
                                        const PictureResolver& pictures) {
  constexpr std::string_view kPrefix = "Material.";
  if (path.size() > kPrefix.size() && path.compare(0, kPrefix.size(), kPrefix) == 0)
    return material_.LoadProperty(path.substr(kPrefix.size()), value, pictures, Name());
  return TGLBaseSceneObject::LoadProperty(path, value, pictures);
}

}  // namespace scene
