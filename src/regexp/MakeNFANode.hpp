// Per-node steps of the automaton construction: a leaf's element, and the
// next lists from the follow information. Tests: tests/regexp/EngineAutomatonTest.cpp.
#pragma once

#include "regexp/AugTreeDefs.hpp"
#include "regexp/NFADefs.hpp"

namespace vorn::regexp {

template <class E>
NFA<E> makeNode(const Abstree<E>& t, NFA<E> nfa) {
  const std::optional<int> lbl = getLbl(t);
  if (!lbl) return nfa;
  const int p = *lbl;
  Node<E>& x = nfa.at(p);
  if (isElem(t)) x = mkNfaEl(getElem(t), std::move(x));
  else if (isBref(t)) {
    auto [name, m] = getBref(t);
    x = mkNfaBack(std::move(name), std::move(m), std::move(x));
  } else {
    x = mkNfaFinal(p, std::move(x));
  }
  return nfa;
}

template <class E>
NFA<E> addFollowInfo(const Abstree<E>& t, NFA<E> nfa) {
  for (const auto& [p, s] : followInfo(t)) nfa.at(p).nexts = s;
  return nfa;
}

}  // namespace vorn::regexp
