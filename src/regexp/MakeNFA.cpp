// Automaton construction is templated in MakeNFA.hpp.
// Tests: tests/regexp/EngineAutomatonTest.cpp.
#include "regexp/MakeNFA.hpp"
