#pragma once
// The one reader of the window definition's scene: builds the scene from its
// stored definition (the GLScene1 node) and applies the view's settings. Each
// object kind declares its stored properties (a `Stored` table next to the
// kind, scene/core/StoredProperty.h); the loader finds a stored name in the
// tables of the object's kind and of the kinds it builds on, reads the value
// with the reader the declaration names, and writes it through the
// declaration, so the kind's change rule applies as for any other write.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "scene/definition/Definition.h"
#include "scene/graph/Scene.h"

namespace scene {
class TGLSceneBuffer;
class TGLMaterial;
}

namespace scene {

// Resolves a stored "@Name" picture reference to its picture record bytes.
using PictureResolver = std::function<std::span<const unsigned char>(const std::string& name)>;

// Creates every stored object in stored order under its parent (cameras under CameraRoot,
// everything else under ObjectRoot), applies its properties in stored order, links the
// cameras to their targets and ends loading. Throws DefinitionError naming the object and
// the property for an unknown class, property or value, or a missing target.
std::unique_ptr<TGLScene> LoadScene(const DefNode& sceneNode, const PictureResolver& pictures);

// One stored property of an object, by its path ("Slices", "Material.Texture.TextureMode").
// Returns false for a name the object's kind does not store; throws DefinitionError
// "<object>.<path>: ..." for a value of the wrong kind or out of range. A picture that
// cannot be read is reported (ErrorReport.h) and left empty: the object is then drawn
// untextured.
bool LoadProperty(TGLBaseSceneObject& object, const std::string& path, const DefValue& value,
                  const PictureResolver& pictures);
// The same for a material on its own: subpath follows "Material.", owner names the
// object in errors.
bool LoadMaterialProperty(TGLMaterial& material, const std::string& subpath, const DefValue& value,
                          const PictureResolver& pictures, const std::string& owner);

// Applies the view's stored settings (the Buffer.* properties and FieldOfView of a
// TGLSceneViewer node) to its buffer, in stored order; the node's other properties
// belong to the window and are left alone. Call it before the buffer is bound to its
// camera, as the window does: the stored field of view then changes nothing and the
// camera keeps its focal length. Throws DefinitionError for an unknown view setting
// or value.
void LoadViewSettings(const DefNode& viewNode, TGLSceneBuffer& buffer);

}  // namespace scene
