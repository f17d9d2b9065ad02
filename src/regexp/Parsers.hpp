// Parser combinators of the regular-expression front ends: committed choice,
// sequences, greedy repetition, lookahead, token parsers, decimal numbers and
// the parser settings. Covered by tests/regexp/SyntaxParsersTest.cpp.
//
// A parser is any callable `p(env, st)` that returns a Result: no value
// (failure) or exactly one (value, state after the parser). Every combinator
// keeps at most one result, so the result lists of the grammar are optional
// single results. Choice and repetition are committed: once an alternative or
// an application has succeeded it is never given back, whatever fails later.
//
// `env` carries the user matcher list and the user assertion list (members
// `matchers` and `assertions`) and whatever else a grammar wants to share
// during one parse; the combinators pass it on unchanged. `st` is a
// ParserState: the settings and the rest of the input, a value that no parser
// changes in place.
//
// Combinators are templates that return lambdas, so a grammar made of them is
// inlined; recursion between productions goes through the type-erased
// `Parser` (a std::function).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/FatalError.hpp"
#include "regexp/AbsTreeDefs.hpp"

namespace vorn::regexp {

// ---------------------------------------------------------------------------
// Settings

// An ordered list of (setting name, value) entries. A name occurs at most once
// once the list has been built with listToFM from a list without repeats;
// lookups take the first entry with an equal name (exact text comparison).
// Names are borrowed: they must outlive the parse (the grammars use literals).
template <class Flag>
class SettingsList {
 public:
  using Entry = std::pair<std::string_view, Flag>;

  SettingsList() = default;

  // The map made of the list itself: entries in the given order, nothing
  // sorted, merged or removed.
  static SettingsList listToFM(std::initializer_list<Entry> entries) {
    SettingsList s;
    for (const auto& e : entries) s.push(e);
    return s;
  }
  static SettingsList listToFM(std::span<const Entry> entries) {
    SettingsList s;
    for (const auto& e : entries) s.push(e);
    return s;
  }

  // The value of the first entry named `name`, or nullptr.
  const Flag* lookup(std::string_view name) const {
    for (std::size_t i = 0; i < size_; ++i)
      if (entries_[i].first == name) return &entries_[i].second;
    return nullptr;
  }

  // A copy in which the first entry named `name` holds `value` (in its own
  // place), or with (name, value) appended when no entry has the name.
  SettingsList updated(std::string_view name, Flag value) const {
    SettingsList s = *this;
    for (std::size_t i = 0; i < s.size_; ++i) {
      if (s.entries_[i].first == name) {
        s.entries_[i].second = value;
        return s;
      }
    }
    s.push({name, value});
    return s;
  }

  std::size_t size() const { return size_; }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }

  friend bool operator==(const SettingsList& a, const SettingsList& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i)
      if (a.entries_[i].first != b.entries_[i].first || !(a.entries_[i].second == b.entries_[i].second))
        return false;
    return true;
  }

 private:
  // The grammars hold two settings; a few more fit without any allocation.
  static constexpr std::size_t kCapacity = 6;
  void push(const Entry& e) {
    if (size_ == kCapacity) throw FatalError("Parser settings: too many entries");
    entries_[size_++] = e;
  }
  std::array<Entry, kCapacity> entries_{};
  std::uint8_t size_ = 0;
};

// What every parser receives and hands on: the settings and the tokens not
// yet consumed (a view into the input of the run).
template <class T, class Settings>
struct ParserState {
  Settings settings;        // current settings, changed only by updateEnv
  std::span<const T> rest;  // the input not yet consumed
};

// At most one result: the value and the state after the parser.
template <class V, class St>
using Result = std::optional<std::pair<V, St>>;

// The type-erased parser, for productions that refer to one another.
template <class Env, class St, class V>
using Parser = std::function<Result<V, St>(const Env&, const St&)>;

// The two user lists as every parser sees them.
template <class M, class A>
struct UserLists {
  std::span<const M> matchers;    // named by <<n>> in patterns, from 1
  std::span<const A> assertions;  // named by (?=n) in patterns, from 1
};

