// Tests of the index builder's indented printer and its debug views.
#include <gtest/gtest.h>

#include <sstream>

#include "index/MyParserViews.hpp"

using namespace vorn::index;
namespace xml = vorn::xml;

namespace {

// Helpers that build an element tree with children and attributes, and a text tree.
xml::Tree el(std::string name, std::vector<xml::Tree> kids = {}, xml::Attributes atts = {}) {
  return xml::elTree(std::move(name), std::move(kids), std::move(atts));
}
xml::Tree tx(std::string t) { return xml::txTree(std::move(t)); }

// What a dump writes before and including its failure.
template <class F>
std::pair<std::string, std::string> written(F&& f) {
  // Keeps whatever the dump wrote before a FatalError, along with the report, so a test can check
  // how far output got before the failure.
  std::ostringstream out;
  std::string failure = "no failure";
  try {
    f(out);
  } catch (const vorn::FatalError& e) {
    failure = e.report();
  }
  return {out.str(), failure};
}

// The fixed reports expected when newLine, blancos or the printer itself fail.
const char* kNewLine = "./MyParser:(256,0)-(258,19): Non-exhaustive patterns in function newLine";
const char* kBlancos = "./MyParser:(238,0)-(240,34): Non-exhaustive patterns in function blancos";
const char* kPrinter = "./MyParser:(245,0)-(254,304): Non-exhaustive patterns in function showFormattedXML";

// With flag 1, each depth level indents by three spaces and each element ends its line; with flag
// 0, everything is on one line. A childless element closes itself.
TEST(FormattedXML, PrettyAndCompact) {
  const auto t = el("a", {el("b", {tx("x")}), el("c")});
  EXPECT_EQ(showFormattedXML(0, 1, t), "<a>\n   <b>x</b>\n   <c/>\n</a>\n");
  EXPECT_EQ(showFormattedXML(0, 0, t), "<a><b>x</b><c/></a>");
  EXPECT_EQ(showFormattedXML(1, 1, t), "   <a>\n      <b>x</b>\n      <c/>\n   </a>\n");
  // Attributes print in order, and an empty value still prints as "".
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {}, {{"x", "1"}, {"y", ""}})), "<a x=\"1\" y=\"\"/>\n");
  // An empty text child stops the element from closing itself, giving "<a></a>".
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {tx("")})), "<a></a>\n");
  // CX and EN nodes print their stored string as a line of their own.
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {xml::Tree(xml::CXNode{"c"}, {})})), "<a>\n   c\n</a>\n");
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {xml::Tree(xml::ENNode{"amp"}, {})})), "<a>\n   amp\n</a>\n");
  // An element with more than one child prints each child on its own line, text included.
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {tx("t"), el("b")})), "<a>\n   t\n   <b/>\n</a>\n");
  // Text and attribute values are written without escaping.
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {tx("x<&\"")}, {{"q", "\""}})), "<a q=\"\"\">x<&\"</a>\n");
}

// An element with a single text child stays on one line if indent, open tag, text and close tag
// come to at most 80 characters. Example: "<a>" (3) + 73 + "</a>" (4) = 80 fits, but 74 gives 81
// and splits into three lines. With depth 2, "item" has 6 + 6 + 61 + 7 = 80.
TEST(FormattedXML, OneLineWidth) {
  struct Case {
    std::string name;
    std::int32_t depth;
    std::size_t textLength;
    int lines;
  } cases[] = {{"a", 0, 73, 1}, {"a", 0, 74, 3}, {"item", 2, 61, 1}, {"item", 2, 62, 3}, {"0000", 0, 67, 1}, {"0000", 0, 68, 3}};
  for (const auto& c : cases) {
    const std::string out = showFormattedXML(c.depth, 1, el(c.name, {tx(std::string(c.textLength, 'x'))}));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.lines) << c.name << " " << c.textLength;
  }
  // 80 characters plus the newline give 81.
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {tx(std::string(73, 'x'))})).size(), 81u);
  const std::string three = showFormattedXML(2, 1, el("item", {tx(std::string(62, 'x'))}));
  // In the three-line form, the text is indented one level deeper than its element.
  EXPECT_EQ(three, "      <item>\n         " + std::string(62, 'x') + "\n      </item>\n");
  // Attributes and renaming do not count; characters count, not bytes.
  EXPECT_EQ(showFormattedXML(0, 1, el("a", {tx(std::string(73, 'x'))}, {{"b", std::string(50, 'v')}})).size(), 136u);
  const std::string results = showFormattedXML(0, 1, el("0000", {tx(std::string(67, 'x'))}));
  // The width uses the stored name "0000" (6 + 67 + 7 = 80), even though the line prints
  // "Results".
  EXPECT_EQ(results, "<Results>" + std::string(67, 'x') + "</Results>\n");
  std::string accented;
  for (int i = 0; i < 73; ++i) accented += "\xC3\xA0";
  const std::string wide = showFormattedXML(0, 1, el("a", {tx(accented)}));
  // 73 two-byte characters count as 73, so the line does not split.
  EXPECT_EQ(std::count(wide.begin(), wide.end(), '\n'), 1);
}

