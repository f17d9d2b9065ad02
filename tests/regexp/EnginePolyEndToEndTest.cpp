// Element-list searches and substitutions through the element-list front
// ends, over integers.
#include <gtest/gtest.h>

#include "regexp/CompileREP.hpp"
#include "regexp/CompileREPB.hpp"
#include "regexp/RegexpEngine.hpp"

using namespace vorn::regexp;

TEST(EnginePolyEndToEnd, SearchesAndSubstitutions) {
  const std::vector<MatcherFlag> g{MatcherFlag::Global_Match};
  // "<1>" is a pattern over int elements. The before, match and after readers return element
  // vectors.
  auto r = searchP<int>("<1>", {0, 1, 2});
  ASSERT_TRUE(matchedAny(r));
  EXPECT_EQ(beforeMatch(r), std::vector<int>{0});
  EXPECT_EQ(wholeMatch(r), std::vector<int>{1});
  EXPECT_EQ(afterMatch(r), std::vector<int>{2});
  // An empty pattern matches an empty run at the start of {4}.
  auto e = searchP<int>("", {4});
  ASSERT_TRUE(matchedAny(e));
  EXPECT_TRUE(wholeMatch(e).empty());
  EXPECT_TRUE(matchedAny(searchBasicP<int>("<2>", {}, {}, {1, 2})));
  EXPECT_EQ(substP<int>("<1>", "<7>", g, {1, 2, 1}), (std::vector<int>{7, 2, 7}));
  // The expectation shows "x <7> y" giving the same result as "<7>".
  EXPECT_EQ(substP<int>("<1>", "x <7> y", g, {1, 2, 1}), (std::vector<int>{7, 2, 7}));
  EXPECT_EQ(substP<int>("<1>", "", g, {1, 2, 1}), (std::vector<int>{2}));
  // With ${m} written twice, each 1 becomes 1,1, as the expected vector shows.
  EXPECT_EQ(substP<int>("<1>", "${m}${m}", g, {1, 2, 1}), (std::vector<int>{1, 1, 2, 1, 1}));
}
