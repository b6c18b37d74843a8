#pragma once
// Where the scene reports a failure that it survives (a picture that cannot
// be read or decoded: its object is drawn untextured and drawing goes on).
// Until the application connects a reporter the messages go to stderr.
#include <functional>
#include <string>

namespace scene {

using ErrorReporter = std::function<void(const std::string& message)>;

// Replaces the reporter; an empty function restores the stderr default.
// Returns the previous one, so a test can put it back.
ErrorReporter SetErrorReporter(ErrorReporter reporter);
// Hands one message to the current reporter. Main thread only.
void ReportError(const std::string& message);

}  // namespace scene
