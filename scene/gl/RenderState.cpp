#include "scene/gl/RenderState.h"

#include <cstdio>

#include "scene/gl/ContextResources.h"

namespace scene {

namespace {

int FaceIndex(GLenum face) { return face == GL_BACK ? 1 : 0; }
GLenum FaceEnum(int index) { return index == 1 ? GL_BACK : GL_FRONT; }

bool SameColor(const TColor4f& c, const GLfloat v[4]) {
  return c.r == v[0] && c.g == v[1] && c.b == v[2] && c.a == v[3];
}

FaceMaterial ReadFace(GLenum face) {
  FaceMaterial m;
  glGetMaterialfv(face, GL_AMBIENT, &m.ambient.r);
  glGetMaterialfv(face, GL_DIFFUSE, &m.diffuse.r);
  glGetMaterialfv(face, GL_SPECULAR, &m.specular.r);
  glGetMaterialfv(face, GL_EMISSION, &m.emission.r);
  GLfloat shininess = 0;
  glGetMaterialfv(face, GL_SHININESS, &shininess);
  m.shininess = static_cast<int>(shininess);
  return m;
}

GLint GetInt(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

}  // namespace

// Every record opens a context of its own, and a new one on Reset(), so a
// texture can tell that the context it was made in is no longer the one drawing.
RenderState::RenderState() : contextId_(ContextResources::Open()) {}

RenderState::~RenderState() { ContextResources::Close(contextId_); }

int RenderState::FindCap(GLenum cap) const {
  for (int i = 0; i < capCount_; ++i)
    if (capName_[i] == cap) return i;
  return -1;
}

int RenderState::CapIndex(GLenum cap) {
  int i = FindCap(cap);
  if (i >= 0 || capCount_ == kMaxCaps) return i;
  capName_[capCount_] = cap;
  capState_[capCount_] = kUnknown;
  return capCount_++;
}

void RenderState::SetEnabled(GLenum cap, bool on) {
  const int i = CapIndex(cap);
  const signed char want = on ? kOn : kOff;
  if (i >= 0 && capState_[i] == want) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant((glIsEnabled(cap) == GL_TRUE) == on);
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
  Call();
  if (i >= 0) capState_[i] = want;
}

bool RenderState::IsEnabled(GLenum cap) const {
  const int i = FindCap(cap);
  return i >= 0 && capState_[i] == kOn;
}

void RenderState::SetBlendFunc(GLenum src, GLenum dst) {
  if (blendKnown_ && blendSrc_ == src && blendDst_ == dst) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant(GLenum(GetInt(GL_BLEND_SRC)) == src && GLenum(GetInt(GL_BLEND_DST)) == dst);
  glBlendFunc(src, dst);
  Call();
  blendKnown_ = true;
  blendSrc_ = src;
  blendDst_ = dst;
}

void RenderState::SetAlphaFunc(GLenum func, float ref) {
  if (alphaKnown_ && alphaFunc_ == func && alphaRef_ == ref) {
    ++suppressed_;
    return;
  }
  if (verifying_) {
    GLfloat glRef = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &glRef);
    Redundant(GLenum(GetInt(GL_ALPHA_TEST_FUNC)) == func && glRef == ref);
  }
  glAlphaFunc(func, ref);
  Call();
  alphaKnown_ = true;
  alphaFunc_ = func;
  alphaRef_ = ref;
}

void RenderState::SetDepthWrite(bool on) {
  const signed char want = on ? kOn : kOff;
  if (depthWrite_ == want) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant((GetInt(GL_DEPTH_WRITEMASK) != 0) == on);
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  Call();
  depthWrite_ = want;
}

void RenderState::SetLineStipple(int factor, unsigned short pattern) {
  if (stippleKnown_ && stippleFactor_ == factor && stipplePattern_ == pattern) {
    ++suppressed_;
    return;
  }
  if (verifying_)
    Redundant(GetInt(GL_LINE_STIPPLE_REPEAT) == factor && GetInt(GL_LINE_STIPPLE_PATTERN) == pattern);
  glLineStipple(factor, pattern);
  Call();
  stippleKnown_ = true;
  stippleFactor_ = factor;
  stipplePattern_ = pattern;
}

void RenderState::SetLineWidth(float width) {
  if (lineWidthKnown_ && lineWidth_ == width) {
    ++suppressed_;
    return;
  }
  if (verifying_) {
    GLfloat w = 0;
    glGetFloatv(GL_LINE_WIDTH, &w);
    Redundant(w == width);
  }
  glLineWidth(width);
  Call();
  lineWidthKnown_ = true;
  lineWidth_ = width;
}

void RenderState::LineStipple(int& factor, unsigned short& pattern) {
  if (!stippleKnown_) {
    stippleFactor_ = GetInt(GL_LINE_STIPPLE_REPEAT);
    stipplePattern_ = static_cast<unsigned short>(GetInt(GL_LINE_STIPPLE_PATTERN));
    stippleKnown_ = true;
  }
  factor = stippleFactor_;
  pattern = stipplePattern_;
}

float RenderState::LineWidth() {
  if (!lineWidthKnown_) {
    GLfloat w = 1;
    glGetFloatv(GL_LINE_WIDTH, &w);
    lineWidth_ = w;
    lineWidthKnown_ = true;
  }
  return lineWidth_;
}

void RenderState::SetDepthFunc(GLenum func) {
  if (depthFunc_ == func) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant(GLenum(GetInt(GL_DEPTH_FUNC)) == func);
  glDepthFunc(func);
  Call();
  depthFunc_ = func;
}

GLenum RenderState::DepthFunc() {
  if (!depthFunc_) depthFunc_ = GLenum(GetInt(GL_DEPTH_FUNC));
  return depthFunc_;
}

void RenderState::SetShadeModel(GLenum mode) {
  if (shadeModel_ == mode) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant(GLenum(GetInt(GL_SHADE_MODEL)) == mode);
  glShadeModel(mode);
  Call();
  shadeModel_ = mode;
}

void RenderState::SetLightModelAmbient(const TColor4f& c) {
  if (ambientKnown_ && lightModelAmbient_ == c) {
    ++suppressed_;
    return;
  }
  if (verifying_) {
    GLfloat v[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    Redundant(SameColor(c, v));
  }
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c.data());
  Call();
  ambientKnown_ = true;
  lightModelAmbient_ = c;
}

void RenderState::SetLightModelTwoSide(bool on) {
  const signed char want = on ? kOn : kOff;
  if (twoSide_ == want) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant((GetInt(GL_LIGHT_MODEL_TWO_SIDE) != 0) == on);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
  Call();
  twoSide_ = want;
}

void RenderState::SetPerspectiveCorrectionHint(GLenum mode) {
  if (perspectiveHint_ == mode) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant(GLenum(GetInt(GL_PERSPECTIVE_CORRECTION_HINT)) == mode);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, mode);
  Call();
  perspectiveHint_ = mode;
}

