#pragma once
// The OpenGL contexts the scene draws in, and the texture and display-list
// names that belong to each of them.
//
// A context is known by an id from NewContextId() until RetireContextId():
// a ContextIdentity holds one for as long as its context lives (the state
// record keeps the identity of the context it describes, so a context id is
// the record's ContextId()). A name lives in the context it was made in and
// means nothing in any other one.
//
// Whoever owns a name holds a ContextName. When the owner lets go, the name
// is handed back to its context, because an owner cannot know whether its
// context is current at that moment; it is deleted the next time that context
// is current and its record asks for it (RenderState::DeleteReleasedNames, at
// the start of every frame). Names of a context that has ended died with it:
// they are forgotten without any OpenGL call, since the same numbers may name
// something else in the context that follows.
//
// Main thread only, like the rest of the scene: nothing here is locked.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scene {

enum class GLNameKind { Texture, DisplayList };

class ContextResources {
 public:
  // A new context's id: never 0, never given twice in a process.
  static std::uint64_t NewContextId();
  // The context has ended (or is to be treated as new): its names are gone
  // with it and forgotten, nothing is deleted.
  static void RetireContextId(std::uint64_t context);
  // The id names a context that has not ended.
  static bool IsLive(std::uint64_t context);

  // The names [first, first + count) of that kind are no longer used; they are
  // deleted at the next DeleteReleased in their context, or forgotten if it
  // ends first (or has ended already).
  static void Release(std::uint64_t context, GLNameKind kind, GLuint first, GLsizei count = 1);
  // Deletes the names released in the context, which is current now, and
  // returns the texture names among them (so the state record can forget a
  // deleted texture that was bound).
  static std::vector<GLuint> DeleteReleased(std::uint64_t context);
  // Names released in the context and not deleted yet (each run of display
  // lists counts once), for tests.
  static std::size_t ReleasedCount(std::uint64_t context);
};

// The id of one context for as long as it lives: handed out on construction,
// retired on destruction or renewal.
class ContextIdentity {
 public:
  ContextIdentity() : id_(ContextResources::NewContextId()) {}
  ~ContextIdentity() { ContextResources::RetireContextId(id_); }
  ContextIdentity(const ContextIdentity&) = delete;
  ContextIdentity& operator=(const ContextIdentity&) = delete;

  std::uint64_t Id() const { return id_; }
  // The context has ended and another takes its place: a new id.
  void Renew() {
    ContextResources::RetireContextId(id_);
    id_ = ContextResources::NewContextId();
  }

 private:
  std::uint64_t id_;
};

// One texture name, or a run of display-list names, made in one context and
// owned by the holder. Moves; never copies. Letting go (destruction,
// assignment, Release) hands the names back to their context.
class ContextName {
 public:
  ContextName() = default;
  // Takes charge of names just made in the context (current now).
  ContextName(GLNameKind kind, std::uint64_t context, GLuint first, GLsizei count = 1)
      : kind_(kind), context_(context), first_(first), count_(count) {}
  ~ContextName() { Release(); }
  ContextName(ContextName&& other) noexcept { *this = static_cast<ContextName&&>(other); }
  ContextName& operator=(ContextName&& other) noexcept;
  ContextName(const ContextName&) = delete;
  ContextName& operator=(const ContextName&) = delete;

  // The first name, 0 when empty. Meaningful only while LivesIn its context.
  GLuint Name() const { return first_; }
  std::uint64_t Context() const { return context_; }
  explicit operator bool() const { return first_ != 0; }
  // Holds names made in that context, and the context has not ended.
  bool LivesIn(std::uint64_t context) const {
    return first_ != 0 && context_ == context && ContextResources::IsLive(context);
  }

  // Hands the names back to their context (see ContextResources::Release) and
  // leaves this empty. This is the only way a name is let go: the owner never
  // deletes it itself, since it cannot know which context is current.
  void Release();

 private:
  GLNameKind kind_ = GLNameKind::Texture;
  std::uint64_t context_ = 0;
  GLuint first_ = 0;
  GLsizei count_ = 0;
};

}  // namespace scene
