// The element-list compile entry is a template (CompileREP.hpp). Covered by
// tests/regexp/PolySearchTest.cpp.
#include "regexp/CompileREP.hpp"
