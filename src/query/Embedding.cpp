// The embedding evaluator: answer records and labels, the parent/child join,
// attribute restoration, candidate lookup and the walk over the pattern.
// Tested by tests/query/EmbeddingTest.cpp and tests/query/EmbeddingQueryTest.cpp.
//
// The walk builds, for every evaluated pattern node, a pull stream of its
// answers. A stream does nothing until its first record is asked for, and a
// join asks its child only for the records up to the first one after the
// subtree of the last parent candidate it reaches; so a node's label is read,
// and a missing n-th son reported, only for the answers someone consumes.
// The query's result is drained whole.
//
// The join of one pattern edge. For every parent candidate p, in ascending
// anchor order, the child answers strictly after p and up to last(p) are the
// ones inside p; they ascend by anchor, so a binary search finds them in the
// buffer of child answers pulled so far. Of them, the least cost + level wins
// (strict comparisons from infinito; in mode "all" every answer at that
// least value is kept). A candidate nested in p sees the same buffer and so
// exactly its own inside answers. Example: candidates 10..20 and 30..36 over
// child answers at 12 (level 6), 18 (level 10), 35 (level 12) and 40: the
// first candidate keeps 12, the second 35; 40 is pulled but belongs to none.
// Child answers before the current candidate are dropped from the buffer.
#include "query/Embedding.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>

#include "index/ClassTable.hpp"
#include "platform/FatalError.hpp"

namespace vorn::query {

namespace {

[[noreturn]] void unhandled(const char* what) {
  throw FatalError::unhandled(std::string("./Embedding|") + what);
}

const char* const kInconsistentBranch = "Attention: inconsistent branch information found";
const char* const kRootBranch = "Attention: the branch information couldn't be applied to the query root";

// Deepest pattern the walk accepts; a person's pattern is far shallower.
constexpr int kMaxPatternDepth = 1000;

// A decimal integer with an optional leading "-", or nothing.
bool parseInt(std::string_view text, int& value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* end = text.data() + text.size();
  if (*first == '+') return false;
  auto [ptr, ec] = std::from_chars(first, end, value);
  return ec == std::errc() && ptr == end;
}

int readNumber(std::string_view text) {
  int v = 0;
  if (!parseInt(text, v)) throw FatalError("Attention: \"" + std::string(text) + "\" is not a number");
  return v;
}

// ---- Answer streams --------------------------------------------------------

class Stream {
 public:
  virtual ~Stream() = default;
  // The next record, or false at the end.
  virtual bool next(NodePos& out) = 0;
};
using StreamPtr = std::unique_ptr<Stream>;

AnswerList drain(Stream& s) {
  AnswerList out;
  NodePos r;
  while (s.next(r)) out.push_back(std::move(r));
  return out;
}

class EmptyStream : public Stream {
 public:
  bool next(NodePos&) override { return false; }
};

class VectorStream : public Stream {
 public:
  explicit VectorStream(AnswerList list) : list_(std::move(list)) {}
  bool next(NodePos& out) override {
    if (pos_ >= list_.size()) return false;
    out = std::move(list_[pos_++]);
    return true;
  }

 private:
  AnswerList list_;
  std::size_t pos_ = 0;
};

// A list whose first records are already pulled, followed by a stream.
class PrefixStream : public Stream {
 public:
  PrefixStream(AnswerList head, StreamPtr tail) : head_(std::move(head)), tail_(std::move(tail)) {}
  bool next(NodePos& out) override {
    if (pos_ < head_.size()) {
      out = std::move(head_[pos_++]);
      return true;
    }
    return tail_->next(out);
  }

 private:
  AnswerList head_;
  std::size_t pos_ = 0;
  StreamPtr tail_;
};

class MapStream : public Stream {
 public:
  MapStream(StreamPtr inner, std::function<void(NodePos&)> f) : inner_(std::move(inner)), f_(std::move(f)) {}
  bool next(NodePos& out) override {
    if (!inner_->next(out)) return false;
    f_(out);
    return true;
  }

