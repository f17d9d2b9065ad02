// The automaton model is templated in NFADefs.hpp.
// Tests: tests/regexp/EngineAutomatonTest.cpp.
#include "regexp/NFADefs.hpp"
