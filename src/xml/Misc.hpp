// Small functions on values, optional values, sequences and computations.
// Nothing in the system calls them: they stay as the folder's general
// helpers, checked by tests/xml/AssocListTest.cpp.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/FatalError.hpp"

namespace vorn::xml {

// The sequence holding x alone.
template <class T>
std::vector<T> wrap(T x) {
  std::vector<T> v;
  v.push_back(std::move(x));
  return v;
}

// The pair (a, b).
template <class A, class B>
std::pair<A, B> pair(A a, B b) { return {std::move(a), std::move(b)}; }

// f(g(x), h(x)).
template <class F, class G, class H, class X>
auto lift(F&& f, G&& g, H&& h, const X& x) { return f(g(x), h(x)); }

// The empty sequence, or the sequence holding the value.
template <class T>
std::vector<T> maybeToList(const std::optional<T>& m) {
  if (!m) return {};
  return {*m};
}

// The sequence x, f(x), f(f(x)), ... up to and including the first element
// for which f gives no value, produced one element at a time as it is read
// (so an f that always gives a value makes an endless sequence).
template <class T>
class MaybeSeq {
 public:
  using Step = std::function<std::optional<T>(const T&)>;
  MaybeSeq(Step f, std::optional<T> first) : f_(std::move(f)), first_(std::move(first)) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Step* f, std::optional<T> cur) : f_(f), cur_(std::move(cur)) {}
    const T& operator*() const { return *cur_; }
    iterator& operator++() {
      cur_ = (*f_)(*cur_);
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& a, const iterator& b) {
      return !a.cur_.has_value() && !b.cur_.has_value();
    }
   private:
    const Step* f_ = nullptr;
    std::optional<T> cur_;
  };
  iterator begin() const { return iterator(&f_, first_); }
  iterator end() const { return iterator(); }

  // The first n elements (fewer when the sequence ends before).
  std::vector<T> take(std::size_t n) const {
    std::vector<T> out;
    for (auto it = begin(); out.size() < n && it != end(); ++it) out.push_back(*it);
    return out;
  }

 private:
  Step f_;
  std::optional<T> first_;
};

template <class T, class F>
MaybeSeq<T> maybeStar(F f, T x) {
  return MaybeSeq<T>(typename MaybeSeq<T>::Step(std::move(f)), std::optional<T>(std::move(x)));
}
// maybeStar without x: empty when f(x) gives no value.
template <class T, class F>
MaybeSeq<T> maybePlus(F f, T x) {
  typename MaybeSeq<T>::Step step(std::move(f));
  std::optional<T> first = step(x);
  return MaybeSeq<T>(std::move(step), std::move(first));
}

// Sequenceable computations: optional values, and functions of one
// argument (the environment), with their unit and bind.
template <class R, class A>
struct Reader {
  std::function<A(const R&)> run;  // the computation, given the environment
};

// Runs m1, then m2, and gives f(value of m1, value of m2).
template <class F, class A, class B>
auto liftM2(F f, const std::optional<A>& m1, const std::optional<B>& m2)
    -> std::optional<decltype(f(*m1, *m2))> {
  if (!m1 || !m2) return std::nullopt;
  return f(*m1, *m2);
}
template <class F, class R, class A, class B>
auto liftM2(F f, Reader<R, A> m1, Reader<R, B> m2) -> Reader<R, decltype(f(std::declval<A>(), std::declval<B>()))> {
  using C = decltype(f(std::declval<A>(), std::declval<B>()));
  return Reader<R, C>{[f, m1, m2](const R& r) { return f(m1.run(r), m2.run(r)); }};
}

// The computation giving only the unit value.
inline std::optional<std::monostate> done() { return std::monostate{}; }

// For x: run the computation g(x) and hand its value to f.
template <class F, class G>
auto o(F f, G g) {
  return [f, g](const auto& x) -> decltype(f(*g(x))) {
    auto m = g(x);
    if (!m) return std::nullopt;
    return f(*m);
  };
}

// Never gives a result: ends the program with "Not Yet Implemented: " and s.
[[noreturn]] inline void errNYI(std::string_view s) {
  throw FatalError("Not Yet Implemented: " + std::string(s));
}

}  // namespace vorn::xml
