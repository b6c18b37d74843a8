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
  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;

 private:
  float width_ = 1, height_ = 1, rotation_ = 0, alphaChannel_ = 1;
  bool noZWrite_ = false, mirrorU_ = false, mirrorV_ = false;
};

}  // namespace scene
