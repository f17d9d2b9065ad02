// Label components and the removal of answers from a numbered document
// (tests: tests/query/DeleteEmbTest.cpp).
//
// The removal walk goes down the document and the answer together: from the
// document element towards the position of the answer's root, then, where a
// document node matches an answer node, the answer's sons are taken out of
// that node's sons one after another, each again by position. Only the nodes
// on those paths are rebuilt; every other subtree is shared unchanged.
//
// The walk is a small machine over an explicit stack of continuations (what
// to do with the sons or trees a sub-walk gives back), so a document of any
// depth costs heap, not native stack.
//
// Labels are read from the end: a node's number (a document node's preorder
// number, an answer or bound node's position) is the component after the last
// "^", and an answer node's query id the one before it. For the labels the
// index and the search build these are components 2 and 3; reading them from
// the end also places document texts that contain a "^". A label without a
// readable position (a text leaf a match condition made of an element)
// cannot be located and takes nothing away.
#include "query/DeleteEmb.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <variant>

#include "platform/FatalError.hpp"

namespace vorn::query {

// ---- Label components -------------------------------------------------------

std::string getLabelComponent(std::string_view label, int k) {
  if (k < 1) throw FatalError("Attention: label component " + std::to_string(k) + " of " +
                              std::string(label) + " does not exist.");
  int counter = k;
  std::size_t start = 0;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '^') continue;
    if (counter == 1) return std::string(label.substr(start, i - start));
    --counter;
    start = i + 1;
  }
  if (counter == 1) return std::string(label.substr(start));
  throw FatalError("Attention: label component " + std::to_string(k) + " of " +
                   std::string(label) + " does not exist.");
}

std::string labelText(const Tree& tree) {
  if (const auto* e = std::get_if<xml::ELNode>(&tree.label())) return e->name;
  if (const auto* t = std::get_if<xml::TXNode>(&tree.label())) return t->text;
  return {};
}

std::string getfromLabel(const Tree& tree, int k) { return getLabelComponent(labelText(tree), k); }

std::vector<Tree> makeT(const std::string& name, const std::vector<Tree>& children) {
  if (children.empty()) return {};
  return {xml::elTree(name, children)};
}

std::optional<std::string_view> lastComponent(std::string_view label) {
  const std::size_t p = label.rfind('^');
  if (p == std::string_view::npos) return std::nullopt;
  return label.substr(p + 1);
}

std::optional<std::string_view> idComponent(std::string_view label) {
  const std::size_t p = label.rfind('^');
  if (p == std::string_view::npos || p == 0) return std::nullopt;
  const std::size_t q = label.rfind('^', p - 1);
  if (q == std::string_view::npos) return std::nullopt;
  return label.substr(q + 1, p - q - 1);
}

std::optional<std::int64_t> readDecimal(std::string_view text, bool blanksAllowed) {
  if (blanksAllowed) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  }
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::int64_t readNumber(std::optional<std::string_view> text) {
  if (text) {
    if (auto v = readDecimal(*text, false)) return *v;
    throw FatalError("Attention: " + std::string(*text) + " is not a number.");
  }
  throw FatalError("Attention: a label has no number.");
}

bool isCombinedRoot(const Tree& tree) {
  if (!std::holds_alternative<xml::ELNode>(tree.label())) return false;
  const std::string n = labelText(tree);
  return n == "and^1^0" || n == "or^1^0" || n == "xor^1^0";
}

