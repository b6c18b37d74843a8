/*
 * Implements the light's setters, each a single Write of the value through the matching
 * TGLLightSource::Stored declaration, so the stored name, the format and, for the spot cutoff and
 * exponent, the range check come from that table and not from code here.
 */
#include "scene/graph/LightSource.h"

namespace scene {

// Only the name is passed on; every setting starts at the member defaults given in the header.
TGLLightSource::TGLLightSource(std::string name) : TGLBaseSceneObject(std::move(name)) {}

void TGLLightSource::SetAmbient(const TColor4f& c) { Write(*this, Stored::Ambient, c); }
void TGLLightSource::SetDiffuse(const TColor4f& c) { Write(*this, Stored::Diffuse, c); }
void TGLLightSource::SetSpecular(const TColor4f& c) { Write(*this, Stored::Specular, c); }
void TGLLightSource::SetLightStyle(TLightStyle v) { Write(*this, Stored::LightStyle, v); }
void TGLLightSource::SetSpotCutOff(float v) { Write(*this, Stored::SpotCutOff, v); }
void TGLLightSource::SetSpotDirection(const TVector4f& v) { Write(*this, Stored::SpotDirection, v); }
void TGLLightSource::SetSpotExponent(float v) { Write(*this, Stored::SpotExponent, v); }
void TGLLightSource::SetConstAttenuation(float v) { Write(*this, Stored::ConstAttenuation, v); }
void TGLLightSource::SetLinearAttenuation(float v) { Write(*this, Stored::LinearAttenuation, v); }
void TGLLightSource::SetQuadraticAttenuation(float v) { Write(*this, Stored::QuadraticAttenuation, v); }
void TGLLightSource::SetShining(bool on) { Write(*this, Stored::Shining, on); }

}  // namespace scene
