// Result readers over texts and template expansion. The searches that
// compile pattern texts are in RegexpText.cpp.
// Tests: tests/regexp/EngineSearchTest.cpp, tests/regexp/EngineSubstTest.cpp.
#include "regexp/Regexp.hpp"

#include "platform/Text.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {

namespace {
// Re-encodes decoded code points as UTF-8, reserving one byte per code point as a starting size.
std::string utf8(const std::vector<char32_t>& v) {
  std::string out;
  out.reserve(v.size());
  for (char32_t c : v) text::appendUtf8(out, c);
  return out;
}
}  // namespace

// Each text reader calls the element template and encodes its result, so a result that is not JUST
// gives an empty string.
std::string wholeMatch(const MatchResultS& r) { return utf8(wholeMatch<char32_t>(r)); }
std::string beforeMatch(const MatchResultS& r) { return utf8(beforeMatch<char32_t>(r)); }
std::string afterMatch(const MatchResultS& r) { return utf8(afterMatch<char32_t>(r)); }
FiniteMap<std::string, std::string> allSubexps(const MatchResultS& r) {
  FiniteMap<std::string, std::string> out;
  // Keys keep the template map's order; only the values are re-encoded.
  for (const auto& [k, v] : allSubexps<char32_t>(r)) out.emplace_back(k, utf8(v));
  return out;
}
std::string subexpMatch(const MatchResultS& r, std::string_view name) {
  return utf8(subexpMatch<char32_t>(r, name));
}

// Accepts "{", one or more word characters, then "}"; for example "{m}x" gives Whole with length
// 3, while "{}" or "{a" gives nothing.
std::optional<TemplateRef> readTemplateRef(std::string_view u) {
  if (u.empty() || u[0] != '{') return std::nullopt;
  std::size_t j = 1;
  while (j < u.size()) {
    const auto d = text::decodeAt(u, j);
    if (!isWordChar(d.cp)) break;
    j += d.len;
  }
  // j == 1 means the body is empty, and j past the end means no closing brace was found.
  if (j == 1 || j >= u.size() || u[j] != '}') return std::nullopt;
  const std::string_view body = u.substr(1, j - 1);
  TemplateRef ref{TemplateRef::Kind::Sub, {}, j + 1};
  if (body == "m_before_") ref.kind = TemplateRef::Kind::Before;
  else if (body == "m_after_") ref.kind = TemplateRef::Kind::After;
  else if (body == "m") ref.kind = TemplateRef::Kind::Whole;
  else ref.name = std::string(body);
  return ref;
}

std::string expandS(std::string_view t, const MatchResultS& r) {
  std::string out;
  std::size_t i = 0;
  while (i < t.size()) {
    const char ch = t[i];
    // A backslash before a newline, or at the very end, is not an escape and is copied as written
    // by the last branch.
    if (ch == '\\' && i + 1 < t.size() && t[i + 1] != '\n') {
      const auto d = text::decodeAt(t, i + 1);
      text::appendUtf8(out, d.cp);
      i += 1 + d.len;
    } else if (ch == '$') {
      if (auto ref = readTemplateRef(t.substr(i + 1))) {
        switch (ref->kind) {
          case TemplateRef::Kind::Before: out += beforeMatch(r); break;
          case TemplateRef::Kind::After: out += afterMatch(r); break;
          case TemplateRef::Kind::Whole: out += wholeMatch(r); break;
          case TemplateRef::Kind::Sub: out += subexpMatch(r, ref->name); break;
        }
        // Skips the dollar sign and the braced reference, for example 4 bytes for "${m}".
        i += 1 + ref->length;
      } else {
        ++i;  // a lone dollar sign is dropped
      }
    } else {
      // All other text is copied one code point at a time.
      const auto d = text::decodeAt(t, i);
      text::appendUtf8(out, d.cp);
      i += d.len;
    }
  }
  return out;
}

}  // namespace vorn::regexp
