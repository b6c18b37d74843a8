#pragma once
// Builds the scene from its stored definition (the GLScene1 node of the window definition).
#include <memory>

#include "scene/definition/Definition.h"
#include "scene/graph/Scene.h"

namespace scene {
class TGLSceneBuffer;
}

namespace scene {

// Creates every stored object in stored order under its parent (cameras under CameraRoot,
// everything else under ObjectRoot), applies its properties in stored order, links the
// cameras to their targets and ends loading. Throws DefinitionError naming the object and
// the property for an unknown class, property or value, or a missing target.
std::unique_ptr<TGLScene> LoadScene(const DefNode& sceneNode, const PictureResolver& pictures);

// Applies the view's stored settings (the Buffer.* properties and FieldOfView of a
// TGLSceneViewer node) to its buffer, in stored order; the node's other properties
// belong to the window and are left alone. Call it before the buffer is bound to its
// camera, as the window does: the stored field of view then changes nothing and the
// camera keeps its focal length. Throws DefinitionError for an unknown view setting
// or value.
void LoadViewSettings(const DefNode& viewNode, TGLSceneBuffer& buffer);

}  // namespace scene
