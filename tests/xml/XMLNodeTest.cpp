// Tests of the rose tree handle, node labels and their text forms.
#include <gtest/gtest.h>

#include "xml/TextForm.hpp"
#include "xml/XML.hpp"

namespace vorn::xml {
namespace {

TEST(TextForm, QuotesWithEscapes) {
  struct Case { std::string in, out; };
  // quoted escapes the double quote and backslash, uses names for control characters, and writes a
  // non-ASCII character as its decimal code point, so the two UTF-8 bytes of é give \233; it
  // inserts \& when the next character would run into the escape, that is a digit after a number,
  // or H after \SO.
  const Case cases[] = {
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\t\r\a\b\f\v", "\"\\n\\t\\r\\a\\b\\f\\v\""},
      {std::string("\x01\x1F\x7F", 3), "\"\\SOH\\US\\DEL\""},
      {"\xC3\xA9" "1", "\"\\233\\&1\""},
      {"\xC3\xA9x", "\"\\233x\""},
      {"\x0EH", "\"\\SO\\&H\""},
      {"\x0E" "A", "\"\\SOA\""},
      {std::string("\0", 1) + "1", "\"\\NUL1\""},
  };
  for (const auto& c : cases) EXPECT_EQ(textform::quoted(c.in), c.out) << c.in;
}

TEST(XMLNode, TextFormsOfLabelsAndTrees) {
  const Tree t(RTNode{}, {Tree(ELNode{"a", {{"k", "v"}}}, {txTree("hi")})});
  // Inside a tree, a label that takes arguments is parenthesized; RTNode takes none, so it stands
  // bare.
  EXPECT_EQ(show(t),
            "Tree RTNode [Tree (ELNode \"a\" [(\"k\",\"v\")]) [Tree (TXNode \"hi\") []]]");
  std::string s;
  // At precedence 11 the tree itself is parenthesized.
  showsPrec(s, 11, Tree(RTNode{}));
  EXPECT_EQ(s, "(Tree RTNode [])");
  EXPECT_EQ(showList({Tree(RTNode{}), Tree(RTNode{})}), "[Tree RTNode [],Tree RTNode []]");
  EXPECT_EQ(show(XMLNode{PINode{"t", "d"}}), "PINode \"t\" \"d\"");
  EXPECT_EQ(showList({RTNode{}, ENNode{"amp"}}), "[RTNode,ENNode \"amp\"]");
  s.clear();
  showsPrec(s, 11, XMLNode{TXNode{""}});
  EXPECT_EQ(s, "(TXNode \"\")");
}

TEST(XMLNode, Accessors) {
  const XMLNode e = ELNode{"item", {{"id", "1"}, {"id", "2"}}};
  // xAttval returns the first of duplicate attributes and matches names by exact case.
  EXPECT_EQ(xAttval("id", e), "1");
  EXPECT_EQ(xAttval("ID", e), std::nullopt);
  // A text node has no name, but an entity reference does.
  EXPECT_EQ(nodeName(XMLNode{TXNode{"x"}}), std::nullopt);
  EXPECT_EQ(nodeName(XMLNode{ENNode{"amp"}}), "amp");
  const Tree t = elTree("p", {txTree("a"), elTree("q", {txTree("c")}), Tree(CXNode{"d"}), txTree("e")});
  // stringValue joins the text of nested elements in document order and skips comments; a text
  // node gives its own text and ignores its children.
  EXPECT_EQ(stringValue(t), "ace");
  EXPECT_EQ(stringValue(Tree(TXNode{"own"}, {txTree("child")})), "own");
}

TEST(Tree, DeepAndWideTreesAreReleasedWithoutRecursion) {
  Tree deep = txTree("leaf");
  // Releasing these trees at the end of the test must not recurse once per level.
  for (int i = 0; i < 200000; ++i) deep = elTree("a", {deep});
  std::vector<Tree> wide(200000, txTree("x"));
  Tree w = elTree("r", std::move(wide));
  EXPECT_EQ(w.children().size(), 200000u);
  EXPECT_FALSE(show(deep).empty());
}

}  // namespace
}  // namespace vorn::xml
