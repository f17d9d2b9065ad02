// The numbering walk, the synonym merge and the entry parseText of the
// document index. Tests: tests/index/IndexBuildTest.cpp,
// tests/index/XMarkIndexTest.cpp
//
// The walk reads the event stream once, front to back, with an explicit
// stack of open elements (no recursion per element). Each numbered node gets
// its level and the last number of its subtree in flat arrays by preorder
// number, and is recorded in postorder: a text when it is met, an attribute
// after its value text, an element after its attributes and content. Keys of
// the element index are numbered in first-recorded order as they are met;
// after the walk one counting pass over the numbers files every record (a
// 4-byte preorder number) under its key, so each key's records ascend
// without sorting. That gives the same lists as inserting each record after
// every record with a number not greater than its own. The text index is
// filed the same way from the recorded texts when it is first read.
//
// A walk over a whole document text keeps that text as its text buffer: each
// text is written over the part of the document already read (a text is
// never longer than what it was read from), and the rest of the buffer is
// given back once the walk ends.
//
// The data tree is not built by the walk: the walk keeps, for every number,
// its label (a shared bare element node, or a text in the one text buffer:
// no tree node per text) and the last number of its subtree, and the first top-level tree
// is put together from them (again with a stack) when it is first read.
// Its input: "<item id='i1'><name>pen</name></item>" numbers item 1, @id 2,
// i1 3, name 4, pen 5, and gives item^1 over @id^2 (over i1^3) and name^4
// (over pen^5). What it does not take: a document whose walk failed before
// its first top-level node was recorded; reading its data tree fails.
//
// The synonym merge: every recorded element and attribute name is a key of
// the element index, and a class holds at most two labels, so the records of
// a key's class under other names are exactly the exact list of the other
// label of its class. The merge links each key to that label's records,
// which a lookup of both lists hands out with renaming cost 2 added. Its class-code lookups (which fail for a name outside the
// vocabulary) run at the first use of the merged element index.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <unordered_map>

#include "index/MyParserDetail.hpp"
#include "platform/File.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::index {

// ---- Recording and the numbering walk --------------------------------------

namespace {

// Files each number whose key is given into the records of `c`, keys in the
// order of `c`'s key list: counts first, then every number in ascending
// order, so that each key's records ascend with no sorting. keyAt(p) gives
// the key of number p, or -1 for a number that is not filed; it is asked
// for the numbers in ascending order, once per pass, each pass with a fresh
// copy of it.
template <class KeyAt>
void fileRecords(detail::CompactIndex& c, std::int32_t count, const KeyAt& keyAt) {
  const std::size_t keys = c.size();
  c.start.assign(keys + 1, 0);
  {
    KeyAt pass = keyAt;
    for (std::int32_t p = 1; p < count; ++p)
      if (const std::int32_t k = pass(p); k >= 0) ++c.start[static_cast<std::size_t>(k) + 1];
  }
  for (std::size_t k = 0; k < keys; ++k) c.start[k + 1] += c.start[k];
  platform::reserveLarge(c.records, c.start[keys]);
  c.records.resize(c.start[keys]);
  std::vector<std::uint32_t> next(c.start.begin(), c.start.end() - 1);
  KeyAt pass = keyAt;
  for (std::int32_t p = 1; p < count; ++p)
    if (const std::int32_t k = pass(p); k >= 0) c.records[next[static_cast<std::size_t>(k)]++] = p;
}

}  // namespace

// What the walk of one document gives.
struct WalkOutcome {
  detail::CompactIndex elementIndex;  // synonyms not merged
  std::shared_ptr<detail::NodeStore> nodes = std::make_shared<detail::NodeStore>();
  MappingData mapping;      // read from `nodes`
  bool firstTreeDone = false;  // the first top-level node was recorded
  bool anyEvent = false;       // the event list was not empty
  std::exception_ptr failure;  // the walk's failure, if it met one
};

