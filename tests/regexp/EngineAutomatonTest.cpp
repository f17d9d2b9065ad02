// Automaton construction with the actions of counted repetitions and
// named sub-expressions, shown as compact node dumps.
#include <gtest/gtest.h>

#include "EngineTestUtil.hpp"

using namespace vorn::regexp;
using namespace vorn::regexp::testutil;

namespace {

// "p: next | interval actions | sub-expression actions" per node.
std::vector<std::string> dumpNFA(const T& parsed, int* k = nullptr) {
  // augmentT numbers the tree's positions and returns the last number n, so the dump covers nodes
  // 1 to n, and makeNFA fills an automaton that initNFA sized to n.
  auto [t, n] = augmentT(parsed);
  // labels is how many labels makeNFA handed out. It is 0 for plain and named patterns and 2 where
  // two counted repetitions appear.
  auto [nfa, labels] = makeNFA(t, initNFA<char32_t>(n));
  // Passing no k skips reporting the labels, as most tests do.
  if (k) *k = labels;
  std::vector<std::string> out;
  for (int p = 1; p <= n; ++p) {
    const Node<char32_t>& x = nfa.at(p);
    // Each line starts with the node number and its next positions, for example "1:[2] |" for a
    // node whose only next is 2.
    std::string s = std::to_string(p) + ":" + setText(x.nexts) + " |";
    for (const auto& a : x.ints) s += " " + actionText(a) + ";";
    s += " |";
    // The sub-expression actions form the third field, after the second " |"; a node with none
    // ends in " |".
    for (const auto& a : x.ses) s += " " + subText(a) + ";";
    out.push_back(s);
  }
  return out;
}

using V = std::vector<std::string>;
// a|b is a body of two positions, 1 and 2, which keeps the counted-repetition dumps short.
T ab() { return mkAlt(ch('a'), ch('b')); }

}  // namespace

TEST(EngineAutomaton, Model) {
  // A one-node automaton holds only the final element; asking for node 2 throws FatalError rather
  // than reading past the end.
  NFA<char32_t> a = initNFA<char32_t>(1);
  EXPECT_EQ(a.size(), 1);
  EXPECT_TRUE(std::holds_alternative<NFAFinal>(a.at(1).elem));
  EXPECT_THROW(a.at(2), vorn::FatalError);
  // x* with an end marker gives two positions: x is 1 and the end is 2.
  auto [t, n] = augmentT(addEnd(mkStar(ch('x'))));
  auto [nfa, k] = makeNFA(t, initNFA<char32_t>(n));
  EXPECT_EQ(followNodes({}, nfa), OrdList{});
  EXPECT_EQ(followNodes({1, 2}, nfa), (OrdList{1, 2}));
}

TEST(EngineAutomaton, PlainExpressions) {
  int k = -1;
  // The end marker alone is one node that loops to itself, and it uses no labels.
  EXPECT_EQ(dumpNFA(mkEnd<char32_t>(), &k), (V{"1:[1] | |"}));
  EXPECT_EQ(k, 0);
  // In xy, positions run 1 to 2 to 3, and the end node 3 keeps itself as its next.
  EXPECT_EQ(dumpNFA(addEnd(mkCon(ch('x'), ch('y')))), (V{"1:[2] | |", "2:[3] | |", "3:[3] | |"}));
  EXPECT_EQ(dumpNFA(addEnd(mkStar(ch('x')))), (V{"1:[1,2] | |", "2:[2] | |"}));
  // A named group adds Add and End actions on its position but takes no label, so k stays 0.
  EXPECT_EQ(dumpNFA(addEnd(mkSub("n", ch('x'))), &k), (V{"1:[2] | | Add n; End n;", "2:[2] | |"}));
  EXPECT_EQ(k, 0);
}

