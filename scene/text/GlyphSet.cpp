#include "scene/text/GlyphSet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

namespace scene {

namespace {

std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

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

// Names of fonts that a Windows desktop always has, with the installed family
// closest in shape, used when fontconfig knows no alias of its own for them.
const char* KnownSubstitute(const std::string& lowerName) {
  if (lowerName == "verdana" || lowerName == "tahoma") return "DejaVu Sans";
  return nullptr;
}

struct FontChoice {
  std::string file;
  int index = 0;
  bool embolden = false;        // fontconfig asks for a synthetic bold
  bool hasMatrix = false;       // ... or a synthetic slant
  FcMatrix matrix{1, 0, 0, 1};
  std::vector<std::string> families;  // of the matched face, lower case
};

FontChoice MatchFont(const std::string& family, bool bold, bool italic) {
  if (!FcInit()) throw std::runtime_error("fontconfig could not be initialised");
  FcPattern* pattern = FcPatternCreate();
  // The name goes in as a plain family: parsing it would read ':' and '-' as syntax.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) throw std::runtime_error("no font matches \"" + family + "\"");

  FontChoice choice;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    choice.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) choice.embolden = embolden;
  FcMatrix* matrix = nullptr;
  if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
    choice.hasMatrix = true;
    choice.matrix = *matrix;
  }
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    choice.families.push_back(Lower(reinterpret_cast<const char*>(name)));
  FcPatternDestroy(match);
  if (choice.file.empty()) throw std::runtime_error("fontconfig gave no file for the font \"" + family + "\"");
  return choice;
}