namespace {

const xml::Tree& placeholderTree() {
  static const xml::Tree t = xml::elTree("empty");
  return t;
}

std::string numbered(std::string_view label, std::int32_t p) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, p).ptr;
  std::string s;
  s.reserve(label.size() + 1 + static_cast<std::size_t>(end - digits));
  s.append(label);
  s.push_back('^');
  s.append(digits, end);
  return s;
}

// The first top-level tree of a walk, from the nodes numbered 1 to the last
// number inside node 1: every element or "@" node holds the nodes up to its
// last number. Built with an explicit stack.
xml::Tree dataTreeOf(const WalkOutcome& o) {
  const detail::NodeStore& n = *o.nodes;
  const std::int32_t end = n.lastByPre[1];
  std::vector<std::pair<std::int32_t, std::size_t>> open;  // (number, where its children start)
  std::vector<xml::Tree> kids;
  auto close = [&] {
    const auto [p, from] = open.back();
    open.pop_back();
    const auto first = kids.begin() + static_cast<std::ptrdiff_t>(from);
    std::vector<xml::Tree> children(std::make_move_iterator(first), std::make_move_iterator(kids.end()));
    kids.erase(first, kids.end());
    kids.push_back(xml::elTree(numbered(n.label(p), p), std::move(children)));
  };
  for (std::int32_t p = 1; p <= end; ++p) {
    while (!open.empty() && n.lastByPre[open.back().first] < p) close();
    if (!n.isText(p))
      open.emplace_back(p, kids.size());
    else
      kids.push_back(xml::txTree(numbered(n.label(p), p)));
  }
  while (!open.empty()) close();
  return kids.front();
}

// A quick hash of the short names the walk meets at every tag: eight bytes
// at a time, each mixed in by a multiplication.
std::uint64_t quickHash(std::string_view s) {
  std::uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
  auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  };
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    mix(w);
  }
  if (i < s.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    mix(w);
  }
  return h * 0xC4CEB9FE1A85EC53ull;
}

class Walker {
 public:
  // sizeHint: the length of the document text, to size the per-node arrays.
  explicit Walker(std::size_t sizeHint) {
    reserve(sizeHint);
    // The texts never take more than the document.
    platform::reserveLarge(out_.nodes->texts, sizeHint);
  }
  // A walk over the document `text`, which the texts are written over as it
  // is read (see document()).
  explicit Walker(std::string&& text) {
    reserve(text.size());
    out_.nodes->texts = std::move(text);
  }

  // The document of a walk made with its text.
  std::string_view document() const { return out_.nodes->texts; }

  // One event read in place; false when the walk stops (a surplus end tag
  // at the top).
  bool event(const xml::EventView& ev) {
    out_.anyEvent = true;
    switch (ev.kind) {
      case xml::EventView::Kind::Start:
        start(ev.name, ev.attributes);
        return true;
      case xml::EventView::Kind::Empty:
        start(ev.name, ev.attributes);
        end();
        return true;
      case xml::EventView::Kind::End:
        return end();
      case xml::EventView::Kind::Text:
        text(ev.text);
        return true;
      case xml::EventView::Kind::Other:
        break;
    }
    throw FatalError::unhandled("./MyParser:(148,50)-(168,176)|case");
  }

  // One event; false when the walk stops (a surplus end tag at the top).
  bool event(xml::XMLEvent& ev) {
    out_.anyEvent = true;
    switch (ev.index()) {
      case 0: {
        const auto& s = std::get<xml::StartEvent>(ev);
        start(s.name, s.attributes);
        return true;
      }
      case 1: {
        const auto& s = std::get<xml::EmptyEvent>(ev);
        start(s.name, s.attributes);
        end();
        return true;
      }
      case 2:
        return end();
      case 3:
        text(std::get<xml::TextEvent>(ev).text);
        return true;
      default:
        throw FatalError::unhandled("./MyParser:(148,50)-(168,176)|case");
    }
  }

