// The syntax tree of a regular expression, as every front end hands it to
// the rest of the library, with its smart constructors (which merge counted
// copies of a single element and rewrite non-greedy repetitions), kind
// predicates, accessors, updaters and folds.
// Tests: tests/regexp/EngineTreeTest.cpp.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FatalError.hpp"
#include "regexp/Matchers.hpp"

namespace vorn::regexp {

struct AUG;  // the analysis record (AugTreeDefs.hpp)

// Node kinds, in declaration order.
enum class AbsKind {
  EL,        // one pattern element: matcher, start-anchored flag
  BACKREF,   // back reference: name, back-reference matcher
  END,       // the end marker, last leaf of every complete expression
  SUB,       // named sub-expression: name, tree
  STAR,      // zero or more times
  PLUS,      // one or more times
  OPT,       // zero times or once
  MIN,       // at least n times
  MINMAX,    // from n to m times
  NGMIN,     // at least n times, non-greedy
  NGMINMAX,  // from n to m times, non-greedy
  CON,       // concatenation: left, right
  ALT,       // alternation: left, right
};

// Repetition counts. A front end treats a count that does not fit in 32
// bits as a pattern that does not parse; the tree itself never copies an
// element per count, so large counts cost no memory here.
using Count = long long;

template <class E>
struct AbsNode;

// The tree: a shared immutable node and the analysis field, which stays
// unset until the position analysis stores its record. Copies are cheap and
// share their nodes.
template <class E>
class Abstree {
 public:
  Abstree() = default;
  Abstree(std::shared_ptr<const AbsNode<E>> node, std::shared_ptr<const AUG> extra)
      : node_(std::move(node)), extra_(std::move(extra)) {}

  const AbsNode<E>& node() const { return *node_; }
  AbsKind kind() const { return node_->kind; }
  bool valid() const { return node_ != nullptr; }
  bool hasExtra() const { return extra_ != nullptr; }
  const std::shared_ptr<const AUG>& extraPtr() const { return extra_; }
  const std::shared_ptr<const AbsNode<E>>& nodePtr() const { return node_; }

 private:
  std::shared_ptr<const AbsNode<E>> node_;
  std::shared_ptr<const AUG> extra_;
};

// Fields that a kind does not use stay at their defaults.
template <class E>
struct AbsNode {
  AbsKind kind = AbsKind::END;
  Matcher<E> matcher;       // EL
  bool prefix = false;      // EL: marked by justPrefix
  std::string name;         // BACKREF, SUB
  BrefMatcher<E> bref;      // BACKREF
  Count n = 0;              // MIN, MINMAX, NGMIN, NGMINMAX
  Count m = 0;              // MINMAX, NGMINMAX
  Abstree<E> a;             // the sub-tree of a unary node, the left of a binary one
  Abstree<E> b;             // the right sub-tree of a binary node

