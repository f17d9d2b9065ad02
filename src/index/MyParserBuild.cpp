// The numbering walk, the synonym merge and the entry parseText of the
// document index. Tests: tests/index/IndexBuildTest.cpp,
// tests/index/XMarkIndexTest.cpp
//
// The walk reads the event stream once, front to back, with an explicit
// stack of open elements (no recursion per element). Each numbered node gets
// its record (preorder number, level, last number of its subtree) and is
// recorded in postorder: a text when it is met, an attribute after its value
// text, an element after its attributes and content. Keys of both indexes
// keep their first-recorded order (a vector beside a hash map); exact lists
// are appended in recording order and stably sorted by preorder number at the
// end, which gives the same lists as inserting each record after every record
// with a number not greater than its own. The text index is filed after the
// walk, from the recorded text nodes, when it is first read.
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
// label of its class. The merge gives each key that list with renaming cost
// 2 added. Its class-code lookups (which fail for a name outside the
// vocabulary) run at the first use of the merged element index.
#include <algorithm>
#include <charconv>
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

// An index under construction: keys in first-filed order.
class IndexBuilder {
 public:
  // The entry of a key, or -1.
  std::int64_t find(std::string_view key, std::uint64_t h) const {
    return byKey_.find(key, h, [this](std::size_t k) -> std::string_view { return entries_[k].key; });
  }
  const IndexEntry& entry(std::int64_t i) const { return entries_[static_cast<std::size_t>(i)]; }

  // Files a record under a key; gives the key's entry.
  std::size_t addRef(std::string_view key, NodePos record) {
    const std::uint64_t h = detail::KeyTable::hash(key);
    return addAt(find(key, h), h, key, std::move(record));
  }

  // Files a record in entry `at`, or under a new key when `at` is -1; h is
  // the key's hash. Gives the entry.
  std::size_t addAt(std::int64_t at, std::uint64_t h, std::string_view key, NodePos record) {
    std::size_t i;
    if (at < 0) {
      i = entries_.size();
      entries_.push_back(IndexEntry{std::string(key), {}, {}});
      byKey_.insert(h, i);
      sorted_.push_back(true);
    } else {
      i = static_cast<std::size_t>(at);
    }
    auto& list = entries_[i].exact;
    if (!list.empty() && list.back().pre > record.pre) sorted_[i] = false;
    list.push_back(std::move(record));
    return i;
  }

  IndexData finish() {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (!sorted_[i])
        std::stable_sort(entries_[i].exact.begin(), entries_[i].exact.end(),
                         [](const NodePos& a, const NodePos& b) { return a.pre < b.pre; });
    IndexData d;
    d.entries = std::move(entries_);
    d.byKey = std::move(byKey_);
    return d;
  }

 private:
  std::vector<IndexEntry> entries_;
  detail::KeyTable byKey_;
  std::vector<bool> sorted_;
};

}  // namespace

// What the walk of one document gives.
struct WalkOutcome {
  IndexData elementIndex;   // synonym lists empty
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

class Walker {
 public:
  // sizeHint: the length of the document text, to size the per-node arrays.
  explicit Walker(std::size_t sizeHint) {
    // Reserved space that is never written costs address space only.
    const std::size_t nodes = sizeHint / 24;  // XMark: about one node per 29 bytes
    detail::NodeStore& n = *out_.nodes;
    platform::reserveLarge(n.lastByPre, nodes + 1);
    platform::reserveLarge(n.what, nodes + 1);
    platform::reserveLarge(n.texts, sizeHint);  // the texts never take more than the document
    n.lastByPre.push_back(0);  // numbers start at 1
    n.what.push_back(detail::NodeStore::absent);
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
        text(std::move(std::get<xml::TextEvent>(ev).text));
        return true;
      default:
        throw FatalError::unhandled("./MyParser:(148,50)-(168,176)|case");
    }
  }

  WalkOutcome finish() {
    while (!stack_.empty()) end();
    out_.mapping.store = out_.nodes;
    out_.elementIndex = el_.finish();
    return std::move(out_);
  }

  // What a failed walk keeps: what the data tree needs.
  WalkOutcome failed(std::exception_ptr failure) {
    WalkOutcome f;
    f.failure = std::move(failure);
    f.anyEvent = true;
    f.firstTreeDone = out_.firstTreeDone;
    if (f.firstTreeDone) {
      f.nodes = std::move(out_.nodes);
      f.mapping.store = f.nodes;
    }
    return f;
  }

