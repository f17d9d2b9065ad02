// The document index records, index and mapping handles, and the lookups.
// Tests: tests/index/MyParserTest.cpp
#include "index/MyParser.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>

#include "index/MyParserDetail.hpp"
#include "platform/File.hpp"

namespace vorn::index {

using detail::IndexData;
using detail::MappingData;

// ---- Index and Mapping handles ---------------------------------------------

namespace {
// Shared empty data, read by handles that have no source, so a default-constructed Index or
// Mapping behaves as empty.
const IndexData& emptyIndexData() {
  static const IndexData d;
  return d;
}
const MappingData& emptyMappingData() {
  static const MappingData d;
  return d;
}
}  // namespace

Index::Index() = default;

// The entries are moved into fresh IndexData, reindex runs on them, and the result is held through
// a shared ReadyIndex source.
Index::Index(std::vector<IndexEntry> entries) {
  IndexData d;
  d.entries = std::move(entries);
  d.reindex();
  source_ = std::make_shared<detail::ReadyIndex>(std::move(d));
}

Index::Index(std::shared_ptr<const detail::IndexSource> source) : source_(std::move(source)) {}

const IndexData& Index::data() const { return source_ ? source_->data() : emptyIndexData(); }
const std::vector<IndexEntry>& Index::entries() const { return data().entries; }
const IndexEntry* Index::find(std::string_view key) const { return data().find(key); }
// Null when the handle has no source or its source offers no compact form; getRef then falls back
// to the entries.
const detail::CompactIndex* Index::compact() const { return source_ ? source_->compact() : nullptr; }

// ---- Compact index records --------------------------------------------------

namespace detail {

// Builds node p's record from the node store's per-node arrays, with the given renaming cost. The
// tree is the shared one when given; otherwise it is the stored names[w] when what[p] is
// non-negative, and otherwise a text tree of the node's label.
NodePos CompactIndex::record(std::int32_t p, std::int32_t renCost, const xml::Tree* shared) const {
  const NodeStore& n = *nodes;
  const auto i = static_cast<std::size_t>(p);
  const std::int32_t w = n.what[i];
  NodePos r{p, n.levelByPre[i], n.lastByPre[i], renCost, 0,
            shared ? *shared : w >= 0 ? n.names[static_cast<std::size_t>(w)] : xml::txTree(std::string(n.label(p)))};
  return r;
}

// Bucket k's records run from records[start[k]] up to records[start[k + 1]]; for a text index, one
// tree is built from the key and passed to every record in the bucket.
void CompactIndex::append(std::vector<NodePos>& out, std::size_t k, std::int32_t renCost) const {
  std::optional<xml::Tree> shared;
  if (texts) shared.emplace(xml::txTree(std::string(key(k))));
  for (std::uint32_t i = start[k]; i < start[k + 1]; ++i)
    out.push_back(record(records[i], renCost, shared ? &*shared : nullptr));
}

// Kind "E" gives the tag's own records at cost 0, and "N" adds the records of the other label of
// its class at otherCost[k]. Any other kind, or a tag that find does not know, gives an empty
// list.
std::vector<NodePos> CompactIndex::lookup(std::string_view tag, std::string_view kind) const {
  const bool exact = kind == "E";
  const bool both = kind == "N";
  const std::int64_t at = find(tag);
  std::vector<NodePos> out;
  if (at < 0 || (!exact && !both)) return out;
  const auto k = static_cast<std::size_t>(at);
  const std::int32_t o = both && !other.empty() ? other[k] : -1;
  if (o < 0) {
    platform::reserveLarge(out, start[k + 1] - start[k]);
    append(out, k, 0);
    return out;
  }
  // Both lists ascend; a node has one label, so no number is in both.
  const auto ok = static_cast<std::size_t>(o);
  platform::reserveLarge(out, start[k + 1] - start[k] + start[ok + 1] - start[ok]);
  // A two-way merge by number. Example: own records 3 and 9, plus other record 5 at cost 2, give 3
  // (0), 5 (2), 9 (0).
  std::uint32_t i = start[k], j = start[ok];
  while (i < start[k + 1] && j < start[ok + 1]) {
    if (records[i] < records[j])
      out.push_back(record(records[i++], 0, nullptr));
    else
      out.push_back(record(records[j++], otherCost[k], nullptr));
  }
  for (; i < start[k + 1]; ++i) out.push_back(record(records[i], 0, nullptr));
  for (; j < start[ok + 1]; ++j) out.push_back(record(records[j], otherCost[k], nullptr));
  return out;
}

// Rebuilds one IndexEntry per key, in key order, and keeps the other label's records apart in
// synonyms instead of merging them.
std::vector<IndexEntry> CompactIndex::list() const {
  std::vector<IndexEntry> out;
  out.reserve(size());
  for (std::size_t k = 0; k < size(); ++k) {
    IndexEntry e{std::string(key(k)), {}, {}};
    e.exact.reserve(start[k + 1] - start[k]);
    append(e.exact, k, 0);
    if (!other.empty() && other[k] >= 0) append(e.synonyms, static_cast<std::size_t>(other[k]), otherCost[k]);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace detail

Mapping::Mapping() = default;

Mapping::Mapping(std::vector<std::pair<std::int32_t, std::string>> pairs) {
  MappingData d;
  d.pairs = std::move(pairs);
  d.reindexPairs();
  source_ = std::make_shared<detail::ReadyMapping>(std::move(d));
}

Mapping::Mapping(std::shared_ptr<const detail::MappingSource> source) : source_(std::move(source)) {}

const MappingData& Mapping::data() const { return source_ ? source_->data() : emptyMappingData(); }
std::optional<std::string_view> Mapping::find(std::int32_t pre) const { return data().find(pre); }
const std::vector<std::pair<std::int32_t, std::string>>& Mapping::pairs() const { return data().allPairs(); }

// The store must hold an entry at position 1; its lastByPre value there becomes the size.
DocumentNodes::DocumentNodes(std::shared_ptr<const detail::NodeStore> store)
    : store_(std::move(store)), size_(store_->lastByPre[1]) {}

// ---- Small operations ------------------------------------------------------

std::string deleteBlanc(std::string_view text) {
  std::string out(text);
  deleteBlancInPlace(out);
  return out;
}

// Removes every tab and newline in place and keeps spaces, so "a\tb\nc" becomes "abc". The write
// pointer never passes the read pointer, and memmove handles the overlapping slide.
void deleteBlancInPlace(std::string& text) {
  // Line by line with memchr (documents have short lines and few tabs);
  // pieces between blanks slide down over the removed bytes.
  char* const base = text.data();
  const char* p = base;
  const char* const end = base + text.size();
  char* w = base;
  while (p < end) {
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* lineEnd = nl ? nl : end;
    while (p < lineEnd) {
      const auto* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(lineEnd - p)));
      const char* pieceEnd = tab ? tab : lineEnd;
      const auto n = static_cast<std::size_t>(pieceEnd - p);
      if (w != p) std::memmove(w, p, n);
      w += n;
      p = tab ? tab + 1 : lineEnd;
    }
    p = nl ? nl + 1 : end;
  }
  text.resize(static_cast<std::size_t>(w - base));
}

// Only space, tab and newline count as blanks; an empty text is all blanks, and a carriage return
// is not a blank.
bool allBlancs(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') return false;
  return true;
}

// list must ascend by number; upper_bound places the record after any record with the same number,
// so equal numbers keep their insertion order.
void insertInOrder(const NodePos& record, std::vector<NodePos>& list) {
  auto at = std::upper_bound(list.begin(), list.end(), record.pre,
                             [](std::int32_t p, const NodePos& r) { return p < r.pre; });
  list.insert(at, record);
}

std::vector<NodePos> quickSort(const std::vector<NodePos>& list) {
  // Stable by number, then the first record of each number.
  std::vector<NodePos> out(list);
  // Example: numbers 5, 2, 5 give 2 and the first 5.
  std::stable_sort(out.begin(), out.end(), [](const NodePos& a, const NodePos& b) { return a.pre < b.pre; });
  auto end = std::unique(out.begin(), out.end(), [](const NodePos& a, const NodePos& b) { return a.pre == b.pre; });
  out.erase(end, out.end());
  return out;
}

// Merges two lists that ascend by number; on equal numbers the second list's record comes first,
// and both records are kept.
std::vector<NodePos> sortPos(const std::vector<NodePos>& first, const std::vector<NodePos>& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  std::vector<NodePos> out;
  out.reserve(first.size() + second.size());
  std::size_t i = 0, j = 0;
  while (i < first.size() && j < second.size()) {
    if (first[i].pre < second[j].pre)
      out.push_back(first[i++]);
    else
      out.push_back(second[j++]);
  }
  out.insert(out.end(), first.begin() + static_cast<std::ptrdiff_t>(i), first.end());
  out.insert(out.end(), second.begin() + static_cast<std::ptrdiff_t>(j), second.end());
  return out;
}

std::vector<NodePos> getRef(const Index& index, std::string_view tag, std::string_view kind) {
  // The index is worked out even for a kind that finds nothing: looking a
  // tag up reads the entries first.
  if (const detail::CompactIndex* c = index.compact()) return c->lookup(tag, kind);
  const bool exact = kind == "E";
  const bool both = kind == "N";
  const IndexEntry* e = index.find(tag);
  if (!e || (!exact && !both)) return {};
  // "E" returns a copy of the exact list; "N" merges it with the synonyms through sortPos.
  if (exact) return e->exact;
  return sortPos(e->exact, e->synonyms);
}

// Only kind "E" is accepted. Each call copies every entry and places the record in the key's exact
// list in number order, or appends a new key at the end. It then builds a new Index and leaves the
// given one unchanged.
Index addRef(const Index& index, std::string_view key, const NodePos& record, std::string_view kind) {
  if (kind != "E") throw FatalError::unhandled("./MyParser:(55,0)-(63,23)|function addRef");
  std::vector<IndexEntry> entries = index.entries();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const IndexEntry& e) { return e.key == key; });
  if (it == entries.end())
    entries.push_back(IndexEntry{std::string(key), {record}, {}});
  else
    insertInOrder(record, it->exact);
  return Index(std::move(entries));
}

