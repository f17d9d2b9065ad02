// Tests of variable binding, binding order and checks, and answer rebuilding.
#include "query/Variables.hpp"

#include <gtest/gtest.h>

#include "query/TreeTestSupport.hpp"

#include <functional>
#include <random>

#include "platform/FatalError.hpp"
#include "query/DeleteEmb.hpp"

namespace vorn::query {
namespace {

using testsupport::dump;
using testsupport::E;
using testsupport::T;

// Joins the compact dumps of several trees with single spaces, so an empty list shows as the empty
// string that several checks below expect.
std::string dump(const std::vector<Tree>& ts) {
  std::string s;
  for (const Tree& t : ts) s += (s.empty() ? "" : " ") + dump(t);
  return s;
}

// Every binding made here holds one text tree "t" unless trees are given, so checks that only test
// names and ids stay short.
VarBinding B(std::string name, std::string id, std::vector<Tree> trees = {T("t")}) {
  return {std::move(name), std::move(id), std::move(trees)};
}

// Ids compare as numbers, so 10 sorts after 9; of two bindings with id 3, the first (X with t1) is
// kept and the later Z is dropped.
TEST(OrderAssoc, SortsByNumericIdAndDropsLaterEqualIds) {
  EXPECT_TRUE(orderAssoc({}).empty());
  EXPECT_EQ(dump(orderAssoc({B("X", "3")})), "X@3: 't'");
  EXPECT_EQ(dump(orderAssoc({B("A", "10"), B("B", "9"), B("C", "2")})), "C@2: 't'; B@9: 't'; A@10: 't'");
  EXPECT_EQ(dump(orderAssoc({B("X", "3", {T("t1")}), B("Y", "2", {T("t2")}), B("Z", "3", {T("t3")})})),
            "Y@2: 't2'; X@3: 't1'");
}

// The flag is true when some required name has no binding. A binding name of two or more letters
// counts under its name without the first letter, so CX answers for X, while X does not answer for
// CX and ABX stands for BX, not X.
TEST(VerifyAllAssoc, RequiredVariables) {
  struct Case {
    std::vector<std::string> required;
    std::vector<VarBinding> bindings;
    bool missing;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{}, {B("X", "2")}, false},
      {{"X", "Y"}, {B("X", "2")}, true},
      {{"X"}, {B("CX", "4")}, false},
      {{"CX"}, {B("X", "4")}, true},
      {{"X"}, {B("ABX", "4")}, true},
      {{"X", "Y"}, {B("Y", "3"), B("X", "2")}, false},
  };
  // With no bindings at all, any name counts as absent.
  for (const Case& c : cases) EXPECT_EQ(verifyAllAssoc(c.required, c.bindings), c.missing);
  EXPECT_TRUE(isNotVarInAssoc("X", {}));
}

// clear keeps ids and trees in their given order (5 before 2, not sorted); ltAss also compares ids
// as numbers, 9 before 10.
TEST(Clear, KeepsOrderDropsNames) {
  const auto a = clear({B("X", "5", {T("a")}), B("Y", "2", {T("b")})});
  ASSERT_EQ(a.size(), 2U);
  EXPECT_EQ(a[0].id, "5");
  EXPECT_EQ(dump(a[0].trees), "'a'");
  EXPECT_EQ(a[1].id, "2");
  EXPECT_TRUE(ltAss(B("X", "9"), B("Y", "10")));
  EXPECT_EQ(viewAssoc({"5", {T("a")}}).substr(0, 9), "assoc:\n5\n");
}

// A root numbered 1 with children numbered 2, 5 (over 6 and 7) and 9.
Tree numbered() {
  return E("r^1", {E("a^2", {T("t^3"), E("q^4")}), E("b^5", {T("u^6"), E("w^7", {T("z^8")})}), E("c^9", {T("v^10")})});
}

// findSons returns the sons of the node whose label ends in the given number; texts, elements
// without sons and numbers not in the tree all give an empty list.
TEST(FindSons, ByPreorderNumber) {
  EXPECT_EQ(dump(findSons(numbered(), 1)), "a^2('t^3',q^4) b^5('u^6',w^7('z^8')) c^9('v^10')");
  EXPECT_EQ(dump(findSons(numbered(), 7)), "'z^8'");
  EXPECT_EQ(dump(findSons(numbered(), 9)), "'v^10'");
  EXPECT_EQ(dump(findSons(numbered(), 2)), "'t^3' q^4");
  EXPECT_TRUE(findSons(numbered(), 3).empty()) << "a text";
  EXPECT_TRUE(findSons(numbered(), 4).empty()) << "an element without sons";
  EXPECT_TRUE(findSons(numbered(), 99).empty());
  EXPECT_TRUE(findSons(T("empty text"), 1).empty());
  EXPECT_EQ(dump(findSonsAux(numbered().children(), 5)), "'u^6' w^7('z^8')");
  // A document text holding a caret is still placed by its number.
  EXPECT_EQ(dump(findSons(E("r^1", {T("x^y^2"), E("b^3", {T("k^4")})}), 3)), "'k^4'");
}

// A single chain 100000 elements deep whose leaf is numbered depth+1, so the sons of the deepest
// element are just that leaf.
TEST(FindSons, DeepDocument) {
  const int depth = 100000;
  Tree t = T("leaf^" + std::to_string(depth + 1));
  for (int i = depth; i >= 1; --i) t = E("e^" + std::to_string(i), {t});
  EXPECT_EQ(dump(findSons(t, depth)), "'leaf^" + std::to_string(depth + 1) + "'");
}

// addS puts a "^0" before the first caret and leaves a label without a caret unchanged; addDelim
// does the same for every label of a tree.
TEST(Marks, AddSAndAddDelim) {
  EXPECT_EQ(addS("a^1"), "a^0^1");
  EXPECT_EQ(addS("a^1^2"), "a^0^1^2");
  EXPECT_EQ(addS("^5"), "^0^5");
  EXPECT_EQ(addS("abc"), "abc");
  EXPECT_EQ(addS(""), "");
  EXPECT_EQ(dump(addDelim(E("b^2", {E("@k^3", {T("v^4")}), T("x^5")}))), "b^0^2(@k^0^3('v^0^4'),'x^0^5')");
}

// varName drops the first character of a name longer than one character: CX gives X, ABC gives BC.
TEST(VarName, Rules) {
  EXPECT_EQ(varName({"2", "X"}), "X");
  EXPECT_EQ(varName({"2", "CX"}), "X");
  EXPECT_EQ(varName({"2", "AB"}), "B");
  EXPECT_EQ(varName({"2", "ABC"}), "BC");
}

// An answer label reads name^answer-id^document-id; its last number removes the document son with
// that number. The remaining sons come back without numbers, and in the negative form with "^0"
// marks instead.
TEST(CalcAssociations, UnmatchedSons) {
  const std::vector<Tree> ys{E("b^3", {T("x^4")}), E("c^5"), E("d^6")};
  EXPECT_EQ(dump(calcAssociations(ys, {})), "b('x') c d");
  EXPECT_EQ(dump(calcAssociations(ys, {E("b^7^3")})), "c d");
  EXPECT_EQ(dump(calcAssociations(ys, {E("b^7^3"), E("c^8^5"), E("d^9^6")})), "");
  EXPECT_EQ(dump(calcAssociations({}, {E("b^7^3")})), "");
  EXPECT_EQ(dump(calcAssocForNegativeQueries(ys, {E("c^8^5")})), "b^0^3('x^0^4') d^0^6");
  // A son matched one level down passes over the next document son.
  const std::vector<Tree> two{E("p^3", {E("q^4")}), E("s^8")};
  // q^7^4 names q under p^3, yet p stays, and so does s, although s^9^8 names it.
  EXPECT_EQ(dump(calcAssociations(two, {E("q^7^4"), E("s^9^8")})), "p(q) s");
}

// Document: a^1 over @k^2 (over v^3), b^4 (over t^5), c^6 (over u^7).
Tree doc() { return E("a^1", {E("@k^2", {T("v^3")}), E("b^4", {T("t^5")}), E("c^6", {T("u^7")})}); }

// The variable id 2 is the middle number of the answer root a^2^1, whose last number 1 picks
// document node a^1; all of its sons are bound, since the answer has no children to exclude any.
TEST(FindVars, BindsUnmatchedSonsOfTheVariableNode) {
  const Tree answer = E("a^2^1");
  auto pos = findVars(doc(), positivePolarity, {{"2", "X"}}, answer);
  EXPECT_EQ(dump(pos.bindings), "X@2: @k('v') b('t') c('u')");
  EXPECT_TRUE(pos.leftover.empty());
  auto neg = findVars(doc(), negativePolarity, {{"2", "X"}}, answer);
  EXPECT_EQ(dump(neg.bindings), "X@2: @k^0^2('v^0^3') b^0^4('t^0^5') c^0^6('u^0^7')");
}

// A bare 1 as polarity gives unmarked texts, the same as the positive cases above. The name CZ
// binds as Z, and the X at node 2 binds only @k, because b and c are named by answer children.
TEST(FindVars, WalkCases) {
  // a^2 over b^3 (variable Y at 3) and c^4 (variable Z at 4).
  const Tree answer = E("a^2^1", {E("b^3^4"), E("c^4^6")});
  EXPECT_EQ(dump(findVars(doc(), 1, {{"3", "Y"}, {"4", "CZ"}}, answer).bindings), "Y@3: 't'; Z@4: 'u'");
  EXPECT_EQ(dump(findVars(doc(), 1, {{"2", "X"}, {"3", "Y"}}, answer).bindings), "X@2: @k('v'); Y@3: 't'");
  // A variable whose node is missing is dropped at the next greater id.
  EXPECT_EQ(dump(findVars(doc(), 1, {{"3", "Y"}}, E("a^2^1", {E("c^4^6")})).bindings), "");
  // Id 9 is above every id in the answer, so it is never met and comes back as leftover.
  const auto leftover = findVars(doc(), 1, {{"9", "Y"}}, answer);
  EXPECT_TRUE(leftover.bindings.empty());
  ASSERT_EQ(leftover.leftover.size(), 1U);
  EXPECT_EQ(leftover.leftover.front().first, "9");
  // An element without sons binds nothing and uses its variable up.
  const Tree empty = E("a^1", {E("b^2")});
  // Document b^2 has no sons: X binds nothing and is not left over either.
  const auto none = findVars(empty, 1, {{"3", "X"}}, E("r^2^1", {E("b^3^2")}));
  EXPECT_TRUE(none.bindings.empty());
  EXPECT_TRUE(none.leftover.empty());
  // Combined root: id 1 is below every variable id.
  EXPECT_EQ(dump(findVars(doc(), 1, {{"3", "Y"}}, E("and^1^0", {E("b^3^4")})).bindings), "Y@3: 't'");
  // With no variables nothing is bound.
  EXPECT_TRUE(findVars(doc(), 1, {}, answer).bindings.empty());
  // Children out of id order: the greater id first drops the smaller one.
  EXPECT_EQ(dump(findVars(doc(), 1, {{"3", "Y"}, {"4", "Z"}}, E("a^2^1", {E("c^4^6"), E("b^3^4")})).bindings),
            "Z@4: 'u'");
}

// Labels are cut to their name; bound trees are grafted at the node whose middle number equals the
// id, and unused associations come back as the second member.
TEST(BuildNewEmbedd, CutsLabelsAndGrafts) {
  const Tree answer = E("a^2^1", {E("b^3^4", {T("t^4^5")}), E("c^5^6")});
  auto [plain, rest0] = buildNewEmbedd({}, answer);
  EXPECT_EQ(dump(plain), "a(b('t'),c)");
  EXPECT_TRUE(rest0.empty());
  EXPECT_EQ(dump(buildNewEmbedd({}, E("and^1^0", {E("x^0^12"), T("empty text")})).first), "and(x,'empty text')");
  EXPECT_EQ(dump(buildNewEmbedd({}, T("x^y^7")).first), "'x'");
  // Id 3 is b, so g goes in front of b's own text t.
  EXPECT_EQ(dump(buildNewEmbedd({{"3", {T("g")}}}, answer).first), "a(b('g','t'),c)");
  EXPECT_EQ(dump(buildNewEmbedd({{"4", {T("g"), E("h")}}}, answer).first), "a(b(t('g',h)),c)")
      << "a text leaf with the id becomes an element over the bound trees";
  // 3 and 5 pending, the child with id 5 comes first: 3 is dropped there.
  const Tree skip = E("a^2^1", {E("c^5^6", {E("d^6^7")})});
  // At c (id 5) the pending 3 is smaller, so only 3 is dropped and c gets nothing; 5 then meets d
  // with id 6 and is dropped too.
  auto [t1, r1] = buildNewEmbedd({{"3", {T("g")}}, {"5", {T("h")}}}, skip);
  EXPECT_EQ(dump(t1), "a(c(d))");
  EXPECT_TRUE(r1.empty()) << "5 dropped below the node with id 6";
  // Id 9 lies beyond every node and is returned unused.
  auto [t2, r2] = buildNewEmbedd({{"9", {T("g")}}}, answer);
  EXPECT_EQ(dump(t2), "a(b('t'),c)");
  ASSERT_EQ(r2.size(), 1U);
  EXPECT_EQ(r2.front().id, "9");
  EXPECT_EQ(dump(buildNewEmbedd({{"3", {T("g")}}}, E("and^1^0", {E("b^3^4")})).first), "and(b('g'))");
}

// The copy of the 100000-deep chain is walked down its first sons to check that every level and
// the cut leaf label survive.
TEST(BuildNewEmbedd, DeepDocumentCopy) {
  const int depth = 100000;
  Tree t = T("leaf^" + std::to_string(depth + 1));
  for (int i = depth; i >= 1; --i) t = E("e^" + std::to_string(i), {t});
  const Tree out = buildNewEmbedd({}, t).first;
  const Tree* cur = &out;
  int levels = 0;
  while (!cur->children().empty()) {
    cur = &cur->children().front();
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(dump(*cur), "'leaf'");
}

// The bindings and grafts follow the ids 2 and 4, not the order c, a, b in which the members
// stand, yet each graft stays on its own member.
TEST(CombinedAnswers, MembersAreBoundAndGraftedInIdOrder) {
  // An "and" of three members stands later members first (c, a, b).
  const Tree d = E("r^1", {E("a^2", {T("x^3")}), E("b^4", {T("y^5")}), E("c^6", {T("z^7")})});
  const Tree answer = E("and^1^0", {E("c^4^6"), E("a^2^2"), E("b^3^4")});
  EXPECT_EQ(dump(findVars(d, positivePolarity, {{"2", "X"}, {"4", "Z"}}, answer).bindings), "X@2: 'x'; Z@4: 'z'");
  EXPECT_EQ(dump(buildNewEmbedd({{"2", {T("g1")}}, {"4", {T("g2")}}}, answer).first), "and(c('g2'),a('g1'),b)");
}

// ---- Recursive references, checked on random inputs ----

namespace reference {

// The quicksort with the first binding as pivot; equal ids are dropped.
std::vector<VarBinding> quicksort(const std::vector<VarBinding>& bs) {
  // The first binding is the pivot; ids strictly below go left and strictly above go right, so a
  // later equal id is lost, just as orderAssoc keeps the first.
  if (bs.empty()) return {};
  const long p = std::stol(bs[0].id);
  std::vector<VarBinding> lo, hi;
  for (std::size_t i = 1; i < bs.size(); ++i) {
    const long k = std::stol(bs[i].id);
    if (k < p) lo.push_back(bs[i]);
    if (k > p) hi.push_back(bs[i]);
  }
  std::vector<VarBinding> out = quicksort(lo);
  out.push_back(bs[0]);
  for (auto& b : quicksort(hi)) out.push_back(b);
  return out;
}

using Assocs = std::vector<Association>;

// Walks the answer with associations sorted by id: a node whose middle number equals the front id
// takes its trees as first sons (a text turns into an element over them), a greater number drops
// only the front, and sons then consume what is left in turn.
std::pair<Tree, Assocs> rebuild(const Assocs& l, const Tree& t) {
  const std::string label = labelText(t);
  const std::string plain = getLabelComponent(label, 1);
  const bool text = std::holds_alternative<xml::TXNode>(t.label());
  if (l.empty()) {
    if (text) return {T(plain), {}};
    std::vector<Tree> kids;
    for (const Tree& k : t.children()) kids.push_back(rebuild({}, k).first);
    return {E(plain, kids), {}};
  }
  // k is the front id and q the node's middle number; for pending 3 and 5 at c^5^6, q=5>3 drops 3
  // alone.
  const long k = std::stol(l.front().id);
  const long q = std::stol(getLabelComponent(label, 2));
  const Assocs rest(l.begin() + 1, l.end());
  if (text) {
    if (q == k) return {E(plain, l.front().trees), rest};
    return {T(plain), l};
  }
  std::vector<Tree> kids;
  Assocs cur = l;
  if (q == k) {
    kids = l.front().trees;
    cur = rest;
  } else if (q > k) {
    cur = rest;
  }
  // Members of a combined answer take the associations in id order.
  std::vector<std::size_t> order(t.children().size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Only a root labelled exactly and^1^0 has its members visited in memberOrder; built keeps them
  // in their original places.
  if (plain == "and" && label == "and^1^0") order = memberOrder(t.children());
  std::vector<Tree> built(t.children().size());
  for (std::size_t i : order) {
    auto [c, left] = rebuild(cur, t.children()[i]);
    built[i] = c;
    cur = left;
  }
  kids.insert(kids.end(), built.begin(), built.end());
  return {E(plain, kids), cur};
}

}  // namespace reference

// Fixed seeds make the random rounds repeat; up to 7 bindings draw ids from 0 to 11, so equal ids
// are common.
TEST(OrderAssoc, AgreesWithTheQuicksort) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<VarBinding> bs;
    const int n = static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) bs.push_back(B(std::string(1, static_cast<char>('A' + i)), std::to_string(rng() % 12)));
    ASSERT_EQ(dump(orderAssoc(bs)), dump(reference::quicksort(bs))) << round;
  }
}

