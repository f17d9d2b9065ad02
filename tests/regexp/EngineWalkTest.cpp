// Skipping threads already tried must not change what a search finds: runs
// that remember from the first thread and runs that never remember agree on
// every generated pattern and text (match, parts, sub-expressions, or the
// failure that ends the run).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "regexp/CompileRES.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {
namespace {

// Patterns over "abc" with alternation, groups (named and plain), back
// references, greedy and lazy counts, empty alternatives and zero-width
// assertions: the shapes where threads meet again.
class PatternGen {
 public:
  explicit PatternGen(std::uint32_t seed) : rng_(seed) {}
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

  std::string pattern() { return (pick(6) == 0 ? "^" : "") + alternation(0); }

  std::string text(std::size_t maxLen, const std::string& alphabet) {
    std::string s;
    const int n = pick(static_cast<int>(maxLen) + 1);
    for (int i = 0; i < n; ++i) s += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
    return s;
  }

 private:
  std::string alternation(int depth) {
    std::string s = sequence(depth);
    while (pick(3) == 0) s += "|" + sequence(depth);
    return s;
  }
  std::string sequence(int depth) {
    const int n = pick(8) == 0 ? 0 : 1 + pick(3);
    std::string s;
    for (int i = 0; i < n; ++i) s += atom(depth) + count();
    return s;
  }
  std::string count() {
    switch (pick(12)) {
      case 0: return "*";
      case 1: return "+";
      case 2: return "?";
      case 3: return "*?";
      case 4: return "+?";
      case 5: return "{" + std::to_string(pick(3)) + "}";
      case 6: return "{" + std::to_string(pick(2)) + "," + std::to_string(1 + pick(3)) + "}";
      case 7: return "{" + std::to_string(pick(3)) + ",}";
      case 8: return "{" + std::to_string(pick(2)) + "," + std::to_string(1 + pick(2)) + "}?";
      default: return "";
    }
  }
  std::string atom(int depth) {
    const char* name = pick(2) == 0 ? "x" : "y";
    switch (pick(depth > 2 ? 9 : 13)) {
      case 0: case 1: case 2: return std::string(1, "abc"[pick(3)]);
      case 3: return ".";
      case 4: return "[ab]";
      case 5: return "\\b";
      case 6: return "$";
      case 7: return "\\w";
      case 8: return std::string("${") + name + "}";
      case 9: case 10: return "(" + alternation(depth + 1) + ")";
      default: return std::string(" ") + name + "@(" + alternation(depth + 1) + ")";
    }
  }
  std::mt19937 rng_;
};

std::string show(const CompiledRegexp<char32_t>& re, const std::u32string& in, std::optional<std::size_t> from) {
  auto u = [](const std::vector<char32_t>& v) {
    std::string o;
    for (char32_t c : v) text::appendUtf8(o, c);
    return o;
  };
  try {
    const auto s = findMatch(re, in.data(), in.size(), from);
    if (!s) return "NOTHING";
    std::string out = std::to_string(s->start) + "|" + u(s->match) + "|" + std::to_string(s->restOffset);
    for (const auto& [name, v] : s->subexps) out += " " + name + "=" + u(v);
    return out;
  } catch (const FatalError& e) {
    return std::string("FAIL ") + e.what();
  }
}

// Threads that differ only in the count of a bounded repetition are not
// the same thread: neither may be skipped for the other.
TEST(EngineWalk, CountsKeepThreadsApart) {
  const std::size_t never = std::numeric_limits<std::size_t>::max();
  struct Case {
    const char* pattern;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"^(a|aa){1,2}b", "aaab", "0|aaab|4"},
      {"^(a|aa){1,3}b", "aaaaab", "0|aaaaab|6"},
      {"(a|aa){2,3}b", "aaaaaab", "0|aaaaaab|7"},
      {"^(a|aa){0,2}b", "aaab", "0|aaab|4"},
      // A count that reaches its bound resets the repetition, which a lower
      // count does not: a higher count is no weaker, and here it leads to
      // the bookkeeping failure that ends the run.
      {" x@((c{0,1}?){0,}[ab]+?[ab]{0,1}?|( x@(c{0}.*?)|\\b. y@(\\bb*?){1,3}){1,1}?)b+? x@(.*a+?|.?.)*",
       "c\na\nc\n \ncb\nccbbb\n bacbc", "FAIL NILL in IntEnd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto re = compileRegexpS(c.pattern, {}, {}, {});
    ASSERT_TRUE(re);
    const std::u32string in = text::decode(c.text);
    EXPECT_EQ(show(*re, in, 0), c.expected);
    EXPECT_EQ(show(*re, in, never), c.expected);
  }
}

TEST(EngineWalk, RememberingTriedThreadsChangesNoResult) {
  PatternGen gen(20261212);
  const std::size_t never = std::numeric_limits<std::size_t>::max();
  int compared = 0;
  int matched = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string pattern = gen.pattern();
    std::vector<MatcherFlag> flags;
    if (gen.pick(4) == 0) flags.push_back(MatcherFlag::Multi_Line);
    const auto re = compileRegexpS(pattern, flags, {}, {});
    if (!re) continue;
    for (int t = 0; t < 4; ++t) {
      const std::u32string in = text::decode(t == 0 ? gen.text(12, "ab") : gen.text(t == 3 ? 30 : 12, "abc \n"));
      const std::string eager = show(*re, in, 0);
      ASSERT_EQ(eager, show(*re, in, never)) << "pattern '" << pattern << "' text '" << text::encode(in) << "'";
      ++compared;
      matched += eager != "NOTHING";
    }
  }
  // The generator must keep producing a mix of matches and misses.
  EXPECT_GT(compared, 5000);
  EXPECT_GT(matched, compared / 4);
  EXPECT_LT(matched, compared * 3 / 4 + compared / 8);
}

// The whole-text test of match conditions, which stops after the first
// start where later ones cannot matter, answers as the whole search does.
TEST(EngineWalk, WholeTextTestAgreesWithTheSearch) {
  PatternGen gen(20261213);
  auto outcome = [](auto&& f) -> std::string {
    try {
      return f() ? "whole" : "not";
    } catch (const FatalError& e) {
      return std::string("FAIL ") + e.what();
    }
  };
  int whole = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string pattern = gen.pattern();
    for (int t = 0; t < 3; ++t) {
      const std::string text = gen.text(t == 2 ? 20 : 6, t == 0 ? "ab" : "abc \n");
      const std::string bySearch = outcome([&] { return wholeMatch(searchS(pattern, {}, text)) == text; });
      ASSERT_EQ(outcome([&] { return *matchesWholeS(pattern, text); }), bySearch)
          << "pattern '" << pattern << "' text '" << text << "'";
      whole += bySearch == "whole";
    }
  }
  EXPECT_GT(whole, 500);
}

}  // namespace
}  // namespace vorn::regexp
