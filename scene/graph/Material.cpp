#include "scene/graph/Material.h"

#include <utility>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"

namespace scene {

namespace {

GLenum GLPolygonMode(TGLPolygonMode m) {
  switch (m) {
    case pmLines:
      return GL_LINE;
    case pmPoints:
      return GL_POINT;
    case pmFill:
      break;
  }
  return GL_FILL;
}

}  // namespace

TGLMaterial::TGLMaterial() {
  // The texture's changes are the material's: they reach the owner alike.
  Texture.SetOnChange([this] {
    if (onChange_) onChange_();
  });
}
TGLMaterial::~TGLMaterial() = default;

void TGLMaterial::SetFrontProperties(const TGLFaceProperties& face) {
  Write(*this, Stored::FrontAmbient, face.Ambient);
  Write(*this, Stored::FrontDiffuse, face.Diffuse);
  Write(*this, Stored::FrontEmission, face.Emission);
  Write(*this, Stored::FrontSpecular, face.Specular);
  Write(*this, Stored::FrontShininess, face.Shininess);
  Write(*this, Stored::FrontPolygonMode, face.PolygonMode);
}

void TGLMaterial::SetBackProperties(const TGLFaceProperties& face) {
  Write(*this, Stored::BackAmbient, face.Ambient);
  Write(*this, Stored::BackDiffuse, face.Diffuse);
  Write(*this, Stored::BackEmission, face.Emission);
  Write(*this, Stored::BackSpecular, face.Specular);
  Write(*this, Stored::BackShininess, face.Shininess);
  Write(*this, Stored::BackPolygonMode, face.PolygonMode);
}

void TGLMaterial::SetBlendingMode(TBlendingMode v) { Write(*this, Stored::BlendingMode, v); }
void TGLMaterial::SetMaterialOptions(TMaterialOptions v) { Write(*this, Stored::MaterialOptions, v); }
void TGLMaterial::SetFaceCulling(TGLFaceCulling v) { Write(*this, Stored::FaceCulling, v); }

bool TGLMaterial::IsBlended() const {
  return blendingMode_ == bmTransparency || blendingMode_ == bmAdditive || blendingMode_ == bmModulate;
}

bool TGLMaterial::CullsFaces(bool viewCulls) const {
  return faceCulling_ == fcCull || (faceCulling_ == fcBufferDefault && viewCulls);
}

bool TGLMaterial::HidesWhatLiesBehind(bool viewCulls) const {
  const bool backs = !CullsFaces(viewCulls);
  if (front_.PolygonMode != pmFill || (backs && back_.PolygonMode != pmFill)) return false;
  switch (blendingMode_) {
    case bmOpaque:
      return true;
    case bmTransparency: {
      // Source alpha 1 blends to the source colour exactly. The lit alpha is
      // the diffuse alpha (also unlit, as the current colour); every picture
      // becomes texels of alpha 255, and only an intensity texture takes its
      // alpha from the colour.
      const bool litOpaque = front_.Diffuse.a == 1 && (!backs || back_.Diffuse.a == 1);
      const bool texelsOpaque = Texture.Disabled() || Texture.TextureFormat() != tfIntensity;
      return litOpaque && texelsOpaque;
    }
    default:
      // Alpha-tested modes drop fragments, additive and modulating modes keep what is behind.
      return false;
  }
}

void ApplyMaterial(TGLMaterial& material, RenderContext& rc) {
  RenderState& state = rc.state;

  rc.lightingOffForObject = material.MaterialOptions().Contains(moNoLighting) && state.IsEnabled(GL_LIGHTING);
  if (rc.lightingOffForObject) state.Disable(GL_LIGHTING);

  // Front faces: lit material values, or the diffuse colour as the current
  // colour when nothing is lit (colour material stays off).
  if (state.IsEnabled(GL_LIGHTING))
    state.SetFaceMaterial(GL_FRONT, material.FrontProperties());
  else
    glColor4fv(material.FrontProperties().Diffuse.data());
  state.SetPolygonMode(GL_FRONT, GLPolygonMode(material.FrontProperties().PolygonMode));

  // Culling; back faces get their values only when they can be seen.
  const bool cull = material.CullsFaces(rc.viewCulls);
  state.SetEnabled(GL_CULL_FACE, cull);
  if (!cull) {
    state.SetFaceMaterial(GL_BACK, material.BackProperties());
    state.SetPolygonMode(GL_BACK, GLPolygonMode(material.BackProperties().PolygonMode));
  }

  // Blending and the alpha test. Modes that blend keep the standing alpha
  // function (GL_GREATER 0), which drops fully transparent fragments.
  switch (material.BlendingMode()) {
    case bmOpaque:
      state.Disable(GL_BLEND);
      state.Disable(GL_ALPHA_TEST);
      break;
    case bmTransparency:
      state.Enable(GL_BLEND);
      state.SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      state.Enable(GL_ALPHA_TEST);
      break;
    case bmAdditive:
      state.Enable(GL_BLEND);
      state.SetBlendFunc(GL_SRC_ALPHA, GL_ONE);
      state.Enable(GL_ALPHA_TEST);
      break;
    case bmAlphaTest50:
      state.Disable(GL_BLEND);
      state.Enable(GL_ALPHA_TEST);
      state.SetAlphaFunc(GL_GEQUAL, 0.5f);
      break;
    case bmAlphaTest100:
      state.Disable(GL_BLEND);
      state.Enable(GL_ALPHA_TEST);
      state.SetAlphaFunc(GL_GEQUAL, 1.0f);
      break;
    case bmModulate:
      state.Enable(GL_BLEND);
      state.SetBlendFunc(GL_DST_COLOR, GL_ZERO);
      state.Enable(GL_ALPHA_TEST);
      break;
  }

  rc.fogOffForObject = material.MaterialOptions().Contains(moIgnoreFog) && state.IsEnabled(GL_FOG);
  if (rc.fogOffForObject) state.Disable(GL_FOG);

  material.Texture.Apply(state);
}

void UnapplyMaterial(TGLMaterial& material, RenderContext& rc) {
  RenderState& state = rc.state;
  if (material.BlendingMode() == bmAlphaTest50 || material.BlendingMode() == bmAlphaTest100)
    state.SetAlphaFunc(GL_GREATER, 0);
  if (rc.lightingOffForObject) state.Enable(GL_LIGHTING);
  if (rc.fogOffForObject) state.Enable(GL_FOG);
  rc.lightingOffForObject = rc.fogOffForObject = false;
  material.Texture.Unapply(state);
}

}  // namespace scene
