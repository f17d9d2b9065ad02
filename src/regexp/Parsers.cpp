// Parser combinators: header-only templates (see Parsers.hpp); this unit only
// checks that the header stands on its own. Covered by
// tests/regexp/SyntaxParsersTest.cpp.
#include "regexp/Parsers.hpp"
