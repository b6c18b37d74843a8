#include "scene/text/GlyphSet.h"

#include <GL/gl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "scene/gl/ContextResources.h"
#include "scene/text/FontMatch.h"
#include "scene/text/GlyphOutline.h"

namespace scene {

namespace {

// The caps go out as triangles, front then back, and each wall strip as one
// triangle strip through its stations' two vertices.
void EmitMesh(const GlyphMesh& mesh, float extrusion) {
  if (!mesh.front.empty()) {
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    for (size_t i = 0; i < mesh.front.size(); i += 2) glVertex3f(mesh.front[i], mesh.front[i + 1], 0);
    // A text without depth is a single face: a back face in the same plane would
    // only fight the front one for the depth buffer.
    if (extrusion > 0) {
      glNormal3f(0, 0, -1);
      for (size_t t = 0; t < mesh.front.size(); t += 6)
        for (int k = 2; k >= 0; --k) glVertex3f(mesh.front[t + 2 * k], mesh.front[t + 2 * k + 1], -extrusion);
    }
    glEnd();
  }
  if (!(extrusion > 0)) return;
  for (const std::vector<float>& strip : mesh.walls) {
    glBegin(GL_TRIANGLE_STRIP);
    for (size_t i = 0; i < strip.size(); i += 4) {
      glNormal3f(strip[i], strip[i + 1], 0);
      glVertex3f(strip[i + 2], strip[i + 3], -extrusion);
      glVertex3f(strip[i + 2], strip[i + 3], 0);
    }
    glEnd();
  }
}

struct CachedSet {
  GlyphSetKey key;
  std::uint64_t context;
  std::weak_ptr<GlyphSet> set;
};

// The sets alive now, shared by key within their context. Only the thread that
// draws the scene acquires, draws and releases sets, so the cache takes no lock.
std::vector<CachedSet>& Cache() {
  static std::vector<CachedSet> cache;
  return cache;
}

}  // namespace

bool GlyphSetKey::operator==(const GlyphSetKey& o) const {
  return LowerCase(fontName) == LowerCase(o.fontName) && bold == o.bold && italic == o.italic &&
         extrusion == o.extrusion && allowedDeviation == o.allowedDeviation && firstChar == o.firstChar &&
         lastChar == o.lastChar;
}

struct GlyphSet::Impl {
  GlyphSetKey key;
  std::string fontFile;
  std::unique_ptr<GlyphOutlines> outlines;
  ContextName lists;         // one display list per code of the range
  std::vector<bool> built;  // per code of the range
  int builtCount = 0;

  // The lists can be made and replayed: their context has not closed.
  bool ListsUsable() const { return lists && ContextResources::IsLive(lists.Context()); }

  const GlyphMetrics& Info(unsigned char byte) { return outlines->Metrics(byte); }

  GlyphMesh BuildMesh(unsigned char byte) { return outlines->Mesh(byte, key.allowedDeviation, key.extrusion > 0); }

  bool InRange(unsigned char byte) const { return byte >= key.firstChar && byte <= key.lastChar; }

  void EmitGlyph(unsigned char byte) {
    EmitMesh(BuildMesh(byte), key.extrusion);
    glTranslatef(Info(byte).advance, 0, 0);
  }

  void BuildList(unsigned char byte) {
    const int slot = byte - key.firstChar;
    if (built[slot]) return;
    GlyphMesh mesh = BuildMesh(byte);  // before recording: nothing but GL calls inside the list
    glNewList(lists.Name() + slot, GL_COMPILE);
    EmitMesh(mesh, key.extrusion);
    glTranslatef(Info(byte).advance, 0, 0);
    glEndList();
    built[slot] = true;
    ++builtCount;
  }
};

GlyphSet::GlyphSet() : impl_(new Impl) {}
GlyphSet::~GlyphSet() = default;

std::size_t GlyphSet::LiveSetCount() {
  std::size_t n = 0;
  for (const CachedSet& entry : Cache())
    if (!entry.set.expired()) ++n;
  return n;
}

std::shared_ptr<GlyphSet> GlyphSet::Acquire(const GlyphSetKey& requested, std::uint64_t context) {
  GlyphSetKey key = requested;
  if (key.allowedDeviation < 0) key.allowedDeviation = 0;
  if (key.firstChar < 0 || key.lastChar > 255 || key.firstChar > key.lastChar)
    throw std::invalid_argument("glyph range must lie within 0..255");
  if (!(key.extrusion >= 0)) throw std::invalid_argument("glyph extrusion must not be negative");

  auto& cache = Cache();
  std::erase_if(cache, [](const CachedSet& entry) { return entry.set.expired(); });
  for (const CachedSet& entry : cache)
    if (entry.context == context && entry.key == key)
      if (auto set = entry.set.lock()) return set;

  std::shared_ptr<GlyphSet> set(new GlyphSet);
  Impl& d = *set->impl_;
  d.key = key;
  const FontChoice font = ChooseFont(key.fontName, key.bold, key.italic);
  d.fontFile = font.file;
  d.outlines = std::make_unique<GlyphOutlines>(font, key.fontName);
  const int listCount = key.lastChar - key.firstChar + 1;
  const GLuint listBase = glGenLists(listCount);
  if (listBase == 0)
    throw std::runtime_error("no OpenGL display lists left for the glyphs of \"" + key.fontName + "\"");
  d.lists = ContextName(GLNameKind::DisplayList, context, listBase, listCount);
  d.built.assign(listCount, false);
  cache.push_back({key, context, set});
  return set;
}

bool GlyphSet::LivesIn(std::uint64_t context) const { return impl_->lists.LivesIn(context); }

void GlyphSet::Prepare(const std::string& bytes) const {
  GLint recording = 0;
  glGetIntegerv(GL_LIST_INDEX, &recording);
  // While a list is being recorded, or once the lists' context has closed,
  // DrawText emits what it needs directly.
  if (recording != 0 || !impl_->ListsUsable()) return;
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (impl_->InRange(byte)) impl_->BuildList(byte);
  }
}

void GlyphSet::DrawText(const std::string& bytes) const {
  GLint recording = 0;
  glGetIntegerv(GL_LIST_INDEX, &recording);
  Impl& d = *impl_;
  const bool listsUsable = d.ListsUsable();
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (!d.InRange(byte)) {
      glTranslatef(d.Info(byte).advance, 0, 0);  // outside the set: nothing drawn, but the space kept
      continue;
    }
    const int slot = byte - d.key.firstChar;
    if (!listsUsable || (!d.built[slot] && recording != 0)) {
      d.EmitGlyph(byte);  // no list to replay, and none can be made now
      continue;
    }
    if (!d.built[slot]) d.BuildList(byte);
    glCallList(d.lists.Name() + slot);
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
    const GlyphMetrics& g = impl_->Info(byte);
    if (!g.hasOutline) continue;
    bottom = any ? std::min(bottom, g.yMin) : g.yMin;
    top = any ? std::max(top, g.yMax) : g.yMax;
    any = true;
  }
}

const std::string& GlyphSet::FontFile() const { return impl_->fontFile; }
int GlyphSet::BuiltGlyphCount() const { return impl_->builtCount; }
const GlyphSetKey& GlyphSet::Key() const { return impl_->key; }

}  // namespace scene
