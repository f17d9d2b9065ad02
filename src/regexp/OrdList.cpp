// Ordered sets are templates in OrdList.hpp; tests: tests/regexp/EngineContainersTest.cpp.
#include "regexp/OrdList.hpp"
