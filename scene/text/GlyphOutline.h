#pragma once
// The glyphs of one font face as geometry: advances and heights, and each
// outline flattened and extruded into a solid (front and back caps and the
// side walls), all in em units. FreeType and the GLU tessellator only: no
// OpenGL context is needed. One object serves one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "scene/text/FontMatch.h"

namespace scene {

struct GlyphMetrics {
  bool hasOutline = false;  // false: the glyph only takes its advance
  float advance = 0;        // em units; 0 for a glyph the face cannot load
  float yMin = 0, yMax = 0;
};

struct GlyphMesh {
  // The front cap at z = 0: x, y per vertex, triangles counter-clockwise seen
  // from +Z. The back cap at z = -extrusion is the same triangles, each in
  // reverse order.
  std::vector<float> front;
  // The side walls, one strip per run of smoothly joined contour edges:
  // nx, ny, x, y per station. A station stands for two vertices, first at
  // z = -extrusion, then at z = 0, both with the normal (nx, ny, 0); drawn in
  // that order as a quad or triangle strip, the walls are counter-clockwise
  // seen from outside the glyph.
  std::vector<std::vector<float>> walls;
};

class GlyphOutlines {
 public:
  // Opens the chosen face. Throws std::runtime_error when the file cannot be
  // read or has no outlines; fontName only names the font in the message.
  GlyphOutlines(const FontChoice& font, const std::string& fontName);
  ~GlyphOutlines();
  GlyphOutlines(const GlyphOutlines&) = delete;
  GlyphOutlines& operator=(const GlyphOutlines&) = delete;

  // Text bytes are Windows-1252: each byte names one character.
  const GlyphMetrics& Metrics(unsigned char byte);
  // The geometry of the byte's glyph; empty for a glyph without an outline.
  // Curves stay within allowedDeviation em of their chords (0: one design
  // unit); walls are built only when asked for.
  GlyphMesh Mesh(unsigned char byte, float allowedDeviation, bool withWalls);

 private:
  struct Face;
  std::unique_ptr<Face> face_;
};

}  // namespace scene
