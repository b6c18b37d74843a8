#include "scene/graph/Material.h"

#include <string_view>
#include <utility>

#include "scene/core/ErrorReport.h"
#include "scene/definition/Definition.h"
#include "scene/definition/PropertyValues.h"
#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"

namespace scene {

namespace {

// Errors name the object and the property as the definition stores it: "GLCylinder1.Material.Shininess".
[[noreturn]] void BadValue(const std::string& owner, const std::string& path, const std::string& what) {
  throw DefinitionError(owner + ".Material." + path + ": " + what);
}

TColor4f ColorOf(const DefValue& v, const std::string& owner, const std::string& path) {
  const std::vector<float> f = v.AsFloats();
  if (f.size() != 4) BadValue(owner, path, "expected four numbers (red, green, blue, alpha)");
  return {f[0], f[1], f[2], f[3]};
}

constexpr std::pair<const char*, unsigned> kMaterialOptions[] = {
    {"moIgnoreFog", 1u << moIgnoreFog},
    {"moNoLighting", 1u << moNoLighting},
};
constexpr std::pair<const char*, TBlendingMode> kBlendingModes[] = {
    {"bmOpaque", bmOpaque},
    {"bmTransparency", bmTransparency},
    {"bmAdditive", bmAdditive},
    {"bmAlphaTest50", bmAlphaTest50},
    {"bmAlphaTest100", bmAlphaTest100},
    {"bmModulate", bmModulate},
};
constexpr std::pair<const char*, TGLFaceCulling> kFaceCullings[] = {
    {"fcBufferDefault", fcBufferDefault},
    {"fcCull", fcCull},
    {"fcNoCull", fcNoCull},
};
constexpr std::pair<const char*, TGLPolygonMode> kPolygonModes[] = {
    {"pmFill", pmFill},
    {"pmLines", pmLines},
    {"pmPoints", pmPoints},
};
constexpr std::pair<const char*, TGLTextureMode> kTextureModes[] = {
    {"tmDecal", tmDecal},
    {"tmModulate", tmModulate},
    {"tmBlend", tmBlend},
    {"tmReplace", tmReplace},
};
constexpr std::pair<const char*, TGLTextureFilteringQuality> kFilteringQualities[] = {
    {"tfIsotropic", tfIsotropic},
    {"tfAnisotropic", tfAnisotropic},
};
constexpr std::pair<const char*, TGLMinFilter> kMinFilters[] = {
    {"miNearest", miNearest},
    {"miLinear", miLinear},
    {"miNearestMipmapNearest", miNearestMipmapNearest},
    {"miLinearMipmapNearest", miLinearMipmapNearest},
    {"miNearestMipmapLinear", miNearestMipmapLinear},
    {"miLinearMipmapLinear", miLinearMipmapLinear},
};
constexpr std::pair<const char*, TGLMagFilter> kMagFilters[] = {
    {"maNearest", maNearest},
    {"maLinear", maLinear},
};
constexpr std::pair<const char*, TGLTextureWrap> kTextureWraps[] = {
    {"twBoth", twBoth},
    {"twNone", twNone},
    {"twVertical", twVertical},
    {"twHorizontal", twHorizontal},
};
constexpr std::pair<const char*, TGLTextureImageAlpha> kImageAlphas[] = {
    {"tiaDefault", tiaDefault},
    {"tiaAlphaFromIntensity", tiaAlphaFromIntensity},
    {"tiaSuperBlackTransparent", tiaSuperBlackTransparent},
    {"tiaLuminance", tiaLuminance},
    {"tiaLuminanceSqrt", tiaLuminanceSqrt},
    {"tiaOpaque", tiaOpaque},
    {"tiaTopLeftPointColorTransparent", tiaTopLeftPointColorTransparent},
    {"tiaInverseLuminance", tiaInverseLuminance},
    {"tiaInverseLuminanceSqrt", tiaInverseLuminanceSqrt},
};

// "Ambient.Color", "Shininess", ... of one face.
bool LoadFaceProperty(TGLFaceProperties& face, std::string_view rest, const DefValue& v, const std::string& owner,
                      const std::string& path) {
  if (rest == "Ambient.Color") {
    face.Ambient = ColorOf(v, owner, path);
  } else if (rest == "Diffuse.Color") {
    face.Diffuse = ColorOf(v, owner, path);
  } else if (rest == "Emission.Color") {
    face.Emission = ColorOf(v, owner, path);
  } else if (rest == "Specular.Color") {
    face.Specular = ColorOf(v, owner, path);
  } else if (rest == "Shininess") {
    const int s = v.AsInt();
    if (s < 0 || s > 128) BadValue(owner, path, "shininess must be 0 to 128");
    face.Shininess = s;
  } else if (rest == "PolygonMode") {
    face.PolygonMode = IdentValue(owner, "Material." + path, v, kPolygonModes);
  } else {
    return false;
  }
  return true;
}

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

TGLMaterial::TGLMaterial() = default;
TGLMaterial::~TGLMaterial() = default;

bool TGLMaterial::IsBlended() const {
  return BlendingMode == bmTransparency || BlendingMode == bmAdditive || BlendingMode == bmModulate;
}

bool TGLMaterial::CullsFaces(bool viewCulls) const {
  return FaceCulling == fcCull || (FaceCulling == fcBufferDefault && viewCulls);
}

bool TGLMaterial::HidesWhatLiesBehind(bool viewCulls) const {
  const bool backs = !CullsFaces(viewCulls);
  if (FrontProperties.PolygonMode != pmFill || (backs && BackProperties.PolygonMode != pmFill)) return false;
  switch (BlendingMode) {
    case bmOpaque:
      return true;
    case bmTransparency: {
      // Source alpha 1 blends to the source colour exactly. The lit alpha is
      // the diffuse alpha (also unlit, as the current colour); every picture
      // becomes texels of alpha 255, and only an intensity texture takes its
      // alpha from the colour.
      const bool litOpaque = FrontProperties.Diffuse.a == 1 && (!backs || BackProperties.Diffuse.a == 1);
      const bool texelsOpaque = Texture.Disabled() || Texture.TextureFormat() != tfIntensity;
      return litOpaque && texelsOpaque;
    }
    default:
      // Alpha-tested modes drop fragments, additive and modulating modes keep what is behind.
      return false;
  }
}

bool TGLMaterial::LoadProperty(const std::string& subpath, const DefValue& value, const PictureResolver& pictures,
                               const std::string& owner) {
  const std::string_view p = subpath;
  const std::string& path = subpath;
  Texture.SetOwnerName(owner);
  if (p == "BlendingMode") {
    BlendingMode = IdentValue(owner, "Material." + path, value, kBlendingModes);
  } else if (p == "FaceCulling") {
    FaceCulling = IdentValue(owner, "Material." + path, value, kFaceCullings);
  } else if (p == "MaterialOptions") {
    const unsigned stored = SetValue(owner, "Material." + path, value, kMaterialOptions);
    TMaterialOptions options;
    for (const TMaterialOption o : {moIgnoreFog, moNoLighting})
      if ((stored >> o) & 1u) options.Include(o);
    MaterialOptions = options;
  } else if (p.starts_with("FrontProperties.")) {
    return LoadFaceProperty(FrontProperties, p.substr(16), value, owner, path);
  } else if (p.starts_with("BackProperties.")) {
    return LoadFaceProperty(BackProperties, p.substr(15), value, owner, path);
  } else if (p == "Texture.Image.Picture.Data") {
    if (value.kind != DefValue::Kind::Picture) BadValue(owner, path, "expected a picture reference");
    const std::span<const unsigned char> record = pictures ? pictures(value.text) : std::span<const unsigned char>{};
    if (record.empty()) {
      // Drawn untextured; the rest of the scene is unaffected.
      ReportError(owner + ": picture '" + value.text + "' is not part of this program");
      Texture.SetImage(PictureData());
      return true;
    }
    try {
      Texture.SetImage(ReadPictureData(record, owner));
    } catch (const PictureError& e) {
      ReportError(e.what());
      Texture.SetImage(PictureData());
    }
  } else if (p == "Texture.TextureMode") {
    Texture.SetTextureMode(IdentValue(owner, "Material." + path, value, kTextureModes));
  } else if (p == "Texture.Disabled") {
    Texture.SetDisabled(value.AsBool());
  } else if (p == "Texture.EnvColor.Color") {
    Texture.SetEnvColor(ColorOf(value, owner, path));
  } else if (p == "Texture.ImageBrightness") {
    Texture.SetImageBrightness(value.AsFloat());
  } else if (p == "Texture.ImageGamma") {
    Texture.SetImageGamma(value.AsFloat());
  } else if (p == "Texture.NormalMapScale") {
    Texture.SetNormalMapScale(value.AsFloat());
  } else if (p == "Texture.FilteringQuality") {
    Texture.SetFilteringQuality(IdentValue(owner, "Material." + path, value, kFilteringQualities));
  } else if (p == "Texture.MinFilter") {
    Texture.SetMinFilter(IdentValue(owner, "Material." + path, value, kMinFilters));
  } else if (p == "Texture.MagFilter") {
    Texture.SetMagFilter(IdentValue(owner, "Material." + path, value, kMagFilters));
  } else if (p == "Texture.TextureWrap") {
    Texture.SetTextureWrap(IdentValue(owner, "Material." + path, value, kTextureWraps));
  } else if (p == "Texture.ImageAlpha") {
    Texture.SetImageAlpha(IdentValue(owner, "Material." + path, value, kImageAlphas));
  } else {
    return false;
  }
  return true;
}

void ApplyMaterial(TGLMaterial& material, RenderContext& rc) {
  RenderState& state = rc.state;

  rc.lightingOffForObject = material.MaterialOptions.Contains(moNoLighting) && state.IsEnabled(GL_LIGHTING);
  if (rc.lightingOffForObject) state.Disable(GL_LIGHTING);

  // Front faces: lit material values, or the diffuse colour as the current
  // colour when nothing is lit (colour material stays off).
  if (state.IsEnabled(GL_LIGHTING))
    state.SetFaceMaterial(GL_FRONT, material.FrontProperties);
  else
    glColor4fv(material.FrontProperties.Diffuse.data());
  state.SetPolygonMode(GL_FRONT, GLPolygonMode(material.FrontProperties.PolygonMode));

  // Culling; back faces get their values only when they can be seen.
  const bool cull = material.CullsFaces(rc.viewCulls);
  state.SetEnabled(GL_CULL_FACE, cull);
  if (!cull) {
    state.SetFaceMaterial(GL_BACK, material.BackProperties);
    state.SetPolygonMode(GL_BACK, GLPolygonMode(material.BackProperties.PolygonMode));
  }

  // Blending and the alpha test. Modes that blend keep the standing alpha
  // function (GL_GREATER 0), which drops fully transparent fragments.
  switch (material.BlendingMode) {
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

  rc.fogOffForObject = material.MaterialOptions.Contains(moIgnoreFog) && state.IsEnabled(GL_FOG);
  if (rc.fogOffForObject) state.Disable(GL_FOG);

  material.Texture.Apply(state);
}

void UnapplyMaterial(TGLMaterial& material, RenderContext& rc) {
  RenderState& state = rc.state;
  if (material.BlendingMode == bmAlphaTest50 || material.BlendingMode == bmAlphaTest100)
    state.SetAlphaFunc(GL_GREATER, 0);
  if (rc.lightingOffForObject) state.Enable(GL_LIGHTING);
  if (rc.fogOffForObject) state.Enable(GL_FOG);
  rc.lightingOffForObject = rc.fogOffForObject = false;
  material.Texture.Unapply(state);
}

}  // namespace scene
