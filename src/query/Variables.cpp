// Variable binding, binding order and checks, answer rebuilding and the
// per-answer driver (tests: tests/query/VariablesTest.cpp,
// tests/query/VariablesDriverTest.cpp).
//
// Bindings are found by walking an answer tree in preorder together with the
// query's variables, ascending by id: a node whose query id equals the first
// variable's binds it to the sons of the matched document node that no answer
// son matched; a greater id drops the variable for good. The answer tree is
// as deep as the pattern; the document and bound trees, which may be of any
// depth, are only ever walked with explicit stacks.
#include "query/Variables.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "query/Conditions.hpp"
#include "query/DeleteEmb.hpp"

namespace vorn::query {

namespace {

bool isTextNode(const Tree& t) { return std::holds_alternative<xml::TXNode>(t.label()); }

std::int64_t numberOf(const Tree& t) {
  const std::string l = labelText(t);
  return readNumber(lastComponent(l));
}

xml::XMLNode firstComponentLabel(const xml::XMLNode& n) {
  if (const auto* e = std::get_if<xml::ELNode>(&n)) return xml::ELNode{getLabelComponent(e->name, 1), {}};
  if (const auto* t = std::get_if<xml::TXNode>(&n)) return xml::TXNode{getLabelComponent(t->text, 1)};
  return n;
}

Tree plainCopy(const Tree& t) { return xml::mapTree(firstComponentLabel, t); }

}  // namespace

// The answers of one pattern mostly have one shape (person(name) for every
// person), and their plain copies are immutable, so equal copies are made
// once and shared: a run then allocates per shape, not per answer. Only
// element and text nodes are shared; their equality is the label and the
// identity of each (already shared) child.
class PlainCopies {
 public:
  Tree copy(const Tree& t) {
    return xml::cataTree<Tree>(
        [this](const xml::XMLNode& label, std::vector<Tree> kids) {
          return shared(firstComponentLabel(label), std::move(kids));
        },
        t);
  }

 private:
  struct Probe {
    const xml::XMLNode* label;
    const std::vector<Tree>* kids;
  };
  static Probe probeOf(const Tree& t) { return {&t.label(), &t.children()}; }
  static const std::string* textOf(const xml::XMLNode& l) {
    if (const auto* e = std::get_if<xml::ELNode>(&l)) return e->attributes.empty() ? &e->name : nullptr;
    if (const auto* x = std::get_if<xml::TXNode>(&l)) return &x->text;
    return nullptr;
  }
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const Probe& p) const {
      std::size_t h = std::hash<std::string_view>{}(*textOf(*p.label)) ^ p.label->index();
      for (const Tree& k : *p.kids) h = (h ^ std::hash<const void*>{}(k.identity())) * 0x9E3779B97F4A7C15ull;
      return h;
    }
    std::size_t operator()(const Tree& t) const { return (*this)(probeOf(t)); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(const Probe& a, const Probe& b) const {
      if (a.label->index() != b.label->index() || *textOf(*a.label) != *textOf(*b.label)) return false;
      return std::equal(a.kids->begin(), a.kids->end(), b.kids->begin(), b.kids->end(),
                        [](const Tree& x, const Tree& y) { return x.identity() == y.identity(); });
    }
    bool operator()(const Tree& a, const Probe& b) const { return (*this)(probeOf(a), b); }
    bool operator()(const Probe& a, const Tree& b) const { return (*this)(a, probeOf(b)); }
    bool operator()(const Tree& a, const Tree& b) const { return (*this)(probeOf(a), probeOf(b)); }
  };

  Tree shared(xml::XMLNode label, std::vector<Tree> kids) {
    if (textOf(label) == nullptr) return Tree(std::move(label), std::move(kids));
    if (auto it = made_.find(Probe{&label, &kids}); it != made_.end()) return *it;
    return *made_.insert(Tree(std::move(label), std::move(kids))).first;
  }

  std::unordered_set<Tree, Hash, Equal> made_;
};

// Plain copies of document subtrees for the bindings of many answers. Nested
// answers bind nested content (each of 10,000 nested elements bound to the
// one below it): a large subtree is built once and every later copy of it,
// or of a large subtree inside it, is that same tree, so the bindings of all
// answers cost the document once instead of once per level. The text that
// extractText reads below a document subtree is a slice of one text of the
// whole document (its text nodes in preorder, each followed by a blank), kept
// decoded, so a match condition reads a shared subtree's text without
// building it again for each answer.
class SharedSubtrees {
 public:
  explicit SharedSubtrees(const index::DocumentNodes& document) : document_(document) {}