  WalkOutcome finish() {
    while (!stack_.empty()) end();
    trimTexts();
    out_.mapping.store = out_.nodes;
    fileElementIndex();
    return std::move(out_);
  }

  // What a failed walk keeps: what the data tree needs.
  WalkOutcome failed(std::exception_ptr failure) {
    WalkOutcome f;
    f.failure = std::move(failure);
    f.anyEvent = true;
    f.firstTreeDone = out_.firstTreeDone;
    trimTexts();
    if (f.firstTreeDone) {
      f.nodes = std::move(out_.nodes);
      f.mapping.store = f.nodes;
    }
    return f;
  }

 private:
  // The bare node of an element or attribute label, shared by all its
  // records.
  struct Bare {
    xml::Tree node;
    std::int32_t name;  // its place in the node store's names
  };
  struct Frame {
    std::int32_t pre;
    Bare* bare;
  };

  void reserve(std::size_t sizeHint) {
    // Reserved space that is never written costs address space only.
    const std::size_t nodes = sizeHint / 24;  // XMark: about one node per 29 bytes
    detail::NodeStore& n = *out_.nodes;
    platform::reserveLarge(n.lastByPre, nodes + 1);
    platform::reserveLarge(n.levelByPre, nodes + 1);
    platform::reserveLarge(n.what, nodes + 1);
    platform::reserveLarge(n.textEnd, nodes / 2);
    n.lastByPre.push_back(0);  // numbers start at 1
    n.levelByPre.push_back(0);
    n.what.push_back(detail::NodeStore::absent);
  }

  // Cuts the text buffer to its texts; the pages of a document read in
  // place beyond them go back to the system.
  void trimTexts() {
    std::string& t = out_.nodes->texts;
    const std::size_t used = out_.nodes->textBytes;
    if (used >= t.size()) return;
    const std::size_t size = t.size();
    t.resize(used);
    platform::releasePages(t.data() + used + 1, size - used - 1);
  }

  std::int32_t level() const { return static_cast<std::int32_t>(stack_.size()) * 2; }

  std::int32_t number(std::int32_t lvl) {
    const std::int32_t p = ++counter_;
    detail::NodeStore& n = *out_.nodes;
    n.lastByPre.push_back(p);
    n.levelByPre.push_back(lvl);
    n.what.push_back(detail::NodeStore::absent);
    return p;
  }
  void recorded(std::int32_t p, std::int32_t last, std::int32_t what) {
    detail::NodeStore& n = *out_.nodes;
    n.lastByPre[static_cast<std::size_t>(p)] = last;
    n.what[static_cast<std::size_t>(p)] = what;
    if (p == 1) out_.firstTreeDone = true;
  }

  // The element-index key of a label, numbered in first-recorded order.
  std::int32_t keyOf(std::string_view key) {
    detail::CompactIndex& el = out_.elementIndex;
    const std::uint64_t h = detail::KeyTable::hash(key);
    if (const std::int64_t k = el.find(key, h); k >= 0) return static_cast<std::int32_t>(k);
    el.names.emplace_back(key);
    el.byKey.insert(h, el.names.size() - 1);
    return static_cast<std::int32_t>(el.names.size() - 1);
  }

  // The bare node of an element or attribute label, one per label.
  Bare& bareElement(std::string_view label) {
    const std::uint64_t h = quickHash(label);
    const std::int64_t at =
        bareTable_.find(label, h, [this](std::size_t i) -> std::string_view { return labelOf(bares_[i].node); });
    if (at >= 0) return bares_[static_cast<std::size_t>(at)];
    xml::Tree t = xml::elTree(std::string(label));
    const auto name = static_cast<std::int32_t>(out_.nodes->names.size());
    out_.nodes->names.push_back(t);
    keyOfName_.push_back(-1);
    bares_.push_back(Bare{std::move(t), name});
    bareTable_.insert(h, bares_.size() - 1);
    return bares_.back();
  }

