#pragma once
// Extruded outline glyphs of one font, recorded as OpenGL display lists and
// shared by every text with the same key.
#include <memory>
#include <string>

namespace scene {

struct GlyphSetKey {
  std::string fontName;     // compared without regard to case
  bool bold = false, italic = false;
  float extrusion = 0;      // depth from z = 0 back to z = -extrusion
  float allowedDeviation = 0;  // 0: one design unit of the font
  int firstChar = 0, lastChar = 255;
  bool operator==(const GlyphSetKey&) const;
};

class GlyphSet {
 public:
  // The shared set for the key, built on first use in the current OpenGL
  // context; released when the last holder lets go. Throws std::runtime_error
  // when the font cannot be turned into outlines or no display lists are left.
  static std::shared_ptr<GlyphSet> Acquire(const GlyphSetKey& key);
  ~GlyphSet();

  // Draws the bytes from the current origin along +X on the baseline y = 0,
  // each glyph followed by its advance; em square = 1 unit.
  void DrawText(const std::string& bytes) const;
  // Sum of the advances of the bytes, in em units.
  float TextWidth(const std::string& bytes) const;
  // The file of the font actually used (the named one or its substitute).
  const std::string& FontFile() const;

 private:
  GlyphSet();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace scene
