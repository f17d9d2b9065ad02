// Character matchers, flags; tests: tests/regexp/EngineMatchersTest.cpp.
#include "regexp/Matchers.hpp"
