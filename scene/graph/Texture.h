#pragma once
// The texture settings of a material and the OpenGL texture made from its
// picture.
//
// The texture is built lazily, the first time its object is drawn with
// texturing enabled, in the context of the RenderState drawing it. Every
// setting that shapes the texture marks it for a rebuild at its next draw;
// switching Disabled only asks for a new frame.
//
// Texture names belong to the OpenGL context (see ContextResources). A
// texture remembers the RenderState::ContextId() it was built under and
// rebuilds in full when it is drawn under another one, so a view that makes a
// new context only has to call RenderState::NewContext() (or use a new
// RenderState). The destructor makes no OpenGL call: a name whose last user
// let go is deleted at the next frame in its context, or dies with it.
//
// Textures with the same picture file and the same image settings in the same
// context share one OpenGL texture (the five reels with the blue strip use
// one texture), which saves their uploads and their texture memory.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene/core/StoredProperty.h"
#include "scene/core/VectorTypes.h"
#include "scene/image/PictureData.h"

namespace scene {

class RenderState;

enum TGLTextureImageAlpha {
  tiaDefault,
  tiaAlphaFromIntensity,
  tiaSuperBlackTransparent,
  tiaLuminance,
  tiaLuminanceSqrt,
  tiaOpaque,
  tiaTopLeftPointColorTransparent,
  tiaInverseLuminance,
  tiaInverseLuminanceSqrt
};
enum TGLMagFilter { maNearest, maLinear };
enum TGLMinFilter {
  miNearest,
  miLinear,
  miNearestMipmapNearest,
  miLinearMipmapNearest,
  miNearestMipmapLinear,
  miLinearMipmapLinear
};
enum TGLTextureMode { tmDecal, tmModulate, tmBlend, tmReplace };
enum TGLTextureWrap { twBoth, twNone, twVertical, twHorizontal };
enum TGLTextureFormat {
  tfDefault,
  tfRGB,
  tfRGBA,
  tfRGB16,
  tfRGBA16,
  tfAlpha,
  tfLuminance,
  tfLuminanceAlpha,
  tfIntensity,
  tfNormalMap,
  tfRGBAFloat16,
  tfRGBAFloat32
};
enum TGLTextureCompression { tcDefault, tcNone, tcStandard, tcHighQuality, tcHighSpeed };
enum TGLTextureFilteringQuality { tfIsotropic, tfAnisotropic };
enum TGLTextureMappingMode {
  tmmUser,
  tmmObjectLinear,
  tmmEyeLinear,
  tmmSphere,
  tmmCubeMapReflection,
  tmmCubeMapNormal,
  tmmCubeMapLight0,
  tmmCubeMapCamera
};

// What the OpenGL implementation offers for building textures.
struct TextureCaps {
  int maxTextureSize = 64;          // GL_MAX_TEXTURE_SIZE
  bool anisotropic = false;         // GL_EXT_texture_filter_anisotropic
  bool edgeClamp = false;           // OpenGL 1.2, or GL_EXT_texture_edge_clamp
  // Reads them from the current context.
  static TextureCaps Query();
};

class TGLTexture {
 public:
  TGLTexture();
  ~TGLTexture();
  TGLTexture(const TGLTexture&) = delete;
  TGLTexture& operator=(const TGLTexture&) = delete;