// With flag 1, control renames "0000" to "Results" and "and", "or" or "xor" to "ResultQuery".
// Names must match exactly; any other flag leaves every name as it is.
TEST(FormattedXML, ResultNamesAndRoots) {
  EXPECT_EQ(control("0000", 1), "Results");
  for (const char* n : {"and", "or", "xor"}) EXPECT_EQ(control(n, 1), "ResultQuery");
  for (const char* n : {"Result", "AND", "order", "0000 ", "Xor"}) EXPECT_EQ(control(n, 1), n);
  EXPECT_EQ(control("0000", 0), "0000");
  EXPECT_EQ(control("and", 7), "and");
  EXPECT_EQ(showFormattedXML(0, 1, el("or", {el("x")})), "<ResultQuery>\n   <x/>\n</ResultQuery>\n");
  EXPECT_EQ(showFormattedXML(0, 0, el("or", {el("x")})), "<or><x/></or>");
  // A root node prints as "Result" with no indent, whatever the depth.
  EXPECT_EQ(showFormattedXML(5, 1, xml::Tree(xml::RTNode{}, {})), "<Result/>\n");
  EXPECT_EQ(showFormattedXML(0, 1, xml::Tree(xml::RTNode{}, {tx(std::string(63, 'x'))})),
            "<Result>" + std::string(63, 'x') + "</Result>\n");
  // A root below an element prints from column 0; its siblings keep their depth.
  const auto t = el("a", {el("b", {xml::Tree(xml::RTNode{}, {el("c")}), el("d")})});
  // b is at depth 1, the root drops to column 0, c is indented one level from the root, and d
  // keeps depth 2 with six spaces.
  EXPECT_EQ(showFormattedXML(0, 1, t), "<a>\n   <b>\n<Result>\n   <c/>\n</Result>\n      <d/>\n   </b>\n</a>\n");
}

TEST(FormattedXML, Failures) {
  auto w = [](std::int32_t depth, std::int32_t flag, const xml::Tree& t) {
    return written([&](std::ostream& o) { writeFormattedXML(o, depth, flag, t); });
  };
  // Flag 2 writes "<a/>" and then fails at the line end. At depth 1 it fails in blancos before
  // writing anything.
  EXPECT_EQ(w(0, 2, el("a")), (std::pair<std::string, std::string>{"<a/>", kNewLine}));
  EXPECT_EQ(w(1, 2, el("a")), (std::pair<std::string, std::string>{"", kBlancos}));
  // A PI node, or a text node that has children, makes the printer fail, after any earlier
  // siblings were already written.
  EXPECT_EQ(w(0, 1, xml::Tree(xml::PINode{"php", "x"}, {})).second, kPrinter);
  EXPECT_EQ(w(0, 1, el("a", {el("b"), xml::Tree(xml::TXNode{"t"}, {tx("u")})})),
            (std::pair<std::string, std::string>{"<a>\n   <b/>\n", kPrinter}));
  // A count of 0 gives no spaces even with flag 5; a count of 3 with flag 1 gives three single
  // spaces.
  EXPECT_EQ(blancos(0, 5).size(), 0u);
  EXPECT_EQ(blancos(3, 1), (std::vector<std::string>{" ", " ", " "}));
  EXPECT_TRUE(blancos(2LL, 0).empty());
  // newLine accepts any integer width: 0 gives "" and 1 gives "\n".
  EXPECT_EQ(newLine(0), "");
  EXPECT_EQ(newLine(1L), "\n");
  // Each attribute becomes one piece, with a leading space and the value in double quotes.
  EXPECT_EQ(attrFormat({"x", "1"}), (std::vector<std::string>{" x=\"1\""}));
}

TEST(FormattedXML, DeepTreesDoNotRecurse) {
  xml::Tree t = el("z");
  for (int i = 0; i < 100000; ++i) t = el("a", {t, el("b")});
  // Each level adds "<a>" + "<b/>" + "</a>", which is 11 characters, and the innermost "<z/>" adds
  // 4.
  EXPECT_EQ(showFormattedXML(0, 0, t).size(), 100000u * 11 + 4);
}

