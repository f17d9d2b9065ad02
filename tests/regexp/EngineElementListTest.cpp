// Searches and substitutions over element lists. The element-list front
// ends are stood in for by a tiny compiler of element sequences "<n><m>..."
// over an element type of this test only.
#include <gtest/gtest.h>

#include <string>

#include "regexp/RegexpEngine.hpp"

namespace {
// Only v decides equality, so matches compare element values alone.
struct El {
  int v;
  bool operator==(const El& o) const { return v == o.v; }
};
}  // namespace

namespace vorn::regexp {

template <>
struct ElementReader<El> {
  // The element text between the angle brackets is read as one integer.
  static El read(std::string_view t) { return El{static_cast<int>(detail::readInteger(t))}; }
};

// "<n>..." only: each element an equality test; anything else does not parse.
template <>
std::optional<CompiledRegexp<El>> compileRegexpP<El>(std::string_view expression, const std::vector<MatcherFlag>&,
                                                    const std::vector<UserMatcher<El>>&,
                                                    const std::vector<Assertion<El>>&) {
  // An empty expression compiles to the end marker alone, which matches the empty list at the
  // start.
  if (expression.empty()) return compileAbstree(mkEnd<El>());
  std::optional<Abstree<El>> t;
  std::size_t i = 0;
  while (i < expression.size()) {
    // Any character other than "<" where an element should begin makes the whole expression fail
    // to parse.
    if (expression[i] != '<') return std::nullopt;
    const std::size_t j = expression.find('>', i);
    if (j == std::string_view::npos) return std::nullopt;
    const El e = readElement<El>(expression.substr(i + 1, j - i - 1));
    // e is captured by value, so each leaf tests equality with its own element.
    Abstree<El> leaf = mkEl<El>(matchEls<El>([e](const El& x) { return x == e; }));
    // Leaves are joined left to right, so "<1><2>" matches 1 followed by 2.
    t = t ? mkCon(*t, leaf) : leaf;
    i = j + 1;
  }
  // t is set here, because the expression is not empty and each pass either returned or set t.
  return compileAbstree(addEnd(*t));
}

template <>
std::optional<CompiledRegexp<El>> compileRegexpPB<El>(std::string_view expression,
                                                     const std::vector<MatcherFlag>& flags,
                                                     const std::vector<UserMatcher<El>>& m,
                                                     const std::vector<Assertion<El>>& a) {
  // The basic form parses exactly as the plain one.
  return compileRegexpP<El>(expression, flags, m, a);
}

}  // namespace vorn::regexp

using namespace vorn::regexp;

namespace {
std::vector<El> els(std::initializer_list<int> xs) {
  std::vector<El> out;
  for (int x : xs) out.push_back(El{x});
  return out;
}
std::vector<int> ints(const std::vector<El>& v) {
  std::vector<int> out;
  for (const El& e : v) out.push_back(e.v);
  return out;
}
}  // namespace

TEST(EngineElementList, Searches) {
  // With the match at the single 1, the element before it is 0 and the element after it is 2.
  auto r = searchP<El>("<1>", els({0, 1, 2}));
  ASSERT_TRUE(matchedAny(r));
  EXPECT_EQ(ints(beforeMatch(r)), (std::vector<int>{0}));
  EXPECT_EQ(ints(wholeMatch(r)), (std::vector<int>{1}));
  EXPECT_EQ(ints(afterMatch(r)), (std::vector<int>{2}));
  auto e = searchP<El>("", els({5, 6}));
  ASSERT_TRUE(matchedAny(e));
  EXPECT_TRUE(wholeMatch(e).empty());
  EXPECT_EQ(ints(afterMatch(e)), (std::vector<int>{5, 6}));
  EXPECT_FALSE(matchedAny(searchP<El>("<3>", els({0, 1}))));
  // No match is still a legal pattern. An unclosed "<3" is not.
  EXPECT_TRUE(legalRegexp(searchP<El>("<3>", els({0, 1}))));
  EXPECT_FALSE(legalRegexp(searchBasicP<El>("<3", {}, {}, els({3}))));
}

TEST(EngineElementList, Substitution) {
  const std::vector<MatcherFlag> g{MatcherFlag::Global_Match};
  EXPECT_EQ(ints(substP<El>("<1>", "<7>", g, els({1, 2, 1}))), (std::vector<int>{7, 2, 7}));
  EXPECT_EQ(ints(substP<El>("<1>", "<7>", {}, els({1, 2, 1}))), (std::vector<int>{7, 2, 1}));
  // Template text outside "<...>" is ignored, so only 7 is inserted.
  EXPECT_EQ(ints(substP<El>("<1>", "x <7> y", g, els({1, 2, 1}))), (std::vector<int>{7, 2, 7}));
  EXPECT_EQ(ints(substP<El>("<1>", "", g, els({1, 2, 1}))), (std::vector<int>{2}));
  EXPECT_EQ(ints(substP<El>("<1>", "no elements", g, els({1, 2, 1}))), (std::vector<int>{2}));
  EXPECT_EQ(ints(substP<El>("<1>", "${m}${m}", g, els({1, 2, 1}))), (std::vector<int>{1, 1, 2, 1, 1}));
  // m_after_ is {3} and m_before_ is {1}, so 2 becomes 3,9,1 and the result is 1,3,9,1,3.
  EXPECT_EQ(ints(substP<El>("<2>", "${m_after_}<9>${m_before_}", {}, els({1, 2, 3}))),
            (std::vector<int>{1, 3, 9, 1, 3}));
  // A pattern that does not parse leaves the list unchanged.
  EXPECT_EQ(ints(substP<El>("<1", "<7>", g, els({1, 2}))), (std::vector<int>{1, 2}));
  // A "<" whose text holds a backslash begins no element; "<<4>" reads "<4".
  EXPECT_EQ(ints(substP<El>("<2>", "<\\5><6>", {}, els({2}))), (std::vector<int>{6}));
  EXPECT_THROW(substP<El>("<2>", "<<4>", {}, els({2})), vorn::FatalError);
}