 private:
  StreamPtr inner_;
  std::function<void(NodePos&)> f_;
};

// Builds its stream when the first record is asked for.
class DeferredStream : public Stream {
 public:
  explicit DeferredStream(std::function<StreamPtr()> make) : make_(std::move(make)) {}
  bool next(NodePos& out) override {
    if (!inner_) {
      inner_ = make_();
      make_ = nullptr;
    }
    return inner_->next(out);
  }

 private:
  std::function<StreamPtr()> make_;
  StreamPtr inner_;
};

using LabelOf = std::function<std::string_view(int)>;

class JoinStream : public Stream {
 public:
  JoinStream(std::shared_ptr<const AnswerList> candidates, StreamPtr child, std::string parentId,
             int insCost, int delCost, LabelOf labelOf, int branch, bool modeAll)
      : cands_(std::move(candidates)),
        child_(std::move(child)),
        parentId_(std::move(parentId)),
        insCost_(insCost),
        delCost_(delCost),
        labelOf_(std::move(labelOf)),
        branch_(branch),
        modeAll_(modeAll) {}

  bool next(NodePos& out) override {
    while (outPos_ >= out_.size()) {
      if (ci_ >= cands_->size()) return false;
      out_.clear();
      outPos_ = 0;
      joinCandidate((*cands_)[ci_++]);
    }
    out = std::move(out_[outPos_++]);
    return true;
  }

 private:
  // Pulls child answers until one lies after `last` (or the child ends).
  void pullBeyond(int last) {
    while (!childDone_ && (buf_.size() == base_ || buf_.back().pre <= last)) {
      NodePos r;
      if (!child_->next(r)) {
        childDone_ = true;
        break;
      }
      buf_.push_back(std::move(r));
    }
  }

  void joinCandidate(const NodePos& p) {
    pullBeyond(p.last);
    auto byPre = [](const NodePos& r, int v) { return r.pre <= v; };
    auto begin = buf_.begin() + static_cast<std::ptrdiff_t>(base_);
    auto from = std::partition_point(begin, buf_.end(), [&](const NodePos& r) { return byPre(r, p.pre); });
    auto to = std::partition_point(from, buf_.end(), [&](const NodePos& r) { return byPre(r, p.last); });

    int best = infinito;
    std::vector<xml::Tree> kept;
    for (auto it = from; it != to; ++it) {
      const int c = it->cost + it->level;
      if (c < best) {
        kept.clear();
        kept.push_back(it->node);
        best = c;
      } else if (c == best && modeAll_) {
        kept.push_back(it->node);
      }
    }
    // Later candidates lie after p, so nothing up to p is looked at again.
    base_ = static_cast<std::size_t>(from - buf_.begin());
    if (base_ > 4096 && base_ * 2 > buf_.size()) {
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(base_));
      base_ = 0;
    }

    if (delCost_ == infinito && best == infinito) return;
    const int d = best - p.level - insCost_;
    if (d > delCost_) {
      NodePos r = p;
      r.cost = delCost_;
      r.node = setLabel(p.node, parentId_ + "^" + std::to_string(p.pre));
      out_.push_back(std::move(r));
      return;
    }
    if (static_cast<long long>(kept.size()) < branch_)
      throw FatalError("Attention: the " + std::to_string(branch_) +
                       "th son of the tag specified couldn't be found");
    out_ = buildPos(p.pre, p.level, p.last, p.renCost, d, labelOf_(p.pre), parentId_, branch_, kept);
  }

  std::shared_ptr<const AnswerList> cands_;
  StreamPtr child_;
  std::string parentId_;
  int insCost_;
  int delCost_;
  LabelOf labelOf_;
  int branch_;
  bool modeAll_;
  std::size_t ci_ = 0;
  AnswerList buf_;
  std::size_t base_ = 0;
  bool childDone_ = false;
  AnswerList out_;
  std::size_t outPos_ = 0;
};

// The fold step of an "and", "or" or "xor" node. The "and" steps read the
// right list only when the left one has records; the others read both.
class CombineStream : public Stream {
 public:
  enum class Op { And, Or, Xor };
  CombineStream(Op op, std::string mode, StreamPtr left, StreamPtr right, int sdc)
      : op_(op), mode_(std::move(mode)), left_(std::move(left)), right_(std::move(right)), sdc_(sdc) {}

  bool next(NodePos& out) override {
    if (!result_) start();
    return result_->next(out);
  }

