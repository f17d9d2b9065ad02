// LALR(1) table generator (tests: tests/platform/LalrTest.cpp).
//
// The method: build the LR(0) automaton (item sets by closure and goto, in
// breadth-first order from the start item), then give every item of every
// state a lookahead set by a fixed point: the start item gets the end marker;
// inside a state an item A -> x . B y passes FIRST(y), and its own set when y
// can be empty, to every item B -> . z; every item X -> x . Y z passes its set
// to X -> x Y . z in the state reached on Y. Repeating until nothing grows
// gives the union of the lookaheads of all canonical LR(1) items with that
// core, which is LALR(1). Entries follow from the items; where a terminal has
// more than one candidate the caller's policy decides, and the choice is
// recorded.
//
// Handled: any context-free grammar, empty rules, conflicts of every kind.
// Not handled: precedence declarations (a policy sees rule numbers only).
#include "platform/Lalr.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace vorn::lalr {

namespace {

// A set of terminals as bits over the dense terminal indexes.
class Bits {
 public:
  explicit Bits(std::size_t n = 0) : words_((n + 63) / 64, 0) {}
  void set(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
  bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1U; }
  // Adds the bits of `o`; true when something was new.
  bool unite(const Bits& o) {
    bool grew = false;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      const std::uint64_t before = words_[w];
      words_[w] |= o.words_[w];
      grew = grew || words_[w] != before;
    }
    return grew;
  }

 private:
  std::vector<std::uint64_t> words_;
};

struct InternalRule {
  int lhs;               // dense nonterminal symbol
  std::vector<int> rhs;  // dense symbols
  int number;            // caller's number; -1 for the added start rule
};

// An item: rule index and dot position.
using Item = std::pair<int, int>;

struct LrState {
  std::vector<Item> items;                 // kernel first, then closure items
  std::map<Item, std::size_t> position;    // item -> index into items
  std::vector<Bits> lookahead;             // parallel to items
  std::vector<std::pair<int, int>> moves;  // dense symbol -> target state
};

}  // namespace

ConflictPolicy shiftThenHighestRule() {
  return [](const Conflict& c) -> Action {
    if (c.shift) return *c.shift;
    return Action{ActionKind::Reduce, c.reduceRules.back()};
  };
}

ConflictPolicy shiftThenLowestRule() {
  return [](const Conflict& c) -> Action {
    if (c.shift) return *c.shift;
    return Action{ActionKind::Reduce, c.reduceRules.front()};
  };
}

void internalParserError(const char* what) {
  throw FatalError(std::string("internal parser error: ") + what);
}

Action Table::action(int s, Symbol t) const {
  if (t < 0 || t >= width_) {
    const int d = states_.at(static_cast<std::size_t>(s)).defaultReduction;
    return d >= 0 ? Action{ActionKind::Reduce, d} : Action{};
  }
  return actions_[static_cast<std::size_t>(s) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(t)];
}

int Table::gotoState(int s, Symbol a) const {
  if (a < 0 || a >= width_ || s < 0 || s >= stateCount()) return -1;
  return gotoTable_[static_cast<std::size_t>(s) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(a)];
}

Symbol Table::ruleLhs(int rule) const {
  if (rule < 0 || rule >= static_cast<int>(ruleLhs_.size()) || ruleLhs_[rule] < 0)
    throw std::out_of_range("unknown rule number " + std::to_string(rule));
  return ruleLhs_[static_cast<std::size_t>(rule)];
}

int Table::ruleLength(int rule) const {
  ruleLhs(rule);
  return ruleLength_[static_cast<std::size_t>(rule)];
}

std::string Table::dump() const {
  std::ostringstream out;
  for (int s = 0; s < stateCount(); ++s) {
    const State& st = states_[static_cast<std::size_t>(s)];
    out << "state " << s << ":";
    for (auto [t, to] : st.shifts) out << " shift " << t << "->" << to << ";";
    for (auto [a, to] : st.gotos) out << " goto " << a << "->" << to << ";";
    for (auto [t, r] : st.reduces) out << " reduce " << t << "->r" << r << ";";
    if (st.accepts) out << " accept " << endMarker_ << ";";
    if (st.defaultReduction >= 0) out << " default r" << st.defaultReduction << "\n";
    else out << " default fail\n";
  }
  return out.str();
}

