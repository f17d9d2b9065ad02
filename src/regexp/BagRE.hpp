// Multisets of positions: a map from element to count (count >= 1).
// Tests: tests/regexp/EngineContainersTest.cpp.
#pragma once

#include "regexp/FiniteMap.hpp"
#include "regexp/OrdList.hpp"

namespace vorn::regexp {

template <class T>
using BagREOf = FiniteMap<T, int>;
using BagRE = BagREOf<int>;

template <class T = int>
BagREOf<T> emptyBagRE() { return {}; }

template <class T>
BagREOf<T> unitBagRE(T x) { return BagREOf<T>{{std::move(x), 1}}; }

// Entries stand in order of the elements' last occurrences, read backwards.
template <class T>
BagREOf<T> listToBagRE(const std::vector<T>& xs) {
  BagREOf<T> b;
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) b = addToFM_C(std::plus<int>(), std::move(b), *it, 1);
  return b;
}

template <class T>
BagREOf<T> unionBagRE(BagREOf<T> b1, const BagREOf<T>& b2) {
  return plusFM_C(std::plus<int>(), std::move(b1), b2);
}

template <class T>
BagREOf<T> minusBagRE(BagREOf<T> b1, const BagREOf<T>& b2) {
  b1 = plusFM_C(std::minus<int>(), std::move(b1), b2);
  return filterFM([](const T&, int c) { return c > 0; }, b1);
}

template <class T>
OrdListOf<T> bagREToOL(const BagREOf<T>& b) { return listToOL(keysFM(b)); }

template <class T>
bool elemBagRE(const T& x, const BagREOf<T>& b) { return findFM(b, x) != nullptr; }

template <class T, class P>
BagREOf<T> filterBagRE(P p, const BagREOf<T>& b) {
  return filterFM([&](const T& x, int) { return p(x); }, b);
}

// Elements in reverse entry order, each repeated by its count.
template <class T>
std::vector<T> bagREToList(const BagREOf<T>& b) {
  std::vector<T> out;
  for (auto it = b.rbegin(); it != b.rend(); ++it)
    for (int i = 0; i < it->second; ++i) out.push_back(it->first);
  return out;
}

}  // namespace vorn::regexp
