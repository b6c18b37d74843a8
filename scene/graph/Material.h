#pragma once
// The material every drawn object owns: face colours, blending, face culling
// and a texture made from a stored picture. Every stored setting is written
// through its declaration (Stored below): a change asks the owner for a new
// frame (SetOnChange), and so does a change of the texture.
#include <functional>
#include <memory>
#include <string>

#include "scene/core/VectorTypes.h"
#include "scene/core/StoredProperty.h"
#include "scene/gl/FaceProperties.h"
#include "scene/graph/Texture.h"

namespace scene {

struct RenderContext;

enum TBlendingMode { bmOpaque, bmTransparency, bmAdditive, bmAlphaTest50, bmAlphaTest100, bmModulate };
enum TGLFaceCulling { fcBufferDefault, fcCull, fcNoCull };
enum TMaterialOption { moIgnoreFog, moNoLighting };

// A set of TMaterialOption.
class TMaterialOptions {
 public:
  TMaterialOptions() = default;
  // From the bits 1 << TMaterialOption of a stored set.
  explicit TMaterialOptions(unsigned bits) : bits_(bits & ((1u << moIgnoreFog) | (1u << moNoLighting))) {}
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
  TGLMaterial(const TGLMaterial&) = delete;
  TGLMaterial& operator=(const TGLMaterial&) = delete;

  const TGLFaceProperties& FrontProperties() const { return front_; }
  const TGLFaceProperties& BackProperties() const { return back_; }
  // Each face value through its own declaration.
  void SetFrontProperties(const TGLFaceProperties& face);
  void SetBackProperties(const TGLFaceProperties& face);
  TBlendingMode BlendingMode() const { return blendingMode_; }
  void SetBlendingMode(TBlendingMode v);
  TMaterialOptions MaterialOptions() const { return materialOptions_; }
  void SetMaterialOptions(TMaterialOptions v);
  TGLFaceCulling FaceCulling() const { return faceCulling_; }
  void SetFaceCulling(TGLFaceCulling v);
  // Its settings have their own declarations and change rules.
  TGLTexture Texture;

  // Called after every change of a setting, the texture's included (the
  // owner asks for a new frame).
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  struct Stored;

  // bmTransparency, bmAdditive and bmModulate count as blended for the drawing order.
  bool IsBlended() const;
  // Whether GL_CULL_FACE is on for this material, given the view's setting.
  bool CullsFaces(bool viewCulls) const;
  // Every fragment drawn with this material is filled, passes the alpha test
  // and replaces the colour behind it: opaque, or blended by its alpha where
  // that alpha is 1 everywhere (lit alpha 1, a texture that keeps it). Only
  // then may its depth be laid down before the colour pass.
  bool HidesWhatLiesBehind(bool viewCulls) const;

 private:
  friend struct StoredWrite;
  void AfterWrite(OnChange, bool changed) {
    if (changed && onChange_) onChange_();
  }

  TGLFaceProperties front_;
  TGLFaceProperties back_;
  TBlendingMode blendingMode_ = bmOpaque;
  TMaterialOptions materialOptions_;
  TGLFaceCulling faceCulling_ = fcBufferDefault;
  std::function<void()> onChange_;

};

inline constexpr std::pair<const char*, unsigned> kMaterialOptionNames[] = {
    {"moIgnoreFog", 1u << moIgnoreFog},
    {"moNoLighting", 1u << moNoLighting},
};
inline constexpr std::pair<const char*, TBlendingMode> kBlendingModes[] = {
    {"bmOpaque", bmOpaque},           {"bmTransparency", bmTransparency}, {"bmAdditive", bmAdditive},
    {"bmAlphaTest50", bmAlphaTest50}, {"bmAlphaTest100", bmAlphaTest100}, {"bmModulate", bmModulate},
};
inline constexpr std::pair<const char*, TGLFaceCulling> kFaceCullings[] = {
    {"fcBufferDefault", fcBufferDefault}, {"fcCull", fcCull}, {"fcNoCull", fcNoCull}};
inline constexpr std::pair<const char*, TGLPolygonMode> kPolygonModes[] = {
    {"pmFill", pmFill}, {"pmLines", pmLines}, {"pmPoints", pmPoints}};

// The material's settings, by their names after "Material." (the texture's
// follow "Material.Texture.", TGLTexture::Stored). Every change asks for a frame.
struct TGLMaterial::Stored {
  using M = TGLMaterial;
  using F = TGLFaceProperties;
  static bool Shininess128(int& v) { return v >= 0 && v <= 128; }

