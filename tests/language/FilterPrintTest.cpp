// Tests of the result text printer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "language/Filter.hpp"
#include "platform/FatalError.hpp"
#include "query/ExternalQuery.hpp"

namespace vorn::language {
namespace {

using xml::elTree;
using xml::Tree;
using xml::txTree;

// The same tree is printed in both modes. Mode 1 writes the stored name "0000" as "Results" and
// mode 0 keeps it, while the body is the same in both. An element's text stays inline while two
// name lengths plus the text plus 5 plus three blanks per depth is at most 80. "name" with "Rome"
// at depth 2 gives 8 + 4 + 5 + 6 = 23, so it stays inline. "description" with 70 characters gives
// 22 + 70 + 5 + 6 = 103, so the text moves one level deeper onto its own line.
TEST(ResultPrinter, WorkedExample) {
  const Tree result = elTree(
      "0000", {elTree("Query Rank", {}, {{"rank", "2"}}),
               elTree("person",
                      {elTree("name", {txTree("Rome")}), elTree("description", {txTree(std::string(70, 'x'))})},
                      {{"id", "p1"}})});
  const std::string body =
      "   <Query Rank rank=\"2\"/>\n"
      "   <person id=\"p1\">\n"
      "      <name>Rome</name>\n"
      "      <description>\n"
      "         " + std::string(70, 'x') + "\n"
      "      </description>\n"
      "   </person>\n";
  EXPECT_EQ(showFormattedXML(0, 1, result), "<Results>\n" + body + "</Results>\n");
  EXPECT_EQ(showFormattedXML(0, 0, result), "<0000>\n" + body + "</0000>\n");
}

TEST(ResultPrinter, ShapesAndNames) {
  struct Case {
    Tree tree;
    int depth;
    int mode;
    std::string text;
  };
  // An empty text prints "<a></a>" rather than a self-closed tag. Several texts, and CX or EN
  // nodes, each take their own indented line. In mode 1, "and", "or" and "xor" are renamed
  // "ResultQuery", but "AND" is not, because the match is case-sensitive. Mode 0 keeps "and",
  // "Results" and "Query Rank" as given. Mode 7 leaves "0000" unrenamed, as mode 0 does.
  const Case cases[] = {
      {elTree("0000", {}, {{"Embedding Num", "12"}}), 0, 1, "<Results Embedding Num=\"12\"/>\n"},
      {elTree("Empty Result"), 0, 1, "<Empty Result/>\n"},
      {elTree("0000", {txTree("empty text")}), 0, 1, "<Results>empty text</Results>\n"},
      {elTree("a", {txTree("")}), 0, 0, "<a></a>\n"},
      {elTree("a", {elTree("b")}), 0, 0, "<a>\n   <b/>\n</a>\n"},
      {elTree("a", {txTree("x"), txTree("y")}), 0, 0, "<a>\n   x\n   y\n</a>\n"},
      {elTree("a", {Tree(xml::CXNode{"c"})}), 0, 0, "<a>\n   c\n</a>\n"},
      {elTree("a", {Tree(xml::ENNode{"amp"})}), 1, 0, "   <a>\n      amp\n   </a>\n"},
      {elTree("and", {elTree("or", {elTree("xor"), elTree("AND")})}), 0, 1,
       "<ResultQuery>\n   <ResultQuery>\n      <ResultQuery/>\n      <AND/>\n   </ResultQuery>\n</ResultQuery>\n"},
      {elTree("and", {elTree("Results"), elTree("Result"), elTree("Query Rank")}), 0, 0,
       "<and>\n   <Results/>\n   <Result/>\n   <Query Rank/>\n</and>\n"},
      {elTree("0000", {elTree("a")}), 0, 7, "<0000>\n   <a/>\n</0000>\n"},
      // Texts and values are copied as they are.
      {elTree("a", {txTree("x<&\"\ny")}, {{"k", "<\"&"}}), 0, 0, "<a k=\"<\"&\">x<&\"\ny</a>\n"},
      // A document root is written as "Result" at depth 0 wherever it stands.
      {elTree("a", {Tree(xml::RTNode{}, {elTree("b")})}), 2, 0,
       "      <a>\n<Result>\n   <b/>\n</Result>\n      </a>\n"},
      {Tree(xml::RTNode{}, {txTree("t")}), 3, 1, "<Result>t</Result>\n"},
      {txTree("just text"), 1, 0, "   just text\n"},
  };
  // The expected text is streamed as the failure message, so a failing case shows which one it
  // was.
  for (const Case& c : cases) EXPECT_EQ(showFormattedXML(c.depth, c.mode, c.tree), c.text) << c.text;
}

TEST(ResultPrinter, WidthBoundaryCountsCodePointsAndStoredNames) {
  auto line = [](const std::string& name, const std::string& text, int depth, int mode) {
    return showFormattedXML(depth, mode, elTree(name, {txTree(text)}));
  };
  // depth 1, "name": 8 + 64 + 5 + 3 = 80 fits, 65 does not.
  EXPECT_EQ(line("name", std::string(64, 'a'), 1, 0), "   <name>" + std::string(64, 'a') + "</name>\n");
  // With 65 characters the width is 81, one over the limit. The text moves to depth 2 (six
  // blanks), and the closing tag gets its own line.
  EXPECT_EQ(line("name", std::string(65, 'a'), 1, 0),
            "   <name>\n      " + std::string(65, 'a') + "\n   </name>\n");
  // Code points, not bytes: 64 two-byte characters still fit.
  std::string accented;
  for (int i = 0; i < 64; ++i) accented += "\xC3\xA9";
  // The width is measured in code points: 128 bytes here, but 64 characters, so it is 80 and fits.
  EXPECT_EQ(line("name", accented, 1, 0), "   <name>" + accented + "</name>\n");
  // The stored name counts, not the display name: "0000" with 67 characters fits.
  EXPECT_EQ(line("0000", std::string(67, 'b'), 0, 1), "<Results>" + std::string(67, 'b') + "</Results>\n");
  // The stored "0000" is measured, not the longer displayed "Results": 8 + 68 + 5 = 81, so the
  // text breaks onto its own line.
  EXPECT_NE(line("0000", std::string(68, 'b'), 0, 1).find("<Results>\n"), std::string::npos);
  // Attributes never count.
  const Tree wide = elTree("a", {txTree("t")}, {{"v", std::string(200, 'z')}});
  // The 200-character attribute value adds nothing to the width (2 + 1 + 5 = 8), so "t" stays
  // inline.
  EXPECT_EQ(showFormattedXML(0, 0, wide), "<a v=\"" + std::string(200, 'z') + "\">t</a>\n");
}

// Each tree holds a node shape the printer has no case for: a processing instruction at the top or
// nested, or a text or CX node with children. Every one raises FatalError with the same report
// text.
TEST(ResultPrinter, UnhandledNodesFail) {
  const Tree cases[] = {
      Tree(xml::PINode{"t", "d"}),
      elTree("a", {Tree(xml::PINode{"t", "d"})}),
      elTree("a", {Tree(xml::TXNode{"x"}, {elTree("b")})}),
      Tree(xml::CXNode{"c"}, {txTree("x")}),
  };
  for (const Tree& t : cases) {
    try {
      showFormattedXML(0, 1, t);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.report(), "./Filter:(103,0)-(112,278): Non-exhaustive patterns in function showFormattedXML");
    }
  }
}

TEST(ResultPrinter, WrittenInPiecesAsOneText) {
  // Many short lines, and a text longer than a piece, past several pieces.
  std::vector<Tree> kids;
  for (int i = 0; i < 20000; ++i) kids.push_back(elTree("item", {txTree("n" + std::to_string(i))}));
  kids.push_back(elTree("long", {txTree(std::string(200000, 'y'))}));
  for (int i = 0; i < 3000; ++i) kids.push_back(elTree("and", {elTree("p", {txTree("x")}), elTree("q")}));
  const Tree result = elTree("0000", std::move(kids));
  for (int mode : {0, 1}) {
    std::ostringstream written;
    writeFormattedXML(written, 2, mode, result);
    // The writer's output at depth 2 must match showFormattedXML exactly in both modes, over 20000
    // short elements, one 200000-character text and 3000 renamed "and" groups.
    EXPECT_EQ(written.str(), showFormattedXML(2, mode, result));
  }
  // A tree that cannot be printed fails before anything is written.
  const Tree bad = elTree("0000", {elTree("item", {txTree(std::string(100000, 'z'))}), Tree(xml::PINode{"t", "d"})});
  std::ostringstream written;
  try {
    writeFormattedXML(written, 0, 1, bad);
    ADD_FAILURE() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.report(), "./Filter:(103,0)-(112,278): Non-exhaustive patterns in function showFormattedXML");
  }
  // The stream stays empty after the throw, so not even the 100000-character text that comes
  // before the processing instruction was written.
  EXPECT_EQ(written.str(), "");
}

