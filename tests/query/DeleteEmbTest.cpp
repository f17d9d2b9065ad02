// Tests of label components and of the removal of answers from a numbered
// document.
#include "query/DeleteEmb.hpp"

#include <gtest/gtest.h>

#include "query/TreeTestSupport.hpp"

#include <algorithm>
#include <random>

#include "platform/FatalError.hpp"
#include "query/Variables.hpp"

namespace vorn::query {
namespace {

using testsupport::dump;
using testsupport::E;
using testsupport::T;

// Labels split at each caret and k counts components from 1, so "a^^b" has three components and
// the empty second one reads as "". A label without any caret is one component, and the empty
// label is one empty component. A k of 0 or past the last component ends with a FatalError.
TEST(LabelComponents, Table) {
  struct Case {
    const char* label;
    int k;
    const char* component;
  };
  const Case cases[] = {{"a^b^c", 1, "a"}, {"a^b^c", 2, "b"}, {"a^b^c", 3, "c"}, {"abc", 1, "abc"},
                        {"", 1, ""},       {"a^", 2, ""},     {"^a", 1, ""},     {"a^^b", 2, ""},
                        {"a^^b", 3, "b"},  {"x^y^7", 2, "y"}, {"x^y^7", 3, "7"}, {"b^4^12", 3, "12"}};
  // The streamed label and k name the failing row, because every row runs in one loop.
  for (const Case& c : cases) EXPECT_EQ(getLabelComponent(c.label, c.k), c.component) << c.label << " " << c.k;
  // "a^b^c" has only three components, so asking for the fourth throws instead of giving "".
  EXPECT_THROW(getLabelComponent("a^b^c", 4), FatalError);
  EXPECT_THROW(getLabelComponent("abc", 2), FatalError);
  EXPECT_THROW(getLabelComponent("abc", 0), FatalError);
}

// getfromLabel reads the same components from the label of a text or an element tree, and the
// attribute k="v" does not change the result. makeT wraps its sons under one element named by its
// first argument and gives an empty list when there are no sons.
TEST(LabelComponents, FromTreesAndMakeT) {
  EXPECT_EQ(getfromLabel(E("and^1^0"), 1), "and");
  EXPECT_EQ(getfromLabel(xml::elTree("b^4^12", {T("t")}, {{"k", "v"}}), 3), "12");
  EXPECT_EQ(getfromLabel(T("v^5^9"), 2), "5");
  EXPECT_TRUE(makeT("x", {}).empty());
  const auto one = makeT("x", {T("t")});
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(dump(one.front()), "x('t')");
}

// The last component of "x^y^7" is "7", and the id of "x^y^5^7" is the component just before the
// last one. A label with no caret has no last component, and "b^7" gives no id. readDecimal
// accepts " 12 " only when its flag is true, and it rejects "1a" in every case. readNumber throws
// on a non-number.
TEST(LabelComponents, ReadFromTheEnd) {
  EXPECT_EQ(lastComponent("x^y^7"), "7");
  EXPECT_EQ(idComponent("x^y^5^7"), "5");
  EXPECT_EQ(lastComponent("abc"), std::nullopt);
  EXPECT_EQ(idComponent("b^7"), std::nullopt);
  EXPECT_EQ(readDecimal(" 12 ", true), 12);
  EXPECT_EQ(readDecimal(" 12 ", false), std::nullopt);
  EXPECT_EQ(readDecimal("1a", true), std::nullopt);
  EXPECT_THROW(readNumber(std::string_view("x")), FatalError);
}

// a^1 over b^2 (over x^3) and c^4 (over y^5).
Tree smallDoc() { return E("a^1", {E("b^2", {T("x^3")}), E("c^4", {T("y^5")})}); }

// Each answer label reads name^id^position, and the position is the number in the document label
// it matched. A matched leaf answer removes its document node with the whole subtree. A text
// answer removes only that text. An element that loses all its sons is itself removed. When
// nothing remains, the result is the text 'empty text'.
TEST(DeleteEmb, WithoutAssociations) {
  struct Case {
    const char* what;
    Tree document;
    Tree answer;
    const char* result;
  };
  // In these rows no associations are given, so positions are compared as strings. That is why
  // "b^3^2 " misses the node numbered 2. In the "and" row with an inner member, the member matches
  // at the root, so the walk looks for b^3^2 among the root's sons, where it is only a grandchild.
  // The tree comes back unchanged.
  const Case cases[] = {
      {"leaf answer son takes its subtree", smallDoc(), E("a^2^1", {E("b^3^2")}), "a^1(c^4('y^5'))"},
      {"every son taken", smallDoc(), E("a^2^1", {E("b^3^2"), E("c^4^4")}), "'empty text'"},
      {"a text answer takes only the text; path nodes stay", smallDoc(), E("a^2^1", {T("x^3^3")}),
       "a^1(b^2,c^4('y^5'))"},
      {"the whole document", smallDoc(), E("a^2^1"), "'empty text'"},
      {"combined answer taking every son", smallDoc(), E("and^1^0", {E("b^3^2"), E("c^5^4")}),
       "'empty text'"},
      {"emptied document stays", T("empty text"), E("a^2^1", {E("b^3^2")}), "'empty text'"},
      {"member at the document element takes nothing", smallDoc(),
       E("and^1^0", {E("a^2^1", {E("b^3^2")})}), "a^1(b^2('x^3'),c^4('y^5'))"},
      {"two answer sons at one position", smallDoc(), E("a^2^1", {E("b^3^2"), E("b^4^2")}),
       "a^1(c^4('y^5'))"},
      {"answer element reaching a document text changes nothing", smallDoc(),
       E("a^2^1", {E("x^3^3")}), "a^1(b^2('x^3'),c^4('y^5'))"},
      {"position below the first son goes to the first son", smallDoc(), E("q^2^0"),
       "a^1(b^2('x^3'),c^4('y^5'))"},
      {"a deeper text found by position", smallDoc(), T("y^9^5"), "a^1(b^2('x^3'),c^4)"},
      {"trailing blank is another text", smallDoc(), E("a^2^1", {E("b^3^2 ")}),
       "a^1(b^2('x^3'),c^4('y^5'))"},
      {"document text holding a caret", E("a^1", {T("x^y^2"), E("b^3")}), E("a^2^1", {T("x^y^3^2")}),
       "a^1(b^3)"},
      {"a leaf without a position takes nothing", smallDoc(), E("a^2^1", {T("abc ")}),
       "a^1(b^2('x^3'),c^4('y^5'))"},
  };
  // Every row passes an empty association list, so each bound tree case lives in the next test.
  for (const Case& c : cases)
    EXPECT_EQ(dump(deleteEmbeddingFromText(c.document, c.answer, {})), c.result) << c.what;
}

// a^1 over b^2 (over @k^3 over v^4, and x^5) and c^6.
Tree attrDoc() { return E("a^1", {E("b^2", {E("@k^3", {T("v^4")}), T("x^5")}), E("c^6")}); }

// An association whose id equals the second label component of an answer node names more trees to
// remove below that node. Association ids are met in increasing order: an association smaller than
// the current answer id is dropped unused, and one larger is kept for later nodes. Positions are
// compared as numbers here, so a trailing blank still matches.
TEST(DeleteEmb, WithAssociations) {
  struct Case {
    const char* what;
    Tree answer;
    std::vector<Association> assocs;
    const char* result;
  };
  const Case cases[] = {
      {"bound trees of a leaf variable go, the node stays", E("a^2^1", {E("b^3^2")}),
       {{"3", {T("x^0^5")}}}, "a^1(b^2(@k^3('v^4')),c^6)"},
      {"all bound trees gone takes the node", E("a^2^1", {E("b^3^2")}),
       {{"3", {E("@k^0^3", {T("v^0^4")}), T("x^0^5")}}}, "a^1(c^6)"},
      {"association below the node's id is dropped unused", E("a^3^1", {E("b^4^2")}),
       {{"2", {E("c^0^6")}}}, "a^1(c^6)"},
      {"the same association used", E("a^2^1", {E("b^4^2")}), {{"2", {E("c^0^6")}}},
       "'empty text'"},
      {"association never met takes nothing", E("a^2^1", {E("b^3^2")}),
       {{"9", {T("x^0^5")}}}, "a^1(c^6)"},
      {"attribute value text only", E("a^2^1", {E("b^3^2", {T("v^4^4")})}), {{"9", {}}},
       "a^1(b^2(@k^3,'x^5'),c^6)"},
      {"position with a trailing blank reads as a number", E("a^2^1", {E("b^3^2 ")}),
       {{"9", {}}}, "a^1(c^6)"},
      {"bound trees of an answer node matched as a text", E("a^2^1", {T("b^3^2")}),
       {{"3", {T("x^0^5")}}}, "a^1(b^2(@k^3('v^4')),c^6)"},
      {"answer sons and bound trees both go", E("a^2^1", {E("b^3^2", {T("x^4^5")})}),
       {{"3", {E("@k^0^3")}}}, "a^1(c^6)"},
  };
  // Every row runs on a fresh copy of attrDoc.
  for (const Case& c : cases)
    EXPECT_EQ(dump(deleteEmbeddingFromText(attrDoc(), c.answer, c.assocs)), c.result) << c.what;
}

TEST(DeleteEmb, AssociationsLeftAreThreaded) {
  // Association "3" is used at b^3^2. Association "7" matches no answer node, so it stays in
  // r.left for the caller.
  const WalkResult r = deleteEmbFromText(attrDoc(), E("a^2^1", {E("b^3^2")}), {{"3", {T("x^0^5")}}, {"7", {}}});
  ASSERT_EQ(r.trees.size(), 1U);
  ASSERT_EQ(r.left.size(), 1U);
  EXPECT_EQ(r.left.front().id, "7");
}

// findNode sends the answer to the first son unless its position is at least the number of the
// next son. Position 5 passes b^2 and reaches c^4, which then loses y^5 and stays as a bare c^4.
// The unchanged b^2 son is the same shared tree, not a copy. delAux applies each answer in turn,
// and an empty answer list gives the sons back unchanged.
TEST(DeleteEmb, FindNodeAndDelAux) {
  const std::vector<Tree> sons = smallDoc().children();
  const WalkResult f = findNode(sons, T("y^7^5"), {});
  ASSERT_EQ(f.trees.size(), 2U);
  EXPECT_EQ(dump(f.trees[1]), "c^4");
  EXPECT_EQ(f.trees[0].identity(), sons[0].identity()) << "untouched sons are shared";
  EXPECT_TRUE(findNode({}, E("y^7^5"), {}).trees.empty());
  const WalkResult d = delAux(sons, {E("b^3^2"), E("c^4^4")}, {});
  EXPECT_TRUE(d.trees.empty());
  EXPECT_EQ(delAux(sons, {}, {}).trees.size(), 2U);
}

// Follows first sons to the bottom: (levels, label there).
std::pair<int, std::string> firstPathBottom(const Tree& t) {
  const Tree* cur = &t;
  int levels = 0;
  // The walk ends at the first node with no sons, and the count is the number of first-son steps
  // taken to reach it.
  while (!cur->children().empty()) {
    cur = &cur->children().front();
    ++levels;
  }
  return {levels, dump(*cur)};
}

// Element e^i holds the chain below it and a second son numbered depth+1+i. The leaf at depth+1 is
// therefore below every second son's number, and position lookup always goes to the first son. At
// 200000 levels the removal is expected to run without overflowing the stack.
TEST(DeleteEmb, DeepDocumentNeedsNoDeepStack) {
  const int depth = 200000;
  const std::string leafNo = std::to_string(depth + 1);
  Tree t = T("leaf^" + leafNo);
  for (int i = depth; i >= 1; --i) t = E("e^" + std::to_string(i), {t, E("s^" + std::to_string(depth + 1 + i))});
  // An element answer that reaches a text position changes nothing, so the bottom is still the
  // leaf at depth levels.
  EXPECT_EQ(firstPathBottom(deleteEmbeddingFromText(t, E("leaf^2^" + leafNo), {})),
            std::make_pair(depth, "'leaf^" + leafNo + "'"))
      << "an element answer leaves a text unchanged";
  // Once the text is gone, e^depth keeps only its second son s^(depth+1+depth). For depth 200000
  // that is s^400001, reached after depth steps.
  EXPECT_EQ(firstPathBottom(deleteEmbeddingFromText(t, T("leaf^2^" + leafNo), {})),
            std::make_pair(depth, "s^" + std::to_string(2 * depth + 1)))
      << "the text goes, the path stays";
  // The leaf answer at position depth/2 removes e^100000 with its subtree. e^99999 then ends in
  // its second son s^299999, which is 99999 levels down, so depth/2-1.
  EXPECT_EQ(firstPathBottom(deleteEmbeddingFromText(t, E("e^3^" + std::to_string(depth / 2)), {})),
            std::make_pair(depth / 2 - 1, "s^" + std::to_string(depth + depth / 2)));
}

// The associations are sorted by id, 2 then 4. With them, a and c match an association with their
// own id, so only their bound texts x^3 and z^8 go. The leaf b goes whole. With no associations,
// all three leaf members remove their nodes, and the document empties.
TEST(DeleteEmb, CombinedMembersMeetAssociationsInIdOrder) {
  // An "and" of three members stands later members first (c, a, b); the
  // bound content of a (id 2) must still be used, not dropped at c (id 4).
  const Tree d = E("r^1", {E("a^2", {T("x^3"), E("e^4")}), E("b^5", {T("y^6")}), E("c^7", {T("z^8"), E("f^9")})});
  const Tree answer = E("and^1^0", {E("c^4^7"), E("a^2^2"), E("b^3^5")});
  EXPECT_EQ(dump(deleteEmbeddingFromText(d, answer, {{"2", {T("x^0^3")}}, {"4", {T("z^0^8")}}})),
            "r^1(a^2(e^4),c^7(f^9))");
  EXPECT_EQ(dump(deleteEmbeddingFromText(d, answer, {})), "'empty text'");
  // memberOrder gives the member indices sorted by id: a (2) at index 1, b (3) at index 2, c (4)
  // at index 0.
  EXPECT_EQ(memberOrder({E("c^4^7"), E("a^2^2"), E("b^3^5")}), (std::vector<std::size_t>{1, 2, 0}));
}

// ---- A recursive reference of the removal walk, checked on random cases ----

namespace reference {

using Assocs = std::vector<Association>;
using R = std::pair<std::vector<Tree>, Assocs>;

bool isText(const Tree& t) { return std::holds_alternative<xml::TXNode>(t.label()); }
// std::stol throws when the component is not a number, so a bad label fails the test instead of
// comparing wrong.
long num(const Tree& t, int k) { return std::stol(getfromLabel(t, k)); }
// Only these exact three labels with id 1 and position 0 count as combined. Any other id makes the
// node a plain element.
bool combined(const Tree& a) {
  if (isText(a)) return false;
  const std::string n = labelText(a);
  return n == "and^1^0" || n == "or^1^0" || n == "xor^1^0";
}
// Without associations the position components must be equal as strings, so "2 " differs from "2".
// With associations they are read as numbers, and the blank no longer matters.
bool matchesD(const Tree& d, const Tree& a, bool assoc) {
  if (!assoc) return getfromLabel(d, 2) == getfromLabel(a, 3);
  return num(d, 2) == num(a, 3);
}
// The node is rebuilt from its label text only, so the document node's attributes are not carried
// over.
Tree stay(const Tree& d, std::vector<Tree> s) { return xml::elTree(labelText(d), std::move(s)); }

R walk(const Tree& d, const Tree& a, const Assocs& l);

// Sons are tried left to right. The first son takes the answer when the answer position is below
// the second son's number, and a lone son always takes it. For sons 2 and 4 with position 5, son 2
// is kept and the search goes on in [4].
R find(const std::vector<Tree>& sons, const Tree& a, const Assocs& l) {
  if (sons.empty()) return {{}, l};
  if (sons.size() == 1) return walk(sons[0], a, l);
  if (num(a, 3) < num(sons[1], 2)) {
    auto [t, left] = walk(sons[0], a, l);
    t.insert(t.end(), sons.begin() + 1, sons.end());
    return {t, left};
  }
  auto [rest, left] = find(std::vector<Tree>(sons.begin() + 1, sons.end()), a, l);
  rest.insert(rest.begin(), sons[0]);
  return {rest, left};
}

// Answers are applied one at a time, and the sons and the remaining associations are threaded from
// one answer to the next. Once no son is left, the rest of the answers are skipped.
R delAuxRef(const std::vector<Tree>& sons, const std::vector<Tree>& as, const Assocs& l) {
  if (sons.empty()) return {{}, l};
  if (as.empty()) return {sons, l};
  auto [s2, l2] = find(sons, as[0], l);
  return delAuxRef(s2, std::vector<Tree>(as.begin() + 1, as.end()), l2);
}

// A node whose sons have all been removed disappears too, instead of staying as an empty element.
R keepIfAny(const Tree& d, R r) {
  if (r.first.empty()) return r;
  return {{stay(d, r.first)}, r.second};
}

std::vector<Tree> membersInIdOrder(const Tree& a) {
  std::vector<Tree> m = a.children();
  // A stable sort keeps members with equal ids in their given order.
  std::stable_sort(m.begin(), m.end(), [](const Tree& x, const Tree& y) { return num(x, 2) < num(y, 2); });
  return m;
}

R walk(const Tree& d, const Tree& a, const Assocs& l) {
  // A document text goes only under a text answer at the same position. An element answer leaves
  // it in place.
  if (isText(d)) return {(isText(a) && matchesD(d, a, !l.empty())) ? std::vector<Tree>{} : std::vector<Tree>{d}, l};
  // With no associations, a matched text answer or a matched leaf removes the node. A matched
  // inner answer or a combined one removes its sons among the document's sons. Any other answer is
  // passed down to the son holding its position.
  if (l.empty()) {
    const bool m = matchesD(d, a, false);
    if (isText(a)) {
      if (m) return {{}, {}};
      auto [s, left] = find(d.children(), a, {});
      return {{stay(d, s)}, left};
    }
    if (m && a.isLeaf()) return {{}, {}};
    if (m || combined(a)) return keepIfAny(d, delAuxRef(d.children(), a.children(), {}));
    auto [s, left] = find(d.children(), a, {});
    return {{stay(d, s)}, left};
  }
  // From here on only the front association is looked at, because the list is in id order.
  const Assocs rest(l.begin() + 1, l.end());
  const bool m = matchesD(d, a, true);
  const long aid = std::stol(l.front().id);
  if (m && aid == num(a, 2)) {
    // A text answer uses its bound trees on its own. Here the sons start from an empty association
    // list, and only the rest goes back to the caller.
    if (isText(a)) return {keepIfAny(d, delAuxRef(d.children(), l.front().trees, {})).first, rest};
    std::vector<Tree> more = a.children();
    more.insert(more.end(), l.front().trees.begin(), l.front().trees.end());
    return keepIfAny(d, delAuxRef(d.children(), more, rest));
  }
  // The front association belongs to an id already passed, so it is dropped and the same node is
  // tried again.
  if (m && aid < num(a, 2)) return walk(d, a, rest);
  // The association lies ahead, but a matched text or leaf answer still removes the whole node and
  // passes the list on untouched.
  if (m && (isText(a) || a.isLeaf())) return {{}, l};
  if (!isText(a) && (m || combined(a)))
    return keepIfAny(d, delAuxRef(d.children(), combined(a) ? membersInIdOrder(a) : a.children(), l));
  auto [s, left] = find(d.children(), a, l);
  return {{stay(d, s)}, left};
}

}  // namespace reference

using Assocs = std::vector<Association>;

// Nodes take their numbers from the next counter in preorder, so each label's position grows along
// document order, which the position search relies on.
struct RandomCase {
  std::mt19937 rng;
  int next = 1;
  explicit RandomCase(unsigned seed) : rng(seed) {}
  // The result is uniform in [0, n-1].
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  Tree document(int depth) {
    const int no = next++;
    // A node becomes a leaf at depth 0, or with chance 1/4. It is then, with equal chance, a text
    // "tN^N" or an empty element.
    if (depth == 0 || pick(4) == 0) return pick(2) ? T("t" + std::to_string(no) + "^" + std::to_string(no))
                                                   : E("e^" + std::to_string(no));
    std::vector<Tree> kids;
    const int n = pick(4);
    for (int i = 0; i < n; ++i) kids.push_back(document(depth - 1));
    return E("e^" + std::to_string(no), std::move(kids));
  }