// Sends the values of one face that differ from its record (all of them when
// the record is unknown), in the order OpenGL's material is set up.
void RenderState::SendFace(int face, const FaceMaterial& m, bool all) {
  const GLenum glFace = FaceEnum(face);
  const FaceMaterial& had = face_[face];
  const FaceMaterial current = verifying_ ? ReadFace(glFace) : FaceMaterial{};
  auto color = [&](GLenum pname, const TColor4f& want, const TColor4f& recorded, const TColor4f& inGL) {
    if (!all && want == recorded) {
      ++suppressed_;
      return;
    }
    if (verifying_) Redundant(inGL == want);
    glMaterialfv(glFace, pname, want.data());
    Call();
  };
  if (all || m.shininess != had.shininess) {
    if (verifying_) Redundant(current.shininess == m.shininess);
    glMateriali(glFace, GL_SHININESS, m.shininess);
    Call();
  } else {
    ++suppressed_;
  }
  color(GL_EMISSION, m.emission, had.emission, current.emission);
  color(GL_AMBIENT, m.ambient, had.ambient, current.ambient);
  color(GL_DIFFUSE, m.diffuse, had.diffuse, current.diffuse);
  color(GL_SPECULAR, m.specular, had.specular, current.specular);
  face_[face] = m;
  faceKnown_[face] = true;
}

