// The basic element-list dialect is the shared element-list grammar with its
// class switch set (see ParsePolyRegexp.cpp); its entry is a template in the
// header. Covered by tests/regexp/PolyDialectTest.cpp.
#include "regexp/ParsePolyRegexpBasic.hpp"
