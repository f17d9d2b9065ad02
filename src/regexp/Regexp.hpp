// The front door of the regular-expression library: search results and
// their readers, the searches over texts and element lists, and the
// substitutions. Tests: tests/regexp/EngineSearchTest.cpp,
// tests/regexp/EngineSubstTest.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regexp/ExecRE.hpp"
#include "regexp/FiniteMap.hpp"
#include "regexp/MakeNFA.hpp"
#include "regexp/Matchers.hpp"

namespace vorn::regexp {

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
// Readers, for any element type (empty sequences unless JUST).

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

MatchResultS searchExtS(std::string_view expression, const std::vector<MatcherFlag>& flags,
                        const std::vector<UserMatcher<char32_t>>& matchers,
                        const std::vector<Assertion<char32_t>>& assertions, std::string_view input);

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

// Replaces the first match (every match with Global_Match) of `expression`
// by the expansion of `templ` ("${m}", "${m_before_}", "${m_after_}",
// "${name}", "\\x" for x, "\$" for a dollar sign).
std::string substS(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                   std::string_view input);
std::string substExtS(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                      const std::vector<UserMatcher<char32_t>>& matchers,
                      const std::vector<Assertion<char32_t>>& assertions, std::string_view input);

// ---------------------------------------------------------------------------
// What the searches need of the text syntax front end (module CompileRES,
// which defines it): compile an expression text with the caller's flags and
// user lists; nothing when the text does not parse as a whole. The result is
// usually compileAbstree(tree) (MakeNFA.hpp), or compileFailing(message)
// for a pattern that must fail when first searched.
std::optional<CompiledRegexp<char32_t>> compileRegexpS(std::string_view expression,
                                                       const std::vector<MatcherFlag>& flags,
                                                       const std::vector<UserMatcher<char32_t>>& matchers,
                                                       const std::vector<Assertion<char32_t>>& assertions);

// What the element-list searches need of the element-list front ends
// (modules CompileREP and CompileREPB, which define these templates; include
// their headers where searchP and friends are used).
template <class E>
std::optional<CompiledRegexp<E>> compileRegexpP(std::string_view expression, const std::vector<MatcherFlag>& flags,
                                                const std::vector<UserMatcher<E>>& matchers,
                                                const std::vector<Assertion<E>>& assertions);
template <class E>
std::optional<CompiledRegexp<E>> compileRegexpPB(std::string_view expression, const std::vector<MatcherFlag>& flags,
                                                 const std::vector<UserMatcher<E>>& matchers,
                                                 const std::vector<Assertion<E>>& assertions);

// ---------------------------------------------------------------------------
// Template expansion.

// A reference read after a dollar sign: which part of the match it names
// and the length (in bytes) of the text "{...}" it took.
struct TemplateRef {
  enum class Kind { Before, After, Whole, Sub };
  Kind kind;
  std::string name;     // for Sub
  std::size_t length;   // bytes of "{body}"
};
// Reads "{m}", "{m_before_}", "{m_after_}" or "{name}" at the start of u.
std::optional<TemplateRef> readTemplateRef(std::string_view u);

// The text expansion of a template for the match r.
std::string expandS(std::string_view templ, const MatchResultS& r);

// The element-list expansion: elements "<text>" read with readElement,
// references replaced by the parts of r, everything else ignored.
template <class E>
std::vector<E> expandP(std::string_view t, const MatchResult<E>& r) {
  std::vector<E> out;
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '$') {
      if (auto ref = readTemplateRef(t.substr(i + 1))) {
        std::vector<E> part;
        switch (ref->kind) {
          case TemplateRef::Kind::Before: part = beforeMatch(r); break;
          case TemplateRef::Kind::After: part = afterMatch(r); break;
          case TemplateRef::Kind::Whole: part = wholeMatch(r); break;
          case TemplateRef::Kind::Sub: part = subexpMatch(r, ref->name); break;
        }
        out.insert(out.end(), part.begin(), part.end());
        i += 1 + ref->length;
      } else {
        ++i;
      }
      continue;
    }
    if (t[i] == '<') {
      std::size_t j = i + 1;
      while (j < t.size() && t[j] != '>' && t[j] != '\\') ++j;
      if (j > i + 1 && j < t.size() && t[j] == '>') {
        out.push_back(readElement<E>(t.substr(i + 1, j - i - 1)));
        i = j + 1;
        continue;
      }
    }
    ++i;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Searches and substitutions over element lists.

template <class E>
MatchResult<E> searchExtP(std::string_view expression, const std::vector<UserMatcher<E>>& matchers,
                          const std::vector<Assertion<E>>& assertions, const std::vector<E>& input);
template <class E>
MatchResult<E> searchP(std::string_view expression, const std::vector<E>& input);
template <class E>
MatchResult<E> searchBasicP(std::string_view expression, const std::vector<UserMatcher<E>>& matchers,
                            const std::vector<Assertion<E>>& assertions, const std::vector<E>& input);
template <class E>
std::vector<E> substExtP(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                         const std::vector<UserMatcher<E>>& matchers, const std::vector<Assertion<E>>& assertions,
                         const std::vector<E>& input);
template <class E>
std::vector<E> substP(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                      const std::vector<E>& input);

template <class E>
MatchResult<E> searchExtP(std::string_view expression, const std::vector<UserMatcher<E>>& matchers,
                          const std::vector<Assertion<E>>& assertions, const std::vector<E>& input) {
  auto c = compileRegexpP<E>(expression, {}, matchers, assertions);
  if (!c) return MatchResult<E>::illegal();
  if (c->tooLarge) return MatchResult<E>::tooLarge();
  auto rec = execRegexp(*c, input);
  if (!rec) return MatchResult<E>::nothing();
  return MatchResult<E>::just(std::move(*rec));
}
template <class E>
MatchResult<E> searchP(std::string_view expression, const std::vector<E>& input) {
  return searchExtP<E>(expression, {}, {}, input);
}
template <class E>
MatchResult<E> searchBasicP(std::string_view expression, const std::vector<UserMatcher<E>>& matchers,
                            const std::vector<Assertion<E>>& assertions, const std::vector<E>& input) {
  auto c = compileRegexpPB<E>(expression, {}, matchers, assertions);
  if (!c) return MatchResult<E>::illegal();
  if (c->tooLarge) return MatchResult<E>::tooLarge();
  auto rec = execRegexp(*c, input);
  if (!rec) return MatchResult<E>::nothing();
  return MatchResult<E>::just(std::move(*rec));
}

namespace detail {

// The substitution passes over one input: the first match (every match
// with Global_Match) is replaced by `expand` of it, each further pass
// searching the rest after the previous non-empty match as an input of its
// own. `emit` takes the untouched stretches; false (nothing emitted) when
// the first search finds nothing. Passes go on in place in the
// input rather than in a copy of its rest, so a global substitution costs
// its searches and no more; the text before and after a match is copied
// out only for a template that names it.
template <class E, class Emit, class Expand>
bool substitute(const CompiledRegexp<E>& re, std::string_view templ, bool global, const E* data, std::size_t size,
                Emit&& emit, Expand&& expand) {
  const bool namesContext =
      templ.find("m_before_") != std::string_view::npos || templ.find("m_after_") != std::string_view::npos;
  std::vector<E> own;  // a rest that a user matcher gave in place of the input's
  for (bool first = true;; first = false) {
    std::optional<MatchSpan<E>> s = findMatch(re, data, size);
    if (!s) {
      if (first) return false;
      emit(data, size);
      return true;
    }
    emit(data, s->start);
    const bool empty = s->match.empty();
    MatchRecord<E> rec;
    rec.subexps = std::move(s->subexps);
    rec.match = std::move(s->match);
    if (namesContext) {
      rec.before.assign(data, data + s->start);
      if (s->ownRest)
        rec.after = *s->ownRest;
      else
        rec.after.assign(data + s->restOffset, data + size);
    }
    expand(MatchResult<E>::just(std::move(rec)));
    if (s->ownRest) {
      own = std::move(*s->ownRest);
      data = own.data();
      size = own.size();
    } else {
      data += s->restOffset;
      size -= s->restOffset;
    }
    if (!global || empty) {
      emit(data, size);
      return true;
    }
  }
}

inline bool hasGlobal(const std::vector<MatcherFlag>& flags) {
  for (MatcherFlag f : flags)
    if (f == MatcherFlag::Global_Match) return true;
  return false;
}

}  // namespace detail

template <class E>
std::vector<E> substExtP(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                         const std::vector<UserMatcher<E>>& matchers, const std::vector<Assertion<E>>& assertions,
                         const std::vector<E>& input) {
  auto c = compileRegexpP<E>(expression, {}, matchers, assertions);
  if (!c || c->tooLarge) return input;
  std::vector<E> out;
  const bool replaced = detail::substitute<E>(
      *c, templ, detail::hasGlobal(flags), input.data(), input.size(),
      [&](const E* p, std::size_t n) { out.insert(out.end(), p, p + n); },
      [&](const MatchResult<E>& r) {
        auto rep = expandP<E>(templ, r);
        out.insert(out.end(), rep.begin(), rep.end());
      });
  return replaced ? out : input;
}
template <class E>
std::vector<E> substP(std::string_view expression, std::string_view templ, const std::vector<MatcherFlag>& flags,
                      const std::vector<E>& input) {
  return substExtP<E>(expression, templ, flags, {}, {}, input);
}

}  // namespace vorn::regexp