 private:
  void start() {
    const bool all = mode_ == "all";
    if (!all && mode_ != "best") unhandled("function evaluate");
    if (op_ == Op::Xor || (op_ == Op::Or && !all)) {
      // These sort both lists before their walk: the left list is read
      // whole before the right one.
      AnswerList L = drain(*left_);
      AnswerList R = drain(*right_);
      AnswerList res = op_ == Op::Or ? compute_min_best(L, R, sdc_)
                       : all         ? compute_xor_all(L, R, sdc_)
                                     : compute_xor_best(L, R, sdc_);
      result_ = std::make_unique<VectorStream>(std::move(res));
      return;
    }
    NodePos l0, r0;
    const bool hasLeft = left_->next(l0);
    if (op_ == Op::And && !hasLeft) {
      result_ = std::make_unique<EmptyStream>();
      return;
    }
    const bool hasRight = right_->next(r0);
    if (!hasLeft && !hasRight) {
      result_ = std::make_unique<EmptyStream>();
      return;
    }
    if (op_ == Op::And && !hasRight) {
      result_ = std::make_unique<EmptyStream>();
      return;
    }
    if (op_ == Op::And && all) {
      result_ = std::make_unique<SumAll>(std::move(l0), std::move(left_), std::move(r0), std::move(right_), sdc_);
      return;
    }
    if (op_ == Op::Or && all && (!hasLeft || !hasRight)) {
      // One side empty: the other passes through raised, read as needed.
      AnswerList head;
      head.push_back(hasLeft ? std::move(l0) : std::move(r0));
      StreamPtr rest = hasLeft ? std::move(left_) : std::move(right_);
      const int c = sdc_;
      result_ = std::make_unique<MapStream>(std::make_unique<PrefixStream>(std::move(head), std::move(rest)),
                                            [c](NodePos& r) { r.cost += c; });
      return;
    }
    AnswerList L, R;
    if (hasLeft) {
      L.push_back(std::move(l0));
      for (NodePos r; left_->next(r);) L.push_back(std::move(r));
    }
    if (hasRight) {
      R.push_back(std::move(r0));
      for (NodePos r; right_->next(r);) R.push_back(std::move(r));
    }
    AnswerList res = op_ == Op::And ? compute_sum_best(L, R, sdc_) : compute_min_all(L, R, sdc_);
    result_ = std::make_unique<VectorStream>(std::move(res));
  }

  // compute_sum_all, reading both lists only as far as its walk goes.
  class SumAll : public Stream {
   public:
    SumAll(NodePos l0, StreamPtr left, NodePos r0, StreamPtr right, int sdc)
        : leftHead_(std::move(l0)), left_(std::move(left)), right_(std::move(right)), sdc_(sdc) {
      peek_ = std::move(r0);
      hasPeek_ = true;
    }
    bool next(NodePos& out) override {
      while (pos_ >= out_.size()) {
        out_.clear();
        pos_ = 0;
        NodePos x;
        if (first_) {
          x = std::move(leftHead_);
          first_ = false;
        } else if (!left_->next(x)) {
          return false;
        }
        if (kept_.empty() && !hasPeek_ && !pullRight()) return false;
        turn(x);
      }
      out = std::move(out_[pos_++]);
      return true;
    }

   private:
    bool pullRight() {
      if (rightDone_) return false;
      NodePos r;
      if (!right_->next(r)) {
        rightDone_ = true;
        return false;
      }
      peek_ = std::move(r);
      hasPeek_ = true;
      return true;
    }
    void turn(const NodePos& x) {
      std::vector<NodePos> nextKept;
      bool stopped = false;
      for (NodePos& y : kept_) {
        if (stopped) {
          nextKept.push_back(std::move(y));
        } else if (y.pre == x.pre) {
          out_.push_back(mergeRecord(x, y, sdc_));
          nextKept.push_back(std::move(y));
        } else if (x.pre < y.pre) {
          stopped = true;
          nextKept.push_back(std::move(y));
        }
      }
      while (!stopped && (hasPeek_ || pullRight())) {
        if (peek_.pre == x.pre) {
          out_.push_back(mergeRecord(x, peek_, sdc_));
          nextKept.push_back(std::move(peek_));
          hasPeek_ = false;
        } else if (x.pre < peek_.pre) {
          stopped = true;
        } else {
          hasPeek_ = false;
        }
      }
      kept_ = std::move(nextKept);
    }