  // All nodes of a subtree below its root, in preorder.
  static void below(const Tree& t, std::vector<Tree>& out) {
    for (const Tree& k : t.children()) {
      out.push_back(k);
      below(k, out);
    }
  }

  // An answer for document node d, ids from `id` on in preorder; records
  // some bound trees on the way.
  Tree answer(const Tree& d, int& id, Assocs& assocs) {
    // The answer keeps the document node's name and position, and puts its own preorder id between
    // them.
    const std::string name = getfromLabel(d, 1);
    const std::string pos = getfromLabel(d, 2);
    const int my = id++;
    const std::string label = name + "^" + std::to_string(my) + "^" + pos;
    if (std::holds_alternative<xml::TXNode>(d.label())) return T(label);
    std::vector<Tree> cands;
    below(d, cands);
    std::vector<Tree> kids;
    // Each node anywhere below d becomes an answer son with chance 1/3, and there are at most two
    // such sons.
    for (const Tree& c : cands)
      if (pick(3) == 0 && kids.size() < 2) kids.push_back(answer(c, id, assocs));
    // With chance 1/3, a random subset of d's direct sons becomes the bound trees of this answer's
    // id. The subset may be empty.
    if (pick(3) == 0 && !d.children().empty()) {
      std::vector<Tree> bound;
      for (const Tree& s : d.children())
        if (pick(2)) bound.push_back(addDelim(s));
      assocs.push_back({std::to_string(my), bound});
    }
    return E(label, std::move(kids));
  }
};

TEST(DeleteEmb, AgreesWithTheRecursiveReference) {
  // There are 3000 fixed seeds, and each builds a document of at most four levels below the root.
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    RandomCase rc(seed);
    const Tree d = rc.document(4);
    std::vector<Tree> nodes{d};
    RandomCase::below(d, nodes);
    // Ids start at 2 because the combined root takes id 1 in its and^1^0 label.
    int id = 2;
    Assocs assocs;
    Tree answer;
    if (rc.pick(3) == 0) {
      // A combined answer: members stand later ones first.
      std::vector<Tree> members;
      const int n = 2 + rc.pick(2);
      for (int i = 0; i < n; ++i) members.push_back(rc.answer(nodes[static_cast<std::size_t>(rc.pick(static_cast<int>(nodes.size())))], id, assocs));
      // Rotating puts the last member first, so the members no longer stand in id order.
      std::rotate(members.begin(), members.end() - 1, members.end());
      answer = E("and^1^0", members);
    } else {
      answer = rc.answer(nodes[static_cast<std::size_t>(rc.pick(static_cast<int>(nodes.size())))], id, assocs);
    }
    // One case in four drops all associations, which exercises the string comparison of positions.
    if (rc.pick(4) == 0) assocs.clear();
    // The walks consume associations from the front, so they are sorted by numeric id. A string
    // sort would put "10" before "9".
    std::sort(assocs.begin(), assocs.end(),
              [](const Association& a, const Association& b) { return std::stoi(a.id) < std::stoi(b.id); });
    const reference::R want = reference::walk(d, answer, assocs);
    const WalkResult got = deleteEmbFromText(d, answer, assocs);
    // The results must agree in the number of trees, in the first tree, and in the ids of the
    // associations left unused.
    ASSERT_EQ(got.trees.size(), want.first.size()) << "seed " << seed;
    if (!got.trees.empty()) {
      ASSERT_EQ(dump(got.trees[0]), dump(want.first[0])) << "seed " << seed << " answer " << dump(answer);
    }
    std::string gl, wl;
    for (const auto& a : got.left) gl += a.id + " ";
    for (const auto& a : want.second) wl += a.id + " ";
    ASSERT_EQ(gl, wl) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vorn::query
