// Searches that once took seconds or minutes: their results, and that
// remembering tried threads (as every long search does) changes none of
// them. Their speed is measured in bench/LimitsBench.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "regexp/CompileRES.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {
namespace {

// "start|length name=text..." of a search, or NOTHING, or the failure.
std::string show(const std::string& pattern, const std::string& text, std::optional<std::size_t> rememberFrom) {
  const auto re = compileRegexpS(pattern, {}, {}, {});
  if (!re) return "ILLEGAL";
  const std::u32string in = text::decode(text);
  try {
    const auto m = findMatch(*re, in.data(), in.size(), rememberFrom);
    if (!m) return "NOTHING";
    std::string out = std::to_string(m->start) + "|" + std::to_string(m->match.size());
    for (const auto& [name, t] : m->subexps) out += " " + name + "=" + text::encode(std::u32string(t.begin(), t.end()));
    return out;
  } catch (const FatalError& e) {
    return std::string("FAIL ") + e.what();
  }
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// "(.*a)" twenty times, then "Z": each start skips one thread, the rest of
// a long walk; once judged by its first window alone, remembering stopped
// and every start walked to the end of the text (4.9 s over 2,000 "a"s).
TEST(EngineLimits, ManyGreedyGroupsBeforeAMissingLetter) {
  const std::string pattern = repeat("(.*a)", 20) + "Z";
  EXPECT_EQ(show(pattern, std::string(2000, 'a'), std::nullopt), "NOTHING");
  EXPECT_EQ(show(pattern, std::string(2000, 'a') + "Z", std::nullopt), "0|2001");
  for (const std::string& text : {std::string(120, 'a'), std::string(60, 'a') + "Z" + std::string(30, 'a') + "Z"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(show(pattern, text, 0), show(pattern, text, kNever));
  }
}

// Named groups under a repetition set every start's threads apart by the
// texts they hold, though no back reference reads them (over 120 s on 100
// "b"s); threads now meet again whatever those texts.
TEST(EngineLimits, NamedGroupsNothingReadsAgain) {
  const std::string pattern = " s@(\\w+x| t@(\\w+.))+}";
  EXPECT_EQ(show(pattern, std::string(100, 'b'), std::nullopt), "NOTHING");
  EXPECT_EQ(show(pattern, std::string(1000, 'b'), std::nullopt), "NOTHING");
  // (A walk that never remembers takes time exponential in the text.)
  for (const std::string& text : {std::string("bbxbb}"), std::string("abbbxb}c"), std::string(12, 'b') + "}",
                                  std::string("xx x}") + std::string(12, 'b')}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(show(pattern, text, 0), show(pattern, text, kNever));
  }
  EXPECT_EQ(show(pattern, "bbxbb}", std::nullopt), "0|6 s=bb t=bb");
}

// Texts a back reference reads still set threads apart.
TEST(EngineLimits, TextsABackReferenceReadsStillCount) {
  const std::string pattern = " x@(a*)${x}b";
  for (const std::string& text : {std::string(40, 'a'), std::string(40, 'a') + "b", std::string("aaab")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(show(pattern, text, 0), show(pattern, text, kNever));
  }
  EXPECT_EQ(show(pattern, "aaaab", std::nullopt), "0|5 x=aa");
}

// Found by fuzzing: two groups of one name and a back reference to the
// second; the first group's text is started afresh before anything reads
// it, so it no longer sets threads apart (cubic in the text: 45 s over
// 1,000 characters; now quadratic, as the second group's texts must be).
TEST(EngineLimits, TextsStartedAfreshBeforeAnyRead) {
  const std::string pattern = " x@([a-z]+) x@([a-z]+)\\d${x}";
  EXPECT_EQ(show(pattern, std::string(300, 'c'), std::nullopt), "NOTHING");
  for (const std::string& text : {std::string("ab1a"), std::string("abc1bc"), std::string("xab1abab"),
                                  std::string(10, 'c') + "1cc"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(show(pattern, text, 0), show(pattern, text, kNever));
  }
  EXPECT_EQ(show(pattern, "abc1bc", std::nullopt), "0|6 x=bc");
}

// Found by fuzzing: a back reference after a repeated group over a short
// text. Leaving out of the tried threads those its texts set apart, for
// good, made the walk repeat itself (0.1 s in Release, a timeout in the
// fuzzing build); they are taken again after as much work again.
TEST(EngineLimits, BackReferenceAfterARepeatedGroup) {
  std::ifstream in(std::string(VORN_TEST_DATA) + "/regexp/backref-repeated-group.bin", std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(input.size(), 3u);
  // One byte of flags (Single_Line), the pattern and the template on a line
  // each, the text.
  std::string_view rest(input);
  rest.remove_prefix(1);
  auto line = [&rest] {
    const std::size_t nl = rest.find('\n');
    const std::string_view head = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    return head;
  };
  const std::string_view pattern = line();
  const std::string_view templ = line();
  const std::vector<MatcherFlag> flags{MatcherFlag::Single_Line};
  EXPECT_EQ(show(std::string(pattern), std::string(rest), std::nullopt), "NOTHING");
  EXPECT_FALSE(matchedAny(searchS(pattern, flags, rest)));
  EXPECT_EQ(substS(pattern, templ, flags, rest), rest);
}

// A thousand "a*" and a "b": half a million next positions, compiled in
// several gigabytes once; now refused as too large (see EngineBuildTest).
TEST(EngineLimits, AnAutomatonTooLargeIsRefused) {
  const MatchResultS r = searchS(repeat("a*", 1000) + "b", {}, "aab");
  EXPECT_FALSE(legalRegexp(r));
  EXPECT_TRUE(tooLargeRegexp(r));
}

// A match condition asks only whether the first-ranked match is the whole
// text: matchesWholeS tries the later starts only where they could end
// the run, and answers as the whole search does.
TEST(EngineLimits, WholeTextTestAsTheSearch) {
  auto bySearch = [](const std::string& p, const std::string& t) -> std::string {
    try {
      const MatchResultS r = searchS(p, {}, t);
      if (tooLargeRegexp(r)) return "too large";
      return wholeMatch(r) == t ? "whole" : "not";
    } catch (const FatalError& e) {
      return std::string("FAIL ") + e.what();
    }
  };
  auto byTest = [](const std::string& p, const std::string& t) -> std::string {
    try {
      const std::optional<bool> w = matchesWholeS(p, t);
      if (!w) return "too large";
      return *w ? "whole" : "not";
    } catch (const FatalError& e) {
      return std::string("FAIL ") + e.what();
    }
  };
  const std::string patterns[] = {"p.*", "a*", "b", "", "(", "a|ab", "^a.*", ".*a$", "(a|b){2,3}", " x@(a*)${x}b",
                            "\\bab", "x*|abc", "(a{2,5}|b){1,3}c", repeat("a*", 1000)};
  const std::string texts[] = {"", "a", "ab", "abc", "pxa", "xpa", "aaaab", "bab", "aab\xFF", "\xC3\xBF", "a\nb"};
  for (const std::string& p : patterns)
    for (const std::string& t : texts) EXPECT_EQ(byTest(p, t), bySearch(p, t)) << "[" << p << "] on [" << t << "]";
  // A bookkeeping failure at a later start still ends the run.
  const std::string failing =
      " x@((c{0,1}?){0,}[ab]+?[ab]{0,1}?|( x@(c{0}.*?)|\\b. y@(\\bb*?){1,3}){1,1}?)b+? x@(.*a+?|.?.)*";
  EXPECT_EQ(byTest(failing, "c\na\nc\n \ncb\nccbbb\n bacbc"), "FAIL NILL in IntEnd");
}

}  // namespace
}  // namespace vorn::regexp
