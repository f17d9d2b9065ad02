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
// least value is kept); a table of window minima over the buffer finds that
// value without walking the window. A candidate nested in p sees the same
// buffer and so exactly its own inside answers. Example: candidates 10..20 and 30..36 over
// child answers at 12 (level 6), 18 (level 10), 35 (level 12) and 40: the
// first candidate keeps 12, the second 35; 40 is pulled but belongs to none.
// Child answers before the current candidate are dropped from the buffer.
#include "query/Embedding.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>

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

// buildPos, appending to a list.
void appendPos(AnswerList& out, int pre, int level, int last, int renCost, int cost, std::string_view label,
               const std::string& queryId, int branch, const std::vector<xml::Tree>& trees);

// ---- Answer streams --------------------------------------------------------

template <class R>
class BasicStream {
 public:
  virtual ~BasicStream() = default;
  // The next record, or false at the end.
  virtual bool next(R& out) = 0;
};
using Stream = BasicStream<NodePos>;
using StreamPtr = std::unique_ptr<Stream>;

// expected: how many records the stream likely gives, room made up front
// (a list grown by doubling writes twice its final size to fresh memory).
AnswerList drain(Stream& s, std::size_t expected = 0) {
  AnswerList out;
  out.reserve(expected);
  NodePos r;
  while (s.next(r)) out.push_back(std::move(r));
  return out;
}

template <class R>
class BasicEmptyStream : public BasicStream<R> {
 public:
  bool next(R&) override { return false; }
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

using LabelOf = std::function<std::string_view(int)>;

// Set by a join that left a parent candidate out because the cost of what
// lay below it reached infinito (levels count twice the depth, so this
// happens about 500 levels down).
std::atomic<bool> costLimitHit{false};

// The least of any window of a growing sequence of values, and the first
// or last value of a window at most a bound. The values are cut in blocks
// of kBlock; a sparse table over the blocks' minima (row k holds the least
// of each run of 2^k blocks) answers for the whole blocks of a window, and
// the two partial blocks at its ends are read directly. The table is filled
// in when a wide window is asked about, and the front of the sequence can
// be cut off. Its size is the values' plus n / kBlock * log2(n / kBlock),
// under twice the values' however many there are: a million values hold
// about 4.5 MB, where a table over the values themselves held 20 rows of
// them.
class WindowMin {
 public:
  void push(int value) {
    values_.push_back(value);
    if (values_.size() % kBlock == 0) {
      const auto b = values_.end() - static_cast<std::ptrdiff_t>(kBlock);
      blocks_.push(*std::min_element(b, values_.end()));
    }
  }
  void dropFront(std::size_t count) {
    // Whole blocks go; the values of a partial one stay, unread, as skew.
    const std::size_t blocks = (skew_ + count) / kBlock;
    values_.erase(values_.begin(), values_.begin() + offset(blocks * kBlock));
    skew_ = skew_ + count - blocks * kBlock;
    blocks_.dropFront(blocks);
  }
  // The least value of [from, to), from < to.
  int least(std::size_t from, std::size_t to) const {
    from += skew_, to += skew_;
    const std::size_t bf = (from + kBlock - 1) / kBlock, bt = to / kBlock;
    if (bf >= bt) return *std::min_element(at(from), at(to));
    int m = blocks_.least(bf, bt);
    if (from < bf * kBlock) m = std::min(m, *std::min_element(at(from), at(bf * kBlock)));
    if (bt * kBlock < to) m = std::min(m, *std::min_element(at(bt * kBlock), at(to)));
    return m;
  }
  // The first index of [from, to) whose value is at most bound, or to when
  // there is none.
  std::size_t nextAtMost(std::size_t from, std::size_t to, int bound) const {
    from += skew_, to += skew_;
    const std::size_t bf = (from + kBlock - 1) / kBlock, bt = to / kBlock;
    if (bf >= bt) return scanFirst(from, to, bound) - skew_;
    if (const std::size_t i = scanFirst(from, bf * kBlock, bound); i < bf * kBlock) return i - skew_;
    const std::size_t b = blocks_.nextAtMost(bf, bt, bound);
    if (b < bt) return scanFirst(b * kBlock, (b + 1) * kBlock, bound) - skew_;
    return scanFirst(bt * kBlock, to, bound) - skew_;
  }
  // The first and the last index of [from, to) whose value is at most bound;
  // one must exist.
  std::size_t firstAtMost(std::size_t from, std::size_t to, int bound) const { return nextAtMost(from, to, bound); }
  std::size_t lastAtMost(std::size_t from, std::size_t to, int bound) const {
    from += skew_, to += skew_;
    const std::size_t bf = (from + kBlock - 1) / kBlock, bt = to / kBlock;
    if (bf >= bt) return scanLast(from, to, bound) - skew_;
    if (const std::size_t i = scanLast(bt * kBlock, to, bound); i < to) return i - skew_;
    const std::size_t b = blocks_.prevAtMost(bf, bt, bound);
    if (b < bt) return scanLast(b * kBlock, (b + 1) * kBlock, bound) - skew_;
    const std::size_t i = scanLast(from, bf * kBlock, bound);
    return (i < bf * kBlock ? i : to) - skew_;
  }

 private:
  static constexpr std::size_t kBlock = 32;
  static std::ptrdiff_t offset(std::size_t i) { return static_cast<std::ptrdiff_t>(i); }
  std::vector<int>::const_iterator at(std::size_t i) const { return values_.begin() + offset(i); }
  // The first index of [from, to) at most bound, else to; the last, else to.
  std::size_t scanFirst(std::size_t from, std::size_t to, int bound) const {
    while (from < to && values_[from] > bound) ++from;
    return from;
  }
  std::size_t scanLast(std::size_t from, std::size_t to, int bound) const {
    for (std::size_t i = to; i > from; --i)
      if (values_[i - 1] <= bound) return i - 1;
    return to;
  }

  // The sparse table over the blocks' minima.
  class Blocks {
   public:
    void push(int value) { mins_.push_back(value); }
    void dropFront(std::size_t count) {
      mins_.erase(mins_.begin(), mins_.begin() + offset(count));
      for (auto& row : rows_) row.erase(row.begin(), row.begin() + offset(std::min(count, row.size())));
    }
    int least(std::size_t from, std::size_t to) const {
      fill();
      const std::size_t k = rowFor(to - from);
      return std::min(row(k)[from], row(k)[to - (std::size_t{1} << k)]);
    }
    // The first block of [from, to) whose least is at most bound, else to.
    std::size_t nextAtMost(std::size_t from, std::size_t to, int bound) const {
      fill();
      for (std::size_t k = rowFor(to - from) + 1; k-- > 0;)
        if (from + (std::size_t{1} << k) <= to && row(k)[from] > bound) from += std::size_t{1} << k;
      return from;
    }
    // The last such block, else to.
    std::size_t prevAtMost(std::size_t from, std::size_t to, int bound) const {
      fill();
      std::size_t end = to;
      for (std::size_t k = rowFor(to - from) + 1; k-- > 0;)
        if (end >= from + (std::size_t{1} << k) && row(k)[end - (std::size_t{1} << k)] > bound)
          end -= std::size_t{1} << k;
      return end == from ? to : end - 1;
    }

