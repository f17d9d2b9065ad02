// Patterns whose meaning is exponential for a backtracking engine, searched
// over texts they almost match: each search must come back (finding nothing,
// or the match), never hang or exhaust the stack.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/FatalError.hpp"
#include "regexp/CompileREP.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {
namespace {

struct HardCase {
  std::string pattern;
  std::string text;
  bool matches;
};

TEST(StressRegexp, ExponentialPatternsFinish) {
  const std::string as(200, 'a');
  const HardCase cases[] = {
      {"((a*)*)*b", as, false},
      {"(a|a)*(a|a)*b", as, false},
      {"(a+a+)+b", as, false},
      {"(a*)*a", as, true},
      {"^(a?){40}a{40}$", std::string(40, 'a'), true},
      {"(.*,){12}x", std::string(200, ','), false},
      // Every start position re-explores the same alternation paths.
      {"(a|aa)*c", std::string(4000, 'a'), false},
      {"(a|aa)*c", std::string(4000, 'a') + "c", true},
      {"(a|aa|aaa)*(b|bb)*c", std::string(2000, 'a') + std::string(2000, 'b'), false},
      // A named sub-expression makes the threads of every start their own.
      {" x@(.*)c", std::string(1000, 'a'), false},
      {" x@(a*)${x}b", std::string(600, 'a'), false},
      // Counts of bounded repetitions multiply the threads.
      {"(a{0,10}){0,10}b", std::string(300, 'a'), false},
      {"(a{2,5}|b){3,40}c", std::string(300, 'a'), false},
  };
  for (const HardCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    try {
      const MatchResultS r = searchS(c.pattern, {}, c.text);
      ASSERT_TRUE(legalRegexp(r));
      EXPECT_EQ(matchedAny(r), c.matches);
    } catch (const FatalError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(StressRegexp, MatchOfTheLongAlternationKeepsItsParts) {
  const std::string text = "b" + std::string(3000, 'a') + "c";
  const MatchResultS r = searchS(" x@(a|aa)*c", {}, text);
  EXPECT_EQ(beforeMatch(r), "b");
  EXPECT_EQ(wholeMatch(r), text.substr(1));
  EXPECT_EQ(subexpMatch(r, "x"), "a");
}

TEST(StressRegexp, LongTextAndGlobalSubstitution) {
  const std::string text(200000, 'x');
  EXPECT_EQ(substS("x", "y", {MatcherFlag::Global_Match}, text), std::string(200000, 'y'));
  const std::vector<int> elements(100000, 1);
  EXPECT_EQ(substP<int>("<1>", "<2>", {MatcherFlag::Global_Match}, elements), std::vector<int>(100000, 2));
  const MatchResultS r = searchS("x*$", {}, text);
  EXPECT_EQ(wholeMatch(r).size(), text.size());
}

// Found by fuzzing: nested named groups under a repetition, substituted
// globally over a short text. Every pass started without remembering the
// threads it tried and walked their many paths to each point again.
TEST(StressRegexp, NestedNamedGroupsSubstitutedGlobally) {
  auto read = [](const std::string& name) {
    std::ifstream in(std::string(VORN_TEST_DATA) + "/regexp/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // One byte of flags, the pattern and the template on a line each, the text.
  const std::string input = read("nested-named-groups-global.bin");
  ASSERT_GT(input.size(), 3u);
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
  const std::vector<MatcherFlag> flags{MatcherFlag::Global_Match, MatcherFlag::Multi_Line, MatcherFlag::Default_Line};
  const MatchResultS r = searchS(pattern, flags, rest);
  EXPECT_EQ(beforeMatch(r).size(), 23u);
  EXPECT_EQ(wholeMatch(r).size(), 3u);
  EXPECT_EQ(substS(pattern, templ, flags, rest), read("nested-named-groups-global.out"));
}

}  // namespace
}  // namespace vorn::regexp
