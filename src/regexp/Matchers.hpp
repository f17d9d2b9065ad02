// Element matchers, back-reference matchers, the sequencing combinator and
// the matching flags. A matcher is shown the input on both sides of the
// current point and either fails or consumes a prefix of the rest.
// Tests: tests/regexp/EngineMatchersTest.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "regexp/FiniteMap.hpp"
#include "regexp/Regexp.hpp"

namespace vorn::regexp {

// ---------------------------------------------------------------------------
// Views of the input around the current point.

// The rest: the elements from the current point to the end, input order.
// A non-owning view; the engine keeps the storage alive for a whole search.
template <class E>
class Rest {
 public:
  Rest() = default;
  Rest(const E* p, std::size_t n) : p_(p), n_(n) {}
  explicit Rest(const std::vector<E>& v) : p_(v.data()), n_(v.size()) {}
  bool empty() const { return n_ == 0; }
  std::size_t size() const { return n_; }
  const E& operator[](std::size_t i) const { return p_[i]; }
  const E& front() const { return p_[0]; }
  const E* data() const { return p_; }
  const E* begin() const { return p_; }
  const E* end() const { return p_ + n_; }
  Rest drop(std::size_t k) const { return Rest(p_ + k, n_ - k); }
  std::vector<E> toVector() const { return std::vector<E>(p_, p_ + n_); }

 private:
  const E* p_ = nullptr;
  std::size_t n_ = 0;
};

// One older piece of a consumed text: the elements p[n-1], ..., p[0] (the
// nearest first), then the pieces further back.
template <class E>
struct ConsumedChunk {
  const E* p = nullptr;                 // storage of this piece, input order
  std::size_t n = 0;                    // number of elements in it
  const ConsumedChunk* older = nullptr; // the piece before it, or null
};

// The consumed text: the elements before the current point, NEAREST FIRST
// (element 0 is the one just before the point). Held as the input order
// storage p[0..n) read backwards, followed by older pieces, so that the
// element before the point is at hand in constant time and a matcher that
// runs after another sees the extended text without copying. Non-owning.
template <class E>
class Consumed {
 public:
  Consumed() = default;
  Consumed(const E* p, std::size_t n, const ConsumedChunk<E>* older = nullptr)
      : head_{p, n, older} {}
  bool empty() const {
    for (const ConsumedChunk<E>* c = &head_; c; c = c->older)
      if (c->n) return false;
    return true;
  }
  // The element just before the point (the text must not be empty).
  const E& front() const {
    const ConsumedChunk<E>* c = &head_;
    while (c->n == 0) c = c->older;
    return c->p[c->n - 1];
  }
  std::size_t size() const {
    std::size_t s = 0;
    for (const ConsumedChunk<E>* c = &head_; c; c = c->older) s += c->n;
    return s;
  }
  // Nearest first, as the matchers see it.
  std::vector<E> toVector() const {
    std::vector<E> out;
    for (const ConsumedChunk<E>* c = &head_; c; c = c->older)
      for (std::size_t i = c->n; i-- > 0;) out.push_back(c->p[i]);
    return out;
  }
  const ConsumedChunk<E>& head() const { return head_; }

 private:
  ConsumedChunk<E> head_;
};

// What a matcher gives when it succeeds. The usual form takes the first
// `count` elements of the rest (taken from the input itself) and leaves the
// rest after them. A user matcher may instead give any matched elements and
// any new rest; those enter the result unchanged (`matched` and `rest` set).
template <class E>
struct MatchOut {
  std::size_t count = 0;                            // elements taken from the rest
  std::shared_ptr<const std::vector<E>> matched;    // set only for a user matcher's own result
  std::shared_ptr<const std::vector<E>> rest;       // its new rest (set together with matched)

