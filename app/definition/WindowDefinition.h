#pragma once
// The window definition (app/Unit1.dfm) compiled into the program, which reads
// no files: the window is built from it, and the tests and benchmarks load the
// program's own scene from the same text.
#include <string_view>

namespace app {

extern const std::string_view kWindowDefinitionText;

}  // namespace app