  // Records a text node; a text that begins with "@" is filed in the
  // element index like an attribute child named by the rest.
  // The text may lie in the part of the document the text buffer is
  // written over, so it is read in full before it is written.
  void recordText(std::string_view textValue, std::int32_t p) {
    if (!textValue.empty() && textValue[0] == '@') atTexts_.emplace_back(p, keyOf(textValue.substr(1)));
    recorded(p, p, out_.nodes->addText(textValue));
  }

  // Records an element or attribute child under its name without "@".
  void recordName(const Bare& bare, std::int32_t p, std::int32_t last) {
    recorded(p, last, bare.name);
    std::int32_t& key = keyOfName_[static_cast<std::size_t>(bare.name)];
    if (key < 0) {
      std::string_view name = labelOf(bare.node);
      if (!name.empty() && name[0] == '@') name.remove_prefix(1);
      key = keyOf(name);
    }
  }

  // The element index's records, from the node arrays.
  void fileElementIndex() {
    detail::CompactIndex& el = out_.elementIndex;
    const detail::NodeStore& n = *out_.nodes;
    el.nodes = out_.nodes;
    // next: the first text beginning with "@" not yet met.
    fileRecords(el, static_cast<std::int32_t>(n.what.size()),
                [&n, this, next = std::size_t{0}](std::int32_t p) mutable -> std::int32_t {
                  const std::int32_t w = n.what[static_cast<std::size_t>(p)];
                  if (w >= 0) return keyOfName_[static_cast<std::size_t>(w)];
                  if (next < atTexts_.size() && atTexts_[next].first == p) return atTexts_[next++].second;
                  return -1;
                });
  }

  void text(std::string_view t) {
    if (allBlancs(t)) return;
    recordText(t, number(level()));
  }

  // The start of an element read in place. Each attribute's label is
  // looked up before its value is written: in a walk over its own document
  // the texts are written over what was read, here the tag itself.
  void start(std::string_view name, const std::vector<xml::EventView::Attribute>& attrs) {
    const std::int32_t p = number(level());
    stack_.push_back(Frame{p, &bareElement(name)});
    const std::int32_t attLevel = level();
    for (const auto& a : attrs) {
      const std::int32_t ap = number(attLevel);
      label_.assign("@").append(a.name);
      Bare& bare = bareElement(label_);
      std::string_view value = a.raw;
      if (a.expand) {
        value_.clear();
        xml::EventView::appendExpanded(value_, a.raw);
        value = value_;
      }
      if (!allBlancs(value)) recordText(value, number(attLevel + 2));
      recordName(bare, ap, counter_);
    }
  }

  void start(const std::string& name, const xml::EventAttributes& attrs) {
    const std::int32_t p = number(level());
    stack_.push_back(Frame{p, &bareElement(name)});
    const std::int32_t attLevel = level();
    std::string label;
    for (const auto& a : attrs) {
      const std::int32_t ap = number(attLevel);
      std::string_view value = a.lazyValue.raw();
      if (a.lazyValue.needsExpansion()) {
        value_.clear();
        a.lazyValue.appendValue(value_);
        value = value_;
      }
      if (!allBlancs(value)) recordText(value, number(attLevel + 2));
      label.assign("@").append(a.name);
      recordName(bareElement(label), ap, counter_);
    }
  }

  bool end() {
    if (stack_.empty()) return false;
    const Frame f = stack_.back();
    stack_.pop_back();
    recordName(*f.bare, f.pre, counter_);
    return true;
  }

  WalkOutcome out_;
  std::deque<Bare> bares_;  // by name number; never moved
  detail::KeyTable bareTable_;
  std::vector<std::int32_t> keyOfName_;  // element-index key of each bare node, or -1
  std::vector<std::pair<std::int32_t, std::int32_t>> atTexts_;  // (number, key) of texts beginning with "@"
  std::vector<Frame> stack_;
  std::string value_;  // the attribute value being read
  std::string label_;  // the label of the attribute being read
  std::int32_t counter_ = 0;
};

}  // namespace