  // The subtree of node q with plain labels, as presentSubtree builds it.
  Tree copy(std::int32_t q) {
    auto labelOf = [this](std::int32_t r) { return plainLabel(document_, r); };
    if (!large(q)) return presentSubtree(document_, nullptr, q, labelOf);
    auto reuse = [this](std::int32_t r) -> const Tree* {
      if (!large(r)) return nullptr;
      const auto it = byNumber_.find(r);
      return it == byNumber_.end() ? nullptr : &it->second;
    };
    auto keep = [this](std::int32_t p, Tree t) {
      if (large(p)) {
        numberOf_.emplace(t.identity(), p);
        byNumber_.emplace(p, t);
      }
      return t;
    };
    return presentSubtree(document_, nullptr, q, labelOf, reuse, keep);
  }

  // extractText of a tree copy() gave for a large subtree; nothing for
  // any other tree.
  std::optional<KnownText> textOf(const Tree& t) {
    const auto it = numberOf_.find(t.identity());
    if (it == numberOf_.end()) return std::nullopt;
    if (!texts_) texts_ = std::make_unique<Texts>(document_);
    return texts_->of(it->second, document_.last(it->second));
  }

 private:
  // Nodes below a node whose subtree is shared, at least: smaller subtrees
  // are copied afresh, at a bounded cost each.
  static constexpr std::int32_t kSharedFrom = 32;

  // The document's text nodes in preorder, their texts joined.
  struct Texts {
    explicit Texts(const index::DocumentNodes& document) {
      byteEnd.push_back(0);
      codeEnd.push_back(0);
      inexactBefore.push_back(0);
      for (std::int32_t p = 1; p <= document.size(); ++p) {
        if (!document.isText(p)) continue;
        const std::string piece =
            getLabelComponent(std::get<xml::TXNode>(plainLabel(document, p)).text, 1) + ' ';
        const std::u32string code = text::decode(piece);
        numbers.push_back(p);
        bytes += piece;
        decoded += code;
        byteEnd.push_back(bytes.size());
        codeEnd.push_back(decoded.size());
        // Each piece ends in a blank, so no character is read across two.
        inexactBefore.push_back(inexactBefore.back() + (text::encode(code) == piece ? 0 : 1));
      }
    }
    KnownText of(std::int32_t first, std::int32_t last) const {
      const auto at = [this](auto it) { return static_cast<std::size_t>(it - numbers.begin()); };
      const std::size_t from = at(std::lower_bound(numbers.begin(), numbers.end(), first));
      const std::size_t to = at(std::upper_bound(numbers.begin(), numbers.end(), last));
      return KnownText{std::string_view(bytes).substr(byteEnd[from], byteEnd[to] - byteEnd[from]),
                       std::u32string_view(decoded).substr(codeEnd[from], codeEnd[to] - codeEnd[from]),
                       inexactBefore[to] == inexactBefore[from]};
    }
    std::vector<std::int32_t> numbers;        // the text nodes
    std::string bytes;                        // their texts, each and a blank
    std::u32string decoded;                   // the same as characters
    std::vector<std::size_t> byteEnd;         // [i]: bytes of the first i pieces
    std::vector<std::size_t> codeEnd;         // [i]: characters of the first i pieces
    std::vector<std::size_t> inexactBefore;   // [i]: pieces among the first i not written back as read
  };

  bool large(std::int32_t q) const { return document_.last(q) - q >= kSharedFrom; }

  const index::DocumentNodes& document_;
  std::unordered_map<std::int32_t, Tree> byNumber_;        // the large subtrees built, by node
  std::unordered_map<const void*, std::int32_t> numberOf_;  // their nodes, by tree identity
  std::unique_ptr<Texts> texts_;                           // made when a text is first asked for
};

// ---- Answer rebuilding -------------------------------------------------------