    NodePos leftHead_;
    bool first_ = true;
    StreamPtr left_;
    StreamPtr right_;
    int sdc_;
    std::vector<NodePos> kept_;
    NodePos peek_;
    bool hasPeek_ = false;
    bool rightDone_ = false;
    AnswerList out_;
    std::size_t pos_ = 0;
  };

  Op op_;
  std::string mode_;
  StreamPtr left_;
  StreamPtr right_;
  int sdc_;
  StreamPtr result_;
};

// ---- The walk --------------------------------------------------------------

struct Context {
  const QueryMapping* queryMapping;
  const SumDelCost* sumDelCost;
  const index::IndexEL* elementIndex;
  const index::IndexTX* textIndex;
  const index::Mapping* documentMapping;
  int delCost;
  std::string mode;
  std::string type;

  const std::string& patternLabel(const std::string& id) const {
    return index::getMapName([](const std::string& a, const std::string& b) { return a == b; }, id,
                             *queryMapping);
  }
  LabelOf labelOf() const {
    const index::Mapping* m = documentMapping;
    return [m](int pre) -> std::string_view { return index::getMapName(*m, pre); };
  }
};

const std::string* nodeId(const xml::Tree& node) {
  const xml::XMLNode& l = node.label();
  if (const auto* el = std::get_if<xml::ELNode>(&l)) return &el->name;
  if (const auto* tx = std::get_if<xml::TXNode>(&l)) return &tx->text;
  return nullptr;
}

bool isBoolean(const std::string& label) { return label == "and" || label == "or" || label == "xor"; }

StreamPtr evaluate(const Context& cx, const xml::Tree& node, std::shared_ptr<const AnswerList> parents,
                   const std::string& parentId, const SearchTypes& marks, int depth);

StreamPtr evaluateNow(const Context& cx, const xml::Tree& node, const std::shared_ptr<const AnswerList>& parents,
                      const std::string& parentId, const SearchTypes& marks, int depth) {
  const std::string* idp = nodeId(node);
  if (!idp) unhandled("function evaluate");
  const std::string& id = *idp;
  const bool isText = std::holds_alternative<xml::TXNode>(node.label());
  if (isText && !node.children().empty()) unhandled("function evaluate");
  const bool allMode = cx.mode == "all";

  if (node.children().empty()) {
    const int s = getSDC(id, *cx.sumDelCost);
    auto [name, n] = getInfofromLabel(cx.patternLabel(id));
    const std::string t = searchType(id, cx.type, marks).first;
    AnswerList cands = getPresences(isText ? *cx.textIndex : *cx.elementIndex, name, t);
    for (NodePos& r : cands) {
      r.cost += s;
      r.cost += r.renCost;
      r = addPre(id, r);
    }
    return std::make_unique<JoinStream>(parents, std::make_unique<VectorStream>(std::move(cands)), parentId,
                                        inscost, cx.delCost + s, cx.labelOf(), n, allMode);
  }

  const std::string& label = cx.patternLabel(id);
  if (isBoolean(label)) {
    const int s = getSDC(id, *cx.sumDelCost);
    const auto op = label == "and" ? CombineStream::Op::And
                    : label == "or" ? CombineStream::Op::Or
                                    : CombineStream::Op::Xor;
    const auto& sons = node.children();
    StreamPtr acc = evaluate(cx, sons[0], parents, parentId, marks, depth + 1);
    for (std::size_t k = 1; k < sons.size(); ++k)
      acc = std::make_unique<CombineStream>(op, cx.mode, std::move(acc),
                                            evaluate(cx, sons[k], parents, parentId, marks, depth + 1), s);
    return acc;
  }

  auto [name, n] = getInfofromLabel(label);
  auto [t, rest] = searchType(id, cx.type, marks);
  auto own = std::make_shared<const AnswerList>(getPresences(*cx.elementIndex, name, t));
  StreamPtr child = std::make_unique<MapStream>(evaluate(cx, node.children()[0], own, id, rest, depth + 1),
                                                [](NodePos& r) { r.cost += r.renCost; });
  return std::make_unique<JoinStream>(parents, std::move(child), parentId, inscost, infinito, cx.labelOf(), n,
                                      allMode);
}

StreamPtr evaluate(const Context& cx, const xml::Tree& node, std::shared_ptr<const AnswerList> parents,
                   const std::string& parentId, const SearchTypes& marks, int depth) {
  if (parents->empty()) return std::make_unique<EmptyStream>();
  if (depth > kMaxPatternDepth) throw FatalError("Attention: the query pattern is nested too deeply");
  return std::make_unique<DeferredStream>(
      [&cx, node, parents = std::move(parents), parentId, marks, depth]() {
        return evaluateNow(cx, node, parents, parentId, marks, depth);
      });
}

}  // namespace

