// Tests of the text-dialect grammar: which pattern texts are accepted, the
// trees they give, and the character predicates.
#include <gtest/gtest.h>

#include <string>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "regexp/ParseStringRegexp.hpp"

namespace vorn::regexp {
namespace {

using Tree = Abstree<char32_t>;

// Decodes the pattern into code points and hands it to mkAbstreeS, which takes the matchers and
// assertions before the flags. An empty optional is what every test here reads as a rejected
// pattern. The defaults give a parse with no user matchers and no assertions.
std::optional<ParsedRegexp<char32_t>> parse(const std::string& p, const std::vector<MatcherFlag>& flags = {},
                                            const std::vector<UserMatcher<char32_t>>& ms = {},
                                            const std::vector<Assertion<char32_t>>& as = {}) {
  const std::u32string u = text::decode(p);
  return mkAbstreeS(u, ms, as, flags);
}

// Characters an EL leaf matches at the start of `input`, or -1.
long probe(const Tree& t, const std::string& input) {
  const std::u32string u = text::decode(input);
  Rest<char32_t> r(u.data(), u.size());
  // The leaf's function is given an empty Consumed, so it sees nothing before the input. It
  // returns the characters it took, or nothing if it refuses. A zero-length success, such as an
  // end-of-line test before "\n", comes back as 0 and not -1.
  auto out = getElem(t)(Consumed<char32_t>(), r);
  return out ? static_cast<long>(out->length()) : -1;
}

// Compact form: kinds, counts and names; leaves as EL, EL^ (anchored), REF.
std::string dump(const Tree& t) {
  const auto& n = t.node();
  auto un = [&](const char* k) { return std::string(k) + "(" + dump(n.a) + ")"; };
  auto bin = [&](const char* k) { return std::string(k) + "(" + dump(n.a) + "," + dump(n.b) + ")"; };
  switch (t.kind()) {
    // A leaf flagged as prefix is a start-anchored test (from ^ without Multi_Line, or from \A),
    // so it prints as EL^.
    case AbsKind::EL: return n.prefix ? "EL^" : "EL";
    case AbsKind::BACKREF: return "REF " + n.name;
    case AbsKind::END: return "END";
    case AbsKind::SUB: return "SUB " + n.name + "(" + dump(n.a) + ")";
    case AbsKind::STAR: return un("STAR");
    case AbsKind::PLUS: return un("PLUS");
    case AbsKind::OPT: return un("OPT");
    // Bounded kinds print their counts before the body, e.g. MINMAX2,5(...). Greedy and non-greedy
    // forms differ only in the NG prefix.
    case AbsKind::MIN: return "MIN" + std::to_string(n.n) + "(" + dump(n.a) + ")";
    case AbsKind::MINMAX: return "MINMAX" + std::to_string(n.n) + "," + std::to_string(n.m) + "(" + dump(n.a) + ")";
    case AbsKind::NGMIN: return "NGMIN" + std::to_string(n.n) + "(" + dump(n.a) + ")";
    case AbsKind::NGMINMAX:
      return "NGMINMAX" + std::to_string(n.n) + "," + std::to_string(n.m) + "(" + dump(n.a) + ")";
    case AbsKind::CON: return bin("CON");
    case AbsKind::ALT: return bin("ALT");
  }
  // Reached only for a kind the switch does not list.
  return "?";
}

std::string dumpPattern(const std::string& p, const std::vector<MatcherFlag>& flags = {}) {
  auto r = parse(p, flags);
  // Rejections become the fixed text "REJECTED", so the table tests compare one string per
  // pattern.
  if (!r) return "REJECTED";
  return dump(r->tree());
}

TEST(SyntaxGrammar, TreesOfAcceptedPatterns) {
  struct Case {
    std::string pattern, tree;
  };
  // Every accepted tree is CON(body,END), and the empty pattern is END alone. A run of plain
  // characters, a dot, a class or a fixed group is one EL. A text like {0} or {2} after a single
  // character is read as literal characters, giving a second EL. {0,}, {1,} and {0,1} become STAR,
  // PLUS and OPT. Over a leaf, {n,m} splits one copy off into an EL and lowers both counts by one,
  // so (ab){2,5} becomes CON(EL,MINMAX1,4(EL)). Over an alternation the counts stay as written.
  const Case cases[] = {
      {"", "END"},
      {"a", "CON(EL,END)"},
      {"count", "CON(EL,END)"},
      {"a|b|c", "CON(ALT(ALT(EL,EL),EL),END)"},
      {"ab*", "CON(CON(EL,STAR(EL)),END)"},
      {"counts*", "CON(CON(EL,STAR(EL)),END)"},
      {"a.b", "CON(EL,END)"},
      {"x[0-9]y", "CON(EL,END)"},
      {"abc{2}", "CON(CON(EL,EL),END)"},
      {"a{0}", "CON(CON(EL,EL),END)"},
      {"a*{2}", "CON(CON(STAR(EL),EL),END)"},
      {"a{0,}", "CON(STAR(EL),END)"},
      {"a{1,}", "CON(PLUS(EL),END)"},
      {"a{0,1}", "CON(OPT(EL),END)"},
      {"a{0,0}", "CON(MINMAX0,0(EL),END)"},
      {"a{2,2}", "CON(CON(EL,MINMAX1,1(EL)),END)"},
      {"(ab){2,5}", "CON(CON(EL,MINMAX1,4(EL)),END)"},
      {"(ab){2}", "CON(EL,END)"},
      {"(ab){3,}", "CON(CON(EL,PLUS(EL)),END)"},
      {"(a|b){2,5}", "CON(MINMAX2,5(ALT(EL,EL)),END)"},
      {"(a|b){2}", "CON(MINMAX2,2(ALT(EL,EL)),END)"},
      {"(a|b){3,}", "CON(MIN3(ALT(EL,EL)),END)"},
      {"a*?", "CON(ALT(NGMINMAX0,1(EL),NGMIN0(EL)),END)"},
      {"a+?", "CON(NGMIN1(EL),END)"},
      {"a??", "CON(ALT(NGMINMAX0,1(EL),NGMINMAX0,1(EL)),END)"},
      {"a{1,3}?", "CON(NGMINMAX1,3(EL),END)"},
      {"a{2}?", "CON(EL,END)"},
      {"(a|b){2,}?", "CON(NGMIN2(ALT(EL,EL)),END)"},
      {"(ab)", "CON(EL,END)"},
      {"(ab)*", "CON(STAR(EL),END)"},
      {"(a|b)", "CON(ALT(EL,EL),END)"},
      {" x@(ab)", "CON(SUB x(EL),END)"},
      {" x@(ab)+", "CON(PLUS(SUB x(EL)),END)"},
      {"  x@(ab)", "CON(CON(EL,SUB x(EL)),END)"},
      {"a b@(x)", "CON(CON(EL,SUB b(EL)),END)"},
      {" 7@(a)", "CON(SUB 7(EL),END)"},
      {" a_'b@(a)", "CON(SUB a_'b(EL),END)"},
      {"${x}", "CON(REF x,END)"},
      {"${x}*", "CON(STAR(REF x),END)"},
      {"${x}{2}", "CON(MINMAX2,2(REF x),END)"},
      {"a${x} x@(b)", "CON(CON(CON(EL,REF x),SUB x(EL)),END)"},
      {" x@(a${x})", "CON(SUB x(CON(EL,REF x)),END)"},
      {"^a*b$", "CON(CON(EL^,CON(CON(STAR(EL),EL),EL)),END)"},
      {"\\Aa", "CON(CON(EL^,EL),END)"},
      {"a\\Z", "CON(CON(EL,EL),END)"},
      {"a\\b", "CON(CON(EL,EL),END)"},
      {"\\b\\Ba", "CON(CON(EL,EL),END)"},
      {"\\ba\\b", "CON(CON(EL,CON(EL,EL)),END)"},
      {"a(?Case_Insensitive)*", "CON(STAR(EL),END)"},
      {"(?Case_Insensitive)a|b", "CON(ALT(EL,EL),END)"},
      {"[(?Case_Insensitive)]", "CON(EL,END)"},
      {"<<1>>", "CON(EL,END)"},
  };
  // The pattern is streamed after the message, so a failing row names its pattern.
  for (const auto& c : cases) EXPECT_EQ(dumpPattern(c.pattern), c.tree) << c.pattern;
}

TEST(SyntaxGrammar, RejectedPatterns) {
  // Rejected here: anchors or settings with nothing to match, empty groups and alternatives,
  // stacked quantifiers, a backslash at the end, and names not written as space, name, @ with
  // nothing between. A (?=1) reference is also rejected because this parse gets no assertions.
  const char* rejected[] = {
      "a)", ")", "a|", "|a", "a||b", "(a", "x(a", "(", "()", "(a|)",
      "(?Case_Insensitive)", "(?Case_Insensitive)^", "^", "$", "^$", "\\A", "\\Z", "a^b", "a$b", "^^a", "a$$",
      "a\\A", "\\Za", "a**", "a+*", "a*??", "a???", "*a", "+", "\\b", "\\b|a", "a\\b*", "a\\", "\\1", "@",
      "]", "[]", "[^]", "[]a]", "[abc", "[a\\", "x@(ab)", " x @(ab)", " x@ (ab)", "${}", "${x", "${ x}",
      "${x y}", "(?,Multi_Line)x", "(?Multi_Line,,Case_Insensitive)x", "(?)x", "(? Multi_Line)x",
      "(?multi_line)x", "(?Multiline)x", "(?Multi_Linex", "a*(?Case_Insensitive)?", "(?=1)a", "a{3,2}|",
  };
  for (const char* p : rejected) EXPECT_FALSE(parse(p)) << p;
}

// Malformed intervals are taken as literal text. A settings list tolerates a missing or trailing
// comma. A <<n>> reference with no user matchers is also accepted.
TEST(SyntaxGrammar, AcceptedOddities) {
  const char* accepted[] = {
      "a{,2}", "a{ 2}", "a{2,x}", "a{", "{2}", "a{3,2}", "a}", "-,=<>", "(?Case_InsensitiveMulti_Line)x",
      "(?Case_Insensitive,Multi_Line)x", "(?Case_Insensitive,Multi_Line,)x", "[a-]", "[-a]", "[-]", "[\\]a]",
      "[^^]", "[a^]", "[[]", "[z-a]", "\\q", "\\@", "\\]", "a b", "<<0>>", "<<1>", "<<01>>", "< <1>>",
      "(((a)))", "((?Case_Insensitive)a)b",
  };
  for (const char* p : accepted) EXPECT_TRUE(parse(p)) << p;
}

TEST(SyntaxGrammar, SystemPatternsAreAccepted) {
  const char* patterns[] = {
      "[0-9]+",
      "[A-Z]",
      "match",
      "[0-9\\.]+",
      "let|in|[a-zA-Z0-9\\.\\_]*|\\(|\\)|\\++|\\=|\\<=|\\<|\\>=|\\>|\\+|\\-|\\*|\\/",
      "count|filterAllExact|filterBestExact|[a-zA-Z0-9\\[\\]\\_]*|['][a-zA-Z0-9\\\\\\:\\/\\s\\.\\_]*[']|\\$|\\|"
      "|\\?|\\->|\\(N\\)",
      "\\\\ el@(.)|\\$",
      "^\\{( bef@(m_before_)| aft@(m_after_)| whole@(m)| sub@(\\w+))\\}",
  };
  for (const char* p : patterns) EXPECT_TRUE(parse(p)) << p;
  // "[0-9]+" is the only shape checked here: the whole class is one EL under PLUS.
  EXPECT_EQ(dumpPattern("[0-9]+"), "CON(PLUS(EL),END)");
  // "\\++" is an escaped plus followed by the quantifier, so the third alternative is PLUS(EL).
  EXPECT_EQ(dumpPattern("let|in|\\++"), "CON(ALT(ALT(EL,EL),PLUS(EL)),END)");
}

TEST(SyntaxGrammar, IntervalErrorOnlyWhenTreeIsBuilt) {
  auto r = parse("a{3,2}");
  // The parser accepts the reversed interval and only marks the parse as failing to build.
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->failsToBuild());
  try {
    // Building the tree is where the deferred interval error is raised as a FatalError.
    r->tree();
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Invalid interval in Regular Expression");
  }
  // A group read twice (quantified-body alternative, then group) whose first
  // reading is dropped leaves no error behind.
  auto ok = parse("(a{2,3})b");
  ASSERT_TRUE(ok);
  EXPECT_FALSE(ok->failsToBuild());
}

TEST(SyntaxGrammar, AnchorsFollowTheLineSetting) {
  const std::vector<MatcherFlag> ml{MatcherFlag::Multi_Line};
  // With no line flag, and with Single_Line, ^ becomes the anchored leaf EL^.
  EXPECT_EQ(dumpPattern("^a"), "CON(CON(EL^,EL),END)");
  EXPECT_EQ(dumpPattern("^a", {MatcherFlag::Single_Line}), "CON(CON(EL^,EL),END)");
  // Under Multi_Line, ^ is a line-start test and loses the start anchor, while \A (next line)
  // keeps it.
  EXPECT_EQ(dumpPattern("^a", ml), "CON(CON(EL,EL),END)");
  EXPECT_EQ(dumpPattern("\\Aa", ml), "CON(CON(EL^,EL),END)");
  // An inline setting affects only what follows it, so "^(?Multi_Line)a" is still anchored.
  EXPECT_EQ(dumpPattern("(?Multi_Line)^a"), "CON(CON(EL,EL),END)");
  EXPECT_EQ(dumpPattern("^(?Multi_Line)a"), "CON(CON(EL^,EL),END)");
  // A setting made in the first alternative carries into the second, so the ^ there is unanchored.
  EXPECT_EQ(dumpPattern("(?Multi_Line)x|^a"), "CON(ALT(EL,CON(EL,EL)),END)");
  // The end leaf tests the end of a line only under Multi_Line.
  auto endLeaf = [](const std::string& p, const std::vector<MatcherFlag>& f) {
    auto r = parse(p, f);
    // The tree is CON(body,END) and the body is CON(leaf of a, leaf of $). right(body) is
    // therefore the end leaf, probed in front of "\nb".
    Tree t = r->tree();
    Tree body = left(t);
    return probe(right(body), "\nb");
  };
  // 0 means the end leaf accepts a position before a newline. -1 means it wants the true end of
  // the input.
  EXPECT_EQ(endLeaf("a$", ml), 0);
  EXPECT_EQ(endLeaf("a$", {}), -1);
  EXPECT_EQ(endLeaf("a(?Multi_Line)$", {}), 0);
  EXPECT_EQ(endLeaf("a$(?Multi_Line)", {}), -1);
  EXPECT_EQ(endLeaf("a\\Z", ml), -1);
}

TEST(SyntaxGrammar, DeepNestingIsBoundedAndLinear) {
  auto nested = [](int depth) {
    // For depth 3 this builds "(((a)))".
    return std::string(static_cast<std::size_t>(depth), '(') + "a" + std::string(static_cast<std::size_t>(depth), ')');
  };
  // Unquantified groups are read twice per level; remembered readings keep
  // this linear, so 90 levels parse at once.
  auto r = parse(nested(90));
  ASSERT_TRUE(r);
  // All 90 groups collapse into a single leaf.
  EXPECT_EQ(dump(r->tree()), "CON(EL,END)");
  // The nesting limit is inclusive: kMaxGroupNesting levels parse, and one more is rejected.
  EXPECT_TRUE(parse(nested(kMaxGroupNesting)));
  EXPECT_FALSE(parse(nested(kMaxGroupNesting + 1)));
  // A far deeper pattern is likewise rejected rather than parsed.
  EXPECT_FALSE(parse(nested(100000)));
}

TEST(SyntaxGrammar, LongPatternsDoNotNestMatchers) {
  const std::string longRun(20000, 'x');
  auto r = parse(longRun);
  ASSERT_TRUE(r);
  Tree t = r->tree();
  // The 20000 characters form one leaf, which takes the whole run in one call.
  EXPECT_EQ(probe(left(t), longRun), 20000);
  // With one character fewer the leaf refuses outright, because it needs its entire run.
  EXPECT_EQ(probe(left(t), longRun.substr(1)), -1);
}

// ---- character predicates ----

TEST(SyntaxPredicates, Handlecase) {
  const auto ci = MatcherFlag::Case_Insensitive, cs = MatcherFlag::Case_Sensitive;
  // The folding is not limited to ASCII: é/É and Ж/ж fold as well.
  EXPECT_TRUE(handlecase(ci, U'k')(U'K'));
  EXPECT_TRUE(handlecase(ci, U'K')(U'k'));
  // '1' and '!' have no case, so Case_Insensitive never relates them.
  EXPECT_FALSE(handlecase(ci, U'1')(U'!'));
  EXPECT_FALSE(handlecase(cs, U'k')(U'K'));
  EXPECT_TRUE(handlecase(ci, U'é')(U'É'));
  EXPECT_TRUE(handlecase(ci, U'Ж')(U'ж'));
}

// The set of ASCII characters a case-insensitive range accepts, as a text.
std::string acceptedAscii(char32_t lo, char32_t hi) {
  // This is the case-insensitive predicate for the closed range lo..hi.
  auto p = inrangenocase({lo, hi});
  std::string out;
  for (char32_t c = 32; c < 127; ++c)
    if (p(c)) out += static_cast<char>(c);
  return out;
}
std::string span(char lo, char hi) {
  std::string s;
  // The range is inclusive, so span('a', 'c') is "abc".
  for (char c = lo; c <= hi; ++c) s += c;
  return s;
}

TEST(SyntaxPredicates, CaseInsensitiveRangesAllRows) {
  const std::string upper = span('A', 'Z'), lower = span('a', 'z');
  struct Case {
    char32_t lo, hi;
    std::string expected;
  };
  // Worked rows: '!'-'C' adds lowercase abc to its own span. 'C'-'z' adds the missing A and B.
  // 'Z'-'a' adds A and z. 'C'-'y' ends up accepting all of A..z. A reversed range accepts nothing.
  const Case cases[] = {
      {U'0', U'9', span('0', '9')},                          // row 1, no letters
      {U'0', U'z', span('0', 'z')},                          // row 1, all letters
      {U'A', U'z', span('A', 'z')},                          // row 1
      {U'z', U'a', ""}, {U'Z', U'A', ""}, {U'y', U'b', ""},  // reversed
      {U'A', U'c', span('A', 'c') + span('d', 'z')},          // row 2
      {U'!', U'C', span('!', 'C') + "abc"},                   // row 3
      {U'!', U'Z', span('!', 'Z') + lower},                   // row 4
      {U'C', U'z', span('C', 'z') + "AB"},                    // row 5
      {U'm', U'z', std::string(span('M', 'Z')) + span('m', 'z')},  // row 6
      {U'[', U'z', upper + span('[', 'z')},                   // row 7
      {U'a', U'c', std::string("ABC") + "abc"},               // row 8? (a..c handled by row 12/13)
      {U'A', U'C', std::string("ABC") + "abc"},               // row 3
      {U'B', U'D', std::string("BCD") + "bcd"},               // row 8
      {U'B', U'_', span('B', '_') + span('b', 'z')},          // row 9
      {U'Z', U'a', std::string("A") + span('Z', 'a') + "z"},  // row 11
      {U'Z', U'_', span('Z', '_') + "z"},                     // row 9
      {U'C', U'y', span('A', 'z')},                           // row 10
      {U'Y', U'c', std::string("ABC") + span('Y', 'c') + "yz"},  // row 11
      {U'b', U'd', std::string("BCD") + "bcd"},               // row 12
      {U'`', U'c', std::string("ABC") + span('`', 'c')},      // row 13
  };
  for (const auto& c : cases) {
    std::string expected = c.expected;
    std::sort(expected.begin(), expected.end());
    // The range is printed on failure, since the table rows carry no names.
    EXPECT_EQ(acceptedAscii(c.lo, c.hi), expected) << static_cast<char>(c.lo) << "-" << static_cast<char>(c.hi);
  }
  // Rows 4 and 7 add letters beyond ASCII; other rows never fold them.
  EXPECT_TRUE(inrangenocase({U'!', U'Z'})(U'é'));
  EXPECT_FALSE(inrangenocase({U'!', U'Z'})(U'É'));
  EXPECT_TRUE(inrangenocase({U'[', U'z'})(U'É'));
  EXPECT_FALSE(inrangenocase({U'a', U'z'})(U'é'));
  // A range of lowercase Latin-1 letters accepts é but not É.
  EXPECT_TRUE(inrangenocase({U'à', U'ÿ'})(U'é'));
  EXPECT_FALSE(inrangenocase({U'à', U'ÿ'})(U'É'));
}

TEST(SyntaxPredicates, ClassesAndRuns) {
  // The first argument negates the class. A class of case-insensitive 'a' then refuses both a and
  // A and accepts anything else, newline included.
  auto set = handleclass(true, {handleelems(MatcherFlag::Case_Insensitive, {U'a'})});
  EXPECT_FALSE(set(U'a'));
  EXPECT_FALSE(set(U'A'));
  EXPECT_TRUE(set(U'\n'));
  // Several ranges are alternatives. Under Case_Sensitive, 'B' is outside a..c.
  auto ranges = handlerange(MatcherFlag::Case_Sensitive, {{U'a', U'c'}, {U'x', U'z'}});
  EXPECT_TRUE(ranges(U'y'));
  EXPECT_FALSE(ranges(U'd'));
  EXPECT_FALSE(ranges(U'B'));
  // orpred accepts the character if either predicate does. Here 'b' falls in the first range.
  EXPECT_TRUE(orpred(handlecase(MatcherFlag::Case_Sensitive, U'q'), ranges, U'b'));
}

}  // namespace
}  // namespace vorn::regexp
