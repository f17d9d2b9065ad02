// The compiler entry of the text dialect: pattern text to compiled
// expression. Covered by tests/regexp/SyntaxSearchTest.cpp.
//
// compileRegexpS is declared in RegexpEngine.hpp, beside the searches that call it.
#pragma once

#include <optional>
#include <string_view>

#include "regexp/AbsTreeDefs.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {

// The analysed tree of a pattern text (no flags, no user lists) without an
// automaton, for looking into what a pattern became (only tests call it);
// nothing when the text does not parse.
std::optional<Abstree<char32_t>> makeit(std::string_view pattern);

}  // namespace vorn::regexp