// ---- Answer records and labels -------------------------------------------

AnswerList setRenCost(int renCost, const AnswerList& list) {
  AnswerList out = list;
  for (NodePos& r : out) r.renCost = renCost;
  return out;
}

AnswerList getPosOfSyn(const index::IndexEL& index,
                       const std::vector<std::pair<std::string, std::int32_t>>& synonyms) {
  for (const auto& [syn, cost] : synonyms) {
    (void)cost;
    AnswerList found = index::getRef(index, syn, "N");
    if (!found.empty()) return setRenCost(2, found);
  }
  return {};
}

AnswerList buildPos(int pre, int level, int last, int renCost, int cost, std::string_view label,
                    const std::string& queryId, int branch, const std::vector<xml::Tree>& trees) {
  AnswerList out;
  std::string rootName;
  rootName.append(label).append("^").append(queryId).append("^").append(std::to_string(pre));
  auto make = [&](const xml::Tree& t) {
    NodePos r;
    r.pre = pre;
    r.level = level;
    r.last = last;
    r.renCost = renCost;
    r.cost = cost;
    r.node = xml::Tree(xml::ELNode{rootName, {}}, {t});
    out.push_back(std::move(r));
  };
  if (branch == 0) {
    for (const xml::Tree& t : trees) make(t);
  } else if (branch < 0) {
    // No tree at all gives no record, as for branch 0.
    if (!trees.empty()) make(trees.back());
  } else {
    if (static_cast<std::size_t>(branch) > trees.size()) unhandled("function buildPos");
    make(trees[static_cast<std::size_t>(branch) - 1]);
  }
  return out;
}

LabelName getLabelName(std::string_view label) {
  const std::size_t open = label.find('[');
  if (open == std::string_view::npos) return {std::string(label), 0, ""};
  std::string_view rest = label.substr(open + 1);
  if (rest.empty() || rest.back() != ']') unhandled("function getLabelName");
  return {std::string(label.substr(0, open)), 1, std::string(rest.substr(0, rest.size() - 1))};
}

xml::Tree setLabel(const xml::Tree& tree, std::string_view suffix) {
  const xml::XMLNode& l = tree.label();
  if (const auto* el = std::get_if<xml::ELNode>(&l)) {
    if (!el->attributes.empty()) unhandled("function setLabel");
    std::string name = el->name;
    name += '^';
    name += suffix;
    return xml::Tree(xml::ELNode{std::move(name), {}}, tree.children());
  }
  if (const auto* tx = std::get_if<xml::TXNode>(&l)) {
    if (!tree.children().empty()) unhandled("function setLabel");
    std::string text = tx->text;
    text += '^';
    text += suffix;
    return xml::Tree(xml::TXNode{std::move(text)});
  }
  unhandled("function setLabel");
}

NodePos addPre(std::string_view queryId, const NodePos& record) {
  NodePos r = record;
  r.node = setLabel(record.node, std::string(queryId) + "^" + std::to_string(record.pre));
  return r;
}

// ---- Parent/child join ---------------------------------------------------

AnswerList join_path(const AnswerList& candidates, const AnswerList& childAnswers, const std::string& parentId,
                     int insCost, int delCost, const index::Mapping& mapping, int branch,
                     std::string_view mode) {
  JoinStream s(std::make_shared<const AnswerList>(candidates), std::make_unique<VectorStream>(childAnswers),
               parentId, insCost, delCost,
               [&mapping](int pre) -> std::string_view { return index::getMapName(mapping, pre); }, branch,
               mode == "all");
  return drain(s);
}

