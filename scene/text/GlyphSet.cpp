#include "scene/text/GlyphSet.h"

#include <GL/gl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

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

// The sets alive now, shared by key. Only the thread that draws the scene
// acquires, draws and releases sets (their display lists belong to its
// context), so the cache takes no lock.
std::vector<std::pair<GlyphSetKey, std::weak_ptr<GlyphSet>>>& Registry() {
  static std::vector<std::pair<GlyphSetKey, std::weak_ptr<GlyphSet>>> registry;
  return registry;
}

}  // namespace

bool GlyphSetKey::operator==(const GlyphSetKey& o) const {
  return LowerCase(fontName) == LowerCase(o.fontName) && bold == o.bold && italic == o.italic &&
         extrusion == o.extrusion && allowedDeviation == o.allowedDeviation && firstChar == o.firstChar &&
         lastChar == o.lastChar && context == o.context;
}

struct GlyphSet::Impl {
  GlyphSetKey key;
  std::string fontFile;
  std::unique_ptr<GlyphOutlines> outlines;
  GLuint listBase = 0;
  int listCount = 0;
  std::vector<bool> built;  // per code of the range
  int builtCount = 0;

  ~Impl() {
    if (listBase != 0) glDeleteLists(listBase, listCount);
  }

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
  const FontChoice font = ChooseFont(key.fontName, key.bold, key.italic);
  d.fontFile = font.file;
  d.outlines = std::make_unique<GlyphOutlines>(font, key.fontName);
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
