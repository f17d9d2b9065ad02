// LL(1) parser combinators over immutable token sequences.
//
// A parser decides on the first token alone, a choice falls through to its
// next alternative only after a soft failure (nothing consumed), and a
// sequence is committed once its first part has succeeded: any later
// failure in it is hard, and a hard failure travels to pRun (or to the
// nearest pTry) without any alternative being tried.
//
// The combinators run a parser as a function giving one of three outcomes
// (success with a value and the remaining tokens, soft failure, hard
// failure); the continuation form (three continuations and the tokens) is
// offered by P::operator() on top of it. Repetitions and chains are loops,
// so a long input needs no deep native call chain.
//
// A token sequence type S offers: value_type (the token), empty(), front()
// and rest(), and positions taken from it stay valid (Tokens in
// XMLScanner.hpp, VecSeq below).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn::xml {

enum class Outcome : unsigned char {
  Ok,    // success: value and remaining tokens
  Soft,  // no match, nothing consumed: rest is where the parser started
  Hard   // failure after a commitment: rest is where the failing part started
};

template <class S, class A>
struct PResult {
  Outcome outcome;
  S rest;
  std::optional<A> value;  // set only on success

  static PResult ok(A v, S r) { return {Outcome::Ok, std::move(r), std::optional<A>(std::move(v))}; }
  static PResult soft(S r) { return {Outcome::Soft, std::move(r), std::nullopt}; }
  static PResult hard(S r) { return {Outcome::Hard, std::move(r), std::nullopt}; }
  bool isOk() const { return outcome == Outcome::Ok; }
  // The same failure with another value type.
  template <class B>
  PResult<S, B> failure() const { return {outcome, rest, std::nullopt}; }
};

// A parser of tokens of S giving values of A: one shared function object.
template <class S, class A>
class P {
 public:
  using Seq = S;
  using Value = A;
  using Fn = std::function<PResult<S, A>(const S&)>;

  P() = default;
  explicit P(Fn f) : f_(std::make_shared<const Fn>(std::move(f))) {}

  PResult<S, A> run(const S& s) const { return (*f_)(s); }
  const Fn& fn() const { return *f_; }

  // The continuation form: calls exactly one of the three continuations
  // and gives back what it gives.
  template <class Succ, class SoftK, class HardK>
  auto operator()(Succ succ, SoftK softK, HardK hardK, const S& s) const {
    PResult<S, A> r = run(s);
    switch (r.outcome) {
      case Outcome::Ok: return succ(std::move(*r.value), r.rest);
      case Outcome::Soft: return softK(r.rest);
      default: return hardK(r.rest);
    }
  }

 private:
  std::shared_ptr<const Fn> f_;
};

// An immutable sequence over a shared vector (tests, and any token list
// held in full).
template <class T>
class VecSeq {
 public:
  using value_type = T;
  VecSeq() : v_(std::make_shared<const std::vector<T>>()) {}
  explicit VecSeq(std::vector<T> v) : v_(std::make_shared<const std::vector<T>>(std::move(v))) {}
  bool empty() const { return pos_ >= v_->size(); }
  const T& front() const { return (*v_)[pos_]; }
  VecSeq rest() const { return VecSeq(v_, pos_ + 1); }
  std::size_t position() const { return pos_; }
  std::vector<T> remaining() const { return std::vector<T>(v_->begin() + static_cast<std::ptrdiff_t>(pos_), v_->end()); }

 private:
  VecSeq(std::shared_ptr<const std::vector<T>> v, std::size_t p) : v_(std::move(v)), pos_(p) {}
  std::shared_ptr<const std::vector<T>> v_;
  std::size_t pos_ = 0;
};

// ---------------------------------------------------------------- running

// The value and the remaining tokens, or no value for a soft or hard failure.
template <class S, class A>
std::optional<std::pair<A, S>> pRun(const P<S, A>& p, const S& tokens) {
  PResult<S, A> r = p.run(tokens);
  if (!r.isOk()) return std::nullopt;
  return std::make_pair(std::move(*r.value), std::move(r.rest));
}

// ---------------------------------------------------------------- token parsers

// The first token when pred holds for it.
template <class S, class Pred>
P<S, typename S::value_type> pTest(Pred pred) {
  using T = typename S::value_type;
  return P<S, T>([pred](const S& s) {
    if (s.empty() || !pred(s.front())) return PResult<S, T>::soft(s);
    return PResult<S, T>::ok(s.front(), s.rest());
  });
}

// f(first token) when it gives a value; f gives an optional.
template <class S, class F>
auto pCheck(F f) {
  using T = typename S::value_type;
  using A = typename std::invoke_result_t<F&, const T&>::value_type;
  return P<S, A>([f](const S& s) {
    if (s.empty()) return PResult<S, A>::soft(s);
    auto v = f(s.front());
    if (!v) return PResult<S, A>::soft(s);
    return PResult<S, A>::ok(std::move(*v), s.rest());
  });
}

