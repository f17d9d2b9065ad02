// Element matchers, back-reference matchers, sequencing, assertions, flags.
#include <gtest/gtest.h>

#include "EngineTestUtil.hpp"

using namespace vorn::regexp;
using namespace vorn::regexp::testutil;

namespace {

// Runs m at byte offset `at` of s (the consumed text is s[0..at)).
std::optional<std::pair<std::string, std::string>> runAt(const Matcher<char32_t>& m, const std::string& s,
                                                         std::size_t at = 0) {
  // The whole string is converted once. Both views point into it, so offsets are in characters of
  // the converted text.
  const std::u32string in = u32(s);
  auto out = m(Consumed<char32_t>(in.data(), at), Rest<char32_t>(in.data() + at, in.size() - at));
  if (!out) return std::nullopt;
  Rest<char32_t> r(in.data() + at, in.size() - at);
  // matchedElements reads the consumed elements from the start of the rest view, using the
  // matcher's result.
  auto matched = detail::matchedElements(r, *out);
  // A user matcher may return a rest of its own, which replaces the input. Otherwise the rest is
  // the input after count elements.
  std::vector<char32_t> rest = out->isCustom() ? *out->rest : r.drop(out->count).toVector();
  return std::pair{narrow(matched), narrow(rest)};
}

using P = std::pair<std::string, std::string>;

// Same split of s at `at` as runAt, but for plain boolean assertions.
bool assertAt(bool (*a)(const Consumed<char32_t>&, const Rest<char32_t>&), const std::string& s, std::size_t at) {
  const std::u32string in = u32(s);
  return a(Consumed<char32_t>(in.data(), at), Rest<char32_t>(in.data() + at, in.size() - at));
}

}  // namespace

TEST(EngineMatchers, SingleElementMatchers) {
  EXPECT_FALSE(runAt(matchAny<char32_t>(), ""));
  EXPECT_FALSE(runAt(matchAnyBut(), ""));
  // matchNull fails on empty input here, yet matches empty on "ab".
  EXPECT_FALSE(runAt(matchNull<char32_t>(), ""));
  EXPECT_FALSE(runAt(getElem(ch('a')), ""));
  EXPECT_EQ(runAt(matchNull<char32_t>(), "ab"), (P{"", "ab"}));
  EXPECT_EQ(runAt(matchAny<char32_t>(), "\nb"), (P{"\n", "b"}));
  // matchAnyBut rejects a newline that matchAny accepts.
  EXPECT_FALSE(runAt(matchAnyBut(), "\nb"));
  EXPECT_EQ(runAt(matchAnyBut(), "xb"), (P{"x", "b"}));
}

TEST(EngineMatchers, BackReferences) {
  // Wraps a back-reference matcher with a fixed reference text, so it can be run like any other
  // Matcher.
  auto br = [](BrefMatcher<char32_t> m, const std::string& ref) {
    const auto r = u32(ref);
    const std::vector<char32_t> refv(r.begin(), r.end());
    return Matcher<char32_t>([m, refv](const Consumed<char32_t>& c, const Rest<char32_t>& rest) {
      return m(refv, c, rest);
    });
  };
  // An empty reference matches empty text on empty input.
  EXPECT_EQ(runAt(br(matchBrefEq<char32_t>(), ""), ""), (P{"", ""}));
  EXPECT_EQ(runAt(br(matchBrefEq<char32_t>(), "ab"), "abc"), (P{"ab", "c"}));
  EXPECT_FALSE(runAt(br(matchBrefEq<char32_t>(), "ab"), "a"));
  // matchBrefEq compares exactly, so "aB" does not match "ab".
  EXPECT_FALSE(runAt(br(matchBrefEq<char32_t>(), "ab"), "aBc"));
  EXPECT_EQ(runAt(br(matchIBref(), "ab"), "aBc"), (P{"aB", "c"}));
  EXPECT_EQ(runAt(br(matchIBref(), "ab"), "ABc"), (P{"AB", "c"}));
  // The case-insensitive matcher returns the input's own case, "aB", not the reference's "Ab".
  EXPECT_EQ(runAt(br(matchIBref(), "Ab"), "aB"), (P{"aB", ""}));
}

TEST(EngineMatchers, SequencingSeesTheExtendedContext) {
  // The assertion runs with the context extended by the consumed 'a'. The boundary holds before
  // the space in "a b" but not before 'b' in "ab".
  auto m = regseq<char32_t>(getElem(ch('a')), doAssert<char32_t>(wordBound));
  EXPECT_EQ(runAt(m, "a b"), (P{"a", " b"}));
  EXPECT_FALSE(runAt(m, "ab"));
  // regseqN repeats one matcher three times in sequence. One element short ("aab") fails.
  EXPECT_EQ(runAt(regseqN<char32_t>(getElem(ch('a')), 3), "aaaa"), (P{"aaa", "a"}));
  EXPECT_FALSE(runAt(regseqN<char32_t>(getElem(ch('a')), 3), "aab"));
}

TEST(EngineMatchers, HugeCountsOfZeroWidthMatchersFinish) {
  // Four billion repetitions of a zero-width assertion must finish. At position 0 of "ab" the
  // boundary holds, so the result is empty with "ab" left.
  auto m = regseqN<char32_t>(doAssert<char32_t>(wordBound), 4000000000LL);
  EXPECT_EQ(runAt(m, "ab"), (P{"", "ab"}));
  EXPECT_FALSE(runAt(regseqN<char32_t>(getElem(ch('a')), 4000000000LL), "aaaa"));
}

