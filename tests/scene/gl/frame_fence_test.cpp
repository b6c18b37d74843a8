// Whether a context has fence objects, and a fence without them.
#include "scene/gl/FrameFence.h"

#include <gtest/gtest.h>

namespace scene {
namespace {

TEST(FrameFence, ContextsWithFences) {
  struct Case {
    const char* version;
    const char* extensions;
    bool fences;
  };
  const Case cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", "", true},
      {"3.2.0 NVIDIA", nullptr, true},
      {"10.0", nullptr, true},
      {"3.1 Mesa 22.3.6", "GL_ARB_multitexture GL_EXT_bgra", false},
      {"2.1 Mesa", "GL_ARB_multitexture GL_ARB_sync GL_EXT_bgra", true},
      {"2.1 Mesa", "GL_ARB_sync", true},
      {"2.1 Mesa", "GL_ARB_sync_objects GL_ARB_syncs", false},  // a word, not a prefix
      {"2.1 Mesa", "GL_XARB_sync GL_ARB_sync", true},
      {"1.1", "GL_NV_sync", false},
      {"OpenGL ES 3.2 Mesa", "", false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContextHasFences(c.version, c.extensions), c.fences)
        << (c.version ? c.version : "(none)") << " / " << (c.extensions ? c.extensions : "(none)");
}

TEST(FrameFence, UnavailableWithoutEntryPointsAndNeverWaits) {
  FrameFence fence;
  fence.Load(nullptr, "4.5", "");
  EXPECT_FALSE(fence.Available());
  // A context that has fences, but a resolver that finds one entry point missing.
  fence.Load([](const char*) -> void (*)() { return nullptr; }, "4.5", "");
  EXPECT_FALSE(fence.Available());
  fence.Insert();
  EXPECT_FALSE(fence.Pending());
  EXPECT_TRUE(fence.Signalled());
}

}  // namespace
}  // namespace scene