// ---- Attribute restoration -------------------------------------------------

namespace {

bool isAttributeElement(const xml::Tree& c) {
  const auto* el = std::get_if<xml::ELNode>(&c.label());
  return el && !el->name.empty() && el->name[0] == '@' && el->attributes.empty() && c.children().size() == 1;
}

// Restores the attributes below one element, walking with an explicit stack.
std::pair<xml::Attributes, std::vector<xml::Tree>> restoreChildren(const std::vector<xml::Tree>& top) {
  struct Frame {
    const std::vector<xml::Tree>* children;
    std::size_t next = 0;
    std::string name;  // of the element being rebuilt (unused at the top)
    xml::Attributes atts;
    std::vector<xml::Tree> kids;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&top, 0, "", {}, {}});
  for (;;) {
    Frame& f = stack.back();
    if (f.next == f.children->size()) {
      if (stack.size() == 1) return {std::move(f.atts), std::move(f.kids)};
      xml::Tree built(xml::ELNode{std::move(f.name), std::move(f.atts)}, std::move(f.kids));
      stack.pop_back();
      stack.back().kids.push_back(std::move(built));
      continue;
    }
    const xml::Tree& c = (*f.children)[f.next++];
    const xml::XMLNode& l = c.label();
    if (isAttributeElement(c)) {
      const auto& el = std::get<xml::ELNode>(l);
      f.atts.emplace_back(el.name.substr(1), extract_text(c.children()[0]));
    } else if (const auto* el = std::get_if<xml::ELNode>(&l)) {
      if (!el->attributes.empty()) unhandled("function aux");
      stack.push_back(Frame{&c.children(), 0, el->name, {}, {}});
    } else if (std::holds_alternative<xml::TXNode>(l) && c.children().empty()) {
      f.kids.push_back(c);
    } else {
      unhandled("function aux");
    }
  }
}

}  // namespace

xml::Tree adjust_attributes(const xml::Tree& tree) {
  const xml::XMLNode& l = tree.label();
  if (const auto* el = std::get_if<xml::ELNode>(&l)) {
    if (!el->attributes.empty()) unhandled("function adjust_attributes");
    auto [atts, kids] = restoreChildren(tree.children());
    return xml::Tree(xml::ELNode{el->name, std::move(atts)}, std::move(kids));
  }
  if (std::holds_alternative<xml::TXNode>(l) && tree.children().empty()) return tree;
  unhandled("function adjust_attributes");
}

xml::Tree SharedAttributeRestorer::restore(const xml::Tree& tree) {
  const auto* el = std::get_if<xml::ELNode>(&tree.label());
  const bool combined = el && el->attributes.empty() && (el->name == "and" || el->name == "or" || el->name == "xor");
  if (!combined) return adjust_attributes(tree);
  // restoreChildren at the top level, each element child's own restoration
  // remembered by its identity.
  xml::Attributes atts;
  std::vector<xml::Tree> kids;
  kids.reserve(tree.children().size());
  for (const xml::Tree& c : tree.children()) {
    const xml::XMLNode& l = c.label();
    if (isAttributeElement(c)) {
      atts.emplace_back(std::get<xml::ELNode>(l).name.substr(1), extract_text(c.children()[0]));
    } else if (const auto* ce = std::get_if<xml::ELNode>(&l)) {
      if (!ce->attributes.empty()) unhandled("function aux");
      auto [it, fresh] = done_.try_emplace(c.identity());
      if (fresh) it->second = adjust_attributes(c);
      kids.push_back(it->second);
    } else if (std::holds_alternative<xml::TXNode>(l) && c.children().empty()) {
      kids.push_back(c);
    } else {
      unhandled("function aux");
    }
  }
  return xml::Tree(xml::ELNode{el->name, std::move(atts)}, std::move(kids));
}

std::pair<xml::Attributes, std::vector<xml::Tree>> aux2(const std::vector<xml::Tree>& children) {
  return restoreChildren(children);
}

