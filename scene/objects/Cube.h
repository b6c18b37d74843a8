/*
 * Declares the cube kind and its Stored table, which maps each stored name to the field it writes,
 * the reader for its value and the Shape change rule; the setters and the loader both write
 * through these declarations.
 */
#pragma once
// A box of six textured quads centred on the local origin; the cabinet panels.
#include <string>

#include "scene/graph/CustomSceneObject.h"
#include "scene/objects/ShapeTypes.h"

namespace scene {

class TGLCube : public TGLCustomSceneObject {
 public:
  explicit TGLCube(std::string name);

  // Width along X, height along Y, depth along Z.
  float CubeWidth() const { return size_.x; }
  float CubeHeight() const { return size_.y; }
  float CubeDepth() const { return size_.z; }
  void SetCubeWidth(float v);
  void SetCubeHeight(float v);
  void SetCubeDepth(float v);
  TCubeParts Parts() const { return parts_; }
  void SetParts(TCubeParts v);
  TNormalDirection NormalDirection() const { return normalDirection_; }
  void SetNormalDirection(TNormalDirection v);

  // Emitted directly every frame: six quads are cheaper than a list to manage.
  void DrawShape(RenderContext& rc) override;

  struct Stored;

 private:
  friend struct StoredWrite;
  // The fourth component is unused and stays 0; CubeSize and the three single-axis entries all
  // write into this one vector.
  TVector4f size_{1, 1, 1, 0};  // width, height, depth
  TCubeParts parts_ = kAllCubeParts;
  TNormalDirection normalDirection_ = ndOutside;
};

// Maps each stored part name to its bit for the Set reader.
inline constexpr std::pair<const char*, unsigned> kCubeParts[] = {{"cpTop", cpTop},   {"cpBottom", cpBottom},
                                                               {"cpFront", cpFront}, {"cpBack", cpBack},
                                                               {"cpLeft", cpLeft}, {"cpRight", cpRight}};

struct TGLCube::Stored {
  using C = TGLCube;
  // Clears bits outside the six parts and never refuses a value.
  static bool KnownParts(TCubeParts& v) {
    v &= kAllCubeParts;
    return true;
  }
  // Three numbers set the whole size at once, and the w component comes in as 0.
  static constexpr auto CubeSize = Declare<OnChange::Shape>("CubeSize", &C::size_, stored::Size3{});
  static constexpr auto CubeWidth =
      Declare<OnChange::Shape>("CubeWidth", Nested{&C::size_, &TVector4f::x}, stored::Float{});
  static constexpr auto CubeHeight =
      Declare<OnChange::Shape>("CubeHeight", Nested{&C::size_, &TVector4f::y}, stored::Float{});
  static constexpr auto CubeDepth =
      Declare<OnChange::Shape>("CubeDepth", Nested{&C::size_, &TVector4f::z}, stored::Float{});
  static constexpr auto Parts = Declare<OnChange::Shape>("Parts", &C::parts_, stored::Set{kCubeParts}, &KnownParts);
  static constexpr auto NormalDirection =
      Declare<OnChange::Shape>("NormalDirection", &C::normalDirection_, stored::Ident{kNormalDirections});
  // The loader searches these in this order and stops at the first matching name.
  static constexpr std::tuple kAll{&CubeSize, &CubeWidth, &CubeHeight, &CubeDepth, &Parts, &NormalDirection};
};

}  // namespace scene
