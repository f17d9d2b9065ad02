// Position analysis: numbers the leaves of a parsed expression left to
// right and stores in every node its first, last and children positions,
// its two follow lists and whether it is nullable.
// Tests: tests/regexp/EngineAnalysisTest.cpp.
#pragma once

#include <optional>
#include <utility>

#include "regexp/AugTreeDefs.hpp"
#include "regexp/ConstructorMonad.hpp"

namespace vorn::regexp {

// The record of node t from its children's records (label: t's position
// when t is a leaf).
template <class E>
Abstree<E> doAug(std::optional<int> label, const Abstree<E>& t) {
  AUGGroup g;
  bool nullable = false;
  auto loopEdges = [](AUGGroup& x, bool intoNoInt) {
    for (auto it = x.last.rbegin(); it != x.last.rend(); ++it) {
      addFollowSet(*it, x.first, x.follow);
      if (intoNoInt) addFollowBag(*it, x.first, x.followNoInt);
    }
  };
  if (isLeaf(t)) {
    if (!label) throw FatalError::unhandled("AugmentTree.doAug|function doAug");
    g.first = g.last = g.children = OrdList{*label};
    return updateAugTree(label, std::move(g), false, t);
  }
  if (isUn(t)) {
    const AUGINFO& c = getAugInfo(child(t));
    g = c.group;
    nullable = c.nullable;
    switch (t.kind()) {
      case AbsKind::STAR: nullable = true; loopEdges(g, true); break;
      case AbsKind::PLUS: loopEdges(g, true); break;
      case AbsKind::OPT: nullable = true; break;
      case AbsKind::MIN: case AbsKind::NGMIN:
      case AbsKind::MINMAX: case AbsKind::NGMINMAX:
        nullable = nullable || t.node().n == 0;
        if (isRepeatable(t)) loopEdges(g, false);
        break;
      default: break;  // SUB
    }
    return updateAugTree(std::nullopt, std::move(g), nullable, t);
  }
  const AUGINFO& l = getAugInfo(left(t));
  const AUGINFO& r = getAugInfo(right(t));
  g.children = unionOL(l.group.children, r.group.children);
  g.follow = l.group.follow;
  g.follow.insert(g.follow.end(), r.group.follow.begin(), r.group.follow.end());
  g.followNoInt = l.group.followNoInt;
  g.followNoInt.insert(g.followNoInt.end(), r.group.followNoInt.begin(), r.group.followNoInt.end());
  if (isCon(t)) {
    g.first = l.nullable ? unionOL(l.group.first, r.group.first) : l.group.first;
    g.last = r.nullable ? unionOL(l.group.last, r.group.last) : r.group.last;
    nullable = l.nullable && r.nullable;
    for (auto it = l.group.last.rbegin(); it != l.group.last.rend(); ++it) {
      addFollowSet(*it, r.group.first, g.follow);
      addFollowBag(*it, r.group.first, g.followNoInt);
    }
  } else {
    g.first = unionOL(l.group.first, r.group.first);
    g.last = unionOL(l.group.last, r.group.last);
    nullable = l.nullable || r.nullable;
  }
  return updateAugTree(std::nullopt, std::move(g), nullable, t);
}

// (analysed tree, number of leaves n); END, the last leaf, gets n. Only the
// reference construction (makeNFA) and tests analyse trees this way.
template <class E>
std::pair<Abstree<E>, int> augmentT(const Abstree<E>& t) {
  auto augNode = [](const Abstree<E>& u) -> LblAction<Abstree<E>> {
    if (isLeaf(u))
      return [u](long long c) { return std::pair<Abstree<E>, long long>{doAug(std::optional<int>(static_cast<int>(c)), u), c + 1}; };
    return [u](long long c) { return std::pair<Abstree<E>, long long>{doAug(std::nullopt, u), c}; };
  };
  auto [tree, n] = initLbl(mapCM<E>(augNode, t), 1);
  return {std::move(tree), static_cast<int>(n)};
}

}  // namespace vorn::regexp
