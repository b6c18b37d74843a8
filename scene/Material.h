#pragma once
// The material every drawn object owns: face colours, blending, face culling
// and a texture made from a stored picture.
// (Contract used by the scene tree; the material owner fills in the rest.)
#include <memory>
#include <string>

#include "scene/SceneObject.h"
#include "scene/VectorTypes.h"

namespace scene {

struct RenderContext;

enum TBlendingMode { bmOpaque, bmTransparency, bmAdditive, bmAlphaTest50, bmAlphaTest100, bmModulate };

class TGLMaterial {
 public:
  TGLMaterial();
  ~TGLMaterial();

  TBlendingMode BlendingMode = bmOpaque;

  // bmTransparency, bmAdditive and bmModulate count as blended for the drawing order.
  bool IsBlended() const;

  // One stored property whose path followed "Material." (e.g. "Texture.TextureMode").
  // owner names the object in error messages. Returns false for an unknown path.
  bool LoadProperty(const std::string& subpath, const DefValue& value, const PictureResolver& pictures,
                    const std::string& owner);
};

// Sets the OpenGL state for the object's geometry; the render state is kept in step.
void ApplyMaterial(TGLMaterial& material, RenderContext& rc);
// Undoes what only this object needed; false: one pass is enough.
bool UnapplyMaterial(TGLMaterial& material, RenderContext& rc);

}  // namespace scene