std::pair<Tree, std::vector<Association>> buildNewEmbedd(const std::vector<Association>& associations,
                                                         const Tree& tree) {
  if (associations.empty()) return {plainCopy(tree), {}};
  // The association list only ever loses its first entry, so one index
  // threads it through the preorder walk.
  std::size_t j = 0;
  auto pendingId = [&]() { return readNumber(std::string_view(associations[j].id)); };
  auto nodeId = [](const Tree& t) -> std::optional<std::int64_t> {
    const std::string l = labelText(t);
    const auto c = idComponent(l);
    if (!c) return std::nullopt;
    return readDecimal(*c, false);
  };
  // Its own walk, not walkTree: it visits a combined answer's members out of
  // their order and rebuilds the tree as it goes.
  struct Frame {
    const Tree* node;
    std::size_t next;               // children visited so far
    std::vector<Tree> graft;        // bound trees put before the children
    std::vector<std::size_t> order; // visiting order of the children, empty: as they stand
    std::size_t slot = 0;           // the child being rebuilt
    std::vector<Tree> kids;         // rebuilt children, in their places
  };
  std::vector<Frame> stack;
  Tree done;
  bool finished = false;
  auto deliver = [&](Tree t) {
    if (stack.empty()) {
      done = std::move(t);
      finished = true;
    } else {
      stack.back().kids[stack.back().slot] = std::move(t);
    }
  };
  // Visits a node: a text is finished at once, an element opens a frame.
  auto visit = [&](const Tree& t) {
    if (isTextNode(t)) {
      const std::string name = getLabelComponent(labelText(t), 1);
      if (j < associations.size()) {
        const auto q = nodeId(t);
        if (q && *q == pendingId()) {
          deliver(Tree(xml::ELNode{name, {}}, associations[j].trees));
          ++j;
          return;
        }
      }
      deliver(xml::txTree(name));
      return;
    }
    std::vector<Tree> kids;
    if (j < associations.size()) {
      const auto q = nodeId(t);
      const std::int64_t k = pendingId();
      if (q && *q == k) {
        kids = associations[j].trees;
        ++j;
      } else if (q && *q > k) {
        ++j;
      }
    }
    // Members of a combined answer meet the associations in id order.
    std::vector<std::size_t> order = isCombinedRoot(t) ? memberOrder(t.children()) : std::vector<std::size_t>{};
    stack.push_back({&t, 0, std::move(kids), std::move(order), 0, std::vector<Tree>(t.children().size())});
  };
  visit(tree);
  while (!finished) {
    Frame& f = stack.back();
    if (f.next < f.node->children().size()) {
      f.slot = f.order.empty() ? f.next : f.order[f.next];
      ++f.next;
      visit(f.node->children()[f.slot]);
      continue;
    }
    std::vector<Tree> children = std::move(f.graft);
    for (Tree& k : f.kids) children.push_back(std::move(k));
    Tree built(xml::ELNode{getLabelComponent(labelText(*f.node), 1), {}}, std::move(children));
    stack.pop_back();
    deliver(std::move(built));
  }
  return {done, std::vector<Association>(associations.begin() + static_cast<std::ptrdiff_t>(j),
                                         associations.end())};
}

// ---- Ordering and checks -----------------------------------------------------

std::vector<VarBinding> orderAssoc(const std::vector<VarBinding>& bindings) {
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(bindings.size());
  for (std::size_t i = 0; i < bindings.size(); ++i)
    keys.emplace_back(readNumber(std::string_view(bindings[i].id)), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<VarBinding> out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0 && keys[i].first == keys[i - 1].first) continue;  // a later equal id is lost
    out.push_back(bindings[keys[i].second]);
  }
  return out;
}

bool isNotVarInAssoc(std::string_view name, const std::vector<VarBinding>& bindings) {
  for (const VarBinding& b : bindings) {
    if (b.name == name) return false;
    if (text::length(b.name) == 2) {
      const std::size_t firstLen = text::decodeAt(b.name, 0).len;
      if (std::string_view(b.name).substr(firstLen) == name) return false;
    }
  }
  return true;
}

bool verifyAllAssoc(const std::vector<std::string>& required, const std::vector<VarBinding>& bindings) {
  for (const std::string& r : required)
    if (isNotVarInAssoc(r, bindings)) return true;
  return false;
}

std::vector<Association> clear(const std::vector<VarBinding>& bindings) {
  std::vector<Association> out;
  out.reserve(bindings.size());
  for (const VarBinding& b : bindings) out.push_back({b.id, b.trees});
  return out;
}

bool ltAss(const VarBinding& a, const VarBinding& b) {
  return readNumber(std::string_view(a.id)) < readNumber(std::string_view(b.id));
}

std::string viewAssoc(const Association& association) {
  std::string s = "assoc:\n" + association.id + "\n";
  if (!association.trees.empty()) s += xml::show(association.trees.front());
  s += "\n\n";
  return s;
}