namespace detail {
template <class R>
struct ResultTraits;
template <class V, class St>
struct ResultTraits<std::optional<std::pair<V, St>>> {
  using Value = V;
  using State = St;
};
template <class P, class Env, class St>
using ValueOf = typename ResultTraits<std::invoke_result_t<const P&, const Env&, const St&>>::Value;
}  // namespace detail

// ---------------------------------------------------------------------------
// Combinators

// Committed choice (|||): p's result, or q's when p fails; never both.
template <class P, class Q>
auto alt(P p, Q q) {
  return [p = std::move(p), q = std::move(q)](const auto& env, const auto& st) {
    auto r = p(env, st);
    if (r) return r;
    return q(env, st);
  };
}

// Committed choice over several alternatives, tried in the order given.
template <class P, class Q, class... Rs>
auto alt(P p, Q q, Rs... rs) {
  return alt(std::move(p), alt(std::move(q), std::move(rs)...));
}

// Sequence keeping both values (+.+): value the pair (v, w).
template <class P, class Q>
auto both(P p, Q q) {
  return [p = std::move(p), q = std::move(q)](const auto& env, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using Env = std::decay_t<decltype(env)>;
    using V = detail::ValueOf<P, Env, St>;
    using W = detail::ValueOf<Q, Env, St>;
    using R = Result<std::pair<V, W>, St>;
    auto a = p(env, st);
    if (!a) return R{};
    auto b = q(env, a->second);
    if (!b) return R{};
    return R{std::in_place, std::pair<V, W>{std::move(a->first), std::move(b->first)}, std::move(b->second)};
  };
}

// Sequence keeping the second value (..+).
template <class P, class Q>
auto right(P p, Q q) {
  return [p = std::move(p), q = std::move(q)](const auto& env, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using Env = std::decay_t<decltype(env)>;
    using R = Result<detail::ValueOf<Q, Env, St>, St>;
    auto a = p(env, st);
    if (!a) return R{};
    return q(env, a->second);
  };
}

// Sequence keeping the first value (+..).
template <class P, class Q>
auto left(P p, Q q) {
  return [p = std::move(p), q = std::move(q)](const auto& env, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using Env = std::decay_t<decltype(env)>;
    using R = Result<detail::ValueOf<P, Env, St>, St>;
    auto a = p(env, st);
    if (!a) return R{};
    auto b = q(env, a->second);
    if (!b) return R{};
    return R{std::in_place, std::move(a->first), std::move(b->second)};
  };
}

// Sequences whose second parser is f applied to the first value:
// thenxPx keeps both values, then_Px the second, thenxP_ the first.
template <class P, class F>
auto then_Px(P p, F f) {
  return [p = std::move(p), f = std::move(f)](const auto& env, const auto& st) {
    auto a = p(env, st);
    using Q = decltype(f(a->first));
    using St = std::decay_t<decltype(st)>;
    using Env = std::decay_t<decltype(env)>;
    using R = Result<detail::ValueOf<Q, Env, St>, St>;
    if (!a) return R{};
    return f(a->first)(env, a->second);
  };
}

template <class P, class F>
auto thenxPx(P p, F f) {
  return [p = std::move(p), f = std::move(f)](const auto& env, const auto& st) {
    auto a = p(env, st);
    using Q = decltype(f(a->first));
    using St = std::decay_t<decltype(st)>;
    using Env = std::decay_t<decltype(env)>;
    using V = std::decay_t<decltype(a->first)>;
    using W = detail::ValueOf<Q, Env, St>;
    using R = Result<std::pair<V, W>, St>;
    if (!a) return R{};
    auto b = f(a->first)(env, a->second);
    if (!b) return R{};
    return R{std::in_place, std::pair<V, W>{std::move(a->first), std::move(b->first)}, std::move(b->second)};
  };
}

template <class P, class F>
auto thenxP_(P p, F f) {
  return [p = std::move(p), f = std::move(f)](const auto& env, const auto& st) {
    auto a = p(env, st);
    using St = std::decay_t<decltype(st)>;
    using V = std::decay_t<decltype(a->first)>;
    using R = Result<V, St>;
    if (!a) return R{};
    auto b = f(a->first)(env, a->second);
    if (!b) return R{};
    return R{std::in_place, std::move(a->first), std::move(b->second)};
  };
}