  static MatchOut take(std::size_t k) { return MatchOut{k, nullptr, nullptr}; }
  bool isCustom() const { return matched != nullptr; }
  // Number of matched elements.
  std::size_t length() const { return matched ? matched->size() : count; }
};

// A matcher of one pattern element: (consumed text, rest) -> result or fail.
template <class E>
using Matcher = std::function<std::optional<MatchOut<E>>(const Consumed<E>&, const Rest<E>&)>;

// A back-reference matcher: the reference text (input order) comes first.
template <class E>
using BrefMatcher =
    std::function<std::optional<MatchOut<E>>(const std::vector<E>&, const Consumed<E>&, const Rest<E>&)>;

// A zero-width test of (consumed text, rest).
template <class E>
using Assertion = std::function<bool(const Consumed<E>&, const Rest<E>&)>;

// A caller's matcher of the rest alone: nothing, or (matched, new rest).
template <class E>
using UserMatcher = std::function<std::optional<std::pair<std::vector<E>, std::vector<E>>>(const Rest<E>&)>;

// ---------------------------------------------------------------------------
// Standard matchers.

// Any one element (a newline too).
// A matcher that takes exactly one element and decides by that element
// alone. Searches recognise it (Matcher::target) and decide it once per
// distinct element rather than once per place in the input.
template <class E>
struct OneElementMatcher {
  std::function<bool(const E&)> test;
  std::optional<MatchOut<E>> operator()(const Consumed<E>&, const Rest<E>& r) const {
    if (r.empty() || !test(r.front())) return std::nullopt;
    return MatchOut<E>::take(1);
  }
};

template <class E>
Matcher<E> matchAny() {
  return OneElementMatcher<E>{[](const E&) { return true; }};
}

// Any one character but newline.
Matcher<char32_t> matchAnyBut();

// Nothing consumed; fails on an empty rest.
template <class E>
Matcher<E> matchNull() {
  return [](const Consumed<E>&, const Rest<E>& r) -> std::optional<MatchOut<E>> {
    if (r.empty()) return std::nullopt;
    return MatchOut<E>::take(0);
  };
}

// One element satisfying p.
template <class E, class P>
Matcher<E> matchEls(P p) {
  return OneElementMatcher<E>{[p = std::move(p)](const E& x) { return static_cast<bool>(p(x)); }};
}

// Element test with the given equality, x as the first operand.
template <class E, class Eq>
bool isEl(const Eq& eq, const E& x, const E& y) { return eq(x, y); }

// The rest must begin with elements equal, one by one, to the reference.
template <class E, class Eq>
BrefMatcher<E> matchBref(Eq eq) {
  return [eq = std::move(eq)](const std::vector<E>& ref, const Consumed<E>&,
                              const Rest<E>& r) -> std::optional<MatchOut<E>> {
    if (ref.size() > r.size()) {
      // Still compare up to the first difference; the outcome is a failure.
      return std::nullopt;
    }
    for (std::size_t i = 0; i < ref.size(); ++i)
      if (!eq(ref[i], r[i])) return std::nullopt;
    return MatchOut<E>::take(ref.size());
  };
}

template <class E>
BrefMatcher<E> matchBrefEq() {
  return matchBref<E>([](const E& a, const E& b) { return a == b; });
}

// As matchBref on characters, comparing simple upper-case forms.
BrefMatcher<char32_t> matchIBref();

// Runs m1, then m2 on the consumed text extended by m1's match and the rest
// after it; fails when either fails.
template <class E>
Matcher<E> regseq(Matcher<E> m1, Matcher<E> m2);

// n >= 1 copies of m sequenced with regseq, grouped from the left, held as
// one matcher with a count rather than n nested closures.
template <class E>
Matcher<E> regseqN(Matcher<E> m, long long n);

// A caller's matcher, given the rest only; its result is used unchanged.
template <class E>
Matcher<E> wrapMatcher(UserMatcher<E> u) {
  return [u = std::move(u)](const Consumed<E>&, const Rest<E>& r) -> std::optional<MatchOut<E>> {
    auto res = u(r);
    if (!res) return std::nullopt;
    MatchOut<E> out;
    out.matched = std::make_shared<const std::vector<E>>(std::move(res->first));
    out.rest = std::make_shared<const std::vector<E>>(std::move(res->second));
    return out;
  };
}

// A zero-width matcher of an assertion; succeeds at the end of input too.
template <class E>
Matcher<E> doAssert(Assertion<E> a) {
  return [a = std::move(a)](const Consumed<E>& c, const Rest<E>& r) -> std::optional<MatchOut<E>> {
    if (!a(c, r)) return std::nullopt;
    return MatchOut<E>::take(0);
  };
}

// Letters, digits, "_" and "'".
bool isWordChar(char32_t c);

// ---------------------------------------------------------------------------
// Matching flags and parser settings.

// MatcherFlag is declared with the searches, in Regexp.hpp.

// The parser's settings: ("case", flag) then ("line", flag).
using ParserSettings = FiniteMap<std::string, MatcherFlag>;

ParserSettings initFlags(const std::vector<MatcherFlag>& flags);

// Text form: the flag's name; a list as "[A,B]".
std::string showFlag(MatcherFlag f);
std::string showFlags(const std::vector<MatcherFlag>& flags);
// Reading: optional white space, then the name as a whole word, optionally
// inside pairs of parentheses; anything else reads as no flag.
std::optional<MatcherFlag> readFlag(std::string_view text);
std::optional<std::vector<MatcherFlag>> readFlags(std::string_view text);

// ---------------------------------------------------------------------------
// Reading an element of an element-list expression from its text. Integer
// and character types are provided; other element types specialise
// ElementReader. A text that does not read ends the run.
template <class E>
struct ElementReader;

template <class E>
E readElement(std::string_view text) { return ElementReader<E>::read(text); }

// ---------------------------------------------------------------------------
// Definitions of the sequencing templates.

namespace detail {

// The consumed text and rest after a match `out` taken at (c, r). `chunk`
// receives the old head when the new text cannot extend it in place, and
// must outlive the returned view.
template <class E>
std::pair<Consumed<E>, Rest<E>> advance(const Consumed<E>& c, const Rest<E>& r, const MatchOut<E>& out,
                                        ConsumedChunk<E>& chunk) {
  const ConsumedChunk<E>& h = c.head();
  if (!out.isCustom()) {
    if (h.p + h.n == r.data() || h.n == 0) {
      if (h.n == 0) return {Consumed<E>(r.data(), out.count, h.older), r.drop(out.count)};
      return {Consumed<E>(h.p, h.n + out.count, h.older), r.drop(out.count)};
    }
    chunk = h;
    return {Consumed<E>(r.data(), out.count, &chunk), r.drop(out.count)};
  }
  chunk = h;
  return {Consumed<E>(out.matched->data(), out.matched->size(), &chunk), Rest<E>(*out.rest)};
}

// The elements a result matched at rest r, input order.
template <class E>
std::vector<E> matchedElements(const Rest<E>& r, const MatchOut<E>& out) {
  if (out.isCustom()) return *out.matched;
  return std::vector<E>(r.data(), r.data() + out.count);
}

}  // namespace detail

template <class E>
Matcher<E> regseq(Matcher<E> m1, Matcher<E> m2) {
  return [m1 = std::move(m1), m2 = std::move(m2)](const Consumed<E>& c,
                                                  const Rest<E>& r) -> std::optional<MatchOut<E>> {
    auto o1 = m1(c, r);
    if (!o1) return std::nullopt;
    ConsumedChunk<E> chunk;
    auto [c1, r1] = detail::advance(c, r, *o1, chunk);
    auto o2 = m2(c1, r1);
    if (!o2) return std::nullopt;
    if (!o1->isCustom() && !o2->isCustom()) return MatchOut<E>::take(o1->count + o2->count);
    auto all = detail::matchedElements(r, *o1);
    auto second = detail::matchedElements(r1, *o2);
    all.insert(all.end(), second.begin(), second.end());
    MatchOut<E> out;
    out.matched = std::make_shared<const std::vector<E>>(std::move(all));
    out.rest = o2->isCustom() ? o2->rest : std::make_shared<const std::vector<E>>(r1.drop(o2->count).toVector());
    return out;
  };
}

template <class E>
Matcher<E> regseqN(Matcher<E> m, long long n) {
  if (n == 1) return m;
  return [m = std::move(m), n](const Consumed<E>& c, const Rest<E>& r) -> std::optional<MatchOut<E>> {
    // Usual case: every copy takes elements of the input itself.
    Consumed<E> cur = c;
    Rest<E> rest = r;
    std::size_t total = 0;
    ConsumedChunk<E> chunk;
    long long i = 0;
    for (; i < n; ++i) {
      auto o = m(cur, rest);
      if (!o) return std::nullopt;
      if (o->isCustom()) break;
      if (o->count == 0) return MatchOut<E>::take(total);  // every further copy matches the same nothing
      // Only the first copy can need `chunk`: later ones extend in place.
      auto [c1, r1] = detail::advance(cur, rest, *o, chunk);
      cur = c1;
      rest = r1;
      total += o->count;
    }
    if (i == n) return MatchOut<E>::take(total);
    // A user matcher took over: continue on owned copies.
    std::vector<E> matched(r.data(), r.data() + total);
    std::vector<std::shared_ptr<const std::vector<E>>> keep;
    std::vector<std::unique_ptr<ConsumedChunk<E>>> chunks;
    std::shared_ptr<const std::vector<E>> restBuf;
    for (; i < n; ++i) {
      auto o = m(cur, rest);
      if (!o) return std::nullopt;
      auto els = detail::matchedElements(rest, *o);
      matched.insert(matched.end(), els.begin(), els.end());
      chunks.push_back(std::make_unique<ConsumedChunk<E>>());
      auto [c1, r1] = detail::advance(cur, rest, *o, *chunks.back());
      if (o->isCustom()) {
        keep.push_back(o->matched);
        keep.push_back(o->rest);
      }
      cur = c1;
      rest = r1;
    }
    MatchOut<E> out;
    out.matched = std::make_shared<const std::vector<E>>(std::move(matched));
    out.rest = std::make_shared<const std::vector<E>>(rest.toVector());
    return out;
  };
}

// Integers read as decimal numbers with an optional sign and blanks around.
namespace detail {
long long readInteger(std::string_view text);
}
template <class E>
  requires std::is_integral_v<E>
struct ElementReader<E> {
  static E read(std::string_view text) { return static_cast<E>(detail::readInteger(text)); }
};

// A text element reads as itself.
template <>
struct ElementReader<std::string> {
  static std::string read(std::string_view text) { return std::string(text); }
};

}  // namespace vorn::regexp