std::vector<std::size_t> memberOrder(const std::vector<Tree>& members) {
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string l = labelText(members[i]);
    const auto c = idComponent(l);
    const auto id = c ? readDecimal(*c, true) : std::nullopt;
    keys.emplace_back(id ? *id : INT64_MAX, i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (const auto& k : keys) order.push_back(k.second);
  return order;
}

// ---- Removal walk -----------------------------------------------------------

namespace {

bool isText(const Tree& t) { return std::holds_alternative<xml::TXNode>(t.label()); }


// A matches D: D's number equals A's position, as texts without
// associations and as integers with them.
bool matches(const Tree& d, const Tree& a, bool withAssociations) {
  const std::string dl = labelText(d);
  const std::string al = labelText(a);
  const auto dn = lastComponent(dl);
  const auto ap = lastComponent(al);
  if (!dn || !ap) return false;
  if (!withAssociations) return *dn == *ap;
  const auto x = readDecimal(*dn, true);
  const auto y = readDecimal(*ap, true);
  return x && y && *x == *y;
}

std::optional<std::int64_t> queryId(const Tree& a) {
  const std::string al = labelText(a);
  const auto id = idComponent(al);
  if (!id) return std::nullopt;
  return readDecimal(*id, true);
}

Tree stayWith(const Tree& d, std::vector<Tree> sons) {
  return Tree(xml::ELNode{labelText(d), {}}, std::move(sons));
}

using Assocs = std::vector<Association>;
Assocs tail(const Assocs& l) { return Assocs(l.begin() + 1, l.end()); }

// What to do with the trees a finished sub-walk hands back.
struct Splice {       // findNode: put them in place of son `index`
  std::vector<Tree> sons;
  std::size_t index;
};
struct NextAnswer {   // delAux: go on with the answer tree `index`
  std::shared_ptr<const std::vector<Tree>> answers;
  std::size_t index;
};
struct Keep {         // D stays with the sons, even if none are left
  Tree d;
};
struct KeepIfAny {    // D stays with the sons if any are left, else is gone;
  Tree d;             // with `left`, those are the associations left
  std::optional<Assocs> left;
};
using Cont = std::variant<Splice, NextAnswer, Keep, KeepIfAny>;

struct WalkCall {
  Tree d;
  Tree a;
  Assocs l;
};
struct FindNodeCall {
  std::vector<Tree> sons;
  Tree a;
  Assocs l;
};
struct DelAuxCall {
  std::vector<Tree> sons;
  std::shared_ptr<const std::vector<Tree>> answers;
  std::size_t index;
  Assocs l;
};
using Call = std::variant<WalkCall, FindNodeCall, DelAuxCall>;

class Machine {
 public:
  WalkResult run(Call call) {
    std::optional<WalkResult> result;
    for (;;) {
      if (!result) {
        result = step(call);
        if (!result) continue;  // `call` was replaced by the next call
      }
      if (conts_.empty()) return std::move(*result);
      Cont c = std::move(conts_.back());
      conts_.pop_back();
      if (auto* s = std::get_if<Splice>(&c)) {
        std::vector<Tree> out;
        out.reserve(s->sons.size() + result->trees.size());
        for (std::size_t i = 0; i < s->index; ++i) out.push_back(s->sons[i]);
        for (auto& t : result->trees) out.push_back(std::move(t));
        for (std::size_t i = s->index + 1; i < s->sons.size(); ++i) out.push_back(s->sons[i]);
        result->trees = std::move(out);
      } else if (auto* n = std::get_if<NextAnswer>(&c)) {
        call = DelAuxCall{std::move(result->trees), n->answers, n->index, std::move(result->left)};
        result.reset();
      } else if (auto* k = std::get_if<Keep>(&c)) {
        result->trees = {stayWith(k->d, std::move(result->trees))};
      } else {
        auto& ki = std::get<KeepIfAny>(c);
        if (!result->trees.empty()) result->trees = {stayWith(ki.d, std::move(result->trees))};
        if (ki.left) result->left = std::move(*ki.left);
      }
    }
  }

 private:
  // Runs one call: gives its result, or pushes a continuation and replaces
  // `call` by the sub-call to run next.
  std::optional<WalkResult> step(Call& call) {
    if (auto* w = std::get_if<WalkCall>(&call)) return walk(call, *w);
    if (auto* f = std::get_if<FindNodeCall>(&call)) return findNodeStep(call, *f);
    return delAuxStep(call, std::get<DelAuxCall>(call));
  }

  std::optional<WalkResult> walk(Call& call, WalkCall& w) {
    for (;;) {
      const Tree& d = w.d;
      const Tree& a = w.a;
      if (isText(d)) return WalkResult{(!isText(a) || !matches(d, a, !w.l.empty())) ? std::vector<Tree>{d}
                                                                                   : std::vector<Tree>{},
                                       w.l};
      if (w.l.empty()) {
        const bool m = matches(d, a, false);
        if (isText(a)) {
          if (m) return WalkResult{{}, {}};
          return findNodeInto(call, Keep{d}, d.children(), a, {});
        }
        if (m && a.isLeaf()) return WalkResult{{}, {}};
        if (m || isCombinedRoot(a)) return delAuxInto(call, KeepIfAny{d, std::nullopt}, d.children(),
                                                      a.children(), {});
        return findNodeInto(call, Keep{d}, d.children(), a, {});
      }
      const bool m = matches(d, a, true);
      if (m) {
        const std::int64_t aid = readNumber(std::string_view(w.l.front().id));
        const std::optional<std::int64_t> qid = queryId(a);
        if (qid && aid == *qid) {
          if (isText(a)) {
            return delAuxInto(call, KeepIfAny{d, tail(w.l)}, d.children(), w.l.front().trees, {});
          }
          std::vector<Tree> more = a.children();
          more.insert(more.end(), w.l.front().trees.begin(), w.l.front().trees.end());
          return delAuxInto(call, KeepIfAny{d, std::nullopt}, d.children(), more, tail(w.l));
        }
        if (qid && aid < *qid) {
          w.l = tail(w.l);  // dropped unused; walk again with the rest
          continue;
        }
        if (isText(a) || a.isLeaf()) return WalkResult{{}, w.l};
      }
      if (!isText(a) && (m || isCombinedRoot(a))) {
        std::vector<Tree> sons = a.children();
        if (isCombinedRoot(a)) {
          // Members of a combined answer meet the associations in id order.
          std::vector<Tree> sorted;
          for (std::size_t i : memberOrder(sons)) sorted.push_back(sons[i]);
          sons = std::move(sorted);
        }
        return delAuxInto(call, KeepIfAny{d, std::nullopt}, d.children(), std::move(sons), w.l);
      }
      return findNodeInto(call, Keep{d}, d.children(), a, w.l);
    }
  }

  std::optional<WalkResult> findNodeInto(Call& call, Cont cont, const std::vector<Tree>& sons,
                                         const Tree& a, Assocs l) {
    conts_.push_back(std::move(cont));
    call = FindNodeCall{sons, a, std::move(l)};
    return std::nullopt;
  }

  std::optional<WalkResult> delAuxInto(Call& call, Cont cont, const std::vector<Tree>& sons,
                                       std::vector<Tree> answers, Assocs l) {
    conts_.push_back(std::move(cont));
    call = DelAuxCall{sons, std::make_shared<const std::vector<Tree>>(std::move(answers)), 0,
                      std::move(l)};
    return std::nullopt;
  }

  std::optional<WalkResult> findNodeStep(Call& call, FindNodeCall& f) {
    if (f.sons.empty()) return WalkResult{{}, std::move(f.l)};
    std::size_t i = 0;
    if (f.sons.size() > 1) {
      const std::string al = labelText(f.a);
      const auto apos = lastComponent(al);
      const auto pos = apos ? readDecimal(*apos, true) : std::nullopt;
      // An answer node without a readable position cannot be located.
      if (!pos) return WalkResult{std::move(f.sons), std::move(f.l)};
      while (i + 1 < f.sons.size()) {
        const std::string nl = labelText(f.sons[i + 1]);
        const auto nc = lastComponent(nl);
        const auto next = nc ? readDecimal(*nc, true) : std::nullopt;
        if (next && *pos < *next) break;
        ++i;
      }
    }
    Tree d = f.sons[i];
    Tree a = f.a;
    Assocs l = std::move(f.l);
    conts_.push_back(Splice{std::move(f.sons), i});
    call = WalkCall{std::move(d), std::move(a), std::move(l)};
    return std::nullopt;
  }

  std::optional<WalkResult> delAuxStep(Call& call, DelAuxCall& c) {
    if (c.sons.empty() || c.index >= c.answers->size()) return WalkResult{std::move(c.sons), std::move(c.l)};
    Tree a = (*c.answers)[c.index];
    conts_.push_back(NextAnswer{c.answers, c.index + 1});
    call = FindNodeCall{std::move(c.sons), std::move(a), std::move(c.l)};
    return std::nullopt;
  }

  std::vector<Cont> conts_;
};

}  // namespace

WalkResult deleteEmbFromText(const Tree& documentNode, const Tree& answerNode,
                             const std::vector<Association>& associations) {
  return Machine().run(WalkCall{documentNode, answerNode, associations});
}

WalkResult findNode(const std::vector<Tree>& documentSons, const Tree& answerNode,
                    const std::vector<Association>& associations) {
  return Machine().run(FindNodeCall{documentSons, answerNode, associations});
}

WalkResult delAux(const std::vector<Tree>& documentSons, const std::vector<Tree>& answerTrees,
                  const std::vector<Association>& associations) {
  return Machine().run(
      DelAuxCall{documentSons, std::make_shared<const std::vector<Tree>>(answerTrees), 0, associations});
}

Tree deleteEmbeddingFromText(const Tree& document, const Tree& answer,
                             const std::vector<Association>& associations) {
  WalkResult r = deleteEmbFromText(document, answer, associations);
  if (r.trees.empty()) return xml::txTree("empty text");
  return r.trees.front();
}

// ---- Removal by marks ---------------------------------------------------------

namespace {

std::optional<std::int64_t> positionOf(const Tree& a) {
  const std::string l = labelText(a);
  const auto p = lastComponent(l);
  if (!p) return std::nullopt;
  return readDecimal(*p, true);
}

}  // namespace

RemovalMarks::RemovalMarks(const index::DocumentNodes& document)
    : document_(document),
      removed_(static_cast<std::size_t>(document.size()) + 1, 0),
      parent_(static_cast<std::size_t>(document.size()) + 1, 0),
      kids_(static_cast<std::size_t>(document.size()) + 1, 0) {
  std::vector<std::int32_t> open;
  for (std::int32_t p = 1; p <= document.size(); ++p) {
    while (!open.empty() && document.last(open.back()) < p) open.pop_back();
    const std::int32_t up = open.empty() ? 0 : open.back();
    parent_[static_cast<std::size_t>(p)] = up;
    ++kids_[static_cast<std::size_t>(up)];
    if (!document.isText(p)) open.push_back(p);
  }
}

void RemovalMarks::take(const Tree& answer, const std::vector<Association>& associations) {
  // A document without events, or with nothing left, keeps what it is.
  if (document_.size() == 0 || !present(1)) return;
  associations_ = &associations;
  next_ = 0;
  walk(1, answer);
  // The associations belong to the caller: nothing may point at them later.
  associations_ = nullptr;
}

bool RemovalMarks::wouldChange(const Tree& answer) {
  static const std::vector<Association> none;
  std::vector<std::int32_t> taken;
  // A trial is undone, so the caller's journal does not hear of it.
  std::vector<std::int32_t>* const callers = journal_;
  journal_ = &taken;
  take(answer, none);
  journal_ = callers;
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    const auto i = static_cast<std::size_t>(*it);
    removed_[i] = 0;
    ++kids_[static_cast<std::size_t>(parent_[i])];
  }
  changes_ -= taken.size();
  return !taken.empty();
}