// Value mapping (<<<): f applied to the value; the state stays.
template <class P, class F>
auto mapv(P p, F f) {
  return [p = std::move(p), f = std::move(f)](const auto& env, const auto& st) {
    auto a = p(env, st);
    using St = std::decay_t<decltype(st)>;
    using W = std::decay_t<decltype(f(std::move(a->first)))>;
    using R = Result<W, St>;
    if (!a) return R{};
    return R{std::in_place, f(std::move(a->first)), std::move(a->second)};
  };
}

// Value mapping for pair values (<<*): f applied to both components.
template <class P, class F>
auto mapv2(P p, F f) {
  return [p = std::move(p), f = std::move(f)](const auto& env, const auto& st) {
    auto a = p(env, st);
    using St = std::decay_t<decltype(st)>;
    using W = std::decay_t<decltype(f(std::move(a->first.first), std::move(a->first.second)))>;
    using R = Result<W, St>;
    if (!a) return R{};
    return R{std::in_place, f(std::move(a->first.first), std::move(a->first.second)), std::move(a->second)};
  };
}

// Positive lookahead: p's result when q succeeds after it; what q read and
// any settings it changed are dropped.
template <class P, class Q>
auto followedBy(P p, Q q) {
  return [p = std::move(p), q = std::move(q)](const auto& env, const auto& st) {
    auto a = p(env, st);
    if (a && !q(env, a->second)) a.reset();
    return a;
  };
}

// Negative lookahead: p's result unless q succeeds after it. When p has
// consumed the whole input q is not run.
template <class P, class Q>
auto notFollowedBy(P p, Q q) {
  return [p = std::move(p), q = std::move(q)](const auto& env, const auto& st) {
    auto a = p(env, st);
    if (a && !a->second.rest.empty() && q(env, a->second)) a.reset();
    return a;
  };
}

// Option: p's value (as an engaged optional) and state, or nothing with the
// state given. Never fails.
template <class P>
auto opt(P p) {
  return [p = std::move(p)](const auto& env, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using Env = std::decay_t<decltype(env)>;
    using V = detail::ValueOf<P, Env, St>;
    using R = Result<std::optional<V>, St>;
    auto a = p(env, st);
    if (!a) return R{std::in_place, std::optional<V>{}, st};
    return R{std::in_place, std::optional<V>{std::move(a->first)}, std::move(a->second)};
  };
}

namespace detail {
// Greedy repetition from `st`, at least `atLeastOne` applications. p must
// consume input whenever it succeeds; a success that consumes nothing ends the
// repetition so that a faulty operand cannot loop.
template <class P, class Env, class St>
auto repeat(const P& p, const Env& env, const St& st, bool atLeastOne) {
  using V = ValueOf<P, Env, St>;
  using R = Result<std::vector<V>, St>;
  std::vector<V> values;
  St cur = st;
  while (true) {
    auto a = p(env, cur);
    if (!a) break;
    const bool advanced = a->second.rest.size() < cur.rest.size();
    values.push_back(std::move(a->first));
    cur = std::move(a->second);
    if (!advanced) break;
  }
  if (atLeastOne && values.empty()) return R{};
  return R{std::in_place, std::move(values), std::move(cur)};
}
}  // namespace detail

// Zero or more applications, values in input order. Never fails.
template <class P>
auto star(P p) {
  return [p = std::move(p)](const auto& env, const auto& st) { return detail::repeat(p, env, st, false); };
}

// One or more applications.
template <class P>
auto plus(P p) {
  return [p = std::move(p)](const auto& env, const auto& st) { return detail::repeat(p, env, st, true); };
}

