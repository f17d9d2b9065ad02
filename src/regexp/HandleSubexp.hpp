// Actions of a named sub-expression: NFASubAdd on every position of its
// body, NFASubContinue and NFASubEnd on its last positions.
// Tests: tests/regexp/EngineAutomatonTest.cpp.
#pragma once

#include "regexp/AugTreeDefs.hpp"
#include "regexp/NFADefs.hpp"

namespace vorn::regexp {

template <class E>
NFA<E> handleSubexp(const Abstree<E>& t, NFA<E> a) {
  const std::string& name = getSEName(t);
  const OrdList& B = children(t);
  const OrdList& L = lastPos(t);
  for (auto it = B.rbegin(); it != B.rend(); ++it) {
    auto& ses = a.at(*it).ses;
    ses.insert(ses.begin(), NFASubAdd{name});
  }
  const FollowSets cont = follows(L, t);
  for (auto it = cont.rbegin(); it != cont.rend(); ++it) a.at(it->first).ses.push_back(NFASubContinue{it->second});
  for (auto it = L.rbegin(); it != L.rend(); ++it) a.at(*it).ses.push_back(NFASubEnd{name});
  return a;
}

}  // namespace vorn::regexp
