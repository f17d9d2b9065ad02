// Tables kept as association lists: ordered (key, value) pairs searched from
// the front. The entity tables and the DTD model keep their tables this way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/FatalError.hpp"

namespace vorn::xml {

// An immutable-by-value table of (key, value) pairs. Every operation that
// changes a table returns a new table and leaves its argument as it was
// (pass an rvalue to reuse the storage). Lookups find the first pair, from
// the front, whose key equals the one asked for; a hash index of first
// positions keeps that linear-search result without a linear scan.
template <class K, class V>
class Table {
 public:
  using Pair = std::pair<K, V>;

  Table() = default;
  // A table holding exactly these pairs, duplicates kept in their order
  // (for tables built other than by insert).
  explicit Table(std::vector<Pair> pairs) : pairs_(std::move(pairs)) { reindex(); }

  const std::vector<Pair>& pairs() const { return pairs_; }
  std::size_t size() const { return pairs_.size(); }
  bool isEmpty() const { return pairs_.empty(); }

  // Position of the first pair with key k, if any.
  std::optional<std::size_t> find(const K& k) const {
    auto it = first_.find(k);
    if (it == first_.end()) return std::nullopt;
    return it->second;
  }

  // Used by insertWith; changes this table in place.
  template <class F>
  void insertWithInPlace(F&& f, const K& k, V v) {
    if (auto i = find(k)) {
      pairs_[*i].second = f(pairs_[*i].second, std::move(v));
    } else {
      first_.emplace(k, pairs_.size());
      pairs_.emplace_back(k, std::move(v));
    }
  }

 private:
  void reindex() {
    first_.clear();
    for (std::size_t i = 0; i < pairs_.size(); ++i) first_.emplace(pairs_[i].first, i);
  }
  std::vector<Pair> pairs_;
  std::unordered_map<K, std::size_t> first_;
};

// The table without pairs.
template <class K, class V>
Table<K, V> empty() { return {}; }

// The table with the first pair of key k given the value f(old, v) in place;
// without such a pair, (k, v) appended at the end.
template <class K, class V, class F>
Table<K, V> insertWith(F&& f, const K& k, V v, Table<K, V> table) {
  table.insertWithInPlace(std::forward<F>(f), k, std::move(v));
  return table;
}

// insertWith with the combining function that keeps the new value.
template <class K, class V>
Table<K, V> insert(const K& k, V v, Table<K, V> table) {
  table.insertWithInPlace([](const V&, V n) { return n; }, k, std::move(v));
  return table;
}

// The value of the first pair whose key equals k.
template <class K, class V>
std::optional<V> lookupM(const Table<K, V>& table, const K& k) {
  if (auto i = table.find(k)) return table.pairs()[*i].second;
  return std::nullopt;
}

template <class K, class V>
V lookupWithDefault(const Table<K, V>& table, V d, const K& k) {
  if (auto i = table.find(k)) return table.pairs()[*i].second;
  return d;
}

// The value lookupM finds; a missing key ends the program ("Error: Not found").
template <class K, class V>
V unsafeLookup(const Table<K, V>& table, const K& k) {
  if (auto i = table.find(k)) return table.pairs()[*i].second;
  throw FatalError("Error: Not found");
}

}  // namespace vorn::xml