std::vector<Tree> findSons(const Tree& tree, std::int64_t number) {
  const Tree* cur = &tree;
  for (;;) {
    if (isTextNode(*cur)) return {};
    if (numberOf(*cur) == number) return cur->children();
    const std::vector<Tree>& kids = cur->children();
    if (kids.empty()) return {};
    std::size_t i = 0;
    while (i + 1 < kids.size() && !(number < numberOf(kids[i + 1]))) ++i;
    cur = &kids[i];
  }
}

std::vector<Tree> findSonsAux(const std::vector<Tree>& trees, std::int64_t number) {
  if (trees.empty()) return {};
  std::size_t i = 0;
  while (i + 1 < trees.size() && !(number < numberOf(trees[i + 1]))) ++i;
  return findSons(trees[i], number);
}

std::string addS(std::string_view label) {
  const std::size_t p = label.find('^');
  if (p == std::string_view::npos) return std::string(label);
  std::string out(label.substr(0, p));
  out += "^0^";
  out += label.substr(p + 1);
  return out;
}

Tree addDelim(const Tree& tree) {
  return xml::mapTree(
      [](const xml::XMLNode& n) -> xml::XMLNode {
        if (const auto* e = std::get_if<xml::ELNode>(&n)) return xml::ELNode{addS(e->name), e->attributes};
        if (const auto* t = std::get_if<xml::TXNode>(&n)) return xml::TXNode{addS(t->text)};
        return n;
      },
      tree);
}

// ---- Binding collection ------------------------------------------------------

std::string varName(const Variable& variable) {
  const std::string& n = variable.second;
  if (n.empty()) return n;
  const std::size_t firstLen = text::decodeAt(n, 0).len;
  if (firstLen == n.size()) return n;
  return n.substr(firstLen);
}

namespace {

std::vector<Tree> selectUnmatched(const std::vector<Tree>& ys, const std::vector<Tree>& zs,
                                  Tree (*copy)(const Tree&)) {
  std::vector<Tree> out;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < ys.size()) {
    if (j == zs.size()) {
      for (; i < ys.size(); ++i) out.push_back(copy(ys[i]));
      break;
    }
    const std::int64_t ky = numberOf(ys[i]);
    const std::int64_t kz = numberOf(zs[j]);
    if (ky == kz) {
      ++i;
      ++j;
    } else if (ky < kz) {
      out.push_back(copy(ys[i++]));
    } else {
      // The answer son is passed over together with this document son.
      out.push_back(copy(ys[i++]));
      ++j;
    }
  }
  return out;
}

// The bound content of a variable whose node matched document node `number`
// with the given answer sons.
using BoundOf = std::function<std::vector<Tree>(std::int64_t number, const std::vector<Tree>& answerSons)>;

struct Walk {
  const BoundOf& boundOf;
  const std::vector<Variable>& variables;

  // Binds from variable `start` on; gives the bindings and the index of the
  // first variable left over.
  std::pair<std::vector<VarBinding>, std::size_t> node(std::size_t start, const Tree& t) const {
    for (;;) {
      if (start >= variables.size()) return {{}, variables.size()};
      const Variable& v = variables[start];
      const std::int64_t idv = readNumber(std::string_view(v.first));
      const std::string label = labelText(t);
      const std::int64_t q = readNumber(idComponent(label));
      if (isTextNode(t)) {
        if (q < idv) return {{}, start};
        ++start;  // passed over (or, never met in practice, a text with its id)
        if (q == idv) return {{}, start};
        continue;
      }
      if (q == idv) {
        std::vector<Tree> bound = boundOf(readNumber(lastComponent(label)), t.children());
        auto [below, left] = children(start + 1, t.children());
        if (bound.empty()) return {std::move(below), left};
        std::vector<VarBinding> out;
        out.push_back({varName(v), std::string(*idComponent(label)), std::move(bound)});
        for (auto& b : below) out.push_back(std::move(b));
        return {std::move(out), left};
      }
      if (q < idv) {
        if (!isCombinedRoot(t)) return children(start, t.children());
        // The members of a combined answer stand later members first; they
        // are walked in id order so that no member's variables are passed over.
        std::vector<Tree> members;
        for (std::size_t i : memberOrder(t.children())) members.push_back(t.children()[i]);
        return children(start, members);
      }
      ++start;  // the variable's node is missing from this answer
    }
  }