// Walks the events as far as the walk goes. A failure (a rejected event, or
// one the parser throws while producing an event or attribute value) stops
// the walk and is kept in the outcome.
WalkOutcome walkEvents(xml::EventStream& events, std::size_t sizeHint) {
  Walker w(sizeHint);
  std::exception_ptr failure;
  try {
    while (auto ev = events.next())
      if (!w.event(*ev)) break;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) return w.failed(std::move(failure));
  return w.finish();
}

// The same over a whole document text, whose buffer then holds the texts.
WalkOutcome walkDocument(std::string&& text) {
  Walker w(std::move(text));
  std::exception_ptr failure;
  try {
    xml::EventStream events = xml::parseDocument(w.document());
    xml::EventView ev;
    while (events.nextView(ev))
      if (!w.event(ev)) break;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) return w.failed(std::move(failure));
  return w.finish();
}

// The text index of a walk: equal texts share one entry, keys in the order
// of their first text (texts are leaves, so preorder meets them in their
// recording order).
detail::CompactIndex textIndexOf(const WalkOutcome& o) {
  detail::CompactIndex tx;
  tx.nodes = o.nodes;
  tx.texts = true;
  const detail::NodeStore& n = *o.nodes;
  const auto count = static_cast<std::int32_t>(n.what.size());
  std::vector<std::int32_t> keyOfText(n.textEnd.size(), -1);
  for (std::int32_t p = 1; p < count; ++p) {
    const std::int32_t w = n.what[static_cast<std::size_t>(p)];
    if (w >= 0 || w == detail::NodeStore::absent) continue;
    const auto t = static_cast<std::size_t>(-(w + 1));
    const std::string_view text = n.text(t);
    if (!text.empty() && text[0] == '@') continue;  // filed in the element index
    const std::uint64_t h = detail::KeyTable::hash(text);
    std::int64_t k = tx.find(text, h);
    if (k < 0) {
      k = static_cast<std::int64_t>(tx.textKeys.size());
      tx.textKeys.push_back(text);
      tx.byKey.insert(h, static_cast<std::size_t>(k));
    }
    keyOfText[t] = static_cast<std::int32_t>(k);
  }
  fileRecords(tx, count, [&n, &keyOfText](std::int32_t p) -> std::int32_t {
    const std::int32_t w = n.what[static_cast<std::size_t>(p)];
    if (w >= 0 || w == detail::NodeStore::absent) return -1;
    return keyOfText[static_cast<std::size_t>(-(w + 1))];
  });
  return tx;
}

// The merged element index: every key is linked to the other label of its
// class, with that label's renaming cost. Fails with the class-table failure
// when any key is outside the vocabulary (checked before anything changes).
detail::CompactIndex mergeIndexData(detail::CompactIndex el) {
  for (std::size_t k = 0; k < el.size(); ++k) (void)className(el.key(k));
  el.other.assign(el.size(), -1);
  el.otherCost.assign(el.size(), 0);
  for (std::size_t k = 0; k < el.size(); ++k) {
    const std::string* other = otherLabelOfClass(el.key(k));
    if (!other) continue;
    const std::int64_t o = el.find(*other);
    if (o < 0) continue;
    el.other[k] = static_cast<std::int32_t>(o);
    el.otherCost[k] = classOfSyn(el.key(k)).back().second;
  }
  return el;
}