TEST(Views, RecordLines) {
  std::ostringstream out;
  // viewPos writes the five numbers in parentheses, then "Embedd:", the shown node and a newline.
  // viewNPos puts the tag first; viewM writes "(n, label) " with no newline.
  viewPos(NodePos{2, 2, 6, 0, 0, el("item")}, out);
  viewPos(NodePos{6, 6, 6, 0, 0, tx("pen")}, out);
  viewPos(NodePos{9, 2, 12, 2, -1, el("articolo")}, out);
  viewNPos(TaggedPos{"id", NodePos{3, 4, 4, 0, 0, el("@id")}}, out);
  for (const auto& p : std::vector<std::pair<std::int32_t, std::string>>{{6, "pen"}, {5, "name"}, {4, "a1"}}) viewM(p, out);
  EXPECT_EQ(out.str(),
            "(2, 2, 6, 0, 0)Embedd:Tree (ELNode \"item\" []) []\n"
            "(6, 6, 6, 0, 0)Embedd:Tree (TXNode \"pen\") []\n"
            "(9, 2, 12, 2, -1)Embedd:Tree (ELNode \"articolo\" []) []\n"
            "(id, 3, 4, 4, 0, 0)Embedd:Tree (ELNode \"@id\" []) []\n"
            "(6, pen) (5, name) (4, a1) ");
  std::ostringstream tree;
  // The shown tree escapes '\r', the double quote and the backslash.
  viewPos(NodePos{1, 0, 1, 0, 0, tx("a\r\"\\")}, tree);
  EXPECT_EQ(tree.str(), "(1, 0, 1, 0, 0)Embedd:Tree (TXNode \"a\\r\\\"\\\\\") []\n");
}

TEST(Views, EntriesAndOutputLoop) {
  std::ostringstream out;
  // mymap applies f to each element and then writes one newline, even for an empty list.
  mymap([&](int i) { out << i; }, std::vector<int>{1, 2, 3}, out);
  mymap([&](int i) { out << i; }, std::vector<int>{}, out);
  EXPECT_EQ(out.str(), "123\n\n");

  IndexEntry name{"name", {NodePos{2, 2, 3, 0, 0, el("name")}}, {NodePos{4, 2, 5, 2, 0, el("nome")}}};
  std::ostringstream i;
  // viewI writes the key, then "Exact:", the exact records, a blank line, "Inexact:", the synonym
  // records and two more line ends. The key itself is written raw.
  viewI(name, i);
  viewI(IndexEntry{"a \"b\"\r", {}, {}}, i);
  EXPECT_EQ(i.str(),
            "name:\nExact:\n(2, 2, 3, 0, 0)Embedd:Tree (ELNode \"name\" []) []\n\nInexact:\n"
            "(4, 2, 5, 2, 0)Embedd:Tree (ELNode \"nome\" []) []\n\n\n"
            "a \"b\"\r:\nExact:\n\nInexact:\n\n\n");
  SynonymClass twelve{"12", {TaggedPos{"nome", NodePos{4, 2, 5, 0, 0, el("nome")}}, TaggedPos{"name", NodePos{2, 2, 3, 0, 0, el("name")}}}};
  std::ostringstream s;
  // viewS writes "code: ", then each tagged record and a final newline; an empty class gives just
  // "9: \n".
  viewS(twelve, s);
  viewS(SynonymClass{"9", {}}, s);
  EXPECT_EQ(s.str(),
            "12: (nome, 4, 2, 5, 0, 0)Embedd:Tree (ELNode \"nome\" []) []\n"
            "(name, 2, 2, 3, 0, 0)Embedd:Tree (ELNode \"name\" []) []\n\n"
            "9: \n");
}

TEST(Views, IndexDump) {
  std::ostringstream out;
  // prova writes the element index, the text index, the mapping and the data tree in that order,
  // with each name numbered as "^n". Element keys list name before site because an element is
  // filed only after its children.
  prova("<site><name>x</name></site>", out);
  EXPECT_EQ(out.str(),
            "IndexEL: name:\nExact:\n(2, 2, 3, 0, 0)Embedd:Tree (ELNode \"name\" []) []\n\nInexact:\n\n\n"
            "site:\nExact:\n(1, 0, 3, 0, 0)Embedd:Tree (ELNode \"site\" []) []\n\nInexact:\n\n\n\n"
            "IndexTX: x:\nExact:\n(3, 4, 3, 0, 0)Embedd:Tree (TXNode \"x\") []\n\nInexact:\n\n\n\n"
            "Mapping: (1, site) (2, name) (3, x) \n"
            "Data Tree: \n<site^1>\n   <name^2>x^3</name^2>\n</site^1>\n\n");
  // Empty or blank-only input gives empty indexes and the tree "<empty/>".
  for (const char* empty : {"", " \n "}) {
    std::ostringstream e;
    prova(empty, e);
    EXPECT_EQ(e.str(), "IndexEL: \nIndexTX: \nMapping: \nData Tree: \n<empty/>\n\n");
  }
  std::ostringstream tab, flat;
  prova("<site>\n<name>a\tb</name>\n</site>", tab);
  prova("<site><name>ab</name></site>", flat);
  // Tabs and newlines are removed before parsing, so both documents dump the same.
  EXPECT_EQ(tab.str(), flat.str());
  std::ostringstream zero;
  prova("<0000/>", zero);
  // The stored name "0000^1" is not exactly "0000", so control does not rename it in the data
  // tree.
  EXPECT_NE(zero.str().find("Data Tree: \n<0000^1/>\n\n"), std::string::npos);
}