   private:
    static std::size_t rowFor(std::size_t width) { return static_cast<std::size_t>(std::bit_width(width)) - 1; }
    const std::vector<int>& row(std::size_t k) const { return k == 0 ? mins_ : rows_[k - 1]; }
    // Brings every row up to the blocks pushed so far.
    void fill() const {
      const std::size_t n = mins_.size();
      for (std::size_t k = 1; (std::size_t{1} << k) <= n; ++k) {
        if (rows_.size() < k) rows_.emplace_back();
        const std::vector<int>& below = row(k - 1);
        std::vector<int>& here = rows_[k - 1];
        const std::size_t half = std::size_t{1} << (k - 1);
        for (std::size_t j = here.size(); j + (std::size_t{1} << k) <= n; ++j)
          here.push_back(std::min(below[j], below[j + half]));
      }
    }
    std::vector<int> mins_;
    mutable std::vector<std::vector<int>> rows_;
  };

  std::vector<int> values_;
  std::size_t skew_ = 0;  // values before the first block's start, never read
  Blocks blocks_;         // the least of each whole block of values_ after skew_
};

// Buffered child records before `from` are never looked at again: the
// buffer and its minima drop them once they are most of it.
template <class Buffer>
void forgetBefore(std::size_t from, std::size_t& base, Buffer& buf, WindowMin& mins) {
  base = from;
  if (base > 4096 && base * 2 > buf.size()) {
    buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(base));
    mins.dropFront(base);
    base = 0;
  }
}

// The records of a leaf's shared candidate list, each raised by a fixed
// cost and its renaming cost. Their trees keep the bare document node: the
// join relabels only the ones it keeps (see JoinStream's childId).
class LeafStream : public Stream {
 public:
  LeafStream(std::shared_ptr<const AnswerList> list, int cost) : list_(std::move(list)), cost_(cost) {}
  bool next(NodePos& out) override {
    if (pos_ >= list_->size()) return false;
    out = (*list_)[pos_++];
    out.cost += cost_;
    out.cost += out.renCost;
    return true;
  }

 private:
  std::shared_ptr<const AnswerList> list_;
  int cost_;
  std::size_t pos_ = 0;
};

// How a join reads its child's records.
struct ChildReading {
  // Each record's renaming cost is added to its cost as it is read.
  bool addRenCost = false;
  // Not empty: the records are bare document nodes, and a kept one is
  // relabelled childId^pre (as addPre would have relabelled every one).
  std::string childId;
};

class JoinStream : public Stream {
 public:
  JoinStream(std::shared_ptr<const AnswerList> candidates, StreamPtr child, std::string parentId,
             int insCost, int delCost, LabelOf labelOf, int branch, bool modeAll, ChildReading reading = {})
      : cands_(std::move(candidates)),
        child_(std::move(child)),
        parentId_(std::move(parentId)),
        insCost_(insCost),
        delCost_(delCost),
        labelOf_(std::move(labelOf)),
        branch_(branch),
        modeAll_(modeAll),
        reading_(std::move(reading)) {}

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
        // An ended stream only ends again: let its subtree go now.
        childDone_ = true;
        child_.reset();
        break;
      }
      if (reading_.addRenCost) r.cost += r.renCost;
      mins_.push(r.cost + r.level);
      buf_.push_back(std::move(r));
    }
  }

  void joinCandidate(const NodePos& p) {
    pullBeyond(p.last);
    auto byPre = [](const NodePos& r, int v) { return r.pre <= v; };
    auto begin = buf_.begin() + static_cast<std::ptrdiff_t>(base_);
    const auto fromIt = std::partition_point(begin, buf_.end(), [&](const NodePos& r) { return byPre(r, p.pre); });
    const auto toIt = std::partition_point(fromIt, buf_.end(), [&](const NodePos& r) { return byPre(r, p.last); });
    const auto from = static_cast<std::size_t>(fromIt - buf_.begin());
    const auto to = static_cast<std::size_t>(toIt - buf_.begin());

    // The least cost + level below p wins, counted from infinito: under it
    // one answer is kept (the first); in mode "all" every answer at the
    // winning value is, in answer order, and that value may be infinito
    // itself. A deep chain nests every candidate in the one before it, so
    // the least value and its ties are found in the table, not by a walk
    // over the window.
    int best = infinito;
    std::vector<std::size_t>& kept = kept_;
    kept.clear();
    const int least = from < to ? mins_.least(from, to) : infinito + 1;
    best = std::min(best, least);
    if (!modeAll_) {
      if (least < infinito) kept.push_back(mins_.firstAtMost(from, to, best));
    } else if (least <= infinito) {
      if (branch_ < 0) {
        // Only the last tie is built.
        kept.push_back(mins_.lastAtMost(from, to, best));
      } else {
        // Branch 0 builds every tie; branch n only needs to know there are n.
        const std::size_t wanted = branch_ == 0 ? to - from : static_cast<std::size_t>(branch_);
        // Nothing in the window is below best: the ties are the values at
        // most best.
        for (std::size_t at = from; at < to && kept.size() < wanted;) {
          const std::size_t i = mins_.nextAtMost(at, to, best);
          if (i == to) break;
          kept.push_back(i);
          at = i + 1;
        }
      }
    }
    std::vector<xml::Tree>& trees = trees_;
    trees.clear();
    if (reading_.childId.empty()) {
      for (std::size_t i : kept) trees.push_back(buf_[i].node);
    } else {
      for (std::size_t i : kept)
        trees.push_back(setLabel(buf_[i].node, reading_.childId + "^" + std::to_string(buf_[i].pre)));
    }
    // Later candidates lie after p, so nothing up to p is looked at again.
    forgetBefore(from, base_, buf_, mins_);

    if (delCost_ == infinito && best == infinito) {
      if (from < to) costLimitHit.store(true, std::memory_order_relaxed);
      return;
    }
    const int d = best - p.level - insCost_;
    if (d > delCost_) {
      NodePos r = p;
      r.cost = delCost_;
      r.node = setLabel(p.node, parentId_ + "^" + std::to_string(p.pre));
      out_.push_back(std::move(r));
      return;
    }
    // Only the cost limit makes d this small with nothing kept: p stands so
    // deep that even giving up its child seemed too dear.
    if (best == infinito && trees.empty() && branch_ <= 0) costLimitHit.store(true, std::memory_order_relaxed);
    if (static_cast<long long>(trees.size()) < branch_)
      throw FatalError("Attention: the " + std::to_string(branch_) +
                       "th son of the tag specified couldn't be found");
    appendPos(out_, p.pre, p.level, p.last, p.renCost, d, labelOf_(p.pre), parentId_, branch_, trees);
  }

  std::shared_ptr<const AnswerList> cands_;
  StreamPtr child_;
  std::string parentId_;
  int insCost_;
  int delCost_;
  LabelOf labelOf_;
  int branch_;
  bool modeAll_;
  ChildReading reading_;
  std::size_t ci_ = 0;
  AnswerList buf_;
  WindowMin mins_;  // cost + level of every record in buf_
  std::vector<std::size_t> kept_;
  std::vector<xml::Tree> trees_;
  std::size_t base_ = 0;
  bool childDone_ = false;
  AnswerList out_;
  std::size_t outPos_ = 0;
};

