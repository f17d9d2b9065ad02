// Actions of a counted repetition: IntStart on the first positions of its
// body, a continuation and an end action on its last positions, Reset on
// the positions that follow it. Tests: tests/regexp/EngineAutomatonTest.cpp.
#pragma once

#include "regexp/AugTreeDefs.hpp"
#include "regexp/ConstructorMonad.hpp"
#include "regexp/NFADefs.hpp"

namespace vorn::regexp {

template <class E> Node<E> addIntStart(long long l, Node<E> x) {
  x.ints.insert(x.ints.begin(), IntStart{l});
  return x;
}
template <class E> Node<E> addReset(long long l, Node<E> x) {
  x.ints.insert(x.ints.begin(), Reset{l});
  return x;
}
template <class E> NFA<E> addIntContinue(bool ng, const std::pair<int, OrdList>& ps, NFA<E> a) {
  auto& ints = a.at(ps.first).ints;
  if (ng) ints.push_back(NGIntContinue{ps.second});
  else ints.push_back(IntContinue{ps.second});
  return a;
}

// Attaches t's interval actions with exit set X and label l.
template <class E>
NFA<E> dealInterval(const Abstree<E>& t, const OrdList& X, long long l, NFA<E> a) {
  const OrdList& F = firstPos(t);
  const OrdList& L = lastPos(t);
  const OrdList& B = children(t);
  IntervalAction end;
  if (isMin(t) && !isNg(t)) end = MinEnd{l, getMin(t), F, X};
  else if (isMin(t)) end = NGMinEnd{l, getMin(t), F, X};
  else if (isMinmax(t) && !isNg(t)) end = IntEnd{l, getMinMax(t).first, getMinMax(t).second, F, X};
  else if (isMinmax(t)) end = NGIntEnd{l, getMinMax(t).first, getMinMax(t).second, F, X};
  else throw FatalError::unhandled("HandleInterval.dealInterval|function dealInterval");
  const bool ng = isNg(t);
  for (auto it = F.rbegin(); it != F.rend(); ++it) {
    Node<E>& x = a.at(*it);
    x = addIntStart(l, std::move(x));
  }
  const FollowSets cont = followsWithoutInt(L, t);
  for (auto it = cont.rbegin(); it != cont.rend(); ++it) a = addIntContinue(ng, *it, std::move(a));
  for (auto it = L.rbegin(); it != L.rend(); ++it) a.at(*it).ints.push_back(end);
  const OrdList R = minusOL(followNodes(L, a), B);
  for (auto it = R.rbegin(); it != R.rend(); ++it) {
    Node<E>& x = a.at(*it);
    x = addReset(l, std::move(x));
  }
  return a;
}

// The exit set: followers of a last position through an edge outside the body.
template <class E>
OrdList intervalExitSet(const Abstree<E>& t, const FollowBags& W) {
  const OrdList& L = lastPos(t);
  const FollowBags& own = followInfoNoInt(t);
  OrdList X;
  for (const auto& [p, M] : W) {
    if (!member(p, L)) continue;
    BagRE Mt;
    for (const auto& e : own)
      if (e.first == p) {
        Mt = e.second;
        break;
      }
    X = unionOL(X, bagREToOL(minusBagRE(M, Mt)));
  }
  return X;
}

// Draws one label and attaches t's interval actions; W is the root's
// follow list without counted back edges.
template <class E>
LblAction<NFA<E>> handleInterval(const Abstree<E>& t, const FollowBags& W, NFA<E> a) {
  return [t, &W, a = std::move(a)](long long c) mutable {
    const long long l = c;
    return std::pair<NFA<E>, long long>{dealInterval(t, intervalExitSet(t, W), l, std::move(a)), c + 1};
  };
}

}  // namespace vorn::regexp
