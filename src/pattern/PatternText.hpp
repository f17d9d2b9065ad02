// The pattern written in the query notation, laid out over lines, and the
// check that the written pattern reads back as the same pattern.
//
//   and[person{var=X}, city['Rome']]  at level 0, flag 0, suffix ""  ->
//     and(
//        person(X) ,
//        city('Rome')
//     )
//
// Texts stand between apostrophes so that they read back as texts; the
// variable of an element is written bare, inside its parentheses.
#pragma once

#include <string>
#include <vector>

#include "xml/XML.hpp"

namespace vorn::pattern {

// The display text of `tree` and everything below it: lines of 3 blanks per
// level, each ending with "\n"; `suffix` ends the last line. Only whether
// `flag` is 0 matters: at 0 an "and", "or" or "xor" node of two or more
// members is written under its name with commas; elsewhere it dissolves into
// the list around it, its members joined by " ,", " |" or " ?", and a
// member group of another operator stands in parentheses. Never throws.
std::string showFormattedTerm(int level, int flag, const xml::Tree& tree, const std::string& suffix);
// The trees at `level` and `flag`, each but the last followed by the
// separator of `op` (" ," for "and" and for any other name, " |" for "or",
// " ?" for "xor"). At a non-zero flag a member that is a group of two or
// more members of another operator is written in parentheses.
std::string showAux(int level, const std::vector<xml::Tree>& trees, const std::string& op, int flag);
// "$" before the name when an attribute is named "type".
std::string controlName(const std::string& name, const xml::Attributes& attributes);
// The sons an element with attributes is written with: without a "var"
// attribute its own sons; with one, a text per variable, first sons of its
// one son when that is an element without attributes, else standing before
// its sons (a shape that does not read back).
std::vector<xml::Tree> varFormat(const xml::Attributes& attributes, const std::vector<xml::Tree>& sons);

// Equality of patterns as the query parser builds them: names, texts, "var"
// values and shapes equal; the value of "type" and the order of the
// attributes do not count.
bool samePattern(const xml::Tree& a, const xml::Tree& b);
// True when the display text of `root`, without its layout, parses as the
// pattern of a query to a pattern equal to `root` (samePattern).
bool patternRoundTrips(const xml::Tree& root);

}  // namespace vorn::pattern
