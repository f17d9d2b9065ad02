// Automaton construction: an analysed tree becomes the position automaton,
// next lists first, then the actions of counted repetitions and named
// sub-expressions in post-order. Also the compiled expression that the
// front ends hand to the engine. Tests: tests/regexp/EngineAutomatonTest.cpp.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/Lazy.hpp"
#include "regexp/AbsTreeDefs.hpp"
#include "regexp/AugmentTree.hpp"
#include "regexp/BuildNFA.hpp"
#include "regexp/HandleInterval.hpp"
#include "regexp/HandleSubexp.hpp"
#include "regexp/IsPrefix.hpp"
#include "regexp/MakeNFANode.hpp"
#include "regexp/NFADefs.hpp"
#include "regexp/OrdList.hpp"

namespace vorn::regexp {

// A compiled expression: five values, each computed on first use (so a
// failure inside one, such as "Invalid interval in Regular Expression",
// happens at the first search, and the start-anchored test runs only when
// the engine asks for it). Copies share the values.
template <class E>
struct CompiledRegexp {
  std::shared_ptr<const Lazy<NFA<E>>> nfa;       // the automaton
  std::shared_ptr<const Lazy<int>> endPos;       // n, the position of END
  std::shared_ptr<const Lazy<OrdList>> firstPos; // the engine's start set
  std::shared_ptr<const Lazy<int>> intervals;    // k, counted repetitions
  std::shared_ptr<const Lazy<bool>> anchored;    // isPrefix of the parsed tree
  // The automaton would pass kMaxAutomatonSize: the searches refuse the
  // expression as illegal (and the parts above fail if used).
  bool tooLarge = false;
};

// The whole compile pipeline for a parsed tree (END its last leaf): the
// automaton, end position, first positions and number of counted
// repetitions that augmentT, initNFA, makeNFA and firstPos of the analysed
// root give, built at once by buildNFA in room that grows with the tree and
// the automaton (or `tooLarge` set instead), and isPrefix of the parsed tree,
// computed on first use. Front ends call this once they have a tree.
template <class E>
CompiledRegexp<E> compileAbstree(Abstree<E> parsed);

// A compiled expression whose first use by the engine ends the run with
// FatalError(message): for patterns that parse but must fail when searched
// (an interval whose upper bound is below its lower bound).
template <class E>
CompiledRegexp<E> compileFailing(std::string message);

// nfa with the node of t's position given its element.
template <class E>
NFA<E> makeNode(const Abstree<E>& t, NFA<E> nfa);

// nfa with the nexts of every position of followInfo(t) set.
template <class E>
NFA<E> addFollowInfo(const Abstree<E>& t, NFA<E> nfa);

// (automaton, number of counted repetitions). Compiling takes buildNFA
// (BuildNFA.hpp) instead; this construction from the analysed tree stays as
// the reference the tests hold buildNFA to.
template <class E>
std::pair<NFA<E>, int> makeNFA(const Abstree<E>& t, NFA<E> nfa0);

template <class E>
std::pair<NFA<E>, int> makeNFA(const Abstree<E>& t, NFA<E> nfa0) {
  const FollowBags fi = followInfoNoInt(t);
  NFA<E> nfa = addFollowInfo(t, std::move(nfa0));
  auto step = [&fi](const Abstree<E>& u, NFA<E> a) -> LblAction<NFA<E>> {
    a = makeNode(u, std::move(a));
    const bool sub = isSub(u);
    if (isInterval(u)) {
      return [u, &fi, sub, a = std::move(a)](long long c) mutable {
        auto [b, c1] = handleInterval(u, fi, std::move(a))(c);
        if (sub) b = handleSubexp(u, std::move(b));
        return std::pair<NFA<E>, long long>{std::move(b), c1};
      };
    }
    if (sub) a = handleSubexp(u, std::move(a));
    return returnLbl(std::move(a));
  };
  auto [result, k] = initLbl(foldPostM<E>(step, std::move(nfa), t), 1);
  return {std::move(result), static_cast<int>(k)};
}

template <class E>
CompiledRegexp<E> compileAbstree(Abstree<E> parsed) {
  std::optional<BuiltNFA<E>> built = buildNFA(parsed);
  if (!built) {
    CompiledRegexp<E> c = compileFailing<E>("Regular expression too large");
    c.tooLarge = true;
    return c;
  }
  CompiledRegexp<E> c;
  c.nfa = std::make_shared<const Lazy<NFA<E>>>(Lazy<NFA<E>>::ready(std::move(built->nfa)));
  c.endPos = std::make_shared<const Lazy<int>>(Lazy<int>::ready(built->endPos));
  c.firstPos = std::make_shared<const Lazy<OrdList>>(Lazy<OrdList>::ready(std::move(built->first)));
  c.intervals = std::make_shared<const Lazy<int>>(Lazy<int>::ready(built->k));
  c.anchored = std::make_shared<const Lazy<bool>>([parsed] { return isPrefix(parsed); });
  return c;
}

template <class E>
CompiledRegexp<E> compileFailing(std::string message) {
  CompiledRegexp<E> c;
  c.nfa = std::make_shared<const Lazy<NFA<E>>>([message]() -> NFA<E> { throw FatalError(message); });
  c.endPos = std::make_shared<const Lazy<int>>([message]() -> int { throw FatalError(message); });
  c.firstPos = std::make_shared<const Lazy<OrdList>>([message]() -> OrdList { throw FatalError(message); });
  c.intervals = std::make_shared<const Lazy<int>>([message]() -> int { throw FatalError(message); });
  c.anchored = std::make_shared<const Lazy<bool>>([message]() -> bool { throw FatalError(message); });
  return c;
}

}  // namespace vorn::regexp