Table build(const Grammar& g, const ConflictPolicy& policy, Options options) {
  // Dense symbols: terminals 0..T-1, nonterminals T..T+N-1, then start'.
  std::unordered_map<Symbol, int> dense;
  std::vector<Symbol> external;
  Symbol maxSymbol = 0;
  auto addSymbol = [&](Symbol s, const char* kind) {
    if (s < 0) throw std::invalid_argument(std::string("negative ") + kind + " symbol");
    if (!dense.emplace(s, static_cast<int>(external.size())).second)
      throw std::invalid_argument("symbol " + std::to_string(s) + " declared twice");
    external.push_back(s);
    maxSymbol = std::max(maxSymbol, s);
  };
  for (Symbol t : g.terminals) addSymbol(t, "terminal");
  const int T = static_cast<int>(g.terminals.size());
  for (Symbol a : g.nonterminals) addSymbol(a, "nonterminal");
  const int startPrime = static_cast<int>(external.size());
  const int symbolCount = startPrime + 1;
  auto isTerminal = [&](int d) { return d < T; };
  auto lookup = [&](Symbol s) {
    auto it = dense.find(s);
    if (it == dense.end()) throw std::invalid_argument("unknown symbol " + std::to_string(s));
    return it->second;
  };
  const int startDense = lookup(g.start);
  const int endDense = lookup(g.endMarker);
  if (isTerminal(startDense)) throw std::invalid_argument("start symbol is a terminal");
  if (!isTerminal(endDense)) throw std::invalid_argument("end marker is not a terminal");

  std::vector<InternalRule> rules;
  int maxRule = 0;
  {
    std::unordered_map<int, bool> seen;
    for (const Rule& r : g.rules) {
      if (r.number < 0) throw std::invalid_argument("negative rule number");
      if (!seen.emplace(r.number, true).second)
        throw std::invalid_argument("rule number " + std::to_string(r.number) + " used twice");
      InternalRule ir{lookup(r.lhs), {}, r.number};
      if (isTerminal(ir.lhs)) throw std::invalid_argument("rule with a terminal left-hand side");
      for (Symbol s : r.rhs) ir.rhs.push_back(lookup(s));
      rules.push_back(std::move(ir));
      maxRule = std::max(maxRule, r.number);
    }
  }
  const int augmented = static_cast<int>(rules.size());
  rules.push_back(InternalRule{startPrime, {startDense}, -1});

  std::vector<std::vector<int>> rulesOf(static_cast<std::size_t>(symbolCount));
  for (int r = 0; r < static_cast<int>(rules.size()); ++r) rulesOf[rules[r].lhs].push_back(r);

  // Nullable and FIRST, by fixed point.
  std::vector<bool> nullable(static_cast<std::size_t>(symbolCount), false);
  std::vector<Bits> first(static_cast<std::size_t>(symbolCount), Bits(T));
  for (int t = 0; t < T; ++t) first[t].set(t);
  for (bool changed = true; changed;) {
    changed = false;
    for (const InternalRule& r : rules) {
      bool allNullable = true;
      for (int s : r.rhs) {
        if (first[r.lhs].unite(first[s])) changed = true;
        if (!nullable[s]) {
          allNullable = false;
          break;
        }
      }
      if (allNullable && !nullable[r.lhs]) nullable[r.lhs] = changed = true;
    }
  }
  // FIRST of a rule's tail after position `from`, and whether it can vanish.
  auto firstOfTail = [&](const InternalRule& r, std::size_t from, Bits& out) {
    for (std::size_t i = from; i < r.rhs.size(); ++i) {
      out.unite(first[r.rhs[i]]);
      if (!nullable[r.rhs[i]]) return false;
    }
    return true;
  };
  auto afterDot = [&](const Item& it) -> int {
    const InternalRule& r = rules[it.first];
    return it.second < static_cast<int>(r.rhs.size()) ? r.rhs[it.second] : -1;
  };

  // LR(0) automaton.
  std::vector<LrState> states;
  std::map<std::vector<Item>, int> byKernel;
  auto makeState = [&](std::vector<Item> kernel) {
    std::sort(kernel.begin(), kernel.end());
    auto found = byKernel.find(kernel);
    if (found != byKernel.end()) return found->second;
    LrState st;
    for (const Item& it : kernel) st.position.emplace(it, st.items.size()), st.items.push_back(it);
    for (std::size_t i = 0; i < st.items.size(); ++i) {
      const int b = afterDot(st.items[i]);
      if (b < 0 || isTerminal(b)) continue;
      for (int r : rulesOf[b]) {
        Item ni{r, 0};
        if (st.position.emplace(ni, st.items.size()).second) st.items.push_back(ni);
      }
    }
    st.lookahead.assign(st.items.size(), Bits(T));
    const int id = static_cast<int>(states.size());
    byKernel.emplace(std::move(kernel), id);
    states.push_back(std::move(st));
    return id;
  };
  makeState({Item{augmented, 0}});
  for (std::size_t s = 0; s < states.size(); ++s) {
    // Transitions in ascending order of the caller's symbol numbers, so the
    // numbering of states does not depend on hash order.
    std::map<Symbol, std::vector<Item>> bySymbol;
    for (const Item& it : states[s].items) {
      const int x = afterDot(it);
      if (x >= 0) bySymbol[external[x]].push_back(Item{it.first, it.second + 1});
    }
    for (auto& [sym, kernel] : bySymbol) {
      const int target = makeState(std::move(kernel));
      states[s].moves.emplace_back(dense.at(sym), target);
    }
  }
  auto moveOn = [&](const LrState& st, int x) {
    for (auto [sym, to] : st.moves)
      if (sym == x) return to;
    return -1;
  };

  // LALR(1) lookaheads.
  states[0].lookahead[0].set(static_cast<std::size_t>(endDense));
  for (bool changed = true; changed;) {
    changed = false;
    for (LrState& st : states) {
      for (bool inner = true; inner;) {
        inner = false;
        for (std::size_t i = 0; i < st.items.size(); ++i) {
          const int b = afterDot(st.items[i]);
          if (b < 0 || isTerminal(b)) continue;
          Bits passed(T);
          if (firstOfTail(rules[st.items[i].first], static_cast<std::size_t>(st.items[i].second) + 1, passed))
            passed.unite(st.lookahead[i]);
          for (int r : rulesOf[b])
            if (st.lookahead[st.position.at(Item{r, 0})].unite(passed)) inner = changed = true;
        }
      }
    }
    for (LrState& st : states) {
      for (std::size_t i = 0; i < st.items.size(); ++i) {
        const int x = afterDot(st.items[i]);
        if (x < 0) continue;
        LrState& to = states[moveOn(st, x)];
        const Item moved{st.items[i].first, st.items[i].second + 1};
        if (to.lookahead[to.position.at(moved)].unite(st.lookahead[i])) changed = true;
      }
    }
  }

  // Entries and conflicts.
  Table table;
  table.endMarker_ = g.endMarker;
  table.states_.resize(states.size());
  for (std::size_t s = 0; s < states.size(); ++s) {
    const LrState& st = states[s];
    Table::State& out = table.states_[s];
    std::map<Symbol, Conflict> cands;  // by caller's terminal number
    for (auto [x, to] : st.moves) {
      if (isTerminal(x)) {
        cands[external[x]].shift = Action{ActionKind::Shift, to};
      } else if (x != startPrime) {
        out.gotos.emplace_back(external[x], to);
      }
    }
    for (std::size_t i = 0; i < st.items.size(); ++i) {
      const Item& it = st.items[i];
      const InternalRule& r = rules[it.first];
      if (it.second != static_cast<int>(r.rhs.size())) continue;
      if (it.first == augmented) {
        cands[g.endMarker].shift = Action{ActionKind::Accept, 0};
        continue;
      }
      for (int t = 0; t < T; ++t)
        if (st.lookahead[i].test(static_cast<std::size_t>(t))) cands[external[t]].reduceRules.push_back(r.number);
    }
    for (auto& [t, c] : cands) {
      std::sort(c.reduceRules.begin(), c.reduceRules.end());
      c.reduceRules.erase(std::unique(c.reduceRules.begin(), c.reduceRules.end()), c.reduceRules.end());
      c.state = static_cast<int>(s);
      c.terminal = t;
      Action chosen;
      if (c.reduceRules.size() + (c.shift ? 1 : 0) > 1) {
        chosen = policy(c);
        const bool valid =
            chosen.kind == ActionKind::Fail || (c.shift && chosen == *c.shift) ||
            (chosen.kind == ActionKind::Reduce &&
             std::binary_search(c.reduceRules.begin(), c.reduceRules.end(), chosen.value));
        if (!valid) throw std::invalid_argument("conflict policy chose an action that was not competing");
        c.chosen = chosen;
        table.conflicts_.push_back(c);
      } else {
        chosen = c.shift ? *c.shift : Action{ActionKind::Reduce, c.reduceRules.front()};
      }
      if (chosen.kind == ActionKind::Shift) out.shifts.emplace_back(t, chosen.value);
      if (chosen.kind == ActionKind::Accept) out.accepts = true;
      if (chosen.kind == ActionKind::Reduce) out.reduces.emplace_back(t, chosen.value);
    }
    std::sort(out.gotos.begin(), out.gotos.end());
    if (options.defaults == DefaultReductions::SingleRule && !out.reduces.empty()) {
      const int r = out.reduces.front().second;
      const bool single = std::all_of(out.reduces.begin(), out.reduces.end(),
                                      [r](const auto& e) { return e.second == r; });
      if (single) out.defaultReduction = r;
    }
  }
  table.acceptState_ = moveOn(states[0], startDense);

  // Dense lookup tables.
  table.width_ = maxSymbol + 1;
  const std::size_t w = static_cast<std::size_t>(table.width_);
  table.actions_.assign(states.size() * w, Action{});
  table.gotoTable_.assign(states.size() * w, -1);
  for (std::size_t s = 0; s < states.size(); ++s) {
    const Table::State& st = table.states_[s];
    Action* row = &table.actions_[s * w];
    if (st.defaultReduction >= 0)
      for (Symbol t : g.terminals) row[t] = Action{ActionKind::Reduce, st.defaultReduction};
    for (auto [t, r] : st.reduces) row[t] = Action{ActionKind::Reduce, r};
    for (auto [t, to] : st.shifts) row[t] = Action{ActionKind::Shift, to};
    if (st.accepts) row[g.endMarker] = Action{ActionKind::Accept, 0};
    // Nonterminal numbers never reach `action` from the engine; give them the
    // state's default so that the lookup stays total.
    if (st.defaultReduction >= 0)
      for (Symbol a : g.nonterminals) row[a] = Action{ActionKind::Reduce, st.defaultReduction};
    for (auto [a, to] : st.gotos) table.gotoTable_[s * w + static_cast<std::size_t>(a)] = to;
  }
  table.ruleLhs_.assign(static_cast<std::size_t>(maxRule) + 1, -1);
  table.ruleLength_.assign(static_cast<std::size_t>(maxRule) + 1, 0);
  for (const Rule& r : g.rules) {
    table.ruleLhs_[static_cast<std::size_t>(r.number)] = r.lhs;
    table.ruleLength_[static_cast<std::size_t>(r.number)] = static_cast<int>(r.rhs.size());
  }
  return table;
}

}  // namespace vorn::lalr
