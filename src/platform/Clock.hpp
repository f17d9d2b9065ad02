// The wall clock, for the elapsed-time line of the console runner.
#pragma once

#include <chrono>

namespace vorn::platform {

using Clock = std::chrono::steady_clock;
inline Clock::time_point now() { return Clock::now(); }
// Seconds between two instants, as a floating-point number.
inline double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace vorn::platform