// The first token when it equals t (t == token); the value is the token read.
template <class S>
P<S, typename S::value_type> pSym(typename S::value_type t) {
  return pTest<S>([t](const typename S::value_type& x) { return t == x; });
}

// Succeeds with v, consuming nothing.
template <class S, class A>
P<S, A> pSucceed(A v) {
  return P<S, A>([v](const S& s) { return PResult<S, A>::ok(v, s); });
}

// ---------------------------------------------------------------- mapping

// f <$> p
template <class F, class S, class A>
auto pMap(F f, const P<S, A>& p) {
  using B = std::decay_t<std::invoke_result_t<F&, A>>;
  return P<S, B>([f, p](const S& s) {
    PResult<S, A> r = p.run(s);
    if (!r.isOk()) return r.template failure<B>();
    return PResult<S, B>::ok(f(std::move(*r.value)), std::move(r.rest));
  });
}

// a <$ p
template <class B, class S, class A>
P<S, B> pConst(B a, const P<S, A>& p) {
  return pMap([a](const A&) { return a; }, p);
}

// ---------------------------------------------------------------- sequences

// p then q, committed after p: the value is combine(p's value, q's value).
template <class S, class A, class B, class F>
auto pSeqWith(const P<S, A>& p, const P<S, B>& q, F combine) {
  using C = std::decay_t<std::invoke_result_t<F&, A, B>>;
  return P<S, C>([p, q, combine](const S& s) {
    PResult<S, A> r = p.run(s);
    if (!r.isOk()) return r.template failure<C>();
    PResult<S, B> r2 = q.run(r.rest);
    if (!r2.isOk()) return PResult<S, C>::hard(std::move(r2.rest));
    return PResult<S, C>::ok(combine(std::move(*r.value), std::move(*r2.value)), std::move(r2.rest));
  });
}

// p <*> q: p gives a function, q its argument.
template <class S, class F, class A>
auto pAp(const P<S, F>& p, const P<S, A>& q) {
  return pSeqWith(p, q, [](F f, A a) { return f(std::move(a)); });
}
// p <**> q: p gives the argument, q the function.
template <class S, class A, class F>
auto pApRev(const P<S, A>& p, const P<S, F>& q) {
  return pSeqWith(p, q, [](A a, F f) { return f(std::move(a)); });
}
// p <* q
template <class S, class A, class B>
P<S, A> pLeft(const P<S, A>& p, const P<S, B>& q) {
  return pSeqWith(p, q, [](A a, B) { return a; });
}
// p *> q
template <class S, class A, class B>
P<S, B> pRight(const P<S, A>& p, const P<S, B>& q) {
  return pSeqWith(p, q, [](A, B b) { return b; });
}
// p <^> q
template <class S, class A, class B>
P<S, std::pair<A, B>> pPair(const P<S, A>& p, const P<S, B>& q) {
  return pSeqWith(p, q, [](A a, B b) { return std::make_pair(std::move(a), std::move(b)); });
}

// ---------------------------------------------------------------- choice

// p <|> q: q runs only after a soft failure of p, on the same tokens.
template <class S, class A>
P<S, A> pAlt(const P<S, A>& p, const P<S, A>& q) {
  return P<S, A>([p, q](const S& s) {
    PResult<S, A> r = p.run(s);
    if (r.outcome != Outcome::Soft) return r;
    return q.run(s);
  });
}
template <class S, class A>
P<S, A> operator|(const P<S, A>& p, const P<S, A>& q) { return pAlt(p, q); }

// An optional value: empty after a soft failure of p. Never fails softly.
template <class S, class A>
P<S, std::optional<A>> pMaybe(const P<S, A>& p) {
  return P<S, std::optional<A>>([p](const S& s) {
    PResult<S, A> r = p.run(s);
    switch (r.outcome) {
      case Outcome::Ok: return PResult<S, std::optional<A>>::ok(std::move(r.value), std::move(r.rest));
      case Outcome::Soft: return PResult<S, std::optional<A>>::ok(std::nullopt, s);
      default: return PResult<S, std::optional<A>>::hard(std::move(r.rest));
    }
  });
}

// p <?> a
template <class S, class A>
P<S, A> pOpt(const P<S, A>& p, A a) {
  return P<S, A>([p, a](const S& s) {
    PResult<S, A> r = p.run(s);
    if (r.outcome == Outcome::Soft) return PResult<S, A>::ok(a, s);
    return r;
  });
}

// ---------------------------------------------------------------- repetitions

// Runs p until it fails softly; the value is op(x1, op(x2, ... op(xn, e))).
// A hard failure of any attempt is hard. Never fails softly.
template <class S, class A, class B, class Op>
P<S, B> pFoldr(Op op, B e, const P<S, A>& p) {
  return P<S, B>([op, e, p](const S& s) {
    std::vector<A> xs;
    S cur = s;
    for (;;) {
      PResult<S, A> r = p.run(cur);
      if (r.outcome == Outcome::Hard) return PResult<S, B>::hard(std::move(r.rest));
      if (r.outcome == Outcome::Soft) break;
      xs.push_back(std::move(*r.value));
      cur = std::move(r.rest);
    }
    B acc = e;
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) acc = op(std::move(*it), std::move(acc));
    return PResult<S, B>::ok(std::move(acc), std::move(cur));
  });
}