// Runs p over the whole input with the given settings. Gives p's value and the
// input it left, or nothing; the final settings are dropped.
template <class P, class Env, class T, class Settings>
auto initParser(const P& p, std::span<const T> input, const Env& env, const Settings& settings)
    -> std::optional<std::pair<detail::ValueOf<P, Env, ParserState<T, Settings>>, std::span<const T>>> {
  ParserState<T, Settings> st{settings, input};
  auto r = p(env, st);
  if (!r) return std::nullopt;
  return std::pair{std::move(r->first), r->second.rest};
}

// The one-element list of a value.
template <class V>
std::vector<V> unitL(V v) {
  std::vector<V> out;
  out.push_back(std::move(v));
  return out;
}

// ---------------------------------------------------------------------------
// Token parsers

// One token for which the test holds.
template <class Test>
auto satisfy(Test test) {
  return [test = std::move(test)](const auto&, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using T = std::decay_t<decltype(st.rest[0])>;
    using R = Result<T, St>;
    if (st.rest.empty() || !test(st.rest[0])) return R{};
    return R{std::in_place, st.rest[0], St{st.settings, st.rest.subspan(1)}};
  };
}

// Any one token.
inline auto anyC() {
  return satisfy([](const auto&) { return true; });
}

// One token equal to no member of the list.
template <class T>
auto butC(std::vector<T> list) {
  return satisfy([list = std::move(list)](const auto& t) {
    for (const auto& x : list)
      if (t == x) return false;
    return true;
  });
}

// One token equal to some member of the list.
template <class T>
auto oneofC(std::vector<T> list) {
  return satisfy([list = std::move(list)](const auto& t) {
    for (const auto& x : list)
      if (t == x) return true;
    return false;
  });
}

// Exactly the token x; gives the token read.
template <class T>
auto lit(T x) {
  return satisfy([x](const auto& t) { return t == x; });
}

// Exactly the tokens of the non-empty word w, in order; gives them. What
// follows the word is not looked at.
template <class T>
auto isWord(std::vector<T> w) {
  return [w = std::move(w)](const auto&, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using R = Result<std::vector<T>, St>;
    if (st.rest.size() < w.size()) return R{};
    for (std::size_t i = 0; i < w.size(); ++i)
      if (!(st.rest[i] == w[i])) return R{};
    return R{std::in_place, w, St{st.settings, st.rest.subspan(w.size())}};
  };
}

namespace detail {
// A decimal digit run starting at the front of rest; the first digit must lie
// in [first, '9']. Runs whose value does not fit a 32-bit signed integer are
// no number: the parser fails and consumes nothing.
template <class St>
Result<std::int32_t, St> digits(const St& st, char32_t first) {
  using R = Result<std::int32_t, St>;
  auto isDigit = [](auto c, char32_t lo) {
    const auto v = static_cast<std::uint32_t>(c);
    return v >= lo && v <= U'9';
  };
  if (st.rest.empty() || !isDigit(st.rest[0], first)) return R{};
  std::int64_t value = 0;
  std::size_t i = 0;
  while (i < st.rest.size() && isDigit(st.rest[i], U'0')) {
    value = value * 10 + (static_cast<std::int64_t>(st.rest[i]) - U'0');
    if (value > INT32_MAX) return R{};
    ++i;
  }
  return R{std::in_place, static_cast<std::int32_t>(value), St{st.settings, st.rest.subspan(i)}};
}
}  // namespace detail

// A digit "1" to "9", then every digit that follows; gives the decimal value.
inline auto anyPos() {
  return [](const auto&, const auto& st) { return detail::digits(st, U'1'); };
}

// One or more digits ("0" allowed first); gives the decimal value.
inline auto anyInt() {
  return [](const auto&, const auto& st) { return detail::digits(st, U'0'); };
}

// Sets a setting; consumes nothing, gives the value set.
template <class Flag>
auto updateEnv(std::string_view name, Flag value) {
  return [name, value](const auto&, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    return Result<Flag, St>{std::in_place, value, St{st.settings.updated(name, value), st.rest}};
  };
}

// Reads a setting; consumes nothing. Fails for a name the settings lack.
template <class Flag>
auto lookupEnv(std::string_view name) {
  return [name](const auto&, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using R = Result<Flag, St>;
    const Flag* v = st.settings.lookup(name);
    if (!v) return R{};
    return R{std::in_place, *v, st};
  };
}

