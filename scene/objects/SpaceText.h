#pragma once
// A line of extruded 3D text: the outlines of a font's glyphs, front face at
// z = 0 toward +Z, extruded back to z = -Extrusion, running along local +X on
// the baseline y = 0, one em tall.
#include <memory>
#include <string>

#include "scene/definition/PropertyValues.h"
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
  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;

  // Gives back the display lists: the text's own, and the glyph set's with its
  // last user, go back to their context, which deletes them at its next frame
  // or as it ends. The next draw builds everything again.
  void ReleaseGLResources() override;

 private:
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

}  // namespace scene
