// The analysis record stored in every node of an analysed expression:
// leaf position, first/last/children positions, the two follow lists and
// nullability. Tests: tests/regexp/EngineAnalysisTest.cpp.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "regexp/AbsTreeDefs.hpp"
#include "regexp/BagRE.hpp"
#include "regexp/OrdList.hpp"

namespace vorn::regexp {

// Follow lists, strictly ascending by position, no empty values.
using FollowSets = std::vector<std::pair<int, OrdList>>;  // every edge
using FollowBags = std::vector<std::pair<int, BagRE>>;    // without counted back edges, with edge counts

struct AUGGroup {
  OrdList first;            // positions that can begin a match of the node
  OrdList last;             // positions that can end one
  OrdList children;         // every position of the sub-tree
  FollowBags followNoInt;   // follow list without counted back edges
  FollowSets follow;        // follow list with all edges
};

struct AUGINFO {
  AUGGroup group;
  bool nullable = false;    // the node can match without any of its positions
};

struct AUG {
  std::optional<int> label;  // a leaf's position; absent on inner nodes
  AUGINFO info;
};

template <class E> std::optional<int> getLbl(const Abstree<E>& t) { return getExtraRE(t).label; }
template <class E> const AUGINFO& getAugInfo(const Abstree<E>& t) { return getExtraRE(t).info; }
template <class E> const OrdList& firstPos(const Abstree<E>& t) { return getExtraRE(t).info.group.first; }
template <class E> const OrdList& lastPos(const Abstree<E>& t) { return getExtraRE(t).info.group.last; }
template <class E> const OrdList& children(const Abstree<E>& t) { return getExtraRE(t).info.group.children; }
template <class E> const FollowBags& followInfoNoInt(const Abstree<E>& t) {
  return getExtraRE(t).info.group.followNoInt;
}
template <class E> const FollowSets& followInfo(const Abstree<E>& t) { return getExtraRE(t).info.group.follow; }
template <class E> bool isNullable(const Abstree<E>& t) { return getExtraRE(t).info.nullable; }

template <class E>
Abstree<E> updateAugTree(std::optional<int> label, AUGGroup group, bool nullable, const Abstree<E>& t) {
  return updateExtraRE(std::make_shared<const AUG>(AUG{label, AUGINFO{std::move(group), nullable}}), t);
}

// The entries of followInfo t whose position is in ps, in list order.
template <class E> FollowSets follows(const std::vector<int>& ps, const Abstree<E>& t) {
  FollowSets out;
  for (const auto& e : followInfo(t))
    if (std::find(ps.begin(), ps.end(), e.first) != ps.end()) out.push_back(e);
  return out;
}
// The entries of followInfoNoInt t whose position is in ps, as sets.
template <class E> FollowSets followsWithoutInt(const std::vector<int>& ps, const Abstree<E>& t) {
  FollowSets out;
  for (const auto& e : followInfoNoInt(t))
    if (std::find(ps.begin(), ps.end(), e.first) != ps.end()) out.emplace_back(e.first, bagREToOL(e.second));
  return out;
}
// The followers of p; fatal when p has no entry.
OrdList followPosIn(int p, const FollowSets& fs);
template <class E> OrdList followPos(int p, const Abstree<E>& t) { return followPosIn(p, followInfo(t)); }

// Adds the set a as followers of p (union into p's entry, or a new entry
// at its ascending place).
void addFollowSet(int p, const OrdList& a, FollowSets& fs);
// The same for a bag list: counts of a's elements go up by one.
void addFollowBag(int p, const OrdList& a, FollowBags& fs);

}  // namespace vorn::regexp
