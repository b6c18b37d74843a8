#pragma once
// A line of extruded 3D text: the outlines of a font's glyphs, front face at
// z = 0 toward +Z, extruded back to z = -Extrusion, running along local +X on
// the baseline y = 0, one em tall.
#include <memory>
#include <string>

#include "scene/core/FontStyle.h"
#include "scene/gl/DisplayListCache.h"
#include "scene/graph/CustomSceneObject.h"
#include "scene/text/GlyphSet.h"

namespace scene {

enum TSpaceTextCharRange { stcrAlphaNum, stcrNumbers, stcrAll };
enum THorizontalAdjust { haLeft, haCenter, haRight, haAligned, haCentrically, haFitIn };
enum TVerticalAdjust { vaTop, vaCenter, vaBottom, vaBaseLine };

struct TTextAdjust {
  THorizontalAdjust Horz = haLeft;
  TVerticalAdjust Vert = vaBaseLine;
  friend bool operator==(const TTextAdjust&, const TTextAdjust&) = default;
};

using TFontStyles = unsigned;  // TFontStyle bits

// Only the name and the style shape the glyphs; a font's height, character
// set and colour play no part in a 3D text.
struct TSpaceTextFont {
  std::string Name = "Arial";
  TFontStyles Style = 0;
  friend bool operator==(const TSpaceTextFont&, const TSpaceTextFont&) = default;
};

class TGLSpaceText : public TGLCustomSceneObject {
 public:
  explicit TGLSpaceText(std::string name);
  // The text's display list and its hold on the glyph set go back to the
  // context they were made in; no OpenGL call.
  ~TGLSpaceText() override;

  const std::string& Text() const { return text_; }
  void SetText(const std::string& bytes);
  const TSpaceTextFont& Font() const { return font_; }
  void SetFont(const TSpaceTextFont& font);
  float Extrusion() const { return extrusion_; }
  void SetExtrusion(float v);  // a negative depth is refused
  float AllowedDeviation() const { return allowedDeviation_; }
  void SetAllowedDeviation(float v);  // below 0 becomes 0 (one design unit)
  TSpaceTextCharRange CharacterRange() const { return characterRange_; }
  void SetCharacterRange(TSpaceTextCharRange v);
  const TTextAdjust& Adjust() const { return adjust_; }
  void SetAdjust(const TTextAdjust& v);
  float AspectRatio() const { return aspectRatio_; }
  void SetAspectRatio(float v);  // 0: off
  float Oblique() const { return oblique_; }
  void SetOblique(float v);  // degrees about Z; 0: off
  float TextHeight() const { return textHeight_; }
  void SetTextHeight(float v);  // 0: off

  // The glyph set the text was last drawn with; null before its first draw.
  // After a change of font, depth, deviation or range it is replaced at the
  // next draw, where the right OpenGL context is sure to be current.
  const GlyphSet* Glyphs() const { return glyphs_.get(); }
  // How many times the text's shape has been recorded.
  int ShapeRecordings() const { return list_.Recordings(); }

  // Replays the recorded text, recording it first when there is none, a
  // parameter changed or the context is a new one. Throws std::runtime_error
  // when the glyphs cannot be built.
  void DrawShape(RenderContext& rc) override;

  // Gives back the display lists: the text's own, and the glyph set's with its
  // last user, go back to their context, which deletes them at its next frame
  // or as it ends. The next draw builds everything again.
  void ReleaseGLResources() override;

  struct Stored;

 private:
  friend struct StoredWrite;
  // Font, depth, deviation and range need another glyph set (OnChange::Glyphs).
  void AfterWrite(OnChange rule, bool changed) {
    if (rule != OnChange::Glyphs)
      TGLCustomSceneObject::AfterWrite(rule, changed);
    else if (changed)
      GlyphsChanged();
  }
  GlyphSetKey Key() const;
  void GlyphsChanged();
  void RecordText() const;

