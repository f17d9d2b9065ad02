// Tests of pattern insertion, the open tags and the variable lookup.
#include <gtest/gtest.h>

#include "pattern/PatternTree.hpp"
#include "PatternTestSupport.hpp"

namespace vorn::pattern {
namespace {

using namespace testing;

// An empty variable list for insertions that attach no variable.
const std::vector<std::string> kNoVars;

// r(a, b): two open leaves.
xml::Tree rab() { return E("r", {E("a"), E("b")}); }

// choice is "Single Node" or a boolean operator name; position is the 1-based index of an open
// leaf, counted across all roots in order; expected is the dumped result.
struct InsertCase {
  const char* what;
  PatternTree pattern;
  std::string choice;
  int position;
  std::vector<xml::Tree> nodes;
  std::vector<std::string> vars;
  std::string expected;  // the dumped pattern, roots joined by " ; "
};

// From these cases: an open leaf is an element with no var and no sons, whether or not it is
// renamed. Texts and closed leaves are skipped, and boolean nodes are walked through. Positions
// outside 1..count (0, -1, 3 of 2) leave the pattern unchanged. On an empty pattern the nodes
// become roots, or are wrapped in the chosen operator, and any variables are dropped. With no
// nodes the variables alone close the leaf.
TEST(ManageInsertion, Table) {
  // With a bound to X only b and e are open, so position 1 means b and position 2 means e.
  const xml::Tree closedA = E("r", {V("a", "X"), E("b"), E("e")});
  const InsertCase cases[] = {
      {"empty, Single Node", {}, "Single Node", 1, {E("a")}, {}, "a"},
      {"empty, or", {}, "or", 1, {E("a"), E("b")}, {}, "or[a, b]"},
      {"empty, Single Node, variable not attached", {}, "Single Node", 1, {E("a")}, {"X"}, "a"},
      {"empty, and, variable not attached", {}, "and", 1, {E("a"), E("b")}, {"X"}, "and[a, b]"},
      {"empty, Single Node, variable alone", {}, "Single Node", 1, {}, {"X"}, ""},
      {"empty, Single Node, two boolean nodes", {}, "Single Node", 1,
       {E("and", {E("a"), E("b")}), E("or", {E("c"), E("d")})}, {}, "and[a, b] ; or[c, d]"},
      {"position 2 of r(a, b)", {rab()}, "Single Node", 2, {E("d")}, {}, "r[a, b[d]]"},
      {"variable alone closes a", {rab()}, "Single Node", 1, {}, {"X"}, "r[a{var=X}, b]"},
      {"a closed: position 1 is b", {E("r", {V("a", "X"), E("b")})}, "Single Node", 1, {E("d")}, {},
       "r[a{var=X}, b[d]]"},
      {"a closed: position 2 is e", {closedA}, "Single Node", 2, {E("d")}, {}, "r[a{var=X}, b, e[d]]"},
      {"a closed: position 1 is b", {closedA}, "Single Node", 1, {E("d")}, {}, "r[a{var=X}, b[d], e]"},
      {"renamed leaf takes type then var", {E("r", {R("a")})}, "Single Node", 1, {}, {"X"},
       "r[a{type=N, var=X}]"},
      {"and with a variable under a", {E("r", {E("a")})}, "and", 1, {E("d"), E("e")}, {"X"},
       "r[a{var=X}[and[d, e]]]"},
      {"text leaves are not counted", {E("r", {T("t"), E("a")})}, "Single Node", 1, {E("d")}, {},
       "r[text t, a[d]]"},
      {"children of a boolean node are walked", {E("r", {E("and", {E("a"), E("b")})})}, "Single Node", 2,
       {E("d")}, {}, "r[and[a, b[d]]]"},
      {"and with one node", {rab()}, "and", 1, {E("d")}, {}, "r[a[and[d]], b]"},
      {"xor names the boolean node", {rab()}, "xor", 2, {E("d"), T("t")}, {}, "r[a, b[xor[d, text t]]]"},
      {"position 3 of two leaves", {rab()}, "Single Node", 3, {E("d")}, {"X"}, "r[a, b]"},
      {"position 0", {rab()}, "Single Node", 0, {E("d")}, {}, "r[a, b]"},
      {"position -1", {rab()}, "or", -1, {E("d"), E("e")}, {}, "r[a, b]"},
      {"root leaf", {E("r")}, "Single Node", 1, {E("a"), E("b")}, {}, "r[a, b]"},
      {"closed root receives nothing", {V("r", "X")}, "Single Node", 1, {E("a")}, {}, "r{var=X}"},
      {"text root receives nothing", {T("Rome")}, "Single Node", 1, {E("a")}, {}, "text Rome"},
      {"several roots are walked in order", {E("and", {E("a"), E("b")}), E("or", {E("c"), E("d")})},
       "Single Node", 3, {E("x")}, {}, "and[a, b] ; or[c[x], d]"},
  };
  // Compares the dump of every resulting root, joined by " ; ".
  for (const InsertCase& c : cases)
    EXPECT_EQ(dumpAll(manageInsertion(c.pattern, c.choice, c.position, c.nodes, c.vars)), c.expected) << c.what;
}

// The new "and" node carries no attributes and its sons d and e stay open, so later positions 1
// and 2 reach them through the boolean node.
TEST(ManageInsertion, BooleanNodeHasNoAttributesAndLaterWalksGoThroughIt) {
  PatternTree p = manageInsertion({E("r", {E("a")})}, "and", 1, {E("d"), E("e")}, {"X"});
  const xml::Tree& andNode = p[0].children()[0].children()[0];
  EXPECT_TRUE(xml::attributes(andNode).empty());
  EXPECT_EQ(openLeafNames(p), (std::vector<std::string>{"d", "e"}));
  EXPECT_EQ(dumpAll(manageInsertion(p, "Single Node", 1, {E("f")}, kNoVars)), "r[a{var=X}[and[d[f], e]]]");
  EXPECT_EQ(dumpAll(manageInsertion(p, "Single Node", 2, {E("f")}, kNoVars)), "r[a{var=X}[and[d, e[f]]]]");
}

// Only the path from the root to the changed leaf is rebuilt: the untouched left son keeps its
// identity, while the right son, which holds the target, is a new tree.
TEST(ManageInsertion, UnchangedSubtreesAreShared) {
  const xml::Tree left = E("l", {E("x", {E("y")})});
  const xml::Tree right = E("m", {E("z")});
  const PatternTree p = manageInsertion({E("r", {left, right})}, "Single Node", 2, {E("d")}, kNoVars);
  EXPECT_EQ(dumpTree(p[0]), "r[l[x[y]], m[z[d]]]");
  EXPECT_EQ(p[0].children()[0].identity(), left.identity());
  EXPECT_NE(p[0].children()[1].identity(), right.identity());
}

// There are three open leaves (a, d and e), so the returned counter is k - 3: k=1 gives -2, k=4
// gives 1, and k=-5 gives -8. A positive counter means the position was not reached.
TEST(AddNode, CounterIsPositionLessOpenLeaves) {
  // r(a, b{var}, t, c(d, e)): open leaves a, d, e.
  const xml::Tree r = E("r", {E("a"), V("b", "X"), T("t"), E("c", {E("d"), E("e")})});
  const std::pair<int, int> cases[] = {{1, -2}, {2, -1}, {3, 0}, {4, 1}, {0, -3}, {-5, -8}};
  for (auto [k, counter] : cases) EXPECT_EQ(addNode(r, k, {E("n")}, {}).second, counter) << k;
  // The given attributes land on the chosen leaf: position 2 is d, which gets var Y as well as the
  // new son.
  EXPECT_EQ(dumpTree(addNode(r, 2, {E("n")}, {{"var", "Y"}}).first), "r[a, b{var=X}, text t, c[d{var=Y}[n], e]]");
  // A text tree has no open leaf, so the counter of 1 comes back unchanged.
  EXPECT_EQ(addNode(T("t"), 1, {E("n")}, {}).second, 1);
  // An empty list of trees gives an empty list and the same counter.
  auto [trees, k] = addNodeAux({}, 1, {E("n")}, {});
  EXPECT_TRUE(trees.empty());
  EXPECT_EQ(k, 1);
}

// The only open leaf is "leaf", 200000 levels down. Counter 0 is position 1 minus that one leaf,
// and after the insertion the new node is the only open leaf left.
TEST(AddNode, DeepPatternIsWalkedWithoutRecursion) {
  xml::Tree t = E("leaf");
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) t = E("n", {t});
  const auto [out, counter] = addNode(t, 1, {E("new")}, {});
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(openLeafNames({out}), std::vector<std::string>{"new"});
}

// addAttr makes one var attribute per name, in order. notVarIn is false as soon as any var
// attribute exists, even one with an empty value.
TEST(Attributes, AddAttrAndNotVarIn) {
  EXPECT_EQ(addAttr({"X", "Y"}), (xml::Attributes{{"var", "X"}, {"var", "Y"}}));
  EXPECT_TRUE(addAttr({}).empty());
  EXPECT_TRUE(notVarIn({}));
  EXPECT_TRUE(notVarIn({{"type", "N"}}));
  EXPECT_FALSE(notVarIn({{"type", "N"}, {"var", "X"}}));
  EXPECT_FALSE(notVarIn({{"var", ""}}));
}

// addnewTags(tags, position, new) replaces the tag at the 1-based position with the new tags, and
// an empty list removes that tag; positions 0, -1 or beyond the end append the new tags instead.
TEST(OpenTags, AddnewTags) {
  using L = std::vector<std::string>;
  EXPECT_EQ(addnewTags({"a", "b", "e"}, 2, {"x", "y"}), (L{"a", "x", "y", "e"}));
  EXPECT_EQ(addnewTags({}, 1, {"x"}), (L{"x"}));
  EXPECT_EQ(addnewTags({"a"}, 3, {"x"}), (L{"a", "x"}));
  EXPECT_EQ(addnewTags({"a"}, 0, {"x"}), (L{"a", "x"}));
  EXPECT_EQ(addnewTags({"a", "b"}, 1, {}), (L{"b"}));
  EXPECT_EQ(addnewTags({"a", "b"}, 2, {}), (L{"a"}));
  EXPECT_EQ(addnewTags({"a", "b"}, 1, {"x"}), (L{"x", "b"}));
  EXPECT_EQ(addnewTags({"a", "b"}, -1, {"x"}), (L{"a", "b", "x"}));
}

// controlTags turns an empty list into {"Root"} and otherwise keeps the list, duplicates included.
// openLeafNames lists open element leaves in document order, through boolean nodes, and counts
// renamed leaves.
TEST(OpenTags, ControlTagsAndOpenLeafNames) {
  using L = std::vector<std::string>;
  EXPECT_EQ(controlTags({}), (L{"Root"}));
  EXPECT_EQ(controlTags({"a", "a"}), (L{"a", "a"}));
  EXPECT_EQ(openLeafNames({}), L{});
  EXPECT_EQ(openLeafNames({E("r", {E("a"), V("b", "X"), T("t"), E("or", {R("c"), E("a")})})}), (L{"a", "c", "a"}));
  EXPECT_EQ(openLeafNames({T("t")}), L{});
  EXPECT_EQ(openLeafNames({E("a"), E("b", {E("c")})}), (L{"a", "c"}));
}

// The match is exact and case sensitive, with no prefix match.
TEST(Variables, ExistsVar) {
  EXPECT_TRUE(existsVar("X", {"Y", "X"}));
  EXPECT_FALSE(existsVar("x", {"X"}));
  EXPECT_FALSE(existsVar("X", {}));
  EXPECT_FALSE(existsVar("X", {"XY"}));
}

}  // namespace
}  // namespace vorn::pattern
