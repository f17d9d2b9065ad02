// Position analysis, the label counter and start anchoring.
#include <gtest/gtest.h>

#include "EngineTestUtil.hpp"
#include "regexp/AugmentTree.hpp"
#include "regexp/IsPrefix.hpp"

using namespace vorn::regexp;
using namespace vorn::regexp::testutil;

namespace {
// Each entry prints as position, colon, the following positions run together, then a space; for
// example "1:12 ".
std::string sets(const FollowSets& fs) {
  std::string out;
  for (const auto& [p, s] : fs) {
    out += std::to_string(p) + ":";
    for (int q : s) out += std::to_string(q);
    out += " ";
  }
  return out;
}
// A bag goes through bagREToList and back before printing, each member as position "x" count, so
// "1:2x1 " is position 2 once.
std::string bags(const FollowBags& fs) {
  std::string out;
  for (const auto& [p, b] : fs) {
    out += std::to_string(p) + ":";
    for (auto [q, n] : listToBagRE(bagREToList(b))) out += std::to_string(q) + "x" + std::to_string(n);
    out += " ";
  }
  return out;
}
}  // namespace

TEST(EngineAnalysis, RecordsOfSmallTrees) {
  struct Case {
    T tree;
    int n;
    OrdList first, last;
    bool nullable;
    std::string follow, followNoInt;
  } cases[] = {
      {addEnd(ch('a')), 2, {1}, {2}, false, "1:2 ", "1:2x1 "},
      {mkEnd<char32_t>(), 1, {1}, {1}, false, "", ""},
      {addEnd(mkStar(ch('a'))), 2, {1, 2}, {2}, false, "1:12 ", "1:1x12x1 "},
      {addEnd(mkMinMax(1, 2, ch('a'))), 2, {1}, {2}, false, "1:12 ", "1:2x1 "},
      {addEnd(mkCon(ch('a'), mkOpt(ch('b')))), 3, {1}, {3}, false, "1:23 2:3 ", "1:2x13x1 2:3x1 "},
      {addEnd(mkAlt(ch('a'), ch('b'))), 3, {1, 2}, {3}, false, "1:3 2:3 ", "1:3x1 2:3x1 "},
      {mkStar(mkStar(ch('a'))), 1, {1}, {1}, true, "1:1 ", "1:1x2 "},
      {mkCounted(AbsKind::NGMIN, 0, 0, ch('a')), 1, {1}, {1}, true, "1:1 ", ""},
      {mkCounted(AbsKind::NGMINMAX, 0, 1, ch('a')), 1, {1}, {1}, true, "", ""},
      {mkCounted(AbsKind::MINMAX, 0, 3, ch('a')), 1, {1}, {1}, true, "1:1 ", ""},
  };
  // augmentT numbers the leaves and returns how many it used; each case then checks first, last,
  // nullable and both follow forms.
  for (const auto& c : cases) {
    auto [t, n] = augmentT(c.tree);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(firstPos(t), c.first);
    EXPECT_EQ(lastPos(t), c.last);
    EXPECT_EQ(isNullable(t), c.nullable);
    EXPECT_EQ(sets(followInfo(t)), c.follow);
    EXPECT_EQ(bags(followInfoNoInt(t)), c.followNoInt);
  }
}

// Inner nodes carry no label; leaves are numbered left to right, a as 1, b under the star as 2, c
// as 3.
TEST(EngineAnalysis, InnerNodesAndLabels) {
  auto [t, n] = augmentT(mkCon(mkAlt(ch('a'), mkStar(ch('b'))), ch('c')));
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(getLbl(t).has_value());
  EXPECT_EQ(getLbl(left(left(t))), 1);
  EXPECT_EQ(getLbl(child(right(left(t)))), 2);
  EXPECT_EQ(getLbl(right(t)), 3);
  EXPECT_EQ(lastPos(left(t)), (OrdList{1, 2}));
  EXPECT_EQ(children(t), (OrdList{1, 2, 3}));
  auto [s, m] = augmentT(mkSub("x", ch('a')));
  EXPECT_FALSE(getLbl(s).has_value());
  EXPECT_EQ(getLbl(child(s)), 1);
  EXPECT_EQ(followsWithoutInt({1}, augmentT(mkStar(mkStar(ch('a')))).first), (FollowSets{{1, {1}}}));
  EXPECT_TRUE(follows({}, t).empty());
  // Position 3 is the last leaf here and followPos for it throws a FatalError.
  EXPECT_THROW(followPos(3, t), vorn::FatalError);
}

// Starting at 1, two labels are drawn as 1 and 2, giving 1*10+2=12; the second member is 2 after
// two labels and 0 after none.
TEST(EngineAnalysis, LabelCounter) {
  auto two = thenLbl(getNewLbl(), [](long long a) {
    return thenLbl(getNewLbl(), [a](long long b) { return returnLbl(a * 10 + b); });
  });
  EXPECT_EQ(initLbl(two, 1), (std::pair<long long, long long>{12, 2}));
  EXPECT_EQ(initLbl(returnLbl(7), 1), (std::pair<int, long long>{7, 0}));
}

// A concatenation is anchored by its left side and a star by its body; an alternation needs both
// sides anchored, while an anchor after other text does not count.
TEST(EngineAnalysis, StartAnchoring) {
  T a = justPrefix(ch('a'));
  EXPECT_TRUE(isPrefix(mkCon(a, ch('b'))));
  EXPECT_TRUE(isPrefix(mkStar(a)));
  EXPECT_FALSE(isPrefix(mkAlt(a, ch('b'))));
  EXPECT_TRUE(isPrefix(mkAlt(a, a)));
  EXPECT_FALSE(isPrefix(mkCon(ch('b'), a)));
  // A backreference ahead of the anchor throws, yet with an unanchored left side the alternation
  // is false before the right is looked at.
  EXPECT_THROW(isPrefix(mkCon(bref("x"), a)), vorn::FatalError);
  EXPECT_FALSE(isPrefix(mkAlt(ch('b'), bref("x"))));  // the right side is not asked
}
