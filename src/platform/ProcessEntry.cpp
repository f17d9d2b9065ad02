// Process entry and fatal-error report. Tests: tests/platform/PlatformTest.cpp
#include "platform/ProcessEntry.hpp"

#include <cstdio>
#include <iostream>
#include <new>
#include <string_view>

#include "platform/FatalError.hpp"

namespace vorn::platform {

int runProcess(const char* argv0, const std::function<int()>& body) {
  return runProcess(argv0, body, std::cerr);
}

int runProcess(const char* argv0, const std::function<int()>& body, std::ostream& err) {
  auto report = [&](std::string_view message) {
    std::cout.flush();
    std::fflush(stdout);
    std::string_view name = argv0 ? argv0 : "vorn";
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    err << name << ": " << message << '\n';
    err.flush();
    return 1;
  };
  try {
    return body();
  } catch (const FatalError& e) {
    return report(e.report());
  } catch (const std::bad_alloc&) {
    // A query whose answers combine without bound can outgrow memory; end
    // the run with a report instead of an abort.
    return report("out of memory");
  }
}

}  // namespace vorn::platform