  std::pair<std::vector<VarBinding>, std::size_t> children(std::size_t start,
                                                           const std::vector<Tree>& kids) const {
    std::vector<VarBinding> out;
    for (const Tree& k : kids) {
      if (start >= variables.size()) break;
      auto [bs, left] = node(start, k);
      for (auto& b : bs) out.push_back(std::move(b));
      start = left;
    }
    return {std::move(out), start};
  }
};

}  // namespace

std::vector<Tree> calcAssociations(const std::vector<Tree>& documentSons,
                                   const std::vector<Tree>& answerSons) {
  return selectUnmatched(documentSons, answerSons, plainCopy);
}

std::vector<Tree> calcAssocForNegativeQueries(const std::vector<Tree>& documentSons,
                                              const std::vector<Tree>& answerSons) {
  return selectUnmatched(documentSons, answerSons, addDelim);
}

namespace {

FoundVars findVarsWith(const BoundOf& boundOf, const std::vector<Variable>& variables, const Tree& answer) {
  if (variables.empty()) return {};
  const Walk w{boundOf, variables};
  auto [bindings, left] = w.node(0, answer);
  return {std::move(bindings),
          std::vector<Variable>(variables.begin() + static_cast<std::ptrdiff_t>(left), variables.end())};
}

// The children still present of node `number`, those no answer son matched
// copied as `labelOf` labels them (selectUnmatched over preorder numbers).
template <class LabelOf>
std::vector<Tree> unmatchedSons(const index::DocumentNodes& document, const RemovalMarks* marks,
                                std::int64_t number, const std::vector<Tree>& answerSons, LabelOf labelOf,
                                SharedSubtrees* shared = nullptr) {
  std::vector<Tree> out;
  if (number < 1 || number > document.size()) return out;
  const auto p = static_cast<std::int32_t>(number);
  if (document.isText(p) || (marks && !marks->present(p))) return out;
  auto copy = [&](std::int32_t q) {
    out.push_back(shared ? shared->copy(q) : presentSubtree(document, marks, q, labelOf));
  };
  std::size_t j = 0;
  const std::int32_t end = document.last(p);
  for (std::int32_t q = p + 1; q <= end; q = document.last(q) + 1) {
    if (marks && !marks->present(q)) continue;
    if (j == answerSons.size()) {
      copy(q);
      continue;
    }
    const std::int64_t kz = numberOf(answerSons[j]);
    if (q == kz) {
      ++j;
    } else if (q < kz) {
      copy(q);
    } else {
      // The answer son is passed over together with this document son.
      copy(q);
      ++j;
    }
  }
  return out;
}

}  // namespace

FoundVars findVars(const Tree& document, int polarity, const std::vector<Variable>& variables,
                   const Tree& answer) {
  const BoundOf boundOf = [&](std::int64_t number, const std::vector<Tree>& answerSons) {
    const std::vector<Tree> sons = findSons(document, number);
    return polarity == negativePolarity ? calcAssocForNegativeQueries(sons, answerSons)
                                        : calcAssociations(sons, answerSons);
  };
  return findVarsWith(boundOf, variables, answer);
}

FoundVars findVars(const index::DocumentNodes& document, const RemovalMarks* marks, int polarity,
                   const std::vector<Variable>& variables, const Tree& answer, SharedSubtrees* shared) {
  const BoundOf boundOf = [&](std::int64_t number, const std::vector<Tree>& answerSons) {
    if (polarity == negativePolarity)
      return unmatchedSons(document, marks, number, answerSons,
                           [&](std::int32_t q) { return boundLabel(document, q); });
    return unmatchedSons(document, marks, number, answerSons,
                         [&](std::int32_t q) { return plainLabel(document, q); }, marks ? nullptr : shared);
  };
  return findVarsWith(boundOf, variables, answer);
}

// ---- Driver -------------------------------------------------------------------

namespace {
// An answer's associations once every required variable is bound and the
// conditions hold over its bindings; nothing otherwise.
std::optional<std::vector<Association>> acceptedAssociations(const std::vector<VarBinding>& found,
                                                             const ConditionSet& conditions,
                                                             const KnownTexts& known = {}) {
  const std::vector<std::string>& required = conditions.required;
  if (found.size() < required.size() || verifyAllAssoc(required, found)) return std::nullopt;
  const std::vector<VarBinding> kept =
      orderAssoc(verifyConditions(found, conditions.matchConditions, conditions.exprConditions, known));
  if (kept.size() < required.size() || verifyAllAssoc(required, kept)) return std::nullopt;
  return clear(kept);
}
}  // namespace

