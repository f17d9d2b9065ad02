// The engine side of the regular-expression library: the searches over
// texts with user matchers and assertions, the searches and substitutions
// over element lists, template expansion, and the compile entries the
// dialect front ends define. For the engine's own front ends and its tests;
// callers on texts include Regexp.hpp alone.
// Tests: tests/regexp/EngineElementListTest.cpp, tests/regexp/EngineSubstTest.cpp.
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
#include "regexp/Regexp.hpp"

namespace vorn::regexp {

// searchS and substS with the caller's own matchers and assertions.
MatchResultS searchExtS(std::string_view expression, const std::vector<MatcherFlag>& flags,
                        const std::vector<UserMatcher<char32_t>>& matchers,
                        const std::vector<Assertion<char32_t>>& assertions, std::string_view input);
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

// The search of an expression compiled by either syntax: none when it did
// not compile, or was too large to search.
template <class E, class Compiled>
MatchResult<E> searchCompiled(const Compiled& c, const std::vector<E>& input) {
  if (!c) return MatchResult<E>::illegal();
  if (c->tooLarge) return MatchResult<E>::tooLarge();
  auto rec = execRegexp(*c, input);
  if (!rec) return MatchResult<E>::nothing();
  return MatchResult<E>::just(std::move(*rec));
}
template <class E>
MatchResult<E> searchExtP(std::string_view expression, const std::vector<UserMatcher<E>>& matchers,
                          const std::vector<Assertion<E>>& assertions, const std::vector<E>& input) {
  return searchCompiled(compileRegexpP<E>(expression, {}, matchers, assertions), input);
}
template <class E>
MatchResult<E> searchP(std::string_view expression, const std::vector<E>& input) {
  return searchExtP<E>(expression, {}, {}, input);
}
template <class E>
MatchResult<E> searchBasicP(std::string_view expression, const std::vector<UserMatcher<E>>& matchers,
                            const std::vector<Assertion<E>>& assertions, const std::vector<E>& input) {
  return searchCompiled(compileRegexpPB<E>(expression, {}, matchers, assertions), input);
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
