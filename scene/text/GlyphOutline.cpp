#include "scene/text/GlyphOutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>

namespace scene {

namespace {

// Text bytes are Windows-1252 (the code page the texts were written in):
// Latin-1 except for the printable characters in 0x80..0x9F.
char32_t ByteToCodePoint(unsigned char b) {
  static constexpr char32_t k80to9F[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (b >= 0x80 && b <= 0x9F) return k80to9F[b - 0x80];
  return b;
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType could not be initialised");
    return l;
  }();
  return lib;
}

using Vec2 = std::array<double, 2>;
using Contour = std::vector<Vec2>;

// Turns the outline's curves into chords that stay within `tolerance` design
// units of the curve. The bound used is the classic one for a polynomial
// curve sampled at n equal parameter steps: the chord error is at most
// max|B''| / (8 n^2).
struct Flattener {
  double tolerance = 1;
  std::vector<Contour> contours;
  Vec2 current{0, 0};

  static Vec2 P(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }
  void Add(const Vec2& p) {
    contours.back().push_back(p);
    current = p;
  }
  int Steps(double secondDifference, double factor) const {
    // Deliberately finite: an absurdly small deviation must not exhaust memory.
    const double n = std::ceil(std::sqrt(factor * secondDifference / tolerance));
    return static_cast<int>(std::clamp(n, 1.0, 1024.0));
  }

  static int MoveTo(const FT_Vector* to, void* user) {
    auto* self = static_cast<Flattener*>(user);
    self->contours.emplace_back();
    self->Add(P(to));
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    static_cast<Flattener*>(user)->Add(P(to));
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* self = static_cast<Flattener*>(user);
    const Vec2 p0 = self->current, c = P(control), p2 = P(to);
    // B'' = 2 (p0 - 2c + p2): error <= |p0 - 2c + p2| / (4 n^2).
    const double dd = std::hypot(p0[0] - 2 * c[0] + p2[0], p0[1] - 2 * c[1] + p2[1]);
    const int n = self->Steps(dd, 0.25);
    for (int i = 1; i <= n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      self->Add({u * u * p0[0] + 2 * u * t * c[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * c[1] + t * t * p2[1]});
    }
    return 0;
  }
  static int CubicTo(const FT_Vector* c1v, const FT_Vector* c2v, const FT_Vector* to, void* user) {
    auto* self = static_cast<Flattener*>(user);
    const Vec2 p0 = self->current, c1 = P(c1v), c2 = P(c2v), p3 = P(to);
    // |B''| <= 6 max(|p0 - 2c1 + c2|, |c1 - 2c2 + p3|): error <= 0.75 M / n^2.
    const double m = std::max(std::hypot(p0[0] - 2 * c1[0] + c2[0], p0[1] - 2 * c1[1] + c2[1]),
                              std::hypot(c1[0] - 2 * c2[0] + p3[0], c1[1] - 2 * c2[1] + p3[1]));
    const int n = self->Steps(m, 0.75);
    for (int i = 1; i <= n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
      self->Add({a * p0[0] + b * c1[0] + cc * c2[0] + d * p3[0], a * p0[1] + b * c1[1] + cc * c2[1] + d * p3[1]});
    }
    return 0;
  }
};

// Drops repeated points (zero-length edges have no wall normal) and the
// closing point that repeats the first; contours without area are dropped.
void CleanContours(std::vector<Contour>& contours) {
  std::vector<Contour> kept;
  for (Contour& c : contours) {
    Contour out;
    for (const Vec2& p : c)
      if (out.empty() || out.back() != p) out.push_back(p);
    while (out.size() > 1 && out.back() == out.front()) out.pop_back();
    if (out.size() >= 3) kept.push_back(std::move(out));
  }
  contours = std::move(kept);
}

struct TessCollector {
  std::deque<std::array<GLdouble, 3>> extra;  // points made where contours cross
  std::vector<float>* out = nullptr;
  double scale = 1;
  bool failed = false;