// className throws for a tag outside the vocabulary. The record goes to the front of its class, so
// the latest record comes first; a class seen for the first time is appended at the end.
SynonymIndex addSyn(SynonymIndex synonymIndex, std::string_view tag, TaggedPos record) {
  const ClassCode& code = className(tag);
  for (auto& c : synonymIndex)
    if (c.code == code) {
      c.records.insert(c.records.begin(), std::move(record));
      return synonymIndex;
    }
  synonymIndex.push_back(SynonymClass{code, {std::move(record)}});
  return synonymIndex;
}

SynonymIndex fileSynonyms(const std::vector<TaggedPos>& synonymRecords) {
  // The same index as addSyn of each record in turn, without re-inserting at
  // the front: records are appended per class and each class reversed.
  SynonymIndex out;
  // Keys are views of the class codes held in the static class table, so they stay valid. Example:
  // records tagged europa, asia, europe give class "6" with the europe record then the europa
  // record, followed by class "4".
  std::unordered_map<std::string_view, std::size_t> classAt;
  for (const auto& r : synonymRecords) {
    const ClassCode& code = className(r.tag);
    auto [at, fresh] = classAt.emplace(code, out.size());
    if (fresh) out.push_back(SynonymClass{code, {}});
    out[at->second].records.push_back(r);
  }
  for (auto& c : out) std::reverse(c.records.begin(), c.records.end());
  return out;
}

