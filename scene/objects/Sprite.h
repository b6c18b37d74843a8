#pragma once
// A textured rectangle that always faces the camera; the banner.
#include <string>

#include "scene/graph/CustomSceneObject.h"

namespace scene {

class TGLSprite : public TGLCustomSceneObject {
 public:
  explicit TGLSprite(std::string name);

  float Width() const { return width_; }
  void SetWidth(float v);
  float Height() const { return height_; }
  void SetHeight(float v);
  float Rotation() const { return rotation_; }  // degrees, about the line of sight
  void SetRotation(float v);
  float AlphaChannel() const { return alphaChannel_; }
  void SetAlphaChannel(float v);  // clamped to 0..1
  bool NoZWrite() const { return noZWrite_; }
  void SetNoZWrite(bool v);
  bool MirrorU() const { return mirrorU_; }
  void SetMirrorU(bool v);
  bool MirrorV() const { return mirrorV_; }
  void SetMirrorV(bool v);

  // Built from the current model-view matrix every frame, so it follows any camera move.
  void DrawShape(RenderContext& rc) override;
  // Nothing when the quad writes no depth, or fades below alpha 1 while blended.
  void DrawDepthShape(RenderContext& rc) override;

  struct Stored;

 private:
  friend struct StoredWrite;
  float width_ = 1, height_ = 1, rotation_ = 0, alphaChannel_ = 1;
  bool noZWrite_ = false, mirrorU_ = false, mirrorV_ = false;
};

struct TGLSprite::Stored {
  using S = TGLSprite;
  static bool UnitRange(float& v) {
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    return true;
  }
  static constexpr auto Width = Declare<OnChange::Shape>("Width", &S::width_, stored::Float{});
  static constexpr auto Height = Declare<OnChange::Shape>("Height", &S::height_, stored::Float{});
  static constexpr auto Rotation = Declare<OnChange::Shape>("Rotation", &S::rotation_, stored::Float{});
  static constexpr auto AlphaChannel =
      Declare<OnChange::Shape>("AlphaChannel", &S::alphaChannel_, stored::Float{}, &UnitRange);
  static constexpr auto NoZWrite = Declare<OnChange::Shape>("NoZWrite", &S::noZWrite_, stored::Bool{});
  static constexpr auto MirrorU = Declare<OnChange::Shape>("MirrorU", &S::mirrorU_, stored::Bool{});
  static constexpr auto MirrorV = Declare<OnChange::Shape>("MirrorV", &S::mirrorV_, stored::Bool{});
  static constexpr std::tuple kAll{&Width, &Height, &Rotation, &AlphaChannel, &NoZWrite, &MirrorU, &MirrorV};
};

}  // namespace scene