 private:
  // The bare node of an element or attribute label, shared by all its
  // records, and the element-index entry of its key once known.
  struct Bare {
    xml::Tree node;
    std::int32_t name;  // its place in the node store's names
    std::int64_t entry = -1;
  };
  struct Frame {
    std::int32_t pre;
    Bare* bare;
  };

  std::int32_t level() const { return static_cast<std::int32_t>(stack_.size()) * 2; }

  std::int32_t number() {
    const std::int32_t p = ++counter_;
    out_.nodes->lastByPre.push_back(p);
    out_.nodes->what.push_back(detail::NodeStore::absent);
    return p;
  }
  void recorded(std::int32_t p, std::int32_t last, std::int32_t what) {
    detail::NodeStore& n = *out_.nodes;
    n.lastByPre[static_cast<std::size_t>(p)] = last;
    n.what[static_cast<std::size_t>(p)] = what;
    if (p == 1) out_.firstTreeDone = true;
  }

  // The bare node of an element or attribute label, one per label.
  Bare& bareElement(std::string_view label) {
    auto it = bare_.find(label);
    if (it != bare_.end()) return it->second;
    xml::Tree t = xml::elTree(std::string(label));
    std::string_view stable = labelOf(t);
    const auto name = static_cast<std::int32_t>(out_.nodes->names.size());
    out_.nodes->names.push_back(t);
    return bare_.emplace(stable, Bare{std::move(t), name, -1}).first->second;
  }

  // Records a text node (flag 0); a text that begins with "@" is filed like
  // an attribute child named by the rest. Equal texts share one bare node.
  void recordText(std::string&& textValue, std::int32_t p, std::int32_t lvl) {
    recorded(p, p, out_.nodes->addText(textValue));
    if (!textValue.empty() && textValue[0] == '@') {
      xml::Tree node = xml::txTree(std::move(textValue));
      const std::string_view key = std::string_view(labelOf(node)).substr(1);
      el_.addRef(key, NodePos{p, lvl, p, 0, 0, std::move(node)});
      return;
    }
  }

  // Records an element or attribute child (flag 1) under its name without "@".
  void recordName(Bare& bare, std::int32_t p, std::int32_t lvl, std::int32_t last) {
    recorded(p, last, bare.name);
    NodePos record{p, lvl, last, 0, 0, bare.node};
    if (bare.entry >= 0) {
      el_.addAt(bare.entry, 0, {}, std::move(record));
    } else {
      std::string_view key = labelOf(bare.node);
      if (!key.empty() && key[0] == '@') key.remove_prefix(1);
      bare.entry = static_cast<std::int64_t>(el_.addRef(key, std::move(record)));
    }
  }

  void text(std::string&& t) {
    if (allBlancs(t)) return;
    const std::int32_t p = number();
    recordText(std::move(t), p, level());
  }

  void start(const std::string& name, const xml::EventAttributes& attrs) {
    const std::int32_t p = number();
    stack_.push_back(Frame{p, &bareElement(name)});
    const std::int32_t attLevel = level();
    std::string label;
    for (const auto& a : attrs) {
      const std::int32_t ap = number();
      std::string value = a.value();
      if (!allBlancs(value)) recordText(std::move(value), number(), attLevel + 2);
      label.assign("@").append(a.name);
      recordName(bareElement(label), ap, attLevel, counter_);
    }
  }

  bool end() {
    if (stack_.empty()) return false;
    const Frame f = stack_.back();
    stack_.pop_back();
    recordName(*f.bare, f.pre, level(), counter_);
    return true;
  }

