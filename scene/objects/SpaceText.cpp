#include "scene/objects/SpaceText.h"

#include <stdexcept>

#include "scene/gl/RenderState.h"
#include "scene/graph/RenderContext.h"

namespace scene {

TGLSpaceText::TGLSpaceText(std::string name) : TGLCustomSceneObject(std::move(name)) {}

TGLSpaceText::~TGLSpaceText() = default;

void TGLSpaceText::ReleaseGLResources() {
  list_.Release();
  glyphs_.reset();
  glyphsStale_ = false;
}

void TGLSpaceText::SetText(const std::string& bytes) { Write(*this, Stored::Text, bytes); }

void TGLSpaceText::SetFont(const TSpaceTextFont& font) {
  Write(*this, Stored::FontName, font.Name);
  Write(*this, Stored::FontStyle, font.Style);
}

void TGLSpaceText::SetExtrusion(float v) { Write(*this, Stored::Extrusion, v); }
void TGLSpaceText::SetAllowedDeviation(float v) { Write(*this, Stored::AllowedDeviation, v); }
void TGLSpaceText::SetCharacterRange(TSpaceTextCharRange v) { Write(*this, Stored::CharacterRange, v); }

void TGLSpaceText::SetAdjust(const TTextAdjust& v) {
  Write(*this, Stored::AdjustHorz, v.Horz);
  Write(*this, Stored::AdjustVert, v.Vert);
}

void TGLSpaceText::SetAspectRatio(float v) { Write(*this, Stored::AspectRatio, v); }
void TGLSpaceText::SetOblique(float v) { Write(*this, Stored::Oblique, v); }
void TGLSpaceText::SetTextHeight(float v) { Write(*this, Stored::TextHeight, v); }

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

}  // namespace scene
