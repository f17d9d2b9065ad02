// Position analysis is templated in AugmentTree.hpp.
// Tests: tests/regexp/EngineAnalysisTest.cpp.
#include "regexp/AugmentTree.hpp"
