// Association maps as plain sequences of pairs, keys in order of first
// insertion. Sub-expression texts of a match are kept in one.
// Tests: tests/regexp/EngineContainersTest.cpp.
#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace vorn::regexp {

// A sequence of (key, value) pairs. Inserting operations keep one pair per
// key; listToFM keeps whatever it is given, and lookups find the first pair.
template <class K, class V>
using FiniteMap = std::vector<std::pair<K, V>>;

template <class K, class V>
FiniteMap<K, V> emptyFM() { return {}; }

template <class K, class V>
FiniteMap<K, V> unitFM(K k, V v) { return FiniteMap<K, V>{{std::move(k), std::move(v)}}; }

template <class K, class V>
FiniteMap<K, V> listToFM(std::vector<std::pair<K, V>> pairs) { return pairs; }

template <class K, class V>
const std::vector<std::pair<K, V>>& fmToList(const FiniteMap<K, V>& m) { return m; }

template <class K, class V>
std::vector<K> keysFM(const FiniteMap<K, V>& m) {
  std::vector<K> out;
  for (const auto& [k, v] : m) out.push_back(k);
  return out;
}

template <class K, class V>
std::vector<V> eltsFM(const FiniteMap<K, V>& m) {
  std::vector<V> out;
  for (const auto& [k, v] : m) out.push_back(v);
  return out;
}

// Pointer to the value of the first pair with key k, or null.
template <class K, class V, class Q>
const V* findFM(const FiniteMap<K, V>& m, const Q& k) {
  for (const auto& p : m)
    if (p.first == k) return &p.second;
  return nullptr;
}

template <class K, class V, class Q>
std::optional<V> lookupFM(const FiniteMap<K, V>& m, const Q& k) {
  if (const V* v = findFM(m, k)) return *v;
  return std::nullopt;
}

template <class K, class V, class Q>
bool elemFM(const Q& k, const FiniteMap<K, V>& m) { return findFM(m, k) != nullptr; }

template <class K, class V>
bool isEmptyFM(const FiniteMap<K, V>& m) { return m.empty(); }

template <class K, class V>
std::size_t sizeFM(const FiniteMap<K, V>& m) { return m.size(); }

// The first pair with key k gets value v in place; a new key is appended.
template <class K, class V>
FiniteMap<K, V> addToFM(FiniteMap<K, V> m, const K& k, V v) {
  for (auto& p : m)
    if (p.first == k) {
      p.second = std::move(v);
      return m;
    }
  m.emplace_back(k, std::move(v));
  return m;
}

// As addToFM, with the stored value u replaced by combine(u, v).
template <class K, class V, class C>
FiniteMap<K, V> addToFM_C(C combine, FiniteMap<K, V> m, const K& k, V v) {
  for (auto& p : m)
    if (p.first == k) {
      p.second = combine(p.second, std::move(v));
      return m;
    }
  m.emplace_back(k, std::move(v));
  return m;
}

// m1 with the pairs of m2 added from the last to the first.
template <class K, class V, class C>
FiniteMap<K, V> plusFM_C(C combine, FiniteMap<K, V> m1, const FiniteMap<K, V>& m2) {
  for (auto it = m2.rbegin(); it != m2.rend(); ++it) m1 = addToFM_C(combine, std::move(m1), it->first, it->second);
  return m1;
}

template <class K, class V>
FiniteMap<K, V> plusFM(FiniteMap<K, V> m1, const FiniteMap<K, V>& m2) {
  for (auto it = m2.rbegin(); it != m2.rend(); ++it) m1 = addToFM(std::move(m1), it->first, it->second);
  return m1;
}

template <class K, class V, class F>
auto mapFM(F f, const FiniteMap<K, V>& m) {
  FiniteMap<K, decltype(f(m.front().first, m.front().second))> out;
  for (const auto& [k, v] : m) out.emplace_back(k, f(k, v));
  return out;
}

template <class K, class V, class P>
FiniteMap<K, V> filterFM(P p, const FiniteMap<K, V>& m) {
  FiniteMap<K, V> out;
  for (const auto& kv : m)
    if (p(kv.first, kv.second)) out.push_back(kv);
  return out;
}

// Right fold f(k1, u1, f(k2, u2, ... f(kn, un, z))).
template <class K, class V, class F, class Z>
Z foldFM(F f, Z z, const FiniteMap<K, V>& m) {
  for (auto it = m.rbegin(); it != m.rend(); ++it) z = f(it->first, it->second, std::move(z));
  return z;
}

}  // namespace vorn::regexp
