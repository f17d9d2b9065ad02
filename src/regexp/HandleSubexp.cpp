// Sub-expression actions are templated in HandleSubexp.hpp.
// Tests: tests/regexp/EngineAutomatonTest.cpp.
#include "regexp/HandleSubexp.hpp"
