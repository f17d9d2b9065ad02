// Syntax tree constructors, predicates, accessors, updaters and folds.
#include <gtest/gtest.h>

#include "EngineTestUtil.hpp"

using namespace vorn::regexp;
using namespace vorn::regexp::testutil;

namespace {

// A compact dump: kinds with counts, leaves as E (element), B, END.
std::string dump(const T& t) {
  // Recursive dump of the tree. Counted kinds print their counts, so mkMinMax(3,5,group()) gives
  // "MINMAX3,5(CON(E,E))".
  switch (t.kind()) {
    case AbsKind::EL: return "E";
    case AbsKind::BACKREF: return "B";
    case AbsKind::END: return "END";
    case AbsKind::SUB: return "SUB(" + dump(child(t)) + ")";
    case AbsKind::STAR: return "STAR(" + dump(child(t)) + ")";
    case AbsKind::PLUS: return "PLUS(" + dump(child(t)) + ")";
    case AbsKind::OPT: return "OPT(" + dump(child(t)) + ")";
    case AbsKind::MIN: return "MIN" + std::to_string(getMin(t)) + "(" + dump(child(t)) + ")";
    case AbsKind::NGMIN: return "NGMIN" + std::to_string(getMin(t)) + "(" + dump(child(t)) + ")";
    case AbsKind::MINMAX:
    case AbsKind::NGMINMAX: {
      // MINMAX and NGMINMAX share one case; isNg picks the printed name.
      auto [n, m] = getMinMax(t);
      return std::string(isNg(t) ? "NGMINMAX" : "MINMAX") + std::to_string(n) + "," + std::to_string(m) + "(" +
             dump(child(t)) + ")";
    }
    case AbsKind::CON: return "CON(" + dump(left(t)) + "," + dump(right(t)) + ")";
    case AbsKind::ALT: return "ALT(" + dump(left(t)) + "," + dump(right(t)) + ")";
  }
  // Reached only for a kind outside the listed enumerators.
  return "?";
}

// A two-leaf concatenation, used where a count applies to a non-leaf and so cannot be merged into
// one element.
T group() { return mkCon(ch('a'), ch('b')); }

}  // namespace

TEST(EngineTree, EndIsShared) {
  // mkEnd hands back the same node on each call, and addEnd on END still adds a second END under a
  // CON.
  EXPECT_EQ(mkEnd<char32_t>().nodePtr(), mkEnd<char32_t>().nodePtr());
  EXPECT_EQ(dump(addEnd(mkEnd<char32_t>())), "CON(END,END)");
}

TEST(EngineTree, CountConstructors) {
  // A count on one element is folded into that leaf ("E" for exactly 3), and some shapes split off
  // a leading copy: mkMin(2,a) gives CON(E,PLUS(E)). mkNg of a star gives ALT(NGMINMAX0,1,
  // NGMIN0), applying mkNg twice gives the same result as once, and an exact count on a group
  // keeps its MINMAX node.
  const std::pair<T, std::string> cases[] = {
      {mkExact(1, ch('a')), "E"},
      {mkExact(3, ch('a')), "E"},
      {mkExact(3, group()), "MINMAX3,3(CON(E,E))"},
      {mkMin(0, group()), "STAR(CON(E,E))"},
      {mkMin(1, ch('a')), "PLUS(E)"},
      {mkMin(2, ch('a')), "CON(E,PLUS(E))"},
      {mkMin(2, group()), "MIN2(CON(E,E))"},
      {mkMinMax(0, 1, ch('a')), "OPT(E)"},
      {mkMinMax(0, 0, ch('a')), "MINMAX0,0(E)"},
      {mkMinMax(1, 1, ch('a')), "MINMAX1,1(E)"},
      {mkMinMax(3, 5, ch('a')), "CON(E,MINMAX1,3(E))"},
      {mkMinMax(3, 3, ch('a')), "CON(E,MINMAX1,1(E))"},
      {mkMinMax(3, 5, group()), "MINMAX3,5(CON(E,E))"},
      {mkNg(mkStar(ch('a'))), "ALT(NGMINMAX0,1(E),NGMIN0(E))"},
      {mkNg(mkPlus(ch('a'))), "NGMIN1(E)"},
      {mkNg(mkOpt(ch('a'))), "ALT(NGMINMAX0,1(E),NGMINMAX0,1(E))"},
      {mkNg(mkMin(3, ch('a'))), "CON(E,PLUS(E))"},
      {mkNg(mkMinMax(0, 0, ch('a'))), "ALT(NGMINMAX0,1(E),NGMINMAX0,0(E))"},
      {mkNg(mkMinMax(0, 3, ch('a'))), "NGMINMAX0,3(E)"},
      {mkNg(mkExact(2, group())), "NGMINMAX2,2(CON(E,E))"},
      {mkNg(mkNg(mkStar(ch('a')))), "ALT(NGMINMAX0,1(E),NGMIN0(E))"},
      {mkStar(mkStar(ch('a'))), "STAR(STAR(E))"},
      {mkMin(2, mkStar(ch('a'))), "MIN2(STAR(E))"},
      {mkExact(1, group()), "CON(E,E)"},
  };
  for (const auto& [t, want] : cases) EXPECT_EQ(dump(t), want);
}

