// The forward search (findMatch) must answer exactly as the depth-first
// walk it replaces (findMatchWalk): the same match, parts and
// sub-expression texts, or the same failure, on every generated pattern and
// text, whether every start is tried or only the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "regexp/CompileRES.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {
namespace {

// Patterns over a small alphabet with blanks and non-ASCII letters:
// alternation, plain and named groups, back references, greedy and lazy
// counts, classes, anchors, word boundaries, literal runs and directives.
class PatternGen {
 public:
  explicit PatternGen(std::uint32_t seed) : rng_(seed) {}
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

  std::string pattern() {
    std::string s = pick(6) == 0 ? "^" : "";
    s += alternation(0);
    if (pick(8) == 0) s += "$";
    return s;
  }

  std::string text(std::size_t maxLen) {
    static const char* const letters[] = {"a", "b", "c", " ", "\n", "é", "日", "a", "b", "1"};
    const int alphabet = pick(3) == 0 ? 2 : 10;
    std::string s;
    const int n = pick(static_cast<int>(maxLen) + 1);
    for (int i = 0; i < n; ++i) s += letters[pick(alphabet)];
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
    switch (pick(14)) {
      case 0: case 1: return "*";
      case 2: return "+";
      case 3: return "?";
      case 4: return "*?";
      case 5: return "+?";
      case 6: return "{" + std::to_string(pick(3)) + "}";
      case 7: return "{" + std::to_string(pick(2)) + "," + std::to_string(1 + pick(3)) + "}";
      case 8: return "{" + std::to_string(pick(3)) + ",}";
      case 9: return "{" + std::to_string(pick(2)) + "," + std::to_string(1 + pick(2)) + "}?";
      default: return "";
    }
  }
  std::string atom(int depth) {
    const char* name = pick(2) == 0 ? "x" : "y";
    switch (pick(depth > 2 ? 14 : 19)) {
      case 0: case 1: return std::string(1, "abc"[pick(3)]);
      case 2: return "ab";
      case 3: return ".";
      case 4: return "[ab]";
      case 5: return "[^a]";
      case 6: return "\\b";
      case 7: return "\\s";
      case 8: return "\\w";
      case 9: return pick(2) == 0 ? "é" : "日";
      case 10: return "\\B";
      case 11: return "[a-c1]";
      case 12: return std::string("${") + name + "}";
      case 13: return " ";
      case 14: case 15: return "(" + alternation(depth + 1) + ")";
      case 16: return "((?Case_Insensitive)" + alternation(depth + 1) + ")";
      default: return std::string(" ") + name + "@(" + alternation(depth + 1) + ")";
    }
  }
  std::mt19937 rng_;
};

template <class F>
std::string show(F&& search) {
  auto u = [](const std::vector<char32_t>& v) {
    std::string o;
    for (char32_t c : v) text::appendUtf8(o, c);
    return o;
  };
  try {
    const auto s = search();
    if (!s) return "NOTHING";
    std::string out = std::to_string(s->start) + "|" + u(s->match) + "|" + std::to_string(s->restOffset);
    for (const auto& [name, v] : s->subexps) out += " " + name + "=" + u(v);
    return out;
  } catch (const FatalError& e) {
    return std::string("FAIL ") + e.what();
  }
}

// The forward search on its own (findMatch hands short searches to the
// walk); a search it cannot take would show as a difference.
std::optional<MatchSpan<char32_t>> forward(const CompiledRegexp<char32_t>& re, const std::u32string& in,
                                           bool firstOnly, std::size_t tableFrom = 0) {
  auto r = findMatchForward(re, in.data(), in.size(), firstOnly, tableFrom);
  if (!r) throw FatalError("the forward search gave up");
  return *r;
}

int caseCount() {
  const char* n = std::getenv("VORN_FRONTIER_CASES");
  return n ? std::atoi(n) : 2500;
}

TEST(EngineFrontier, AnswersAsTheWalk) {
  PatternGen gen(20261213);
  int compared = 0, matched = 0;
  const int cases = caseCount();
  for (int i = 0; i < cases; ++i) {
    const std::string pattern = gen.pattern();
    std::vector<MatcherFlag> flags;
    if (gen.pick(4) == 0) flags.push_back(gen.pick(2) == 0 ? MatcherFlag::Multi_Line : MatcherFlag::Single_Line);
    const auto re = compileRegexpS(pattern, flags, {}, {});
    if (!re) continue;
    for (int t = 0; t < 4; ++t) {
      const std::u32string in = text::decode(gen.text(t == 3 ? 40 : 10));
      for (bool firstOnly : {false, true}) {
        const std::string walk = show([&] { return findMatchWalk(*re, in.data(), in.size(), std::nullopt, firstOnly); });
        // Steps kept as a table from the start, from the middle, or never.
        for (std::size_t from : {std::size_t{0}, in.size() / 2, in.size() + 1})
          ASSERT_EQ(show([&] { return forward(*re, in, firstOnly, from); }), walk)
              << "pattern '" << pattern << "' text '" << text::encode(in) << "' first start only " << firstOnly
              << " table from " << from;
        ++compared;
        matched += walk != "NOTHING";
      }
    }
  }
  EXPECT_GT(compared, cases * 4);
  EXPECT_GT(matched, compared / 4);
}

// Texts far longer than the automaton, where the forward search keeps
// steps as a table and forgets them when the table is full.
TEST(EngineFrontier, LongTextsAnswerAsTheWalk) {
  PatternGen gen(7);
  for (int i = 0; i < 300; ++i) {
    const std::string pattern = gen.pattern();
    const auto re = compileRegexpS(pattern, {}, {}, {});
    if (!re) continue;
    std::string text;
    const std::string piece = gen.text(6);
    for (int r = 0; r < 60; ++r) text += gen.pick(5) == 0 ? gen.text(3) : piece;
    const std::u32string in = text::decode(text);
    for (bool firstOnly : {false, true}) {
      const std::string walk = show([&] { return findMatchWalk(*re, in.data(), in.size(), std::nullopt, firstOnly); });
      ASSERT_EQ(show([&] { return forward(*re, in, firstOnly); }), walk)
          << "pattern '" << pattern << "' text '" << text << "'";
      // The search callers use: the walk first, handing over to the frontier.
      ASSERT_EQ(show([&] { return findMatch(*re, in.data(), in.size(), std::nullopt, firstOnly); }), walk)
          << "pattern '" << pattern << "' text '" << text << "'";
    }
  }
}

// A leading back reference makes asking whether the pattern is anchored
// fail: that failure comes only once the first start has failed.
TEST(EngineFrontier, AnchoringFailureOnlyAfterTheFirstStart) {
  const auto re = compileRegexpS("${x}a|b", {}, {}, {});
  ASSERT_TRUE(re);
  for (const char* text : {"b", "ab", "", "bb"}) {
    SCOPED_TRACE(text);
    const std::u32string in = text::decode(text);
    EXPECT_EQ(show([&] { return forward(*re, in, false); }),
              show([&] { return findMatchWalk(*re, in.data(), in.size()); }));
  }
}


// The whole-text test over texts far longer than the automaton: a greedy
// run that must give back its last character, a pass over the whole text,
// and star groups of a two-character element that fail one character short
// of the end. (The search once kept a record for every character here.)
TEST(EngineFrontier, WholeTextOverLongTexts) {
  auto repeat = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string groups = "((ab)*(ab)*(ab)*)*((ab)*(ab)*(ab)*)*c";
  struct Case {
    std::string pattern, text;
    bool whole;
  };
  const Case cases[] = {
      {".*b", repeat("a ", 20000), false},
      {".*b", repeat("a ", 20000) + "b", true},
      {".*", std::string(50000, 'a') + " ", true},
      {groups, repeat("ab", 20000) + " ", false},
      {groups, repeat("ab", 20000) + "c", true},
      {"(ab|a){2,5}.*b", repeat("ab", 5000), true},
      {" x@(a*)(b|a)*", std::string(20000, 'a') + "b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(matchesWholeS(c.pattern, c.text), std::optional<bool>(c.whole));
  }
  // The match reported is the first-ranked one, not the longest: "ab" is
  // one two-character element, ranked after "a".
  EXPECT_EQ(wholeMatch(searchS("(a|ab)*", {}, repeat("ab", 10000))), "a");
  EXPECT_EQ(wholeMatch(searchS("a*?", {}, std::string(30000, 'a'))), "");
}

}  // namespace
}  // namespace vorn::regexp
