// Tests of the text dialect through searchS and searchExtS: what patterns
// mean when they are matched against texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "regexp/CompileRES.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {
namespace {

using F = MatcherFlag;

// "ILLEGAL", "NOTHING" or "before|match|after".
std::string show(const MatchResultS& r) {
  // ILLEGAL is checked first: a rejected pattern reports no match either.
  if (!legalRegexp(r)) return "ILLEGAL";
  if (!matchedAny(r)) return "NOTHING";
  // Empty parts keep their bars, so an empty match at the start of "abc" shows as "||abc".
  return beforeMatch(r) + "|" + wholeMatch(r) + "|" + afterMatch(r);
}

struct Case {
  std::string pattern;
  std::string input;
  std::string expected;
  // Most rows use no flags, so the field defaults to an empty list.
  std::vector<MatcherFlag> flags = {};
};

void runCases(const std::vector<Case>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(show(searchS(c.pattern, c.flags, c.input)), c.expected)
        << "pattern '" << c.pattern << "' on '" << c.input << "'";
}

TEST(SyntaxSearch, LiteralsAndEscapes) {
  runCases({
      {"", "abc", "||abc"},
      {"b", "abc", "a|b|c"},
      {"x", "abc", "NOTHING"},
      {"\\.", "a.b", "a|.|b"},
      {"\\.", "ab", "NOTHING"},
      {".", "ab", "|a|b"},
      {"\\n", "a\nn", "a\n|n|"},
      {"\\t", "\tt", "\t|t|"},
      {"\\\\", "a\\b", "a|\\|b"},
      {"a\\", "a", "ILLEGAL"},
      {"\\1", "1", "ILLEGAL"},
      {"\\q", "q", "|q|"},
      {"@", "@", "ILLEGAL"},
      {"\\@", "a@", "a|@|"},
      {"{}-,=", "x{}-,=", "x|{}-,=|"},
      {"a}", "a}", "|a}|"},
      {"]", "]", "ILLEGAL"},
      {"\\]", "]", "|]|"},
      {"count", "a count", "a |count|"},
      {"é+", "aééb", "a|éé|b"},
  });
}

TEST(SyntaxSearch, ClassEscapes) {
  runCases({
      {"\\s", "a\vb", "a|\v|b"},
      {"\\s", "a\u00a0b", "a|\u00a0|b"},
      {"\\s", "a\u2003b", "NOTHING"},
      {"\\w+", "-a_'1-", "-|a_'1|-"},
      {"\\W", "a-", "a|-|"},
      {"\\d+", "x42y", "x|42|y"},
      {"\\D", "4x", "4|x|"},
      {"\\S", "\n", "NOTHING"},
      {"\\s", "\n", "|\n|"},
      {"\\W", "\n", "|\n|"},
      {"\\D", "\n", "|\n|"},
      {"\\s", "\n", "|\n|", {F::Multi_Line}},
      {"(?Case_Insensitive)\\d", "D1", "D|1|"},
  });
}

TEST(SyntaxSearch, AnyCharacterAndLineSetting) {
  runCases({
      {"a.b", "a\nb", "NOTHING"},
      {"a.b", "a\rb", "|a\rb|"},
      {"a.b", "a\nb", "|a\nb|", {F::Single_Line}},
      {"a.b", "a\nb", "NOTHING", {F::Multi_Line}},
      {"a(?Single_Line).b", "a\nb", "|a\nb|"},
      {"a.(?Single_Line)b", "a\nb", "NOTHING"},
      {"(?Multi_Line,Single_Line).", "\n", "|\n|"},
      {".", "", "NOTHING", {F::Single_Line}},
  });
}

TEST(SyntaxSearch, Anchors) {
  runCases({
      {"^a", "ba", "NOTHING"},
      {"^a", "ab", "|a|b"},
      {"^b", "a\nb", "NOTHING"},
      {"^b", "a\nb", "a\n|b|", {F::Multi_Line}},
      {"(?Multi_Line)^b", "a\nb", "a\n|b|"},
      {"^(?Multi_Line)b", "a\nb", "NOTHING"},
      {"\\Ab", "a\nb", "NOTHING", {F::Multi_Line}},
      {"a$", "a\nb", "NOTHING"},
      {"a$", "a\nb", "|a|\nb", {F::Multi_Line}},
      {"a(?Multi_Line)$", "a\nb", "|a|\nb"},
      {"a$(?Multi_Line)", "a\nb", "NOTHING"},
      {"a\\Z", "a\nb", "NOTHING", {F::Multi_Line}},
      {"b\\Z", "ab", "a|b|"},
      {"^a*b$", "aab", "|aab|"},
      {"(?Multi_Line)x|^a", "b\na", "b\n|a|"},
      {"^", "a", "ILLEGAL"},
      {"a^b", "a^b", "ILLEGAL"},
  });
}

TEST(SyntaxSearch, WordBoundaries) {
  runCases({
      {"\\bfoo", "a foo", "a |foo|"},
      {"\\bfoo", "foo", "|foo|"},
      {"\\bfoo", "afoo", "NOTHING"},
      {"foo\\b", "foo bar", "|foo| bar"},
      {"foo\\b", "food", "NOTHING"},
      {"\\Bo", "foo", "f|o|o"},
      {"\\Bo", "o", "NOTHING"},
      {"n\\b", "don't", "NOTHING"},
      {"n\\b", "don-t", "do|n|-t"},
      {"\\ba*", "", "NOTHING"},
      {"\\Ba*", "-", "||-"},
      {"\\b\\Bx", "x", "NOTHING"},
      {"\\b", "a", "ILLEGAL"},
      {"a\\b*", "a", "ILLEGAL"},
  });
}

TEST(SyntaxSearch, BracketExpressions) {
  runCases({
      {"[xa-c]+", "bxa-cd", "b|xa-c|d"},
      {"[a-cx]+", "dabcx-", "d|abcx|-"},
      {"[a-]+", "ba-c", "b|a-|c"},
      {"[-a]+", "ba-c", "b|a-|c"},
      {"[-]", "a-", "a|-|"},
      {"[a-c-x]+", "da-xbc", "d|a-xbc|"},
      {"[a\\-z]+", "ba-z", "b|a-z|"},
      {"[\\da-c]+", "x1b2d", "x|1b2|d"},
      {"[a-\\w]+", "-a_b", "|-a_b|"},
      {"[\\]a]+", "x]a]", "x|]a]|"},
      {"[^^]", "^^x", "^^|x|"},
      {"[a^]+", "xa^", "x|a^|"},
      {"[[]", "a[", "a|[|"},
      {"[z-a]", "m", "NOTHING"},
      {"[^z-a]", "m", "|m|"},
      {"[^a]", "\n", "|\n|"},
      {"[^a]", "", "NOTHING"},
      {"[\\b1]+", "ab1", "a|b1|"},
      {"[.]", "a.", "a|.|"},
      {"[]", "a", "ILLEGAL"},
      {"[abc", "a", "ILLEGAL"},
      {"[(?Case_Insensitive)]+", "(?C", "|(?C|"},
  });
}

TEST(SyntaxSearch, CaseInsensitiveMatching) {
  const std::vector<MatcherFlag> ci{F::Case_Insensitive};
  // The ASCII rows follow inrangenocase: [a-c] takes ABC and [m-z] takes M. [A-Z] also accepts é,
  // and [a-z] accepts É.
  runCases({
      {"k", "K", "|K|", ci},
      {"K", "k", "|k|", ci},
      {"k", "K", "NOTHING"},
      {"1", "!", "NOTHING", ci},
      {"[a-c]+", "ABCd", "|ABC|d", ci},
      {"[m-z]+", "bBmZ", "bB|mZ|", ci},
      {"[A-Z]", "é", "|é|", ci},
      {"[a-z]", "É", "|É|", ci},
      {"[0-9]", "a", "NOTHING", ci},
      {"[abc]", "B", "|B|", ci},
      {"[^a]", "A", "NOTHING", ci},
      {"[\\da-f]+", "xF0", "x|F0|", ci},
      {"a(?Case_Insensitive)b", "aB", "|aB|"},
      {"a(?Case_Insensitive)b", "AB", "NOTHING"},
      {"((?Case_Insensitive)a)b", "AB", "|AB|"},
      {"(?Case_Insensitive)a|b", "B", "|B|"},
      {"a|(?Case_Insensitive)b", "B", "|B|"},
      {"a|(?Case_Insensitive)b", "A", "NOTHING"},
      {"(?Case_Sensitive)a", "A", "NOTHING", ci},
      {"ab(?Case_Insensitive)cd", "abCD", "|abCD|"},
      {"ab(?Case_Insensitive)cd", "ABcd", "NOTHING"},
      {"ab(?Case_Insensitive)*", "aB", "|a|B"},
      {"(?Case_Insensitive)[a-c]", "B", "|B|"},
      {"[a-c](?Case_Insensitive)", "B", "NOTHING"},
  });
}

TEST(SyntaxSearch, Repetition) {
  runCases({
      {"ab*", "abbbc", "|abbb|c"},
      {"abc{2}", "abcc", "|abcc|"},
      {"a{0}", "a{0}", "|a{0}|"},
      {"a{,2}", "a{,2}", "|a{,2}|"},
      {"a{2}{3}", "aa{3}", "|aa{3}|"},
      {"a*{2}", "aa{2}", "|aa{2}|"},
      {"a{2,3}", "aaaa", "|aaa|a"},
      {"a{2,}", "a", "NOTHING"},
      {"a+?", "aaa", "|a|aa"},
      {"(ab)*", "ababx", "|abab|x"},
      {"(a|b){2}", "xba", "x|ba|"},
      {"x(a|b){2,3}?", "xabab", "|xab|ab"},
  });
}

TEST(SyntaxSearch, InvalidIntervalFailsAtSearchTime) {
  // Compiling accepts the reversed interval, deferring the error. With a trailing | the whole
  // pattern is rejected.
  EXPECT_TRUE(compileRegexpS("a{3,2}", {}, {}, {}));
  EXPECT_FALSE(compileRegexpS("a{3,2}|", {}, {}, {}));
  EXPECT_EQ(show(searchS("a{3,2}|", {}, "a")), "ILLEGAL");
  try {
    // The deferred error is raised as a FatalError when the search builds the tree.
    searchS("a{3,2}", {}, "aaa");
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Invalid interval in Regular Expression");
  }
}

TEST(SyntaxSearch, SubExpressionsAndBackReferences) {
  auto r = searchS("\\\\ el@(.)|\\$", {}, "ab\\cd");
  EXPECT_EQ(show(r), "ab|\\c|d");
  // The named group records the one character after the backslash.
  EXPECT_EQ(subexpMatch(r, "el"), "c");
  auto d = searchS("\\\\ el@(.)|\\$", {}, "a$b");
  EXPECT_EQ(show(d), "a|$|b");
  // The other alternative matched, so the named group was never entered.
  EXPECT_FALSE(matchedSubexp(d, "el"));

  // ${x} must repeat the exact text the group took: "ab-ab" and not "ab-ba".
  auto ref = searchS(" x@([a-z]+)-${x}", {}, "ab-ab-ba");
  EXPECT_EQ(show(ref), "|ab-ab|-ba");
  EXPECT_EQ(subexpMatch(ref, "x"), "ab");
  runCases({
      {" x@(a)${x}", "aA", "NOTHING"},
      {"(?Case_Insensitive) x@(a)${x}", "aA", "|aA|"},
      {" x@(a)(?Case_Insensitive)${x}", "aA", "|aA|"},
      {" x@(a)${x}(?Case_Insensitive)", "aA", "NOTHING"},
      {"a b@(x)", "a x ax", "a x |ax|"},
      {"  x@(ab)", " ab", "| ab|"},
      {"x@(ab)", "ab", "ILLEGAL"},
      {" x @(ab)", " x @(ab)", "ILLEGAL"},
      {"${x y}", "", "ILLEGAL"},
  });
  // Only the alternative that matched records its group: "whole" for "{m}".
  auto anchored = searchS("^\\{( bef@(m_before_)| aft@(m_after_)| whole@(m)| sub@(\\w+))\\}", {}, "{m}rest");
  EXPECT_EQ(show(anchored), "|{m}|rest");
  EXPECT_TRUE(matchedSubexp(anchored, "whole"));
}

TEST(SyntaxSearch, LexerPatterns) {
  const std::string cond = "let|in|[a-zA-Z0-9\\.\\_]*|\\(|\\)|\\++|\\=|\\<=|\\<|\\>=|\\>|\\+|\\-|\\*|\\/";
  runCases({
      {cond, "<= 3", "|<=| 3"},
      {cond, "x1.5 + y", "|x1.5| + y"},
      {cond, "++a", "|++|a"},
      {"[0-9\\.]+", "v 3.25;", "v |3.25|;"},
      {"['][a-zA-Z0-9\\\\\\:\\/\\s\\.\\_]*[']", "in 'C:\\a b.xml' x", "in |'C:\\a b.xml'| x"},
      {"\\(N\\)", "a(N)", "a|(N)|"},
      {"\\->", "a->b", "a|->|b"},
  });
}

TEST(SyntaxSearch, UserMatchersAndAssertions) {
  // A user matcher taking two characters of any kind.
  UserMatcher<char32_t> two = [](const Rest<char32_t>& r) -> std::optional<std::pair<std::vector<char32_t>, std::vector<char32_t>>> {
    // With fewer than two characters left the matcher refuses.
    if (r.size() < 2) return std::nullopt;
    // The matcher returns the two characters taken and everything after them.
    return std::pair{std::vector<char32_t>(r.begin(), r.begin() + 2), std::vector<char32_t>(r.begin() + 2, r.end())};
  };
  UserMatcher<char32_t> never = [](const Rest<char32_t>&) -> std::optional<std::pair<std::vector<char32_t>, std::vector<char32_t>>> {
    return std::nullopt;
  };
  std::string seenBefore, seenRest;
  // Records the text consumed so far and the rest at the point where the assertion runs. It always
  // succeeds.
  Assertion<char32_t> spy = [&](const Consumed<char32_t>& c, const Rest<char32_t>& r) {
    const std::vector<char32_t> before = c.toVector();
    seenBefore = text::encode(std::u32string(before.begin(), before.end()));
    seenRest = text::encode(std::u32string(r.begin(), r.end()));
    return true;
  };
  const std::vector<UserMatcher<char32_t>> ms{never, two};
  const std::vector<Assertion<char32_t>> as{spy};
  // <<2>> calls the second matcher, which takes "yc" after the a. <<1>> calls the one that never
  // matches.
  EXPECT_EQ(show(searchExtS("a<<2>>", {}, ms, as, "xaycz")), "x|ayc|z");
  EXPECT_EQ(show(searchExtS("a<<1>>", {}, ms, as, "xaycz")), "NOTHING");
  // A reference past the list, or written with a leading zero, is matched as literal text. The
  // same holds with no matchers at all.
  EXPECT_EQ(show(searchExtS("<<3>>", {}, ms, as, "<<3>>")), "|<<3>>|");
  EXPECT_EQ(show(searchExtS("<<01>>", {}, ms, as, "<<01>>")), "|<<01>>|");
  EXPECT_EQ(show(searchS("<<1>>", {}, "<<1>>")), "|<<1>>|");

  EXPECT_EQ(show(searchExtS("x(?=1)y", {}, ms, as, "axyz")), "a|xy|z");
  // The consumed text runs from the start of the input, so it includes the "a" before the match.
  EXPECT_EQ(seenBefore, "xa");
  EXPECT_EQ(seenRest, "yz");
  // With one assertion, only (?=1) is legal.
  for (const char* bad : {"(?=2)a", "(?=0)a", "(?=01)a", "(?= 1)a"})
    EXPECT_EQ(show(searchExtS(bad, {}, ms, as, "a")), "ILLEGAL") << bad;
  EXPECT_EQ(show(searchS("(?=1)a", {}, "a")), "ILLEGAL");
}

TEST(SyntaxSearch, LeadingBackReferenceIsNotStartAnchored) {
  // The first attempt fails at a reference with nothing recorded; the search
  // goes on one character later instead of failing on the anchoring test.
  EXPECT_EQ(show(searchS("${x}a", {}, "ba")), "NOTHING");
  EXPECT_EQ(show(searchS("${x}a|b", {}, "cb")), "c|b|");
  EXPECT_EQ(show(searchS("^a|^b", {}, "cb")), "NOTHING");
  auto c = compileRegexpS("^a|\\Ab", {}, {}, {});
  ASSERT_TRUE(c);
  // The compiled pattern is marked anchored when both alternatives begin with an anchor. One
  // unanchored alternative clears the mark.
  EXPECT_TRUE(c->anchored->get());
  auto d = compileRegexpS("^a|b", {}, {}, {});
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->anchored->get());
}

