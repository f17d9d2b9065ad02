// The basic element-list compile entry is a template (CompileREPB.hpp).
// Covered by tests/regexp/PolySearchTest.cpp.
#include "regexp/CompileREPB.hpp"
