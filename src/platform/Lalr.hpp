// A small LALR(1) table generator and a table-driven LR parse engine.
//
// Two parsers of the system (the condition expressions and the query
// language) are LALR(1) parsers of fixed grammars. Their tables are built
// from the grammars at first use by `build`, so a grammar change cannot leave
// a hand-written table behind; tests check the state counts and the resolved
// conflicts.
//
// Usage:
//   lalr::Grammar g;
//   g.terminals = {10, 11, 12};        // 12 is the end marker
//   g.nonterminals = {1, 2};
//   g.start = 1; g.endMarker = 12;
//   g.rules = {{1, 1, {1, 10, 2}}, {2, 1, {2}}, {3, 2, {11}}};
//   lalr::Table t = lalr::build(g, lalr::shiftThenHighestRule());
//   std::optional<V> v = lalr::parse<V>(t, nextToken, reduce);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/FatalError.hpp"

namespace vorn::lalr {

// A grammar symbol. Terminals and nonterminals share one space of small
// non-negative integers chosen by the caller (the numbers a table is looked
// up with); the two sets must be disjoint.
using Symbol = int;

// One production.
struct Rule {
  int number = 0;           // the caller's rule number, unique, >= 0; reduce entries name it
  Symbol lhs = 0;           // a nonterminal
  std::vector<Symbol> rhs;  // left to right; empty for an empty rule
};

// A context-free grammar. The generator adds the start rule start' -> start
// itself; it is never reduced (its completion on the end marker is Accept).
struct Grammar {
  std::vector<Symbol> terminals;     // every terminal, the end marker included
  std::vector<Symbol> nonterminals;  // every nonterminal
  std::vector<Rule> rules;           // any order
  Symbol start = 0;                  // the start nonterminal
  Symbol endMarker = 0;              // the end-of-input terminal
};

enum class ActionKind : std::uint8_t {
  Fail,    // no action: the parse fails on this lookahead
  Shift,   // push the lookahead, go to state `value`, read the next token
  Reduce,  // reduce by rule number `value`, keep the lookahead
  Accept,  // the input is a sentence of the start symbol
};

struct Action {
  ActionKind kind = ActionKind::Fail;  // what to do
  int value = 0;                       // Shift: target state; Reduce: rule number; else 0
  friend bool operator==(const Action&, const Action&) = default;
};

// A terminal of a state on which more than one action was possible.
struct Conflict {
  int state = 0;                      // the state (numbering of the built table)
  Symbol terminal = 0;                // the lookahead terminal
  std::optional<Action> shift;        // the competing Shift (or Accept), if any
  std::vector<int> reduceRules;       // the competing reductions, ascending rule numbers
  Action chosen;                      // what the policy picked (Fail until resolved)
};

// Picks the action for a conflict (its `chosen` field is not yet set). It must
// return the competing shift, one of the competing reductions, or Fail.
using ConflictPolicy = std::function<Action(const Conflict&)>;

// A shift beats every reduction; of several reductions the highest-numbered
// rule wins. No precedences. (The query language and expression parsers.)
ConflictPolicy shiftThenHighestRule();
// A shift beats every reduction; of several reductions the lowest-numbered
// rule wins (the usual yacc choice).
ConflictPolicy shiftThenLowestRule();

// Which states reduce without looking at the lookahead.
enum class DefaultReductions : std::uint8_t {
  None,        // reduce only on the lookaheads of the item; every other terminal fails
  SingleRule,  // a state whose reductions (after conflict resolution) all name one
               // rule takes it for every terminal it does not shift or accept
};

struct Options {
  DefaultReductions defaults = DefaultReductions::SingleRule;  // see above
};

// The finished LALR(1) table. State 0 is the start state. Read-only after
// `build`; safe to share between threads.
class Table {
 public:
  struct State {
    std::vector<std::pair<Symbol, int>> shifts;   // terminal -> target state, ascending terminal
    std::vector<std::pair<Symbol, int>> gotos;    // nonterminal -> target state, ascending
    std::vector<std::pair<Symbol, int>> reduces;  // terminal -> rule number (resolved), ascending
    bool accepts = false;                         // Accept on the end marker
    int defaultReduction = -1;                    // rule number, or -1: default is Fail
  };

