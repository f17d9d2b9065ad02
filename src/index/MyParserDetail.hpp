// Internal representation of the index and mapping handles, shared by the
// files of the index module. Not for use outside src/index.
#pragma once

#include <climits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "index/MyParser.hpp"

namespace vorn::index {

namespace detail {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The label a node record stands for: an element name ("@" and the name for
// an attribute) or a text.
inline const std::string& labelOf(const xml::Tree& node) {
  if (const auto* e = std::get_if<xml::ELNode>(&node.label())) return e->name;
  return std::get<xml::TXNode>(node.label()).text;
}

// An open-addressing table from keys to positions in a vector of entries:
// each slot holds a position + 1 (0: free) and 32 bits of the key's hash; the
// key itself is read from the entry, so entries may move.
class KeyTable {
 public:
  static std::uint64_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  // The position of the key, or -1. keyAt(i) gives the key of entry i.
  template <class KeyAt>
  std::int64_t find(std::string_view key, std::uint64_t h, const KeyAt& keyAt) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.pos == 0) return -1;
      if (s.tag == tag && keyAt(s.pos - 1) == key) return static_cast<std::int64_t>(s.pos - 1);
    }
  }

  // Adds a key known to be absent, at entry position pos.
  void insert(std::uint64_t h, std::size_t pos) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(Slot{static_cast<std::uint32_t>(pos + 1), static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h)});
    ++count_;
  }

  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    std::uint32_t pos;  // entry position + 1; 0 for a free slot
    std::uint32_t tag;  // high half of the hash
    std::uint32_t low;  // low half of the hash: the home slot
  };
  void place(const Slot& s) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = s.low & mask;
    while (slots_[i].pos != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
  void grow() {
    std::vector<Slot> old(slots_.empty() ? 0 : slots_.size());
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{0, 0, 0});
    for (const Slot& s : old)
      if (s.pos != 0) place(s);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

struct IndexData {
  std::vector<IndexEntry> entries;
  KeyTable byKey;

  void reindex() {
    byKey.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (find(entries[i].key) == nullptr) byKey.insert(KeyTable::hash(entries[i].key), i);
  }
  const IndexEntry* find(std::string_view key) const {
    const std::int64_t i =
        byKey.find(key, KeyTable::hash(key), [this](std::size_t k) -> std::string_view { return entries[k].key; });
    return i < 0 ? nullptr : &entries[static_cast<std::size_t>(i)];
  }
};

// An index of a walked document held as 4-byte records: the preorder
// numbers of each key's nodes, ascending, the keys one after the other in
// one array. A record's level, last number and label are read from the
// document's arrays when a lookup hands out its NodePos list. In an element
// index a record's node is the bare node of its label (a text that begins
// with "@" gets a text node of its own); in a text index all records of a
// key share one text node per lookup.
struct CompactIndex {
  std::shared_ptr<const NodeStore> nodes;
  bool texts = false;                    // a text index
  std::vector<std::string> names;        // element index: the keys
  std::vector<std::string_view> textKeys;  // text index: the keys, in `nodes`' text buffer
  KeyTable byKey;
  std::vector<std::uint32_t> start;      // key k's records: records[start[k] .. start[k + 1])
  std::vector<std::int32_t> records;
  // Filled once the synonyms are merged: for each key, the key of the other
  // label of its class (-1: none) and that label's renaming cost.
  std::vector<std::int32_t> other;
  std::vector<std::int32_t> otherCost;

  std::size_t size() const { return texts ? textKeys.size() : names.size(); }
  std::string_view key(std::size_t k) const { return texts ? textKeys[k] : std::string_view(names[k]); }
  std::int64_t find(std::string_view key) const { return find(key, KeyTable::hash(key)); }
  std::int64_t find(std::string_view key, std::uint64_t h) const {
    return byKey.find(key, h, [this](std::size_t k) { return this->key(k); });
  }

  // The records of a key (kind "E"), merged with those of the other label
  // of its class (kind "N" in a merged index); empty for any other kind.
  std::vector<NodePos> lookup(std::string_view key, std::string_view kind) const;
  // Every entry, in key order.
  std::vector<IndexEntry> list() const;

 private:
  NodePos record(std::int32_t p, std::int32_t renCost, const xml::Tree* shared) const;
  void append(std::vector<NodePos>& out, std::size_t k, std::int32_t renCost) const;
};

// A mapping is held either as its pairs (built from pairs), or as the nodes
// of a walk, from which the labels are read and the pairs made when first
// asked for.
struct MappingData {
  std::shared_ptr<const NodeStore> store;  // the walk's nodes, or null
  mutable std::vector<std::pair<std::int32_t, std::string>> pairs;  // newest first
  mutable bool paired = false;
  mutable bool listed = false;  // `pairs` made from `store`
  // Position of the first pair of each number 0..n (-1: none) in `pairs`;
  // `sparse` for numbers outside that range.
  std::vector<std::int32_t> firstByPre;
  std::unordered_map<std::int32_t, std::size_t> sparse;

  void reindexPairs() {
    paired = true;
    firstByPre.assign(pairs.size() + 1, -1);
    sparse.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i) note(pairs[i].first, i);
  }
  std::optional<std::string_view> find(std::int32_t pre) const {
    if (!paired) {
      if (store && store->has(pre)) return store->label(pre);
      return std::nullopt;
    }
    std::int64_t i = -1;
    if (pre >= 0 && static_cast<std::size_t>(pre) < firstByPre.size()) {
      i = firstByPre[pre];
    } else if (auto it = sparse.find(pre); it != sparse.end()) {
      i = static_cast<std::int64_t>(it->second);
    }
    if (i < 0) return std::nullopt;
    return std::string_view(pairs[i].second);
  }
  const std::vector<std::pair<std::int32_t, std::string>>& allPairs() const {
    if (!paired && store && !listed) {
      const std::vector<std::int32_t> order = store->recordingOrder();
      pairs.reserve(order.size());
      for (std::size_t i = order.size(); i-- > 0;) pairs.emplace_back(order[i], std::string(store->label(order[i])));
      listed = true;
    }
    return pairs;
  }

 private:
  void note(std::int32_t p, std::size_t i) {
    if (p >= 0 && static_cast<std::size_t>(p) < firstByPre.size()) {
      if (firstByPre[p] < 0) firstByPre[p] = static_cast<std::int32_t>(i);
    } else {
      sparse.emplace(p, i);  // keeps the first
    }
  }
};

class IndexSource {
 public:
  virtual ~IndexSource() = default;
  virtual const IndexData& data() const = 0;
  virtual const CompactIndex* compact() const { return nullptr; }
};
class MappingSource {
 public:
  virtual ~MappingSource() = default;
  virtual const MappingData& data() const = 0;
};

class ReadyIndex final : public IndexSource {
 public:
  explicit ReadyIndex(IndexData d) : d_(std::move(d)) {}
  const IndexData& data() const override { return d_; }
 private:
  IndexData d_;
};
class ReadyMapping final : public MappingSource {
 public:
  explicit ReadyMapping(MappingData d) : d_(std::move(d)) {}
  const MappingData& data() const override { return d_; }
 private:
  MappingData d_;
};

}  // namespace detail

using detail::IndexData;
using detail::MappingData;
using detail::labelOf;

}  // namespace vorn::index
