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
};

// The whole compile pipeline for a parsed tree (END its last leaf):
// augmentT, initNFA, makeNFA, firstPos of the analysed root, isPrefix of
// the parsed tree; every part computed on first use. Front ends call this
// once they have a tree.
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

// (automaton, number of counted repetitions).
template <class E>
std::pair<NFA<E>, int> makeNFA(const Abstree<E>& t, NFA<E> nfa0);

}  // namespace vorn::regexp
