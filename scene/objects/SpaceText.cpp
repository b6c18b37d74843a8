#include "scene/objects/SpaceText.h"

#include "scene/core/ParameterChange.h"

#include <stdexcept>

#include "scene/definition/Definition.h"
#include "scene/definition/PropertyValues.h"
#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"

namespace scene {

namespace {

constexpr std::pair<const char*, TSpaceTextCharRange> kCharRanges[] = {
    {"stcrAlphaNum", stcrAlphaNum}, {"stcrNumbers", stcrNumbers}, {"stcrAll", stcrAll}};
constexpr std::pair<const char*, THorizontalAdjust> kHorizontal[] = {
    {"haLeft", haLeft},         {"haCenter", haCenter},           {"haRight", haRight},
    {"haAligned", haAligned},   {"haCentrically", haCentrically}, {"haFitIn", haFitIn}};
constexpr std::pair<const char*, TVerticalAdjust> kVertical[] = {
    {"vaTop", vaTop}, {"vaCenter", vaCenter}, {"vaBottom", vaBottom}, {"vaBaseLine", vaBaseLine}};

}  // namespace

TGLSpaceText::TGLSpaceText(std::string name) : TGLCustomSceneObject(std::move(name)) {}

TGLSpaceText::~TGLSpaceText() = default;

void TGLSpaceText::ReleaseGLResources() {
  list_.Release();
  glyphs_.reset();
  glyphsStale_ = false;
}

void TGLSpaceText::SetText(const std::string& bytes) {
  // Same glyphs, new sequence: only the text's own recording is redone.
  if (AssignIfChanged(text_, bytes)) StructureChanged();
}

void TGLSpaceText::SetFont(const TSpaceTextFont& font) {
  if (AssignIfChanged(font_, font)) GlyphsChanged();
}

void TGLSpaceText::SetExtrusion(float v) {
  if (!(v >= 0)) return;  // negative (or not a number): the text keeps its depth
  if (AssignIfChanged(extrusion_, v)) GlyphsChanged();
}

void TGLSpaceText::SetAllowedDeviation(float v) {
  if (!(v >= 0)) v = 0;
  if (AssignIfChanged(allowedDeviation_, v)) GlyphsChanged();
}

void TGLSpaceText::SetCharacterRange(TSpaceTextCharRange v) {
  if (AssignIfChanged(characterRange_, v)) GlyphsChanged();
}

void TGLSpaceText::SetAdjust(const TTextAdjust& v) {
  if (AssignIfChanged(adjust_, v)) StructureChanged();
}

void TGLSpaceText::SetAspectRatio(float v) {
  if (AssignIfChanged(aspectRatio_, v)) StructureChanged();
}

void TGLSpaceText::SetOblique(float v) {
  if (AssignIfChanged(oblique_, v)) StructureChanged();
}

void TGLSpaceText::SetTextHeight(float v) {
  if (AssignIfChanged(textHeight_, v)) StructureChanged();
}

void TGLSpaceText::GlyphsChanged() {
  // The set in use is let go at the next draw rather than here: its display
  // lists can only be deleted while its context is current, which setters
  // cannot count on.
  glyphsStale_ = true;
  StructureChanged();
}

GlyphSetKey TGLSpaceText::Key() const {
  GlyphSetKey key;
  key.fontName = font_.Name;
  key.bold = (font_.Style & fsBold) != 0;
  key.italic = (font_.Style & fsItalic) != 0;
  key.extrusion = extrusion_;
  key.allowedDeviation = allowedDeviation_;
  switch (characterRange_) {
    case stcrAlphaNum:
      key.firstChar = 32, key.lastChar = 127;
      break;
    case stcrNumbers:
      key.firstChar = 48, key.lastChar = 57;
      break;
    case stcrAll:
      key.firstChar = 0, key.lastChar = 255;
      break;
  }
  return key;
}

void TGLSpaceText::RecordText() const {
  glPushMatrix();
  if (aspectRatio_ != 0) glScalef(aspectRatio_, 1, 1);
  if (oblique_ != 0) glRotatef(oblique_, 0, 0, 1);
  float bottom = 0, top = 0;
  if (textHeight_ != 0 || adjust_.Vert != vaBaseLine) glyphs_->VerticalExtent(text_, bottom, top);
  // 32-bit float like every other size of the scene; the measured height is
  // at least a few design units, far from any rounding trouble.
  if (textHeight_ != 0 && top > bottom) {
    const float s = textHeight_ / (top - bottom);
    glScalef(s, s, 1);
  }
  float dx = 0, dy = 0;
  switch (adjust_.Horz) {
    case haCenter:
    case haCentrically:
      dx = -0.5f * glyphs_->TextWidth(text_);
      break;
    case haRight:
      dx = -glyphs_->TextWidth(text_);
      break;
    case haLeft:
    case haAligned:
    case haFitIn:
      break;  // a single line starts at the origin for these
  }
  switch (adjust_.Vert) {
    case vaTop:
      dy = -top;
      break;
    case vaCenter:
      dy = -0.5f * (top + bottom);
      break;
    case vaBottom:
      dy = -bottom;
      break;
    case vaBaseLine:
      break;
  }
  if (dx != 0 || dy != 0) glTranslatef(dx, dy, 0);
  glyphs_->DrawText(text_);
  glPopMatrix();
}

void TGLSpaceText::DrawShape(RenderContext& rc) {
  if (text_.empty()) {
    ClearStructureChanged();
    return;
  }
  const std::uint64_t context = rc.state.ContextId();
  // Drawn in a new context, the text needs a set of that context: the old
  // set's lists ended with the old context and are forgotten when it is let go.
  if (glyphs_ && !glyphs_->LivesIn(context)) glyphsStale_ = true;
  if (!glyphs_ || glyphsStale_) {
    // The new set first: going back to the key in use keeps its built glyphs.
    glyphs_ = GlyphSet::Acquire(Key(), context);
    glyphsStale_ = false;
  }
  if (!list_.Valid(rc.state) || StructureChangedMark()) {
    // The glyphs' own lists must exist before this one is recorded: lists
    // cannot be made while another is being recorded.
    glyphs_->Prepare(text_);
    if (!list_.Record(rc.state, [this] { RecordText(); }))
      throw std::runtime_error(Name() + ": no OpenGL display list left for the text");
    ClearStructureChanged();
  }
  list_.Call();
}

bool TGLSpaceText::LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) {
  const std::string& n = Name();
  if (path == "Text") {
    if (value.kind != DefValue::Kind::String) throw DefinitionError(n + ".Text: a string was expected");
    SetText(value.text);
  } else if (path == "Extrusion") {
    SetExtrusion(value.AsFloat());
  } else if (path == "AllowedDeviation") {
    SetAllowedDeviation(value.AsFloat());
  } else if (path == "CharacterRange") {
    SetCharacterRange(IdentValue(n, path, value, kCharRanges));
  } else if (path == "Font.Name") {
    if (value.kind != DefValue::Kind::String) throw DefinitionError(n + ".Font.Name: a string was expected");
    TSpaceTextFont f = font_;
    f.Name = value.text;
    SetFont(f);
  } else if (path == "Font.Style") {
    TSpaceTextFont f = font_;
    f.Style = SetValue(n, path, value, kFontStyles);
    SetFont(f);
  } else if (path == "Font.Charset" || path == "Font.Color" || path == "Font.Height") {
    // Stored with every font, but a 3D text is one em tall and coloured by its material.
  } else if (path == "Adjust.Horz") {
    SetAdjust({IdentValue(n, path, value, kHorizontal), adjust_.Vert});
  } else if (path == "Adjust.Vert") {
    SetAdjust({adjust_.Horz, IdentValue(n, path, value, kVertical)});
  } else if (path == "AspectRatio") {
    SetAspectRatio(value.AsFloat());
  } else if (path == "Oblique") {
    SetOblique(value.AsFloat());
  } else if (path == "TextHeight") {
    SetTextHeight(value.AsFloat());
  } else {
    return TGLCustomSceneObject::LoadProperty(path, value, pictures);
  }
  return true;
}

}  // namespace scene
