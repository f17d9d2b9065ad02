// Internal representation of the index and mapping handles, shared by the
// files of the index module. Not for use outside src/index.
#pragma once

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

struct IndexData {
  IndexData() = default;
  IndexData(IndexData&&) = default;
  IndexData& operator=(IndexData&&) = default;
  // Not copyable: the keys of byKey view the entries (their keys, or the
  // labels of their records' nodes).
  IndexData(const IndexData&) = delete;
  IndexData& operator=(const IndexData&) = delete;

  std::vector<IndexEntry> entries;
  std::unordered_map<std::string_view, std::size_t, StringHash, std::equal_to<>> byKey;

  void reindex() {
    byKey.clear();
    byKey.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) byKey.emplace(entries[i].key, i);
  }
  const IndexEntry* find(std::string_view key) const {
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : &entries[it->second];
  }
};

// A mapping is held either as its pairs (built from pairs), or as the nodes
// of a walk in recording order, from which the labels are read and the pairs
// made when first asked for.
struct MappingData {
  std::vector<std::pair<std::int32_t, xml::Tree>> recorded;  // recording order
  mutable std::vector<std::pair<std::int32_t, std::string>> pairs;  // newest first
  mutable bool paired = false;
  // Position of the first pair of each number 0..n (-1: none), in `pairs`
  // or in `recorded`; `sparse` for numbers outside that range.
  std::vector<std::int32_t> firstByPre;
  std::unordered_map<std::int32_t, std::size_t> sparse;

  void reindexPairs() {
    paired = true;
    firstByPre.assign(pairs.size() + 1, -1);
    sparse.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i) note(pairs[i].first, i);
  }
  void reindexRecorded() {
    firstByPre.assign(recorded.size() + 1, -1);
    sparse.clear();
    // The newest pair of a number comes first in the mapping.
    for (std::size_t i = recorded.size(); i-- > 0;) note(recorded[i].first, i);
  }
  const std::string* find(std::int32_t pre) const {
    std::int64_t i = -1;
    if (pre >= 0 && static_cast<std::size_t>(pre) < firstByPre.size()) {
      i = firstByPre[pre];
    } else if (auto it = sparse.find(pre); it != sparse.end()) {
      i = static_cast<std::int64_t>(it->second);
    }
    if (i < 0) return nullptr;
    return paired ? &pairs[i].second : &labelOf(recorded[i].second);
  }
  const std::vector<std::pair<std::int32_t, std::string>>& allPairs() const {
    if (!paired && pairs.size() != recorded.size()) {
      pairs.reserve(recorded.size());
      for (std::size_t i = recorded.size(); i-- > 0;) pairs.emplace_back(recorded[i].first, labelOf(recorded[i].second));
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