std::string extract_text(const xml::Tree& tree) {
  const auto* tx = std::get_if<xml::TXNode>(&tree.label());
  if (!tx || !tree.children().empty()) unhandled("function extract_text");
  return tx->text;
}

void view(const NodePos& record, std::ostream& out) {
  out << "Embedding cost: " << record.cost << "\nEmbedding position: " << record.pre << "\nEmbedding tree:\n"
      << xml::show(adjust_attributes(record.node)) << "\n"
      << std::endl;
}

void view(const NodePos& record) { view(record, std::cout); }

// ---- Candidate lookup, search types and branch information ---------------

AnswerList getPresences(const index::Index& index, std::string_view label, std::string_view type) {
  if (type == "E") return index::getRef(index, label, "E");
  if (type != "N") unhandled("function getPresences");
  AnswerList found = index::getRef(index, label, "N");
  if (!found.empty()) return found;
  auto cls = index::classOfSyn(label);
  if (cls.empty()) return {};
  cls.erase(cls.begin());
  return getPosOfSyn(index, cls);
}

std::pair<std::string, SearchTypes> searchType(std::string_view nodeId, std::string_view type,
                                               const SearchTypes& marks) {
  if (marks.empty()) return {std::string(type), {}};
  const int id = readNumber(nodeId);
  std::size_t k = 0;
  while (k < marks.size()) {
    const int markId = readNumber(marks[k].first);
    if (id == markId) return {inverseType(type), SearchTypes(marks.begin() + static_cast<std::ptrdiff_t>(k) + 1, marks.end())};
    if (id < markId) break;
    ++k;
  }
  return {std::string(type), SearchTypes(marks.begin() + static_cast<std::ptrdiff_t>(k), marks.end())};
}

std::string inverseType(std::string_view type) {
  if (type == "E") return "N";
  if (type == "N") return "E";
  unhandled("function inverseType");
}

std::pair<std::string, int> getInfofromLabel(std::string_view label) {
  LabelName ln = getLabelName(label);
  if (ln.flag == 0) return {std::move(ln.name), 0};
  const int n = getNumber(ln.branch);
  if (n == 0) throw FatalError(kInconsistentBranch);
  return {std::move(ln.name), n};
}

int getNumber(std::string_view branch) {
  if (branch.empty()) throw FatalError(kInconsistentBranch);
  if (branch == "last") return -1;
  return readNumber(branch);
}

AnswerList add_rencost(const AnswerList& list) {
  AnswerList out = list;
  for (NodePos& r : out) r.cost += r.renCost;
  return out;
}

AnswerList add_delcost(const AnswerList& list, int cost) {
  if (cost == 0) return list;
  AnswerList out = list;
  for (NodePos& r : out) r.cost += cost;
  return out;
}

// ---- Query evaluation ------------------------------------------------------

AnswerList evaluateQuery(const xml::Tree& query, const QueryMapping& queryMapping, const SumDelCost& sumDelCost,
                         const AnswerList& parentCandidates, const std::string& rootId,
                         const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                         const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                         const std::string& mode, const std::string& type) {
  if (!parentCandidates.empty()) unhandled("function evaluateQuery");
  const std::string* idp = nodeId(query);
  if (!idp) unhandled("function evaluateQuery");
  const bool isText = std::holds_alternative<xml::TXNode>(query.label());
  if (isText && !query.children().empty()) unhandled("function evaluateQuery");

  Context cx{&queryMapping, &sumDelCost, &elementIndex, &textIndex, &documentMapping, delCost, mode, type};
  auto [name, n] = getInfofromLabel(cx.patternLabel(*idp));
  if (n != 0) throw FatalError(kRootBranch);
  auto [t, rest] = searchType(rootId, type, marks);
  AnswerList cands = getPresences(isText ? textIndex : elementIndex, name, t);

  if (query.children().empty()) {
    for (NodePos& r : cands) {
      r.cost += r.renCost;
      r = addPre(rootId, r);
    }
    return cands;
  }
  auto parents = std::make_shared<const AnswerList>(std::move(cands));
  StreamPtr s = evaluate(cx, query.children()[0], parents, rootId, rest, 1);
  AnswerList out = drain(*s);
  for (NodePos& r : out) r.cost += r.renCost;
  return out;
}

}  // namespace vorn::query