  WalkOutcome out_;
  IndexBuilder el_;
  std::unordered_map<std::string_view, Bare, detail::StringHash, std::equal_to<>> bare_;
  std::vector<Frame> stack_;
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

// The text index of a walk: equal texts share one entry, and every record
// of a text holds the node of its first occurrence.
IndexData textIndexOf(const WalkOutcome& o) {
  IndexBuilder tx;
  // Texts are leaves, so preorder meets them in their recording order; the
  // level is twice the number of open ancestors.
  const detail::NodeStore& n = *o.nodes;
  std::vector<std::int32_t> open;
  const auto count = static_cast<std::int32_t>(n.what.size());
  for (std::int32_t p = 1; p < count; ++p) {
    while (!open.empty() && n.lastByPre[static_cast<std::size_t>(open.back())] < p) open.pop_back();
    if (!n.has(p)) continue;  // only a failed walk leaves numbers unrecorded
    if (!n.isText(p)) {
      open.push_back(p);
      continue;
    }
    const std::string_view text = n.label(p);
    if (!text.empty() && text[0] == '@') continue;  // filed in the element index
    const auto lvl = static_cast<std::int32_t>(open.size()) * 2;
    const std::uint64_t h = detail::KeyTable::hash(text);
    const std::int64_t entry = tx.find(text, h);
    xml::Tree shared = entry >= 0 ? tx.entry(entry).exact.front().node : xml::txTree(std::string(text));
    tx.addAt(entry, h, text, NodePos{p, lvl, p, 0, 0, std::move(shared)});
  }
  return tx.finish();
}

// The merged element index: every key gets the exact records of the other
// label of its class, renaming cost 2 added. Fails with the class-table
// failure when any key is outside the vocabulary.
IndexData mergeIndexData(IndexData el) {
  for (auto& e : el.entries) {
    const std::string* other = otherLabelOfClass(e.key);
    if (!other) continue;
    const IndexEntry* o = el.find(*other);
    if (!o) continue;
    const std::int32_t add = classOfSyn(e.key).back().second;
    e.synonyms.reserve(o->exact.size());
    for (const auto& r : o->exact) {
      NodePos s = r;
      s.renCost += add;
      e.synonyms.push_back(std::move(s));
    }
  }
  return el;
}

// The synonym index of a walk: every element and attribute name (and the
// rest of every text that begins with "@") in recording order, filed under
// its class code; classes in first-recorded order, records newest first.
SynonymIndex synonymIndexOf(const WalkOutcome& o) {
  const std::vector<std::int32_t> order = o.nodes->recordingOrder();
  std::vector<std::pair<const std::string*, const NodePos*>> byPre(o.nodes->what.size(), {nullptr, nullptr});
  for (const auto& e : o.elementIndex.entries)
    for (const auto& r : e.exact)
      if (r.pre >= 0 && static_cast<std::size_t>(r.pre) < byPre.size()) byPre[r.pre] = {&e.key, &r};
  std::vector<TaggedPos> records;
  for (const std::int32_t pre : order) {
    const auto [tag, rec] = byPre[static_cast<std::size_t>(pre)];
    if (tag) records.push_back(TaggedPos{*tag, *rec});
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

class UnmergedIndexSource final : public detail::IndexSource {
 public:
  explicit UnmergedIndexSource(std::shared_ptr<DocumentState> s) : s_(std::move(s)) {}
  const IndexData& data() const override { return s_->walked().elementIndex; }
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

class MergedIndexSource final : public detail::IndexSource {
 public:
  explicit MergedIndexSource(std::shared_ptr<DocumentState> s)
      : merged_([s] {
          IndexData& el = s->walked().elementIndex;
          for (const auto& e : el.entries) (void)className(e.key);
          return mergeIndexData(std::move(el));
        }) {}
  const IndexData& data() const override { return merged_.get(); }
 private:
  Lazy<IndexData> merged_;
};

class TextIndexSource final : public detail::IndexSource {
 public:
  explicit TextIndexSource(std::shared_ptr<DocumentState> s)
      : index_([s] { return textIndexOf(s->walked()); }) {}
  const IndexData& data() const override { return index_.get(); }
 private:
  Lazy<IndexData> index_;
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
    std::string cleaned = deleteBlanc(text);
    std::string().swap(text);
    const std::size_t size = cleaned.size();
    xml::EventStream events = xml::parseDocument(std::move(cleaned));
    return std::make_shared<WalkOutcome>(walkEvents(events, size));
  }));
}

ParsedText parseTextNow(std::string&& text) {
  deleteBlancInPlace(text);
  return parsedTextOf(std::make_shared<DocumentState>([cleaned = std::move(text)]() mutable {
    const std::size_t size = cleaned.size();
    xml::EventStream events = xml::parseDocument(std::move(cleaned));
    return std::make_shared<WalkOutcome>(walkEvents(events, size));
  }));
}

ParsedText parseTextNow(std::string_view text) {
  return parsedTextOf(std::make_shared<DocumentState>([cleaned = deleteBlanc(text)]() mutable {
    const std::size_t size = cleaned.size();
    xml::EventStream events = xml::parseDocument(std::move(cleaned));
    return std::make_shared<WalkOutcome>(walkEvents(events, size));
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
