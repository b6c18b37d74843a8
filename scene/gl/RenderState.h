#pragma once
// The one record of OpenGL state that every state change of a frame goes
// through: a call reaches OpenGL only when the recorded value differs.
// Enabled capabilities carry over between frames; material values, polygon
// modes, the bound texture and the texture environment go back to OpenGL's
// defaults at the start of every frame.
//
// The record stays truthful only while every change of the state it covers
// goes through it. Verify() compares it with what OpenGL reports, and
// SetVerifying(true) makes every real call first ask OpenGL whether it would
// change anything, counting the ones that would not (RedundantCallCount); a
// steady frame must make none.
//
// One RenderState belongs to one OpenGL context and opens it in
// ContextResources for as long as it describes it: ContextId() changes with
// Reset(), so textures and display lists made under an earlier id know their
// names are gone.
#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/core/VectorTypes.h"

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
  RenderState();
  ~RenderState();
  RenderState(const RenderState&) = delete;
  RenderState& operator=(const RenderState&) = delete;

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
  // The line stipple and width in effect, from the record, or read from OpenGL
  // (and then recorded) when nothing has been recorded since the last reset.
  void LineStipple(int& factor, unsigned short& pattern);
  float LineWidth();

  // The view's per-frame settings (the cover-depth pass of a scene changes the
  // depth function for its colour pass and sets it back).
  void SetDepthFunc(GLenum func);
  // The depth function in effect, from the record, or read from OpenGL (and
  // then recorded) when nothing has been recorded since the last reset.
  GLenum DepthFunc();
  void SetShadeModel(GLenum mode);
  void SetLightModelAmbient(const TColor4f& c);
  void SetLightModelTwoSide(bool on);
  void SetPerspectiveCorrectionHint(GLenum mode);

  // face: GL_FRONT, GL_BACK or GL_FRONT_AND_BACK. Only the values that differ
  // from the record are sent, in the order shininess, emission, ambient,
  // diffuse, specular.
  void SetFaceMaterial(GLenum face, const FaceMaterial& m);
  void SetPolygonMode(GLenum face, GLenum mode);
  void BindTexture2D(GLuint name);  // on texture unit 0
  void SetTexEnvMode(GLenum mode);
  void SetTexEnvColor(const TColor4f& c);
  // The texture name recorded as bound; 0 when none or unknown.
  GLuint BoundTexture2D() const { return textureKnown_ ? boundTexture_ : 0; }
  // A texture name was deleted behind the record's back (OpenGL then binds 0).
  void ForgetTexture(GLuint name);

  // Start of a frame: the names handed back in this context are deleted (see
  // DeleteReleasedNames); material values of both faces, polygon modes, the
  // bound texture and the texture environment go back to OpenGL's defaults;
  // only what the record does not already hold at those defaults is sent.
  void BeginFrame();
  // Deletes the texture and display-list names whose owners let go of them
  // in this context (current now), and forgets a deleted bound texture.
  void DeleteReleasedNames();
  // End of a frame: blending and 2D texturing off, alpha test on, GL_GREATER 0.
  void EndFrame();
  // Forget everything, e.g. when the context is new (all state reads as
  // unknown and is sent on its next use). Closes the old ContextId(), whose
  // names are then forgotten without OpenGL calls, and opens a new one.
  void Reset();
  // Identifies the context the record describes; never 0.
  std::uint64_t ContextId() const { return contextId_; }

  // Real OpenGL calls made through this record, for tests and benchmarks.
  std::uint64_t CallCount() const { return calls_; }
  // Calls the record held back because OpenGL already had the value.
  std::uint64_t SuppressedCount() const { return suppressed_; }
  // While verifying, each real call first reads the state back from OpenGL;
  // a call that would not change it counts as redundant.
  void SetVerifying(bool on) { verifying_ = on; }
  std::uint64_t RedundantCallCount() const { return redundant_; }
  // Differences between the known parts of the record and OpenGL's state, one
  // line each (empty when the record is truthful). Needs the context current.
  std::vector<std::string> Verify() const;

 private:
  static constexpr int kMaxCaps = 64;
  enum : signed char { kUnknown = -1, kOff = 0, kOn = 1 };
  int CapIndex(GLenum cap);
  int FindCap(GLenum cap) const;
  void Call() { ++calls_; }
  void Redundant(bool glAlreadyHasIt) {
    if (glAlreadyHasIt) ++redundant_;
  }
  void SendFace(int face, const FaceMaterial& m, bool all);

  GLenum capName_[kMaxCaps] = {};
  signed char capState_[kMaxCaps] = {};
  int capCount_ = 0;

  bool blendKnown_ = false;
  GLenum blendSrc_ = 0, blendDst_ = 0;
  bool alphaKnown_ = false;
  GLenum alphaFunc_ = 0;
  float alphaRef_ = 0;
  signed char depthWrite_ = kUnknown;
  bool stippleKnown_ = false;
  int stippleFactor_ = 0;
  unsigned short stipplePattern_ = 0;
  bool lineWidthKnown_ = false;
  float lineWidth_ = 0;
  GLenum depthFunc_ = 0;            // 0: unknown
  GLenum shadeModel_ = 0;           // 0: unknown
  bool ambientKnown_ = false;
  TColor4f lightModelAmbient_;
  signed char twoSide_ = kUnknown;
  GLenum perspectiveHint_ = 0;      // 0: unknown

  bool faceKnown_[2] = {false, false};
  FaceMaterial face_[2];
  GLenum polygonMode_[2] = {0, 0};  // 0: unknown
  bool textureKnown_ = false;
  GLuint boundTexture_ = 0;
  GLenum texEnvMode_ = 0;           // 0: unknown
  bool texEnvColorKnown_ = false;
  TColor4f texEnvColor_;

  std::uint64_t contextId_ = 0;
  std::uint64_t calls_ = 0;
  std::uint64_t suppressed_ = 0;
  std::uint64_t redundant_ = 0;
  bool verifying_ = false;
};

}  // namespace scene
