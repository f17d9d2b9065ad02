// Association maps are templates in FiniteMap.hpp; tests: tests/regexp/EngineContainersTest.cpp.
#include "regexp/FiniteMap.hpp"
