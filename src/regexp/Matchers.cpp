// Character matchers, word characters, the matching flags and element
// reading. Tests: tests/regexp/EngineMatchersTest.cpp.
#include "regexp/Matchers.hpp"

#include <cctype>
#include <charconv>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"

namespace vorn::regexp {

// Wrapped as a OneElementMatcher, so searches can decide it once per distinct character; only
// U'\n' is rejected.
Matcher<char32_t> matchAnyBut() {
  return OneElementMatcher<char32_t>{[](char32_t c) { return c != U'\n'; }};
}

// Both the reference character and the input character go through text::toUpper, so a reference
// "a" matches an input "A" and the reverse.
BrefMatcher<char32_t> matchIBref() {
  return matchBref<char32_t>([](char32_t x, char32_t y) { return text::toUpper(x) == text::toUpper(y); });
}

// The apostrophe counts as a word character along with letters, digits and underscore.
bool isWordChar(char32_t c) { return text::isAlphaNum(c) || c == U'_' || c == U'\''; }

ParserSettings initFlags(const std::vector<MatcherFlag>& flags) {
  auto has = [&](MatcherFlag f) {
    for (MatcherFlag g : flags)
      if (g == f) return true;
    return false;
  };
  // The order of the flags in the list does not matter. Case_Insensitive wins whenever it is
  // present; otherwise the setting is Case_Sensitive.
  const MatcherFlag cse = has(MatcherFlag::Case_Insensitive) ? MatcherFlag::Case_Insensitive : MatcherFlag::Case_Sensitive;
  // Multi_Line outranks Single_Line, so [Single_Line, Multi_Line] gives "line" Multi_Line.
  // Global_Match affects neither setting.
  const MatcherFlag line = has(MatcherFlag::Multi_Line)    ? MatcherFlag::Multi_Line
                           : has(MatcherFlag::Single_Line) ? MatcherFlag::Single_Line
                                                           : MatcherFlag::Default_Line;
  return ParserSettings{{"case", cse}, {"line", line}};
}

namespace {
// The same table drives both showFlag and flagAt, so every name shown reads back as the same flag.
constexpr std::pair<MatcherFlag, const char*> kFlagNames[] = {
    {MatcherFlag::Global_Match, "Global_Match"},       {MatcherFlag::Case_Insensitive, "Case_Insensitive"},
    {MatcherFlag::Case_Sensitive, "Case_Sensitive"},   {MatcherFlag::Single_Line, "Single_Line"},
    {MatcherFlag::Multi_Line, "Multi_Line"},           {MatcherFlag::Default_Line, "Default_Line"},
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Casting to unsigned char keeps std::isalnum defined for bytes above 127.
bool wordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\''; }
void skipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && blank(s[i])) ++i;
}

// Reads a flag at i (blanks first, parentheses allowed); advances i.
std::optional<MatcherFlag> flagAt(std::string_view s, std::size_t& i) {
  skipBlanks(s, i);
  // The recursion allows nested parentheses such as "( (Multi_Line) )". i moves past the closing
  // parenthesis only when the whole group reads.
  if (i < s.size() && s[i] == '(') {
    std::size_t j = i + 1;
    auto f = flagAt(s, j);
    if (!f) return std::nullopt;
    skipBlanks(s, j);
    if (j >= s.size() || s[j] != ')') return std::nullopt;
    i = j + 1;
    return f;
  }
  std::size_t j = i;
  while (j < s.size() && wordByte(s[j])) ++j;
  // The word is the whole run of word bytes, so "Multi_LineX" matches no name rather than its
  // prefix. An empty run matches nothing.
  const std::string_view word = s.substr(i, j - i);
  for (const auto& [f, name] : kFlagNames)
    if (word == name) {
      i = j;
      return f;
    }
  return std::nullopt;
}
}  // namespace

std::string showFlag(MatcherFlag f) {
  for (const auto& [g, name] : kFlagNames)
    if (g == f) return name;
  // A flag missing from kFlagNames shows as an empty string.
  return {};
}

std::string showFlags(const std::vector<MatcherFlag>& flags) {
  std::string out = "[";
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (i) out += ',';
    out += showFlag(flags[i]);
  }
  return out + "]";
}

std::optional<MatcherFlag> readFlag(std::string_view text) {
  std::size_t i = 0;
  auto f = flagAt(text, i);
  if (!f) return std::nullopt;
  skipBlanks(text, i);
  // Trailing text after the flag rejects the whole input, e.g. "Multi_Line x".
  if (i != text.size()) return std::nullopt;
  return f;
}

std::optional<std::vector<MatcherFlag>> readFlags(std::string_view text) {
  std::size_t i = 0;
  skipBlanks(text, i);
  if (i >= text.size() || text[i] != '[') return std::nullopt;
  ++i;
  std::vector<MatcherFlag> out;
  skipBlanks(text, i);
  // "[]" and "[ ]" both give an empty list. "[Multi_Line,]" fails because flagAt finds an empty
  // word before "]".
  if (i < text.size() && text[i] == ']') {
    ++i;
  } else {
    while (true) {
      auto f = flagAt(text, i);
      if (!f) return std::nullopt;
      out.push_back(*f);
      skipBlanks(text, i);
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == ']') {
        ++i;
        break;
      }
      return std::nullopt;
    }
  }
  skipBlanks(text, i);
  if (i != text.size()) return std::nullopt;
  return out;
}

namespace detail {
long long readInteger(std::string_view text) {
  std::size_t i = 0;
  skipBlanks(text, i);
  std::size_t j = text.size();
  while (j > i && blank(text[j - 1])) --j;
  std::string_view body = text.substr(i, j - i);
  long long v = 0;
  // The trimmed body must parse completely. " -42 " gives -42, while "12a" stops before "a" and an
  // out-of-range value sets ec, so both end in FatalError.
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (body.empty() || ec != std::errc() || p != body.data() + body.size())
    throw FatalError("element does not read: " + std::string(text));
  return v;
}
}  // namespace detail

}  // namespace vorn::regexp