FontChoice ChooseFont(const std::string& family, bool bold, bool italic) {
  FontChoice choice = MatchFont(family, bold, italic);
  const std::string wanted = Lower(family);
  const bool exact = std::find(choice.families.begin(), choice.families.end(), wanted) != choice.families.end();
  if (!exact) {
    if (const char* substitute = KnownSubstitute(wanted)) return MatchFont(substitute, bold, italic);
  }
  return choice;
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

// The geometry of one glyph in em units, ready to be emitted.
struct GlyphMesh {
  std::vector<float> front;  // x, y per vertex; triangles counter-clockwise seen from +Z
  std::vector<float> walls;  // nx, ny, x, y, z per vertex; triangles counter-clockwise seen from outside
};

struct TessCollector {
  std::deque<std::array<GLdouble, 3>> extra;  // points made where contours cross
  std::vector<float>* out = nullptr;
  double scale = 1;
  bool failed = false;

  static void GLAPIENTRY Begin(GLenum, void*) {}
  static void GLAPIENTRY EdgeFlag(GLboolean, void*) {}  // its presence makes GLU emit plain triangles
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
// shallow angle (the chords of one curve) share an averaged normal so curves
// shade smoothly; sharp corners keep each edge's own normal.
void BuildWalls(const std::vector<Contour>& contours, double scale, float extrusion, std::vector<float>& out) {
  const double smoothCos = std::cos(40.0 * 3.14159265358979323846 / 180.0);
  for (const Contour& c : contours) {
    const size_t m = c.size();
    std::vector<Vec2> normal(m);
    for (size_t i = 0; i < m; ++i) {
      const Vec2& a = c[i];
      const Vec2& b = c[(i + 1) % m];
      const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
      normal[i] = {-dy / len, dx / len};
    }
    // The normal each edge uses at its start and at its end.
    auto blended = [&](size_t in, size_t outEdge) -> Vec2 {
      const Vec2& p = normal[in];
      const Vec2& q = normal[outEdge];
      if (p[0] * q[0] + p[1] * q[1] < smoothCos) return {};
      const double sx = p[0] + q[0], sy = p[1] + q[1], len = std::hypot(sx, sy);
      return {sx / len, sy / len};
    };
    auto push = [&](const Vec2& n, const Vec2& p, float z) {
      out.insert(out.end(), {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(p[0] * scale),
                             static_cast<float>(p[1] * scale), z});
    };
    for (size_t i = 0; i < m; ++i) {
      const size_t j = (i + 1) % m;
      Vec2 nStart = blended((i + m - 1) % m, i);
      Vec2 nEnd = blended(i, j);
      if (nStart == Vec2{}) nStart = normal[i];
      if (nEnd == Vec2{}) nEnd = normal[i];
      // The strip between the two edges, as two triangles.
      push(nStart, c[i], 0);
      push(nEnd, c[j], 0);
      push(nEnd, c[j], -extrusion);
      push(nStart, c[i], 0);
      push(nEnd, c[j], -extrusion);
      push(nStart, c[i], -extrusion);
    }
  }
}

// Everything goes out as one run of triangles, walls included: Mesa's
// feedback mode drops the later primitives of a display list
// that mixes triangles with quads, and geometry checks rely on that mode.
void EmitMesh(const GlyphMesh& mesh, float extrusion) {
  if (mesh.front.empty() && mesh.walls.empty()) return;
  glBegin(GL_TRIANGLES);
  glNormal3f(0, 0, 1);
  for (size_t i = 0; i < mesh.front.size(); i += 2) glVertex3f(mesh.front[i], mesh.front[i + 1], 0);
  // A text without depth is a single face: a back face in the same plane would
  // only fight the front one for the depth buffer.
  if (extrusion > 0) {
    glNormal3f(0, 0, -1);
    for (size_t t = 0; t < mesh.front.size(); t += 6)
      for (int k = 2; k >= 0; --k) glVertex3f(mesh.front[t + 2 * k], mesh.front[t + 2 * k + 1], -extrusion);
    for (size_t i = 0; i < mesh.walls.size(); i += 5) {
      glNormal3f(mesh.walls[i], mesh.walls[i + 1], 0);
      glVertex3f(mesh.walls[i + 2], mesh.walls[i + 3], mesh.walls[i + 4]);
    }
  }
  glEnd();
}

struct GlyphInfo {
  bool known = false;
  bool hasOutline = false;
  float advance = 0, yMin = 0, yMax = 0;  // em units
};

std::vector<std::pair<GlyphSetKey, std::weak_ptr<GlyphSet>>>& Registry() {
  static std::vector<std::pair<GlyphSetKey, std::weak_ptr<GlyphSet>>> registry;
  return registry;
}

}  // namespace

bool GlyphSetKey::operator==(const GlyphSetKey& o) const {
  return Lower(fontName) == Lower(o.fontName) && bold == o.bold && italic == o.italic && extrusion == o.extrusion &&
         allowedDeviation == o.allowedDeviation && firstChar == o.firstChar && lastChar == o.lastChar &&
         context == o.context;
}

struct GlyphSet::Impl {
  GlyphSetKey key;
  FontChoice font;
  FT_Face face = nullptr;
  double unitsPerEm = 1;
  GLuint listBase = 0;
  int listCount = 0;
  std::vector<bool> built;          // per code of the range
  std::array<GlyphInfo, 256> info;  // per byte
  int builtCount = 0;

  ~Impl() {
    if (listBase != 0) glDeleteLists(listBase, listCount);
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
      const FT_Matrix m{static_cast<FT_Fixed>(font.matrix.xx * 65536.0), static_cast<FT_Fixed>(font.matrix.xy * 65536.0),
                        static_cast<FT_Fixed>(font.matrix.yx * 65536.0),
                        static_cast<FT_Fixed>(font.matrix.yy * 65536.0)};
      FT_Outline_Transform(&slot->outline, &m);
    }
    if (font.embolden) FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(unitsPerEm / 24));
    // A character the font lacks maps to glyph 0, whose box outline must not show.
    return index != 0 && slot->outline.n_contours > 0 ? Loaded::Outline : Loaded::Empty;
  }

  const GlyphInfo& Info(unsigned char byte) {
    GlyphInfo& g = info[byte];
    if (g.known) return g;
    g.known = true;
    const Loaded loaded = LoadOutline(byte);
    if (loaded == Loaded::Failed) return g;  // a damaged glyph takes no room
    FT_Pos advance = face->glyph->metrics.horiAdvance;  // font units, as loaded unscaled
    if (font.embolden) advance += static_cast<FT_Pos>(unitsPerEm / 24);
    // Design units to em units in double, stored as a 32-bit float like every
    // size of the scene: one rounding, whatever the font's units per em.
    g.advance = static_cast<float>(advance / unitsPerEm);
    if (loaded == Loaded::Outline) {
      FT_BBox box;
      FT_Outline_Get_BBox(&face->glyph->outline, &box);
      g.hasOutline = true;
      g.yMin = static_cast<float>(box.yMin / unitsPerEm);
      g.yMax = static_cast<float>(box.yMax / unitsPerEm);
    }
    return g;
  }

  GlyphMesh BuildMesh(unsigned char byte) {
    GlyphMesh mesh;
    if (!Info(byte).hasOutline || LoadOutline(byte) != Loaded::Outline) return mesh;
    FT_Outline& outline = face->glyph->outline;
    Flattener flat;
    flat.tolerance = key.allowedDeviation > 0 ? key.allowedDeviation * unitsPerEm : 1.0;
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
    const double scale = 1.0 / unitsPerEm;
    TessellateFront(flat.contours, scale, mesh.front);
    if (key.extrusion > 0) BuildWalls(flat.contours, scale, key.extrusion, mesh.walls);
    return mesh;
  }

  bool InRange(unsigned char byte) const { return byte >= key.firstChar && byte <= key.lastChar; }

  void EmitGlyph(unsigned char byte) {
    EmitMesh(BuildMesh(byte), key.extrusion);
    glTranslatef(Info(byte).advance, 0, 0);
  }

  void BuildList(unsigned char byte) {
    const int slot = byte - key.firstChar;
    if (built[slot]) return;
    GlyphMesh mesh = BuildMesh(byte);  // before recording: nothing but GL calls inside the list
    glNewList(listBase + slot, GL_COMPILE);
    EmitMesh(mesh, key.extrusion);
    glTranslatef(Info(byte).advance, 0, 0);
    glEndList();
    built[slot] = true;
    ++builtCount;
  }
};