TEST(ResultPrinter, DeepTreesPrintWithoutRecursion) {
  const int depth = 3000;  // the output grows with the square of the depth
  Tree t = elTree("leaf");
  // Each pass nests the previous tree as the first child of a new "n", beside a leaf "s". This
  // leaves "leaf" 3000 levels down.
  for (int i = 0; i < depth; ++i) t = elTree("n", {t, elTree("s")});
  const std::string text = showFormattedXML(0, 0, t);
  // The first seven characters are the outer "<n>", a newline and the three blanks of depth 1.
  EXPECT_EQ(text.substr(0, 7), "<n>\n   ");
  EXPECT_EQ(text.substr(text.size() - 5), "</n>\n");
  // The leaf stands at depth `depth`.
  EXPECT_NE(text.find(std::string(3 * depth, ' ') + "<leaf/>\n"), std::string::npos);
}

TEST(ResultPrinter, Helpers) {
  // blancos(n) yields n one-blank strings, and zero yields none.
  EXPECT_TRUE(blancos(0).empty());
  EXPECT_EQ(blancos(6), std::vector<std::string>(6, " "));
  // An attribute is formatted with a leading blank and its value in double quotes.
  EXPECT_EQ(attrFormat({"rank", "2"}), std::vector<std::string>{" rank=\"2\""});
  // control renames only in mode 1 and only exact lowercase names.
  EXPECT_EQ(control("0000", 1), "Results");
  EXPECT_EQ(control("xor", 1), "ResultQuery");
  EXPECT_EQ(control("xor", 0), "xor");
  EXPECT_EQ(control("Xor", 1), "Xor");
  // sepBln is the three-blank indent step, and maxLengthElement is the 80-column width limit used
  // above.
  EXPECT_EQ(sepBln, 3);
  EXPECT_EQ(maxLengthElement, 80);
}

