// Tests of the element-list dialects through the element-list searches and
// substitutions, over lists of integers and of texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/FatalError.hpp"
#include "regexp/CompileREP.hpp"
#include "regexp/CompileREPB.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {
namespace {

// Joins elements with commas, strings as they are and numbers through to_string; an empty vector
// gives "".
template <class E>
std::string join(const std::vector<E>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) s += ",";
    if constexpr (std::is_same_v<E, std::string>)
      s += v[i];
    else
      s += std::to_string(v[i]);
  }
  return s;
}

// "ILLEGAL", "NOTHING" or "before|match|after".
template <class E>
std::string show(const MatchResult<E>& r) {
  // Legality is checked before the match, so a pattern that did not compile shows "ILLEGAL" even
  // though nothing matched.
  if (!legalRegexp(r)) return "ILLEGAL";
  if (!matchedAny(r)) return "NOTHING";
  return join(beforeMatch(r)) + "|" + join(wholeMatch(r)) + "|" + join(afterMatch(r));
}

struct Case {
  std::string pattern;
  std::vector<int> input;
  std::string expected;
};

TEST(PolySearch, IntegerLists) {
  // "" matches empty at the start ("||"). "<12>" matches the element 12, not 1 then 2. A reversed
  // range such as "[<5>-<3>]" is legal but matches nothing. A reference used before its group
  // gives NOTHING, and "<1>{0}" is ILLEGAL.
  const Case cases[] = {
      {"<1>", {0, 1, 2}, "0|1|2"},
      {"", {}, "||"},
      {"", {4, 5}, "||4,5"},
      {"<12>", {1, 2, 12}, "1,2|12|"},
      {"<1><2>", {2, 1, 2}, "2|1,2|"},
      {"<1>|<2>", {3, 2}, "3|2|"},
      {".", {}, "NOTHING"},
      {"..", {7, 8, 9}, "|7,8|9"},
      {"[<3>-<5>]+", {2, 3, 4, 5, 6}, "2|3,4,5|6"},
      {"[<3>-<3>]", {2, 3}, "2|3|"},
      {"[<5>-<3>]", {3, 4, 5}, "NOTHING"},
      {"[<1>-<2><4>-<5>]+", {1, 2, 3, 4, 5}, "|1,2|3,4,5"},
      {"[<1>-<2><3>]+", {3, 1, 2, 4}, "|3,1,2|4"},
      {"[<3>-<5><1>]+", {1, 3, 4, 5, 2}, "|1,3,4,5|2"},
      {"[^<1><2>]", {1, 2, 3}, "1,2|3|"},
      {"[^<1><2>]", {1}, "NOTHING"},
      {"[<1><2>]", {1, 2}, "|1|2"},
      {"^<1>", {2, 1}, "NOTHING"},
      {"^<1>", {1, 2}, "|1|2"},
      {"(^<1>)*<2>", {3, 2}, "3|2|"},
      {"<2>$", {2, 1, 2}, "2,1|2|"},
      {"<1>{2,3}", {1, 1, 1, 1}, "|1,1,1|1"},
      {"<1>+?", {1, 1}, "|1|1"},
      {" x@(<1>|<2>)${x}", {1, 2, 2}, "1|2,2|"},
      {"${x} x@(<1>)", {1, 1}, "NOTHING"},
      {"<1> <2>", {1, 2}, "ILLEGAL"},
      {"<1>{0}", {1}, "ILLEGAL"},
      {"<x>", {1}, "ILLEGAL"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(searchP<int>(c.pattern, c.input)), c.expected) << c.pattern;
}

TEST(PolySearch, SubExpressionsAreRecorded) {
  // Both named groups are recorded; subexpMatch returns the elements each one took.
  auto r = searchP<int>(" a@(<1>+) b@(<2>)", {0, 1, 1, 2, 3});
  EXPECT_EQ(show(r), "0|1,1,2|3");
  EXPECT_EQ(join(subexpMatch(r, "a")), "1,1");
  EXPECT_EQ(join(subexpMatch(r, "b")), "2");
}

TEST(PolySearch, InvalidIntervalFailsAtFirstUse) {
  // Compiling accepts {5,2}. With a trailing "|" the search reports ILLEGAL; without it, searchP
  // throws FatalError at first use.
  EXPECT_TRUE(compileRegexpP<int>("<1>{5,2}", {}, {}, {}));
  EXPECT_EQ(show(searchP<int>("<1>{5,2}|", {1})), "ILLEGAL");
  try {
    searchP<int>("<1>{5,2}", {1});
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Invalid interval in Regular Expression");
  }
}

TEST(PolySearch, FlagsAreIgnoredAndNeverAnchored) {
  // The flags make no difference: anchored stays false even with "^" and with Multi_Line set.
  auto plain = compileRegexpP<int>("^<1>", {}, {}, {});
  auto flagged = compileRegexpP<int>("^<1>", {MatcherFlag::Case_Insensitive, MatcherFlag::Multi_Line}, {}, {});
  ASSERT_TRUE(plain && flagged);
  EXPECT_FALSE(plain->anchored->get());
  EXPECT_FALSE(flagged->anchored->get());
  // endPos and intervals as the tests expect them: "^<1>" gives 3, "" gives 1 with no intervals,
  // and "<1>{2,3}" gives 3 with one interval.
  EXPECT_EQ(plain->endPos->get(), 3);
  auto empty = compileRegexpP<int>("", {}, {}, {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->endPos->get(), 1);
  EXPECT_EQ(empty->intervals->get(), 0);
  auto counted = compileRegexpP<int>("<1>{2,3}", {}, {}, {});
  ASSERT_TRUE(counted);
  EXPECT_EQ(counted->intervals->get(), 1);
  EXPECT_EQ(counted->endPos->get(), 3);
}

TEST(PolySearch, UserMatchersAndAssertions) {
  // A user matcher that takes a run of even numbers (at least one).
  UserMatcher<int> evens = [](const Rest<int>& r) -> std::optional<std::pair<std::vector<int>, std::vector<int>>> {
    // Counts the even elements at the front of the rest.
    std::size_t k = 0;
    while (k < r.size() && r[k] % 2 == 0) ++k;
    if (k == 0) return std::nullopt;
    return std::pair{std::vector<int>(r.begin(), r.begin() + k), std::vector<int>(r.begin() + k, r.end())};
  };
  // Holds where the element before the place is 7.
  Assertion<int> after7 = [](const Consumed<int>& c, const Rest<int>&) { return !c.empty() && c.front() == 7; };
  const std::vector<UserMatcher<int>> ms{evens};
  const std::vector<Assertion<int>> as{after7};
  // The user matcher takes 2,4 between 1 and 3, so the whole list matches.
  EXPECT_EQ(show(searchExtP<int>("<1><<1>><3>", ms, as, {1, 2, 4, 3})), "|1,2,4,3|");
  // Only the second 5 follows a 7, so the match starts there.
  EXPECT_EQ(show(searchExtP<int>("(?=1)<5>", ms, as, {5, 7, 5})), "5,7|5|");
  // The element before 2 is 1, not 7, so the assertion fails.
  EXPECT_EQ(show(searchExtP<int>("<1>(?=1)<2>", ms, as, {1, 2})), "NOTHING");
  // Only one user matcher is given, so reference 2 makes the pattern ILLEGAL.
  EXPECT_EQ(show(searchExtP<int>("<<2>>", ms, as, {1})), "ILLEGAL");
  EXPECT_EQ(show(searchBasicP<int>("[<1><2>]<<1>>", ms, as, {3, 1, 4, 6})), "3|1,4,6|");
}

TEST(PolySearch, BasicDialect) {
  // The basic dialect accepts repeated class members ("[^<1><1>]") but treats a range as ILLEGAL.
  EXPECT_EQ(show(searchBasicP<int>("[<1><2>]+", {}, {}, {3, 2, 1, 3})), "3|2,1|3");
  EXPECT_EQ(show(searchBasicP<int>("[^<1><1>]", {}, {}, {1, 4})), "1|4|");
  EXPECT_EQ(show(searchBasicP<int>("[<1>-<3>]", {}, {}, {2})), "ILLEGAL");
  EXPECT_EQ(show(searchBasicP<int>("", {}, {}, {2})), "||2");
}

TEST(PolySearch, TextLists) {
  using S = std::vector<std::string>;
  const S words{"the", "big", "red", "dog"};
  EXPECT_EQ(show(searchP<std::string>("<red><dog>", words)), "the,big|red,dog|");
  // Ranges over texts compare them as texts: "big" lies between "a" and "c", while "the" does not.
  EXPECT_EQ(show(searchP<std::string>("[<a>-<c>]", words)), "the|big|red,dog");
  // Spaces inside the brackets are part of the text, so "< red>" does not match "red".
  EXPECT_EQ(show(searchP<std::string>("< red>", words)), "NOTHING");
  EXPECT_EQ(show(searchP<std::string>("<a\\>b>", S{"a>b"})), "|a>b|");
  // "<>" matches one empty-text element, so the match is a single empty string after "x".
  EXPECT_EQ(show(searchP<std::string>("<>", S{"x", ""})), "x||");
  EXPECT_EQ(show(searchBasicP<std::string>("[^<the><dog>]+", {}, {}, words)), "the|big,red|dog");
}

TEST(PolySearch, Substitutions) {
  using V = std::vector<int>;
  // Templates use the same element syntax: text outside angle brackets adds nothing, an empty
  // template deletes each match, "${m}" repeats the whole match, and a pattern that does not parse
  // ("<1") leaves the input unchanged.
  EXPECT_EQ(join(substP<int>("<1>", "<7>", {MatcherFlag::Global_Match}, V{1, 2, 1})), "7,2,7");
  EXPECT_EQ(join(substP<int>("<1>", "<7>", {}, V{1, 2, 1})), "7,2,1");
  EXPECT_EQ(join(substP<int>("<1>", "x <7> y", {MatcherFlag::Global_Match}, V{1, 2, 1})), "7,2,7");
  EXPECT_EQ(join(substP<int>("<1>", "", {MatcherFlag::Global_Match}, V{1, 2, 1})), "2");
  EXPECT_EQ(join(substP<int>("<1>", "${m}${m}", {MatcherFlag::Global_Match}, V{1, 2, 1})), "1,1,2,1,1");
  EXPECT_EQ(join(substP<int>("<1", "<7>", {MatcherFlag::Global_Match}, V{1, 2})), "1,2");
  using S = std::vector<std::string>;
  EXPECT_EQ(join(substP<std::string>("<red>", "<blue>", {MatcherFlag::Global_Match}, S{"red", "dog", "red"})),
            "blue,dog,blue");
  // Takes exactly two elements, so global replacement turns 1,2 and 3,4 into one 0 each and leaves
  // 5, which is too short.
  UserMatcher<int> two = [](const Rest<int>& r) -> std::optional<std::pair<std::vector<int>, std::vector<int>>> {
    if (r.size() < 2) return std::nullopt;
    return std::pair{std::vector<int>(r.begin(), r.begin() + 2), std::vector<int>(r.begin() + 2, r.end())};
  };
  EXPECT_EQ(join(substExtP<int>("<<1>>", "<0>", {MatcherFlag::Global_Match}, {two}, {}, V{1, 2, 3, 4, 5})), "0,0,5");
}

}  // namespace
}  // namespace vorn::regexp
