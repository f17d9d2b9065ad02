// FatalError: the fixed-message and unhandled-case errors. Tests: tests/platform/PlatformTest.cpp
#include "platform/FatalError.hpp"

namespace vorn {

FatalError::FatalError(std::string message)
    : std::runtime_error(message), text_(std::move(message)) {}

// The error keeps the raw "location|construct" text; only the flag set here makes report() split
// it.
FatalError FatalError::unhandled(std::string_view locationAndConstruct) {
  FatalError e{std::string(locationAndConstruct)};
  e.unhandled_ = true;
  return e;
}

std::string FatalError::report() const {
  if (!unhandled_) return text_;
  // The split is at the first bar, so "f.cpp:3|case x" reports as "f.cpp:3: Non-exhaustive
  // patterns in case x"; text without a bar is reported as it stands.
  const auto bar = text_.find('|');
  if (bar == std::string::npos) return text_;
  return text_.substr(0, bar) + ": Non-exhaustive patterns in " + text_.substr(bar + 1);
}

}  // namespace vorn
