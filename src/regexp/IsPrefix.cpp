// Start anchoring is templated in IsPrefix.hpp.
// Tests: tests/regexp/EngineAnalysisTest.cpp.
#include "regexp/IsPrefix.hpp"