// The n-th member (from 1) of the user matcher list; consumes nothing. Fails
// when there is no such member.
inline auto lookupFn(std::int32_t n) {
  return [n](const auto& env, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using M = std::decay_t<decltype(env.matchers[0])>;
    using R = Result<M, St>;
    if (n < 1 || static_cast<std::size_t>(n) > env.matchers.size()) return R{};
    return R{std::in_place, env.matchers[static_cast<std::size_t>(n) - 1], st};
  };
}

// The n-th member (from 1) of the user assertion list; consumes nothing.
inline auto lookupAs(std::int32_t n) {
  return [n](const auto& env, const auto& st) {
    using St = std::decay_t<decltype(st)>;
    using A = std::decay_t<decltype(env.assertions[0])>;
    using R = Result<A, St>;
    if (n < 1 || static_cast<std::size_t>(n) > env.assertions.size()) return R{};
    return R{std::in_place, env.assertions[static_cast<std::size_t>(n) - 1], st};
  };
}


// ---------------------------------------------------------------------------
// Deferred trees

// The trees of a parse, recorded as construction steps instead of built:
// a parser's tree value is the index of its step. Steps of alternatives that
// a committed choice later drops stay in the plan but are never built, so no
// tree node exists before the parse has accepted the whole text, and the one
// error of tree building ("Invalid interval in Regular Expression") can only
// come from a step of the accepted tree.
template <class E>
class TreePlan {
 public:
  using Id = std::int32_t;

  // A tree function of a quantifier: which smart constructor, with counts.
  enum class Op : std::uint8_t {
    Leaf,         // mkEl
    AnchoredLeaf, // justPrefix of mkEl
    Backref,      // mkBackref
    Sub,          // mkSub
    Con,          // mkCon
    Alt,          // mkAlt
    Star,         // mkStar
    Plus,         // mkPlus
    Opt,          // mkOpt
    Exact,        // mkExact n
    Min,          // mkMin n
    MinMax,       // mkMinMax n m
    BadInterval,  // an interval whose upper count is below its lower count
    Ng,           // mkNg
  };
  struct Quantifier {
    Op op;             // Star, Plus, Opt, Exact, Min, MinMax or BadInterval
    Count n = 0, m = 0;
  };

  Id leaf(Matcher<E> m, bool anchored = false) {
    matchers_.push_back(std::move(m));
    return push({anchored ? Op::AnchoredLeaf : Op::Leaf, -1, -1, 0, 0, static_cast<Id>(matchers_.size() - 1)});
  }
  Id backref(std::string name, BrefMatcher<E> m) {
    names_.push_back(std::move(name));
    brefs_.push_back(std::move(m));
    // n holds the back-reference matcher's index, extra the name's.
    return push({Op::Backref, -1, -1, static_cast<Count>(brefs_.size() - 1), 0, static_cast<Id>(names_.size() - 1)});
  }
  Id sub(std::string name, Id t) {
    names_.push_back(std::move(name));
    return push({Op::Sub, t, -1, 0, 0, static_cast<Id>(names_.size() - 1)});
  }
  Id con(Id a, Id b) { return push({Op::Con, a, b, 0, 0, -1}); }
  Id alt(Id a, Id b) { return push({Op::Alt, a, b, 0, 0, -1}); }
  Id apply(Quantifier q, Id t) { return push({q.op, t, -1, q.n, q.m, -1}); }
  Id ng(Id t) { return push({Op::Ng, t, -1, 0, 0, -1}); }

  // True when the tree of `root` holds a step that cannot be built.
  bool failsToBuild(Id root) const {
    bool bad = false;
    walkReachable(root, [&](Id i) { bad = bad || nodes_[static_cast<std::size_t>(i)].op == Op::BadInterval; });
    return bad;
  }

