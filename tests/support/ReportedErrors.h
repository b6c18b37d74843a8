#pragma once
// Collects what the scene reports (scene::ReportError) while it lives, and
// puts the previous reporter back when it goes.
#include <string>
#include <vector>

#include "scene/core/ErrorReport.h"

namespace test_support {

class ReportedErrors {
 public:
  ReportedErrors() {
    previous_ = scene::SetErrorReporter([this](const std::string& m) { messages.push_back(m); });
  }
  ~ReportedErrors() { scene::SetErrorReporter(previous_); }
  ReportedErrors(const ReportedErrors&) = delete;
  ReportedErrors& operator=(const ReportedErrors&) = delete;

  std::vector<std::string> messages;

 private:
  scene::ErrorReporter previous_;
};

}  // namespace test_support
