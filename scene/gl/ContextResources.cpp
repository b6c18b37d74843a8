/*
 * Keeps one process-wide table from each live context id to the names released in that context and
 * not yet deleted. ContextName adds to it through Release, and DeleteReleased empties an entry
 * with OpenGL calls while its context is current. Ids come from a counter that only grows, so an
 * id is never reused, and retiring an id drops its pending names without any OpenGL call.
 */
#include "scene/gl/ContextResources.h"

#include <unordered_map>

namespace scene {

namespace {

struct ReleasedNames {
  GLNameKind kind;
  GLuint first;
  GLsizei count;
};

// The live contexts, each with the names handed back to it and not deleted yet.
struct Contexts {
  std::uint64_t next = 1;
  std::unordered_map<std::uint64_t, std::vector<ReleasedNames>> open;
};

Contexts& TheContexts() {
  static Contexts* contexts = new Contexts;  // outlives every name holder, also at exit
  return *contexts;
}

}  // namespace

std::uint64_t ContextResources::NewContextId() {
  Contexts& c = TheContexts();
  const std::uint64_t id = c.next++;
  c.open.emplace(id, std::vector<ReleasedNames>{});
  return id;
}

void ContextResources::RetireContextId(std::uint64_t context) { TheContexts().open.erase(context); }

bool ContextResources::IsLive(std::uint64_t context) { return TheContexts().open.count(context) != 0; }

void ContextResources::Release(std::uint64_t context, GLNameKind kind, GLuint first, GLsizei count) {
  // Empty holders are skipped. So is an id with no entry, whether 0 or retired, which is how names
  // of an ended context are forgotten.
  if (first == 0 || count <= 0) return;
  auto it = TheContexts().open.find(context);
  if (it != TheContexts().open.end()) it->second.push_back({kind, first, count});
}

std::vector<GLuint> ContextResources::DeleteReleased(std::uint64_t context) {
  std::vector<GLuint> textures;
  auto it = TheContexts().open.find(context);
  if (it == TheContexts().open.end() || it->second.empty()) return textures;
  std::vector<ReleasedNames> released;
  // Swapped out first, so the context's entry is empty once the deletions are done.
  released.swap(it->second);
  for (const ReleasedNames& r : released) {
    if (r.kind == GLNameKind::DisplayList) {
      glDeleteLists(r.first, r.count);
    } else {
      glDeleteTextures(1, &r.first);
      textures.push_back(r.first);
    }
  }
  return textures;
}

std::size_t ContextResources::ReleasedCount(std::uint64_t context) {
  auto it = TheContexts().open.find(context);
  return it == TheContexts().open.end() ? 0 : it->second.size();
}

ContextName& ContextName::operator=(ContextName&& other) noexcept {
  if (this == &other) return *this;
  // Lets go of what this held before taking over the other's names. The other is then emptied, so
  // its destructor releases nothing.
  Release();
  kind_ = other.kind_;
  context_ = other.context_;
  first_ = other.first_;
  count_ = other.count_;
  other.first_ = 0;
  other.count_ = 0;
  other.context_ = 0;
  return *this;
}

void ContextName::Release() {
  ContextResources::Release(context_, kind_, first_, count_);
  first_ = 0;
  count_ = 0;
  context_ = 0;
}

}  // namespace scene