// ---- Counted answers --------------------------------------------------------

// A count of answers that stays a machine word while it fits.
class Tally {
 public:
  Tally(std::uint64_t n = 1) : n_(n) {}  // NOLINT: a tally is made from a size wherever one is expected
  Tally& operator+=(const Tally& o) {
    std::uint64_t s = 0;
    if (!big_ && !o.big_ && !__builtin_add_overflow(n_, o.n_, &s)) {
      n_ = s;
      return *this;
    }
    BigCount b = value();
    b += o.value();
    big_ = std::make_shared<const BigCount>(std::move(b));
    return *this;
  }
  Tally& operator*=(const Tally& o) {
    std::uint64_t m = 0;
    if (!big_ && !o.big_ && !__builtin_mul_overflow(n_, o.n_, &m)) {
      n_ = m;
      return *this;
    }
    BigCount b = value();
    b *= o.value();
    big_ = std::make_shared<const BigCount>(std::move(b));
    return *this;
  }
  // Whether the count is less than k.
  bool below(std::uint64_t k) const { return !big_ && n_ < k; }
  // Whether the count is a machine word, and that word.
  bool isWord() const { return !big_; }
  std::uint64_t word() const { return n_; }
  BigCount value() const { return big_ ? *big_ : BigCount(n_); }

 private:
  std::uint64_t n_;
  std::shared_ptr<const BigCount> big_;  // the count, once it outgrows n_
};

// Answers that share an anchor and a cost, counted instead of built: the
// fields of the records they stand for, and how many there are. Every
// answer a node gives at an anchor carries that anchor's pre, level, last
// and renaming cost, so answers differ only in cost and tree; a count never
// reads a tree.
struct CountRec {
  int pre = 0;
  int level = 0;
  int last = 0;
  int renCost = 0;
  int cost = 0;
  Tally n;  // the number of answers
};
using CountList = std::vector<CountRec>;
using CountStream = BasicStream<CountRec>;
using CountStreamPtr = std::unique_ptr<CountStream>;

// One anchor of two lists in ascending anchor order: the records of each
// side at it ([lb, le) and [rb, re) of the two lists).
template <class F>
void eachAnchor(const CountList& L, const CountList& R, F f) {
  std::size_t i = 0, j = 0;
  while (i < L.size() || j < R.size()) {
    const int a = i < L.size() && (j >= R.size() || L[i].pre <= R[j].pre) ? L[i].pre : R[j].pre;
    const std::size_t lb = i, rb = j;
    while (i < L.size() && L[i].pre == a) ++i;
    while (j < R.size() && R[j].pre == a) ++j;
    f(lb, i, rb, j);
  }
}

// The least cost of a non-empty run of records.
int leastOf(const CountList& l, std::size_t b, std::size_t e) {
  int least = l[b].cost;
  for (std::size_t k = b + 1; k < e; ++k) least = std::min(least, l[k].cost);
  return least;
}

// The records of a run at its least cost, as one record raised by c.
CountRec cheapestRun(const CountList& l, std::size_t b, std::size_t e, int c) {
  const int least = leastOf(l, b, e);
  CountRec r = l[b];
  r.cost = least + c;
  r.n = 0;
  for (std::size_t k = b; k < e; ++k)
    if (l[k].cost == least) r.n += l[k].n;
  return r;
}

CountRec single(CountRec r) {
  r.n = 1;
  return r;
}

// The node combinators over counted lists: the same records per anchor as
// the list combinators give, counted (see Compute.hpp).
struct CountKit {
  using Rec = CountRec;
  static CountList sumBest(CountList L, CountList R, int c) {
    CountList out;
    eachAnchor(L, R, [&](std::size_t lb, std::size_t le, std::size_t rb, std::size_t re) {
      if (lb == le || rb == re) return;
      CountRec r = single(L[lb]);
      r.cost = leastOf(L, lb, le) + leastOf(R, rb, re) + c;
      out.push_back(std::move(r));
    });
    return out;
  }
  static CountList minBest(CountList L, CountList R, int c) {
    CountList out;
    eachAnchor(L, R, [&](std::size_t lb, std::size_t le, std::size_t rb, std::size_t re) {
      if (lb == le || rb == re) {
        out.push_back(single(lb == le ? cheapestRun(R, rb, re, c) : cheapestRun(L, lb, le, c)));
        return;
      }
      const int x = leastOf(L, lb, le), y = leastOf(R, rb, re);
      CountRec r = single(x <= y ? L[lb] : R[rb]);
      r.cost = x < y ? x + c : x > y ? y + c : x + y + c;
      out.push_back(std::move(r));
    });
    return out;
  }
  static CountList minAll(CountList L, CountList R, int c) {
    CountList out;
    eachAnchor(L, R, [&](std::size_t lb, std::size_t le, std::size_t rb, std::size_t re) {
      if (lb == le || rb == re) {
        // An anchor of one side passes all its records.
        const CountList& side = lb == le ? R : L;
        for (std::size_t k = lb == le ? rb : lb; k < (lb == le ? re : le); ++k) {
          out.push_back(side[k]);
          out.back().cost += c;
        }
        return;
      }
      const int x = leastOf(L, lb, le), y = leastOf(R, rb, re);
      if (x != y) {
        out.push_back(x < y ? cheapestRun(L, lb, le, c) : cheapestRun(R, rb, re, c));
        return;
      }
      CountRec r = cheapestRun(L, lb, le, y + c);
      r.n *= cheapestRun(R, rb, re, 0).n;
      out.push_back(std::move(r));
    });
    return out;
  }
  static CountList xorAll(const CountList& L, const CountList& R, int c) {
    CountList out;
    eachAnchor(L, R, [&](std::size_t lb, std::size_t le, std::size_t rb, std::size_t re) {
      const bool left = rb == re || (lb != le && leastOf(L, lb, le) <= leastOf(R, rb, re));
      out.push_back(left ? cheapestRun(L, lb, le, c) : cheapestRun(R, rb, re, c));
    });
    return out;
  }
  static CountList xorBest(const CountList& L, const CountList& R, int c) {
    CountList out = xorAll(L, R, c);
    for (CountRec& r : out) r.n = 1;
    return out;
  }
  // Counted records of anchors met in the join always have element trees.
  static void checkMerge(const CountRec&, const CountRec&, int) {}
  static CountRec merge(const CountRec& x, const CountRec& y, int c) {
    CountRec r = x;
    r.cost = x.cost + y.cost + c;
    r.n *= y.n;
    return r;
  }
};

// The records of a leaf's candidates, counted one each.
class CountLeafStream : public CountStream {
 public:
  CountLeafStream(std::shared_ptr<const AnswerList> list, int cost) : list_(std::move(list)), cost_(cost) {}
  bool next(CountRec& out) override {
    if (pos_ >= list_->size()) return false;
    const NodePos& r = (*list_)[pos_++];
    out = CountRec{r.pre, r.level, r.last, r.renCost, r.cost + cost_ + r.renCost, 1};
    return true;
  }