  static void GLAPIENTRY Begin(GLenum, void*) {}
  // Its presence makes GLU hand back plain triangles, which serve the back cap
  // as well, each taken in reverse order.
  static void GLAPIENTRY EdgeFlag(GLboolean, void*) {}
  static void GLAPIENTRY Vertex(void* vertex, void* data) {
    auto* self = static_cast<TessCollector*>(data);
    const auto* v = static_cast<const GLdouble*>(vertex);
    self->out->push_back(static_cast<float>(v[0] * self->scale));
    self->out->push_back(static_cast<float>(v[1] * self->scale));
  }
  static void GLAPIENTRY End(void*) {}
  static void GLAPIENTRY Combine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* data) {
    auto* self = static_cast<TessCollector*>(data);
    self->extra.push_back({coords[0], coords[1], coords[2]});
    *outData = self->extra.back().data();
  }
  static void GLAPIENTRY Error(GLenum, void* data) { static_cast<TessCollector*>(data)->failed = true; }
};

// The front face: the non-zero winding rule fills what TrueType and
// PostScript outlines both mean (holes wind against their outer contour,
// overlapping parts wind the same way), and the fixed normal makes GLU hand
// back triangles counter-clockwise seen from +Z whatever the outline's
// direction.
void TessellateFront(const std::vector<Contour>& contours, double scale, std::vector<float>& out) {
  GLUtesselator* tess = gluNewTess();
  if (!tess) throw std::runtime_error("the GLU tessellator could not be created");
  TessCollector collector;
  collector.out = &out;
  collector.scale = scale;
  using Callback = void(GLAPIENTRY*)();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&TessCollector::Begin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&TessCollector::EdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&TessCollector::Vertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&TessCollector::End));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TessCollector::Combine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&TessCollector::Error));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);

  // GLU keeps pointers to the points until the polygon ends: no reallocation.
  size_t total = 0;
  for (const Contour& c : contours) total += c.size();
  std::vector<std::array<GLdouble, 3>> points;
  points.reserve(total);
  gluTessBeginPolygon(tess, &collector);
  for (const Contour& c : contours) {
    gluTessBeginContour(tess);
    for (const Vec2& p : c) {
      points.push_back({p[0], p[1], 0});
      gluTessVertex(tess, points.back().data(), points.back().data());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  if (collector.failed) out.clear();  // a broken outline draws nothing rather than garbage
  out.resize(out.size() - out.size() % 6);
}

// Side walls. Every contour here has the filled side on its right, so the
// outward normal of an edge d is (-dy, dx). Neighbouring edges that meet at a
// shallow angle (the chords of one curve) share an averaged normal at their
// common point, so curves shade smoothly and one strip runs on across them;
// a sharp corner ends the strip, and the next edge starts a new one, so each
// edge there keeps its own normal.
void BuildWalls(const std::vector<Contour>& contours, double scale, std::vector<std::vector<float>>& out) {
  const double smoothCos = std::cos(40.0 * 3.14159265358979323846 / 180.0);
  for (const Contour& c : contours) {
    const size_t m = c.size();
    std::vector<Vec2> normal(m);  // of edge i, from point i to point i + 1
    for (size_t i = 0; i < m; ++i) {
      const Vec2& a = c[i];
      const Vec2& b = c[(i + 1) % m];
      const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
      normal[i] = {-dy / len, dx / len};
    }
    // The normal shared at point i by edges i - 1 and i; none at a sharp corner.
    std::vector<std::optional<Vec2>> joint(m);
    size_t firstCorner = m;
    for (size_t i = 0; i < m; ++i) {
      const Vec2& p = normal[(i + m - 1) % m];
      const Vec2& q = normal[i];
      if (p[0] * q[0] + p[1] * q[1] < smoothCos) {
        if (firstCorner == m) firstCorner = i;
        continue;
      }
      const double sx = p[0] + q[0], sy = p[1] + q[1], len = std::hypot(sx, sy);
      joint[i] = Vec2{sx / len, sy / len};
    }
    auto station = [scale](std::vector<float>& strip, const Vec2& n, const Vec2& p) {
      strip.insert(strip.end(), {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(p[0] * scale),
                                 static_cast<float>(p[1] * scale)});
    };
    // Start at a corner, if there is one, so that no strip is cut in two.
    const size_t start = firstCorner == m ? 0 : firstCorner;
    std::vector<float> strip;
    for (size_t k = 0; k < m; ++k) {
      const size_t i = (start + k) % m, j = (i + 1) % m;
      if (strip.empty()) station(strip, joint[i].value_or(normal[i]), c[i]);
      station(strip, joint[j].value_or(normal[i]), c[j]);
      if (!joint[j]) out.push_back(std::exchange(strip, {}));
    }
    if (!strip.empty()) out.push_back(std::move(strip));
  }
}

}  // namespace

struct GlyphOutlines::Face {
  FontChoice font;
  FT_Face face = nullptr;
  double unitsPerEm = 1;
  std::array<GlyphMetrics, 256> metrics;  // per byte
  std::array<bool, 256> measured{};

  ~Face() {
    if (face) FT_Done_Face(face);
  }