void RenderState::SetFaceMaterial(GLenum face, const FaceMaterial& m) {
  if (face == GL_FRONT_AND_BACK) {
    SendFace(0, m, !faceKnown_[0]);
    SendFace(1, m, !faceKnown_[1]);
    return;
  }
  const int i = FaceIndex(face);
  SendFace(i, m, !faceKnown_[i]);
}

void RenderState::SetPolygonMode(GLenum face, GLenum mode) {
  if (face == GL_FRONT_AND_BACK) {
    SetPolygonMode(GL_FRONT, mode);
    SetPolygonMode(GL_BACK, mode);
    return;
  }
  const int i = FaceIndex(face);
  if (polygonMode_[i] == mode) {
    ++suppressed_;
    return;
  }
  if (verifying_) {
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    Redundant(GLenum(modes[i]) == mode);
  }
  glPolygonMode(FaceEnum(i), mode);
  Call();
  polygonMode_[i] = mode;
}

void RenderState::BindTexture2D(GLuint name) {
  if (textureKnown_ && boundTexture_ == name) {
    ++suppressed_;
    return;
  }
  if (verifying_) Redundant(GLuint(GetInt(GL_TEXTURE_BINDING_2D)) == name);
  glBindTexture(GL_TEXTURE_2D, name);
  Call();
  textureKnown_ = true;
  boundTexture_ = name;
}

void RenderState::ForgetTexture(GLuint name) {
  // Deleting the bound texture leaves 0 bound.
  if (textureKnown_ && boundTexture_ == name) boundTexture_ = 0;
}

void RenderState::SetTexEnvMode(GLenum mode) {
  if (texEnvMode_ == mode) {
    ++suppressed_;
    return;
  }
  if (verifying_) {
    GLint m = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &m);
    Redundant(GLenum(m) == mode);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
  Call();
  texEnvMode_ = mode;
}

void RenderState::SetTexEnvColor(const TColor4f& c) {
  if (texEnvColorKnown_ && texEnvColor_ == c) {
    ++suppressed_;
    return;
  }
  if (verifying_) {
    GLfloat v[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, v);
    Redundant(SameColor(c, v));
  }
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c.data());
  Call();
  texEnvColorKnown_ = true;
  texEnvColor_ = c;
}

void RenderState::DeleteReleasedNames() {
  for (GLuint name : ContextResources::DeleteReleased(contextId_)) ForgetTexture(name);
}

void RenderState::BeginFrame() {
  DeleteReleasedNames();
  // Back to OpenGL's initial values, so every frame starts from the same
  // state whatever the last object of the previous frame left behind.
  const FaceMaterial defaults;
  SetFaceMaterial(GL_FRONT, defaults);
  SetFaceMaterial(GL_BACK, defaults);
  SetPolygonMode(GL_FRONT, GL_FILL);
  SetPolygonMode(GL_BACK, GL_FILL);
  BindTexture2D(0);
  SetTexEnvMode(GL_MODULATE);
  SetTexEnvColor(TColor4f{0, 0, 0, 0});
}

void RenderState::EndFrame() {
  Disable(GL_BLEND);
  Disable(GL_TEXTURE_2D);
  Enable(GL_ALPHA_TEST);
  SetAlphaFunc(GL_GREATER, 0);
}

