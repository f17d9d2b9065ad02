// Tests of the cost combinators: orderings and run selections, the folds of
// "and", "or" and "xor" nodes, and the pattern-root combinators.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/FatalError.hpp"
#include "query/Compute.hpp"
#include "query/ComputeTestSupport.hpp"

namespace vorn::query {
namespace {

using testing::compact;
using testing::dump;
using testing::rec;

// Records written as anchor and cost only; the tree names the record.
AnswerList ac(std::initializer_list<std::tuple<int, int, const char*>> items) {
  AnswerList out;
  // Only anchor, cost and tree name are passed to rec here.
  for (auto [a, c, n] : items) out.push_back(rec(a, c, n));
  return out;
}

std::string names(const AnswerList& list) {
  std::string s;
  // The space after every name is part of the expected strings.
  for (const NodePos& r : list) s += compact(r.node) + " ";
  return s;
}

// ---- Ordering and selection ------------------------------------------------

TEST(EmbSort, GroupsByAscendingCostKeepingEqualCostsInOrder) {
  struct Case {
    AnswerList in;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {ac({{4, 1, "a"}}), "a "},
      {ac({{4, 7, "a"}, {4, 2, "b"}, {4, 5, "c"}, {9, 1, "d"}}), "b c a d "},
      {ac({{4, 3, "a"}, {4, 3, "b"}, {4, 1, "c"}, {6, 0, "d"}, {6, 0, "e"}}), "c a b d e "},
      {ac({{1, 2, "a"}, {2, 1, "b"}, {2, 2, "c"}}), "a b c "},
  };
  // Within an anchor, costs 7, 2, 5 become 2, 5, 7, and equal costs such as a and b at 3 keep
  // their order; different anchors keep their order too.
  for (const Case& c : cases) EXPECT_EQ(names(embSort(c.in)), c.expected);
}

TEST(EmbSort, OnePassFlagsOnlySameAnchorExchanges) {
  // One pass from flag 0: moving a (cost 7) past b and c within anchor 4 sets the flag to 1; a
  // second pass over the result changes nothing and leaves the flag at 0.
  auto [after, flag] = bubbleSortByEmbCost(ac({{4, 7, "a"}, {4, 2, "b"}, {4, 5, "c"}, {9, 1, "d"}}), 0);
  EXPECT_EQ(names(after), "b c a d ");
  EXPECT_EQ(flag, 1);
  auto [sorted, flag2] = bubbleSortByEmbCost(after, 0);
  EXPECT_EQ(names(sorted), "b c a d ");
  EXPECT_EQ(flag2, 0);
  // An exchange for anchor order does not set the flag: 3, 2, 1 stays
  // out of order after the single pass that embSort makes.
  auto [out, flag3] = bubbleSortByEmbCost(ac({{3, 0, "x"}, {2, 0, "y"}, {1, 0, "z"}}), 0);
  EXPECT_EQ(names(out), "y z x ");
  EXPECT_EQ(flag3, 0);
  EXPECT_EQ(names(embSort(ac({{3, 0, "x"}, {2, 0, "y"}, {1, 0, "z"}}))), "y z x ");
  // An empty list raises FatalError instead of giving an empty result.
  EXPECT_THROW(bubbleSortByEmbCost({}, 0), FatalError);
}

TEST(SortByEmbcost, StableByCostAlone) {
  // Costs 5, 3, 5, 1, 3 sort to 1, 3, 3, 5, 5, with equal costs kept in input order (b before e, a
  // before c); anchors play no part.
  EXPECT_EQ(names(sortbyEmbcost(ac({{1, 5, "a"}, {2, 3, "b"}, {3, 5, "c"}, {4, 1, "d"}, {5, 3, "e"}}))),
            "d b e a c ");
  EXPECT_EQ(names(sortbyEmbcost(ac({{9, 2, "a"}, {1, 1, "b"}, {5, 2, "c"}, {2, 1, "d"}}))), "b d a c ");
  EXPECT_TRUE(sortbyEmbcost({}).empty());
}

TEST(NextPre, SkipsOnlyTheLeadingGroup) {
  AnswerList l = ac({{4, 0, "a"}, {4, 0, "b"}, {7, 0, "c"}, {4, 0, "d"}});
  // Only the leading run of anchor 4 goes; the later d with anchor 4 stays. An anchor that does
  // not head the list removes nothing.
  EXPECT_EQ(names(nextPreList(4, l)), "c d ");
  EXPECT_EQ(names(nextPreList(7, l)), "a b c d ");
  // A list that is a single run leaves nothing.
  EXPECT_TRUE(nextPreList(4, ac({{4, 0, "a"}})).empty());
}

TEST(VerifyNext, LooksAtTheFirstRecordOnly) {
  NodePos r = rec(5, 3, "r");
  // The result is true only when the first record has both the given anchor and the given cost; a
  // match further on does not count, and an empty list gives false.
  EXPECT_FALSE(verifyNext(r, {}));
  EXPECT_TRUE(verifyNext(r, ac({{5, 3, "a"}})));
  EXPECT_FALSE(verifyNext(r, ac({{5, 4, "a"}, {5, 3, "b"}})));
  EXPECT_FALSE(verifyNext(r, ac({{6, 3, "a"}})));
}

TEST(RunSelectors, TakeTheLeadingRunOnly) {
  AnswerList l{rec(4, 2, "a", "", 6, 9, 2), rec(4, 2, "b"), rec(4, 3, "c"), rec(7, 1, "d")};
  // Both selectors take the run at the head with anchor 4 and cost 2, stop at c (cost 3), add the
  // SDC 5 to give cost 7, and keep each record's level, last and renCost.
  for (const AnswerList& got : {aux3(4, 2, 5, l), extractSameCostandPre(4, 2, 5, l)}) {
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(dump(got), "4/7/a 4/7/b");
    EXPECT_EQ(got[0].level, 6);
    EXPECT_EQ(got[0].last, 9);
    EXPECT_EQ(got[0].renCost, 2);
  }
  AnswerList later = ac({{7, 2, "x"}, {4, 2, "y"}});
  // A run that is not at the head is not found: x with anchor 7 comes first.
  EXPECT_TRUE(aux3(4, 2, 5, later).empty());
  EXPECT_TRUE(extractSameCostandPre(4, 2, 5, later).empty());
  // aux3 refuses a smaller anchor, or the anchor at a smaller cost.
  EXPECT_THROW(aux3(4, 2, 5, ac({{3, 2, "x"}})), FatalError);
  EXPECT_THROW(aux3(4, 2, 5, ac({{4, 1, "x"}})), FatalError);
  EXPECT_TRUE(extractSameCostandPre(4, 2, 5, ac({{3, 2, "x"}})).empty());

  AnswerList costs{rec(8, 3, "a", "", 4, 9, 2), rec(9, 3, "b"), rec(9, 4, "c"), rec(9, 3, "d")};
  // extractSameCost matches on cost alone, across anchors 8 and 9, and stops at c (cost 4), so d
  // is never reached; each record taken is rewritten to anchor 1 with level, last and renCost set
  // to 0.
  AnswerList same = extractSameCost(3, costs);
  EXPECT_EQ(dump(same), "1/3/a 1/3/b");
  EXPECT_EQ(same[0].level, 0);
  EXPECT_EQ(same[0].last, 0);
  EXPECT_EQ(same[0].renCost, 0);
}

// ---- "and" node ------------------------------------------------------------

TEST(ComputeSum, BestWorkedExample) {
  AnswerList left{rec(4, 3, "P", "A1", 2, 8, 0), rec(4, 1, "P", "A2", 2, 8, 2), rec(9, 0, "Q", "A3"),
                  rec(12, 2, "R", "A4", 6, 14, 2)};
  AnswerList right = {rec(4, 2, "P", "B1"), rec(7, 0, "S", "B2"), rec(12, 5, "R", "B3"), rec(12, 4, "R", "B4")};
  // For each anchor found in both lists, the cheapest record of each side is merged and the SDC
  // added: anchor 4 gives A2 (1) plus B1 (2) plus 5, which is 8; anchor 12 gives A4 (2) plus B4
  // (4) plus 5, which is 11. Anchors 7 and 9 appear on only one side and are dropped.
  AnswerList got = compute_sum_best(left, right, 5);
  EXPECT_EQ(dump(got), "4/8/P(A2,B1) 12/11/R(A4,B4)");
  // The merged record takes level, last and renCost from its left record, A2.
  EXPECT_EQ(got[0].level, 2);
  EXPECT_EQ(got[0].last, 8);
  EXPECT_EQ(got[0].renCost, 2);
  EXPECT_EQ(got[1].level, 6);
}

TEST(ComputeSum, AllWorkedExample) {
  AnswerList left{rec(4, 1, "P", "A1"), rec(4, 1, "P", "A2"), rec(9, 0, "Q", "A3")};
  AnswerList right{rec(4, 2, "P", "B1"), rec(4, 3, "P", "B2"), rec(12, 0, "R", "B3")};
  // Every left record of anchor 4 is paired with every right one, left record first, at left cost
  // plus right cost plus SDC; anchors 9 and 12 have no partner.
  EXPECT_EQ(dump(compute_sum_all(left, right, 0)), "4/3/P(A1,B1) 4/4/P(A1,B2) 4/3/P(A2,B1) 4/4/P(A2,B2)");
}

TEST(ComputeSum, EdgeCases) {
  AnswerList a{rec(4, 1, "P", "A")};
  struct Case {
    const char* what;
    AnswerList got;
    std::string expected;
  };
  const Case cases[] = {
      {"best, left empty", compute_sum_best({}, a, 5), ""},
      {"best, right empty", compute_sum_best(a, {}, 5), ""},
      {"all, left empty", compute_sum_all({}, a, 5), ""},
      {"all, right empty", compute_sum_all(a, {}, 5), ""},
      {"no common anchor", compute_sum_best(a, {rec(5, 0, "P", "B")}, 0), ""},
      {"all, no common anchor", compute_sum_all(a, {rec(5, 0, "P", "B")}, 0), ""},
      {"best, equal costs: first listed", compute_sum_best({rec(4, 1, "P", "A1"), rec(4, 1, "P", "A2")},
                                                           {rec(4, 0, "P", "B1"), rec(4, 0, "P", "B2")}, 0),
       "4/1/P(A1,B1)"},
      {"all, unsorted left drops the right record", compute_sum_all({rec(9, 0, "Q", "A"), rec(4, 0, "P", "A")},
                                                                    {rec(4, 0, "P", "B")}, 0),
       ""},
      {"all does not sort", compute_sum_all({rec(4, 3, "P", "A1"), rec(4, 1, "P", "A2")},
                                            {rec(4, 2, "P", "B1"), rec(4, 0, "P", "B2")}, 1),
       "4/6/P(A1,B1) 4/4/P(A1,B2) 4/4/P(A2,B1) 4/2/P(A2,B2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.got), c.expected) << c.what;
}

TEST(ComputeSum, MergedTreeKeepsLeftRootAndChildrenFirst) {
  NodePos x = rec(4, 1, "P", "A");
  x.node = xml::elTree("P", {xml::elTree("A1"), xml::txTree("t")}, {{"k", "v"}});
  NodePos y = rec(4, 2, "Z", "B");
  y.node = xml::elTree("Z", {xml::elTree("B1")}, {{"lost", "1"}});
  // The merged tree keeps the left root's name and attributes and appends the right root's
  // children after the left's, so Z and its attribute are lost; the cost is 1 plus 2, with SDC 0.
  AnswerList got = compute_sum_best({x}, {y}, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(compact(got[0].node), "P{k=v}(A1,'t',B1)");
  EXPECT_EQ(got[0].cost, 3);
  // A merge needs element roots on both sides.
  NodePos text = x;
  text.node = xml::txTree("t");
  // A text root on the right side raises FatalError.
  EXPECT_THROW(compute_sum_best({x}, {text}, 0), FatalError);
}

TEST(ComputeSum, AFoldLeavesEveryOtherHolderOfItsRecordsAsTheyWere) {
  // The fold's accumulator is passed over and its sons reused; a tree that
  // someone else still holds must keep its sons.
  AnswerList left{rec(4, 1, "P", "A"), rec(6, 0, "P", "C")};
  // heldA shares the first left record's tree; after the fold consumes the list, heldA must still
  // print P(A).
  const xml::Tree heldA = left[0].node;
  AnswerList once = compute_sum_best(std::move(left), {rec(4, 1, "P", "B"), rec(6, 2, "P", "D")}, 0);
  EXPECT_EQ(dump(once), "4/2/P(A,B) 6/2/P(C,D)");
  EXPECT_EQ(compact(heldA), "P(A)");
  const xml::Tree heldAB = once[0].node;
  EXPECT_EQ(dump(compute_sum_best(std::move(once), {rec(4, 0, "P", "E"), rec(6, 0, "P", "F")}, 0)),
            "4/2/P(A,B,E) 6/2/P(C,D,F)");
  EXPECT_EQ(compact(heldAB), "P(A,B)");
  AnswerList both{rec(4, 1, "P", "A")};
  const xml::Tree heldOr = both[0].node;
  EXPECT_EQ(dump(compute_min_best(std::move(both), {rec(4, 1, "P", "B")}, 0)), "4/2/P(A,B)");
  EXPECT_EQ(compact(heldOr), "P(A)");
  // One left record merged with each of its equal right records: the last
  // merge takes it over, after the others have copied it.
  AnswerList ties{rec(4, 1, "P", "A")};
  const xml::Tree heldTie = ties[0].node;
  // Both merges cost 1 plus 1, with SDC 0.
  EXPECT_EQ(dump(compute_min_all(std::move(ties), {rec(4, 1, "P", "B"), rec(4, 1, "P", "C")}, 0)),
            "4/2/P(A,B) 4/2/P(A,C)");
  EXPECT_EQ(compact(heldTie), "P(A)");
  AnswerList alone{rec(4, 1, "P", "A")};
  EXPECT_EQ(dump(compute_min_all(std::move(alone), {rec(4, 1, "P", "B"), rec(4, 1, "P", "C")}, 0)),
            "4/2/P(A,B) 4/2/P(A,C)");
}

TEST(ComputeSum, ThreeSonsAddTheSdcTwice) {
  AnswerList s1{rec(4, 1, "P", "A")}, s2{rec(4, 1, "P", "B")}, s3{rec(4, 1, "P", "C")};
  // Each fold adds the SDC once, 1+1+5 = 7 and then 7+1+5 = 13, so three sons carry it twice.
  EXPECT_EQ(dump(compute_sum_best(compute_sum_best(s1, s2, 5), s3, 5)), "4/13/P(A,B,C)");
  EXPECT_EQ(dump(compute_sum_all(compute_sum_all(s1, s2, 5), s3, 5)), "4/13/P(A,B,C)");
}

TEST(ComputeSum, AuxLeavesTheRightListForTheNextLeftRecord) {
  // The left record (anchor 4) merges with Y1 and Y2, passing over Y0, whose anchor is lower, and
  // stopping at Y3. The rest starts at Y1, not after Y2, so a following left record with anchor 4
  // can pair with the same run.
  auto [merged, rest] = compute_sum_aux(rec(4, 1, "P", "A"),
                                        {rec(2, 0, "P", "Y0"), rec(4, 0, "P", "Y1"), rec(4, 1, "P", "Y2"),
                                         rec(6, 0, "P", "Y3"), rec(7, 0, "P", "Y4")},
                                        0);
  EXPECT_EQ(dump(merged), "4/1/P(A,Y1) 4/2/P(A,Y2)");
  EXPECT_EQ(names(rest), "P(Y1) P(Y2) P(Y3) P(Y4) ");
}

// ---- "or" node -------------------------------------------------------------

TEST(ComputeMinBest, WorkedExample) {
  AnswerList left{rec(3, 2, "P", "A1", 2, 4, 2), rec(3, 4, "P", "A2"), rec(8, 1, "Q", "A3"), rec(10, 3, "R", "A4")};
  AnswerList right{rec(3, 2, "P", "B1"), rec(5, 0, "S", "B2"),  rec(5, 3, "S", "B3"),
                   rec(10, 1, "R", "B4"), rec(15, 2, "T", "B5"), rec(15, 6, "T", "B6")};
  // Where both sides hold records, the side with the lower least cost wins, and equal least costs
  // merge the two cheapest records; one-sided anchors are raised alone. Anchor 3 ties at 2 and
  // merges to 2+2+5 = 9; anchor 5 is right only, 0+5; anchor 8 is left only, 1+5; at anchor 10
  // right's 1 beats left's 3, 1+5; anchor 15 gives B5, 2+5.
  AnswerList got = compute_min_best(left, right, 5);
  EXPECT_EQ(dump(got), "3/9/P(A1,B1) 5/5/S(B2) 8/6/Q(A3) 10/6/R(B4) 15/7/T(B5)");
  EXPECT_EQ(got[0].level, 2);
  EXPECT_EQ(got[0].renCost, 2);
}

TEST(ComputeMinBest, EdgeCases) {
  EXPECT_TRUE(compute_min_best({}, {}, 5).empty());
  // One side empty: sorted, the first of each group raised.
  EXPECT_EQ(dump(compute_min_best({rec(4, 3, "P", "A1"), rec(4, 1, "P", "A2"), rec(6, 0, "P", "A3")}, {}, 2)),
            "4/3/P(A2) 6/2/P(A3)");
  // Equal costs on one side keep the first listed.
  EXPECT_EQ(dump(compute_min_best({}, {rec(4, 3, "P", "B1"), rec(4, 3, "P", "B2")}, 0)), "4/3/P(B1)");
  // Three sons: a record winning both calls carries the SDC twice.
  AnswerList once = compute_min_best({rec(4, 1, "P", "A")}, {rec(4, 3, "P", "B")}, 5);
  // once is 4/6/P(A), since A's 1 beats B's 3, plus 5; against C's 9 it wins again, 6+5 = 11.
  EXPECT_EQ(dump(compute_min_best(once, {rec(4, 9, "P", "C")}, 5)), "4/11/P(A)");
}

TEST(ComputeMinAll, WorkedExample) {
  AnswerList left{rec(10, 3, "P", "a1", 4, 12, 2), rec(10, 3, "P", "a2"), rec(10, 5, "P", "a3"),
                  rec(20, 2, "Q", "b1"), rec(25, 2, "E", "e1"), rec(25, 2, "E", "e2"), rec(40, 4, "D", "d1")};
  AnswerList right{rec(10, 3, "P", "p1"), rec(10, 3, "P", "p2"), rec(10, 4, "P", "p3"), rec(20, 1, "Q", "q1"),
                   rec(20, 1, "Q", "q2"), rec(25, 6, "E", "s1"), rec(30, 7, "R", "r1")};
  // Anchor 10 ties at 3, so every cheapest left record merges with every cheapest right one (a1
  // and a2 with p1 and p2) at 3+3+5 = 11. At anchor 20 right's 1 beats left's 2, raising q1 and q2
  // to 6; at anchor 25 left's 2 beats 6, giving 7. Anchors 30 and 40 are one-sided: 7+5 and 4+5.
  AnswerList got = compute_min_all(left, right, 5);
  EXPECT_EQ(dump(got),
            "10/11/P(a1,p1) 10/11/P(a1,p2) 10/11/P(a2,p1) 10/11/P(a2,p2) 20/6/Q(q1) 20/6/Q(q2) "
            "25/7/E(e1) 25/7/E(e2) 30/12/R(r1) 40/9/D(d1)");
  EXPECT_EQ(got[0].level, 4);
  EXPECT_EQ(got[0].last, 12);
  EXPECT_EQ(got[0].renCost, 2);
}

TEST(ComputeMinAll, EdgeCases) {
  struct Case {
    const char* what;
    AnswerList left, right;
    int sdc;
    std::string expected;
  };
  // With one side empty, every record is kept and raised by the SDC in its given order. With both
  // sides holding records the lists are sorted first, and a one-sided anchor keeps all its records
  // in cost order, y then x. Tie runs on the two sides pair off; a costlier record after a run is
  // dropped.
  const Case cases[] = {
      {"both empty", {}, {}, 5, ""},
      {"right empty passes the left list unsorted", {rec(9, 1, "P", "x"), rec(4, 3, "P", "y")}, {}, 5,
       "9/6/P(x) 4/8/P(y)"},
      {"left empty passes the right list unsorted", {}, {rec(4, 3, "P", "y"), rec(4, 1, "P", "x")}, 0,
       "4/3/P(y) 4/1/P(x)"},
      {"both non-empty: sorted first", {rec(5, 4, "P", "x"), rec(5, 2, "P", "y")}, {rec(9, 0, "Q", "z")}, 1,
       "5/3/P(y) 5/5/P(x) 9/1/Q(z)"},
      {"left anchor below every right anchor", {rec(2, 0, "P", "x")}, {rec(5, 0, "Q", "z")}, 0,
       "2/0/P(x) 5/0/Q(z)"},
      {"right list ends after its tie run: costlier left dropped",
       {rec(5, 1, "P", "x1"), rec(5, 3, "P", "x2")}, {rec(5, 1, "P", "y1")}, 0, "5/2/P(x1,y1)"},
      {"tie flag: run of two", {rec(5, 3, "P", "x1"), rec(5, 3, "P", "x2")}, {rec(5, 3, "P", "y1")}, 0,
       "5/6/P(x1,y1) 5/6/P(x2,y1)"},
      {"tie flag: next costs more", {rec(5, 3, "P", "x1"), rec(5, 4, "P", "x2")}, {rec(5, 3, "P", "y1")}, 0,
       "5/6/P(x1,y1)"},
      {"equal costs at 0 with SDC 0", {rec(5, 0, "P", "x")}, {rec(5, 0, "P", "y")}, 0, "5/0/P(x,y)"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(compute_min_all(c.left, c.right, c.sdc)), c.expected) << c.what;
}

// ---- "xor" node ------------------------------------------------------------

TEST(ComputeXor, WorkedExample) {
  AnswerList first{rec(4, 3, "A", "", 2, 6, 2), rec(4, 3, "B"), rec(4, 6, "C"), rec(9, 6, "D")};
  AnswerList second{rec(4, 3, "E"), rec(7, 2, "F"), rec(9, 5, "G"), rec(9, 5, "H")};
  // The cheaper side wins each anchor with no merging, and the first list wins equal least costs.
  // Anchor 4 ties at 3 and takes A from the first list, 3+5 = 8; anchor 7 has only F, 2+5; at
  // anchor 9 the second list's 5 beats the first's 6, 5+5. best keeps one record per anchor, while
  // all keeps every record at the winning cost (A and B; G and H).
  AnswerList best = compute_xor_best(first, second, 5);
  EXPECT_EQ(dump(best), "4/8/A 7/7/F 9/10/G");
  EXPECT_EQ(best[0].level, 2);
  EXPECT_EQ(best[0].last, 6);
  EXPECT_EQ(best[0].renCost, 2);
  EXPECT_EQ(dump(compute_xor_all(first, second, 5)), "4/8/A 4/8/B 7/7/F 9/10/G 9/10/H");
}

TEST(ComputeXor, EdgeCases) {
  EXPECT_TRUE(compute_xor_best({}, {}, 1).empty());
  EXPECT_TRUE(compute_xor_all({}, {}, 1).empty());
  AnswerList one = ac({{4, 9, "a"}, {4, 2, "b"}, {6, 3, "c"}, {6, 3, "d"}, {6, 7, "e"}});
  // With one side alone, each anchor gives its cheapest record even when a costlier one is listed
  // first, as b after a; all keeps each record at that least cost, c and d, but not e.
  EXPECT_EQ(dump(compute_xor_best(one, {}, 5)), "4/7/b 6/8/c");
  EXPECT_EQ(dump(compute_xor_all({}, one, 0)), "4/2/b 6/3/c 6/3/d");
  // Equal cheapest costs: the first list wins, in both modes.
  EXPECT_EQ(dump(compute_xor_all(ac({{4, 1, "x"}}), ac({{4, 1, "y"}, {4, 1, "z"}}), 0)), "4/1/x");
  EXPECT_EQ(dump(compute_xor_best(ac({{4, 1, "y"}, {4, 1, "z"}}), ac({{4, 1, "x"}}), 0)), "4/1/y");
}

// ---- Reference check on generated inputs ---------------------------------

// What each node combinator gives, anchor by anchor, written plainly.
AnswerList reference(const std::string& op, const AnswerList& left, const AnswerList& right, int c) {
  // std::map orders the groups by ascending anchor, the order in which the combinators emit them.
  std::map<int, std::pair<AnswerList, AnswerList>> groups;
  for (const NodePos& r : left) groups[r.pre].first.push_back(r);
  for (const NodePos& r : right) groups[r.pre].second.push_back(r);
  auto least = [](const AnswerList& g) {
    int m = g[0].cost;
    for (const NodePos& r : g) m = std::min(m, r.cost);
    return m;
  };
  auto ofCost = [](const AnswerList& g, int cost) {
    AnswerList out;
    for (const NodePos& r : g)
      if (r.cost == cost) out.push_back(r);
    return out;
  };
  AnswerList out;
  const bool all = op.find("all") != std::string::npos;
  for (auto& [anchor, g] : groups) {
    const AnswerList &L = g.first, &R = g.second;
    // The sum ops need both sides; best merges the first cheapest record of each.
    if (op.rfind("sum", 0) == 0) {
      if (L.empty() || R.empty()) continue;
      if (all) {
        for (const NodePos& x : L)
          for (const NodePos& y : R) out.push_back(mergeRecord(x, y, c));
      } else {
        out.push_back(mergeRecord(ofCost(L, least(L))[0], ofCost(R, least(R))[0], c));
      }
      continue;
    }
    if (L.empty() || R.empty()) {
      const AnswerList& side = L.empty() ? R : L;
      // With one side only, min_all keeps every record in cost order; the other ops keep the
      // records at the least cost, and the best ones just the first of those.
      AnswerList pick = (op == "min_all") ? embSort(side) : ofCost(side, least(side));
      if (!all) pick.resize(1);
      for (const NodePos& r : pick) out.push_back(raiseRecord(r, c));
      continue;
    }
    const int ml = least(L), mr = least(R);
    // xor lets the first list win equal least costs; min compares strictly, since its ties are
    // merged just below.
    const bool leftWins = op.rfind("xor", 0) == 0 ? ml <= mr : ml < mr;
    if (op.rfind("min", 0) == 0 && ml == mr) {
      AnswerList tl = ofCost(L, ml), tr = ofCost(R, mr);
      if (!all) {
        tl.resize(1);
        tr.resize(1);
      }
      for (const NodePos& x : tl)
        for (const NodePos& y : tr) out.push_back(mergeRecord(x, y, c));
      continue;
    }
    AnswerList pick = leftWins ? ofCost(L, ml) : ofCost(R, mr);
    if (!all) pick.resize(1);
    for (const NodePos& r : pick) out.push_back(raiseRecord(r, c));
  }
  return out;
}

TEST(NodeCombinators, AgreeWithAPlainReferenceOnGeneratedLists) {
  // The fixed seed makes all 3000 rounds the same on every run. Anchor steps of 0 to 2 make
  // repeated anchors, and anchors shared by both lists, common; costs of 0 to 3 make ties common.
  std::mt19937 gen(12345);
  auto makeList = [&](char tag) {
    AnswerList l;
    int anchor = 1;
    const int n = std::uniform_int_distribution<int>(0, 7)(gen);
    for (int i = 0; i < n; ++i) {
      anchor += std::uniform_int_distribution<int>(0, 2)(gen);
      const int cost = std::uniform_int_distribution<int>(0, 3)(gen);
      l.push_back(rec(anchor, cost, "P", std::string(1, tag) + std::to_string(i)));
    }
    // Anchor groups as the walk gives them: in ascending cost, as embSort
    // leaves them (compute_sum_all and the one-sided compute_min_all do not
    // sort, so the reference compares on sorted input).
    return embSort(l);
  };
  for (int round = 0; round < 3000; ++round) {
    AnswerList L = makeList('x'), R = makeList('y');
    // The SDC cycles through 0, 1 and 2.
    const int c = round % 3;
    SCOPED_TRACE("left " + dump(L) + " right " + dump(R));
    EXPECT_EQ(dump(compute_sum_best(L, R, c)), dump(reference("sum_best", L, R, c)));
    EXPECT_EQ(dump(compute_sum_all(L, R, c)), dump(reference("sum_all", L, R, c)));
    EXPECT_EQ(dump(compute_min_best(L, R, c)), dump(reference("min_best", L, R, c)));
    EXPECT_EQ(dump(compute_xor_best(L, R, c)), dump(reference("xor_best", L, R, c)));
    EXPECT_EQ(dump(compute_xor_all(L, R, c)), dump(reference("xor_all", L, R, c)));
    // compute_min_all is compared only when both lists hold records; its one-sided cases are
    // checked in ComputeMinAll.EdgeCases.
    if (!L.empty() && !R.empty()) {
      EXPECT_EQ(dump(compute_min_all(L, R, c)), dump(reference("min_all", L, R, c)));
    }
  }
}

// ---- Pattern roots ---------------------------------------------------------

TEST(BuildExternalTree, SplicesOneLevelOfBooleanRoots) {
  const xml::Tree a = xml::elTree("a"), b = xml::elTree("b"), c = xml::elTree("c"), d = xml::elTree("d");
  const xml::Tree andAB = xml::elTree("and", {a, b});
  const xml::Tree orCD = xml::elTree("or", {c, d});
  struct Case {
    std::string op;
    xml::Tree t1, t2;
    std::string expected;
  };
  const Case cases[] = {
      {"and", a, b, "and(a,b)"},
      {"and", andAB, orCD, "and(a,b,c,d)"},
      {"and", andAB, c, "and(c,a,b)"},
      {"or", c, andAB, "or(c,a,b)"},
      {"and", xml::txTree("t"), andAB, "and('t',a,b)"},
      {"and", xml::elTree("and^1^0", {a}), b, "and(and^1^0(a),b)"},
      {"and", xml::elTree("AND", {a}), b, "and(AND(a),b)"},
      {"x y", a, b, "x y(a,b)"},
      {"and", xml::elTree("and", {xml::elTree("or", {a})}), b, "and(b,or(a))"},
  };
  // op becomes the root. An operand whose root is exactly "and" or "or" has its children spliced
  // in, one level deep, whatever op is; other operands, such as "and^1^0", "AND" or text, stay
  // whole. Unspliced operands come first, then spliced children, t1's before t2's, so and over
  // andAB and c gives and(c,a,b).
  for (const Case& k : cases) EXPECT_EQ(compact(buildExternalTree(k.op, k.t1, k.t2)), k.expected);
  // Each of these raises FatalError: an element with attributes, a text node with children, and an
  // RTNode.
  EXPECT_THROW(buildExternalTree("and", xml::elTree("a", {}, {{"k", "v"}}), b), FatalError);
  EXPECT_THROW(buildExternalTree("and", a, xml::Tree(xml::TXNode{"t"}, {b})), FatalError);
  EXPECT_THROW(buildExternalTree("and", a, xml::Tree(xml::RTNode{}, {})), FatalError);
}

TEST(ComputeExtSum, WorkedExampleAllAndBest) {
  AnswerList A{rec(12, 0, "a1", "", 4, 20, 2), rec(13, 2, "a2")}, B{rec(20, 5, "b1")},
      C{rec(30, 0, "c1"), rec(31, 0, "c2")};
  // Every pair is joined under an "and" root at cost a plus b, with no SDC; each result has anchor
  // 1 and level, last and renCost 0.
  AnswerList allAB = compute_ExtSum_all(A, B);
  EXPECT_EQ(dump(allAB), "1/5/and(a1,b1) 1/7/and(a2,b1)");
  EXPECT_EQ(allAB[0].level, 0);
  EXPECT_EQ(allAB[0].last, 0);
  EXPECT_EQ(allAB[0].renCost, 0);
  // C's records are unspliced, so they come before the spliced children of the existing "and"
  // root.
  EXPECT_EQ(dump(compute_ExtSum_all(allAB, C)),
            "1/5/and(c1,a1,b1) 1/5/and(c2,a1,b1) 1/7/and(c1,a2,b1) 1/7/and(c2,a2,b1)");
  AnswerList bestAB = compute_ExtSum_best(A, B);
  EXPECT_EQ(dump(bestAB), "1/5/and(a1,b1)");
  // best keeps only the cheapest pair: a1 at 0 plus b1 at 5.
  EXPECT_EQ(dump(compute_ExtSum_best(bestAB, C)), "1/5/and(c1,a1,b1)");
}

TEST(ComputeExtSum, EdgeCases) {
  AnswerList two{rec(5, 3, "x1"), rec(6, 1, "x2")}, three{rec(7, 2, "y1"), rec(8, 1, "y2"), rec(9, 1, "y3")};
  EXPECT_TRUE(compute_ExtSum_all({}, two).empty());
  EXPECT_TRUE(compute_ExtSum_all(two, {}).empty());
  EXPECT_TRUE(compute_ExtSum_best(two, {}).empty());
  EXPECT_TRUE(compute_ExtSum_best({}, two).empty());
  EXPECT_EQ(dump(compute_ExtSum_all(two, three)),
            "1/5/and(x1,y1) 1/4/and(x1,y2) 1/4/and(x1,y3) 1/3/and(x2,y1) 1/2/and(x2,y2) 1/2/and(x2,y3)");
  // best is x2 (1) with y2 (1); y3 ties but comes later.
  EXPECT_EQ(dump(compute_ExtSum_best(two, three)), "1/2/and(x2,y2)");
  EXPECT_EQ(dump(compute_Extsum_aux(rec(5, 1, "x"), {})), "");
  // Duplicates are all kept.
  EXPECT_EQ(compute_ExtSum_all({rec(5, 1, "x"), rec(5, 1, "x")}, {rec(5, 1, "y")}).size(), 2u);
}

TEST(ComputeExtMinXor, WorkedExample) {
  AnswerList L{rec(40, 4, "a1"), rec(41, 2, "a2"), rec(42, 2, "a3")};
  AnswerList R{rec(50, 2, "b1"), rec(51, 5, "b2"), rec(52, 2, "b3")};
  struct Case {
    const char* what;
    AnswerList got;
    std::string expected;
  };
  // Both sides have least cost 2 (a2 and a3; b1 and b3). Under "or" they tie and pair into "or"
  // trees costing 2+2 = 4; under xor the first list wins the tie and its records stay unwrapped at
  // cost 2. An empty side leaves the other side's cheapest records alone. c1 at 3 beats the "or"
  // tree's 4 but loses to xor's 2, and three cost-0 members give or(r,p,q).
  const Case cases[] = {
      {"ExtMin best", compute_ExtMin_best(L, R), "1/4/or(a2,b1)"},
      {"ExtMin all", compute_ExtMin_all(L, R), "1/4/or(a2,b1) 1/4/or(a2,b3) 1/4/or(a3,b1) 1/4/or(a3,b3)"},
      {"Extxor best", compute_Extxor_best(L, R), "1/2/a2"},
      {"Extxor all", compute_Extxor_all(L, R), "1/2/a2 1/2/a3"},
      {"Extxor best swapped", compute_Extxor_best(R, L), "1/2/b1"},
      {"Extxor all swapped", compute_Extxor_all(R, L), "1/2/b1 1/2/b3"},
      {"ExtMin best, right empty", compute_ExtMin_best(L, {}), "1/2/a2"},
      {"ExtMin all, left empty", compute_ExtMin_all({}, R), "1/2/b1 1/2/b3"},
      {"Extxor best, left empty", compute_Extxor_best({}, R), "1/2/b1"},
      {"Extxor all, right empty", compute_Extxor_all(L, {}), "1/2/a2 1/2/a3"},
      {"ExtMin best, both empty", compute_ExtMin_best({}, {}), ""},
      {"ExtMin all, both empty", compute_ExtMin_all({}, {}), ""},
      {"Extxor best, both empty", compute_Extxor_best({}, {}), ""},
      {"Extxor all, both empty", compute_Extxor_all({}, {}), ""},
      {"third member cheaper under or", compute_ExtMin_all(compute_ExtMin_all(L, R), {rec(60, 3, "c1")}),
       "1/3/c1"},
      {"third member under xor", compute_Extxor_all(compute_Extxor_all(L, R), {rec(60, 3, "c1")}),
       "1/2/a2 1/2/a3"},
      {"or, three cost-0 members", compute_ExtMin_best(compute_ExtMin_best({rec(7, 0, "p")}, {rec(8, 0, "q")}),
                                                       {rec(9, 0, "r")}),
       "1/0/or(r,p,q)"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.got), c.expected) << c.what;
}

}  // namespace
}  // namespace vorn::query
