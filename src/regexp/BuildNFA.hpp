// The automaton of a parsed expression built straight from its tree, in
// room that grows with the tree and the automaton, never with more: the
// same automaton, first positions and number of counted repetitions as
// augmentT followed by makeNFA, which keep every follow list in every node
// (room that grows with the cube of "a*a*a*...b"). A tree whose automaton
// would pass a fixed size is refused instead of built.
//
// How. Leaves are numbered left to right, so the positions below a node
// are a range. A node's first and last positions are ropes over its
// children's (a union of two sides is a concatenation, left positions being
// smaller), so each takes constant room. The followers of a position p are
// the first positions of the nodes whose edges p takes part in: the right
// side of every concatenation whose left side p ends, and every repetition
// that p ends. Walking the tree from the root, each node gets the list of
// those sources that hold for every position ending it, as one shared
// linked list (a child's list is its parent's with at most one source put
// in front), and a leaf's list gives its next positions. For a counted
// repetition or a named sub-expression t ended by p, the list of t is the
// tail of p's list: the sources in front of it are the edges inside t (the
// continuation sets), the sources in it the edges leaving t (the exit and
// reset sets).
// Tests: tests/regexp/EngineBuildTest.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "regexp/AbsTreeDefs.hpp"
#include "regexp/NFADefs.hpp"
#include "regexp/OrdList.hpp"
#include "regexp/Regexp.hpp"

namespace vorn::regexp {

// kMaxAutomatonSize, the most set elements and actions an automaton may
// hold, is declared in Regexp.hpp: callers name it in their messages.

template <class E>
struct BuiltNFA {
  NFA<E> nfa;
  int endPos = 0;  // n, the number of positions
  OrdList first;   // first positions of the whole tree
  int k = 0;       // counted repetitions
};

// The automaton of a parsed tree (END its last leaf), or nothing when it
// would pass `limit`.
template <class E>
std::optional<BuiltNFA<E>> buildNFA(const Abstree<E>& parsed, std::size_t limit = kMaxAutomatonSize);

namespace detail {

template <class E>
class NFABuilder {
 public:
  NFABuilder(const Abstree<E>& root, std::size_t limit) : limit_(limit) { flatten(root); }

  std::optional<BuiltNFA<E>> build() {
    if (!analyse()) return std::nullopt;
    BuiltNFA<E> out;
    out.endPos = n_;
    out.nfa = initNFA<E>(n_);
    frontInts_.resize(static_cast<std::size_t>(n_) + 1);
    frontSes_.resize(static_cast<std::size_t>(n_) + 1);
    if (!nextLists(out.nfa)) return std::nullopt;
    // Actions in post-order, as the construction attaches them.
    long long label = 1;
    for (int v = 0; v < static_cast<int>(nodes_.size()); ++v) {
      const Abstree<E>& t = *nodes_[idx(v)].tree;
      if (isInterval(t)) {
        if (!interval(v, label++, out.nfa)) return std::nullopt;
      } else if (isSub(t)) {
        if (!subexp(v, out.nfa)) return std::nullopt;
      }
    }
    // Actions put in front were collected last first.
    for (int p = 1; p <= n_; ++p) {
      Node<E>& x = out.nfa.at(p);
      std::vector<IntervalAction>& fi = frontInts_[idx(p)];
      x.ints.insert(x.ints.begin(), fi.rbegin(), fi.rend());
      std::vector<SubexpAction>& fs = frontSes_[idx(p)];
      x.ses.insert(x.ses.begin(), fs.rbegin(), fs.rend());
    }
    out.k = static_cast<int>(label - 1);
    out.first = enumerate(nodes_.back().first);
    return out;
  }

 private:
  struct Item {
    const Abstree<E>* tree;
    int a = -1, b = -1;  // children (a: the child of a unary node, the left of a binary one)
    int lo = 0, hi = 0;  // the positions below, lo..hi
    bool nullable = false;
    int first = -1, last = -1;  // ropes
    int sources = -1;           // the sources that hold for every position ending the node
  };
  // A rope: a position, or the positions of two ropes one after the other.
  struct Rope {
    int pos = 0;  // a position, when left < 0
    int left = -1, right = -1;
  };
  // One source of followers: the first positions of `node`, through a
  // counted repetition's back edge or not; `next` the rest of the list.
  struct Source {
    int node;
    bool counted;
    int next;
  };

  static std::size_t idx(int i) { return static_cast<std::size_t>(i); }

