// The position automaton: one node per position of the analysed expression,
// each with its element, next positions, interval actions and
// sub-expression actions. Tests: tests/regexp/EngineAutomatonTest.cpp.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/FatalError.hpp"
#include "regexp/AbsTreeDefs.hpp"
#include "regexp/OrdList.hpp"

namespace vorn::regexp {

// What a position matches.
template <class E>
struct NFAEl {
  Matcher<E> matcher;  // the element matcher of an EL leaf
};
template <class E>
struct NFABack {
  std::string name;      // the referenced sub-expression
  BrefMatcher<E> matcher;  // the back-reference matcher
};
struct NFAFinal {};  // the accepting node, and every node before construction

template <class E>
using NFAElem = std::variant<NFAEl<E>, NFABack<E>, NFAFinal>;

// Counted-repetition actions, in declaration order.
struct IntStart { long long label; };
struct IntContinue { OrdList positions; };
struct NGIntContinue { OrdList positions; };
struct IntEnd { long long label; Count min, max; OrdList loop, exit; };
struct MinEnd { long long label; Count min; OrdList loop, exit; };
struct Reset { long long label; };
struct NGIntEnd { long long label; Count min, max; OrdList loop, exit; };
struct NGMinEnd { long long label; Count min; OrdList loop, exit; };
using IntervalAction = std::variant<IntStart, IntContinue, NGIntContinue, IntEnd, MinEnd, Reset, NGIntEnd, NGMinEnd>;

// Sub-expression actions, in declaration order.
struct NFASubAdd { std::string name; };
struct NFASubContinue { OrdList positions; };
struct NFASubEnd { std::string name; };
using SubexpAction = std::variant<NFASubAdd, NFASubContinue, NFASubEnd>;

template <class E>
struct Node {
  NFAElem<E> elem = NFAFinal{};       // what the position matches
  OrdList nexts;                      // positions that may follow, ascending
  std::vector<IntervalAction> ints;   // interval actions, applied front to back
  std::vector<SubexpAction> ses;      // sub-expression actions, front to back
};

// The automaton: nodes over positions 1..n (slot 0 unused).
template <class E>
struct NFA {
  std::vector<Node<E>> nodes;
  int size() const { return static_cast<int>(nodes.size()) - 1; }
  const Node<E>& at(int p) const {
    if (p < 1 || p > size()) throw FatalError("automaton position out of range");
    return nodes[static_cast<std::size_t>(p)];
  }
  Node<E>& at(int p) {
    if (p < 1 || p > size()) throw FatalError("automaton position out of range");
    return nodes[static_cast<std::size_t>(p)];
  }
};

template <class E> NFA<E> initNFA(int n) {
  NFA<E> a;
  a.nodes.resize(static_cast<std::size_t>(n) + 1);
  return a;
}

template <class E> const NFAElem<E>& getNfaElem(const Node<E>& x) { return x.elem; }
template <class E> const OrdList& getNexts(const Node<E>& x) { return x.nexts; }
template <class E> const std::vector<IntervalAction>& getInts(const Node<E>& x) { return x.ints; }
template <class E> const std::vector<SubexpAction>& getSES(const Node<E>& x) { return x.ses; }

template <class E> Node<E> changeNexts(OrdList s, Node<E> x) { x.nexts = std::move(s); return x; }
template <class E> Node<E> changeInts(std::vector<IntervalAction> a, Node<E> x) { x.ints = std::move(a); return x; }
template <class E> Node<E> changeSES(std::vector<SubexpAction> a, Node<E> x) { x.ses = std::move(a); return x; }
template <class E> Node<E> mkNfaEl(Matcher<E> m, Node<E> x) { x.elem = NFAEl<E>{std::move(m)}; return x; }
template <class E> Node<E> mkNfaBack(std::string name, BrefMatcher<E> m, Node<E> x) {
  x.elem = NFABack<E>{std::move(name), std::move(m)};
  return x;
}
template <class E> Node<E> mkNfaFinal(int p, Node<E> x) {
  x.elem = NFAFinal{};
  x.nexts = OrdList{p};
  return x;
}

// The automaton is changed in place: every construction step sees the
// array the step before left, and nothing changes it after construction.
template <class E, class F> NFA<E> updateNode(F f, int p, NFA<E> a) {
  Node<E>& x = a.at(p);
  x = f(std::move(x));
  return a;
}
template <class E> NFA<E> alterNode(Node<E> x, int p, NFA<E> a) {
  a.at(p) = std::move(x);
  return a;
}
template <class E> OrdList followNodes(const std::vector<int>& ps, const NFA<E>& a) {
  OrdList out;
  for (auto it = ps.rbegin(); it != ps.rend(); ++it) out = unionOL(a.at(*it).nexts, out);
  return out;
}

}  // namespace vorn::regexp