  AbsNode() = default;
  AbsNode(const AbsNode&) = default;
  AbsNode& operator=(const AbsNode&) = default;
  // Long chains are released with an explicit stack, not by recursion.
  ~AbsNode() {
    std::vector<std::shared_ptr<const AbsNode>> stack;
    auto take = [&](Abstree<E>& t) {
      if (t.valid()) stack.push_back(std::move(const_cast<std::shared_ptr<const AbsNode>&>(t.nodePtr())));
    };
    take(a);
    take(b);
    while (!stack.empty()) {
      std::shared_ptr<const AbsNode> p = std::move(stack.back());
      stack.pop_back();
      if (p && p.use_count() == 1) {
        auto* q = const_cast<AbsNode*>(p.get());
        take(q->a);
        take(q->b);
      }
    }
  }
};

namespace detail {
template <class E>
Abstree<E> makeTree(AbsNode<E> n, std::shared_ptr<const AUG> extra = nullptr) {
  // Nodes are created non-const so that the iterative release may take
  // their sub-trees apart.
  return Abstree<E>(std::make_shared<AbsNode<E>>(std::move(n)), std::move(extra));
}
template <class E>
AbsNode<E> unary(AbsKind k, Abstree<E> t, Count n = 0, Count m = 0) {
  AbsNode<E> x;
  x.kind = k;
  x.a = std::move(t);
  x.n = n;
  x.m = m;
  return x;
}
template <class E>
AbsNode<E> binary(AbsKind k, Abstree<E> l, Abstree<E> r) {
  AbsNode<E> x;
  x.kind = k;
  x.a = std::move(l);
  x.b = std::move(r);
  return x;
}
[[noreturn]] void wrongKind(const char* operation);
}  // namespace detail

// ---------------------------------------------------------------------------
// Predicates.

template <class E> bool isElem(const Abstree<E>& t) { return t.kind() == AbsKind::EL; }
template <class E> bool isBref(const Abstree<E>& t) { return t.kind() == AbsKind::BACKREF; }
template <class E> bool isEnd(const Abstree<E>& t) { return t.kind() == AbsKind::END; }
template <class E> bool isLeaf(const Abstree<E>& t) { return isElem(t) || isBref(t) || isEnd(t); }
template <class E> bool isSub(const Abstree<E>& t) { return t.kind() == AbsKind::SUB; }
template <class E> bool isStar(const Abstree<E>& t) { return t.kind() == AbsKind::STAR; }
template <class E> bool isPlus(const Abstree<E>& t) { return t.kind() == AbsKind::PLUS; }
template <class E> bool isOpt(const Abstree<E>& t) { return t.kind() == AbsKind::OPT; }
template <class E> bool isMin(const Abstree<E>& t) { return t.kind() == AbsKind::MIN || t.kind() == AbsKind::NGMIN; }
template <class E> bool isMinmax(const Abstree<E>& t) {
  return t.kind() == AbsKind::MINMAX || t.kind() == AbsKind::NGMINMAX;
}
template <class E> bool isInterval(const Abstree<E>& t) { return isMin(t) || isMinmax(t); }
template <class E> bool isNg(const Abstree<E>& t) {
  return t.kind() == AbsKind::NGMIN || t.kind() == AbsKind::NGMINMAX;
}
template <class E> bool isCon(const Abstree<E>& t) { return t.kind() == AbsKind::CON; }
template <class E> bool isAlt(const Abstree<E>& t) { return t.kind() == AbsKind::ALT; }
template <class E> bool isBin(const Abstree<E>& t) { return isCon(t) || isAlt(t); }
template <class E> bool isUn(const Abstree<E>& t) { return !isLeaf(t) && !isBin(t); }
template <class E> bool isRepeatable(const Abstree<E>& t) {
  switch (t.kind()) {
    case AbsKind::STAR: case AbsKind::PLUS: case AbsKind::MIN: case AbsKind::NGMIN: return true;
    case AbsKind::MINMAX: case AbsKind::NGMINMAX: return t.node().m > 1;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Accessors (each accepts only the kinds named).

template <class E> const Matcher<E>& getElem(const Abstree<E>& t) {    // EL
  if (!isElem(t)) detail::wrongKind("getElem");
  return t.node().matcher;
}
// EL; a BACKREF or END leaf has no start-anchored answer (fatal).
template <class E> bool getPrefix(const Abstree<E>& t) {
  if (!isElem(t)) throw FatalError::unhandled("AbsTreeDefs.getPrefix|function getPrefix");
  return t.node().prefix;
}
template <class E> std::pair<std::string, BrefMatcher<E>> getBref(const Abstree<E>& t) {  // BACKREF
  if (!isBref(t)) detail::wrongKind("getBref");
  return {t.node().name, t.node().bref};
}
template <class E> const std::string& getSEName(const Abstree<E>& t) {  // SUB
  if (!isSub(t)) detail::wrongKind("getSEName");
  return t.node().name;
}
template <class E> Count getMin(const Abstree<E>& t) {  // the four counted kinds
  if (!isInterval(t)) detail::wrongKind("getMin");
  return t.node().n;
}
template <class E> std::pair<Count, Count> getMinMax(const Abstree<E>& t) {  // MINMAX, NGMINMAX
  if (!isMinmax(t)) detail::wrongKind("getMinMax");
  return {t.node().n, t.node().m};
}
template <class E> const Abstree<E>& child(const Abstree<E>& t) {  // unary kinds
  if (!isUn(t)) detail::wrongKind("child");
  return t.node().a;
}
template <class E> const Abstree<E>& left(const Abstree<E>& t) {  // CON, ALT
  if (!isBin(t)) detail::wrongKind("left");
  return t.node().a;
}
template <class E> const Abstree<E>& right(const Abstree<E>& t) {  // CON, ALT
  if (!isBin(t)) detail::wrongKind("right");
  return t.node().b;
}
// The analysis field; an unset field ends the run with "Not defined yet".
template <class E> const AUG& getExtraRE(const Abstree<E>& t) {
  if (!t.hasExtra()) throw FatalError("Not defined yet");
  return *t.extraPtr();
}

// ---------------------------------------------------------------------------
// Updaters: the new part first, the tree second; the analysis field is kept.

template <class E> Abstree<E> updateChild(Abstree<E> c, const Abstree<E>& t) {
  if (!isUn(t)) detail::wrongKind("updateChild");
  AbsNode<E> x = t.node();
  x.a = std::move(c);
  return detail::makeTree(std::move(x), t.extraPtr());
}
template <class E> Abstree<E> updateLeft(Abstree<E> l, const Abstree<E>& t) {
  if (!isBin(t)) detail::wrongKind("updateLeft");
  AbsNode<E> x = t.node();
  x.a = std::move(l);
  return detail::makeTree(std::move(x), t.extraPtr());
}
template <class E> Abstree<E> updateRight(Abstree<E> r, const Abstree<E>& t) {
  if (!isBin(t)) detail::wrongKind("updateRight");
  AbsNode<E> x = t.node();
  x.b = std::move(r);
  return detail::makeTree(std::move(x), t.extraPtr());
}
template <class E> Abstree<E> updateExtraRE(std::shared_ptr<const AUG> e, const Abstree<E>& t) {
  return Abstree<E>(t.nodePtr(), std::move(e));
}

// ---------------------------------------------------------------------------
// Smart constructors. Each new node has the unset analysis field unless
// said otherwise.

template <class E> Abstree<E> mkEl(Matcher<E> m) {
  AbsNode<E> x;
  x.kind = AbsKind::EL;
  x.matcher = std::move(m);
  return detail::makeTree(std::move(x));
}
template <class E> Abstree<E> mkBackref(std::string name, BrefMatcher<E> m) {
  AbsNode<E> x;
  x.kind = AbsKind::BACKREF;
  x.name = std::move(name);
  x.bref = std::move(m);
  return detail::makeTree(std::move(x));
}
// The end marker: one shared constant tree per element type.
template <class E> Abstree<E> mkEnd() {
  static const Abstree<E> end = detail::makeTree(AbsNode<E>{});
  return end;
}
template <class E> Abstree<E> addEnd(Abstree<E> t) {
  return detail::makeTree(detail::binary(AbsKind::CON, std::move(t), mkEnd<E>()));
}
template <class E> Abstree<E> mkSub(std::string name, Abstree<E> t) {
  AbsNode<E> x = detail::unary(AbsKind::SUB, std::move(t));
  x.name = std::move(name);
  return detail::makeTree(std::move(x));
}
template <class E> Abstree<E> mkStar(Abstree<E> t) { return detail::makeTree(detail::unary(AbsKind::STAR, std::move(t))); }
template <class E> Abstree<E> mkPlus(Abstree<E> t) { return detail::makeTree(detail::unary(AbsKind::PLUS, std::move(t))); }
template <class E> Abstree<E> mkOpt(Abstree<E> t) { return detail::makeTree(detail::unary(AbsKind::OPT, std::move(t))); }
template <class E> Abstree<E> mkCon(Abstree<E> l, Abstree<E> r) {
  return detail::makeTree(detail::binary(AbsKind::CON, std::move(l), std::move(r)));
}
template <class E> Abstree<E> mkAlt(Abstree<E> l, Abstree<E> r) {
  return detail::makeTree(detail::binary(AbsKind::ALT, std::move(l), std::move(r)));
}
// The same element marked as anchored at the start of the input.
template <class E> Abstree<E> justPrefix(const Abstree<E>& t) {
  if (!isElem(t)) detail::wrongKind("justPrefix");
  AbsNode<E> x = t.node();
  x.prefix = true;
  return detail::makeTree(std::move(x), t.extraPtr());
}

// The plain counted nodes, with a given analysis field.
template <class E> Abstree<E> mkMinDef(Count n, Abstree<E> t, std::shared_ptr<const AUG> e) {
  return detail::makeTree(detail::unary(AbsKind::MIN, std::move(t), n), std::move(e));
}
template <class E> Abstree<E> mkMinMaxDef(Count n, Count m, Abstree<E> t, std::shared_ptr<const AUG> e) {
  return detail::makeTree(detail::unary(AbsKind::MINMAX, std::move(t), n, m), std::move(e));
}
// Plain variant constructor of any counted kind (no merging, no rewriting).
template <class E> Abstree<E> mkCounted(AbsKind k, Count n, Count m, Abstree<E> t) {
  return detail::makeTree(detail::unary(k, std::move(t), n, m));
}

namespace detail {
// One new element matching k consecutive matches of t's matcher.
template <class E> Abstree<E> merged(Count k, const Abstree<E>& t) {
  return mkEl<E>(regseqN<E>(t.node().matcher, k));
}
}  // namespace detail

// Exactly n times (n >= 1 for an element).
template <class E> Abstree<E> mkExact(Count n, Abstree<E> t) {
  if (isElem(t)) return detail::merged(n, t);
  if (n == 1) return t;
  return mkCounted(AbsKind::MINMAX, n, n, std::move(t));
}
// At least n times.
template <class E> Abstree<E> mkMin(Count n, Abstree<E> t) {
  if (n == 0) return mkStar(std::move(t));
  if (n == 1) return mkPlus(std::move(t));
  if (isElem(t)) return mkCon(detail::merged(n - 1, t), mkPlus(t));
  return mkCounted(AbsKind::MIN, n, 0, std::move(t));
}
// From n to m times (the front end ensures n <= m).
template <class E> Abstree<E> mkMinMax(Count n, Count m, Abstree<E> t) {
  if (n == 0 && m == 1) return mkOpt(std::move(t));
  if (n <= 1) return mkCounted(AbsKind::MINMAX, n, m, std::move(t));
  if (isElem(t)) return mkCon(detail::merged(n - 1, t), mkCounted(AbsKind::MINMAX, 1, m - n + 1, t));
  return mkCounted(AbsKind::MINMAX, n, m, std::move(t));
}
// The non-greedy form of a repetition; other kinds unchanged.
template <class E> Abstree<E> mkNg(const Abstree<E>& t) {
  auto emptyAlt = [] {
    return mkCounted(AbsKind::NGMINMAX, 0, 1, mkEl<E>(matchNull<E>()));
  };
  auto ng = [&](AbsKind k, Count n, Count m) {
    return detail::makeTree(detail::unary(k, t.node().a, n, m), t.extraPtr());
  };
  const AbsNode<E>& x = t.node();
  switch (t.kind()) {
    case AbsKind::STAR: return mkAlt(emptyAlt(), ng(AbsKind::NGMIN, 0, 0));
    case AbsKind::PLUS: return ng(AbsKind::NGMIN, 1, 0);
    case AbsKind::OPT: return mkAlt(emptyAlt(), ng(AbsKind::NGMINMAX, 0, 1));
    case AbsKind::MIN: return ng(AbsKind::NGMIN, x.n, 0);
    case AbsKind::MINMAX:
      if (x.n != x.m || x.n > 0) return ng(AbsKind::NGMINMAX, x.n, x.m);
      return mkAlt(emptyAlt(), ng(AbsKind::NGMINMAX, x.n, x.n));
    default: return t;
  }
}

// ---------------------------------------------------------------------------
// Folds over the whole tree (f gets the sub-tree rooted at the visited node).
// Both walk with an explicit stack.

template <class E, class F, class A>
A foldPostT(F f, A acc, const Abstree<E>& t) {
  std::vector<std::pair<const Abstree<E>*, bool>> stack{{&t, false}};
  while (!stack.empty()) {
    auto [u, expanded] = stack.back();
    stack.pop_back();
    if (expanded || isLeaf(*u)) {
      acc = f(*u, std::move(acc));
      continue;
    }
    stack.push_back({u, true});
    if (isBin(*u)) {
      stack.push_back({&u->node().b, false});
      stack.push_back({&u->node().a, false});
    } else {
      stack.push_back({&u->node().a, false});
    }
  }
  return acc;
}

template <class E, class F, class A>
A foldPreT(F f, A acc, const Abstree<E>& t) {
  std::vector<const Abstree<E>*> stack{&t};
  while (!stack.empty()) {
    const Abstree<E>* u = stack.back();
    stack.pop_back();
    acc = f(*u, std::move(acc));
    if (isBin(*u)) {
      stack.push_back(&u->node().b);
      stack.push_back(&u->node().a);
    } else if (isUn(*u)) {
      stack.push_back(&u->node().a);
    }
  }
  return acc;
}

}  // namespace vorn::regexp
