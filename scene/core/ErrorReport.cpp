/*
 * A single function-local reporter, empty until set, receives every message; while it is empty,
 * messages go to stderr, one per line.
 */
#include "scene/core/ErrorReport.h"

#include <cstdio>
#include <utility>

namespace scene {

namespace {

ErrorReporter& Current() {
  static ErrorReporter reporter;
  return reporter;
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) { return std::exchange(Current(), std::move(reporter)); }

void ReportError(const std::string& message) {
  if (const ErrorReporter& r = Current()) {
    r(message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace scene
