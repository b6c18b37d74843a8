#pragma once
// Extruded outline glyphs of one font, recorded as OpenGL display lists and
// shared by every text with the same key.
//
// A set belongs to the OpenGL context it was acquired for, and is shared only
// among texts drawn in that context: its display lists are made and replayed
// there, so the set draws only while that context (or one sharing its lists)
// is current. The lists are one run of names held in a ContextName: when the
// last holder lets go, they go back to their context and are deleted at its
// next frame, or forgotten if it has closed. A set whose context has closed
// still measures, and draws by emitting its glyphs directly.
// Only the thread that draws the scene acquires, draws and releases sets. The
// geometry comes from GlyphOutlines (no context needed); a set records it into
// display lists, one per character of its range.
#include <cstddef>
#include <cstdint>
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
  // The shared set for the key in the context, built on first use; the
  // context is current now and open (a state record's ContextId()). Released
  // when the last holder lets go. Throws std::runtime_error when the font
  // cannot be turned into outlines or no display lists are left.
  static std::shared_ptr<GlyphSet> Acquire(const GlyphSetKey& key, std::uint64_t context);
  ~GlyphSet();
  GlyphSet(const GlyphSet&) = delete;
  GlyphSet& operator=(const GlyphSet&) = delete;

  // How many sets are alive right now (all keys).
  static std::size_t LiveSetCount();

  // Records the display lists of the bytes' glyphs that are not built yet.
  // Call it before recording a display list of one's own that draws these
  // bytes: OpenGL cannot make one list while recording another.
  void Prepare(const std::string& bytes) const;
  // Draws the bytes from the current origin along +X on the baseline y = 0,
  // each glyph followed by its advance; em square = 1 unit. Glyphs not built
  // yet are built on the way, or, while a display list is being recorded,
  // emitted straight into it.
  void DrawText(const std::string& bytes) const;
  // Sum of the advances of the bytes, in em units.
  float TextWidth(const std::string& bytes) const;
  // Lowest and highest y reached by the outlines of the bytes, in em units
  // (both 0 when none of them has an outline).
  void VerticalExtent(const std::string& bytes, float& bottom, float& top) const;
  // The file of the font actually used (the named one or its substitute).
  const std::string& FontFile() const;
  // The set's display lists were made in that context, and it is still open.
  bool LivesIn(std::uint64_t context) const;
  // Glyphs whose display lists have been recorded so far.
  int BuiltGlyphCount() const;
  const GlyphSetKey& Key() const;

 private:
  GlyphSet();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace scene
