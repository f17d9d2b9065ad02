// Conditions that once took seconds or gigabytes: conditions over several
// variables (every combination was built before any was evaluated), long
// condition texts (each token decoded the rest of the text again, for
// every answer) and match patterns too large to search. Their speed is
// measured in bench/LimitsBench.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/FatalError.hpp"
#include "query/Conditions.hpp"
#include "query/TreeTestSupport.hpp"

namespace vorn::query {
namespace {

using testsupport::dump;
using testsupport::E;
using testsupport::T;
using testsupport::outcome;

// The condition as the product of all combinations gives it.
std::string byProduct(const ExprCondition& c, const std::vector<VarBinding>& bindings) {
  if (bindings.empty()) return "";
  auto [selected, rest] = extractVars(c.names, bindings);
  std::vector<VarBinding> out = reOrganize(evalCond(organizeAssoc(selected), c.text));
  for (auto& r : rest) out.push_back(std::move(r));
  return dump(out);
}

std::vector<Tree> leaves(std::initializer_list<const char*> texts) {
  std::vector<Tree> out;
  for (const char* t : texts) out.push_back(T(t));
  return out;
}

// Every combination is visited one at a time, in the product's order, and
// the survivors rebuild the bindings as the product's survivors do.
TEST(ConditionLimits, CombinationsOneAtATimeAsTheProduct) {
  const std::vector<VarBinding> bs{{"W", "2", leaves({"1", "4", "7"})},
                                   {"X", "3", leaves({"2", "5"})},
                                   {"Y", "4", {T("3"), E("9^0^8"), T("6")}},
                                   {"Z", "5", leaves({"0", "8"})},
                                   {"Q", "6", leaves({"ab"})}};
  const struct {
    std::vector<std::string> names;
    const char* text;
  } cases[] = {
      {{"Z", "Y", "X", "W"}, "W + X + Y + Z < 12"},
      {{"Z", "Y", "X", "W"}, "W + X + Y + Z < 0"},
      {{"Y", "W"}, "W * 2 > Y"},
      {{"X", "Y", "X"}, "X < Y"},
      {{"W"}, "let A=3 in W > A"},
      {{"Y", "X"}, "X + Y = 11"},
      {{"Q", "W"}, "W < Q"},      // a number and a word bound together do not parse
      {{"W", "V"}, "V < W"},      // no binding of V
      {{"Z", "W"}, "W < Z + U"},  // no binding of U: "no var" at the first combination
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ExprCondition cond{c.names, c.text};
    EXPECT_EQ(outcome([&] { return dump(verifyCondAux(cond, bs)); }), outcome([&] { return byProduct(cond, bs); }));
  }
  EXPECT_EQ(dump(verifyCondAux({{"Y", "X"}, "X + Y = 11"}, bs)), "Y@4: '9^0^8' '6'; X@3: '2' '5'; W@2: '1' '4' '7'; "
                                                                   "Z@5: '0' '8'; Q@6: 'ab'");
}

// A binding without trees, which no collected binding has, empties the
// product behind it; the bindings in front of it form a product of their own.
TEST(ConditionLimits, EmptyBindingsShapeTheProductAsBefore) {
  const std::vector<VarBinding> bs{
      {"A", "2", leaves({"1", "2"})}, {"B", "3", {}}, {"C", "4", leaves({"3"})}, {"D", "5", {}}};
  for (const std::vector<std::string>& names :
       std::vector<std::vector<std::string>>{{"A", "B"}, {"B", "A"}, {"A", "D"}, {"A", "C", "D"}, {"D", "C"}, {"B"}}) {
    const ExprCondition cond{names, "1 < 2"};
    EXPECT_EQ(dump(verifyCondAux(cond, bs)), byProduct(cond, bs));
  }
}

// Four variables of fifty values each took 25.6 s and 3.0 GB; its smallest
// form keeps the product's order and answer.
TEST(ConditionLimits, FourVariablesOfManyValues) {
  std::vector<VarBinding> bs;
  const char* names[] = {"W", "X", "Y", "Z"};
  for (int v = 0; v < 4; ++v) {
    VarBinding b{names[v], std::to_string(v + 2), {}};
    for (int i = 0; i < 8; ++i) b.trees.push_back(T(std::to_string(v * 10 + i).c_str()));
    bs.push_back(std::move(b));
  }
  EXPECT_EQ(dump(verifyCondAux({{"Z", "Y", "X", "W"}, "W + X + Y + Z < 0"}, bs)), "");
  const ExprCondition few{{"Z", "Y", "X", "W"}, "W + X + Y + Z = 60"};
  EXPECT_EQ(dump(verifyCondAux(few, bs)), byProduct(few, bs));
  EXPECT_EQ(verifyCondAux(few, bs).front().trees.size(), 1u);
}

// A condition text is read once for all the answers of a run: copies of a
// condition share what was read, and a changed text is read again.
TEST(ConditionLimits, ConditionTextReadOnce) {
  const ExprCondition c{{"X"}, "X > 2"};
  const ExprCondition copy = c;
  const exp::PreparedCondition& first = c.prepared->get(c.text);
  EXPECT_EQ(&copy.prepared->get(copy.text), &first);
  EXPECT_EQ(dump(verifyCondAux(copy, {{"X", "2", leaves({"1", "3"})}})), "X@2: '3'");
  EXPECT_EQ(&c.prepared->get(c.text), &first);
  EXPECT_EQ(c.prepared->get("X < 2").tokens().size(), 3u);
  EXPECT_EQ(c, copy);
}

// A condition of a hundred thousand bytes took 13 s, each token decoding
// the rest of the text again; it is read in one pass now.
TEST(ConditionLimits, LongConditionText) {
  std::string text = "X < 0";
  for (int i = 0; i < 5000; ++i) text += " + 1";
  const std::vector<VarBinding> bs{{"X", "2", leaves({"4999", "5000", "5001"})}};
  EXPECT_EQ(dump(verifyCondAux({{"X"}, text}, bs)), "X@2: '4999'");
  EXPECT_EQ(exp::tokenList(text).size(), 10003u);
}

// A match pattern whose automaton would pass the size limit ends the run
// with a clear message instead of building it (3.2 GB for a thousand "a*").
TEST(ConditionLimits, MatchPatternTooLargeToSearch) {
  std::string pattern;
  for (int i = 0; i < 1000; ++i) pattern += "a*";
  pattern += "b";
  const std::vector<VarBinding> bs{{"X", "2", leaves({"aab"})}};
  EXPECT_EQ(outcome([&] { return dump(verifyREaux({"X", pattern}, bs)); }),
            "FAIL Attention: the regular expression of a match condition is too large to search (2001 bytes, an "
            "automaton of more than 50000 entries)");
  // Unused, it is not searched.
  EXPECT_EQ(dump(verifyREaux({"Y", pattern}, bs)), "X@2: 'aab'");
  EXPECT_EQ(dump(verifyREaux({"X", pattern.substr(1600)}, bs)), "X@2: 'aab'");
}

}  // namespace
}  // namespace vorn::query
