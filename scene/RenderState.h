#pragma once
// The one record of OpenGL state that every state change of a frame goes
// through: a call reaches OpenGL only when the recorded value differs.
// Enabled capabilities carry over between frames; material values, polygon
// modes and the bound texture are forgotten at the start of every frame.
#include <GL/gl.h>

#include <cstdint>

#include "scene/VectorTypes.h"

namespace scene {

struct FaceMaterial {
  TColor4f ambient{0.2f, 0.2f, 0.2f, 1};
  TColor4f diffuse{0.8f, 0.8f, 0.8f, 1};
  TColor4f specular{0, 0, 0, 1};
  TColor4f emission{0, 0, 0, 1};
  int shininess = 0;
  friend bool operator==(const FaceMaterial&, const FaceMaterial&) = default;
};

class RenderState {
 public:
  // Capabilities (GL_LIGHTING, GL_CULL_FACE, GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D,
  // GL_DEPTH_TEST, GL_NORMALIZE, GL_DITHER, GL_FOG, GL_LINE_STIPPLE, GL_LIGHTi, ...).
  void SetEnabled(GLenum cap, bool on);
  void Enable(GLenum cap) { SetEnabled(cap, true); }
  void Disable(GLenum cap) { SetEnabled(cap, false); }
  bool IsEnabled(GLenum cap) const;

  void SetBlendFunc(GLenum src, GLenum dst);
  void SetAlphaFunc(GLenum func, float ref);
  void SetDepthWrite(bool on);
  void SetLineStipple(int factor, unsigned short pattern);
  void SetLineWidth(float width);

  // face: GL_FRONT or GL_BACK.
  void SetFaceMaterial(GLenum face, const FaceMaterial& m);
  void SetPolygonMode(GLenum face, GLenum mode);
  void BindTexture2D(GLuint name);  // on texture unit 0
  void SetTexEnvMode(GLenum mode);
  void SetTexEnvColor(const TColor4f& c);

  // Start of a frame: forget material values, polygon modes, bound texture and
  // texture environment; send OpenGL's default material for both faces.
  void BeginFrame();
  // End of a frame: blending and 2D texturing off, alpha test on, GL_GREATER 0.
  void EndFrame();
  // Forget everything, e.g. when the context is new (capabilities read as unknown).
  void Reset();

  // Real OpenGL calls made through this record, for tests and benchmarks.
  std::uint64_t CallCount() const { return calls_; }

 private:
  struct Impl;
  // Implementation detail owned by RenderState.cpp.
  static constexpr int kMaxCaps = 64;
  GLenum capName_[kMaxCaps] = {};
  signed char capState_[kMaxCaps] = {};  // -1 unknown, 0 off, 1 on
  int capCount_ = 0;
  GLenum blendSrc_ = 0, blendDst_ = 0;
  GLenum alphaFunc_ = 0;
  float alphaRef_ = -1;
  signed char depthWrite_ = -1;
  int stippleFactor_ = -1;
  unsigned short stipplePattern_ = 0;
  float lineWidth_ = -1;
  bool faceKnown_[2] = {false, false};
  FaceMaterial face_[2];
  GLenum polygonMode_[2] = {0, 0};
  GLuint boundTexture_ = 0;
  bool textureKnown_ = false;
  GLenum texEnvMode_ = 0;
  bool texEnvColorKnown_ = false;
  TColor4f texEnvColor_;
  std::uint64_t calls_ = 0;
  int CapIndex(GLenum cap);
};

}  // namespace scene
