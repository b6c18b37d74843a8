#pragma once
// The one record of OpenGL state that every state change of a frame goes
// through: a call reaches OpenGL only when the recorded value differs.
// Enabled capabilities carry over between frames; material values, polygon
// modes, the bound texture and the texture environment go back to OpenGL's
// defaults at the start of every frame.
//
// The items it keeps are described in StateItems.h; the record holds one
// value per item (and key) and has one step that compares, sends and
// stores. It always knows every value: a new record, and one reset, holds
// OpenGL's defaults and sends them all before its next call, so it never has
// to ask OpenGL what it holds.
//
// The record stays truthful only while every change of the state it covers
// goes through it. Verify() compares it with what OpenGL reports, and
// SetVerifying(true) makes every real call first ask OpenGL whether it would
// change anything, counting the ones that would not (RedundantCallCount); a
// steady frame must make none. This is the program's one check for redundant
// calls: it sits where the state is known and runs in every test.
//
// One RenderState belongs to one OpenGL context and carries that context's
// identity (a ContextIdentity); NewContext() gives it a new one, so textures
// and display lists made under the earlier id know their names are gone.
#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "scene/core/VectorTypes.h"
#include "scene/gl/ContextResources.h"
#include "scene/gl/FaceProperties.h"
#include "scene/gl/StateItems.h"

namespace scene {

class RenderState {
 public:
  RenderState();
  RenderState(const RenderState&) = delete;
  RenderState& operator=(const RenderState&) = delete;

  // Capabilities (GL_LIGHTING, GL_CULL_FACE, GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D,
  // GL_DEPTH_TEST, GL_NORMALIZE, GL_DITHER, GL_FOG, GL_LINE_STIPPLE, GL_LIGHT0 to
  // GL_LIGHT7). Any other capability is sent every time and reads as off.
  void SetEnabled(GLenum cap, bool on);
  void Enable(GLenum cap) { SetEnabled(cap, true); }
  void Disable(GLenum cap) { SetEnabled(cap, false); }
  bool IsEnabled(GLenum cap) const;

  void SetBlendFunc(GLenum src, GLenum dst) { Set<state_items::BlendFunc>(0, {src, dst}); }
  void SetAlphaFunc(GLenum func, float ref) { Set<state_items::AlphaFunc>(0, {func, ref}); }
  void SetDepthWrite(bool on) { Set<state_items::DepthMask>(0, on); }
  void SetLineStipple(int factor, unsigned short pattern) { Set<state_items::LineStipple>(0, {factor, pattern}); }
  void SetLineWidth(float width) { Set<state_items::LineWidth>(0, width); }
  state_items::LineStipple::Value LineStipple() const { return Get<state_items::LineStipple>(0); }
  float LineWidth() const { return Get<state_items::LineWidth>(0); }

  // The view's per-frame settings (the cover-depth pass of a scene changes the
  // depth function for its colour pass and sets it back).
  void SetDepthFunc(GLenum func) { Set<state_items::DepthFunc>(0, func); }
  GLenum DepthFunc() const { return Get<state_items::DepthFunc>(0); }
  void SetShadeModel(GLenum mode) { Set<state_items::ShadeModel>(0, mode); }
  void SetLightModelAmbient(const TColor4f& c) { Set<state_items::LightModelAmbient>(0, c); }
  void SetLightModelTwoSide(bool on) { Set<state_items::LightModelTwoSide>(0, on); }
  void SetPerspectiveCorrectionHint(GLenum mode) { Set<state_items::PerspectiveHint>(0, mode); }

  // face: GL_FRONT, GL_BACK or GL_FRONT_AND_BACK. Only the values that differ
  // from the record are sent, in the order shininess, emission, ambient,
  // diffuse, specular (front first). The polygon mode is not part of it.
  void SetFaceMaterial(GLenum face, const TGLFaceProperties& m);
  void SetPolygonMode(GLenum face, GLenum mode);
  void BindTexture2D(GLuint name) { Set<state_items::BoundTexture2D>(0, name); }  // on texture unit 0
  void SetTexEnvMode(GLenum mode) { Set<state_items::TexEnvMode>(0, mode); }
  void SetTexEnvColor(const TColor4f& c) { Set<state_items::TexEnvColor>(0, c); }
  // The texture name recorded as bound; 0 when none.
  GLuint BoundTexture2D() const { return Get<state_items::BoundTexture2D>(0); }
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
  // Every item back to OpenGL's defaults, sent before the record's next
  // call (the context need not be current now). The context's identity stays.
  void Reset();
  // The record now describes a new context: a new identity (the old one's
  // names are then forgotten without OpenGL calls) and a reset.
  void NewContext();
  // Identifies the context the record describes; never 0.
  std::uint64_t ContextId() const { return context_.Id(); }

  // Real OpenGL calls made through this record, for tests and benchmarks.
  std::uint64_t CallCount() const { return calls_; }
  // While verifying, each real call first reads the state back from OpenGL;
  // a call that would not change it counts as redundant.
  void SetVerifying(bool on) { verifying_ = on; }
  std::uint64_t RedundantCallCount() const { return redundant_; }
  // Differences between the record and OpenGL's state, one line each (empty
  // when the record is truthful). Needs the context current.
  std::vector<std::string> Verify() const;

 private:
  // The values of one item, one per key.
  template <class Item>
  struct Slots {
    using ItemType = Item;
    std::array<typename Item::Value, std::size(Item::kKeys)> values;
  };
  // Every item the record keeps.
  using AllSlots = std::tuple<
      Slots<state_items::Capability>, Slots<state_items::BlendFunc>, Slots<state_items::AlphaFunc>,
      Slots<state_items::DepthMask>, Slots<state_items::LineStipple>, Slots<state_items::LineWidth>,
      Slots<state_items::DepthFunc>, Slots<state_items::ShadeModel>, Slots<state_items::PerspectiveHint>,
      Slots<state_items::LightModelAmbient>, Slots<state_items::LightModelTwoSide>,
      Slots<state_items::MaterialShininess>, Slots<state_items::MaterialEmission>,
      Slots<state_items::MaterialAmbient>, Slots<state_items::MaterialDiffuse>,
      Slots<state_items::MaterialSpecular>, Slots<state_items::PolygonMode>, Slots<state_items::BoundTexture2D>,
      Slots<state_items::TexEnvMode>, Slots<state_items::TexEnvColor>>;

  template <class F>
  void ForEachItem(F&& f) {
    std::apply([&f](auto&... itemSlots) { (f(itemSlots), ...); }, slots_);
  }
  template <class F>
  void ForEachItem(F&& f) const {
    std::apply([&f](const auto&... itemSlots) { (f(itemSlots), ...); }, slots_);
  }

  template <class Item>
  const typename Item::Value& Get(int index) const {
    return std::get<Slots<Item>>(slots_).values[index];
  }

  // The one step every change goes through: held back when the record holds
  // the value already, else sent and stored.
  template <class Item>
  void Set(int index, const typename Item::Value& want) {
    if (defaultsPending_) SendDefaults();
    typename Item::Value& have = std::get<Slots<Item>>(slots_).values[index];
    if (have == want) return;
    const GLenum key = Item::kKeys[index];
    if (verifying_ && Item::Read(key) == want) ++redundant_;
    Item::Send(key, want);
    ++calls_;
    have = want;
  }

  void SendDefaults();
  void SendFace(int face, const TGLFaceProperties& m);

  ContextIdentity context_;
  AllSlots slots_;
  bool defaultsPending_ = true;
  std::uint64_t calls_ = 0;
  std::uint64_t redundant_ = 0;
  bool verifying_ = false;
};

}  // namespace scene
