// Counted-repetition actions are templated in HandleInterval.hpp.
// Tests: tests/regexp/EngineAutomatonTest.cpp.
#include "regexp/HandleInterval.hpp"
