#pragma once
// The material every drawn object owns: face colours, blending, face culling
// and a texture made from a stored picture.
#include <memory>
#include <string>

#include "scene/core/VectorTypes.h"
#include "scene/gl/FaceProperties.h"
#include "scene/graph/SceneObject.h"
#include "scene/graph/Texture.h"

namespace scene {

struct RenderContext;

enum TBlendingMode { bmOpaque, bmTransparency, bmAdditive, bmAlphaTest50, bmAlphaTest100, bmModulate };
enum TGLFaceCulling { fcBufferDefault, fcCull, fcNoCull };
enum TMaterialOption { moIgnoreFog, moNoLighting };

// A set of TMaterialOption.
class TMaterialOptions {
 public:
  bool Contains(TMaterialOption o) const { return (bits_ >> o) & 1u; }
  void Include(TMaterialOption o) { bits_ |= 1u << o; }
  void Exclude(TMaterialOption o) { bits_ &= ~(1u << o); }
  bool Empty() const { return bits_ == 0; }
  friend bool operator==(const TMaterialOptions&, const TMaterialOptions&) = default;

 private:
  unsigned bits_ = 0;
};

class TGLMaterial {
 public:
  TGLMaterial();
  ~TGLMaterial();

  TGLFaceProperties FrontProperties;
  TGLFaceProperties BackProperties;
  TBlendingMode BlendingMode = bmOpaque;
  TMaterialOptions MaterialOptions;
  TGLFaceCulling FaceCulling = fcBufferDefault;
  TGLTexture Texture;

  // bmTransparency, bmAdditive and bmModulate count as blended for the drawing order.
  bool IsBlended() const;
  // Whether GL_CULL_FACE is on for this material, given the view's setting.
  bool CullsFaces(bool viewCulls) const;
  // Every fragment drawn with this material is filled, passes the alpha test
  // and replaces the colour behind it: opaque, or blended by its alpha where
  // that alpha is 1 everywhere (lit alpha 1, a texture that keeps it). Only
  // then may its depth be laid down before the colour pass.
  bool HidesWhatLiesBehind(bool viewCulls) const;

  // One stored property whose path followed "Material." (e.g. "Texture.TextureMode").
  // owner names the object in error messages. Returns false for an unknown path;
  // throws DefinitionError for a value of the wrong kind. A picture that cannot
  // be read is reported (ErrorReport.h) and left empty: the object is then
  // drawn untextured.
  bool LoadProperty(const std::string& subpath, const DefValue& value, const PictureResolver& pictures,
                    const std::string& owner);
};

// Sets the OpenGL state for the object's geometry; the render state is kept
// in step, and rc notes what is switched off for this object only.
void ApplyMaterial(TGLMaterial& material, RenderContext& rc);
// Undoes what only this object needed, once its geometry is drawn.
void UnapplyMaterial(TGLMaterial& material, RenderContext& rc);

}  // namespace scene
