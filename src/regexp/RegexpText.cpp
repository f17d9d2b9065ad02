// The searches and substitutions over texts, which compile pattern texts
// with the text-syntax front end (kept apart so that the engine links
// without it). Tests: tests/regexp/EngineSearchTest.cpp.
#include "regexp/Regexp.hpp"

#include <string>
#include <unordered_map>

#include "platform/Text.hpp"
#include "regexp/RegexpEngine.hpp"

namespace vorn::regexp {

namespace {

// Lexers search with a handful of fixed patterns on every token, so
// compiled patterns are kept per thread, keyed by flags and pattern text.
// The compiled parts are computed on first use and a failure among them is
// raised again at every use, so reuse changes nothing observable.
const std::optional<CompiledRegexp<char32_t>>& cachedCompile(std::string_view expression,
                                                             const std::vector<MatcherFlag>& flags) {
  thread_local std::unordered_map<std::string, std::optional<CompiledRegexp<char32_t>>> cache;
  std::string key;
  key.reserve(expression.size() + flags.size() + 1);
  for (MatcherFlag f : flags) key += static_cast<char>('0' + static_cast<int>(f));
  key += '|';
  key += expression;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= 512) cache.clear();
  auto compiled = compileRegexpS(expression, flags, {}, {});
  return cache.emplace(std::move(key), std::move(compiled)).first->second;
}

MatchResultS run(const std::optional<CompiledRegexp<char32_t>>& c, std::string_view input) {
  if (!c) return MatchResultS::illegal();
  if (c->tooLarge) return MatchResultS::tooLarge();
  const std::u32string in = text::decode(input);
  auto rec = execRegexp(*c, in.data(), in.size());
  if (!rec) return MatchResultS::nothing();
  return MatchResultS::just(std::move(*rec));
}

}  // namespace

MatchResultS searchS(std::string_view expression, const std::vector<MatcherFlag>& flags, std::string_view input) {
  return run(cachedCompile(expression, flags), input);
}

MatchResultS searchExtS(std::string_view expression, const std::vector<MatcherFlag>& flags,
                        const std::vector<UserMatcher<char32_t>>& matchers,
                        const std::vector<Assertion<char32_t>>& assertions, std::string_view input) {
  if (matchers.empty() && assertions.empty()) return searchS(expression, flags, input);
  return run(compileRegexpS(expression, flags, matchers, assertions), input);
}

std::optional<MatchAt> searchAtS(std::string_view expression, std::u32string_view input) {
  const std::optional<CompiledRegexp<char32_t>>& c = cachedCompile(expression, {});
  if (!c || c->tooLarge) return std::nullopt;
  std::optional<MatchSpan<char32_t>> span = findMatch(*c, input.data(), input.size());
  if (!span) return std::nullopt;
  return MatchAt{span->start, span->match.size()};
}

namespace {

// matchesWholeS over decoded elements; `exact()` tells whether they are
// written back to the bytes they were read from, asked only for a whole
// match. (Nonempty bytes never decode to no elements.)
template <class Exact>
std::optional<bool> matchesWholeIn(std::string_view expression, std::u32string_view input, Exact&& exact) {
  const std::optional<CompiledRegexp<char32_t>>& c = cachedCompile(expression, {});
  if (!c) return input.empty();
  if (c->tooLarge) return std::nullopt;
  const bool counted = c->intervals->get() > 0;
  std::optional<MatchSpan<char32_t>> span = findMatch(*c, input.data(), input.size(), std::nullopt, !counted);
  // The matched text, written back as UTF-8, must be the input byte for
  // byte (a stray byte read as a character is written back otherwise).
  if (!span) return input.empty();  // no match: the empty text against the input
  return span->start == 0 && span->match.size() == input.size() && exact();
}

}  // namespace

std::optional<bool> matchesWholeS(std::string_view expression, std::string_view input) {
  const std::u32string in = text::decode(input);
  return matchesWholeIn(expression, in, [&] { return text::encode(in) == input; });
}

std::optional<bool> matchesWholeDecodedS(std::string_view expression, std::u32string_view input, bool exact) {
  return matchesWholeIn(expression, input, [exact] { return exact; });
}

std::string substExtS(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                      const std::vector<UserMatcher<char32_t>>& matchers,
                      const std::vector<Assertion<char32_t>>& assertions, std::string_view input) {
  std::optional<CompiledRegexp<char32_t>> own;
  const std::optional<CompiledRegexp<char32_t>>* c = &own;
  if (matchers.empty() && assertions.empty())
    c = &cachedCompile(expression, flags);
  else
    own = compileRegexpS(expression, flags, matchers, assertions);
  if (!*c || (*c)->tooLarge) return std::string(input);
  const std::u32string in = text::decode(input);
  std::string out;
  out.reserve(input.size());
  // Without a match the text comes back byte for byte.
  const bool replaced = detail::substitute<char32_t>(
      **c, templ, detail::hasGlobal(flags), in.data(), in.size(),
      [&](const char32_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) text::appendUtf8(out, p[i]);
      },
      [&](const MatchResultS& r) { out += expandS(templ, r); });
  return replaced ? out : std::string(input);
}

std::string substS(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                   std::string_view input) {
  return substExtS(expression, templ, flags, {}, {}, input);
}

}  // namespace vorn::regexp
