// The label counter is templated in ConstructorMonad.hpp.
// Tests: tests/regexp/EngineAnalysisTest.cpp.
#include "regexp/ConstructorMonad.hpp"