TEST(EngineMatchers, UserMatcherResultIsKept) {
  // Ignores the input's content: any non-empty rest is rewritten to match "X" with rest "yz".
  UserMatcher<char32_t> u = [](const Rest<char32_t>& r) -> std::optional<std::pair<std::vector<char32_t>, std::vector<char32_t>>> {
    if (r.empty()) return std::nullopt;
    return std::pair{std::vector<char32_t>{U'X'}, std::vector<char32_t>{U'y', U'z'}};
  };
  EXPECT_EQ(runAt(wrapMatcher(u), "abc"), (P{"X", "yz"}));
  // The next matcher sees the user's rest "yz", not the original input, so 'y' matches and "z" is
  // left.
  EXPECT_EQ(runAt(regseq<char32_t>(wrapMatcher(u), getElem(ch('y'))), "abc"), (P{"Xy", "z"}));
}

TEST(EngineMatchers, Assertions) {
  EXPECT_TRUE(assertAt(suffix<char32_t>, "ab", 2));
  EXPECT_TRUE(assertAt(prefix<char32_t>, "ab", 0));
  EXPECT_FALSE(assertAt(prefix<char32_t>, "ab", 1));
  // Both boundary tests are false on empty input, so neither is the negation of the other there.
  EXPECT_FALSE(assertAt(wordBound, "", 0));
  EXPECT_FALSE(assertAt(notWordBound, "", 0));
  EXPECT_TRUE(assertAt(wordBound, "abc", 0));
  EXPECT_FALSE(assertAt(notWordBound, "abc", 0));
  // At 0 of " a" the next character is a space and there is no previous one, so no boundary.
  EXPECT_FALSE(assertAt(wordBound, " a", 0));
  EXPECT_TRUE(assertAt(notWordBound, " a", 0));
  EXPECT_TRUE(assertAt(notWordBound, "abc", 1));
  EXPECT_TRUE(assertAt(wordBound, "abc", 3));
  EXPECT_TRUE(assertAt(bol, "a\nb", 0));
  EXPECT_TRUE(assertAt(bol, "a\nb", 2));
  EXPECT_FALSE(assertAt(bol, "a\nb", 1));
  // eol holds just before the newline and at the end of input, but not at 0 before 'a'.
  EXPECT_TRUE(assertAt(eol, "a\nb", 1));
  EXPECT_TRUE(assertAt(eol, "a\nb", 3));
  EXPECT_FALSE(assertAt(eol, "a\nb", 0));
  EXPECT_EQ(runAt(doAssert<char32_t>(suffix<char32_t>), "ab", 2), (P{"", ""}));
}

TEST(EngineMatchers, WordCharacters) {
  // Apostrophe, digit, underscore and the accented letter all count as word characters.
  for (char32_t c : {U'_', U'\'', U'7', U'a', U'\u00e9'}) EXPECT_TRUE(isWordChar(c)) << static_cast<int>(c);
  for (char32_t c : {U'-', U' ', U'$'}) EXPECT_FALSE(isWordChar(c)) << static_cast<int>(c);
}

TEST(EngineMatchers, InitFlags) {
  using F = MatcherFlag;
  struct Case {
    std::vector<F> flags;
    F cse, line;
  } cases[] = {
      {{}, F::Case_Sensitive, F::Default_Line},
      {{F::Case_Sensitive, F::Case_Insensitive}, F::Case_Insensitive, F::Default_Line},
      {{F::Case_Insensitive, F::Case_Sensitive}, F::Case_Insensitive, F::Default_Line},
      {{F::Single_Line, F::Multi_Line}, F::Case_Sensitive, F::Multi_Line},
      {{F::Multi_Line, F::Single_Line}, F::Case_Sensitive, F::Multi_Line},
      {{F::Default_Line, F::Single_Line}, F::Case_Sensitive, F::Single_Line},
      {{F::Global_Match}, F::Case_Sensitive, F::Default_Line},
  };
  // The result is compared as a whole settings map with exactly the "case" and "line" keys.
  for (const auto& c : cases) EXPECT_EQ(initFlags(c.flags), (ParserSettings{{"case", c.cse}, {"line", c.line}}));
}

TEST(EngineMatchers, FlagTextForms) {
  EXPECT_EQ(showFlag(MatcherFlag::Multi_Line), "Multi_Line");
  EXPECT_EQ(showFlags({}), "[]");
  EXPECT_EQ(showFlags({MatcherFlag::Global_Match, MatcherFlag::Single_Line}), "[Global_Match,Single_Line]");
  // Leading spaces and enclosing parentheses, even doubled, are accepted around a flag name.
  EXPECT_EQ(readFlag("  (Multi_Line)"), MatcherFlag::Multi_Line);
  EXPECT_EQ(readFlag("((Case_Sensitive))"), MatcherFlag::Case_Sensitive);
  // Names must match exactly: wrong case, a prefix or an extra letter each give no flag.
  EXPECT_FALSE(readFlag("multi_line"));
  EXPECT_FALSE(readFlag("Multi"));
  EXPECT_FALSE(readFlag("Multi_Lines"));
  EXPECT_EQ(readFlags(" [ Global_Match , Multi_Line ] "),
            (std::vector<MatcherFlag>{MatcherFlag::Global_Match, MatcherFlag::Multi_Line}));
  EXPECT_EQ(readFlags("[]"), std::vector<MatcherFlag>{});
  // A trailing comma makes the whole list unreadable.
  EXPECT_FALSE(readFlags("[Global_Match,]"));
}