TEST(SyntaxSearch, MakeitGivesTheAnalysedTree) {
  auto t = makeit("ab|c");
  ASSERT_TRUE(t);
  // makeit returns the tree with extra analysis attached, and rejects the same patterns the parser
  // does.
  EXPECT_TRUE(t->hasExtra());
  EXPECT_EQ(t->kind(), AbsKind::CON);
  EXPECT_FALSE(makeit("a|"));
}

TEST(SyntaxSearch, FlagsListMembershipOnly) {
  // In the flag list, the presence of Multi_Line decides the line setting whatever the order. The
  // dot refuses "\n" and ^ tests line starts.
  EXPECT_EQ(show(searchS("a.b", {F::Multi_Line, F::Single_Line}, "a\nb")), "NOTHING");
  EXPECT_EQ(show(searchS("^b", {F::Single_Line, F::Multi_Line}, "a\nb")), "a\n|b|");
  // With both case flags listed, matching is case-insensitive.
  EXPECT_EQ(show(searchS("A", {F::Case_Sensitive, F::Case_Insensitive}, "a")), "|a|");
  // Global_Match has no effect on the case of matching.
  EXPECT_EQ(show(searchS("A", {F::Global_Match}, "a")), "NOTHING");
}

}  // namespace
}  // namespace vorn::regexp
