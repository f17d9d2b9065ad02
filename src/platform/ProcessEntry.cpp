// Process entry and fatal-error report. Tests: tests/platform/PlatformTest.cpp
#include "platform/ProcessEntry.hpp"

#include <cstdio>
#include <iostream>
#include <string_view>

#include "platform/FatalError.hpp"

namespace vorn::platform {

int runProcess(const char* argv0, const std::function<int()>& body) {
  return runProcess(argv0, body, std::cerr);
}

int runProcess(const char* argv0, const std::function<int()>& body, std::ostream& err) {
  try {
    return body();
  } catch (const FatalError& e) {
    std::cout.flush();
    std::fflush(stdout);
    std::string_view name = argv0 ? argv0 : "vorn";
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    err << name << ": " << e.report() << '\n';
    err.flush();
    return 1;
  }
}

}  // namespace vorn::platform