  // The picture (empty: no image).
  const PictureData& Image() const { return image_; }
  void SetImage(PictureData picture);
  // Only tiaDefault (alpha as the picture gives it, 255) is built; the other
  // rules are stored and draw like it.
  TGLTextureImageAlpha ImageAlpha() const { return imageAlpha_; }
  void SetImageAlpha(TGLTextureImageAlpha v);
  // 0 or more; a negative value is stored as 0.
  float ImageBrightness() const { return imageBrightness_; }
  void SetImageBrightness(float v);
  // More than 0; anything else is stored as 1 (no change).
  float ImageGamma() const { return imageGamma_; }
  void SetImageGamma(float v);
  TGLMagFilter MagFilter() const { return magFilter_; }
  void SetMagFilter(TGLMagFilter v);
  TGLMinFilter MinFilter() const { return minFilter_; }
  void SetMinFilter(TGLMinFilter v);
  TGLTextureMode TextureMode() const { return textureMode_; }
  void SetTextureMode(TGLTextureMode v);
  TGLTextureWrap TextureWrap() const { return textureWrap_; }
  void SetTextureWrap(TGLTextureWrap v);
  // tfDefault and tfRGBA give GL_RGBA8, the others their sized OpenGL format
  // (the float formats and the normal map plain RGBA8 and RGB8).
  TGLTextureFormat TextureFormat() const { return textureFormat_; }
  void SetTextureFormat(TGLTextureFormat v);
  // Stored only: textures are always uploaded uncompressed.
  TGLTextureCompression Compression() const { return compression_; }
  void SetCompression(TGLTextureCompression v);
  TGLTextureFilteringQuality FilteringQuality() const { return filteringQuality_; }
  void SetFilteringQuality(TGLTextureFilteringQuality v);
  // Only tmmUser (the shape's own coordinates) is built; the generated
  // mappings are stored but draw like it.
  TGLTextureMappingMode MappingMode() const { return mappingMode_; }
  void SetMappingMode(TGLTextureMappingMode v);
  const TColor4f& EnvColor() const { return envColor_; }
  void SetEnvColor(const TColor4f& c);
  bool Disabled() const { return disabled_; }
  void SetDisabled(bool v);
  float NormalMapScale() const { return normalMapScale_; }
  void SetNormalMapScale(float v);

  // Called after every change of a setting (the owner asks for a new frame).
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  // Names the object in error messages.
  void SetOwnerName(std::string name) { owner_ = std::move(name); }

  // Texturing for the next geometry: off when Disabled; otherwise on, the
  // texture built when needed and bound, and the texture environment set.
  // A texture none of whose settings was ever written leaves texturing alone.
  void Apply(RenderState& state);
  // After the geometry: texturing off again when it was enabled.
  void Unapply(RenderState& state);

  // Makes or remakes the OpenGL texture, leaves it bound and returns its
  // name. A picture that fails to decode is reported once; the texture then
  // holds no image and draws as untextured.
  GLuint BuildTexture(RenderState& state);
  GLuint BuildTexture(RenderState& state, const TextureCaps& caps);
  // Whether the next Apply under this state builds.
  bool NeedsBuild(const RenderState& state) const;
  // The OpenGL name, or 0 before the first build and once its context is gone.
  GLuint Handle() const;

  // Builds that uploaded an image, in this process (tests and benchmarks).
  static std::uint64_t UploadCount();

  // Level-0 size of the texture for an image: the next power of two of each
  // side, capped at maxSize.
  static int TextureSize(int imageSize, int maxSize);
  // Width of the working image: the picture's width rounded up to a multiple of 4.
  static int PaddedWidth(int width);
  // The byte table that ImageBrightness b applies to red, green and blue.
  static void BrightnessTable(float b, std::uint8_t table[256]);

  struct BuildKey;  // everything that shapes the OpenGL texture object
  struct Shared;    // one OpenGL texture, possibly used by several textures
  struct Stored;    // the settings' declarations, below

 private:
  friend struct StoredWrite;
  // Any write, even of the current value, makes the texture count as set up
  // (the material then takes charge of texturing); a change asks for a frame,
  // one of a setting that shapes the texture for a rebuild too (the normal-map
  // scale shapes it only in the normal-map format).
  void AfterWrite(OnChange rule, bool changed) {
    settingsWritten_ = true;
    if (changed) Changed(rule == OnChange::Shape || (rule == OnChange::NormalMap && textureFormat_ == tfNormalMap));
  }
  void Changed(bool rebuild);
  BuildKey MakeBuildKey(const TextureCaps& caps) const;
  // Gives this texture a name of its own to build into: its current one when
  // no other texture shares it, else a new one. Leaves the name bound.
  void TakeOwnName(RenderState& state, const BuildKey& key);
  // Uploads the picture into the bound texture; without an image (none, or
  // one that fails to decode, which is reported) the texture holds none.
  void UploadImage(const TextureCaps& caps);