std::vector<index::NodePos> manageVariables(const std::vector<index::NodePos>& answers,
                                            const std::vector<Variable>& variables,
                                            const Tree& document, const ConditionSet& conditions,
                                            int polarity) {
  const bool negative = polarity == negativePolarity;
  auto withTree = [](const index::NodePos& a, Tree t) {
    index::NodePos r = a;
    r.node = std::move(t);
    return r;
  };
  auto documentRecord = [](Tree doc) { return index::NodePos{1, 0, 0, 0, 0, std::move(doc)}; };
  std::vector<index::NodePos> out;
  if (answers.empty()) {
    if (negative) out.push_back(documentRecord(document));
    return out;
  }
  const bool noConditions = conditions.matchConditions.empty() && conditions.exprConditions.empty() &&
                            conditions.required.empty();
  if (variables.empty()) {
    if (!noConditions) {
      if (negative) out.push_back(documentRecord(document));
      return out;
    }
    Tree doc = document;
    for (const index::NodePos& a : answers) {
      if (negative)
        doc = deleteEmbeddingFromText(doc, a.node, {});
      else
        out.push_back(withTree(a, buildNewEmbedd({}, a.node).first));
    }
    if (negative) out.push_back(documentRecord(std::move(doc)));
    return out;
  }
  Tree doc = document;
  for (const index::NodePos& a : answers) {
    const std::vector<VarBinding> found = findVars(doc, polarity, variables, a.node).bindings;
    const std::optional<std::vector<Association>> accepted = acceptedAssociations(found, conditions);
    if (!accepted) continue;
    const std::vector<Association>& assocs = *accepted;
    if (negative)
      doc = deleteEmbeddingFromText(doc, a.node, assocs);
    else
      out.push_back(withTree(a, buildNewEmbedd(assocs, a.node).first));
  }
  if (negative) out.push_back(documentRecord(std::move(doc)));
  return out;
}

namespace {

bool noConditionsIn(const ConditionSet& conditions) {
  return conditions.matchConditions.empty() && conditions.exprConditions.empty() && conditions.required.empty();
}

}  // namespace

AnswerStep::AnswerStep(const std::vector<Variable>& variables, const index::DocumentNodes& document,
                       const ConditionSet& conditions)
    : variables_(variables),
      document_(document),
      conditions_(conditions),
      noConditions_(noConditionsIn(conditions)),
      plain_(std::make_unique<PlainCopies>()),
      subtrees_(std::make_unique<SharedSubtrees>(document)) {}

AnswerStep::~AnswerStep() = default;

bool AnswerStep::rejectsAll() const { return variables_.empty() && !noConditions_; }

bool AnswerStep::decidesAlone() const { return noConditions_; }

std::optional<index::NodePos> AnswerStep::apply(const index::NodePos& a) {
  auto withTree = [&a](Tree t) {
    index::NodePos r = a;
    r.node = std::move(t);
    return r;
  };
  if (variables_.empty()) {
    if (!noConditions_) return std::nullopt;
    if (!isCombinedRoot(a.node)) return withTree(plain_->copy(a.node));
    // The members of combined answers recur in many pairings: each is
    // copied once.
    std::vector<Tree> kids;
    kids.reserve(a.node.children().size());
    for (const Tree& c : a.node.children()) {
      auto [it, fresh] = copied_.try_emplace(c.identity());
      if (fresh) it->second = {c, plain_->copy(c)};
      kids.push_back(it->second.second);
    }
    return withTree(Tree(firstComponentLabel(a.node.label()), std::move(kids)));
  }
  const std::vector<VarBinding> found =
      findVars(document_, nullptr, positivePolarity, variables_, a.node, subtrees_.get()).bindings;
  const std::optional<std::vector<Association>> accepted =
      acceptedAssociations(found, conditions_, [this](const Tree& t) { return subtrees_->textOf(t); });
  if (!accepted) return std::nullopt;
  return withTree(buildNewEmbedd(*accepted, a.node).first);
}

