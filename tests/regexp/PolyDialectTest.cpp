// Tests of the element-list dialects' parsers: accepted and refused pattern
// texts, the trees they give, and the basic dialect's differences.
#include <gtest/gtest.h>

#include <string>

#include "platform/FatalError.hpp"
#include "regexp/ParsePolyRegexp.hpp"
#include "regexp/ParsePolyRegexpBasic.hpp"

namespace vorn::regexp {
namespace {

using Tree = Abstree<int>;

// Reads node fields directly: a and b are children, n and m are counts, and prefix marks a leaf
// written as EL^.
std::string dump(const Tree& t) {
  const auto& n = t.node();
  auto inner = [&](const std::string& k) { return k + "(" + dump(n.a) + ")"; };
  // With two set, ",m" follows n, so MINMAX 2,3 prints "MINMAX2,3(...)".
  auto counts = [&](const char* k, bool two) {
    return std::string(k) + std::to_string(n.n) + (two ? "," + std::to_string(n.m) : "") + "(" + dump(n.a) + ")";
  };
  switch (t.kind()) {
    case AbsKind::EL: return n.prefix ? "EL^" : "EL";
    case AbsKind::BACKREF: return "REF " + n.name;
    case AbsKind::END: return "END";
    case AbsKind::SUB: return inner("SUB " + n.name);
    case AbsKind::STAR: return inner("STAR");
    case AbsKind::PLUS: return inner("PLUS");
    case AbsKind::OPT: return inner("OPT");
    case AbsKind::MIN: return counts("MIN", false);
    case AbsKind::MINMAX: return counts("MINMAX", true);
    case AbsKind::NGMIN: return counts("NGMIN", false);
    case AbsKind::NGMINMAX: return counts("NGMINMAX", true);
    case AbsKind::CON: return "CON(" + dump(n.a) + "," + dump(n.b) + ")";
    case AbsKind::ALT: return "ALT(" + dump(n.a) + "," + dump(n.b) + ")";
  }
  return "?";
}

// A user matcher that takes exactly the first element and returns it with the remainder; on an
// empty rest it gives nullopt.
UserMatcher<int> takeOne() {
  return [](const Rest<int>& r) -> std::optional<std::pair<std::vector<int>, std::vector<int>>> {
    if (r.empty()) return std::nullopt;
    return std::pair{std::vector<int>{r[0]}, std::vector<int>(r.begin() + 1, r.end())};
  };
}
// An assertion that holds at every place.
Assertion<int> always() {
  return [](const Consumed<int>&, const Rest<int>&) { return true; };
}

// Two entries in each list, so references 1 and 2 parse, while 0 and 3 are refused in the cases
// below.
const std::vector<UserMatcher<int>> kMatchers{takeOne(), takeOne()};
const std::vector<Assertion<int>> kAssertions{always(), always()};

// basic selects mkAbstreePB instead of mkAbstreeP; an empty result prints "REFUSED".
std::string tree(const std::string& p, bool basic = false) {
  auto r = basic ? mkAbstreePB<int>(p, kMatchers, kAssertions) : mkAbstreeP<int>(p, kMatchers, kAssertions);
  if (!r) return "REFUSED";
  return dump(r->tree());
}

TEST(PolyDialect, TreesOfAcceptedPatterns) {
  struct Case {
    std::string pattern, tree;
  };
  const Case cases[] = {
      {"", "END"},
      {"<1>", "CON(EL,END)"},
      {"<1><2><3>", "CON(CON(CON(EL,EL),EL),END)"},
      {"<1>(<2>)(<3>)", "CON(CON(CON(EL,EL),EL),END)"},
      {"<1>|<2>|<3>", "CON(ALT(ALT(EL,EL),EL),END)"},
      {"^<1>", "CON(CON(EL^,EL),END)"},
      {"<1>$", "CON(CON(EL,EL),END)"},
      {"^<1>(<2>)$", "CON(CON(EL^,CON(CON(EL,EL),EL)),END)"},
      {"^<1>|<2>$", "CON(ALT(CON(EL^,EL),CON(EL,EL)),END)"},
      {"(^<1>)|<2>", "CON(ALT(CON(EL^,EL),EL),END)"},
      {"<1>${x}", "CON(CON(EL,REF x),END)"},
      {"<1>${3}", "CON(CON(EL,REF 3),END)"},
      {" x@(<1>)", "CON(SUB x(EL),END)"},
      {" x@(<1>${x})", "CON(SUB x(CON(EL,REF x)),END)"},
      {"((<1>))*", "CON(STAR(EL),END)"},
      {"<1>*", "CON(STAR(EL),END)"},
      {"<1>??", "CON(ALT(NGMINMAX0,1(EL),NGMINMAX0,1(EL)),END)"},
      {"<1>{3}", "CON(EL,END)"},
      {"<1>{2,3}", "CON(CON(EL,MINMAX1,2(EL)),END)"},
      {"<1>{0,}", "CON(STAR(EL),END)"},
      {"(<1>|<2>){2,2}", "CON(MINMAX2,2(ALT(EL,EL)),END)"},
      {"(<1>|<2>){2,}?", "CON(NGMIN2(ALT(EL,EL)),END)"},
      {"(?=1)<1>", "CON(CON(EL,EL),END)"},
      {"<1>(?=2)(?=1)", "CON(CON(EL,EL),END)"},
      {"(?=1)<1>(?=1)", "CON(CON(EL,CON(EL,EL)),END)"},
      {"<1>(?=1)<2>", "CON(CON(CON(EL,EL),EL),END)"},
      {"(?=1)<1>*", "CON(CON(EL,STAR(EL)),END)"},
      {"<<2>><1>", "CON(CON(EL,EL),END)"},
      {".", "CON(EL,END)"},
      {"[<1>-<3>]", "CON(EL,END)"},
  };
  // The streamed pattern names the failing case.
  for (const auto& c : cases) EXPECT_EQ(tree(c.pattern), c.tree) << c.pattern;
}

TEST(PolyDialect, RefusedPatterns) {
  // Refused forms include empty alternatives, lone or misplaced anchors, spaces between elements,
  // unbalanced or empty groups, named groups not written as exactly one space, name, "@(", bad
  // references and counts, stacked counts, and malformed classes.
  const char* refused[] = {
      "<1>|", "|<1>", "<1>||<2>", "^", "$", "^$", "^^<1>", "<1>^<2>", "<1>$<2>", "<1>$$", "<1> <2>", "<1>)",
      "()", "(<1>", "(<1>))", "x@(<1>)", "  x@(<1>)", " x @(<1>)", " x@ (<1>)", " x@<1>", " x(<1>)", " @(<1>)",
      "${}", "${x", "$x", "<<3>>", "<<0>>", "<<01>>", "< <1>>", "<1", "<1\\", "<1>**", "<1>*{2}", "<1>???",
      "<1>{", "<1>{0}", "<1>{ 2}", "<1>{,2}", "<1>{2", "{2}", "<1>(?=1)*", "(?=1)", "(?=3)<1>", "(?=0)<1>",
      "(?=01)<1>", "(?= 1)<1>", "(?1)<1>", "[]", "[^]", "[^^<1>]", "[<1>-]", "[-<1>]", "[<1>-<2>-<3>]",
      "[<1> <2>]", "[<1><3>-<5>]", "[<1>-<2><3><4>-<5>]", "[<1>", "<x>", "<1.5>", "[<1>-<z>]",
  };
  for (const char* p : refused) EXPECT_EQ(tree(p), "REFUSED") << p;
  // No user lists: no user matcher and no assertion reference parses.
  EXPECT_FALSE(mkAbstreeP<int>("<<1>>", {}, {}));
  EXPECT_FALSE(mkAbstreeP<int>("(?=1)<1>", {}, {}));
}

TEST(PolyDialect, LiteralTextsReachTheReader) {
  auto read = [](const std::string& p) -> std::string {
    // Returns the first leaf's text, or a class's first member. A backslash makes the next
    // character literal ("<a\\>b>" reads "a>b", "<\\n>" reads "n"), while "<" inside an element
    // and surrounding spaces are kept.
    auto r = parsePolyPattern(p, 0, 0, false);
    if (!r || r->leaves.empty()) return "REFUSED";
    const PolyLeaf& l = r->leaves[0];
    if (l.kind == PolyLeaf::Kind::Class) return l.members.empty() ? "?" : l.members[0];
    return l.text;
  };
  EXPECT_EQ(read("<a\\>b>"), "a>b");
  EXPECT_EQ(read("<\\\\>"), "\\");
  EXPECT_EQ(read("<\\n>"), "n");
  EXPECT_EQ(read("<a<b>"), "a<b");
  EXPECT_EQ(read("<>"), "");
  EXPECT_EQ(read("< 1 >"), " 1 ");
  EXPECT_EQ(read("<.[]()|*+?{}^$@>"), ".[]()|*+?{}^$@");
  EXPECT_EQ(read("[<]>]"), "]");
  EXPECT_EQ(read("<é>"), "é");
  EXPECT_EQ(read("<<1>"), "<1");
  // A text the element type does not read refuses the pattern; as text
  // elements the same pattern is fine.
  EXPECT_FALSE(mkAbstreeP<int>("<abc>", {}, {}));
  EXPECT_TRUE(mkAbstreeP<std::string>("<abc>", {}, {}));
  EXPECT_TRUE(mkAbstreeP<int>("< -12 >", {}, {}));
  EXPECT_FALSE(mkAbstreeP<int>("<99999999999>", {}, {}));
  EXPECT_TRUE(mkAbstreeP<long long>("<99999999999>", {}, {}));
}

TEST(PolyDialect, BasicDialectDiffersOnlyInClasses) {
  // For these patterns both dialects build identical trees.
  const char* same[] = {"", "<1>", "<1>|<2>*", "[<1><2>]", "[^<1><2>]*", "^( x@([<1>]))${x}$", "<1>{2,3}?"};
  for (const char* p : same) EXPECT_EQ(tree(p, true), tree(p, false)) << p;
  // The basic dialect refuses ranges, empty classes, spaces, user matcher references in classes
  // and unclosed classes.
  const char* refusedBasic[] = {"[<1>-<3>]", "[<1>-<2><3>]", "[]", "[^]", "[<1> <2>]", "[<<1>>]", "[<1>"};
  for (const char* p : refusedBasic) EXPECT_EQ(tree(p, true), "REFUSED") << p;
  EXPECT_NE(tree("[<1>-<3>]", false), "REFUSED");
}

TEST(PolyDialect, IntervalErrorOnlyWhenBuilt) {
  // A minimum above the maximum still parses: failsToBuild reports it, and only tree() throws
  // FatalError. Adding a trailing "|" makes the parse itself refuse.
  auto r = mkAbstreeP<int>("<1>{5,2}", {}, {});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->failsToBuild());
  EXPECT_THROW(r->tree(), FatalError);
  EXPECT_FALSE(mkAbstreeP<int>("<1>{5,2}|", {}, {}));
}

TEST(PolyDialect, DeepNestingIsRefusedCleanly) {
  // Nesting 50 deep is accepted; 100000 deep gives an empty result.
  auto nested = [](int d) {
    return std::string(static_cast<std::size_t>(d), '(') + "<1>" + std::string(static_cast<std::size_t>(d), ')');
  };
  EXPECT_TRUE(mkAbstreeP<int>(nested(50), {}, {}));
  EXPECT_FALSE(mkAbstreeP<int>(nested(100000), {}, {}));
}

}  // namespace
}  // namespace vorn::regexp
