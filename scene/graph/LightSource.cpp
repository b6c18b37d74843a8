#include "scene/graph/LightSource.h"

#include <vector>

#include "scene/core/ParameterChange.h"
#include "scene/definition/Definition.h"
#include "scene/definition/PropertyValues.h"

namespace scene {

TGLLightSource::TGLLightSource(std::string name) : TGLBaseSceneObject(std::move(name)) {}

void TGLLightSource::SetShining(bool on) {
  if (AssignIfChanged(shining_, on)) NotifyChange();
}

namespace {

constexpr std::pair<const char*, TLightStyle> kLightStyles[] = {
    {"lsSpot", lsSpot}, {"lsOmni", lsOmni}, {"lsParallel", lsParallel}};

std::vector<float> FourFloats(const std::string& owner, const std::string& path, const DefValue& value) {
  std::vector<float> v = value.AsFloats();
  if (v.size() != 4)
    throw DefinitionError(owner + "." + path + ": 4 numbers were expected, found " + std::to_string(v.size()));
  return v;
}

TColor4f ColorOf(const std::string& owner, const std::string& path, const DefValue& value) {
  const std::vector<float> v = FourFloats(owner, path, value);
  return {v[0], v[1], v[2], v[3]};
}

}  // namespace

bool TGLLightSource::LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) {
  if (path == "Ambient.Color") {
    Ambient = ColorOf(Name(), path, value);
  } else if (path == "Diffuse.Color") {
    Diffuse = ColorOf(Name(), path, value);
  } else if (path == "Specular.Color") {
    Specular = ColorOf(Name(), path, value);
  } else if (path == "SpotCutOff") {
    // OpenGL takes a cut-off of 0 to 90 degrees or exactly 180 (no cone);
    // anything else would fail every frame, so it is refused here.
    const float c = value.AsFloat();
    if (!(c == 180 || (c >= 0 && c <= 90)))
      throw DefinitionError(Name() + ".SpotCutOff: 0 to 90 or 180 was expected, found " + value.text);
    SpotCutOff = c;
  } else if (path == "SpotDirection.Coordinates") {
    const std::vector<float> v = FourFloats(Name(), path, value);
    SpotDirection = {v[0], v[1], v[2], v[3]};
  } else if (path == "SpotExponent") {
    const float e = value.AsFloat();
    if (!(e >= 0 && e <= 128))
      throw DefinitionError(Name() + ".SpotExponent: 0 to 128 was expected, found " + value.text);
    SpotExponent = e;
  } else if (path == "ConstAttenuation") {
    ConstAttenuation = value.AsFloat();
  } else if (path == "LinearAttenuation") {
    LinearAttenuation = value.AsFloat();
  } else if (path == "QuadraticAttenuation") {
    QuadraticAttenuation = value.AsFloat();
  } else if (path == "Shining") {
    SetShining(value.AsBool());
  } else if (path == "LightStyle") {
    LightStyle = IdentValue(Name(), path, value, kLightStyles);
  } else {
    return TGLBaseSceneObject::LoadProperty(path, value, pictures);
  }
  return true;
}

}  // namespace scene