  PictureData image_;
  TGLTextureImageAlpha imageAlpha_ = tiaDefault;
  float imageBrightness_ = 1.0f;
  float imageGamma_ = 1.0f;
  TGLMagFilter magFilter_ = maLinear;
  TGLMinFilter minFilter_ = miLinearMipmapLinear;
  TGLTextureMode textureMode_ = tmDecal;
  TGLTextureWrap textureWrap_ = twBoth;
  TGLTextureFormat textureFormat_ = tfDefault;
  TGLTextureCompression compression_ = tcDefault;
  TGLTextureFilteringQuality filteringQuality_ = tfIsotropic;
  TGLTextureMappingMode mappingMode_ = tmmUser;
  TColor4f envColor_{0, 0, 0, 0};
  bool disabled_ = true;
  float normalMapScale_ = 0.125f;

  std::function<void()> onChange_;
  std::string owner_;
  std::shared_ptr<Shared> handle_;
  bool settingsWritten_ = false;  // any setting written: the material takes charge of texturing
  bool needsBuild_ = true;
  bool enabledByApply_ = false;
};

inline constexpr std::pair<const char*, TGLTextureMode> kTextureModes[] = {
    {"tmDecal", tmDecal}, {"tmModulate", tmModulate}, {"tmBlend", tmBlend}, {"tmReplace", tmReplace}};
inline constexpr std::pair<const char*, TGLTextureFilteringQuality> kFilteringQualities[] = {
    {"tfIsotropic", tfIsotropic}, {"tfAnisotropic", tfAnisotropic}};
inline constexpr std::pair<const char*, TGLMinFilter> kMinFilters[] = {
    {"miNearest", miNearest},
    {"miLinear", miLinear},
    {"miNearestMipmapNearest", miNearestMipmapNearest},
    {"miLinearMipmapNearest", miLinearMipmapNearest},
    {"miNearestMipmapLinear", miNearestMipmapLinear},
    {"miLinearMipmapLinear", miLinearMipmapLinear}};
inline constexpr std::pair<const char*, TGLMagFilter> kMagFilters[] = {{"maNearest", maNearest},
                                                                      {"maLinear", maLinear}};
inline constexpr std::pair<const char*, TGLTextureWrap> kTextureWraps[] = {
    {"twBoth", twBoth}, {"twNone", twNone}, {"twVertical", twVertical}, {"twHorizontal", twHorizontal}};
inline constexpr std::pair<const char*, TGLTextureImageAlpha> kImageAlphas[] = {
    {"tiaDefault", tiaDefault},
    {"tiaAlphaFromIntensity", tiaAlphaFromIntensity},
    {"tiaSuperBlackTransparent", tiaSuperBlackTransparent},
    {"tiaLuminance", tiaLuminance},
    {"tiaLuminanceSqrt", tiaLuminanceSqrt},
    {"tiaOpaque", tiaOpaque},
    {"tiaTopLeftPointColorTransparent", tiaTopLeftPointColorTransparent},
    {"tiaInverseLuminance", tiaInverseLuminance},
    {"tiaInverseLuminanceSqrt", tiaInverseLuminanceSqrt}};
inline constexpr std::pair<const char*, TGLTextureFormat> kTextureFormats[] = {
    {"tfDefault", tfDefault},         {"tfRGB", tfRGB},
    {"tfRGBA", tfRGBA},               {"tfRGB16", tfRGB16},
    {"tfRGBA16", tfRGBA16},           {"tfAlpha", tfAlpha},
    {"tfLuminance", tfLuminance},     {"tfLuminanceAlpha", tfLuminanceAlpha},
    {"tfIntensity", tfIntensity},     {"tfNormalMap", tfNormalMap},
    {"tfRGBAFloat16", tfRGBAFloat16}, {"tfRGBAFloat32", tfRGBAFloat32}};
inline constexpr std::pair<const char*, TGLTextureCompression> kTextureCompressions[] = {
    {"tcDefault", tcDefault},       {"tcNone", tcNone},          {"tcStandard", tcStandard},
    {"tcHighQuality", tcHighQuality}, {"tcHighSpeed", tcHighSpeed}};
inline constexpr std::pair<const char*, TGLTextureMappingMode> kMappingModes[] = {
    {"tmmUser", tmmUser},
    {"tmmObjectLinear", tmmObjectLinear},
    {"tmmEyeLinear", tmmEyeLinear},
    {"tmmSphere", tmmSphere},
    {"tmmCubeMapReflection", tmmCubeMapReflection},
    {"tmmCubeMapNormal", tmmCubeMapNormal},
    {"tmmCubeMapLight0", tmmCubeMapLight0},
    {"tmmCubeMapCamera", tmmCubeMapCamera}};

// The texture's settings, by their names after "Material.Texture.". Shape:
// the OpenGL texture is rebuilt at the next draw; Frame: only a new frame.
struct TGLTexture::Stored {
  using T = TGLTexture;
  static bool NotNegative(float& v) {
    if (!(v >= 0)) v = 0;  // negative and NaN alike
    return true;
  }
  static bool PositiveGamma(float& v) {
    if (!(v > 0) || std::isinf(v)) v = 1;
    return true;
  }
  static constexpr auto Image = Declare<OnChange::Shape>("Image.Picture.Data", &T::image_, stored::Picture{});
  static constexpr auto ImageAlpha =
      Declare<OnChange::Shape>("ImageAlpha", &T::imageAlpha_, stored::Ident{kImageAlphas});
  static constexpr auto ImageBrightness =
      Declare<OnChange::Shape>("ImageBrightness", &T::imageBrightness_, stored::Float{}, &NotNegative);
  static constexpr auto ImageGamma =
      Declare<OnChange::Shape>("ImageGamma", &T::imageGamma_, stored::Float{}, &PositiveGamma);
  static constexpr auto MagFilter = Declare<OnChange::Shape>("MagFilter", &T::magFilter_, stored::Ident{kMagFilters});
  static constexpr auto MinFilter = Declare<OnChange::Shape>("MinFilter", &T::minFilter_, stored::Ident{kMinFilters});
  static constexpr auto TextureMode =
      Declare<OnChange::Shape>("TextureMode", &T::textureMode_, stored::Ident{kTextureModes});
  static constexpr auto TextureWrap =
      Declare<OnChange::Shape>("TextureWrap", &T::textureWrap_, stored::Ident{kTextureWraps});
  static constexpr auto TextureFormat =
      Declare<OnChange::Shape>("TextureFormat", &T::textureFormat_, stored::Ident{kTextureFormats});
  static constexpr auto Compression =
      Declare<OnChange::Shape>("Compression", &T::compression_, stored::Ident{kTextureCompressions});
  static constexpr auto FilteringQuality =
      Declare<OnChange::Shape>("FilteringQuality", &T::filteringQuality_, stored::Ident{kFilteringQualities});
  static constexpr auto MappingMode =
      Declare<OnChange::Shape>("MappingMode", &T::mappingMode_, stored::Ident{kMappingModes});
  static constexpr auto EnvColor = Declare<OnChange::Shape>("EnvColor.Color", &T::envColor_, stored::Color{});
  static constexpr auto Disabled = Declare<OnChange::Frame>("Disabled", &T::disabled_, stored::Bool{});
  // Shapes the image only in the normal-map format, where the build key holds it.
  static constexpr auto NormalMapScale =
      Declare<OnChange::NormalMap>("NormalMapScale", &T::normalMapScale_, stored::Float{});
  static constexpr std::tuple kAll{&Image,       &ImageAlpha,  &ImageBrightness, &ImageGamma,       &MagFilter,
                                   &MinFilter,   &TextureMode, &TextureWrap,     &TextureFormat,    &Compression,
                                   &FilteringQuality, &MappingMode, &EnvColor,    &Disabled,         &NormalMapScale};
};

}  // namespace scene