bool takeAway(RemovalMarks& marks, const index::DocumentNodes& document, const std::vector<Variable>& variables,
              const ConditionSet& conditions, const index::NodePos& answer) {
  if (variables.empty()) {
    marks.take(answer.node, {});
    return true;
  }
  const std::vector<VarBinding> found = findVars(document, &marks, negativePolarity, variables, answer.node).bindings;
  const std::optional<std::vector<Association>> accepted = acceptedAssociations(found, conditions);
  if (accepted) marks.take(answer.node, *accepted);
  return accepted.has_value();
}

namespace {

// The driver over a document read by preorder number. Positive: the
// surviving answers rebuilt, into `out`. Negative: the answers taken away,
// into `marks`, nothing when the conditions cannot hold without variables.
void runVariables(const AnswerSource& answers, const std::vector<Variable>& variables,
                  const index::DocumentNodes& document, const ConditionSet& conditions, int polarity,
                  std::vector<index::NodePos>& out, RemovalMarks* marks) {
  if (polarity != negativePolarity) {
    AnswerStep step(variables, document, conditions);
    if (step.rejectsAll()) return;
    answers([&](const index::NodePos& a) {
      if (std::optional<index::NodePos> r = step.apply(a)) out.push_back(std::move(*r));
    });
    return;
  }
  if (variables.empty() && !noConditionsIn(conditions)) return;
  answers([&](const index::NodePos& a) { takeAway(*marks, document, variables, conditions, a); });
}

AnswerSource listSource(const std::vector<index::NodePos>& answers) {
  return [&answers](const std::function<void(const index::NodePos&)>& visit) {
    for (const index::NodePos& a : answers) visit(a);
  };
}

bool isAttributeNode(const index::DocumentNodes& document, std::int32_t p) {
  const std::string_view l = document.label(p);
  return !document.isText(p) && !l.empty() && l[0] == '@';
}

}  // namespace

std::vector<index::NodePos> manageVariables(const std::vector<index::NodePos>& answers,
                                            const std::vector<Variable>& variables,
                                            const index::DocumentNodes& document,
                                            const ConditionSet& conditions, int polarity) {
  std::vector<index::NodePos> out;
  if (polarity != negativePolarity) {
    if (variables.empty() && noConditionsIn(conditions)) out.reserve(answers.size());  // every answer survives
    runVariables(listSource(answers), variables, document, conditions, polarity, out, nullptr);
    return out;
  }
  RemovalMarks marks(document);
  runVariables(listSource(answers), variables, document, conditions, polarity, out, &marks);
  Tree doc;
  if (document.size() == 0)
    doc = xml::elTree("empty");
  else if (!marks.present(1))
    doc = xml::txTree("empty text");
  else
    doc = presentSubtree(document, &marks, 1, [&](std::int32_t q) { return plainLabel(document, q); });
  out.push_back(index::NodePos{1, 0, 0, 0, 0, std::move(doc)});
  return out;
}

RemainingDocument::RemainingDocument(const std::vector<index::NodePos>& answers,
                                     const std::vector<Variable>& variables, index::DocumentNodes document,
                                     const ConditionSet& conditions)
    : RemainingDocument(listSource(answers), variables, std::move(document), conditions) {}

RemainingDocument::RemainingDocument(const AnswerSource& answers, const std::vector<Variable>& variables,
                                     index::DocumentNodes document, const ConditionSet& conditions)
    : document_(std::move(document)) {
  if (document_.size() == 0) return;
  marks_ = std::make_unique<RemovalMarks>(document_);
  std::vector<index::NodePos> none;
  runVariables(answers, variables, document_, conditions, negativePolarity, none, marks_.get());
}

RemainingDocument::RemainingDocument(const Removal& remove, index::DocumentNodes document)
    : document_(std::move(document)) {
  if (document_.size() == 0) return;
  marks_ = std::make_unique<RemovalMarks>(document_);
  remove(*marks_);
}

RemainingDocument::~RemainingDocument() = default;

bool RemainingDocument::whole() const { return document_.size() > 0 && marks_->present(1); }

bool RemainingDocument::folds(std::int32_t q) const {
  if (!isAttributeNode(document_, q)) return false;
  std::int32_t only = 0;
  const std::int32_t end = document_.last(q);
  for (std::int32_t c = q + 1; c <= end; c = document_.last(c) + 1) {
    if (!marks_->present(c)) continue;
    if (only != 0) return false;
    only = c;
  }
  return only != 0;
}

