// Start anchoring: whether every match of a parsed expression must begin
// at the start of the input. Reads no analysis field.
// Tests: tests/regexp/EngineAnalysisTest.cpp.
#pragma once

#include <vector>

#include "regexp/AbsTreeDefs.hpp"

namespace vorn::regexp {

// A leading BACKREF or END leaf has no answer: the run ends (getPrefix).
template <class E>
bool isPrefix(const Abstree<E>& t) {
  // Pending right sides of ALT nodes whose left side answered true.
  std::vector<const Abstree<E>*> pending;
  const Abstree<E>* u = &t;
  while (true) {
    if (isLeaf(*u)) {
      if (!getPrefix(*u)) return false;
      if (pending.empty()) return true;
      u = pending.back();
      pending.pop_back();
    } else if (isUn(*u) || isCon(*u)) {
      u = &u->node().a;
    } else {  // ALT: true only when both sides are
      pending.push_back(&u->node().b);
      u = &u->node().a;
    }
  }
}

}  // namespace vorn::regexp