void RemovalMarks::removeOne(std::size_t i) {
  removed_[i] = 1;
  --kids_[static_cast<std::size_t>(parent_[i])];
  ++changes_;
  if (journal_) journal_->push_back(static_cast<std::int32_t>(i));
}

void RemovalMarks::removeWhole(std::int32_t p) {
  const std::int32_t end = document_.last(p);
  for (std::int32_t q = p; q <= end;) {
    const auto i = static_cast<std::size_t>(q);
    if (removed_[i]) {
      q = document_.last(q) + 1;
      continue;
    }
    removeOne(i);
    ++q;
  }
}

void RemovalMarks::keepIfAny(std::int32_t d) {
  const auto i = static_cast<std::size_t>(d);
  if (kids_[i] != 0 || removed_[i]) return;
  removeOne(i);
}

// The removal walk of deleteEmbFromText at document node d.
void RemovalMarks::walk(std::int32_t d, const Tree& a) {
  for (;;) {
    const auto pos = positionOf(a);
    const bool m = pos && *pos == d;
    if (document_.isText(d)) {
      if (isText(a) && m) removeWhole(d);
      return;
    }
    if (next_ == associations_->size()) {
      if (isText(a)) {
        if (m)
          removeWhole(d);
        else
          findNode(d, a);
        return;
      }
      if (m && a.isLeaf()) {
        removeWhole(d);
        return;
      }
      if (m || isCombinedRoot(a)) {
        delAux(d, a.children());
        keepIfAny(d);
        return;
      }
      findNode(d, a);
      return;
    }
    if (m) {
      const Association& first = (*associations_)[next_];
      const std::int64_t aid = readNumber(std::string_view(first.id));
      const std::optional<std::int64_t> qid = queryId(a);
      if (qid && aid == *qid) {
        ++next_;
        // A text node takes away only the bound content.
        if (!isText(a)) delAux(d, a.children());
        delBound(d, first.trees);
        keepIfAny(d);
        return;
      }
      if (qid && aid < *qid) {
        ++next_;  // dropped unused; walk again with the rest
        continue;
      }
      if (isText(a) || a.isLeaf()) {
        removeWhole(d);
        return;
      }
    }
    if (!isText(a) && (m || isCombinedRoot(a))) {
      if (isCombinedRoot(a)) {
        // Members of a combined answer meet the associations in id order.
        const std::vector<Tree>& sons = a.children();
        std::vector<Tree> sorted;
        for (std::size_t i : memberOrder(sons)) sorted.push_back(sons[i]);
        delAux(d, sorted);
      } else {
        delAux(d, a.children());
      }
      keepIfAny(d);
      return;
    }
    findNode(d, a);
    return;
  }
}

