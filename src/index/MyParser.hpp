// The document index: a document text becomes its element index (exact and
// synonym matches), text index, number-to-label mapping and numbered data
// tree, with the lookups the search reads them through.
//
// Everything parseText gives is computed on first use: the first lookup in
// either index (or the first read of the mapping) parses and walks the whole
// document, so a comment, a processing instruction after the prolog or an
// entity reference in content fails there; the first lookup in a non-empty
// element index also needs the class code of every element and attribute
// name, so a name outside the vocabulary fails there; a missing data tree
// fails only when the data tree is read.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "index/ClassTable.hpp"
#include "platform/FatalError.hpp"
#include "platform/Lazy.hpp"
#include "xml/XML.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::index {

// The cost of deleting one pattern node.
inline constexpr std::int32_t delcost = 5;
// The cost that stands for "no match possible".
inline constexpr std::int32_t infinito = 1000;

// The record of one numbered document node, and of an answer (the answer tree
// in `node`, its cost in `cost`). A plain copyable value.
struct NodePos {
  std::int32_t pre = 0;      // preorder number, 1 for the first node
  std::int32_t level = 0;    // twice the depth: 0 at the top level
  std::int32_t last = 0;     // largest preorder number inside the subtree
  std::int32_t renCost = 0;  // renaming cost: 0 exact, 2 for a synonym match
  std::int32_t cost = 0;     // 0 in every index record
  xml::Tree node;            // bare node: ELNode (name or "@"+name) or TXNode
};

// A record of the synonym index: the tag (name without "@") and the record.
struct TaggedPos {
  std::string tag;
  NodePos pos;
};

// One entry of an element or text index.
struct IndexEntry {
  std::string key;                 // element/attribute name (no "@"), or a text
  std::vector<NodePos> exact;      // ascending by preorder number
  std::vector<NodePos> synonyms;   // ascending; always empty in a text index
};

namespace detail {
struct IndexData;
struct CompactIndex;
struct MappingData;
class IndexSource;
class MappingSource;

// The nodes of one walked document, by preorder number, held compactly: a
// node is the number of its bare element node (one per element or
// attribute label) or of its text, and every text lies in one buffer. The
// mapping's order is the recording order: a node is recorded when its
// subtree ends, so that is postorder.
struct NodeStore {
  static constexpr std::int32_t absent = INT32_MIN;  // numbered, never recorded

  std::vector<xml::Tree> names;      // bare ELNodes, one per label
  std::vector<std::int32_t> what;    // by number (0 unused): name >= 0, text -(t + 1), or absent
  // Every text, one after the other, in its first `textBytes` bytes. During
  // a walk over a document held here, the rest is the document itself: the
  // texts are written over the part already read, which is never shorter.
  std::string texts;
  std::size_t textBytes = 0;
  // Where text t ends in `texts` (it starts where t - 1 ends), less 2^32
  // for each entry of `wraps` not greater than t: the first text of each
  // further 4 GiB of texts.
  std::vector<std::uint32_t> textEnd;
  std::vector<std::size_t> wraps;
  std::vector<std::int32_t> lastByPre;  // last number inside each node's subtree
  std::vector<std::int32_t> levelByPre;  // each node's level (twice its depth)

  bool has(std::int32_t p) const {
    return p >= 0 && static_cast<std::size_t>(p) < what.size() && what[static_cast<std::size_t>(p)] != absent;
  }
  bool isText(std::int32_t p) const { return what[static_cast<std::size_t>(p)] < 0; }
  std::uint64_t end(std::size_t t) const {
    std::uint64_t e = textEnd[t];
    if (!wraps.empty())
      e += static_cast<std::uint64_t>(std::upper_bound(wraps.begin(), wraps.end(), t) - wraps.begin()) << 32;
    return e;
  }
  std::string_view text(std::size_t t) const {
    const std::uint64_t from = t == 0 ? 0 : end(t - 1);
    return std::string_view(texts).substr(from, end(t) - from);
  }
  std::string_view label(std::int32_t p) const {
    const std::int32_t w = what[static_cast<std::size_t>(p)];
    if (w >= 0) return std::get<xml::ELNode>(names[static_cast<std::size_t>(w)].label()).name;
    return text(static_cast<std::size_t>(-(w + 1)));
  }
  // The recorded numbers in recording order.
  std::vector<std::int32_t> recordingOrder() const {
    std::vector<std::int32_t> out;
    std::vector<std::int32_t> open;
    auto close = [&] {
      if (has(open.back())) out.push_back(open.back());
      open.pop_back();
    };
    const auto count = static_cast<std::int32_t>(what.size());
    for (std::int32_t p = 1; p < count; ++p) {
      while (!open.empty() && lastByPre[static_cast<std::size_t>(open.back())] < p) close();
      open.push_back(p);
    }
    while (!open.empty()) close();
    return out;
  }
  // Appends a text (it may lie in `texts` past `textBytes`); gives its code
  // for `what`.
  std::int32_t addText(std::string_view t) {
    if (textBytes + t.size() > texts.size()) texts.resize(textBytes + t.size());
    std::memmove(texts.data() + textBytes, t.data(), t.size());
    textBytes += t.size();
    const std::uint64_t e = textBytes;
    while ((e >> 32) > wraps.size()) wraps.push_back(textEnd.size());
    textEnd.push_back(static_cast<std::uint32_t>(e));
    return -static_cast<std::int32_t>(textEnd.size());
  }
};

}  // namespace detail