  // Nodes in post-order (children before parents, left before right),
  // leaves numbered left to right.
  void flatten(const Abstree<E>& root) {
    struct Frame {
      const Abstree<E>* t;
      bool expanded;
    };
    std::vector<Frame> stack{{&root, false}};
    std::vector<int> done;  // ids of finished sub-trees, in order
    while (!stack.empty()) {
      Frame f = stack.back();
      stack.pop_back();
      const Abstree<E>& t = *f.t;
      if (!f.expanded && !isLeaf(t)) {
        stack.push_back({f.t, true});
        if (isBin(t)) stack.push_back({&t.node().b, false});
        stack.push_back({&t.node().a, false});
        continue;
      }
      Item it;
      it.tree = f.t;
      if (isLeaf(t)) {
        it.lo = it.hi = ++n_;
        leafOf_.resize(idx(n_) + 1);
        leafOf_[idx(n_)] = static_cast<int>(nodes_.size());
      } else if (isBin(t)) {
        it.b = done.back();
        done.pop_back();
        it.a = done.back();
        done.pop_back();
      } else {
        it.a = done.back();
        done.pop_back();
      }
      done.push_back(static_cast<int>(nodes_.size()));
      nodes_.push_back(it);
    }
  }

  bool charge(std::size_t units) {
    used_ += units;
    return used_ <= limit_;
  }

  int rope(int pos, int left, int right) {
    ropes_.push_back(Rope{pos, left, right});
    return static_cast<int>(ropes_.size()) - 1;
  }
  int concat(int l, int r) { return rope(0, l, r); }

  // Nullability, ranges and first and last ropes bottom-up; then the
  // source lists top-down.
  bool analyse() {
    for (Item& it : nodes_) {
      const Abstree<E>& t = *it.tree;
      if (isLeaf(t)) {
        it.first = it.last = rope(it.lo, -1, -1);
        continue;
      }
      const Item& a = nodes_[idx(it.a)];
      it.lo = a.lo;
      it.hi = a.hi;
      if (isBin(t)) {
        const Item& b = nodes_[idx(it.b)];
        it.hi = b.hi;
        if (isCon(t)) {
          it.nullable = a.nullable && b.nullable;
          it.first = a.nullable ? concat(a.first, b.first) : a.first;
          it.last = b.nullable ? concat(a.last, b.last) : b.last;
        } else {
          it.nullable = a.nullable || b.nullable;
          it.first = concat(a.first, b.first);
          it.last = concat(a.last, b.last);
        }
        continue;
      }
      it.first = a.first;
      it.last = a.last;
      switch (t.kind()) {
        case AbsKind::STAR: case AbsKind::OPT: it.nullable = true; break;
        case AbsKind::MIN: case AbsKind::MINMAX: case AbsKind::NGMIN: case AbsKind::NGMINMAX:
          it.nullable = a.nullable || t.node().n == 0;
          break;
        default: it.nullable = a.nullable; break;  // SUB, PLUS
      }
    }
    // Parents come after their children: walk back from the root.
    for (int v = static_cast<int>(nodes_.size()) - 1; v >= 0; --v) {
      const Item& u = nodes_[idx(v)];
      const Abstree<E>& t = *u.tree;
      if (isLeaf(t)) continue;
      if (isCon(t)) {
        const Item& r = nodes_[idx(u.b)];
        nodes_[idx(u.a)].sources = source(u.b, false, r.nullable ? u.sources : -1);
        nodes_[idx(u.b)].sources = u.sources;
      } else if (isAlt(t)) {
        nodes_[idx(u.a)].sources = u.sources;
        nodes_[idx(u.b)].sources = u.sources;
      } else if (isRepeatable(t)) {
        // Loop edges: through the follow lists of both kinds for "*" and
        // "+", through the full list only for a counted repetition.
        nodes_[idx(u.a)].sources = source(v, isInterval(t), u.sources);
      } else {
        nodes_[idx(u.a)].sources = u.sources;
      }
      if (!charge(1)) return false;
    }
    return true;
  }

  int source(int node, bool counted, int next) {
    sources_.push_back(Source{node, counted, next});
    return static_cast<int>(sources_.size()) - 1;
  }

  // The positions of a rope, in order.
  template <class F>
  void eachOf(int r, F&& f) {
    ropeStack_.clear();
    ropeStack_.push_back(r);
    while (!ropeStack_.empty()) {
      const Rope& x = ropes_[idx(ropeStack_.back())];
      ropeStack_.pop_back();
      if (x.left < 0) {
        f(x.pos);
      } else {
        ropeStack_.push_back(x.right);
        ropeStack_.push_back(x.left);
      }
    }
  }
  OrdList enumerate(int r) {
    OrdList out;
    eachOf(r, [&](int p) { out.push_back(p); });
    return out;
  }

  // The union of the first positions of the sources from `from` up to (not
  // including) `until`, those of counted back edges only when `counted`;
  // false when the work passes the limit.
  bool gather(int from, int until, bool counted, OrdList& out) {
    out.clear();
    if (mark_.size() < idx(n_) + 1) mark_.assign(idx(n_) + 1, 0);
    ++stamp_;
    for (int s = from; s != until && s >= 0; s = sources_[idx(s)].next) {
      const Source& src = sources_[idx(s)];
      if (src.counted && !counted) continue;
      std::size_t seen = 0;
      eachOf(nodes_[idx(src.node)].first, [&](int p) {
        ++seen;
        if (mark_[idx(p)] != stamp_) {
          mark_[idx(p)] = stamp_;
          out.push_back(p);
        }
      });
      if (!charge(seen)) return false;
    }
    std::sort(out.begin(), out.end());
    return true;
  }