// The answer node's document node, if it is still there below d: every node
// on the way to it is then there too, and the walk on the way neither
// matches nor uses an association, so it goes straight to it. Anything else
// leaves the document as it is.
void RemovalMarks::findNode(std::int32_t d, const Tree& a) {
  if (kids_[static_cast<std::size_t>(d)] == 0) return;
  const auto pos = positionOf(a);
  if (!pos || *pos <= d || *pos > document_.last(d)) return;
  const auto p = static_cast<std::int32_t>(*pos);
  if (!present(p)) return;
  walk(p, a);
}

void RemovalMarks::delAux(std::int32_t d, const std::vector<Tree>& answers) {
  for (const Tree& b : answers) {
    if (kids_[static_cast<std::size_t>(d)] == 0) return;
    findNode(d, b);
  }
}

// Bound content is a copy of children of d as they were when bound: each
// one still there goes, with all that is left below it.
void RemovalMarks::delBound(std::int32_t d, const std::vector<Tree>& bound) {
  for (const Tree& b : bound) {
    if (kids_[static_cast<std::size_t>(d)] == 0) return;
    const auto pos = positionOf(b);
    if (!pos || *pos <= d || *pos > document_.last(d)) continue;
    const auto p = static_cast<std::int32_t>(*pos);
    if (present(p)) removeWhole(p);
  }
}

xml::XMLNode plainLabel(const index::DocumentNodes& document, std::int32_t p) {
  const std::string_view l = document.label(p);
  std::string first(l.substr(0, l.find('^')));
  if (document.isText(p)) return xml::TXNode{std::move(first)};
  return xml::ELNode{std::move(first), {}};
}

xml::XMLNode boundLabel(const index::DocumentNodes& document, std::int32_t p) {
  const std::string_view l = document.label(p);
  std::string s;
  const std::size_t at = l.find('^');
  if (at == std::string_view::npos) {
    s.reserve(l.size() + 14);
    s.append(l).append("^0^");
  } else {
    s.reserve(l.size() + 16);
    s.append(l.substr(0, at)).append("^0^").append(l.substr(at + 1)).push_back('^');
  }
  s += std::to_string(p);
  if (document.isText(p)) return xml::TXNode{std::move(s)};
  return xml::ELNode{std::move(s), {}};
}

}  // namespace vorn::query
