// Tests of tree building from events, events from trees, and parseXML.
#include <gtest/gtest.h>

#include <list>

#include "platform/FatalError.hpp"
#include "xml/TreeBuild.hpp"

namespace vorn::xml {
namespace {

// Shorthands for building event lists; start tags default to no attributes.
XMLEvent start(std::string n, EventAttributes a = {}) { return StartEvent{std::move(n), std::move(a)}; }
XMLEvent end(std::string n) { return EndEvent{std::move(n)}; }
XMLEvent text(std::string t) { return TextEvent{std::move(t)}; }

TEST(BuildTree, LenientStructure) {
  const struct {
    std::vector<XMLEvent> in;
    std::string out;
  } cases[] = {
      {{}, "Tree RTNode []"},
      {{start("a"), text("x"), end("b")}, R"(Tree RTNode [Tree (ELNode "a" []) [Tree (TXNode "x") []]])"},
      {{start("a"), start("b")}, R"(Tree RTNode [Tree (ELNode "a" []) [Tree (ELNode "b" []) []]])"},
      {{end("a"), text("x")}, "Tree RTNode []"},
      {{text("x"), end("a"), start("b")}, R"(Tree RTNode [Tree (TXNode "x") []])"},
      {{text(" "), text("x")}, R"(Tree RTNode [Tree (TXNode " ") [],Tree (TXNode "x") []])"},
      {{end("a"), ErrorEvent{"m"}}, "Tree RTNode []"},
      {{PIEvent{"p", "d"}, CommentEvent{"c"}, GERefEvent{"e"}, EmptyEvent{"a", {}}, start("b"), end("b")},
       R"(Tree RTNode [Tree (PINode "p" "d") [],Tree (CXNode "c") [],Tree (ENNode "e") [],)"
       R"(Tree (ELNode "a" []) [],Tree (ELNode "b" []) []])"},
  };
  // The expected trees show that buildTree does not match end tag names with start tags, closes
  // elements still open at the end, keeps adjacent text events as separate nodes, and stops at an
  // end tag found at top level, dropping it and everything after it, even an ErrorEvent.
  for (const auto& c : cases) EXPECT_EQ(show(buildTree(c.in)), c.out) << showList(c.in);
}

TEST(BuildTree, ErrorEventStops) {
  try {
    // An ErrorEvent reached while the tree is still being built is rethrown as a FatalError with
    // its message.
    buildTree(std::vector<XMLEvent>{text("x"), ErrorEvent{"m"}});
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "m");
  }
  try {
    // parseXML reports a prolog failure the same way, and any internal subset is rejected, even an
    // empty one.
    parseXML("<!DOCTYPE a [ ]><a/>");
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Error parsing prolog");
  }
}

TEST(BuildTree, TakesNoEventAfterATopLevelEnd) {
  // The fatal construct after the top-level end tag is never scanned.
  const Tree t = parseXML("<a>x</a></a><![CDATA[<![");
  // Building stops at the first top-level end tag, so the parser is never asked for the later
  // events and the broken CDATA section raises nothing.
  EXPECT_EQ(show(t), R"(Tree RTNode [Tree (ELNode "a" []) [Tree (TXNode "x") []]])");
}

TEST(BuildTree, GenericNodesAndCollections) {
  // Nodes as label counts, collections as std::list.
  std::vector<XMLEvent> evs{start("a"), text("x"), start("b"), end("b"), end("a"), text("y")};
  std::size_t i = 0;
  // constructTree takes a node builder, a cons for collections, the empty collection and an event
  // source that returns nullopt at the end; here each node becomes the number of nodes in its
  // subtree.
  const int count = constructTree(
      [](const XMLNode&, const std::list<int>& cs) {
        int n = 1;
        for (int c : cs) n += c;
        return n;
      },
      [](int n, std::list<int> cs) {
        cs.push_front(n);
        return cs;
      },
      std::list<int>{}, [&]() -> std::optional<XMLEvent> { return i < evs.size() ? std::optional(evs[i++]) : std::nullopt; });
  // 5 counts the root, a, its text x, b and the trailing text y.
  EXPECT_EQ(count, 5);
}

TEST(SerializeTree, EventsOfTrees) {
  const Tree t(RTNode{}, {Tree(ELNode{"a", {{"k", "v"}}}),
                          Tree(TXNode{"t"}, {Tree(TXNode{"hidden"})}),
                          Tree(ELNode{"b", {}}, {Tree(RTNode{}, {Tree(CXNode{"c"})}), Tree(ENNode{"e"}),
                                                 Tree(PINode{"p", "d"})})});
  // serializeTree gives an element start and end events even when it has no children, never an
  // EmptyEvent; it puts the children of a nested root in place of the root, and drops the children
  // of a text node.
  EXPECT_EQ(showList(serializeTree(t)),
            R"([StartEvent "a" [("k","v")],EndEvent "a",TextEvent "t",StartEvent "b" [],CommentEvent "c",)"
            R"(GERefEvent "e",PIEvent "p" "d",EndEvent "b"])");
  // When the top tree is not a root, it is serialized itself.
  EXPECT_EQ(showList(serializeTree(Tree(ELNode{"r", {}}, {txTree("x")}))),
            R"([StartEvent "r" [],TextEvent "x",EndEvent "r"])");
}

TEST(SerializeTree, RoundTrips) {
  const std::vector<XMLEvent> evs{start("a", {EventAttribute{"k", AttValue::plain("v")}}), text("x"),
                                  start("b"), CommentEvent{"c"}, end("b"), PIEvent{"p", ""}, end("a"), text("\n")};
  // The text after the end of a is kept as a top-level node, so building and then serializing
  // gives back the same events.
  EXPECT_EQ(showList(serializeTree(buildTree(evs))), showList(evs));
  const Tree t = parseXML("<?xml version='1.0'?><r a='1'><x>t</x><!--c--><?p d?>&e;<y/></r>");
  // Serializing and rebuilding a parsed tree gives the same tree.
  EXPECT_EQ(show(buildTree(serializeTree(t))), show(t));
}

TEST(BuildTree, DeepAndWideInConstantStack) {
  const int n = 100000;
  std::string deep;
  for (int i = 0; i < n; ++i) deep += "<a>";
  const Tree d = parseXML(deep);
  // Every one of the n unclosed elements gets closed, so there are one start and one end event for
  // each.
  EXPECT_EQ(serializeTree(d).size(), static_cast<std::size_t>(2 * n));
  std::string wide = "<r>";
  for (int i = 0; i < n; ++i) wide += "<b/>";
  const Tree w = parseXML(wide + "</r>");
  // The root holds only r, and r holds all n empty elements.
  ASSERT_EQ(w.children().size(), 1u);
  EXPECT_EQ(w.children()[0].children().size(), static_cast<std::size_t>(n));
}

}  // namespace
}  // namespace vorn::xml
