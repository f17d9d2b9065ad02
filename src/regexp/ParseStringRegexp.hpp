// Grammar of the text dialect of regular expressions: pattern text to syntax
// tree. Covered by tests/regexp/SyntaxGrammarTest.cpp and
// tests/regexp/SyntaxSearchTest.cpp.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "regexp/Matchers.hpp"
#include "regexp/Parsers.hpp"

namespace vorn::regexp {

// A test on one character: class escapes, literal characters and bracket
// expressions all become one.
using CharPred = std::function<bool(char32_t)>;

// The predicate of a literal character under a case value: under
// Case_Insensitive a lower-case c also accepts its upper-case form and an
// upper-case c its lower-case form (the lower-case test is made first).
CharPred handlecase(MatcherFlag caseValue, char32_t c);

// Case-sensitive range test: low <= x <= high by code.
bool inrange(std::pair<char32_t, char32_t> range, char32_t x);

// Case-insensitive range predicate: the range's shape is classified once.
CharPred inrangenocase(std::pair<char32_t, char32_t> range);

// Union of two predicates, p asked first.
bool orpred(const CharPred& p, const CharPred& q, char32_t x);

// The predicate of a bracket expression: the union of its items, negated when
// the marker "^" was given.
CharPred handleclass(bool negated, std::vector<CharPred> items);

// A character run of a bracket expression: membership, comparing upper-case
// forms under Case_Insensitive.
CharPred handleelems(MatcherFlag caseValue, std::vector<char32_t> chars);

// A range run of a bracket expression: the union of its ranges in order.
CharPred handlerange(MatcherFlag caseValue, std::vector<std::pair<char32_t, char32_t>> ranges);

// The parse of a pattern text: nothing when the text is not a pattern as a
// whole, else the accepted parse. Acceptance is decided by the parse alone;
// the tree (CON of the expression and END, or END alone for the empty text)
// is built by ParsedRegexp::tree(), which is where the one error of the
// dialect, "Invalid interval in Regular Expression", is raised.
std::optional<ParsedRegexp<char32_t>> mkAbstreeS(std::u32string_view pattern,
                                                 std::span<const UserMatcher<char32_t>> matchers,
                                                 std::span<const Assertion<char32_t>> assertions,
                                                 const std::vector<MatcherFlag>& flags);

// Nesting depth of groups beyond which a pattern is rejected rather than
// parsed, so that parsing never exhausts the stack.
inline constexpr int kMaxGroupNesting = 100;

}  // namespace vorn::regexp
