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

struct IndexData {
  std::vector<IndexEntry> entries;
  std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> byKey;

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

struct MappingData {
  std::vector<std::pair<std::int32_t, std::string>> pairs;  // newest first
  // Position in `pairs` of the first pair of each number 0..n-1 (-1: none),
  // with `sparse` for numbers outside that range.
  std::vector<std::int32_t> firstByPre;
  std::unordered_map<std::int32_t, std::size_t> sparse;

  void reindex() {
    firstByPre.assign(pairs.size() + 1, -1);
    sparse.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const std::int32_t p = pairs[i].first;
      if (p >= 0 && static_cast<std::size_t>(p) < firstByPre.size()) {
        if (firstByPre[p] < 0) firstByPre[p] = static_cast<std::int32_t>(i);
      } else {
        sparse.emplace(p, i);  // keeps the first
      }
    }
  }
  const std::string* find(std::int32_t pre) const {
    if (pre >= 0 && static_cast<std::size_t>(pre) < firstByPre.size()) {
      const std::int32_t i = firstByPre[pre];
      return i < 0 ? nullptr : &pairs[i].second;
    }
    auto it = sparse.find(pre);
    return it == sparse.end() ? nullptr : &pairs[it->second].second;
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

}  // namespace vorn::index
