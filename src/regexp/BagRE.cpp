// Multisets are templates in BagRE.hpp; tests: tests/regexp/EngineContainersTest.cpp.
#include "regexp/BagRE.hpp"
