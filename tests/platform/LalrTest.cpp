// Tests of the LALR(1) generator and the table-driven parse engine.
#include "platform/Lalr.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vorn::lalr {
namespace {

// Textbook expression grammar:
//   1 E -> E + T   2 E -> T   3 T -> T * F   4 T -> F   5 F -> ( E )   6 F -> id
enum : Symbol { kE = 1, kT, kF, kPlus = 10, kStar, kOpen, kClose, kId, kEnd };

Grammar expressionGrammar() {
  Grammar g;
  g.terminals = {kPlus, kStar, kOpen, kClose, kId, kEnd};
  g.nonterminals = {kE, kT, kF};
  g.start = kE;
  g.endMarker = kEnd;
  g.rules = {{1, kE, {kE, kPlus, kT}}, {2, kE, {kT}},          {3, kT, {kT, kStar, kF}},
             {4, kT, {kF}},            {5, kF, {kOpen, kE, kClose}}, {6, kF, {kId}}};
  return g;
}

// Tokens from a string: digits are ids valued by the digit.
struct Lexer {
  std::string text;
  std::size_t pos = 0;
  int calls = 0;
  std::pair<Symbol, long> operator()() {
    ++calls;
    if (pos >= text.size()) return {kEnd, 0};
    const char c = text[pos++];
    switch (c) {
      case '+': return {kPlus, 0};
      case '*': return {kStar, 0};
      case '(': return {kOpen, 0};
      case ')': return {kClose, 0};
      default: return {kId, c - '0'};
    }
  }
};

// `sumRule` and `productRule` name the rules that add and multiply.
std::optional<long> evaluate(const Table& t, const std::string& text, int* lexerCalls = nullptr,
                             int sumRule = 1, int productRule = 3) {
  Lexer lex{text};
  auto result = parse<long>(t, std::ref(lex), [&](int rule, std::span<long> v) -> long {
    if (rule == sumRule) return v[0] + v[2];
    if (rule == productRule) return v[0] * v[2];
    return v.size() == 3 ? v[1] : v[0];
  });
  if (lexerCalls) *lexerCalls = lex.calls;
  return result;
}

TEST(Lalr, ExpressionGrammarHasTheTextbookAutomaton) {
  const Table t = build(expressionGrammar());
  EXPECT_EQ(t.stateCount(), 12) << t.dump();
  EXPECT_TRUE(t.conflicts().empty());
  EXPECT_TRUE(t.state(t.acceptState()).accepts);
  EXPECT_EQ(t.action(t.acceptState(), kEnd).kind, ActionKind::Accept);
  EXPECT_EQ(t.action(0, kPlus).kind, ActionKind::Fail);
  EXPECT_EQ(t.ruleLhs(3), kT);
  EXPECT_EQ(t.ruleLength(5), 3);
  EXPECT_THROW(t.ruleLength(7), std::out_of_range);
}

TEST(Lalr, ParseEngineEvaluatesWithPrecedenceFromTheGrammar) {
  const Table t = build(expressionGrammar());
  struct Case {
    std::string text;
    std::optional<long> value;
  };
  const Case cases[] = {
      {"1+2*3", 7}, {"(1+2)*3", 9}, {"2*3+4*5", 26}, {"((((7))))", 7},
      {"", std::nullopt}, {"1+", std::nullopt}, {"(1", std::nullopt}, {"1)", std::nullopt}, {"12", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluate(t, c.text), c.value) << c.text;
}

TEST(Lalr, NoTokenIsReadAfterTheFailingOne) {
  const Table t = build(expressionGrammar());
  int calls = 0;
  EXPECT_EQ(evaluate(t, "1+*2*3*4", &calls), std::nullopt);
  EXPECT_EQ(calls, 3);  // 1, +, and the failing *
  EXPECT_EQ(evaluate(t, "1+2", &calls), 3);
  EXPECT_EQ(calls, 4);  // three tokens and the end
}

TEST(Lalr, DeepNestingUsesNoNativeRecursion) {
  const Table t = build(expressionGrammar());
  const std::string deep = std::string(200000, '(') + "5" + std::string(200000, ')');
  EXPECT_EQ(evaluate(t, deep), 5);
}

// Ambiguous grammar: 1 E -> E + E   2 E -> E * E   3 E -> id
TEST(Lalr, ShiftReduceConflictsAreResolvedAndReported) {
  Grammar g;
  g.terminals = {kPlus, kStar, kId, kEnd};
  g.nonterminals = {kE};
  g.start = kE;
  g.endMarker = kEnd;
  g.rules = {{1, kE, {kE, kPlus, kE}}, {2, kE, {kE, kStar, kE}}, {3, kE, {kId}}};
  const Table t = build(g);
  ASSERT_EQ(t.conflicts().size(), 4u) << t.dump();  // + and * in each of the two states
  for (const Conflict& c : t.conflicts()) {
    ASSERT_TRUE(c.shift.has_value());
    EXPECT_EQ(c.chosen, *c.shift);
    EXPECT_EQ(c.reduceRules.size(), 1u);
  }
  // Shift beats reduce: everything groups to the right.
  EXPECT_EQ(evaluate(t, "2*3+4", nullptr, 1, 2), 14);

  int calls = 0;
  const Table reduces = build(g, [&](const Conflict& c) {
    ++calls;
    return Action{ActionKind::Reduce, c.reduceRules.front()};
  });
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(evaluate(reduces, "2*3+4", nullptr, 1, 2), 10);  // reduce first: left to right
  EXPECT_EQ(evaluate(reduces, "2+3*4", nullptr, 1, 2), 20);
}

// LR(1) but not LALR(1): merging the two states that read "e" makes the
// reductions by 5 and 6 compete on c and d.
//   1 S -> a E c   2 S -> a F d   3 S -> b F c   4 S -> b E d   5 E -> e   6 F -> e
TEST(Lalr, ReduceReduceConflictGoesToThePolicy) {
  enum : Symbol { S = 1, E, F, a = 10, b, c, d, e, end };
  Grammar g;
  g.terminals = {a, b, c, d, e, end};
  g.nonterminals = {S, E, F};
  g.start = S;
  g.endMarker = end;
  g.rules = {{1, S, {a, E, c}}, {2, S, {a, F, d}}, {3, S, {b, F, c}},
             {4, S, {b, E, d}}, {5, E, {e}},       {6, F, {e}}};
  const Table high = build(g, shiftThenHighestRule());
  ASSERT_EQ(high.conflicts().size(), 2u) << high.dump();
  for (const Conflict& k : high.conflicts()) {
    EXPECT_FALSE(k.shift.has_value());
    EXPECT_EQ(k.reduceRules, (std::vector<int>{5, 6}));
    EXPECT_EQ(k.chosen, (Action{ActionKind::Reduce, 6}));
  }
  const int merged = high.conflicts()[0].state;
  EXPECT_EQ(high.state(merged).defaultReduction, 6);
  const Table low = build(g, shiftThenLowestRule());
  EXPECT_EQ(low.state(merged).defaultReduction, 5);
  EXPECT_EQ(low.stateCount(), high.stateCount());
}

// LALR(1) but not SLR(1): the lookaheads must come from the items, not from
// FOLLOW sets.  1 S -> L = R  2 S -> R  3 L -> * R  4 L -> id  5 R -> L
TEST(Lalr, LookaheadsAreLalrNotSlr) {
  enum : Symbol { S = 1, L, R, eq = 10, star, id, end };
  Grammar g;
  g.terminals = {eq, star, id, end};
  g.nonterminals = {S, L, R};
  g.start = S;
  g.endMarker = end;
  g.rules = {{1, S, {L, eq, R}}, {2, S, {R}}, {3, L, {star, R}}, {4, L, {id}}, {5, R, {L}}};
  const Table t = build(g, shiftThenHighestRule(), Options{DefaultReductions::None});
  EXPECT_EQ(t.stateCount(), 10);
  EXPECT_TRUE(t.conflicts().empty()) << t.dump();
  // Without default reductions a wrong lookahead fails where it is met.
  const int afterL = t.gotoState(0, L);
  ASSERT_GE(afterL, 0);
  EXPECT_EQ(t.action(afterL, eq).kind, ActionKind::Shift);
  EXPECT_EQ(t.action(afterL, end), (Action{ActionKind::Reduce, 5}));
  EXPECT_EQ(t.action(afterL, star).kind, ActionKind::Fail);
}

TEST(Lalr, EmptyRulesAndDefaultReductions) {
  // 1 S -> A x   2 A -> (nothing)   3 A -> y
  enum : Symbol { S = 1, A, x = 10, y, end };
  Grammar g;
  g.terminals = {x, y, end};
  g.nonterminals = {S, A};
  g.start = S;
  g.endMarker = end;
  g.rules = {{1, S, {A, x}}, {2, A, {}}, {3, A, {y}}};
  const Table t = build(g);
  EXPECT_EQ(t.state(0).defaultReduction, 2);
  EXPECT_EQ(t.action(0, y).kind, ActionKind::Shift);
  EXPECT_EQ(t.action(0, end), (Action{ActionKind::Reduce, 2}));  // default, fails later
  auto run = [&](std::vector<Symbol> toks) {
    std::size_t i = 0;
    return parse<int>(t, [&] { return std::pair<Symbol, int>{i < toks.size() ? toks[i++] : end, 0}; },
                      [](int rule, std::span<int>) { return rule; });
  };
  EXPECT_EQ(run({x}), 1);
  EXPECT_EQ(run({y, x}), 1);
  EXPECT_EQ(run({}), std::nullopt);
  EXPECT_EQ(run({x, x}), std::nullopt);
}

TEST(Lalr, MalformedGrammarsAreRejected) {
  Grammar g = expressionGrammar();
  g.rules.push_back({6, kF, {kId}});
  EXPECT_THROW(build(g), std::invalid_argument);
  g = expressionGrammar();
  g.rules.push_back({7, kF, {99}});
  EXPECT_THROW(build(g), std::invalid_argument);
  g = expressionGrammar();
  g.start = kId;
  EXPECT_THROW(build(g), std::invalid_argument);
  g = expressionGrammar();
  g.nonterminals.push_back(kId);
  EXPECT_THROW(build(g), std::invalid_argument);
}

}  // namespace
}  // namespace vorn::lalr