TEST(EngineTree, MergedElementsAreNewLeaves) {
  // mkExact(1, …) on an element builds a fresh leaf that has neither the prefix mark nor analysis
  // data; on a group it returns the very same node.
  T a = justPrefix(ch('a'));
  T one = mkExact(1, a);
  EXPECT_NE(one.nodePtr(), a.nodePtr());
  EXPECT_FALSE(getPrefix(one));
  EXPECT_FALSE(one.hasExtra());
  T g = group();
  EXPECT_EQ(mkExact(1, g).nodePtr(), g.nodePtr());
}

TEST(EngineTree, Predicates) {
  // Per the cases: MINMAX 0,1, OPT and SUB are not repeatable; MINMAX 1,2, NGMINMAX 2,2 and NGMIN
  // 0 are.
  EXPECT_FALSE(isRepeatable(mkCounted(AbsKind::MINMAX, 0, 1, ch('a'))));
  EXPECT_TRUE(isRepeatable(mkCounted(AbsKind::MINMAX, 1, 2, ch('a'))));
  EXPECT_TRUE(isRepeatable(mkCounted(AbsKind::NGMINMAX, 2, 2, ch('a'))));
  EXPECT_TRUE(isRepeatable(mkCounted(AbsKind::NGMIN, 0, 0, ch('a'))));
  EXPECT_FALSE(isRepeatable(mkOpt(ch('a'))));
  EXPECT_FALSE(isRepeatable(mkSub("x", ch('a'))));
  T ng = mkCounted(AbsKind::NGMINMAX, 2, 5, ch('a'));
  EXPECT_EQ(getMin(ng), 2);
  EXPECT_EQ(getMinMax(ng), (std::pair<Count, Count>{2, 5}));
  // One NGMINMAX node is counted as interval, minmax, non-greedy and unary at once, but not as
  // MIN.
  EXPECT_TRUE(isInterval(ng) && isMinmax(ng) && isNg(ng) && isUn(ng) && !isMin(ng));
  EXPECT_TRUE(isLeaf(bref("x")) && isBin(group()) && !isUn(group()));
}

TEST(EngineTree, UnsetAnalysisFieldStopsOnRead) {
  T a = ch('a');
  // Reading the analysis field before any update throws FatalError with text "Not defined yet".
  try {
    (void)getExtraRE(a);
    FAIL();
  } catch (const vorn::FatalError& e) {
    EXPECT_EQ(e.text(), "Not defined yet");
  }
  // updateExtraRE attaches a shared AUG with label 3.
  auto e = std::make_shared<const AUG>(AUG{3, {}});
  T b = updateExtraRE(e, a);
  EXPECT_EQ(getExtraRE(b).label, 3);
  // justPrefix, updateChild, updateLeft and updateRight each keep the same extra pointer as the
  // node they rebuild.
  EXPECT_EQ(justPrefix(b).extraPtr(), e);
  T s = updateExtraRE(e, mkStar(a));
  EXPECT_EQ(updateChild(ch('b'), s).extraPtr(), e);
  T c = updateExtraRE(e, group());
  EXPECT_EQ(updateLeft(ch('b'), c).extraPtr(), e);
  EXPECT_EQ(updateRight(ch('b'), c).extraPtr(), e);
}

TEST(EngineTree, Folds) {
  T t = mkCon(ch('a'), mkStar(ch('b')));
  // f appends the first four characters of each subtree's dump. Post-order visits children before
  // parents ("E;E;STAR;CON(;"); pre-order visits the parent first, then the left side, then STAR
  // before its child.
  auto f = [](const T& u, std::string acc) { return acc + dump(u).substr(0, 4) + ";"; };
  EXPECT_EQ(foldPostT(f, std::string(), t), "E;E;STAR;CON(;");
  EXPECT_EQ(foldPreT(f, std::string(), t), "CON(;E;STAR;E;");
}

TEST(EngineTree, DeepTreesAreWalkedAndReleasedFlat) {
  // Builds a left-leaning chain 100000 CON nodes deep: 100001 leaves plus 100000 CON nodes make
  // the 200001 nodes the fold counts. The whole tree is destroyed when t leaves scope at the end
  // of the test.
  T t = ch('a');
  for (int i = 0; i < 100000; ++i) t = mkCon(t, ch('a'));
  EXPECT_EQ(foldPostT([](const T&, long n) { return n + 1; }, 0L, t), 200001L);
}
