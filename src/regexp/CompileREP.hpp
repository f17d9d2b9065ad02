// The compile entry of the element-list dialect with ranges; include this
// header where searchP, searchExtP, substP or substExtP are used. Covered by
// tests/regexp/PolySearchTest.cpp.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "regexp/MakeNFA.hpp"
#include "regexp/ParsePolyRegexp.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {

namespace detail {
// The compiled form of an accepted element-list pattern. The flags play no
// part, and the start-anchored flag is false for every pattern: a search
// always goes on one element further after a failed attempt.
template <class E>
CompiledRegexp<E> compilePoly(const ParsedRegexp<E>& parsed) {
  if (parsed.failsToBuild()) return compileFailing<E>("Invalid interval in Regular Expression");
  CompiledRegexp<E> c = compileAbstree<E>(parsed.tree());
  c.anchored = std::make_shared<const Lazy<bool>>(Lazy<bool>::ready(false));
  return c;
}
}  // namespace detail

template <class E>
std::optional<CompiledRegexp<E>> compileRegexpP(std::string_view expression, const std::vector<MatcherFlag>&,
                                                const std::vector<UserMatcher<E>>& matchers,
                                                const std::vector<Assertion<E>>& assertions) {
  auto parsed = mkAbstreeP<E>(expression, matchers, assertions);
  if (!parsed) return std::nullopt;
  return detail::compilePoly<E>(*parsed);
}

}  // namespace vorn::regexp