  // Elements and next lists: a leaf's next positions are the union of its
  // sources; the end marker's is itself.
  bool nextLists(NFA<E>& nfa) {
    for (int p = 1; p <= n_; ++p) {
      const Item& leaf = nodes_[idx(leafOf_[idx(p)])];
      const Abstree<E>& t = *leaf.tree;
      Node<E>& x = nfa.at(p);
      if (isElem(t)) {
        x.elem = NFAEl<E>{getElem(t)};
      } else if (isBref(t)) {
        x.elem = NFABack<E>{t.node().name, t.node().bref};
      } else {
        x.nexts = OrdList{p};
        continue;
      }
      if (!gather(leaf.sources, -1, true, x.nexts)) return false;
    }
    return true;
  }

  bool isEndLeaf(int p) const { return isEnd(*nodes_[idx(leafOf_[idx(p)])].tree); }

  // A counted repetition: IntStart on its first positions, a continuation
  // and the end action on its last ones, Reset on the positions after it.
  bool interval(int v, long long l, NFA<E>& nfa) {
    const Item& it = nodes_[idx(v)];
    const Abstree<E>& t = *it.tree;
    const OrdList F = enumerate(it.first);
    const OrdList L = enumerate(it.last);
    OrdList X;
    if (!gather(it.sources, -1, false, X)) return false;
    const bool ng = isNg(t);
    IntervalAction end;
    const Count n = t.node().n;
    if (isMin(t)) {
      if (ng) end = NGMinEnd{l, n, F, X};
      else end = MinEnd{l, n, F, X};
    } else {
      const Count m = t.node().m;
      if (ng) end = NGIntEnd{l, n, m, F, X};
      else end = IntEnd{l, n, m, F, X};
    }
    if (!charge(F.size() + L.size() * (1 + F.size() + X.size()))) return false;
    for (int p : F) frontInts_[idx(p)].push_back(IntStart{l});
    OrdList inside;
    bool anyNext = false;
    for (int p : L) {
      // The sources in front of the repetition's own list lie inside it.
      if (!gather(nodes_[idx(leafOf_[idx(p)])].sources, it.sources, false, inside)) return false;
      if (!inside.empty()) {
        if (ng) nfa.at(p).ints.push_back(NGIntContinue{inside});
        else nfa.at(p).ints.push_back(IntContinue{inside});
      }
      nfa.at(p).ints.push_back(end);
      anyNext = anyNext || !isEndLeaf(p);
    }
    // Every last position but the end marker follows the repetition's own
    // sources; the sources in front of them only reach positions inside.
    if (anyNext) {
      OrdList R;
      if (!gather(it.sources, -1, true, R)) return false;
      for (int q : R)
        if (q < it.lo || q > it.hi) frontInts_[idx(q)].push_back(Reset{l});
    }
    return true;
  }

  // A named sub-expression: NFASubAdd on its positions, a continuation and
  // NFASubEnd on its last ones.
  bool subexp(int v, NFA<E>& nfa) {
    const Item& it = nodes_[idx(v)];
    const std::string& name = it.tree->node().name;
    if (!charge(static_cast<std::size_t>(it.hi - it.lo + 1) * (1 + name.size() / 8))) return false;
    for (int p = it.lo; p <= it.hi; ++p) frontSes_[idx(p)].push_back(NFASubAdd{name});
    OrdList inside;
    for (int p : enumerate(it.last)) {
      if (!gather(nodes_[idx(leafOf_[idx(p)])].sources, it.sources, true, inside)) return false;
      if (!inside.empty()) nfa.at(p).ses.push_back(NFASubContinue{inside});
      nfa.at(p).ses.push_back(NFASubEnd{name});
      if (!charge(1 + name.size() / 8)) return false;
    }
    return true;
  }

  std::size_t limit_;
  std::size_t used_ = 0;
  int n_ = 0;
  std::vector<Item> nodes_;
  std::vector<int> leafOf_;  // position -> node id
  std::vector<Rope> ropes_;
  std::vector<Source> sources_;
  std::vector<int> ropeStack_;
  std::vector<unsigned> mark_;
  unsigned stamp_ = 0;
  std::vector<std::vector<IntervalAction>> frontInts_;  // actions put in front, first put first
  std::vector<std::vector<SubexpAction>> frontSes_;
};

}  // namespace detail

template <class E>
std::optional<BuiltNFA<E>> buildNFA(const Abstree<E>& parsed, std::size_t limit) {
  return detail::NFABuilder<E>(parsed, limit).build();
}

}  // namespace vorn::regexp