 private:
  std::shared_ptr<const AnswerList> list_;
  int cost_;
  std::size_t pos_ = 0;
};

// JoinStream over counted records: the same candidates, read of the child
// as far, the same errors and the same cost limit; each candidate's answers
// come as one counted record, as many as JoinStream would build trees.
class CountJoinStream : public CountStream {
 public:
  CountJoinStream(std::shared_ptr<const AnswerList> candidates, CountStreamPtr child, int insCost, int delCost,
                  int branch, bool modeAll, bool addRenCost)
      : cands_(std::move(candidates)),
        child_(std::move(child)),
        insCost_(insCost),
        delCost_(delCost),
        branch_(branch),
        modeAll_(modeAll),
        addRenCost_(addRenCost) {}

  bool next(CountRec& out) override {
    for (;;) {
      if (has_) {
        has_ = false;
        out = std::move(out_);
        return true;
      }
      if (ci_ >= cands_->size()) return false;
      joinCandidate((*cands_)[ci_++]);
    }
  }

 private:
  void pullBeyond(int last) {
    while (!childDone_ && (buf_.size() == base_ || buf_.back().pre <= last)) {
      CountRec r;
      if (!child_->next(r)) {
        childDone_ = true;
        child_.reset();
        break;
      }
      if (addRenCost_) r.cost += r.renCost;
      mins_.push(r.cost + r.level);
      Buffered b{r.pre, 0, r.n.word()};
      if (!r.n.isWord()) {
        bigs_.push_back(std::move(r.n));
        b.big = static_cast<std::uint32_t>(bigs_.size());
      }
      buf_.push_back(b);
    }
  }

  void joinCandidate(const NodePos& p) {
    pullBeyond(p.last);
    auto begin = buf_.begin() + static_cast<std::ptrdiff_t>(base_);
    const auto fromIt = std::partition_point(begin, buf_.end(), [&](const Buffered& r) { return r.pre <= p.pre; });
    const auto toIt = std::partition_point(fromIt, buf_.end(), [&](const Buffered& r) { return r.pre <= p.last; });
    const auto from = static_cast<std::size_t>(fromIt - buf_.begin());
    const auto to = static_cast<std::size_t>(toIt - buf_.begin());

    // How many trees JoinStream keeps: the answers at the least value.
    const int least = from < to ? mins_.least(from, to) : infinito + 1;
    const int best = std::min(infinito, least);
    Tally kept = 0;
    bool any = false;
    if (!modeAll_) {
      if (least < infinito) kept = 1, any = true;
    } else if (least <= infinito) {
      if (branch_ < 0) {
        kept = 1, any = true;
      } else {
        // Branch n only needs to know there are n.
        const auto wanted = static_cast<std::uint64_t>(branch_);
        for (std::size_t at = from; at < to && (branch_ == 0 || kept.below(wanted));) {
          const std::size_t i = mins_.nextAtMost(at, to, best);
          if (i == to) break;
          const Tally n = buf_[i].big == 0 ? Tally(buf_[i].n) : bigs_[buf_[i].big - 1];
          if (!any) kept = n; else kept += n;
          any = true;
          at = i + 1;
        }
      }
    }
    forgetBefore(from, base_, buf_, mins_);

    if (delCost_ == infinito && best == infinito) {
      if (from < to) costLimitHit.store(true, std::memory_order_relaxed);
      return;
    }
    const int d = best - p.level - insCost_;
    if (d > delCost_) {
      out_ = CountRec{p.pre, p.level, p.last, p.renCost, delCost_, 1};
      has_ = true;
      return;
    }
    if (best == infinito && !any && branch_ <= 0) costLimitHit.store(true, std::memory_order_relaxed);
    if (branch_ > 0 && (!any || kept.below(static_cast<std::uint64_t>(branch_))))
      throw FatalError("Attention: the " + std::to_string(branch_) +
                       "th son of the tag specified couldn't be found");
    if (!any) return;
    out_ = CountRec{p.pre, p.level, p.last, p.renCost, d, branch_ == 0 ? std::move(kept) : Tally(1)};
    has_ = true;
  }

  // A child record as the join reads it again: its anchor and how many
  // answers it stands for, 16 bytes (a million of them are a million
  // answers under one candidate).
  struct Buffered {
    int pre;
    std::uint32_t big;  // 0: n is the count; else bigs_[big - 1] is
    std::uint64_t n;
  };
  std::shared_ptr<const AnswerList> cands_;
  CountStreamPtr child_;
  int insCost_;
  int delCost_;
  int branch_;
  bool modeAll_;
  bool addRenCost_;
  std::size_t ci_ = 0;
  std::vector<Buffered> buf_;
  std::vector<Tally> bigs_;  // the counts beyond a machine word, never dropped
  WindowMin mins_;  // cost + level of every record in buf_
  std::size_t base_ = 0;
  bool childDone_ = false;
  CountRec out_;
  bool has_ = false;
};

enum class FoldOp { And, Or, Xor };

// The list combinators and merges of answer records, for FoldStream.
struct PlainKit {
  using Rec = NodePos;
  static AnswerList sumBest(AnswerList l, AnswerList r, int c) { return compute_sum_best(std::move(l), std::move(r), c); }
  static AnswerList minBest(AnswerList l, AnswerList r, int c) { return compute_min_best(std::move(l), std::move(r), c); }
  static AnswerList minAll(AnswerList l, AnswerList r, int c) { return compute_min_all(std::move(l), std::move(r), c); }
  static AnswerList xorAll(const AnswerList& l, const AnswerList& r, int c) { return compute_xor_all(l, r, c); }
  static AnswerList xorBest(const AnswerList& l, const AnswerList& r, int c) { return compute_xor_best(l, r, c); }
  // A merge that cannot be made fails here.
  static void checkMerge(const NodePos& x, const NodePos& y, int c) {
    if (!mergeable(x, y)) (void)mergeRecord(x, y, c);
  }
  static NodePos merge(const NodePos& x, const NodePos& y, int c) { return mergeRecord(x, y, c); }
  static NodePos merge(NodePos&& x, const NodePos& y, int c) { return mergeRecord(std::move(x), y, c); }
};

// The fold over the sons of an "and", "or" or "xor" node. Level k combines
// the fold of sons 0..k-1 (its left side) with son k (its right side). The
// "and" steps read the right side only when the left one has records; the
// others read both. Each level reads its sides exactly when and as far as a
// chain of two-sided steps would; but as a level's left side is the level
// below, a level that needs a left record hands the turn down instead of
// calling it, and next() passes records up and down the levels in a loop.
// A group of any width thus costs no stack.
template <class K>
class FoldStream : public BasicStream<typename K::Rec> {
  using Rec = typename K::Rec;
  using List = std::vector<Rec>;
  using Ptr = std::unique_ptr<BasicStream<Rec>>;

 public:
  using Op = FoldOp;

