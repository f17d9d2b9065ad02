// The compile entry of the basic element-list dialect; include this header
// where searchBasicP is used. Covered by tests/regexp/PolySearchTest.cpp.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "regexp/CompileREP.hpp"
#include "regexp/ParsePolyRegexpBasic.hpp"

namespace vorn::regexp {

template <class E>
std::optional<CompiledRegexp<E>> compileRegexpPB(std::string_view expression, const std::vector<MatcherFlag>&,
                                                 const std::vector<UserMatcher<E>>& matchers,
                                                 const std::vector<Assertion<E>>& assertions) {
  auto parsed = mkAbstreePB<E>(expression, matchers, assertions);
  if (!parsed) return std::nullopt;
  return detail::compilePoly<E>(*parsed);
}

}  // namespace vorn::regexp
