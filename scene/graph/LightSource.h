#pragma once
// A light source: draws nothing itself; the view sets it up before the objects.
#include "scene/graph/SceneObject.h"

namespace scene {

enum TLightStyle { lsSpot, lsOmni, lsParallel };

class TGLLightSource : public TGLBaseSceneObject {
 public:
  explicit TGLLightSource(std::string name);

  TColor4f Ambient{0, 0, 0, 1};
  TColor4f Diffuse{1, 1, 1, 1};
  TColor4f Specular{0, 0, 0, 1};
  TLightStyle LightStyle = lsSpot;
  float SpotCutOff = 180;
  TVector4f SpotDirection{0, 0, -1, 0};
  float SpotExponent = 0;
  float ConstAttenuation = 1;
  float LinearAttenuation = 0;
  float QuadraticAttenuation = 0;

  bool Shining() const { return shining_; }
  // A different value is stored and signalled; the same value does nothing.
  void SetShining(bool on);

  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;

 private:
  bool shining_ = true;
};

}  // namespace scene
