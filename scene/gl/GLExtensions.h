#pragma once
// What a context offers, read from its GL_EXTENSIONS text.

namespace scene {

// Whether the space-separated extension list names the extension as a whole
// word (not as the prefix of a longer name). A null list names nothing.
bool HasExtension(const char* extensions, const char* name);

}  // namespace scene