  FoldStream(Op op, SearchMode mode, std::vector<Ptr> sons, int sdc) : sons_(std::move(sons)) {
    levels_.reserve(sons_.size() - 1);
    for (std::size_t k = 1; k < sons_.size(); ++k) levels_.emplace_back(op, mode, std::move(sons_[k]), sdc);
    sons_.resize(1);
  }

  bool next(Rec& out) override {
    std::size_t k = levels_.size();  // levels_[k - 1] has the turn
    bool fed = false;                // it asked for a left record; here it is
    bool has = false;
    Rec rec;
    for (;;) {
      Rec got;
      const Turn t = levels_[k - 1].step(fed, has, rec, got);
      fed = false;
      if (t == Turn::NeedLeft) {
        if (k == 1) {
          has = pull(sons_[0], rec);
          fed = true;
        } else {
          --k;
        }
        continue;
      }
      if (k == levels_.size()) {
        if (t == Turn::End) return false;
        out = std::move(got);
        return true;
      }
      ++k;
      fed = true;
      has = t == Turn::Record;
      rec = std::move(got);
    }
  }

 private:
  enum class Turn { Record, End, NeedLeft };

  // The next record of a son; a son that ended is let go (it would only end
  // again).
  static bool pull(Ptr& son, Rec& out) {
    if (!son) return false;
    if (son->next(out)) return true;
    son.reset();
    return false;
  }

  class Level {
   public:
    Level(Op op, SearchMode mode, Ptr right, int sdc)
        : op_(op), mode_(mode), right_(std::move(right)), sdc_(sdc) {}

    // Called afresh (fed false) for the next record, or with the answer
    // (has, rec) to its last NeedLeft.
    Turn step(bool fed, bool has, Rec& rec, Rec& out) {
      switch (phase_) {
        case Phase::Start:
          all_ = mode_ == SearchMode::All;
          // "xor" and the best "or" sort both lists before their walk: the
          // left list is read whole before the right one.
          phase_ = op_ == Op::Xor || (op_ == Op::Or && !all_) ? Phase::DrainBoth : Phase::First;
          return Turn::NeedLeft;
        case Phase::DrainBoth:
          if (has) {
            left_.push_back(std::move(rec));
            return Turn::NeedLeft;
          }
          {
            List right;
            for (Rec r; pull(right_, r);) right.push_back(std::move(r));
            list_ = op_ == Op::Or ? K::minBest(std::move(left_), std::move(right), sdc_)
                    : all_        ? K::xorAll(left_, right, sdc_)
                                  : K::xorBest(left_, right, sdc_);
          }
          left_ = {};
          phase_ = Phase::List;
          return fromList(out);
        case Phase::First:
          return first(has, rec, out);
        case Phase::DrainRest:
          if (has) {
            left_.push_back(std::move(rec));
            return Turn::NeedLeft;
          }
          {
            List right;
            right.push_back(std::move(peek_));
            for (Rec r; pull(right_, r);) right.push_back(std::move(r));
            list_ = op_ == Op::And ? K::sumBest(std::move(left_), std::move(right), sdc_)
                                   : K::minAll(std::move(left_), std::move(right), sdc_);
          }
          left_ = {};
          phase_ = Phase::List;
          return fromList(out);
        case Phase::List:
          return fromList(out);
        case Phase::PassLeft:
          if (!fed) return Turn::NeedLeft;
          if (!has) return Turn::End;
          out = std::move(rec);
          out.cost += sdc_;
          return Turn::Record;
        case Phase::PassRight:
          if (!pull(right_, out)) return Turn::End;
          out.cost += sdc_;
          return Turn::Record;
        case Phase::Pairs:
          return pairs(fed, has, rec, out);
        case Phase::Empty:
          break;
      }
      return Turn::End;
    }

   private:
    enum class Phase { Start, DrainBoth, First, DrainRest, List, PassLeft, PassRight, Pairs, Empty };

    // The first left record (if any) has come.
    Turn first(bool hasLeft, Rec& l0, Rec& out) {
      if (op_ == Op::And && !hasLeft) return empty();
      const bool hasRight = pull(right_, peek_);
      if (!hasLeft && !hasRight) return empty();
      if (op_ == Op::And && !hasRight) return empty();
      if (op_ == Op::And && all_) {
        leftHead_ = std::move(l0);
        hasPeek_ = true;
        phase_ = Phase::Pairs;
        return pairs(false, false, l0, out);
      }
      if (op_ == Op::Or && all_ && (!hasLeft || !hasRight)) {
        // One side empty: the other passes through raised, read as needed.
        out = hasLeft ? std::move(l0) : std::move(peek_);
        out.cost += sdc_;
        phase_ = hasLeft ? Phase::PassLeft : Phase::PassRight;
        return Turn::Record;
      }
      // Both sides have records: the left list, then the right one, whole.
      left_.push_back(std::move(l0));
      phase_ = Phase::DrainRest;
      return Turn::NeedLeft;
    }

    Turn empty() {
      phase_ = Phase::Empty;
      return Turn::End;
    }

    Turn fromList(Rec& out) {
      if (pos_ >= list_.size()) return Turn::End;
      out = std::move(list_[pos_++]);
      return Turn::Record;
    }

    // compute_sum_all, reading both lists only as far as its walk goes.
    Turn pairs(bool fed, bool has, Rec& rec, Rec& out) {
      for (;;) {
        Rec x;
        if (fed) {
          fed = false;
          if (!has) return Turn::End;
          x = std::move(rec);
        } else {
          if (pos_ < list_.size()) {
            out = std::move(list_[pos_++]);
            return Turn::Record;
          }
          list_.clear();
          pos_ = 0;
          if (!firstPair_) return Turn::NeedLeft;
          x = std::move(leftHead_);
          firstPair_ = false;
        }
        if (kept_.empty() && !hasPeek_ && !pullRight()) return Turn::End;
        turn(std::move(x));
      }
    }

    bool pullRight() {
      if (rightDone_) return false;
      Rec r;
      if (!pull(right_, r)) {
        rightDone_ = true;
        return false;
      }
      peek_ = std::move(r);
      hasPeek_ = true;
      return true;
    }

    // x's pairings with the right records of its anchor, x taken over by the
    // last: each merge waits for the next one to know whether it is the last.
    void turn(Rec&& x) {
      std::vector<Rec> nextKept;
      std::optional<std::size_t> waiting;  // in nextKept: the right record of the merge to come
      auto pair = [&](Rec&& y) {
        // A merge that cannot be made fails here, before anything more is read.
        K::checkMerge(x, y, sdc_);
        if (waiting) list_.push_back(K::merge(x, nextKept[*waiting], sdc_));
        waiting = nextKept.size();
        nextKept.push_back(std::move(y));
      };
      bool stopped = false;
      for (Rec& y : kept_) {
        if (stopped) {
          nextKept.push_back(std::move(y));
        } else if (y.pre == x.pre) {
          pair(std::move(y));
        } else if (x.pre < y.pre) {
          stopped = true;
          nextKept.push_back(std::move(y));
        }
      }
      while (!stopped && (hasPeek_ || pullRight())) {
        if (peek_.pre == x.pre) {
          pair(std::move(peek_));
          hasPeek_ = false;
        } else if (x.pre < peek_.pre) {
          stopped = true;
        } else {
          hasPeek_ = false;
        }
      }
      if (waiting) list_.push_back(K::merge(std::move(x), nextKept[*waiting], sdc_));
      kept_ = std::move(nextKept);
    }

