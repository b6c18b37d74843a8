/*
 * Carries out the state record. Capabilities are found by their place in Capability::kKeys,
 * GL_FRONT_AND_BACK is split into the two per-face slots, and every kept value passes through Set.
 * Reset only rewrites the slots and marks the defaults pending; the first Set afterwards sends
 * them all. BeginFrame and EndFrame bracket a frame with fixed values, and Verify reads each slot
 * back from OpenGL.
 */
#include "scene/gl/RenderState.h"

#include <cstdio>
#include <type_traits>

namespace scene {

namespace {

using state_items::Capability;

// GL_BACK takes slot 1; GL_FRONT and any other value take slot 0, the order of PerFace::kKeys.
int FaceIndex(GLenum face) { return face == GL_BACK ? 1 : 0; }

// The capability's place among Capability::kKeys, -1 when the record does not keep it.
int CapIndex(GLenum cap) {
  for (int i = 0; i < int(std::size(Capability::kKeys)); ++i)
    if (Capability::kKeys[i] == cap) return i;
  return -1;
}

std::string Hex(unsigned v) {
  char buf[16];
  // Pads to at least four hex digits, so 5 prints as 0x0005.
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

}  // namespace

RenderState::RenderState() { Reset(); }

void RenderState::SetEnabled(GLenum cap, bool on) {
  const int i = CapIndex(cap);
  if (i >= 0) {
    Set<Capability>(i, on);
    return;
  }
  // A capability outside the record is sent every time and never stored, so IsEnabled reports it
  // off.
  if (verifying_ && Capability::Read(cap) == on) ++redundant_;
  Capability::Send(cap, on);
  ++calls_;
}

bool RenderState::IsEnabled(GLenum cap) const {
  const int i = CapIndex(cap);
  return i >= 0 && Get<Capability>(i);
}

void RenderState::SendFace(int face, const TGLFaceProperties& m) {
  Set<state_items::MaterialShininess>(face, m.Shininess);
  Set<state_items::MaterialEmission>(face, m.Emission);
  Set<state_items::MaterialAmbient>(face, m.Ambient);
  Set<state_items::MaterialDiffuse>(face, m.Diffuse);
  Set<state_items::MaterialSpecular>(face, m.Specular);
}

void RenderState::SetFaceMaterial(GLenum face, const TGLFaceProperties& m) {
  if (face == GL_FRONT_AND_BACK) {
    SendFace(0, m);
    SendFace(1, m);
    return;
  }
  SendFace(FaceIndex(face), m);
}

void RenderState::SetPolygonMode(GLenum face, GLenum mode) {
  if (face == GL_FRONT_AND_BACK) {
    Set<state_items::PolygonMode>(0, mode);
    Set<state_items::PolygonMode>(1, mode);
    return;
  }
  Set<state_items::PolygonMode>(FaceIndex(face), mode);
}

void RenderState::ForgetTexture(GLuint name) {
  // Deleting the bound texture leaves 0 bound.
  GLuint& bound = std::get<Slots<state_items::BoundTexture2D>>(slots_).values[0];
  // The slot is written directly, not through Set: OpenGL already binds 0, so no call is made.
  if (bound == name) bound = 0;
}

void RenderState::DeleteReleasedNames() {
  for (GLuint name : ContextResources::DeleteReleased(ContextId())) ForgetTexture(name);
}

void RenderState::BeginFrame() {
  // Deleting first lets ForgetTexture clear a deleted bound name before BindTexture2D(0) compares
  // against the record.
  DeleteReleasedNames();
  // Back to OpenGL's initial values, so every frame starts from the same
  // state whatever the last object of the previous frame left behind.
  const TGLFaceProperties defaults;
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
  ForEachItem([](auto& itemSlots) {
    using Item = typename std::remove_reference_t<decltype(itemSlots)>::ItemType;
    // Each key gets the item's Initial value; for Capability only the GL_DITHER slot becomes true.
    for (std::size_t i = 0; i < itemSlots.values.size(); ++i) itemSlots.values[i] = Item::Initial(Item::kKeys[i]);
  });
  // No OpenGL call is made here; the first Set afterwards sends every slot.
  defaultsPending_ = true;
}

void RenderState::NewContext() {
  context_.Renew();
  Reset();
}

// Sent whatever OpenGL holds: the point is not to depend on it.
void RenderState::SendDefaults() {
  // Every slot is then sent directly, without the comparison in Set, and each send counts as a
  // call.
  defaultsPending_ = false;
  ForEachItem([this](const auto& itemSlots) {
    using Item = typename std::remove_reference_t<decltype(itemSlots)>::ItemType;
    for (std::size_t i = 0; i < itemSlots.values.size(); ++i) {
      Item::Send(Item::kKeys[i], itemSlots.values[i]);
      ++calls_;
    }
  });
}

std::vector<std::string> RenderState::Verify() const {
  std::vector<std::string> out;
  ForEachItem([&out](const auto& itemSlots) {
    using Item = typename std::remove_reference_t<decltype(itemSlots)>::ItemType;
    for (std::size_t i = 0; i < itemSlots.values.size(); ++i) {
      const GLenum key = Item::kKeys[i];
      // A mismatch yields the item's name plus its key in hex; single items have key 0 and get no
      // hex part.
      if (Item::Read(key) == itemSlots.values[i]) continue;
      std::string line = Item::kName;
      if (key) line += " " + Hex(key);
      out.push_back(line + " differs");
    }
  });
  return out;
}

}  // namespace scene