  std::string text_;
  TSpaceTextFont font_;
  float extrusion_ = 0;
  float allowedDeviation_ = 0;
  TSpaceTextCharRange characterRange_ = stcrAll;
  TTextAdjust adjust_;
  float aspectRatio_ = 0, oblique_ = 0, textHeight_ = 0;

  std::shared_ptr<GlyphSet> glyphs_;
  bool glyphsStale_ = false;
  DisplayListCache list_;
};

inline constexpr std::pair<const char*, TSpaceTextCharRange> kCharacterRanges[] = {
    {"stcrAlphaNum", stcrAlphaNum}, {"stcrNumbers", stcrNumbers}, {"stcrAll", stcrAll}};
inline constexpr std::pair<const char*, THorizontalAdjust> kHorizontalAdjusts[] = {
    {"haLeft", haLeft},       {"haCenter", haCenter},           {"haRight", haRight},
    {"haAligned", haAligned}, {"haCentrically", haCentrically}, {"haFitIn", haFitIn}};
inline constexpr std::pair<const char*, TVerticalAdjust> kVerticalAdjusts[] = {
    {"vaTop", vaTop}, {"vaCenter", vaCenter}, {"vaBottom", vaBottom}, {"vaBaseLine", vaBaseLine}};

struct TGLSpaceText::Stored {
  using S = TGLSpaceText;
  static bool NotNegative(float& v) { return v >= 0; }  // a negative depth (or NaN) is refused
  static bool NegativeIsZero(float& v) {
    if (!(v >= 0)) v = 0;
    return true;
  }
  // Same glyphs, new sequence: only the text's own recording is redone.
  static constexpr auto Text = Declare<OnChange::Shape>("Text", &S::text_, stored::String{});
  static constexpr auto FontName =
      Declare<OnChange::Glyphs>("Font.Name", Nested{&S::font_, &TSpaceTextFont::Name}, stored::String{});
  static constexpr auto FontStyle =
      Declare<OnChange::Glyphs>("Font.Style", Nested{&S::font_, &TSpaceTextFont::Style}, stored::Set{kFontStyles});
  static constexpr auto Extrusion =
      Declare<OnChange::Glyphs>("Extrusion", &S::extrusion_, stored::Float{}, &NotNegative);
  static constexpr auto AllowedDeviation =
      Declare<OnChange::Glyphs>("AllowedDeviation", &S::allowedDeviation_, stored::Float{}, &NegativeIsZero);
  static constexpr auto CharacterRange =
      Declare<OnChange::Glyphs>("CharacterRange", &S::characterRange_, stored::Ident{kCharacterRanges});
  static constexpr auto AdjustHorz =
      Declare<OnChange::Shape>("Adjust.Horz", Nested{&S::adjust_, &TTextAdjust::Horz}, stored::Ident{kHorizontalAdjusts});
  static constexpr auto AdjustVert =
      Declare<OnChange::Shape>("Adjust.Vert", Nested{&S::adjust_, &TTextAdjust::Vert}, stored::Ident{kVerticalAdjusts});
  static constexpr auto AspectRatio = Declare<OnChange::Shape>("AspectRatio", &S::aspectRatio_, stored::Float{});
  static constexpr auto Oblique = Declare<OnChange::Shape>("Oblique", &S::oblique_, stored::Float{});
  static constexpr auto TextHeight = Declare<OnChange::Shape>("TextHeight", &S::textHeight_, stored::Float{});
  static constexpr std::tuple kAll{&Text,           &FontName,   &FontStyle,  &Extrusion,   &AllowedDeviation,
                                   &CharacterRange, &AdjustHorz, &AdjustVert, &AspectRatio, &Oblique,
                                   &TextHeight};
  // Stored with every font, but a 3D text is one em tall and coloured by its material.
  static constexpr std::tuple kChecked{CheckedOnly{"Font.Charset", stored::Any{}},
                                       CheckedOnly{"Font.Color", stored::Any{}},
                                       CheckedOnly{"Font.Height", stored::Any{}}};
};

}  // namespace scene