// Zero or more elements, in order.
template <class S, class A>
P<S, std::vector<A>> pList(const P<S, A>& p) {
  return P<S, std::vector<A>>([p](const S& s) {
    std::vector<A> xs;
    S cur = s;
    for (;;) {
      PResult<S, A> r = p.run(cur);
      if (r.outcome == Outcome::Hard) return PResult<S, std::vector<A>>::hard(std::move(r.rest));
      if (r.outcome == Outcome::Soft) break;
      xs.push_back(std::move(*r.value));
      cur = std::move(r.rest);
    }
    return PResult<S, std::vector<A>>::ok(std::move(xs), std::move(cur));
  });
}

// One or more elements: a soft failure of the first is soft.
template <class S, class A>
P<S, std::vector<A>> pSome(const P<S, A>& p) {
  const P<S, std::vector<A>> rest = pList(p);
  return P<S, std::vector<A>>([p, rest](const S& s) {
    PResult<S, A> first = p.run(s);
    if (!first.isOk()) return first.template failure<std::vector<A>>();
    PResult<S, std::vector<A>> r = rest.run(first.rest);
    if (!r.isOk()) return r;
    r.value->insert(r.value->begin(), std::move(*first.value));
    return r;
  });
}

namespace detail {
// An element, then (operator, element) pairs; false on a hard failure.
template <class S, class A, class F>
PResult<S, std::pair<std::vector<A>, std::vector<F>>> chain(const P<S, F>& op, const P<S, A>& p, const S& s) {
  using R = PResult<S, std::pair<std::vector<A>, std::vector<F>>>;
  PResult<S, A> first = p.run(s);
  if (!first.isOk()) return first.template failure<std::pair<std::vector<A>, std::vector<F>>>();
  std::pair<std::vector<A>, std::vector<F>> acc;
  acc.first.push_back(std::move(*first.value));
  S cur = std::move(first.rest);
  for (;;) {
    PResult<S, F> o = op.run(cur);
    if (o.outcome == Outcome::Soft) break;
    if (o.outcome == Outcome::Hard) return R::hard(std::move(o.rest));
    PResult<S, A> x = p.run(o.rest);
    if (!x.isOk()) return R::hard(std::move(x.rest));
    acc.second.push_back(std::move(*o.value));
    acc.first.push_back(std::move(*x.value));
    cur = std::move(x.rest);
  }
  return R::ok(std::move(acc), std::move(cur));
}
}  // namespace detail

// x0 f1 x1 ... fn xn combined from the left: fn(...f1(x0, x1)..., xn).
template <class S, class F, class A>
P<S, A> pChainl(const P<S, F>& op, const P<S, A>& p) {
  return P<S, A>([op, p](const S& s) {
    auto r = detail::chain(op, p, s);
    if (!r.isOk()) return r.template failure<A>();
    auto& [xs, fs] = *r.value;
    A acc = std::move(xs[0]);
    for (std::size_t i = 0; i < fs.size(); ++i) acc = fs[i](std::move(acc), std::move(xs[i + 1]));
    return PResult<S, A>::ok(std::move(acc), std::move(r.rest));
  });
}

// x0 f1 x1 ... fn xn combined from the right: f1(x0, f2(x1, ... fn(xn-1, xn))).
template <class S, class F, class A>
P<S, A> pChainr(const P<S, F>& op, const P<S, A>& p) {
  return P<S, A>([op, p](const S& s) {
    auto r = detail::chain(op, p, s);
    if (!r.isOk()) return r.template failure<A>();
    auto& [xs, fs] = *r.value;
    A acc = std::move(xs.back());
    for (std::size_t i = fs.size(); i-- > 0;) acc = fs[i](std::move(xs[i]), std::move(acc));
    return PResult<S, A>::ok(std::move(acc), std::move(r.rest));
  });
}

// ---------------------------------------------------------------- backtracking

// A hard failure of p becomes a soft failure at the start of pTry p.
template <class S, class A>
P<S, A> pTry(const P<S, A>& p) {
  return P<S, A>([p](const S& s) {
    PResult<S, A> r = p.run(s);
    if (r.outcome == Outcome::Hard) return PResult<S, A>::soft(s);
    return r;
  });
}

// ---------------------------------------------------------------- recursion

// A rule that may refer to itself: take parser() before define() and use it
// inside the definition. The reference is followed only when a parse
// reaches it; the rule object must outlive the parsers built from it.
template <class S, class A>
class PRule {
 public:
  PRule() : slot_(std::make_shared<P<S, A>>()) {}
  void define(P<S, A> p) { *slot_ = std::move(p); }
  P<S, A> parser() const {
    std::weak_ptr<P<S, A>> w = slot_;
    return P<S, A>([w](const S& s) { return w.lock()->run(s); });
  }

 private:
  std::shared_ptr<P<S, A>> slot_;
};

}  // namespace vorn::xml