TEST(BuildNewEmbedd, AgreesWithTheRecursiveReference) {
  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 3000; ++round) {
    int id = 2;
    int pos = 1;
    // A random answer tree, ids in preorder.
    std::function<Tree(int)> gen = [&](int depth) -> Tree {
      // id numbers nodes in preorder from 2 and pos gives each node a distinct last number from 1.
      const std::string suffix = "^" + std::to_string(id++) + "^" + std::to_string(pos++);
      if (depth == 0 || pick(3) == 0) return pick(2) ? T("t" + suffix) : E("e" + suffix);
      std::vector<Tree> kids;
      const int n = pick(3);
      for (int i = 0; i < n; ++i) kids.push_back(gen(depth - 1));
      return E("e" + suffix, kids);
    };
    Tree answer;
    if (pick(3) == 0) {
      std::vector<Tree> members;
      const int n = 2 + pick(3);
      for (int i = 0; i < n; ++i) members.push_back(gen(2));
      // Rotating puts the last member first, the same shape as the combined answer tested above.
      std::rotate(members.begin(), members.end() - 1, members.end());
      answer = E("and^1^0", members);
    } else {
      answer = gen(3);
    }
    std::vector<Association> assocs;
    // id is now one past the greatest id in the tree, so the draws for id and id+1 can never be
    // grafted and test the leftover.
    for (int k = 2; k < id + 2; ++k)
      if (pick(4) == 0) assocs.push_back({std::to_string(k), {T("g" + std::to_string(k))}});
    const auto got = buildNewEmbedd(assocs, answer);
    const auto want = reference::rebuild(assocs, answer);
    ASSERT_EQ(dump(got.first), dump(want.first)) << round << " " << dump(answer);
    // Leftovers are compared only by count.
    ASSERT_EQ(got.second.size(), want.second.size()) << round;
  }
}

}  // namespace
}  // namespace vorn::query
