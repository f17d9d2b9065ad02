// The compiler entry of the text dialect: runs the grammar and hands an
// accepted tree to the automaton construction. Covered by
// tests/regexp/SyntaxSearchTest.cpp.
#include "regexp/CompileRES.hpp"

#include "platform/Text.hpp"
#include "regexp/ParseStringRegexp.hpp"

namespace vorn::regexp {

std::optional<CompiledRegexp<char32_t>> compileRegexpS(std::string_view expression,
                                                       const std::vector<MatcherFlag>& flags,
                                                       const std::vector<UserMatcher<char32_t>>& matchers,
                                                       const std::vector<Assertion<char32_t>>& assertions) {
  const std::u32string pattern = text::decode(expression);
  auto parsed = mkAbstreeS(pattern, matchers, assertions, flags);
  if (!parsed) return std::nullopt;
  // The pattern is accepted; an interval that cannot be built shows only
  // when the compiled expression is first used.
  if (parsed->failsToBuild()) return compileFailing<char32_t>("Invalid interval in Regular Expression");
  return compileAbstree<char32_t>(parsed->tree());
}

}  // namespace vorn::regexp
