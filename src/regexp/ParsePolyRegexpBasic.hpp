// The basic element-list dialect: the element-list dialect whose classes hold
// one run of members and no range, so that element types without an order
// serve. Covered by tests/regexp/PolyDialectTest.cpp.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "regexp/ParsePolyRegexp.hpp"

namespace vorn::regexp {

// The parser entry of the basic dialect: as mkAbstreeP, with a class body of
// element literals only ("[<1><2>]", "[^<1>]").
template <class E>
std::optional<ParsedRegexp<E>> mkAbstreePB(std::string_view pattern, const std::vector<UserMatcher<E>>& matchers,
                                           const std::vector<Assertion<E>>& assertions) {
  auto p = parsePolyPattern(pattern, matchers.size(), assertions.size(), true);
  if (!p) return std::nullopt;
  return detail::polyToPlan<E>(*p, matchers, assertions);
}

}  // namespace vorn::regexp
