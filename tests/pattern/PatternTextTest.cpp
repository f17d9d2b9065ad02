// Tests of the pattern display text and of the read-back check.
#include <gtest/gtest.h>

#include <algorithm>

#include "pattern/PatternText.hpp"
#include "pattern/QueryText.hpp"
#include "PatternTestSupport.hpp"

namespace vorn::pattern {
namespace {

using namespace testing;

// Prints at level 0 with flag 0 and no suffix, so a boolean root stays under its own name with
// commas between its members (example 4), while a boolean under an element is dissolved into its
// parent.
std::string display(const xml::Tree& t) { return showFormattedTerm(0, 0, t, ""); }

// Each case pairs a tree with its expected display text and with whether patternRoundTrips should
// report that printing and reading back gives the same pattern.
struct ShowCase {
  const char* what;
  xml::Tree tree;
  std::string text;
  bool roundTrips;
};

// The worked examples of the notation, with texts between apostrophes and a
// member group of another operator in parentheses.
TEST(ShowFormattedTerm, WorkedExamples) {
  // "description" has 11 letters, so the measure is 3*0 + 2*11 + text + 5: 60 letters give 87,
  // above 80, and the text moves to its own line; 53 letters give exactly 80 and stay on one line.
  const std::string text60(60, 'x');
  const std::string text53(53, 'y');
  const ShowCase cases[] = {
      {"1 and of a variable and a text", E("and", {V("person", "X"), E("city", {T("Rome")})}),
       "and(\n   person(X) ,\n   city('Rome')\n)\n", true},
      {"2 or dissolved under an element", E("site", {E("regions", {E("or", {E("europe"), E("asia")})})}),
       "site(\n   regions(\n      europe() |\n      asia()\n   )\n)\n", true},
      {"3 variable first in the group", EA("person", {{"var", "X"}}, {E("and", {E("name"), R("age")})}),
       "person(\n   X ,\n   name() ,\n   $age()\n)\n", false},
      {"4 root or with commas", E("or", {E("b"), E("c")}), "or(\n   b() ,\n   c()\n)\n", true},
      {"5 type and variable", EA("item", {{"type", "N"}, {"var", "Y"}}), "$item(Y)\n", true},
      {"6 measure 87", E("description", {T(text60)}), "description(\n   '" + text60 + "'\n)\n", true},
      {"6 measure 80", E("description", {T(text53)}), "description('" + text53 + "')\n", true},
      {"7 group of another operator in parentheses",
       E("a", {E("and", {E("or", {E("c"), E("d")}), E("e")})}),
       "a(\n   (\n      c() |\n      d()\n   ) ,\n   e()\n)\n", true},
      {"8 text root", T("Rome"), "'Rome'\n", true},
      {"9 variable inside the one son", EA("a", {{"var", "X"}}, {E("b")}), "a(\n   b(X)\n)\n", false},
  };
  // Each case checks the printed text and the round-trip result, with the case name in any failure
  // message.
  for (const ShowCase& c : cases) {
    EXPECT_EQ(display(c.tree), c.text) << c.what;
    EXPECT_EQ(patternRoundTrips(c.tree), c.roundTrips) << c.what;
  }
}

// 3 x level + 2 x name + text + 5, the name as printed ("$" counts), the
// text by code points and without its apostrophes.
TEST(ShowFormattedTerm, MeasureOfOneTextSon) {
  // The level is passed as the first argument of showFormattedTerm; oneLine means the output has
  // one newline, and otherwise the three lines name(, the text, and the closing parenthesis with
  // its suffix.
  struct Measure {
    const char* what;
    int level;
    xml::Tree tree;
    bool oneLine;
  };
  // A two-byte sequence that the measure counts as one code point, so 53 copies are 106 bytes and
  // still measure 53, as the two "by code points" cases require.
  const std::string e = "\xC3\xA9";
  // Concatenates n copies of s; any n of zero or below gives an empty string.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Each pair sits on the 80/81 boundary. Plain name: 22 + 53 + 5 = 80. The printed "$description"
  // has 12 characters: 24 + 51 + 5 = 80. Level 2 adds 3 x 2 = 6: 6 + 22 + 47 + 5 = 80. A variable
  // is measured like a text: name "d" gives 2 + 73 + 5 = 80.
  const Measure cases[] = {
      {"80", 0, E("description", {T(std::string(53, 'a'))}), true},
      {"81", 0, E("description", {T(std::string(54, 'a'))}), false},
      {"80 with $", 0, R("description", {T(std::string(51, 'a'))}), true},
      {"81 with $", 0, R("description", {T(std::string(52, 'a'))}), false},
      {"80 at level 2", 2, E("description", {T(std::string(47, 'a'))}), true},
      {"81 at level 2", 2, E("description", {T(std::string(48, 'a'))}), false},
      {"80 by code points", 0, E("description", {T(repeat(e, 53))}), true},
      {"81 by code points", 0, E("description", {T(repeat(e, 54))}), false},
      {"80 with a variable", 0, EA("d", {{"var", std::string(73, 'X')}}), true},
      {"81 with a variable", 0, EA("d", {{"var", std::string(74, 'X')}}), false},
  };
  // Passes the suffix " ," so every output, split or not, must end with ") ,".
  for (const Measure& c : cases) {
    const std::string out = showFormattedTerm(c.level, 0, c.tree, " ,");
    const std::size_t lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    EXPECT_EQ(lines, c.oneLine ? 1u : 3u) << c.what << "\n" << out;
    EXPECT_TRUE(out.ends_with(") ,\n")) << c.what;
  }
  // Level 1 with "$d" and 70 letters gives 3 + 4 + 70 + 5 = 82, above 80, so it splits; each level
  // indents by three blanks, so the son line carries six.
  EXPECT_EQ(showFormattedTerm(1, 0, R("d", {T(std::string(70, 'a'))}), ""),
            "   $d(\n      '" + std::string(70, 'a') + "'\n   )\n");
}

// Besides layout, these cases record which printed shapes fail to read back: booleans without
// members, a repeated operator dissolved into its parent, elements with several sons or variables,
// an apostrophe inside a text, and tags that begin with a keyword or contain a blank.
TEST(ShowFormattedTerm, EdgeCases) {
  const ShowCase cases[] = {
      {"element without sons", E("a"), "a()\n", true},
      {"boolean without members", E("and"), "and()\n", false},
      {"one boolean member under its name", E("and", {E("b")}), "and(\n   b()\n)\n", true},
      {"one boolean text member", E("or", {T("t")}), "or('t')\n", true},
      {"one-member boolean inside an element", E("a", {E("xor", {E("b")})}), "a(\n   xor(\n      b()\n   )\n)\n",
       false},
      {"root xor with commas", E("xor", {E("b"), T("c")}), "xor(\n   b() ,\n   'c'\n)\n", true},
      {"xor dissolved with question marks", E("a", {E("xor", {E("b"), T("c")})}), "a(\n   b() ?\n   'c'\n)\n",
       true},
      {"text son quoted", E("city", {T("Rome")}), "city('Rome')\n", true},
      {"variables in attribute order, type value ignored",
       EA("a", {{"var", "X"}, {"type", "E"}, {"var", "Y"}, {"id", "7"}}), "$a(\n   X ,\n   Y\n)\n", false},
      {"variable of a boolean son goes first", EA("p", {{"var", "X"}}, {E("or", {E("b"), E("c")})}),
       "p(\n   X |\n   b() |\n   c()\n)\n", false},
      {"renamed element, text son", R("a", {T("t")}), "$a('t')\n", true},
      {"renamed element, renamed son", R("a", {R("b")}), "$a(\n   $b()\n)\n", true},
      {"renamed element with a variable", EA("a", {{"type", "N"}, {"var", "X"}}), "$a(X)\n", true},
      {"type E prints like type N", EA("a", {{"type", "E"}}), "$a()\n", true},
      {"root boolean of booleans", E("or", {E("and", {E("a"), E("b")}), E("c")}),
       "or(\n   and(\n      a() ,\n      b()\n   ) ,\n   c()\n)\n", true},
      {"nested group keeps its separator", E("t", {E("or", {E("xor", {E("a"), E("b")}), E("c")})}),
       "t(\n   (\n      a() ?\n      b()\n   ) |\n   c()\n)\n", true},
      {"same operator dissolves", E("t", {E("and", {E("and", {E("a"), E("b")}), E("c")})}),
       "t(\n   a() ,\n   b() ,\n   c()\n)\n", false},
      {"group after a node", E("t", {E("and", {E("a"), E("or", {E("b"), E("c")})})}),
       "t(\n   a() ,\n   (\n      b() |\n      c()\n   )\n)\n", true},
      {"groups first and in the middle", E("t", {E("and", {E("or", {E("a"), E("b")}), E("c"),
                                                               E("xor", {E("d"), E("e")}), E("f")})}),
       "t(\n   (\n      a() |\n      b()\n   ) ,\n   c() ,\n   (\n      d() ?\n      e()\n   ) ,\n   f()\n)\n",
       true},
      {"groups inside groups", E("t", {E("xor", {E("a"), E("and", {E("b"), E("or", {E("c"), E("d")})})})}),
       "t(\n   a() ?\n   (\n      b() ,\n      (\n         c() |\n         d()\n      )\n   )\n)\n", true},
      {"two groups alone have no form", E("t", {E("and", {E("or", {E("a"), E("b")}), E("xor", {E("c"), E("d")})})}),
       "t(\n   (\n      a() |\n      b()\n   ) ,\n   (\n      c() ?\n      d()\n   )\n)\n", false},
      {"element with two sons", E("r", {E("a"), E("b")}), "r(\n   a() ,\n   b()\n)\n", false},
      {"element with two sons inside an element", E("s", {E("r", {E("a"), E("or", {E("b"), E("c")})})}),
       "s(\n   r(\n      a() ,\n      or(\n         b() ,\n         c()\n      )\n   )\n)\n", false},
      {"variable with an ordinary son that has sons", EA("p", {{"var", "X"}}, {E("a", {E("d")})}),
       "p(\n   a(\n      X ,\n      d()\n   )\n)\n", false},
      {"variable with a text son", EA("p", {{"var", "X"}}, {T("t")}), "p(\n   X ,\n   't'\n)\n", false},
      {"variable with a renamed son", EA("p", {{"var", "X"}}, {R("b")}), "p(\n   X ,\n   $b()\n)\n", false},
      {"renamed, variable and renamed son", EA("p", {{"type", "N"}, {"var", "X"}}, {R("b")}),
       "$p(\n   X ,\n   $b()\n)\n", false},
      {"two variables", EA("p", {{"var", "X"}, {"var", "Y"}}), "p(\n   X ,\n   Y\n)\n", false},
      {"texts with blanks and signs", E("a", {E("and", {T("red car"), T("x-y, (z)|w?"), T("a\nb")})}),
       "a(\n   'red car' ,\n   'x-y, (z)|w?' ,\n   'a\nb'\n)\n", true},
      {"text with an apostrophe", E("a", {T("it's")}), "a('it's')\n", false},
      {"vocabulary tag that begins with a keyword", E("address", {V("country", "X")}),
       "address(\n   country(X)\n)\n", true},
      {"tag that begins with a keyword", E("orange"), "orange()\n", false},
      {"tag with a blank", E("my tag"), "my tag()\n", false},
      {"empty text", E("a", {T("")}), "a('')\n", true},
  };
  // On a round-trip mismatch the printed text is added to the message, so the shape that failed
  // can be seen.
  for (const ShowCase& c : cases) {
    EXPECT_EQ(display(c.tree), c.text) << c.what;
    EXPECT_EQ(patternRoundTrips(c.tree), c.roundTrips) << c.what << "\n" << display(c.tree);
  }
}

// The three shapes the printer writes but the grammar rejects or reads as
// another pattern, and the parenthesised form that reads back.
TEST(PatternRoundTrips, NamedShapes) {
  // A variable as a group member: p(X,a()).
  const xml::Tree memberVar = EA("p", {{"var", "X"}}, {E("and", {E("a")})});
  // deleteBlanc strips the layout so the shape can be compared as the grammar would read it: the
  // one-member "and" is dissolved and the variable X is written first among the members.
  EXPECT_EQ(deleteBlanc(display(memberVar)), "p(X,a())");
  EXPECT_FALSE(patternRoundTrips(memberVar));
  // A dissolved group of another operator: written in parentheses it reads back.
  const xml::Tree dissolved = E("site", {E("and", {E("or", {E("europe"), E("asia")}), E("people")})});
  // The "or" under an "and" keeps its own separator inside parentheses, and that form parses back
  // to the same tree.
  EXPECT_EQ(deleteBlanc(display(dissolved)), "site((europe()|asia()),people())");
  EXPECT_TRUE(patternRoundTrips(dissolved));
  // A variable inside its element's single son: p(a(X)) binds X to a.
  const xml::Tree inside = EA("p", {{"var", "X"}}, {E("a")});
  // The single son "a" receives the variable, so the text reads as X bound to a rather than to p.
  EXPECT_EQ(deleteBlanc(display(inside)), "p(a(X))");
  EXPECT_FALSE(patternRoundTrips(inside));
}

// The variables P and N cannot be written: "(P)" and "(N)" are the filter
// type tokens.
TEST(PatternRoundTrips, VariablesPAndNDoNotReadBack) {
  // V gives each leaf one var attribute; only the names P and N fail, while a text "P" is quoted
  // and so reads back.
  EXPECT_FALSE(patternRoundTrips(V("a", "P")));
  EXPECT_FALSE(patternRoundTrips(V("a", "N")));
  EXPECT_TRUE(patternRoundTrips(V("a", "Q")));
  EXPECT_TRUE(patternRoundTrips(E("a", {T("P")})));
}

// samePattern treats type N and type E as equal and ignores attribute order, but it does tell
// apart variable names, a type attribute against none, son counts, a text against an element, and
// text contents.
TEST(PatternRoundTrips, SamePatternIgnoresOnlyTypeValueAndAttributeOrder) {
  EXPECT_TRUE(samePattern(EA("a", {{"type", "N"}, {"var", "X"}}), EA("a", {{"var", "X"}, {"type", "E"}})));
  EXPECT_FALSE(samePattern(EA("a", {{"var", "X"}}), EA("a", {{"var", "Y"}})));
  EXPECT_FALSE(samePattern(R("a"), E("a")));
  EXPECT_FALSE(samePattern(E("a", {E("b")}), E("a", {E("b"), E("c")})));
  EXPECT_FALSE(samePattern(E("a", {T("b")}), E("a", {E("b")})));
  EXPECT_FALSE(samePattern(T("x"), T("y")));
  EXPECT_TRUE(samePattern(E("a", {T("x"), E("b")}), E("a", {T("x"), E("b")})));
}

// showAux(level, trees, operator, flag): a single tree takes no separator, whatever the operator;
// between trees "and" writes " ,", "or" " |" and "xor" " ?". With flag 1 a boolean son of another
// operator becomes a parenthesised group; with flag 0 it is printed under its own name with
// commas. An empty list gives "".
TEST(ShowAux, SeparatorsAndOneTree) {
  EXPECT_EQ(showAux(1, {E("b")}, "", 1), "   b()\n");
  EXPECT_EQ(showAux(1, {E("b")}, "whatever", 0), "   b()\n");
  EXPECT_EQ(showAux(0, {E("b"), E("c")}, "and", 1), "b() ,\nc()\n");
  EXPECT_EQ(showAux(0, {E("b"), E("c")}, "or", 1), "b() |\nc()\n");
  EXPECT_EQ(showAux(0, {E("b"), E("c")}, "xor", 1), "b() ?\nc()\n");
  EXPECT_EQ(showAux(0, {E("b"), E("or", {E("c"), E("d")})}, "and", 1), "b() ,\n(\n   c() |\n   d()\n)\n");
  EXPECT_EQ(showAux(0, {E("b"), E("or", {E("c"), E("d")})}, "and", 0), "b() ,\nor(\n   c() ,\n   d()\n)\n");
  EXPECT_EQ(showAux(0, {}, "and", 1), "");
}

// showFormattedTerm(level, flag, tree, suffix): flag 2 prints like flag 1 here; flag -1 dissolves
// a root "or" into " |" lines with the suffix on the last member; flag 0 keeps the "or" under its
// name with commas and puts the suffix after its closing parenthesis.
TEST(ShowFormattedTerm, SuffixAndFlag) {
  const xml::Tree t = E("a", {E("or", {E("b"), E("c")})});
  EXPECT_EQ(showFormattedTerm(0, 2, t, ""), showFormattedTerm(0, 1, t, ""));
  EXPECT_EQ(showFormattedTerm(0, -1, E("or", {E("b"), E("c")}), " ,"), "b() |\nc() ,\n");
  EXPECT_EQ(showFormattedTerm(2, 0, E("or", {E("b"), E("c")}), " ?"), "      or(\n         b() ,\n         c()\n      ) ?\n");
  EXPECT_EQ(showFormattedTerm(1, 1, T("x"), " |"), "   'x' |\n");
  EXPECT_EQ(showFormattedTerm(0, 0, E("a"), " ,"), "a() ,\n");
}

// controlName adds "$" whenever any type attribute is present, whatever its value. varFormat turns
// each var into a text node in attribute order; a single element son with sons, or a single
// boolean son, takes those texts first among its own sons, and otherwise the texts go before the
// sons at the top level.
TEST(ControlNameAndVarFormat, Rules) {
  EXPECT_EQ(controlName("a", {}), "a");
  EXPECT_EQ(controlName("a", {{"var", "X"}}), "a");
  EXPECT_EQ(controlName("a", {{"type", "E"}, {"type", "N"}}), "$a");
  // Joins the dumped results with " ; " so a list of several trees compares as one string.
  auto dump = [](const std::vector<xml::Tree>& ts) { return dumpAll(ts); };
  EXPECT_EQ(dump(varFormat({{"type", "N"}}, {})), "");
  EXPECT_EQ(dump(varFormat({{"type", "N"}}, {T("t")})), "text t");
  EXPECT_EQ(dump(varFormat({{"type", "N"}}, {R("b")})), "b{type=N}");
  EXPECT_EQ(dump(varFormat({{"var", "X"}}, {})), "text X");
  EXPECT_EQ(dump(varFormat({{"var", "X"}, {"type", "N"}, {"var", "Y"}}, {})), "text X ; text Y");
  EXPECT_EQ(dump(varFormat({{"var", "X"}}, {E("b", {E("c")})})), "b[text X, c]");
  EXPECT_EQ(dump(varFormat({{"var", "X"}}, {E("or", {E("c"), E("d")})})), "or[text X, c, d]");
  EXPECT_EQ(dump(varFormat({{"var", "X"}}, {T("t")})), "text X ; text t");
  EXPECT_EQ(dump(varFormat({{"var", "X"}}, {E("b"), E("c")})), "text X ; b ; c");
}

// A root node prints as an empty quoted text, and a text node prints only its own text, with any
// sons dropped.
TEST(ShowFormattedTerm, UnusualLabelsStillGiveAText) {
  EXPECT_EQ(display(xml::Tree(xml::RTNode{}, {E("a")})), "''\n");
  EXPECT_EQ(display(xml::Tree(xml::TXNode{"t"}, {E("a")})), "'t'\n");
  EXPECT_EQ(display(E("a", {xml::Tree(xml::TXNode{"t"}, {E("b")})})), "a(\n   't'\n)\n");
}

// An index below 1500 that is odd gives "a" and an even one gives "b", so the root, from index
// 1499, is "a". The 1500 wrapping elements take an opening and a closing line each, 3000 in all.
// The leaf is indented 4500 blanks, far past the measure of 80, so leaf(X) takes three lines: 2 *
// 1500 + 3.
TEST(ShowFormattedTerm, DeepPatternPrintsAndReadsBack) {
  xml::Tree t = V("leaf", "X");
  const int depth = 1500;
  for (int i = 0; i < depth; ++i) t = E(i % 2 ? "a" : "b", {t});
  const std::string out = display(t);
  // The leaf, far to the right, takes three lines.
  EXPECT_EQ(static_cast<int>(std::count(out.begin(), out.end(), '\n')), 2 * depth + 3);
  EXPECT_TRUE(patternRoundTrips(t));
}

}  // namespace
}  // namespace vorn::pattern