// An element index (IndexEL) or text index (IndexTX): entries in the order
// their keys were first recorded, each key once. A cheap shared handle; an
// index that parseText gave is worked out the first time any member below is
// called, and fails then if its document fails.
class Index {
 public:
  Index();                                        // the empty index
  // Entries as given; a repeated key is found at its first entry.
  explicit Index(std::vector<IndexEntry> entries);
  explicit Index(std::shared_ptr<const detail::IndexSource> source);

  // The entries in their order.
  const std::vector<IndexEntry>& entries() const;
  // The entry of a key (exact, case-sensitive), or nullptr.
  const IndexEntry* find(std::string_view key) const;
  // The index as 4-byte records read through its document's arrays, when
  // it is held so (an index of a walked document); nullptr otherwise.
  // Works the index out like the members above.
  const detail::CompactIndex* compact() const;

 private:
  const detail::IndexData& data() const;
  std::shared_ptr<const detail::IndexSource> source_;
};
using IndexEL = Index;
using IndexTX = Index;

// The document mapping: pairs (preorder number, label), the node recorded
// last first. The label is the element name, "@" plus the attribute name, or
// the text. Worked out on first use like Index.
class Mapping {
 public:
  Mapping();
  // Pairs in the mapping's own order (the first pair of a number wins).
  explicit Mapping(std::vector<std::pair<std::int32_t, std::string>> pairs);
  explicit Mapping(std::shared_ptr<const detail::MappingSource> source);

  // The label of the first pair with that number, if there is one. It
  // stays valid as long as the mapping's document.
  std::optional<std::string_view> find(std::int32_t pre) const;
  // All pairs in order (newest recorded first).
  const std::vector<std::pair<std::int32_t, std::string>>& pairs() const;

 private:
  const detail::MappingData& data() const;
  std::shared_ptr<const detail::MappingSource> source_;
};

// The synonym index: one class per class code met, in the order a name of the
// class was first recorded; records of a class newest first.
struct SynonymClass {
  ClassCode code;
  std::vector<TaggedPos> records;
};
using SynonymIndex = std::vector<SynonymClass>;

// The first top-level tree of a document read by preorder number, straight
// from the walk's own arrays: what the numbered data tree holds, without
// building it. Node p (1 to size()) is a text or an element ("@" and the
// name for an attribute) labelled as the data tree labels it before its
// "^p"; its subtree holds the numbers p to last(p), and its children are
// p + 1, then last(child) + 1 for each next one, up to last(p). Size 0
// stands for the placeholder tree "empty" of a document without events.
// Labels stay valid as long as a copy of this handle.
class DocumentNodes {
 public:
  DocumentNodes() = default;
  explicit DocumentNodes(std::shared_ptr<const detail::NodeStore> store);

  std::int32_t size() const { return size_; }
  bool isText(std::int32_t p) const { return store_->isText(p); }
  std::string_view label(std::int32_t p) const { return store_->label(p); }
  std::int32_t last(std::int32_t p) const { return store_->lastByPre[static_cast<std::size_t>(p)]; }

 private:
  std::shared_ptr<const detail::NodeStore> store_;
  std::int32_t size_ = 0;
};

// What parseText gives, each part computed on first use.
struct ParsedText {
  IndexEL elementIndex;  // merged: synonym lists filled
  IndexTX textIndex;
  Mapping mapping;
  // The numbered data tree: data-tree labels ("name^3", "@id^2", "text^4").
  // The placeholder ELNode "empty" for a document without events. Reading it
  // fails when the walk gave no tree, or failed before its first tree ended.
  std::shared_ptr<const Lazy<xml::Tree>> dataTree;
  // Fails exactly as reading dataTree would, without building the tree (it
  // walks the document if that has not happened yet). For callers that only
  // need to know the data tree is there.
  std::function<void()> checkDataTree;
  // The same document read by preorder number; fails as reading dataTree
  // would.
  std::shared_ptr<const Lazy<DocumentNodes>> documentNodes;
};

// The document index of a whole document text. Computes nothing at once.
ParsedText parseText(std::string text);

// As parseText, but drops the line feeds and tabs of the text at once, so
// that no copy of the raw text is kept; the rest is computed on first use.
ParsedText parseTextNow(std::string_view text);
// The same, taking the text over and removing its blanks in place.
ParsedText parseTextNow(std::string&& text);