// The document a nested query's result becomes: read back from documentText
// it is the document read back from the indented text, texts with the
// blanks of their lines included. A negative filter hands the whole
// document back, so its printed result shows any difference.
TEST(FilterPrint, NestedResultsReadBackAsTheIndentedText) {
  using xml::elTree;
  using xml::txTree;
  // Ninety characters exceed 80 at any depth, so this text always goes on its own line.
  const std::string longText(90, 'w');
  auto wrapped = [](xml::Tree t, int times) {
    // Each pass encloses t in another "0000" element, so wrapping 40 or 200 times pushes the
    // content that many indent levels deeper.
    for (int i = 0; i < times; ++i) t = elTree("0000", {std::move(t)});
    return t;
  };
  const xml::Tree site = elTree(
      "site", {elTree("regions", {elTree("item"), elTree("item", {elTree("name", {txTree("x")})})}),
               elTree("people", {elTree("person", {elTree("name", {txTree(longText)})}),
                                 elTree("person", {txTree("a"), elTree("name", {txTree("b")}), txTree("c")}),
                                 elTree("person", {txTree("\xC2\xA0z  "), elTree("city")}),
                                 elTree("person", {xml::Tree(xml::CXNode{" note "}), elTree("age", {txTree("")})})}),
               elTree("open_auctions", {elTree("open_auction", {}, {{"id", "o1"}, {"type", "x y"}})})},
      {{"id", "s1"}});
  const xml::Tree cases[] = {
      wrapped(site, 1),
      wrapped(site, 40),  // texts deep enough for three lines each
      wrapped(elTree("site", {elTree("item", {txTree("a < b")}), elTree("name", {txTree("c & d")})}), 3),
      wrapped(elTree("site", {elTree("person", {elTree("name")}, {{"type", "say \"hi\""}})}), 3),
      wrapped(elTree("site"), 200),
  };
  // Runs a negative ("N") query on the given text and prints the result in mode 1. Equal output
  // for the compact and the indented text shows that both read back to the same tree.
  auto negative = [](std::string document) {
    const xml::Tree r = query::evalExternalQuery("all", "E", std::move(document), {}, "N", 1, elTree("item"), -1);
    return showFormattedXML(0, 1, r);
  };
  for (const xml::Tree& t : cases) {
    const std::string indented = showFormattedXML(0, 0, t);
    const std::string compact = documentText(t);
    // Compact text never exceeds the indented text, since it has no indentation.
    EXPECT_LE(compact.size(), indented.size());
    EXPECT_EQ(negative(compact), negative(indented)) << indented;
  }
  // The 200 enclosing results cost their tags, not their indentation.
  EXPECT_LT(documentText(cases[4]).size(), 20u * 200u);
}

}  // namespace
}  // namespace vorn::language