void RemainingDocument::check() const {
  if (!whole()) return;
  // An attribute node left with one child becomes an attribute of its
  // element: that child must be a text.
  const std::int32_t end = document_.last(1);
  for (std::int32_t q = 2; q <= end;) {
    if (!marks_->present(q)) {
      q = document_.last(q) + 1;
      continue;
    }
    if (folds(q)) {
      std::int32_t c = q + 1;
      while (!marks_->present(c)) c = document_.last(c) + 1;
      if (!document_.isText(c)) throw FatalError::unhandled("./Embedding|function extract_text");
    }
    ++q;
  }
}

std::vector<std::int32_t> RemainingDocument::kids(std::int32_t p) const {
  std::vector<std::int32_t> out;
  const std::int32_t end = document_.last(p);
  for (std::int32_t c = p + 1; c <= end; c = document_.last(c) + 1)
    if (marks_->present(c) && !folds(c)) out.push_back(c);
  return out;
}

bool RemainingDocument::opens(std::int32_t p) const {
  if (document_.isText(p)) return false;
  const std::vector<std::int32_t> k = kids(p);
  return k.size() > 1 || (k.size() == 1 && !document_.isText(k[0]));
}

std::int32_t RemainingDocument::last(std::int32_t p) const { return document_.last(p); }

xml::ELNode RemainingDocument::element(std::int32_t p) const {
  xml::ELNode out = std::get<xml::ELNode>(plainLabel(document_, p));
  const std::int32_t end = document_.last(p);
  for (std::int32_t c = p + 1; c <= end; c = document_.last(c) + 1) {
    if (!marks_->present(c) || !folds(c)) continue;
    std::int32_t t = c + 1;
    while (!marks_->present(t)) t = document_.last(t) + 1;
    out.attributes.emplace_back(std::get<xml::ELNode>(plainLabel(document_, c)).name.substr(1),
                                std::get<xml::TXNode>(plainLabel(document_, t)).text);
  }
  return out;
}

Tree RemainingDocument::build() const {
  if (document_.size() == 0) return xml::elTree("empty");
  if (!marks_->present(1)) return xml::txTree("empty text");
  return build(1);
}

Tree RemainingDocument::build(std::int32_t root) const {
  const index::DocumentNodes& document = document_;
  const RemovalMarks& marks = *marks_;
  // The present nodes with plain labels, each attribute node with one text
  // made an attribute of its element, in one walk.
  struct Open {
    std::int32_t p;
    xml::Attributes atts;
    std::vector<Tree> kids;
  };
  std::vector<Open> stack;
  Tree done;
  auto close = [&] {
    Open o = std::move(stack.back());
    stack.pop_back();
    auto label = std::get<xml::ELNode>(plainLabel(document, o.p));
    // (its children counted as they stood, before their own attributes left them)
    const bool attribute = isAttributeNode(document, o.p) && o.kids.size() + o.atts.size() == 1;
    if (!stack.empty() && attribute) {
      const xml::TXNode* text = o.kids.empty() ? nullptr : std::get_if<xml::TXNode>(&o.kids[0].label());
      if (!text || !o.kids[0].children().empty())
        throw FatalError::unhandled("./Embedding|function extract_text");
      stack.back().atts.emplace_back(label.name.substr(1), text->text);
      return;
    }
    Tree t(xml::ELNode{std::move(label.name), std::move(o.atts)}, std::move(o.kids));
    if (stack.empty())
      done = std::move(t);
    else
      stack.back().kids.push_back(std::move(t));
  };
  const std::int32_t end = document.last(root);
  for (std::int32_t q = root; q <= end;) {
    while (!stack.empty() && document.last(stack.back().p) < q) close();
    if (!marks.present(q)) {
      q = document.last(q) + 1;
      continue;
    }
    if (document.isText(q)) {
      auto plain = [&](std::int32_t r) { return plainLabel(document, r); };
      Tree t = textLeaf(document, q, plain);
      if (stack.empty())
        done = std::move(t);
      else
        stack.back().kids.push_back(std::move(t));
    } else {
      std::vector<Tree> kids;
      kids.reserve(static_cast<std::size_t>(marks.presentChildren(q)));
      stack.push_back(Open{q, {}, std::move(kids)});
    }
    ++q;
  }
  while (!stack.empty()) close();
  return done;
}

Tree remainingDocument(const std::vector<index::NodePos>& answers, const std::vector<Variable>& variables,
                       const index::DocumentNodes& document, const ConditionSet& conditions) {
  return RemainingDocument(answers, variables, document, conditions).build();
}

}  // namespace vorn::query
