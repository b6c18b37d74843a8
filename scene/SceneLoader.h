#pragma once
// Builds the scene from its stored definition (the GLScene1 node of the window definition).
#include <memory>

#include "scene/Definition.h"
#include "scene/Scene.h"

namespace scene {

// Creates every stored object in stored order under its parent (cameras under CameraRoot,
// everything else under ObjectRoot), applies its properties in stored order, links the
// cameras to their targets and ends loading. Throws DefinitionError naming the object and
// the property for an unknown class, property or value, or a missing target.
std::unique_ptr<TGLScene> LoadScene(const DefNode& sceneNode, const PictureResolver& pictures);

}  // namespace scene