// The synonym index of a walk: every element and attribute name (and the
// rest of every text that begins with "@") in recording order, filed under
// its class code; classes in first-recorded order, records newest first.
SynonymIndex synonymIndexOf(const WalkOutcome& o) {
  const detail::NodeStore& n = *o.nodes;
  std::vector<TaggedPos> records;
  for (const std::int32_t pre : n.recordingOrder()) {
    const auto i = static_cast<std::size_t>(pre);
    const std::int32_t w = n.what[i];
    std::string_view tag = n.label(pre);
    if (w < 0 && (tag.empty() || tag[0] != '@')) continue;
    xml::Tree node = w >= 0 ? n.names[static_cast<std::size_t>(w)] : xml::txTree(std::string(tag));
    if (!tag.empty() && tag[0] == '@') tag.remove_prefix(1);
    records.push_back(TaggedPos{std::string(tag), NodePos{pre, n.levelByPre[i], n.lastByPre[i], 0, 0, std::move(node)}});
  }
  return fileSynonyms(records);
}

IndexEL mergeIndex(const IndexEL& elementIndex, const SynonymIndex& synonymIndex) {
  std::vector<IndexEntry> merged;
  merged.reserve(elementIndex.entries().size());
  for (const auto& e : elementIndex.entries()) {
    const ClassCode& code = className(e.key);
    const SynonymClass* cls = nullptr;
    for (const auto& c : synonymIndex)
      if (c.code == code) {
        cls = &c;
        break;
      }
    const SynonymList costs = classOfSyn(e.key);
    std::vector<NodePos> added;
    if (cls)
      for (const auto& r : cls->records) {
        if (r.tag == e.key) continue;
        NodePos n = r.pos;
        const auto c = std::find_if(costs.begin(), costs.end(), [&](const auto& p) { return p.first == r.tag; });
        if (c == costs.end()) throw FatalError::unhandled("./MyParser:(228,8)-(232,28)|function findCost");
        n.renCost += c->second;
        added.push_back(std::move(n));
      }
    // Each added record goes in front of the entry's own synonym list.
    std::reverse(added.begin(), added.end());
    added.insert(added.end(), e.synonyms.begin(), e.synonyms.end());
    merged.push_back(IndexEntry{e.key, e.exact, quickSort(added)});
  }
  return Index(std::move(merged));
}

// ---- parseText --------------------------------------------------------------

namespace {

struct DocumentState {
  explicit DocumentState(std::function<std::shared_ptr<WalkOutcome>()> producer) : walk(std::move(producer)) {}

  // The outcome of the walk; rethrows its failure.
  WalkOutcome& walked() const {
    WalkOutcome& o = *walk.get();
    if (o.failure) std::rethrow_exception(o.failure);
    return o;
  }