// What the numbering walk of an event list gives, before the synonym merge,
// each part computed on first use: the element index (synonym lists empty;
// fails like the walk), the text index, the mapping, the synonym index (fails
// with the class-table failure for a name outside the vocabulary) and the
// data tree (as in ParsedText).
struct RawIndexes {
  IndexEL elementIndex;
  IndexTX textIndex;
  Mapping mapping;
  std::shared_ptr<const Lazy<SynonymIndex>> synonymIndex;
  std::shared_ptr<const Lazy<xml::Tree>> dataTree;
};

// Numbers and records the events of one document.
RawIndexes buildIndexes(xml::EventStream events);

// Fills the synonym list of every entry with the records of the other names
// of the key's class (renaming cost from the key's synonym list added),
// ascending by preorder number. Keys, order and exact lists are unchanged.
// A key outside the vocabulary fails with the class-table failure; a record
// whose tag the key's synonym list lacks fails with
// "./MyParser:(228,8)-(232,28)|function findCost".
IndexEL mergeIndex(const IndexEL& elementIndex, const SynonymIndex& synonymIndex);

// The text without its line feeds and tabs.
std::string deleteBlanc(std::string_view text);
// Removes the line feeds and tabs of a text in place.
void deleteBlancInPlace(std::string& text);

// True when every character is a space, a tab or a line feed (the empty text
// included). A carriage return is not blank.
bool allBlancs(std::string_view text);

// ---- Lookups --------------------------------------------------------------

// The records of a tag (element index) or text (text index). Kind "E": the
// exact list; kind "N": exact and synonym lists merged by sortPos; any other
// kind, or a tag without an entry: the empty list. Results ascend by
// preorder number.
std::vector<NodePos> getRef(const Index& index, std::string_view tag, std::string_view kind);

// Merge by preorder number; on equal numbers the second list's record comes
// first. Inputs are not checked for order; every record is kept.
std::vector<NodePos> sortPos(const std::vector<NodePos>& first, const std::vector<NodePos>& second);

// Preorder numbers equal / strictly less.
inline bool equ(const NodePos& a, const NodePos& b) { return a.pre == b.pre; }
inline bool lt(const NodePos& a, const NodePos& b) { return a.pre < b.pre; }

// The label of a preorder number in a document mapping. A number without a
// pair throws FatalError::unhandled("./MyParser:(74,0)-(77,24)|function getMapName").
std::string_view getMapName(const Mapping& mapping, std::int32_t pre);

[[noreturn]] void getMapNameFailure();

// The value of the first pair whose key `equality(key, pairKey)` finds equal;
// fails as above when there is none. For pair lists of any key type (the
// query's mapping keys pattern node ids as decimal texts).
template <class Eq, class K, class V>
const V& getMapName(Eq&& equality, const K& key, const std::vector<std::pair<K, V>>& pairs) {
  for (const auto& p : pairs)
    if (equality(key, p.first)) return p.second;
  getMapNameFailure();
}

// ---- Building blocks (exposed for the debug views and tests) --------------

// Files a record under a key with the kind "E" (the exact list), keeping the
// list ascending and keys in first-filed order; gives the new index. Any
// other kind fails with "./MyParser:(55,0)-(63,23)|function addRef". The
// walk files records through a faster builder with the same results.
Index addRef(const Index& index, std::string_view key, const NodePos& record, std::string_view kind);

// Files a synonym-index record under the class code of its tag: in front of
// its class's records, or in a new class at the end. Computes className of
// the tag (and fails as it does).
SynonymIndex addSyn(SynonymIndex synonymIndex, std::string_view tag, TaggedPos record);

// The four accumulators of the recording, in their order. The synonym
// records are kept in recording order and filed (with addSyn) when first
// read, so that recording needs no class code.
struct Recordings {
  IndexEL elementIndex;
  IndexTX textIndex;
  Mapping mapping;
  std::vector<TaggedPos> synonymRecords;
};
// The synonym index the recordings file.
SynonymIndex fileSynonyms(const std::vector<TaggedPos>& synonymRecords);

// Records one numbered node: a label beginning with "@" (flag not looked at)
// or flag 1 goes to the element index (under the name without "@") and the
// synonym records; flag 0 to the text index; every node to the front of the
// mapping. Any other flag fails with "./MyParser:(177,8)-(197,55)|case".
Recordings updateStructures(const Recordings& accumulators, std::string_view label, const NodePos& record,
                            std::int32_t pre, std::int32_t flag);

// Inserts a record after every record with a number not greater than its own.
void insertInOrder(const NodePos& record, std::vector<NodePos>& list);

// Ascending by preorder number, keeping only the first record of each number.
std::vector<NodePos> quickSort(const std::vector<NodePos>& list);

}  // namespace vorn::index
