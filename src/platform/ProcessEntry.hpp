// The process entry shared by the programs: runs a body and reports a
// FatalError the way the system reports an error that ends the program.
#pragma once

#include <functional>
#include <iosfwd>

namespace vorn::platform {

// Runs body(). On FatalError it flushes standard output, writes the
// program's base name (from argv0), ": " and the error's report and a line
// feed to err, and returns 1. Otherwise returns what body returned.
int runProcess(const char* argv0, const std::function<int()>& body);
int runProcess(const char* argv0, const std::function<int()>& body, std::ostream& err);

}  // namespace vorn::platform
