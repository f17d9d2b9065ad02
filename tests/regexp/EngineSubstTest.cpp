// Substitution with templates over texts.
#include <gtest/gtest.h>

#include "regexp/RegexpEngine.hpp"

using namespace vorn::regexp;
using F = MatcherFlag;

// Each case runs substS over the input. Without Global_Match only the first match is replaced, so
// "b" to "x" over "abcb" gives "axcb"; with it the result is "axcx". A pattern that does not
// parse, such as "(", leaves the input unchanged. In templates, "$x" gives "x", "${x-y}" gives
// "{x-y}", "\\q" gives "q", and a trailing backslash stays as it is.
TEST(EngineSubst, FirstAndEveryMatch) {
  struct Case {
    const char* pattern;
    const char* templ;
    std::vector<F> flags;
    const char* input;
    const char* expected;
  } cases[] = {
      {"b", "x", {}, "abcb", "axcb"},
      {"b", "x", {F::Global_Match}, "abcb", "axcx"},
      {"b*", "x", {F::Global_Match}, "abc", "xabc"},
      {"^a", "x", {F::Global_Match}, "aab", "xxb"},
      {"(", "x", {}, "abc", "abc"},
      {"z", "x", {F::Global_Match}, "abc", "abc"},
      {"b", "[${m}]", {}, "abc", "a[b]c"},
      {"b", "${m_before_}${m_after_}", {}, "abc", "aacc"},
      {"b", "\\$\\\\", {}, "abc", "a$\\c"},
      {"b", "$x", {}, "abc", "axc"},
      {"b", "${x-y}", {}, "abc", "a{x-y}c"},
      {"b", "${n}", {}, "abc", "ac"},
      {"b", "plain", {}, "abc", "aplainc"},
      {"b", "end\\", {}, "abc", "aend\\c"},
      {"b", "\\q", {}, "abc", "aqc"},
      {"\\\\ el@(.)|\\$", "<${el}>", {F::Global_Match}, "a\\bc$d", "a<b>c<>d"},
      {"B", "x", {F::Case_Insensitive}, "abc", "axc"},
      {" mm@(b)", "${mm}${m}", {}, "abc", "abbc"},
  };
  // The streamed pattern and template name the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(substS(c.pattern, c.templ, c.flags, c.input), c.expected) << c.pattern << " / " << c.templ;
}

TEST(EngineSubst, TemplateReferences) {
  // An empty name, a name containing '-', and an unclosed brace give no reference.
  EXPECT_FALSE(readTemplateRef("{}"));
  EXPECT_FALSE(readTemplateRef("{a-b}"));
  EXPECT_FALSE(readTemplateRef("{ab"));
  // "m_before_" is the Before kind only when it is the whole name; with more text it is a plain
  // Sub reference.
  EXPECT_EQ(readTemplateRef("{m_before_}x")->kind, TemplateRef::Kind::Before);
  EXPECT_EQ(readTemplateRef("{m_before_x}")->kind, TemplateRef::Kind::Sub);
  // The length counts both braces, so "{m}" is 3.
  EXPECT_EQ(readTemplateRef("{m}")->length, 3u);
}

TEST(EngineSubst, LongGlobalSubstitutionIsFlat) {
  // Replaces each of 2000 adjacent one-character matches, expecting exactly 2000 'b's back.
  std::string in(2000, 'a');
  EXPECT_EQ(substS("a", "b", {F::Global_Match}, in), std::string(2000, 'b'));
}