  int stateCount() const { return static_cast<int>(states_.size()); }
  int startState() const { return 0; }
  // The state reached from state 0 on the start symbol.
  int acceptState() const { return acceptState_; }
  const State& state(int s) const { return states_.at(static_cast<std::size_t>(s)); }

  // The action of state `s` for terminal `t`: its entry if it lists `t`,
  // else its default reduction, else Fail. Constant time, no allocation.
  Action action(int s, Symbol t) const;
  // The goto of state `s` on nonterminal `a`, or -1 when there is none.
  int gotoState(int s, Symbol a) const;

  // Left-hand side and length of a rule, by rule number (throws
  // std::out_of_range for an unknown number).
  Symbol ruleLhs(int rule) const;
  int ruleLength(int rule) const;

  // Every conflict met, in state then terminal order, with its resolution.
  const std::vector<Conflict>& conflicts() const { return conflicts_; }

  // A readable listing of every state (for debugging and test failures).
  std::string dump() const;

 private:
  friend Table build(const Grammar&, const ConflictPolicy&, Options);
  std::vector<State> states_;
  std::vector<Conflict> conflicts_;
  int acceptState_ = -1;
  Symbol endMarker_ = 0;
  // Dense lookup: row per state, column per symbol number (0..maxSymbol).
  int width_ = 0;
  std::vector<Action> actions_;      // terminals, defaults folded in
  std::vector<int> gotoTable_;       // nonterminals, -1 where none
  std::vector<Symbol> ruleLhs_;      // by rule number, -1 where no rule
  std::vector<int> ruleLength_;      // by rule number
};

// Builds the LALR(1) table of `g`. Throws std::invalid_argument for a
// malformed grammar (unknown or overlapping symbols, duplicate rule numbers,
// a start symbol or end marker outside its set) and for a policy that picks
// an action that was not competing.
Table build(const Grammar& g, const ConflictPolicy& policy = shiftThenHighestRule(),
            Options options = {});

// Reported when the table and the stacks disagree (a reduction deeper than
// the stack, a missing goto): a fault of the table, not of the input.
[[noreturn]] void internalParserError(const char* what);

// Runs the LR automaton of `table`.
//   next():  returns the next token as std::pair<Symbol, Value> (terminal and
//            its value); called once at the start and once after each shift,
//            never after a reduction, accept or failure.
//   reduce(rule, values): the value of the rule's left-hand side from its
//            right-hand side values, first symbol first (the span may be
//            moved from); for an empty rule the span is empty.
// Returns the start symbol's value on Accept, std::nullopt at the first
// lookahead that has no action (the caller's `next` knows which one that
// was). No error recovery. Both stacks are vectors on the heap, so the depth
// of the input only costs memory.
template <class Value, class Next, class Reduce>
std::optional<Value> parse(const Table& table, Next&& next, Reduce&& reduce) {
  std::vector<int> states{table.startState()};
  std::vector<Value> values;
  std::pair<Symbol, Value> look = next();
  for (;;) {
    const Action act = table.action(states.back(), look.first);
    switch (act.kind) {
      case ActionKind::Shift:
        values.push_back(std::move(look.second));
        states.push_back(act.value);
        look = next();
        break;
      case ActionKind::Reduce: {
        const std::size_t k = static_cast<std::size_t>(table.ruleLength(act.value));
        if (values.size() < k || states.size() < k + 1) internalParserError("stack underflow");
        std::span<Value> rhs(values.data() + (values.size() - k), k);
        Value v = reduce(act.value, rhs);
        values.erase(values.end() - static_cast<std::ptrdiff_t>(k), values.end());
        states.erase(states.end() - static_cast<std::ptrdiff_t>(k), states.end());
        const int target = table.gotoState(states.back(), table.ruleLhs(act.value));
        if (target < 0) internalParserError("missing goto");
        values.push_back(std::move(v));
        states.push_back(target);
        break;
      }
      case ActionKind::Accept:
        if (values.empty()) internalParserError("accept on an empty stack");
        return std::move(values.back());
      case ActionKind::Fail:
        return std::nullopt;
    }
  }
}

}  // namespace vorn::lalr
