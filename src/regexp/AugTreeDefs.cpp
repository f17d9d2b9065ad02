// Follow-list helpers of the analysis record; tests: tests/regexp/EngineAnalysisTest.cpp.
#include "regexp/AugTreeDefs.hpp"

#include "platform/FatalError.hpp"

namespace vorn::regexp {

OrdList followPosIn(int p, const FollowSets& fs) {
  for (const auto& e : fs)
    if (e.first == p) return e.second;
  // A position with no entry is fatal rather than an empty follower list.
  throw FatalError::unhandled("AugTreeDefs.followPos|function followPos");
}

void addFollowSet(int p, const OrdList& a, FollowSets& fs) {
  // Finds p's slot by binary search, so fs stays strictly ascending by position with one entry per
  // key.
  auto it = std::lower_bound(fs.begin(), fs.end(), p, [](const auto& e, int q) { return e.first < q; });
  if (it != fs.end() && it->first == p) {
    it->second = unionOL(it->second, a);
    return;
  }
  fs.insert(it, {p, a});
}

void addFollowBag(int p, const OrdList& a, FollowBags& fs) {
  auto it = std::lower_bound(fs.begin(), fs.end(), p, [](const auto& e, int q) { return e.first < q; });
  BagRE add;
  // Each follower counts 1: adding {2} to p twice leaves 2 with count 2 in p's bag.
  for (int x : a) add.emplace_back(x, 1);
  if (it != fs.end() && it->first == p) {
    it->second = unionBagRE(std::move(it->second), add);
    return;
  }
  fs.insert(it, {p, std::move(add)});
}

}  // namespace vorn::regexp
