/*
 * Declares the light source's settings with their defaults and the table of declarations each one
 * is written through. The getters read the private members directly, while every setter goes
 * through TGLLightSource::Stored, whose entries pair a stored name with a member, a format and,
 * for the spot cutoff and exponent, a range check with its range as text.
 */
#pragma once
// A light source: draws nothing itself; the view sets it up before the
// objects. Every setting asks for a new frame when it changes.
#include "scene/graph/SceneObject.h"

namespace scene {

// Named in stored settings through kLightStyles; lsSpot is the default style.
enum TLightStyle { lsSpot, lsOmni, lsParallel };

class TGLLightSource : public TGLBaseSceneObject {
 public:
  explicit TGLLightSource(std::string name);

  const TColor4f& Ambient() const { return ambient_; }
  void SetAmbient(const TColor4f& c);
  const TColor4f& Diffuse() const { return diffuse_; }
  void SetDiffuse(const TColor4f& c);
  const TColor4f& Specular() const { return specular_; }
  void SetSpecular(const TColor4f& c);
  TLightStyle LightStyle() const { return lightStyle_; }
  void SetLightStyle(TLightStyle v);
  // 0 to 90 degrees, or 180 (no cone); anything else would fail every frame
  // in OpenGL and is refused.
  float SpotCutOff() const { return spotCutOff_; }
  void SetSpotCutOff(float v);
  const TVector4f& SpotDirection() const { return spotDirection_; }
  void SetSpotDirection(const TVector4f& v);
  // 0 to 128; anything else is refused.
  float SpotExponent() const { return spotExponent_; }
  void SetSpotExponent(float v);
  float ConstAttenuation() const { return constAttenuation_; }
  void SetConstAttenuation(float v);
  float LinearAttenuation() const { return linearAttenuation_; }
  void SetLinearAttenuation(float v);
  float QuadraticAttenuation() const { return quadraticAttenuation_; }
  void SetQuadraticAttenuation(float v);
  bool Shining() const { return shining_; }
  void SetShining(bool on);

  // Only declared here and defined after the class, once the private members its entries point
  // into are complete.
  struct Stored;

 private:
  friend struct StoredWrite;
  TColor4f ambient_{0, 0, 0, 1};
  TColor4f diffuse_{1, 1, 1, 1};
  TColor4f specular_{0, 0, 0, 1};
  TLightStyle lightStyle_ = lsSpot;
  // The default, 180, passes CutOff by its own equality case rather than through the 0 to 90
  // range.
  float spotCutOff_ = 180;
  // w is 0, so the default points along negative z as a direction, not as a point.
  TVector4f spotDirection_{0, 0, -1, 0};
  float spotExponent_ = 0;
  float constAttenuation_ = 1;
  float linearAttenuation_ = 0;
  float quadraticAttenuation_ = 0;
  bool shining_ = true;
};

// Pairs each stored identifier with its style for stored::Ident; the spellings match the
// enumerators.
inline constexpr std::pair<const char*, TLightStyle> kLightStyles[] = {
    {"lsSpot", lsSpot}, {"lsOmni", lsOmni}, {"lsParallel", lsParallel}};

struct TGLLightSource::Stored {
  using L = TGLLightSource;
  // Traced: 180 passes the first test and 45 passes the range, while 90.5, -1 and any value near
  // 180 but not equal to it, such as 179.9, fail both.
  static bool CutOff(float& c) { return c == 180 || (c >= 0 && c <= 90); }
  // Both ends count: 0 and 128 pass, 128.01 fails.
  static bool Exponent(float& e) { return e >= 0 && e <= 128; }

  // Colour names end in .Color and the spot direction's in .Coordinates; every other setting is
  // stored under its plain name.
  static constexpr auto Ambient = Declare<OnChange::Frame>("Ambient.Color", &L::ambient_, stored::Color{});
  static constexpr auto Diffuse = Declare<OnChange::Frame>("Diffuse.Color", &L::diffuse_, stored::Color{});
  static constexpr auto Specular = Declare<OnChange::Frame>("Specular.Color", &L::specular_, stored::Color{});
  static constexpr auto LightStyle =
      Declare<OnChange::Frame>("LightStyle", &L::lightStyle_, stored::Ident{kLightStyles});
  // The last two arguments are the check and the range it admits, as text.
  static constexpr auto SpotCutOff =
      Declare<OnChange::Frame>("SpotCutOff", &L::spotCutOff_, stored::Float{}, &CutOff, "0 to 90 or 180");
  static constexpr auto SpotDirection =
      Declare<OnChange::Frame>("SpotDirection.Coordinates", &L::spotDirection_, stored::Vector4{});
  static constexpr auto SpotExponent =
      Declare<OnChange::Frame>("SpotExponent", &L::spotExponent_, stored::Float{}, &Exponent, "0 to 128");
  static constexpr auto ConstAttenuation =
      Declare<OnChange::Frame>("ConstAttenuation", &L::constAttenuation_, stored::Float{});
  static constexpr auto LinearAttenuation =
      Declare<OnChange::Frame>("LinearAttenuation", &L::linearAttenuation_, stored::Float{});
  static constexpr auto QuadraticAttenuation =
      Declare<OnChange::Frame>("QuadraticAttenuation", &L::quadraticAttenuation_, stored::Float{});
  static constexpr auto Shining = Declare<OnChange::Frame>("Shining", &L::shining_, stored::Bool{});
  // Holds all eleven declarations, in the same order as the members.
  static constexpr std::tuple kAll{&Ambient,      &Diffuse,          &Specular,          &LightStyle,
                                   &SpotCutOff,   &SpotDirection,    &SpotExponent,      &ConstAttenuation,
                                   &LinearAttenuation, &QuadraticAttenuation, &Shining};
};

}  // namespace scene