TEST(Views, IndexDumpFailures) {
  auto dump = [](const char* doc) { return written([&](std::ostream& o) { prova(doc, o); }); };
  // A comment node fails in a case once "IndexEL: " is written; the unknown name "bogus" fails in
  // className.
  EXPECT_EQ(dump("<site><!--c--></site>"),
            (std::pair<std::string, std::string>{"IndexEL: ", "./MyParser:(148,50)-(168,176): Non-exhaustive patterns in case"}));
  EXPECT_EQ(dump("<site><bogus/></site>"),
            (std::pair<std::string, std::string>{"IndexEL: ", "./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className"}));
  // With a stray end tag, all the headers are written, and the failure comes when the data tree is
  // read.
  const auto noTree = dump("</site><site/>");
  EXPECT_EQ(noTree.first, "IndexEL: \nIndexTX: \nMapping: \nData Tree: \n");
  EXPECT_NE(noTree.second, "no failure");
}

TEST(Views, RawDump) {
  std::ostringstream out;
  // prova2 writes the element entries without a header, then the mapping, the synonym classes and
  // the data tree shown raw, with no final newline.
  prova2("<item><name>Lamp</name></item>", out);
  EXPECT_EQ(out.str(),
            "name:\nExact:\n(2, 2, 3, 0, 0)Embedd:Tree (ELNode \"name\" []) []\n\nInexact:\n\n\n"
            "item:\nExact:\n(1, 0, 3, 0, 0)Embedd:Tree (ELNode \"item\" []) []\n\nInexact:\n\n\n\n"
            "Mapping: (1, item) (2, name) (3, Lamp) \n"
            "Synonym: 12: (name, 2, 2, 3, 0, 0)Embedd:Tree (ELNode \"name\" []) []\n\n"
            "9: (item, 1, 0, 3, 0, 0)Embedd:Tree (ELNode \"item\" []) []\n\n\n"
            "\nTree (ELNode \"item^1\" []) [Tree (ELNode \"name^2\" []) [Tree (TXNode \"Lamp^3\") []]]");
  std::ostringstream empty;
  prova2("", empty);
  EXPECT_EQ(empty.str(), "\nMapping: \nSynonym: \n\nTree (ELNode \"empty\" []) []");
  // Bad names fail after "Synonym: "; a missing tree after the last line end.
  const auto bad = written([](std::ostream& o) { prova2("<site><bogus/></site>", o); });
  EXPECT_TRUE(bad.first.ends_with("Synonym: ")) << bad.first;
  EXPECT_EQ(bad.second, "./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className");
  // A document with an entity writes nothing before stopping.
  const auto walk = written([](std::ostream& o) { prova2("<site>&amp;</site>", o); });
  EXPECT_EQ(walk.first, "");
  const auto noTree = written([](std::ostream& o) { prova2("</site>", o); });
  EXPECT_EQ(noTree.first, "\nMapping: \nSynonym: \n\n");
  EXPECT_NE(noTree.second, "no failure");
}

TEST(Views, RawDumpCutsAtTwentyEntries) {
  // 25 distinct names, each its own class.
  const char* names[] = {"africa", "asia", "australia", "samerica", "namerica", "parlist", "listitem", "shipping",
                         "incategory", "mailbox", "mail", "from", "to", "date", "categories", "category",
                         "catgraph", "edge", "creditcard", "watches", "watch", "address", "street", "city", "country"};
  std::string doc = "<site>";
  // site gets number 1 and the 25 children get 2 to 26.
  for (const char* n : names) doc += std::string("<") + n + "/>";
  doc += "</site>";
  std::ostringstream out;
  prova2(doc, out);
  const std::string s = out.str();
  // Element entries stop after the 20th key, watches; the mapping is still written in full.
  EXPECT_NE(s.find("\nwatches:\nExact:"), std::string::npos);  // the 20th
  EXPECT_EQ(s.find("\nwatch:\nExact:"), std::string::npos);    // the 21st
  EXPECT_NE(s.find("(26, country) "), std::string::npos);       // the whole mapping
  EXPECT_NE(s.find("\n33: (watches"), std::string::npos);
  EXPECT_EQ(s.find("\n34: (watch,"), std::string::npos);
}

}  // namespace
