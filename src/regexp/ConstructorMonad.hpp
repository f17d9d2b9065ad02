// The label counter threaded through tree walks: an action maps the current
// counter to (value, new counter). Walks run with explicit stacks.
// Tests: tests/regexp/EngineAnalysisTest.cpp.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "regexp/AbsTreeDefs.hpp"

namespace vorn::regexp {

template <class T>
using LblAction = std::function<std::pair<T, long long>(long long)>;

template <class A> struct LblValue;
template <class T> struct LblValue<std::function<std::pair<T, long long>(long long)>> { using type = T; };

template <class T> LblAction<T> returnLbl(T v) {
  return [v = std::move(v)](long long c) { return std::pair<T, long long>{v, c}; };
}
// Runs m, then k applied to m's value.
template <class T, class K> auto thenLbl(LblAction<T> m, K k) {
  using U = typename LblValue<decltype(k(std::declval<T>()))>::type;
  return LblAction<U>([m = std::move(m), k = std::move(k)](long long c) {
    auto [v, c1] = m(c);
    return k(std::move(v))(c1);
  });
}
template <class T, class U> LblAction<U> thenLbl_(LblAction<T> m, LblAction<U> k) {
  return [m = std::move(m), k = std::move(k)](long long c) { return k(m(c).second); };
}
// Yields the current counter and advances it by 1.
inline LblAction<long long> getNewLbl() {
  return [](long long c) { return std::pair<long long, long long>{c, c + 1}; };
}
// Runs m from s: (m's value, final counter minus 1).
template <class T> std::pair<T, long long> initLbl(const LblAction<T>& m, long long s) {
  auto [v, c] = m(s);
  return {std::move(v), c - 1};
}

// Rebuilds t bottom-up: f sees every node after its descendants (leaves left
// to right), with its already rebuilt children; the counter flows through.
template <class E, class F> LblAction<Abstree<E>> mapCM(F f, Abstree<E> t) {
  return [f = std::move(f), t = std::move(t)](long long counter) {
    struct Frame { const Abstree<E>* u; bool expanded; };
    std::vector<Frame> stack{{&t, false}};
    std::vector<Abstree<E>> built;
    while (!stack.empty()) {
      Frame fr = stack.back();
      stack.pop_back();
      const Abstree<E>& u = *fr.u;
      if (isLeaf(u)) {
        auto [v, c] = f(u)(counter);
        counter = c;
        built.push_back(std::move(v));
      } else if (!fr.expanded) {
        stack.push_back({fr.u, true});
        if (isBin(u)) stack.push_back({&u.node().b, false});
        stack.push_back({&u.node().a, false});
      } else if (isBin(u)) {
        Abstree<E> r = std::move(built.back());
        built.pop_back();
        Abstree<E> l = std::move(built.back());
        built.pop_back();
        auto [v, c] = f(updateLeft(std::move(l), updateRight(std::move(r), u)))(counter);
        counter = c;
        built.push_back(std::move(v));
      } else {
        Abstree<E> ch = std::move(built.back());
        built.pop_back();
        auto [v, c] = f(updateChild(std::move(ch), u))(counter);
        counter = c;
        built.push_back(std::move(v));
      }
    }
    return std::pair<Abstree<E>, long long>{std::move(built.back()), counter};
  };
}

// Post-order accumulation: left sub-tree, right sub-tree, node. f takes
// (node, accumulator) and gives an action yielding the new accumulator.
template <class E, class A, class F> LblAction<A> foldPostM(F f, A z, Abstree<E> t) {
  return [f = std::move(f), z = std::move(z), t = std::move(t)](long long counter) {
    A acc = z;
    std::vector<std::pair<const Abstree<E>*, bool>> stack{{&t, false}};
    while (!stack.empty()) {
      auto [u, expanded] = stack.back();
      stack.pop_back();
      if (expanded || isLeaf(*u)) {
        auto [v, c] = f(*u, std::move(acc))(counter);
        acc = std::move(v);
        counter = c;
        continue;
      }
      stack.push_back({u, true});
      if (isBin(*u)) stack.push_back({&u->node().b, false});
      stack.push_back({&u->node().a, false});
    }
    return std::pair<A, long long>{std::move(acc), counter};
  };
}

// Pre-order accumulation: node, left, right.
template <class E, class A, class F> LblAction<A> foldPreM(F f, A z, Abstree<E> t) {
  return [f = std::move(f), z = std::move(z), t = std::move(t)](long long counter) {
    A acc = z;
    std::vector<const Abstree<E>*> stack{&t};
    while (!stack.empty()) {
      const Abstree<E>* u = stack.back();
      stack.pop_back();
      auto [v, c] = f(*u, std::move(acc))(counter);
      acc = std::move(v);
      counter = c;
      if (isBin(*u)) stack.push_back(&u->node().b);
      if (!isLeaf(*u)) stack.push_back(&u->node().a);
    }
    return std::pair<A, long long>{std::move(acc), counter};
  };
}

// Left-to-right accumulation over a sequence; f takes (element, accumulator).
template <class X, class A, class F> LblAction<A> foldlM(F f, A z, std::vector<X> xs) {
  return [f = std::move(f), z = std::move(z), xs = std::move(xs)](long long counter) {
    A acc = z;
    for (const X& x : xs) {
      auto [v, c] = f(x, std::move(acc))(counter);
      acc = std::move(v);
      counter = c;
    }
    return std::pair<A, long long>{std::move(acc), counter};
  };
}

}  // namespace vorn::regexp
