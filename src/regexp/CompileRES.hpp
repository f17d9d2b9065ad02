// The compiler entry of the text dialect: pattern text to compiled
// expression. Covered by tests/regexp/SyntaxSearchTest.cpp.
//
// compileRegexpS is declared in Regexp.hpp, beside the searches that call it.
#pragma once

#include <optional>
#include <string_view>

#include "regexp/AbsTreeDefs.hpp"
#include "regexp/Regexp.hpp"

namespace vorn::regexp {

}  // namespace vorn::regexp
