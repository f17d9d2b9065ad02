// Tests of the parser combinators, token parsers, numbers and settings.
#include <gtest/gtest.h>

#include <string>

#include "regexp/Parsers.hpp"

namespace vorn::regexp {
namespace {

// Three values whose integer forms 0, 1 and 2 are what showF prints.
enum class Fl { A, B, C };
using Settings = SettingsList<Fl>;
using St = ParserState<char32_t, Settings>;
// Spans of user matchers and assertions that the lookup parsers index into, counting from 1.
struct Env {
  std::span<const int> matchers;
  std::span<const int> assertions;
};

// The starting settings list. Its order is kept: "case" is entry 0 and "line" is entry 1.
const Settings kInit = Settings::listToFM({{"case", Fl::A}, {"line", Fl::B}});

// Runs p on text and gives "value|rest" (value by show), or "FAIL".
template <class P, class Show>
std::string run(const P& p, const std::u32string& text, Show show, const Env& env = {}) {
  // The parser state is the settings plus the unread input. A result pairs the value with the
  // state after it.
  St st{kInit, std::span<const char32_t>(text)};
  auto r = p(env, st);
  if (!r) return "FAIL";
  std::string rest;
  // Only ASCII text is used, so narrowing each code point to char is enough to show the rest.
  for (char32_t c : r->second.rest) rest += static_cast<char>(c);
  return show(r->first) + "|" + rest;
}

std::string showC(char32_t c) { return std::string(1, static_cast<char>(c)); }
std::string showS(const std::vector<char32_t>& v) {
  std::string s;
  for (char32_t c : v) s += static_cast<char>(c);
  return s;
}
std::string showI(std::int32_t n) { return std::to_string(n); }

// alt commits to the first alternative that succeeds. Example: alt(a,ab) on "abc" takes 'a', then
// lit('c') meets 'b' and the whole parse fails, because ab is never retried. With ab first, "ab"
// is taken, then 'c' is matched, leaving nothing.
TEST(SyntaxParsers, ChoiceIsCommittedAndOrdered) {
  auto a = lit(U'a');
  auto ab = mapv(both(lit(U'a'), lit(U'b')), [](auto) { return U'X'; });
  // 'a' is chosen and kept although 'c' then fails to follow it.
  EXPECT_EQ(run(left(alt(a, ab), lit(U'c')), U"abc", showC), "FAIL");
  EXPECT_EQ(run(left(alt(ab, a), lit(U'c')), U"abc", showC), "X|");
  EXPECT_EQ(run(alt(lit(U'x'), lit(U'y')), U"abc", showC), "FAIL");
}

TEST(SyntaxParsers, ChoiceDoesNotRunSecondAlternativeAfterSuccess) {
  int calls = 0;
  auto counting = [&calls](const Env&, const St&) {
    ++calls;
    return Result<char32_t, St>{};
  };
  EXPECT_EQ(run(alt(lit(U'a'), counting), U"a", showC), "a|");
  // The counter proves the second alternative is not even run after the first succeeds.
  EXPECT_EQ(calls, 0);
  // Here it runs exactly once, after 'b' fails.
  EXPECT_EQ(run(alt(lit(U'b'), counting), U"a", showC), "FAIL");
  EXPECT_EQ(calls, 1);
}

TEST(SyntaxParsers, SequencesThreadState) {
  auto show2 = [](const std::pair<char32_t, char32_t>& p) { return showC(p.first) + showC(p.second); };
  // both keeps both values, right keeps the second, left keeps the first. A failure of either side
  // fails the sequence.
  EXPECT_EQ(run(both(lit(U'a'), lit(U'b')), U"abc", show2), "ab|c");
  EXPECT_EQ(run(right(lit(U'a'), lit(U'b')), U"abc", showC), "b|c");
  EXPECT_EQ(run(left(lit(U'a'), lit(U'b')), U"abc", showC), "a|c");
  EXPECT_EQ(run(left(lit(U'a'), lit(U'x')), U"abc", showC), "FAIL");
  EXPECT_EQ(run(mapv2(both(lit(U'a'), lit(U'b')), [](char32_t x, char32_t) { return x; }), U"ab", showC), "a|");
  // The second parser is chosen by the first value.
  auto pick = [](char32_t c) { return lit(c == U'1' ? U'x' : U'y'); };
  // The value of lit('1') selects the second parser: lit('x') here. The same text with 'y' fails.
  EXPECT_EQ(run(then_Px(lit(U'1'), pick), U"1x", showC), "x|");
  EXPECT_EQ(run(then_Px(lit(U'1'), pick), U"1y", showC), "FAIL");
  // thenxP_ yields the first value, '1', and consumes the chosen parser's 'x', leaving "z".
  // thenxPx yields both values as a pair.
  EXPECT_EQ(run(thenxP_(lit(U'1'), pick), U"1xz", showC), "1|z");
  EXPECT_EQ(run(thenxPx(lit(U'1'), pick), U"1x", show2), "1x|");
}

TEST(SyntaxParsers, OptionStarAndPlus) {
  auto showO = [](const std::optional<char32_t>& o) { return o ? showC(*o) : std::string("-"); };
  EXPECT_EQ(run(opt(lit(U'a')), U"ab", showO), "a|b");
  // A failed option yields nothing ("-") and leaves the input unread.
  EXPECT_EQ(run(opt(lit(U'x')), U"ab", showO), "-|ab");
  EXPECT_EQ(run(star(lit(U'x')), U"ab", showS), "|ab");
  EXPECT_EQ(run(plus(lit(U'x')), U"ab", showS), "FAIL");
  EXPECT_EQ(run(plus(alt(lit(U'a'), lit(U'b'))), U"abc", showS), "ab|c");
  // The repetition never gives an application back.
  EXPECT_EQ(run(left(star(lit(U'a')), lit(U'a')), U"aaa", showS), "FAIL");
  EXPECT_EQ(run(left(star(lit(U'a')), lit(U'a')), U"a", showS), "FAIL");
  // On empty input star succeeds with an empty vector and no rest.
  EXPECT_EQ(run(star(lit(U'a')), U"", showS), "|");
}

TEST(SyntaxParsers, Lookahead) {
  // Succeeds with p's value when q does not match right after p, and fails when it does.
  auto p = notFollowedBy(lit(U'a'), lit(U'b'));
  EXPECT_EQ(run(p, U"a", showC), "a|");
  EXPECT_EQ(run(p, U"ab", showC), "FAIL");
  EXPECT_EQ(run(p, U"ac", showC), "a|c");
  int calls = 0;
  auto counting = [&calls](const Env&, const St&) {
    ++calls;
    return Result<char32_t, St>{};
  };
  // With the input used up after p, q is never called.
  EXPECT_EQ(run(notFollowedBy(lit(U'a'), counting), U"a", showC), "a|");
  EXPECT_EQ(calls, 0);
  // followedBy keeps p's state: q's tokens stay for the next parser.
  EXPECT_EQ(run(followedBy(lit(U'a'), lit(U'b')), U"abc", showC), "a|bc");
  EXPECT_EQ(run(followedBy(lit(U'a'), lit(U'b')), U"ac", showC), "FAIL");
}

TEST(SyntaxParsers, TokenParsers) {
  EXPECT_EQ(run(lit(U'a'), U"abc", showC), "a|bc");
  EXPECT_EQ(run(lit(U'a'), U"Abc", showC), "FAIL");
  // An empty exclusion list accepts any character, while an empty oneofC accepts none.
  EXPECT_EQ(run(butC(std::vector<char32_t>{}), U"q", showC), "q|");
  EXPECT_EQ(run(butC(std::vector<char32_t>{U'q', U'r'}), U"r", showC), "FAIL");
  EXPECT_EQ(run(oneofC(std::vector<char32_t>{}), U"q", showC), "FAIL");
  EXPECT_EQ(run(oneofC(std::vector<char32_t>{U'x', U'q'}), U"q", showC), "q|");
  EXPECT_EQ(run(anyC(), U"z", showC), "z|");
  // Every single-character parser fails on empty input.
  for (auto p : {run(anyC(), U"", showC), run(lit(U'a'), U"", showC), run(satisfy([](char32_t) { return true; }), U"", showC)})
    EXPECT_EQ(p, "FAIL");
  const std::u32string word = U"Case_Sensitive";
  auto w = isWord(std::vector<char32_t>(word.begin(), word.end()));
  EXPECT_EQ(run(w, U"Case_Sensitive)", showS), "Case_Sensitive|)");
  // isWord matches the exact, case-sensitive prefix. It does not require the word to end there, so
  // "X" is left over.
  EXPECT_EQ(run(w, U"Case_SensitiveX", showS), "Case_Sensitive|X");
  EXPECT_EQ(run(w, U"Case_Sens", showS), "FAIL");
  EXPECT_EQ(run(w, U"case_sensitive", showS), "FAIL");
  EXPECT_EQ(run(w, U"", showS), "FAIL");
}

TEST(SyntaxParsers, Numbers) {
  struct Case {
    std::u32string in;
    std::string pos, any;
  };
  const Case cases[] = {
      {U"7", "7|", "7|"},       {U"10", "10|", "10|"},    {U"12a", "12|a", "12|a"},
      {U"0", "FAIL", "0|"},     {U"007", "FAIL", "7|"},   {U"a", "FAIL", "FAIL"},
      {U"12,3", "12|,3", "12|,3"}, {U",", "FAIL", "FAIL"}, {U"", "FAIL", "FAIL"},
      {U"2147483647", "2147483647|", "2147483647|"},
      // A run beyond the 32-bit range is no number at all.
      {U"2147483648", "FAIL", "FAIL"}, {U"99999999999x", "FAIL", "FAIL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(anyPos(), c.in, showI), c.pos);
    EXPECT_EQ(run(anyInt(), c.in, showI), c.any);
  }
}

TEST(SyntaxParsers, SettingsFlowForwardAndFailedAlternativesLeaveNoTrace) {
  auto showF = [](Fl f) { return std::to_string(static_cast<int>(f)); };
  auto setThenRead = right(updateEnv("case", Fl::C), lookupEnv<Fl>("case"));
  // updateEnv changes the setting without consuming input, and lookupEnv then reads Fl::C, printed
  // as 2.
  EXPECT_EQ(run(setThenRead, U"xy", showF), "2|xy");
  EXPECT_EQ(run(right(updateEnv("case", Fl::C), lookupEnv<Fl>("line")), U"", showF), "1|");
  // A change made inside a failed first alternative is not seen by the second.
  auto failing = right(updateEnv("case", Fl::C), lit(U'z'));
  auto p = right(alt(failing, lit(U'x')), lookupEnv<Fl>("case"));
  // The update inside the failed first alternative is dropped with its state, so "case" still
  // reads Fl::A (0).
  EXPECT_EQ(run(p, U"xy", showF), "0|y");
  // An unknown name is appended and found again; it fails before that.
  EXPECT_EQ(run(lookupEnv<Fl>("other"), U"", showF), "FAIL");
  // Updating an unknown name appends it, after which lookup finds it.
  EXPECT_EQ(run(right(updateEnv("other", Fl::C), lookupEnv<Fl>("other")), U"", showF), "2|");

  // updated returns a new list. An existing name keeps its position, kInit itself is unchanged,
  // and a new name is added at the end.
  Settings s = kInit.updated("case", Fl::C);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].first, "case");
  EXPECT_EQ(s[0].second, Fl::C);
  EXPECT_EQ(s[1].second, Fl::B);
  EXPECT_EQ(kInit[0].second, Fl::A);  // the original is untouched
  EXPECT_EQ(kInit.updated("new", Fl::A).size(), 3u);
}

TEST(SyntaxParsers, UserListLookups) {
  const int ms[] = {10, 20};
  Env env{std::span<const int>(ms), {}};
  // Indices count from 1. Index 0 and past-the-end indices fail, and neither consumes input.
  EXPECT_EQ(run(lookupFn(1), U"", showI, env), "10|");
  EXPECT_EQ(run(lookupFn(2), U"r", showI, env), "20|r");
  EXPECT_EQ(run(lookupFn(3), U"", showI, env), "FAIL");
  EXPECT_EQ(run(lookupFn(0), U"", showI, env), "FAIL");
  // The environment has no assertions, so any assertion lookup fails.
  EXPECT_EQ(run(lookupAs(1), U"", showI, env), "FAIL");
}

TEST(SyntaxParsers, InitParserGivesValueAndRest) {
  const std::u32string in = U"aab";
  Env env;
  // initParser gives the value and the unread input. Two a's are taken and "b" is left.
  auto r = initParser(star(lit(U'a')), std::span<const char32_t>(in), env, kInit);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first.size(), 2u);
  EXPECT_EQ(r->second.size(), 1u);
  EXPECT_FALSE(initParser(lit(U'b'), std::span<const char32_t>(in), env, kInit));
  const std::u32string empty;
  // star succeeds on empty input with an empty value.
  auto e = initParser(star(lit(U'a')), std::span<const char32_t>(empty), env, kInit);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->first.empty());
  EXPECT_FALSE(initParser(lit(U'a'), std::span<const char32_t>(empty), env, kInit));
}

}  // namespace
}  // namespace vorn::regexp