  static constexpr auto BlendingMode =
      Declare<OnChange::Frame>("BlendingMode", &M::blendingMode_, stored::Ident{kBlendingModes});
  static constexpr auto FaceCulling =
      Declare<OnChange::Frame>("FaceCulling", &M::faceCulling_, stored::Ident{kFaceCullings});
  static constexpr auto MaterialOptions =
      Declare<OnChange::Frame>("MaterialOptions", &M::materialOptions_, stored::Set{kMaterialOptionNames});

  static constexpr auto FrontAmbient =
      Declare<OnChange::Frame>("FrontProperties.Ambient.Color", Nested{&M::front_, &F::Ambient}, stored::Color{});
  static constexpr auto FrontDiffuse =
      Declare<OnChange::Frame>("FrontProperties.Diffuse.Color", Nested{&M::front_, &F::Diffuse}, stored::Color{});
  static constexpr auto FrontEmission =
      Declare<OnChange::Frame>("FrontProperties.Emission.Color", Nested{&M::front_, &F::Emission}, stored::Color{});
  static constexpr auto FrontSpecular =
      Declare<OnChange::Frame>("FrontProperties.Specular.Color", Nested{&M::front_, &F::Specular}, stored::Color{});
  static constexpr auto FrontShininess = Declare<OnChange::Frame>(
      "FrontProperties.Shininess", Nested{&M::front_, &F::Shininess}, stored::Int{}, &Shininess128, "0 to 128");
  static constexpr auto FrontPolygonMode = Declare<OnChange::Frame>(
      "FrontProperties.PolygonMode", Nested{&M::front_, &F::PolygonMode}, stored::Ident{kPolygonModes});

  static constexpr auto BackAmbient =
      Declare<OnChange::Frame>("BackProperties.Ambient.Color", Nested{&M::back_, &F::Ambient}, stored::Color{});
  static constexpr auto BackDiffuse =
      Declare<OnChange::Frame>("BackProperties.Diffuse.Color", Nested{&M::back_, &F::Diffuse}, stored::Color{});
  static constexpr auto BackEmission =
      Declare<OnChange::Frame>("BackProperties.Emission.Color", Nested{&M::back_, &F::Emission}, stored::Color{});
  static constexpr auto BackSpecular =
      Declare<OnChange::Frame>("BackProperties.Specular.Color", Nested{&M::back_, &F::Specular}, stored::Color{});
  static constexpr auto BackShininess = Declare<OnChange::Frame>(
      "BackProperties.Shininess", Nested{&M::back_, &F::Shininess}, stored::Int{}, &Shininess128, "0 to 128");
  static constexpr auto BackPolygonMode = Declare<OnChange::Frame>(
      "BackProperties.PolygonMode", Nested{&M::back_, &F::PolygonMode}, stored::Ident{kPolygonModes});

  static constexpr std::tuple kAll{&BlendingMode,    &FaceCulling,   &MaterialOptions, &FrontAmbient,
                                   &FrontDiffuse,    &FrontEmission, &FrontSpecular,   &FrontShininess,
                                   &FrontPolygonMode, &BackAmbient,  &BackDiffuse,     &BackEmission,
                                   &BackSpecular,    &BackShininess, &BackPolygonMode};
};

// Sets the OpenGL state for the object's geometry; the render state is kept
// in step, and rc notes what is switched off for this object only.
void ApplyMaterial(TGLMaterial& material, RenderContext& rc);
// Undoes what only this object needed, once its geometry is drawn.
void UnapplyMaterial(TGLMaterial& material, RenderContext& rc);

}  // namespace scene