GlyphSet::GlyphSet() : impl_(new Impl) {}
GlyphSet::~GlyphSet() = default;

std::string GlyphSet::ResolveFontFile(const std::string& fontName, bool bold, bool italic) {
  return ChooseFont(fontName, bold, italic).file;
}

std::size_t GlyphSet::LiveSetCount() {
  std::size_t n = 0;
  for (const auto& entry : Registry())
    if (!entry.second.expired()) ++n;
  return n;
}

std::shared_ptr<GlyphSet> GlyphSet::Acquire(const GlyphSetKey& requested) {
  GlyphSetKey key = requested;
  if (key.allowedDeviation < 0) key.allowedDeviation = 0;
  if (key.firstChar < 0 || key.lastChar > 255 || key.firstChar > key.lastChar)
    throw std::invalid_argument("glyph range must lie within 0..255");
  if (!(key.extrusion >= 0)) throw std::invalid_argument("glyph extrusion must not be negative");

  auto& registry = Registry();
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
  for (const auto& entry : registry)
    if (entry.first == key)
      if (auto set = entry.second.lock()) return set;

  std::shared_ptr<GlyphSet> set(new GlyphSet);
  Impl& d = *set->impl_;
  d.key = key;
  d.font = ChooseFont(key.fontName, key.bold, key.italic);
  if (FT_New_Face(Library(), d.font.file.c_str(), d.font.index, &d.face) != 0) {
    d.face = nullptr;
    throw std::runtime_error("the font file " + d.font.file + " for \"" + key.fontName + "\" cannot be read");
  }
  if (!FT_IS_SCALABLE(d.face) || d.face->units_per_EM == 0)
    throw std::runtime_error("the font " + d.font.file + " for \"" + key.fontName + "\" has no outlines");
  d.unitsPerEm = d.face->units_per_EM;
  d.listCount = key.lastChar - key.firstChar + 1;
  d.listBase = glGenLists(d.listCount);
  if (d.listBase == 0)
    throw std::runtime_error("no OpenGL display lists left for the glyphs of \"" + key.fontName + "\"");
  d.built.assign(d.listCount, false);
  registry.emplace_back(key, set);
  return set;
}

void GlyphSet::Abandon() {
  impl_->listBase = 0;
  impl_->listCount = 0;
  impl_->built.assign(impl_->built.size(), false);
  impl_->builtCount = 0;
  std::erase_if(Registry(), [this](const auto& entry) {
    const auto held = entry.second.lock();
    return !held || held.get() == this;
  });
}

void GlyphSet::Prepare(const std::string& bytes) const {
  GLint recording = 0;
  glGetIntegerv(GL_LIST_INDEX, &recording);
  // While a list is being recorded, or once the lists are gone, DrawText
  // emits what it needs directly.
  if (recording != 0 || impl_->listBase == 0) return;
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (impl_->InRange(byte)) impl_->BuildList(byte);
  }
}

void GlyphSet::DrawText(const std::string& bytes) const {
  GLint recording = 0;
  glGetIntegerv(GL_LIST_INDEX, &recording);
  Impl& d = *impl_;
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (!d.InRange(byte)) {
      glTranslatef(d.Info(byte).advance, 0, 0);  // outside the set: nothing drawn, but the space kept
      continue;
    }
    const int slot = byte - d.key.firstChar;
    if (!d.built[slot]) {
      if (recording != 0 || d.listBase == 0) {
        d.EmitGlyph(byte);
        continue;
      }
      d.BuildList(byte);
    }
    glCallList(d.listBase + slot);
  }
}

float GlyphSet::TextWidth(const std::string& bytes) const {
  // Summed in double: a long text should not collect one rounding per glyph.
  double width = 0;
  for (char ch : bytes) width += impl_->Info(static_cast<unsigned char>(ch)).advance;
  return static_cast<float>(width);
}

void GlyphSet::VerticalExtent(const std::string& bytes, float& bottom, float& top) const {
  bool any = false;
  bottom = top = 0;
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (!impl_->InRange(byte)) continue;
    const GlyphInfo& g = impl_->Info(byte);
    if (!g.hasOutline) continue;
    bottom = any ? std::min(bottom, g.yMin) : g.yMin;
    top = any ? std::max(top, g.yMax) : g.yMax;
    any = true;
  }
}

const std::string& GlyphSet::FontFile() const { return impl_->font.file; }
int GlyphSet::BuiltGlyphCount() const { return impl_->builtCount; }
const GlyphSetKey& GlyphSet::Key() const { return impl_->key; }

}  // namespace scene
