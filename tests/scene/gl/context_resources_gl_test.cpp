// Names that belong to a context: deleted there, at its next frame, after
// their owner let go, and never in another context or after their own ended.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

#include "scene/gl/ContextResources.h"
#include "scene/gl/DisplayListCache.h"
#include "scene/gl/RenderState.h"
#include "tests/support/OffscreenGL.h"

namespace {

using scene::ContextResources;
using scene::DisplayListCache;
using scene::RenderState;
using test_support::OffscreenGL;

// Records an empty list and returns its name (the first list of a fresh context is 1).
GLuint RecordOne(DisplayListCache& list, const RenderState& state) {
  EXPECT_TRUE(list.Record(state, [] {}));
  EXPECT_TRUE(list.Valid(state));
  GLint name = 0;
  for (GLuint id = 1; id < 64 && !name; ++id)
    if (glIsList(id)) name = static_cast<GLint>(id);
  return static_cast<GLuint>(name);
}

class ContextNames : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(first.ok() && second.ok()) << "no offscreen OpenGL"; }
  OffscreenGL first{16, 16};
  OffscreenGL second{16, 16};
};

// Both contexts give out the same list numbers: a list let go while the other
// context is current must not delete that context's list of the same number.
TEST_F(ContextNames, AListLetGoIsDeletedInItsOwnContextAtItsNextFrame) {
  first.MakeCurrent();
  RenderState firstState;
  auto list = std::make_unique<DisplayListCache>();
  const GLuint name = RecordOne(*list, firstState);
  ASSERT_NE(name, 0u);

  second.MakeCurrent();
  RenderState secondState;
  DisplayListCache other;
  ASSERT_EQ(RecordOne(other, secondState), name);
  list.reset();
  secondState.BeginFrame();
  EXPECT_TRUE(glIsList(name)) << "the other context's list of the same number";
  EXPECT_EQ(ContextResources::ReleasedCount(firstState.ContextId()), 1u);

  first.MakeCurrent();
  EXPECT_TRUE(glIsList(name)) << "not deleted before its context's next frame";
  firstState.BeginFrame();
  EXPECT_FALSE(glIsList(name));
  EXPECT_EQ(ContextResources::ReleasedCount(firstState.ContextId()), 0u);
  second.MakeCurrent();
  EXPECT_TRUE(other.Valid(secondState));
  EXPECT_TRUE(glIsList(name));
}

// A record given a new context: what the old one held is recorded
// afresh, and the old names are neither deleted nor handed back.
TEST_F(ContextNames, ListsOfAnEndedContextAreForgottenNotDeleted) {
  first.MakeCurrent();
  RenderState state;
  DisplayListCache list;
  const GLuint old = RecordOne(list, state);
  const std::uint64_t oldContext = state.ContextId();
  state.NewContext();
  EXPECT_FALSE(ContextResources::IsLive(oldContext));
  EXPECT_FALSE(list.Valid(state));

  ASSERT_TRUE(list.Record(state, [] {}));
  EXPECT_EQ(list.Recordings(), 2);
  EXPECT_TRUE(list.Valid(state));
  EXPECT_TRUE(glIsList(old)) << "the old context's name is left alone";
  EXPECT_EQ(ContextResources::ReleasedCount(oldContext), 0u);

  // Let go while its context lives: deleted there at the context's next
  // frame, never at once; after the context has ended only forgotten.
  DisplayListCache second;
  const std::uint64_t secondContext = state.ContextId();
  ASSERT_TRUE(second.Record(state, [] {}));
  list.Release();
  EXPECT_FALSE(list.Valid(state));
  EXPECT_EQ(ContextResources::ReleasedCount(secondContext), 1u);
  state.BeginFrame();
  EXPECT_EQ(ContextResources::ReleasedCount(secondContext), 0u);
  state.NewContext();
  second.Release();
  EXPECT_EQ(ContextResources::ReleasedCount(secondContext), 0u);
  GLint lists = 0;
  for (GLuint id = 1; id < 64; ++id) lists += glIsList(id) == GL_TRUE;
  EXPECT_EQ(lists, 2) << "the ended contexts' names remain";
  glDeleteLists(1, 64);
}

}  // namespace