    Op op_;
    SearchMode mode_;
    Ptr right_;
    int sdc_;
    bool all_ = false;
    Phase phase_ = Phase::Start;
    List left_;   // the left list read so far
    List list_;   // records ready to give
    std::size_t pos_ = 0;
    // The walk of compute_sum_all: the first left record, the right records
    // kept for later left records, and the next right record.
    Rec leftHead_;
    bool firstPair_ = true;
    std::vector<Rec> kept_;
    Rec peek_;
    bool hasPeek_ = false;
    bool rightDone_ = false;
  };

  std::vector<Ptr> sons_;
  std::vector<Level> levels_;
};

// ---- The walk --------------------------------------------------------------

// The search-type marks of a run, read from a position on: a node's marks
// still ahead are a suffix of the run's list, so the walk passes offsets and
// reads each mark's id once.
class MarkList {
 public:
  explicit MarkList(SearchTypes marks) : marks_(std::move(marks)), ids_(marks_.size()), read_(marks_.size(), 0) {}
  std::size_t size() const { return marks_.size(); }
  int id(std::size_t k) const {
    if (!read_[k]) {
      ids_[k] = readNumber(marks_[k].first);
      read_[k] = 1;
    }
    return ids_[k];
  }

 private:
  SearchTypes marks_;
  mutable std::vector<int> ids_;
  mutable std::vector<char> read_;
};

