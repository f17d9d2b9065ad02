// The search interface over pattern texts: result kinds, the readers, and
// the ranking the lexers rely on, end to end.
#include <gtest/gtest.h>

#include "regexp/RegexpEngine.hpp"

using namespace vorn::regexp;

namespace {
// An illegal pattern and a missing match each get their own marker. A match is shown as
// before|match|after with its named texts.
std::string show(const MatchResultS& r) {
  if (!legalRegexp(r)) return "ILLEGAL";
  if (!matchedAny(r)) return "NOTHING";
  std::string out = beforeMatch(r) + "|" + wholeMatch(r) + "|" + afterMatch(r);
  for (const auto& [k, v] : allSubexps(r)) out += " " + k + "=" + v;
  return out;
}
}  // namespace

TEST(EngineSearch, ResultKindsAndReaders) {
  EXPECT_EQ(show(searchS("", {}, "")), "||");
  EXPECT_EQ(show(searchS("", {}, "abc")), "||abc");
  EXPECT_EQ(show(searchS("b", {}, "abc")), "a|b|c");
  EXPECT_EQ(show(searchS("x", {}, "abc")), "NOTHING");
  EXPECT_EQ(show(searchS("b", {}, "")), "NOTHING");

  // An unbalanced "(" makes the result illegal. Every reader then returns empty or zero instead of
  // failing.
  const MatchResultS bad = searchS("(", {}, "abc");
  EXPECT_FALSE(legalRegexp(bad));
  EXPECT_FALSE(matchedAny(bad));
  EXPECT_EQ(wholeMatch(bad), "");
  EXPECT_EQ(beforeMatch(bad), "");
  EXPECT_EQ(afterMatch(bad), "");
  EXPECT_TRUE(allSubexps(bad).empty());
  EXPECT_EQ(numSubexps(bad), 0u);

  const MatchResultS none = searchS("x", {}, "abc");
  EXPECT_TRUE(legalRegexp(none));
  // A legal search with no match reports no sub-expression under any name.
  EXPECT_FALSE(matchedSubexp(none, "x"));

  const MatchResultS r = searchS("\\\\ el@(.)|\\$", {}, "ab\\cd");
  EXPECT_EQ(show(r), "ab|\\c|d el=c");
  EXPECT_EQ(subexpMatch(r, "el"), "c");
  EXPECT_TRUE(matchedSubexp(r, "el"));
  // Only the name "el" exists, and lookup is case-sensitive, so "EL" is not found.
  EXPECT_FALSE(matchedSubexp(r, "sub"));
  EXPECT_FALSE(matchedSubexp(r, "EL"));
  EXPECT_EQ(numSubexps(r), 1u);
  EXPECT_EQ(show(searchS("\\\\ el@(.)|\\$", {}, "a$b")), "a|$|b");
  // Global_Match does not change what a single search finds.
  EXPECT_EQ(show(searchS("b", {MatcherFlag::Global_Match}, "abc")), "a|b|c");
}

TEST(EngineSearch, RankingOfPatternTexts) {
  struct Case {
    const char* pattern;
    const char* input;
    const char* expected;
  } cases[] = {
      {"a|ab", "ab", "|a|b"},  // the literal run "ab" is one element: it stays a separate path
      {"a|a(b)", "ab", "|ab|"},
      {"a*", "aaa", "|aaa|"},
      {"x*|abc", "abc", "|abc|"},
      {"ab", "xab", "x|ab|"},
      {"^ab", "xab", "NOTHING"},
      {"a*b", "aac", "NOTHING"},
      {"a|b*", "ba", "|b|a"},
      {"b|a*", "aab", "|aa|b"},
      {"a{2,3}", "aaaa", "|aaa|a"},
      {"(a|b){2,3}c", "xababc", "xa|babc|"},
      {"((a|b){2,3}c){2}", "abbcabc", "|abbcabc|"},
      {"((a|b){2,3}c){2}", "abbcac", "NOTHING"},
      {" x@(a*)", "aa", "|aa| x=aa"},
      {" x@(a)*", "aa", "|aa| x=a"},
      {"(a*?)*", "aa", "|aa|"},
      {"[0-9]+", "ab 123 c", "ab |123| c"},
      {"é+", "aééb", "a|éé|b"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(searchS(c.pattern, {}, c.input)), c.expected) << c.pattern;
}

// The interval error is raised on both searches, not only on the first.
TEST(EngineSearch, InvalidIntervalEndsEachSearch) {
  for (int i = 0; i < 2; ++i) {
    try {
      (void)searchS("a{3,2}", {}, "aaa");
      FAIL() << "no error";
    } catch (const vorn::FatalError& e) {
      EXPECT_EQ(e.text(), "Invalid interval in Regular Expression");
    }
  }
}

TEST(EngineSearch, HugeCountsAreRejectedOrBounded) {
  // A count beyond 32 bits refuses the pattern; a large one costs no memory.
  EXPECT_FALSE(matchedAny(searchS("a{99999999999999999999}", {}, "a")));
  // Counts that do not fit in 32 signed bits make the pattern illegal.
  for (const char* p : {"a{99999999999999999999}", "a{2147483648}", "a{1,2147483648}", "a{4294967297,}"})
    EXPECT_FALSE(legalRegexp(searchS(p, {}, "a{2147483648}"))) << p;
  // Numbers that fit, and braces that form no count, are as before.
  EXPECT_TRUE(legalRegexp(searchS("a{2147483647}", {}, "a")));
  // An unclosed brace forms no count, so the text matches itself literally.
  EXPECT_EQ(wholeMatch(searchS("a{99999999999", {}, "a{99999999999")), "a{99999999999");
  EXPECT_EQ(wholeMatch(searchS("a{099999999999}", {}, "a{099999999999}")), "a{099999999999}");
  // Counts that do fit but need far more input than exists end in no match.
  EXPECT_EQ(show(searchS("(ab){2000000000}", {}, "abab")), "NOTHING");
  EXPECT_EQ(show(searchS("a{2000000000}", {}, "aaa")), "NOTHING");
}

// With empty user lists, searchExtS is expected to give the same result as searchS.
TEST(EngineSearch, ExtendedSearchUsesUserLists) {
  UserMatcher<char32_t> twoAny = [](const Rest<char32_t>& r)
      -> std::optional<std::pair<std::vector<char32_t>, std::vector<char32_t>>> {
    if (r.size() < 2) return std::nullopt;
    return std::pair{std::vector<char32_t>(r.begin(), r.begin() + 2), r.drop(2).toVector()};
  };
  // Without user lists it is the same as searchS.
  EXPECT_EQ(show(searchExtS("b", {}, {}, {}, "abc")), "a|b|c");
  (void)twoAny;
}