  Lazy<std::shared_ptr<WalkOutcome>> walk;
};

// An index handed out as 4-byte records; its entries are listed only when
// asked for (debug views, tests).
class CompactIndexSource : public detail::IndexSource {
 public:
  CompactIndexSource() : listed_([this] {
    IndexData d;
    d.entries = compact()->list();
    d.reindex();
    return d;
  }) {}
  const IndexData& data() const override { return listed_.get(); }
 private:
  Lazy<IndexData> listed_;
};

class UnmergedIndexSource final : public CompactIndexSource {
 public:
  explicit UnmergedIndexSource(std::shared_ptr<DocumentState> s) : s_(std::move(s)) {}
  const detail::CompactIndex* compact() const override { return &s_->walked().elementIndex; }
 private:
  std::shared_ptr<DocumentState> s_;
};

// Fails when a walk gives no data tree; true when it gives the placeholder.
bool checkWalkTree(const WalkOutcome& o) {
  if (o.firstTreeDone) return false;
  if (o.failure) std::rethrow_exception(o.failure);
  if (!o.anyEvent) return true;
  throw FatalError("the document gives no data tree: no element or text before its first end tag");
}

std::shared_ptr<const Lazy<xml::Tree>> lazyDataTree(std::shared_ptr<DocumentState> state) {
  return std::make_shared<const Lazy<xml::Tree>>([state]() -> xml::Tree {
    const WalkOutcome& o = *state->walk.get();
    return checkWalkTree(o) ? placeholderTree() : dataTreeOf(o);
  });
}

std::shared_ptr<const Lazy<DocumentNodes>> lazyDocumentNodes(std::shared_ptr<DocumentState> state) {
  return std::make_shared<const Lazy<DocumentNodes>>([state]() -> DocumentNodes {
    const WalkOutcome& o = *state->walk.get();
    if (checkWalkTree(o)) return DocumentNodes{};
    return DocumentNodes(o.nodes);
  });
}

std::function<void()> dataTreeCheck(std::shared_ptr<DocumentState> state) {
  return [state] { (void)checkWalkTree(*state->walk.get()); };
}

class MergedIndexSource final : public CompactIndexSource {
 public:
  explicit MergedIndexSource(std::shared_ptr<DocumentState> s)
      : merged_([s] {
          detail::CompactIndex& el = s->walked().elementIndex;
          for (std::size_t k = 0; k < el.size(); ++k) (void)className(el.key(k));
          return mergeIndexData(std::move(el));
        }) {}
  const detail::CompactIndex* compact() const override { return &merged_.get(); }
 private:
  Lazy<detail::CompactIndex> merged_;
};

class TextIndexSource final : public CompactIndexSource {
 public:
  explicit TextIndexSource(std::shared_ptr<DocumentState> s)
      : index_([s] { return textIndexOf(s->walked()); }) {}
  const detail::CompactIndex* compact() const override { return &index_.get(); }
 private:
  Lazy<detail::CompactIndex> index_;
};

class DocMappingSource final : public detail::MappingSource {
 public:
  explicit DocMappingSource(std::shared_ptr<DocumentState> s) : s_(std::move(s)) {}
  const MappingData& data() const override { return s_->walked().mapping; }
 private:
  std::shared_ptr<DocumentState> s_;
};

}  // namespace

namespace {

ParsedText parsedTextOf(std::shared_ptr<DocumentState> state) {
  ParsedText out;
  out.elementIndex = Index(std::make_shared<MergedIndexSource>(state));
  out.textIndex = Index(std::make_shared<TextIndexSource>(state));
  out.mapping = Mapping(std::make_shared<DocMappingSource>(state));
  out.dataTree = lazyDataTree(state);
  out.checkDataTree = dataTreeCheck(state);
  out.documentNodes = lazyDocumentNodes(state);
  return out;
}

}  // namespace

ParsedText parseText(std::string text) {
  return parsedTextOf(std::make_shared<DocumentState>([text = std::move(text)]() mutable {
    deleteBlancInPlace(text);
    return std::make_shared<WalkOutcome>(walkDocument(std::move(text)));
  }));
}

ParsedText parseTextNow(std::string&& text) {
  deleteBlancInPlace(text);
  return parsedTextOf(std::make_shared<DocumentState>([cleaned = std::move(text)]() mutable {
    return std::make_shared<WalkOutcome>(walkDocument(std::move(cleaned)));
  }));
}

ParsedText parseTextNow(std::string_view text) {
  return parsedTextOf(std::make_shared<DocumentState>([cleaned = deleteBlanc(text)]() mutable {
    return std::make_shared<WalkOutcome>(walkDocument(std::move(cleaned)));
  }));
}

RawIndexes buildIndexes(xml::EventStream events) {
  auto stream = std::make_shared<xml::EventStream>(std::move(events));
  auto state = std::make_shared<DocumentState>([stream] {
    auto o = std::make_shared<WalkOutcome>(walkEvents(*stream, 0));
    return o;
  });
  RawIndexes out;
  out.elementIndex = Index(std::make_shared<UnmergedIndexSource>(state));
  out.textIndex = Index(std::make_shared<TextIndexSource>(state));
  out.mapping = Mapping(std::make_shared<DocMappingSource>(state));
  out.synonymIndex = std::make_shared<const Lazy<SynonymIndex>>([state] { return synonymIndexOf(state->walked()); });
  out.dataTree = lazyDataTree(state);
  return out;
}

}  // namespace vorn::index
