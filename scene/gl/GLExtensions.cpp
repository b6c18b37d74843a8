/*
 * Searches the extension list with strstr and accepts a hit only when a space or an end of the
 * list bounds it on both sides.
 */
#include "scene/gl/GLExtensions.h"

#include <cstring>

namespace scene {

bool HasExtension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const std::size_t len = std::strlen(name);
  for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += len) {
    // A prefix hit such as GL_EXT_foo inside GL_EXT_foo_bar fails endsWord, so the search goes on
    // past it.
    const bool startsWord = p == extensions || p[-1] == ' ';
    const bool endsWord = p[len] == ' ' || p[len] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace scene
