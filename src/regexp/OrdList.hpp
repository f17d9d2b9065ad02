// Ordered sets: ascending sequences without duplicates. The expression
// library keeps every set of pattern positions in this form.
// Tests: tests/regexp/EngineContainersTest.cpp.
#pragma once

#include <algorithm>
#include <vector>

namespace vorn::regexp {

// An ordered set: strictly ascending, no two elements equal.
template <class T>
using OrdListOf = std::vector<T>;
// The ordered set of positions the whole library works with.
using OrdList = OrdListOf<int>;

template <class T = int>
OrdListOf<T> emptyOL() { return {}; }

template <class T>
OrdListOf<T> singletonOL(T x) { return OrdListOf<T>{std::move(x)}; }

// s with x at its ascending place; s itself when x is already there.
template <class T>
OrdListOf<T> addEl(const T& x, OrdListOf<T> s) {
  auto it = std::lower_bound(s.begin(), s.end(), x);
  if (it != s.end() && *it == x) return s;
  s.insert(it, x);
  return s;
}

template <class T>
bool member(const T& x, const OrdListOf<T>& s) {
  return std::binary_search(s.begin(), s.end(), x);
}

// The ordered set of the distinct elements of any sequence.
template <class T>
OrdListOf<T> listToOL(std::vector<T> xs) {
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  return xs;
}

template <class T>
OrdListOf<T> unionOL(const OrdListOf<T>& a, const OrdListOf<T>& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  OrdListOf<T> out;
  out.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// The elements of a that occur in b, as an ordered set; neither argument
// needs to be ordered.
template <class T>
OrdListOf<T> intersectOL(const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> out;
  for (const T& x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) out.push_back(x);
  return listToOL(std::move(out));
}

// a without the elements of b (a ascending).
template <class T>
OrdListOf<T> minusOL(const OrdListOf<T>& a, const std::vector<T>& b) {
  OrdListOf<T> out;
  out.reserve(a.size());
  for (const T& x : a)
    if (std::find(b.begin(), b.end(), x) == b.end()) out.push_back(x);
  return out;
}

// Right fold f(x1, f(x2, ... f(xn, z))).
template <class T, class F, class Z>
Z foldS(F f, Z z, const OrdListOf<T>& s) {
  for (auto it = s.rbegin(); it != s.rend(); ++it) z = f(*it, std::move(z));
  return z;
}

// f applied to every element, in order; neither re-sorted nor de-duplicated.
template <class T, class F>
auto mapS(F f, const OrdListOf<T>& s) {
  std::vector<decltype(f(s.front()))> out;
  out.reserve(s.size());
  for (const T& x : s) out.push_back(f(x));
  return out;
}

}  // namespace vorn::regexp
