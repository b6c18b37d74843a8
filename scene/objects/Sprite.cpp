#include "scene/objects/Sprite.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"

namespace scene {

namespace {

// (x, y, z) scaled to the given length; a zero vector stays zero.
void ScaleTo(float v[3], float length) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float f = len > 0 ? length / len : 0;
  for (int i = 0; i < 3; ++i) v[i] *= f;
}

}  // namespace

TGLSprite::TGLSprite(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLSprite::SetWidth(float v) { Write(*this, Stored::Width, v); }
void TGLSprite::SetHeight(float v) { Write(*this, Stored::Height, v); }
void TGLSprite::SetRotation(float v) { Write(*this, Stored::Rotation, v); }
void TGLSprite::SetAlphaChannel(float v) { Write(*this, Stored::AlphaChannel, v); }
void TGLSprite::SetNoZWrite(bool v) { Write(*this, Stored::NoZWrite, v); }
void TGLSprite::SetMirrorU(bool v) { Write(*this, Stored::MirrorU, v); }
void TGLSprite::SetMirrorV(bool v) { Write(*this, Stored::MirrorV, v); }

void TGLSprite::DrawShape(RenderContext& rc) {
  if (alphaChannel_ != 1) {
    // The sprite fades through its front diffuse alpha, on top of what its material applied.
    TGLFaceProperties m = GetMaterial().FrontProperties();
    m.Diffuse.a = alphaChannel_;
    rc.state.SetFaceMaterial(GL_FRONT, m);
    if (!rc.state.IsEnabled(GL_LIGHTING)) glColor4fv(m.Diffuse.data());
  }
  float mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  // The view's right, up and toward-the-viewer directions expressed in this object's frame.
  float vx[3] = {mv[0], mv[4], mv[8]};
  float vy[3] = {mv[1], mv[5], mv[9]};
  float vz[3] = {mv[2], mv[6], mv[10]};
  ScaleTo(vx, width_ * 0.5f);
  ScaleTo(vy, height_ * 0.5f);
  ScaleTo(vz, 1);

  const bool rotated = rotation_ != 0;
  if (rotated) {
    glPushMatrix();
    glRotatef(rotation_, mv[2], mv[6], mv[10]);
  }
  if (noZWrite_) rc.state.SetDepthWrite(false);

  const float u0 = mirrorU_ ? 1.0f : 0.0f, u1 = 1 - u0;
  const float v0 = mirrorV_ ? 1.0f : 0.0f, v1 = 1 - v0;
  glBegin(GL_QUADS);
  // The quad has no normal of its own; one toward the viewer lights it like a face seen head-on.
  glNormal3fv(vz);
  glTexCoord2f(u1, v1);
  glVertex3f(vx[0] + vy[0], vx[1] + vy[1], vx[2] + vy[2]);
  glTexCoord2f(u0, v1);
  glVertex3f(vy[0] - vx[0], vy[1] - vx[1], vy[2] - vx[2]);
  glTexCoord2f(u0, v0);
  glVertex3f(-vx[0] - vy[0], -vx[1] - vy[1], -vx[2] - vy[2]);
  glTexCoord2f(u1, v0);
  glVertex3f(vx[0] - vy[0], vx[1] - vy[1], vx[2] - vy[2]);
  glEnd();

  if (noZWrite_) rc.state.SetDepthWrite(true);
  if (rotated) glPopMatrix();
}

void TGLSprite::DrawDepthShape(RenderContext& rc) {
  if (noZWrite_ || (alphaChannel_ != 1 && GetMaterial().IsBlended())) return;
  DrawShape(rc);
}

}  // namespace scene