void RenderState::Reset() {
  ContextResources::Close(contextId_);
  contextId_ = ContextResources::Open();
  capCount_ = 0;
  blendKnown_ = alphaKnown_ = stippleKnown_ = lineWidthKnown_ = ambientKnown_ = false;
  depthWrite_ = twoSide_ = kUnknown;
  depthFunc_ = shadeModel_ = perspectiveHint_ = 0;
  faceKnown_[0] = faceKnown_[1] = false;
  polygonMode_[0] = polygonMode_[1] = 0;
  textureKnown_ = false;
  boundTexture_ = 0;
  texEnvMode_ = 0;
  texEnvColorKnown_ = false;
}

std::vector<std::string> RenderState::Verify() const {
  std::vector<std::string> out;
  for (int i = 0; i < capCount_; ++i) {
    if (capState_[i] == kUnknown) continue;
    const bool on = glIsEnabled(capName_[i]) == GL_TRUE;
    if (on != (capState_[i] == kOn))
      out.push_back("capability " + Hex(capName_[i]) + (on ? " is on" : " is off") + ", record says otherwise");
  }
  if (blendKnown_ && (GLenum(GetInt(GL_BLEND_SRC)) != blendSrc_ || GLenum(GetInt(GL_BLEND_DST)) != blendDst_))
    out.push_back("blend function differs");
  if (alphaKnown_) {
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    if (GLenum(GetInt(GL_ALPHA_TEST_FUNC)) != alphaFunc_ || ref != alphaRef_) out.push_back("alpha function differs");
  }
  if (depthWrite_ != kUnknown && (GetInt(GL_DEPTH_WRITEMASK) != 0) != (depthWrite_ == kOn))
    out.push_back("depth write mask differs");
  if (stippleKnown_ &&
      (GetInt(GL_LINE_STIPPLE_REPEAT) != stippleFactor_ || GetInt(GL_LINE_STIPPLE_PATTERN) != stipplePattern_))
    out.push_back("line stipple differs");
  if (lineWidthKnown_) {
    GLfloat w = 0;
    glGetFloatv(GL_LINE_WIDTH, &w);
    if (w != lineWidth_) out.push_back("line width differs");
  }
  if (depthFunc_ && GLenum(GetInt(GL_DEPTH_FUNC)) != depthFunc_) out.push_back("depth function differs");
  if (shadeModel_ && GLenum(GetInt(GL_SHADE_MODEL)) != shadeModel_) out.push_back("shade model differs");
  if (ambientKnown_) {
    GLfloat v[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    if (!SameColor(lightModelAmbient_, v)) out.push_back("light model ambient differs");
  }
  if (twoSide_ != kUnknown && (GetInt(GL_LIGHT_MODEL_TWO_SIDE) != 0) != (twoSide_ == kOn))
    out.push_back("two-sided lighting differs");
  if (perspectiveHint_ && GLenum(GetInt(GL_PERSPECTIVE_CORRECTION_HINT)) != perspectiveHint_)
    out.push_back("perspective correction hint differs");
  for (int f = 0; f < 2; ++f) {
    if (!faceKnown_[f]) continue;
    if (!(ReadFace(FaceEnum(f)) == face_[f])) out.push_back(std::string(f ? "back" : "front") + " material differs");
  }
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  for (int f = 0; f < 2; ++f)
    if (polygonMode_[f] && GLenum(modes[f]) != polygonMode_[f])
      out.push_back(std::string(f ? "back" : "front") + " polygon mode differs");
  if (textureKnown_ && GLuint(GetInt(GL_TEXTURE_BINDING_2D)) != boundTexture_)
    out.push_back("bound texture differs");
  if (texEnvMode_) {
    GLint m = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &m);
    if (GLenum(m) != texEnvMode_) out.push_back("texture environment mode differs");
  }
  if (texEnvColorKnown_) {
    GLfloat v[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, v);
    if (!SameColor(texEnvColor_, v)) out.push_back("texture environment colour differs");
  }
  return out;
}

}  // namespace scene