// The decimal number a pattern node id stands for, when the id is written
// the way numbering writes it (no sign, no leading zero); else -1.
long long idNumber(std::string_view id) {
  if (id.empty() || id.size() > 12 || (id.size() > 1 && id[0] == '0')) return -1;
  long long v = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The pattern labels and deletion costs of a run, looked up by node id. The
// lists keep the first pair of each id, as a walk from the front finds it.
// Numbering gives dense numbers, so they are kept in arrays indexed by
// number; ids written otherwise go through hash maps.
class PatternTable {
 public:
  PatternTable(const QueryMapping& mapping, const SumDelCost& sdc) {
    long long low = -1, high = -1;
    bool numeric = true;
    auto see = [&](const std::string& id) {
      const long long v = idNumber(id);
      if (v < 0) {
        numeric = false;
        return;
      }
      low = low < 0 ? v : std::min(low, v);
      high = std::max(high, v);
    };
    for (const auto& p : mapping) see(p.first);
    for (const auto& p : sdc) see(p.first);
    const std::size_t count = mapping.size() + sdc.size();
    if (numeric && (count == 0 || static_cast<unsigned long long>(high - low) <= 4 * count + 64)) {
      base_ = low < 0 ? 0 : low;
      const auto span = static_cast<std::size_t>(count == 0 ? 0 : high - base_ + 1);
      labelAt_.assign(span, nullptr);
      sdcAt_.assign(span, 0);
      std::vector<char> costSeen(span, 0);
      for (const auto& [id, label] : mapping) {
        const std::string*& slot = labelAt_[static_cast<std::size_t>(idNumber(id) - base_)];
        if (!slot) slot = &label;
      }
      for (const auto& [id, cost] : sdc) {
        const auto i = static_cast<std::size_t>(idNumber(id) - base_);
        if (!costSeen[i]) {
          costSeen[i] = 1;
          sdcAt_[i] = cost;
        }
      }
      byNumber_ = true;
      return;
    }
    labels_.reserve(mapping.size());
    for (const auto& [id, label] : mapping) labels_.try_emplace(id, &label);
    costs_.reserve(sdc.size());
    for (const auto& [id, cost] : sdc) costs_.try_emplace(id, cost);
  }

  // The labels and costs of a flat pattern, already by number.
  explicit PatternTable(const FlatPattern& flat)
      : byNumber_(true), base_(flat.firstNumber), labelAt_(flat.labelAt), sdcAt_(flat.sdcAt) {
    sdcAt_.resize(labelAt_.size(), 0);
  }

  // The label of the first pair of the id; none fails as getMapName does.
  const std::string& label(std::string_view id) const {
    const std::string* found = nullptr;
    if (byNumber_) {
      const long long i = slot(id);
      if (i >= 0) found = labelAt_[static_cast<std::size_t>(i)];
    } else if (const auto it = labels_.find(id); it != labels_.end()) {
      found = it->second;
    }
    if (!found) index::getMapNameFailure();
    return *found;
  }
  // The deletion cost of the first pair of the id, 0 when none.
  int sdc(std::string_view id) const {
    if (byNumber_) {
      const long long i = slot(id);
      return i < 0 ? 0 : sdcAt_[static_cast<std::size_t>(i)];
    }
    const auto it = costs_.find(id);
    return it == costs_.end() ? 0 : it->second;
  }

 private:
  long long slot(std::string_view id) const {
    const long long v = idNumber(id);
    if (v < base_ || v - base_ >= static_cast<long long>(labelAt_.size())) return -1;
    return v - base_;
  }

  bool byNumber_ = false;
  long long base_ = 0;
  std::vector<const std::string*> labelAt_;
  std::vector<int> sdcAt_;
  std::unordered_map<std::string_view, const std::string*> labels_;
  std::unordered_map<std::string_view, int> costs_;
};

struct Context {
  const index::IndexEL* elementIndex;
  const index::IndexTX* textIndex;
  const index::Mapping* documentMapping;
  int delCost;
  SearchMode mode;
  SearchType type;
  MarkList marks;
  PatternTable pattern;
  // The candidates of a pattern node by (text or element, label, search
  // type): many nodes of an extended pattern share them.
  mutable std::map<std::tuple<bool, std::string, SearchType>, std::shared_ptr<const AnswerList>> presences;

  Context(PatternTable table, const index::IndexEL& el, const index::IndexTX& tx, const index::Mapping& dm,
          int delCost_, SearchMode mode_, SearchType type_, SearchTypes marks_)
      : elementIndex(&el),
        textIndex(&tx),
        documentMapping(&dm),
        delCost(delCost_),
        mode(mode_),
        type(type_),
        marks(std::move(marks_)),
        pattern(std::move(table)) {}

  const std::string& patternLabel(const std::string& id) const { return pattern.label(id); }
  int sdc(const std::string& id) const { return pattern.sdc(id); }
  std::shared_ptr<const AnswerList> candidates(bool isText, const std::string& name, SearchType t) const {
    auto key = std::make_tuple(isText, name, t);
    if (const auto it = presences.find(key); it != presences.end()) return it->second;
    auto found = std::make_shared<const AnswerList>(getPresences(isText ? *textIndex : *elementIndex, name, t));
    presences.emplace(std::move(key), found);
    return found;
  }
  // searchType over the marks from `from` on: (type, where the marks still
  // ahead start).
  std::pair<SearchType, std::size_t> searchTypeAt(std::string_view nodeId, std::size_t from) const {
    if (from >= marks.size()) return {type, marks.size()};
    const int id = readNumber(nodeId);
    std::size_t k = from;
    while (k < marks.size()) {
      const int markId = marks.id(k);
      if (id == markId) return {inverseType(type), k + 1};
      if (id < markId) break;
      ++k;
    }
    return {type, k};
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

// The walk reads a numbered pattern through a view: a tree whose labels are
// the ids, or the flat arrays of an extension.
struct TreeView {
  using Node = xml::Tree;
  // The node's id; false for a node that is neither an element nor a text.
  bool id(const Node& n, std::string& out) const {
    const std::string* p = nodeId(n);
    if (!p) return false;
    out = *p;
    return true;
  }
  bool isText(const Node& n) const { return std::holds_alternative<xml::TXNode>(n.label()); }
  std::size_t count(const Node& n) const { return n.children().size(); }
  const Node& child(const Node& n, std::size_t i) const { return n.children()[i]; }
};

struct FlatView {
  using Node = std::uint32_t;
  const FlatPattern* p;
  bool id(Node n, std::string& out) const {
    out = std::to_string(p->nodes[n].number);
    return true;
  }
  bool isText(Node n) const { return p->nodes[n].text; }
  std::size_t count(Node n) const { return p->nodes[n].kidCount; }
  Node child(Node n, std::size_t i) const { return p->kids[p->nodes[n].firstKid + i]; }
};

// How the walk builds the streams of answer records.
struct PlainWalk : PlainKit {
  using Ptr = StreamPtr;
  static Ptr leafJoin(const std::shared_ptr<const AnswerList>& parents, std::shared_ptr<const AnswerList> cands,
                      int s, const std::string& parentId, int delCost, LabelOf labelOf, int n, bool allMode,
                      std::string id) {
    return std::make_unique<JoinStream>(parents, std::make_unique<LeafStream>(std::move(cands), s), parentId,
                                        inscost, delCost, std::move(labelOf), n, allMode,
                                        ChildReading{false, std::move(id)});
  }
  static Ptr innerJoin(const std::shared_ptr<const AnswerList>& parents, Ptr child, const std::string& parentId,
                       LabelOf labelOf, int n, bool allMode) {
    return std::make_unique<JoinStream>(parents, std::move(child), parentId, inscost, infinito, std::move(labelOf),
                                        n, allMode, ChildReading{true, {}});
  }
};

// And of counted records.
struct CountWalk : CountKit {
  using Ptr = CountStreamPtr;
  static Ptr leafJoin(const std::shared_ptr<const AnswerList>& parents, std::shared_ptr<const AnswerList> cands,
                      int s, const std::string&, int delCost, const LabelOf&, int n, bool allMode, std::string) {
    return std::make_unique<CountJoinStream>(parents, std::make_unique<CountLeafStream>(std::move(cands), s),
                                             inscost, delCost, n, allMode, false);
  }
  static Ptr innerJoin(const std::shared_ptr<const AnswerList>& parents, Ptr child, const std::string&,
                       const LabelOf&, int n, bool allMode) {
    return std::make_unique<CountJoinStream>(parents, std::move(child), inscost, infinito, n, allMode, true);
  }
};

template <class K, class V>
typename K::Ptr evaluate(const Context& cx, const V& v, const typename V::Node& node,
                   std::shared_ptr<const AnswerList> parents, const std::string& parentId, std::size_t marksFrom,
                   int depth);

template <class K, class V>
typename K::Ptr evaluateNow(const Context& cx, const V& v, const typename V::Node& node,
                      const std::shared_ptr<const AnswerList>& parents, const std::string& parentId,
                      std::size_t marksFrom, int depth) {
  std::string id;
  if (!v.id(node, id)) unhandled("function evaluate");
  const bool isText = v.isText(node);
  const std::size_t count = v.count(node);
  if (isText && count != 0) unhandled("function evaluate");
  const bool allMode = cx.mode == SearchMode::All;

  if (count == 0) {
    const int s = cx.sdc(id);
    auto [name, n] = getInfofromLabel(cx.patternLabel(id));
    const SearchType t = cx.searchTypeAt(id, marksFrom).first;
    auto cands = cx.candidates(isText, name, t);
    return K::leafJoin(parents, std::move(cands), s, parentId, cx.delCost + s, cx.labelOf(), n, allMode,
                       std::move(id));
  }

  const std::string& label = cx.patternLabel(id);
  if (isBoolean(label)) {
    const int s = cx.sdc(id);
    const auto op = label == "and" ? FoldOp::And
                    : label == "or" ? FoldOp::Or
                                    : FoldOp::Xor;
    std::vector<typename K::Ptr> streams;
    streams.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      streams.push_back(evaluate<K>(cx, v, v.child(node, i), parents, parentId, marksFrom, depth + 1));
    if (streams.size() == 1) return std::move(streams.front());
    return std::make_unique<FoldStream<K>>(op, cx.mode, std::move(streams), s);
  }

  auto [name, n] = getInfofromLabel(label);
  auto [t, rest] = cx.searchTypeAt(id, marksFrom);
  auto own = cx.candidates(false, name, t);
  typename K::Ptr child = evaluate<K>(cx, v, v.child(node, 0), own, id, rest, depth + 1);
  return K::innerJoin(parents, std::move(child), parentId, cx.labelOf(), n, allMode);
}

// A pattern node's answers, worked out when the first one is asked for.
template <class K, class V>
class NodeStream : public BasicStream<typename K::Rec> {
 public:
  NodeStream(const Context& cx, const V& v, typename V::Node node, std::shared_ptr<const AnswerList> parents,
             std::string parentId, std::size_t marksFrom, int depth)
      : cx_(&cx),
        v_(&v),
        node_(std::move(node)),
        parents_(std::move(parents)),
        parentId_(std::move(parentId)),
        marksFrom_(marksFrom),
        depth_(depth) {}
  bool next(typename K::Rec& out) override {
    if (!inner_) {
      inner_ = evaluateNow<K>(*cx_, *v_, node_, parents_, parentId_, marksFrom_, depth_);
      parents_.reset();
    }
    return inner_->next(out);
  }

 private:
  const Context* cx_;
  const V* v_;
  typename V::Node node_;
  std::shared_ptr<const AnswerList> parents_;
  std::string parentId_;
  std::size_t marksFrom_;
  int depth_;
  typename K::Ptr inner_;
};

template <class K, class V>
typename K::Ptr evaluate(const Context& cx, const V& v, const typename V::Node& node,
                   std::shared_ptr<const AnswerList> parents, const std::string& parentId, std::size_t marksFrom,
                   int depth) {
  if (parents->empty()) return std::make_unique<BasicEmptyStream<typename K::Rec>>();
  if (depth > kMaxPatternDepth) throw FatalError("Attention: the query pattern is nested too deeply");
  return std::make_unique<NodeStream<K, V>>(cx, v, node, std::move(parents), parentId, marksFrom, depth);
}

// The root's candidates and the walk's context, ready for the root's child.
struct RootStart {
  std::unique_ptr<Context> cx;
  AnswerList cands;
  bool leaf = false;  // the root has no child
};

template <class V>
RootStart startRoot(const V& v, const typename V::Node& query, const std::function<PatternTable()>& table,
                    const AnswerList& parentCandidates, const std::string& rootId,
                    const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                    const index::Mapping& documentMapping, int delCost, const SearchTypes& marks, SearchMode mode,
                    SearchType type) {
  if (!parentCandidates.empty()) unhandled("function evaluateQuery");
  std::string id;
  if (!v.id(query, id)) unhandled("function evaluateQuery");
  const bool isText = v.isText(query);
  const std::size_t count = v.count(query);
  if (isText && count != 0) unhandled("function evaluateQuery");

  RootStart start;
  start.cx = std::make_unique<Context>(table(), elementIndex, textIndex, documentMapping, delCost, mode, type,
                                       SearchTypes{});
  auto [name, n] = getInfofromLabel(start.cx->patternLabel(id));
  if (n != 0) throw FatalError(kRootBranch);
  auto [t, rest] = searchType(rootId, type, marks);
  start.cx->marks = MarkList(std::move(rest));
  start.cands = getPresences(isText ? textIndex : elementIndex, name, t);
  start.leaf = count == 0;
  return start;
}

template <class V>
AnswerList evaluateRoot(const V& v, const typename V::Node& query, const std::function<PatternTable()>& table,
                        const AnswerList& parentCandidates, const std::string& rootId,
                        const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                        const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                        SearchMode mode, SearchType type) {
  RootStart start = startRoot(v, query, table, parentCandidates, rootId, elementIndex, textIndex, documentMapping,
                              delCost, marks, mode, type);
  if (start.leaf) {
    for (NodePos& r : start.cands) {
      r.cost += r.renCost;
      r = addPre(rootId, r);
    }
    return std::move(start.cands);
  }
  auto parents = std::make_shared<const AnswerList>(std::move(start.cands));
  StreamPtr s = evaluate<PlainWalk>(*start.cx, v, v.child(query, 0), parents, rootId, 0, 1);
  // Outside the all mode a candidate gives about one answer.
  AnswerList out = drain(*s, mode == SearchMode::All ? 0 : parents->size());
  for (NodePos& r : out) r.cost += r.renCost;
  return out;
}

// evaluateRoot's answers counted as they come, none of them kept.
template <class V>
AnswerCount countRoot(const V& v, const typename V::Node& query, const std::function<PatternTable()>& table,
                      const AnswerList& parentCandidates, const std::string& rootId,
                      const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                      const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                      SearchMode mode, SearchType type, int threshold) {
  RootStart start = startRoot(v, query, table, parentCandidates, rootId, elementIndex, textIndex, documentMapping,
                              delCost, marks, mode, type);
  AnswerCount result;
  Tally total = 0;
  // Answers by cost; a run of answers of one cost meets one entry.
  std::map<int, Tally> byCost;
  auto last = byCost.end();
  auto see = [&](int cost, const Tally& n) {
    result.any = true;
    if (threshold < 0 || cost <= threshold) total += n;
    if (last == byCost.end() || last->first != cost) last = byCost.try_emplace(cost, 0).first;
    last->second += n;
  };
  if (start.leaf) {
    for (const NodePos& r : start.cands) see(r.cost + r.renCost, 1);
  } else {
    auto parents = std::make_shared<const AnswerList>(std::move(start.cands));
    CountStreamPtr s = evaluate<CountWalk>(*start.cx, v, v.child(query, 0), parents, rootId, 0, 1);
    for (CountRec r; s->next(r);) see(r.cost + r.renCost, r.n);
  }
  result.count = total.value();
  for (const auto& [cost, n] : byCost) result.byCost.emplace(cost, n.value());
  return result;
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
  appendPos(out, pre, level, last, renCost, cost, label, queryId, branch, trees);
  return out;
}

namespace {

void appendPos(AnswerList& out, int pre, int level, int last, int renCost, int cost, std::string_view label,
               const std::string& queryId, int branch, const std::vector<xml::Tree>& trees) {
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
}

}  // namespace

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
                     SearchMode mode) {
  JoinStream s(std::make_shared<const AnswerList>(candidates), std::make_unique<VectorStream>(childAnswers),
               parentId, insCost, delCost,
               [&mapping](int pre) -> std::string_view { return index::getMapName(mapping, pre); }, branch,
               mode == SearchMode::All);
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

AnswerList getPresences(const index::Index& index, std::string_view label, SearchType type) {
  if (type == SearchType::Exact) return index::getRef(index, label, "E");
  AnswerList found = index::getRef(index, label, "N");
  if (!found.empty()) return found;
  auto cls = index::classOfSyn(label);
  if (cls.empty()) return {};
  cls.erase(cls.begin());
  return getPosOfSyn(index, cls);
}

std::pair<SearchType, SearchTypes> searchType(std::string_view nodeId, SearchType type,
                                              const SearchTypes& marks) {
  if (marks.empty()) return {type, {}};
  const int id = readNumber(nodeId);
  std::size_t k = 0;
  while (k < marks.size()) {
    const int markId = readNumber(marks[k].first);
    if (id == markId) return {inverseType(type), SearchTypes(marks.begin() + static_cast<std::ptrdiff_t>(k) + 1, marks.end())};
    if (id < markId) break;
    ++k;
  }
  return {type, SearchTypes(marks.begin() + static_cast<std::ptrdiff_t>(k), marks.end())};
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
                         SearchMode mode, SearchType type) {
  const TreeView v;
  return evaluateRoot(
      v, query, [&] { return PatternTable(queryMapping, sumDelCost); }, parentCandidates, rootId, elementIndex,
      textIndex, documentMapping, delCost, marks, mode, type);
}

AnswerList evaluateQuery(const FlatPattern& query, const AnswerList& parentCandidates, const std::string& rootId,
                         const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                         const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                         SearchMode mode, SearchType type) {
  const FlatView v{&query};
  return evaluateRoot(
      v, query.root, [&] { return PatternTable(query); }, parentCandidates, rootId, elementIndex, textIndex,
      documentMapping, delCost, marks, mode, type);
}

AnswerCount countQuery(const xml::Tree& query, const QueryMapping& queryMapping, const SumDelCost& sumDelCost,
                       const AnswerList& parentCandidates, const std::string& rootId,
                       const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                       const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                       SearchMode mode, SearchType type, int threshold) {
  const TreeView v;
  return countRoot(
      v, query, [&] { return PatternTable(queryMapping, sumDelCost); }, parentCandidates, rootId, elementIndex,
      textIndex, documentMapping, delCost, marks, mode, type, threshold);
}

AnswerCount countQuery(const FlatPattern& query, const AnswerList& parentCandidates, const std::string& rootId,
                       const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                       const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                       SearchMode mode, SearchType type, int threshold) {
  const FlatView v{&query};
  return countRoot(
      v, query.root, [&] { return PatternTable(query); }, parentCandidates, rootId, elementIndex, textIndex,
      documentMapping, delCost, marks, mode, type, threshold);
}

bool costLimitReached() { return costLimitHit.load(std::memory_order_relaxed); }

void clearCostLimitReached() { costLimitHit.store(false, std::memory_order_relaxed); }

}  // namespace vorn::query