TEST(EngineAutomaton, CountedRepetitions) {
  // The positions are a=1, b=2, c=3, end=4. IntEnd's first three numbers are label 1 and the
  // bounds 2 and 3. The lists are the body [1,2] to loop into and [3] to leave to. Node 3 resets
  // label 1.
  EXPECT_EQ(dumpNFA(addEnd(mkCon(mkMinMax(2, 3, ab()), ch('c')))),
            (V{"1:[1,2,3] | IntStart 1; IntEnd(1,2,3,[1,2],[3]); |",
               "2:[1,2,3] | IntStart 1; IntEnd(1,2,3,[1,2],[3]); |", "3:[4] | Reset 1; |", "4:[4] | |"}));
  EXPECT_EQ(dumpNFA(addEnd(mkCon(mkNg(mkMin(2, ab())), ch('c')))),
            (V{"1:[1,2,3] | IntStart 1; NGMinEnd(1,2,[1,2],[3]); |",
               "2:[1,2,3] | IntStart 1; NGMinEnd(1,2,[1,2],[3]); |", "3:[4] | Reset 1; |", "4:[4] | |"}));
  // With (ab*){2}c, only the body's first position a takes IntStart. Both body positions carry
  // IntContinue [2] for the inner star, and the loop list is [1] alone.
  EXPECT_EQ(dumpNFA(addEnd(mkCon(mkExact(2, mkCon(ch('a'), mkStar(ch('b')))), ch('c')))),
            (V{"1:[1,2,3] | IntStart 1; IntContinue [2]; IntEnd(1,2,2,[1],[3]); |",
               "2:[1,2,3] | IntContinue [2]; IntEnd(1,2,2,[1],[3]); |", "3:[4] | Reset 1; |", "4:[4] | |"}));
  int k = 0;
  // The inner {2} gets label 1 and the outer {1,3} gets label 2. Node c resets 1 and ends 2, and
  // the end node resets 2.
  EXPECT_EQ(dumpNFA(addEnd(mkMinMax(1, 3, mkCon(mkExact(2, ab()), ch('c')))), &k),
            (V{"1:[1,2,3] | IntStart 2; IntStart 1; IntEnd(1,2,2,[1,2],[3]); |",
               "2:[1,2,3] | IntStart 2; IntStart 1; IntEnd(1,2,2,[1,2],[3]); |",
               "3:[1,2,4] | Reset 1; IntEnd(2,1,3,[1,2],[4]); |", "4:[4] | Reset 2; |"}));
  EXPECT_EQ(k, 2);
  EXPECT_EQ(dumpNFA(addEnd(mkMinMax(2, 3, mkStar(ch('a'))))),
            (V{"1:[1,2] | IntStart 1; IntContinue [1]; IntEnd(1,2,3,[1],[2]); |", "2:[2] | Reset 1; |"}));
  // Starring the repetition only widens its exit list from [2] to [1,2].
  EXPECT_EQ(dumpNFA(addEnd(mkStar(mkMinMax(2, 3, mkStar(ch('a')))))),
            (V{"1:[1,2] | IntStart 1; IntContinue [1]; IntEnd(1,2,3,[1],[1,2]); |", "2:[2] | Reset 1; |"}));
  EXPECT_EQ(dumpNFA(addEnd(mkCon(mkStar(mkMinMax(2, 3, ab())), ch('c'))))[0],
            "1:[1,2,3] | IntStart 1; IntEnd(1,2,3,[1,2],[1,2,3]); |");
  // The lazy star dumps as two counted ends with labels 1 and 2 and three nodes, and the end node
  // resets both labels.
  EXPECT_EQ(dumpNFA(addEnd(mkNg(mkStar(ch('a')))), &k),
            (V{"1:[3] | IntStart 1; NGIntEnd(1,0,1,[1],[3]); |", "2:[2,3] | IntStart 2; NGMinEnd(2,0,[2],[3]); |",
               "3:[3] | Reset 2; Reset 1; |"}));
  EXPECT_EQ(k, 2);
}

TEST(EngineAutomaton, LabelsFollowPostOrder) {
  auto endAction = [](const V& v, std::size_t i) { return v[i]; };
  // Here the outer MIN repetition wraps the inner MINMAX. The inner one, finished first, gets
  // label 1.
  V nested = dumpNFA(addEnd(mkCounted(AbsKind::MIN, 2, 0, mkCon(mkCounted(AbsKind::MINMAX, 2, 3, ch('x')), ch('y')))));
  EXPECT_NE(endAction(nested, 0).find("IntEnd(1,"), std::string::npos);
  EXPECT_NE(endAction(nested, 1).find("MinEnd(2,"), std::string::npos);
  // With side-by-side repetitions, the left one gets label 1 and the right one gets label 2.
  V side = dumpNFA(addEnd(mkCon(mkCounted(AbsKind::MINMAX, 2, 3, ch('x')), mkCounted(AbsKind::MIN, 2, 0, ch('y')))));
  EXPECT_NE(side[0].find("IntEnd(1,"), std::string::npos);
  EXPECT_NE(side[1].find("MinEnd(2,"), std::string::npos);
  // Only the body's last position, y, carries IntEnd. Its loop list is the body's first position,
  // x=1.
  EXPECT_EQ(dumpNFA(addEnd(mkCounted(AbsKind::MINMAX, 2, 3, mkCon(ch('x'), ch('y')))))[1],
            "2:[1,3] | IntEnd(1,2,3,[1],[3]); |");
}

TEST(EngineAutomaton, SubExpressions) {
  // The positions are a=1, a=2, b=3, d=4, end=5. Every group position continues the open text into
  // the star body [2,3].
  EXPECT_EQ(dumpNFA(addEnd(mkCon(mkSub("x", mkCon(ch('a'), mkStar(ab()))), ch('d')))),
            (V{"1:[2,3,4] | | Add x; Continue [2,3]; End x;", "2:[2,3,4] | | Add x; Continue [2,3]; End x;",
               "3:[2,3,4] | | Add x; Continue [2,3]; End x;", "4:[5] | |", "5:[5] | |"}));
  EXPECT_EQ(dumpNFA(addEnd(mkSub("x", mkCon(mkSub("y", ch('a')), ch('b'))))),
            (V{"1:[2] | | Add x; Add y; End y;", "2:[3] | | Add x; End x;", "3:[3] | |"}));
  // A star outside the group opens and ends x on each pass, with no Continue.
  EXPECT_EQ(dumpNFA(addEnd(mkStar(mkSub("x", ch('a')))))[0], "1:[1,2] | | Add x; End x;");
  EXPECT_EQ(dumpNFA(addEnd(mkSub("x", mkStar(ch('a')))))[0], "1:[1,2] | | Add x; Continue [1]; End x;");
}

