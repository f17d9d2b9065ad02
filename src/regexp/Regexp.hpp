// The front door of the regular-expression library: search results and
// their readers, and the searches, whole-text matches and substitutions
// over texts. It includes nothing of the engine (automaton, compiler,
// matchers), so callers outside this folder include this header alone; the
// searches with user matchers and assertions, over element lists, and the
// compile entries are in RegexpEngine.hpp, for the engine and its tests.
// Tests: tests/regexp/EngineSearchTest.cpp, tests/regexp/EngineSubstTest.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regexp/FiniteMap.hpp"

namespace vorn::regexp {

// Matching flags.
enum class MatcherFlag {
  Global_Match,      // substitutions replace every match
  Case_Insensitive,  // letters match in either case
  Case_Sensitive,    // letters match as written (default)
  Single_Line,       // "." matches newline too
  Multi_Line,        // "^" and "$" test line starts and ends
  Default_Line,      // neither
};

// The most set elements and actions an automaton may hold (next lists,
// action sets, and the work of gathering them): beyond it a search would
// spend about this much work on every character of its input.
inline constexpr std::size_t kMaxAutomatonSize = 50000;

// One match: sub-expression texts (names in order of first recording), the
// input before the match, the match, and the input after it.
template <class E>
struct MatchRecord {
  FiniteMap<std::string, std::vector<E>> subexps;  // name -> matched elements
  std::vector<E> before;                           // skipped before the match
  std::vector<E> match;                            // the match itself
  std::vector<E> after;                            // the input after it
};

// Outcome of a search.
template <class E>
class MatchResult {
 public:
  enum class Kind {
    ILLEGAL,  // the expression did not parse
    NOTHING,  // it parsed and matched nowhere
    JUST,     // it matched: record()
  };
  static MatchResult illegal() { return MatchResult(Kind::ILLEGAL, std::nullopt); }
  // ILLEGAL for an expression that parses but whose automaton would pass
  // kMaxAutomatonSize.
  static MatchResult tooLarge() {
    MatchResult r(Kind::ILLEGAL, std::nullopt);
    r.tooLarge_ = true;
    return r;
  }
  static MatchResult nothing() { return MatchResult(Kind::NOTHING, std::nullopt); }
  static MatchResult just(MatchRecord<E> r) { return MatchResult(Kind::JUST, std::move(r)); }

  Kind kind() const { return kind_; }
  // The record of a JUST result (only then).
  const MatchRecord<E>& record() const { return *record_; }
  bool isTooLarge() const { return tooLarge_; }

 private:
  MatchResult(Kind k, std::optional<MatchRecord<E>> r) : kind_(k), record_(std::move(r)) {}
  Kind kind_;
  std::optional<MatchRecord<E>> record_;
  bool tooLarge_ = false;
};

template <class E> MatchResult<E> JUST(MatchRecord<E> r) { return MatchResult<E>::just(std::move(r)); }

using MatchResultS = MatchResult<char32_t>;

// ---------------------------------------------------------------------------
// Readers, for any element type (empty sequences unless JUST). The system
// reads texts through the text readers below; numSubexps, matchedSubexp,
// legalRegexp, matchedAny and tooLargeRegexp only serve tests.

template <class E> std::vector<E> wholeMatch(const MatchResult<E>& r) {
  return r.kind() == MatchResult<E>::Kind::JUST ? r.record().match : std::vector<E>{};
}
template <class E> std::vector<E> beforeMatch(const MatchResult<E>& r) {
  return r.kind() == MatchResult<E>::Kind::JUST ? r.record().before : std::vector<E>{};
}
template <class E> std::vector<E> afterMatch(const MatchResult<E>& r) {
  return r.kind() == MatchResult<E>::Kind::JUST ? r.record().after : std::vector<E>{};
}
template <class E> FiniteMap<std::string, std::vector<E>> allSubexps(const MatchResult<E>& r) {
  return r.kind() == MatchResult<E>::Kind::JUST ? r.record().subexps : FiniteMap<std::string, std::vector<E>>{};
}
template <class E> std::size_t numSubexps(const MatchResult<E>& r) {
  return r.kind() == MatchResult<E>::Kind::JUST ? r.record().subexps.size() : 0;
}
template <class E> std::vector<E> subexpMatch(const MatchResult<E>& r, std::string_view name) {
  if (r.kind() != MatchResult<E>::Kind::JUST) return {};
  const auto* v = findFM(r.record().subexps, name);
  return v ? *v : std::vector<E>{};
}
template <class E> bool matchedSubexp(const MatchResult<E>& r, std::string_view name) {
  return r.kind() == MatchResult<E>::Kind::JUST && findFM(r.record().subexps, name) != nullptr;
}
template <class E> bool legalRegexp(const MatchResult<E>& r) { return r.kind() != MatchResult<E>::Kind::ILLEGAL; }
template <class E> bool matchedAny(const MatchResult<E>& r) { return r.kind() == MatchResult<E>::Kind::JUST; }
// True for an ILLEGAL result whose expression parsed but was refused for
// the size of its automaton (see kMaxAutomatonSize).
template <class E> bool tooLargeRegexp(const MatchResult<E>& r) { return r.isTooLarge(); }

// Text readers: the same, as UTF-8 texts.
std::string wholeMatch(const MatchResultS& r);
std::string beforeMatch(const MatchResultS& r);
std::string afterMatch(const MatchResultS& r);
FiniteMap<std::string, std::string> allSubexps(const MatchResultS& r);
std::string subexpMatch(const MatchResultS& r, std::string_view name);

// ---------------------------------------------------------------------------
// Searches over texts (UTF-8; elements are code points).

// Compiles `expression` in the text dialect with `flags` and searches
// `input`: ILLEGAL when it does not parse, NOTHING without a match, else
// JUST. A compiled pattern may be reused across calls (nothing observable
// changes: a deferred failure such as "Invalid interval in Regular
// Expression" still ends the run at each search with that pattern).
MatchResultS searchS(std::string_view expression, const std::vector<MatcherFlag>& flags, std::string_view input);

// Where searchS(expression, {}, text) matches when `input` is the decoded
// text: the elements before the match and the match's length; nothing when
// the expression does not parse or finds nothing. For lexers that take token
// after token off one text: they decode it once and search its rest by
// offset, instead of decoding the rest again for every token.
struct MatchAt {
  std::size_t start = 0;   // elements skipped before the match
  std::size_t length = 0;  // elements matched
};
std::optional<MatchAt> searchAtS(std::string_view expression, std::u32string_view input);

// Whether wholeMatch(searchS(expression, {}, input)) is the whole input,
// searching only as far as the answer needs: a match that begins after
// the start of the input cannot be all of it, so later starts are tried
// only for an expression with counted repetitions (whose bookkeeping can
// end the run there). An expression that does not parse gives the answer
// for an empty match; one refused as too large gives nothing.
std::optional<bool> matchesWholeS(std::string_view expression, std::string_view input);
// The same over a text already decoded: `input` its elements, `exact` whether
// they are written back as UTF-8 to the very bytes they were read from (a
// stray byte read as a character is not). For callers that keep the decoded
// text of many overlapping texts.
std::optional<bool> matchesWholeDecodedS(std::string_view expression, std::u32string_view input, bool exact);

// Replaces the first match (every match with Global_Match) of `expression`
// by the expansion of `templ` ("${m}", "${m_before_}", "${m_after_}",
// "${name}", "\\x" for x, "\$" for a dollar sign).
std::string substS(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                   std::string_view input);

}  // namespace vorn::regexp
