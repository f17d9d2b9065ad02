// Patterns whose meaning is exponential for a backtracking engine, searched
// over texts they almost match: each search must come back (finding nothing,
// or the match), never hang or exhaust the stack.
#include <gtest/gtest.h>

#include <string>

#include "platform/FatalError.hpp"
#include "regexp/Regexp.hpp"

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

TEST(StressRegexp, LongTextAndGlobalSubstitution) {
  const std::string text(2000, 'x');
  EXPECT_EQ(substS("x", "y", {MatcherFlag::Global_Match}, text), std::string(2000, 'y'));
  const MatchResultS r = searchS("x*$", {}, text);
  EXPECT_EQ(wholeMatch(r).size(), text.size());
}

}  // namespace
}  // namespace vorn::regexp