  // Builds the tree of `root` with the smart constructors, children before
  // parents (steps are recorded after their operands, so index order is a
  // bottom-up order); only the steps reachable from `root` are built.
  Abstree<E> build(Id root) const {
    std::vector<Id> order;
    walkReachable(root, [&](Id i) { order.push_back(i); });
    std::sort(order.begin(), order.end());
    std::vector<Abstree<E>> built(nodes_.size());
    auto at = [&](Id i) -> Abstree<E> { return built[static_cast<std::size_t>(i)]; };
    for (Id i : order) {
      const Step& s = nodes_[static_cast<std::size_t>(i)];
      Abstree<E> t;
      switch (s.op) {
        case Op::Leaf: t = mkEl<E>(matchers_[static_cast<std::size_t>(s.extra)]); break;
        case Op::AnchoredLeaf: t = justPrefix<E>(mkEl<E>(matchers_[static_cast<std::size_t>(s.extra)])); break;
        case Op::Backref:
          t = mkBackref<E>(names_[static_cast<std::size_t>(s.extra)], brefs_[static_cast<std::size_t>(s.n)]);
          break;
        case Op::Sub: t = mkSub<E>(names_[static_cast<std::size_t>(s.extra)], at(s.a)); break;
        case Op::Con: t = mkCon<E>(at(s.a), at(s.b)); break;
        case Op::Alt: t = mkAlt<E>(at(s.a), at(s.b)); break;
        case Op::Star: t = mkStar<E>(at(s.a)); break;
        case Op::Plus: t = mkPlus<E>(at(s.a)); break;
        case Op::Opt: t = mkOpt<E>(at(s.a)); break;
        case Op::Exact: t = mkExact<E>(s.n, at(s.a)); break;
        case Op::Min: t = mkMin<E>(s.n, at(s.a)); break;
        case Op::MinMax: t = mkMinMax<E>(s.n, s.m, at(s.a)); break;
        case Op::BadInterval: throw FatalError("Invalid interval in Regular Expression");
        case Op::Ng: t = mkNg<E>(at(s.a)); break;
      }
      built[static_cast<std::size_t>(i)] = std::move(t);
    }
    return built[static_cast<std::size_t>(root)];
  }

  // The matcher of a Leaf step (a literal run takes its members' matchers).
  const Matcher<E>& matcherOf(Id leafId) const {
    return matchers_[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(leafId)].extra)];
  }

  std::size_t size() const { return nodes_.size(); }

 private:
  struct Step {
    Op op;
    Id a, b;      // operands
    Count n, m;   // counts
    Id extra;     // index into matchers_ (leaves) or names_ (Backref, Sub)
  };
  Id push(Step s) {
    nodes_.push_back(s);
    return static_cast<Id>(nodes_.size() - 1);
  }
  template <class F>
  void walkReachable(Id root, F visit) const {
    std::vector<bool> seen(nodes_.size(), false);
    std::vector<Id> stack{root};
    while (!stack.empty()) {
      Id i = stack.back();
      stack.pop_back();
      if (seen[static_cast<std::size_t>(i)]) continue;
      seen[static_cast<std::size_t>(i)] = true;
      visit(i);
      const Step& s = nodes_[static_cast<std::size_t>(i)];
      if (s.a >= 0) stack.push_back(s.a);
      if (s.b >= 0) stack.push_back(s.b);
    }
  }

  std::vector<Step> nodes_;
  std::vector<Matcher<E>> matchers_;
  std::vector<BrefMatcher<E>> brefs_;
  std::vector<std::string> names_;
};

// An accepted pattern, its tree not yet built.
template <class E>
struct ParsedRegexp {
  std::shared_ptr<const TreePlan<E>> plan;  // the steps of the parse
  typename TreePlan<E>::Id root = -1;       // the expression; -1 for the empty pattern

  // Whether building the tree raises "Invalid interval in Regular Expression".
  bool failsToBuild() const { return root >= 0 && plan->failsToBuild(root); }

  // The tree with its END marker: CON(expression, END), or END alone for the
  // empty pattern. Raises the interval error where failsToBuild says so.
  Abstree<E> tree() const { return root < 0 ? mkEnd<E>() : addEnd<E>(plan->build(root)); }
};

}  // namespace vorn::regexp