// A label starting with '@' is an element, named by the text after '@', whatever the flag;
// otherwise flag 1 makes an element, flag 0 a text, and any other flag throws. Every call puts
// (pre, full label) in front of the old mapping pairs. Example: "@item" at 7 adds (7, "@item"),
// the element key "item" and a synonym record tagged "item".
Recordings updateStructures(const Recordings& accumulators, std::string_view label, const NodePos& record,
                            std::int32_t pre, std::int32_t flag) {
  const bool named = !label.empty() && label[0] == '@';
  if (!named && flag != 1 && flag != 0) throw FatalError::unhandled("./MyParser:(177,8)-(197,55)|case");
  Recordings out = accumulators;
  std::vector<std::pair<std::int32_t, std::string>> pairs{{pre, std::string(label)}};
  const auto& old = accumulators.mapping.pairs();
  pairs.insert(pairs.end(), old.begin(), old.end());
  out.mapping = Mapping(std::move(pairs));
  if (named || flag == 1) {
    const std::string_view name = named ? label.substr(1) : label;
    out.elementIndex = addRef(accumulators.elementIndex, name, record, "E");
    out.synonymRecords.push_back(TaggedPos{std::string(name), record});
  } else {
    out.textIndex = addRef(accumulators.textIndex, label, record, "E");
  }
  return out;
}

void getMapNameFailure() { throw FatalError::unhandled("./MyParser:(74,0)-(77,24)|function getMapName"); }

// A number the mapping does not hold throws through getMapNameFailure.
std::string_view getMapName(const Mapping& mapping, std::int32_t pre) {
  if (const auto s = mapping.find(pre)) return *s;
  getMapNameFailure();
}

}  // namespace vorn::index