  enum class Loaded { Failed, Empty, Outline };

  // Loads the glyph of a byte unscaled and unhinted, with the synthetic style
  // fontconfig asked for.
  Loaded LoadOutline(unsigned char byte) {
    const char32_t cp = ByteToCodePoint(byte);
    const FT_UInt index = cp == 0 && byte != 0 ? 0 : FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      return Loaded::Failed;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return Loaded::Empty;
    if (font.hasMatrix) {
      const FT_Matrix m{static_cast<FT_Fixed>(font.xx * 65536.0), static_cast<FT_Fixed>(font.xy * 65536.0),
                        static_cast<FT_Fixed>(font.yx * 65536.0), static_cast<FT_Fixed>(font.yy * 65536.0)};
      FT_Outline_Transform(&slot->outline, &m);
    }
    if (font.embolden) FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(unitsPerEm / 24));
    // A character the font lacks maps to glyph 0, whose box outline must not show.
    return index != 0 && slot->outline.n_contours > 0 ? Loaded::Outline : Loaded::Empty;
  }
};

GlyphOutlines::GlyphOutlines(const FontChoice& font, const std::string& fontName) : face_(new Face) {
  Face& d = *face_;
  d.font = font;
  if (FT_New_Face(Library(), font.file.c_str(), font.index, &d.face) != 0) {
    d.face = nullptr;
    throw std::runtime_error("the font file " + font.file + " for \"" + fontName + "\" cannot be read");
  }
  if (!FT_IS_SCALABLE(d.face) || d.face->units_per_EM == 0)
    throw std::runtime_error("the font " + font.file + " for \"" + fontName + "\" has no outlines");
  d.unitsPerEm = d.face->units_per_EM;
}

GlyphOutlines::~GlyphOutlines() = default;

const GlyphMetrics& GlyphOutlines::Metrics(unsigned char byte) {
  Face& d = *face_;
  GlyphMetrics& g = d.metrics[byte];
  if (d.measured[byte]) return g;
  d.measured[byte] = true;
  const Face::Loaded loaded = d.LoadOutline(byte);
  if (loaded == Face::Loaded::Failed) return g;  // a damaged glyph takes no room
  FT_Pos advance = d.face->glyph->metrics.horiAdvance;  // font units, as loaded unscaled
  if (d.font.embolden) advance += static_cast<FT_Pos>(d.unitsPerEm / 24);
  // Design units to em units in double, stored as a 32-bit float like every
  // size of the scene: one rounding, whatever the font's units per em.
  g.advance = static_cast<float>(advance / d.unitsPerEm);
  if (loaded == Face::Loaded::Outline) {
    FT_BBox box;
    FT_Outline_Get_BBox(&d.face->glyph->outline, &box);
    g.hasOutline = true;
    g.yMin = static_cast<float>(box.yMin / d.unitsPerEm);
    g.yMax = static_cast<float>(box.yMax / d.unitsPerEm);
  }
  return g;
}

GlyphMesh GlyphOutlines::Mesh(unsigned char byte, float allowedDeviation, bool withWalls) {
  Face& d = *face_;
  GlyphMesh mesh;
  if (!Metrics(byte).hasOutline || d.LoadOutline(byte) != Face::Loaded::Outline) return mesh;
  FT_Outline& outline = d.face->glyph->outline;
  Flattener flat;
  flat.tolerance = allowedDeviation > 0 ? allowedDeviation * d.unitsPerEm : 1.0;
  FT_Outline_Funcs funcs{};
  funcs.move_to = &Flattener::MoveTo;
  funcs.line_to = &Flattener::LineTo;
  funcs.conic_to = &Flattener::ConicTo;
  funcs.cubic_to = &Flattener::CubicTo;
  if (FT_Outline_Decompose(&outline, &funcs, &flat) != 0) return mesh;
  CleanContours(flat.contours);
  if (flat.contours.empty()) return mesh;
  // PostScript outlines keep the filled side on the left; turn them round so
  // that every contour has it on the right, as TrueType outlines do.
  if (FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_POSTSCRIPT)
    for (Contour& c : flat.contours) std::reverse(c.begin(), c.end());
  // Outlines are flattened and tessellated in design units (doubles); each
  // vertex is scaled to em units and rounded to a 32-bit float once, on output.
  const double scale = 1.0 / d.unitsPerEm;
  TessellateFront(flat.contours, scale, mesh.front);
  if (withWalls) BuildWalls(flat.contours, scale, mesh.walls);
  return mesh;
}

}  // namespace scene