TEST(EngineAutomaton, Bookkeeping) {
  using IA = std::vector<IntervalAction>;
  const IA acts{IntStart{1}, IntEnd{1, 2, 3, {1}, {2}}};
  // The run applies the actions to a counter of label 1 at index 1 from targets {1,2}. It prints
  // each alternative's counter state and target set, in ranked order.
  auto run = [](const IA& a, Interval c1) {
    Counters c{Interval::nill(), c1};
    std::string out;
    for (const auto& [cs, p] : applyIntervalActions(a, c, {1, 2}).alts) {
      const Interval& x = cs[1];
      out += (x.kind == Interval::Kind::NILL ? std::string("NILL")
              : x.kind == Interval::Kind::OUT ? std::string("OUT")
                                              : "IN" + std::to_string(x.count)) +
             setText(p) + " ";
    }
    return out;
  };
  // From NILL, IntStart then IntEnd gives one alternative, IN 2 back to 1. From IN 2, both appear
  // at IN 3, loop first.
  EXPECT_EQ(run(acts, Interval::nill()), "IN2[1] ");
  EXPECT_EQ(run(acts, Interval::in(2)), "IN3[1] IN3[2] ");
  // The lazy end ranks leaving, [2], before looping, [1].
  EXPECT_EQ(run(IA{IntStart{1}, NGIntEnd{1, 2, 3, {1}, {2}}}, Interval::in(2)), "IN3[2] IN3[1] ");
  // At IN 3, only the exit remains, and the counter returns to NILL.
  EXPECT_EQ(run(acts, Interval::in(3)), "NILL[2] ");
  EXPECT_EQ(run(IA{MinEnd{1, 2, {1}, {2}}}, Interval::out()), "OUT[1] OUT[2] ");
  // IntStart leaves an OUT counter and the target set as they were.
  EXPECT_EQ(run(IA{IntStart{1}}, Interval::out()), "OUT[1,2] ");
  // IntContinue keeps the counter for target 5. Reset gives the original targets with a NILL
  // counter, and the lazy form swaps their order.
  EXPECT_EQ(run(IA{IntContinue{{5}}, Reset{1}}, Interval::in(4)), "IN4[5] NILL[1,2] ");
  EXPECT_EQ(run(IA{NGIntContinue{{5}}, Reset{1}}, Interval::in(4)), "NILL[1,2] IN4[5] ");
  EXPECT_EQ(run(IA{}, Interval::in(4)), "IN4[1,2] ");
  // IntEnd on a NILL or OUT counter does not throw. It reports the state in error.
  EXPECT_EQ(applyIntervalActions(IA{IntEnd{1, 1, 1, {1}, {2}}}, Counters(2), {1}).error, "NILL in IntEnd");
  EXPECT_EQ(applyIntervalActions(IA{IntEnd{1, 1, 1, {1}, {2}}}, Counters{Interval::nill(), Interval::out()}, {1}).error,
            "out in IntEnd");
  EXPECT_EQ(applyIntervalActions(IA{NGMinEnd{1, 1, {1}, {2}}}, Counters(2), {1}).error, "NILL in MinEnd");

  TextArena<char32_t> arena;
  const std::u32string in = U"aa";
  using SA = std::vector<SubexpAction>;
  const SA sa{NFASubAdd{"x"}, NFASubContinue{{1}}, NFASubEnd{"x"}};
  // From targets {1,2}, the first alternative continues to [1] with x open. The second leaves to
  // [2] with x ended.
  auto alts = applySubexpActions<char32_t>(sa, {}, in.data(), 1, {1, 2}, arena);
  ASSERT_EQ(alts.size(), 2u);
  EXPECT_TRUE(alts[0].first[0].second.open);
  EXPECT_EQ(alts[0].second, OrdList{1});
  EXPECT_FALSE(alts[1].first[0].second.open);
  EXPECT_EQ(alts[1].second, OrdList{2});
  // Continuing the open x over the next character grows it to 2, while the ended x starts afresh
  // at 1.
  auto grown = applySubexpActions<char32_t>(sa, alts[0].first, in.data() + 1, 1, {1, 2}, arena);
  EXPECT_EQ(grown[0].first[0].second.n, 2u);
  auto again = applySubexpActions<char32_t>(sa, alts[1].first, in.data() + 1, 1, {1, 2}, arena);
  EXPECT_EQ(again[0].first[0].second.n, 1u);
  // A Continue whose positions miss every target leaves an empty target set.
  EXPECT_EQ(applySubexpActions<char32_t>(SA{NFASubContinue{{7}}}, {}, in.data(), 1, {1}, arena)[0].second, OrdList{});
  // Ending a name never added records nothing.
  EXPECT_TRUE(applySubexpActions<char32_t>(SA{NFASubEnd{"z"}}, {}, in.data(), 1, {1}, arena)[0].first.empty());
}
