// Expression conditions over many bound trees against the plain product:
// verifyCondAux decides each combination of distinct values once, and must
// keep the same survivors in the same order and fail with the same message
// at the same combination as evaluating every combination in turn
// (organizeAssoc, evalCond, reOrganize).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/FatalError.hpp"
#include "query/Conditions.hpp"
#include "query/TreeTestSupport.hpp"

namespace vorn::query {
namespace {

using testsupport::dump;
using testsupport::E;
using testsupport::T;
using testsupport::outcome;

// The plain path: every combination built, then each evaluated in turn.
std::vector<VarBinding> byProduct(const ExprCondition& c, const std::vector<VarBinding>& bindings) {
  if (bindings.empty()) return {};
  auto [selected, rest] = extractVars(c.names, bindings);
  std::vector<VarBinding> out = reOrganize(evalCond(organizeAssoc(selected), c.text));
  for (auto& r : rest) out.push_back(std::move(r));
  return out;
}

std::vector<VarBinding> byProductAll(const std::vector<ExprCondition>& cs, std::vector<VarBinding> bindings) {
  for (const ExprCondition& c : cs) bindings = byProduct(c, bindings);
  return bindings;
}

// The names a query gives a condition: every capital of its text, the last
// one first.
std::vector<std::string> namesOf(const std::string& text) {
  std::vector<std::string> out;
  for (auto it = text.rbegin(); it != text.rend(); ++it)
    if (*it >= 'A' && *it <= 'Z') out.emplace_back(1, *it);
  return out;
}

ExprCondition condition(const std::string& text) { return {namesOf(text), text}; }

class Draw {
 public:
  explicit Draw(unsigned seed) : rng_(seed) {}
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <class T, std::size_t N>
  const T& pick(const T (&xs)[N]) {
    return xs[below(N)];
  }

  // A bound value: mostly small numbers (so that values repeat), and now and
  // then anything the evaluator may read differently.
  std::string value() {
    static const char* const wide[] = {
        "3.5",    "0.5",   "007",   "1.2.3",   ".",      "..",        "1e5",   "-3",      " 12 ",   "\t4\n",
        "abc",    "ab",    "a",     "b",       "x9",     "xa",        "Rome",  "New York", "let",   "in",
        "letter", "in2",   "+",     "++",      "+++",    "a+b",       "12^0^7", "3^0^9",   "'q'",    "\"q\"",
        "",       " ",     "é",     "日本",    "ab c",   "9 in let X=1", "1 < 2", "(",     ")",      "_x",
        "3a",     "16777216", "16777217", "1.50", "0.0", "00",       "1/0",   "a.b",     "A_b",    "\xC2\xA0" "5"};
    // Most rounds bind values of one kind, so that most conditions run to
    // their end; the others mix every kind.
    if (style_ == 0 || (style_ == 2 && chance(60))) {
      // Now and then the same number written otherwise (7, 07, 7.0, " 7").
      const std::string n = std::to_string(below(chance(50) ? 4 : 12));
      if (!chance(20)) return n;
      static const char* const forms[] = {"0", "00", ".0", ".00", " ", "\t"};
      const std::string f = pick(forms);
      return f[0] == '.' ? n + f : f + n;
    }
    if (style_ == 1 || (style_ == 2 && chance(50))) return std::string(1, static_cast<char>('a' + below(3)));
    return pick(wide);
  }

  Tree tree() {
    const std::string v = value();
    if (chance(85)) return T(v);
    if (chance(60) && !v.empty()) return E(v);  // a childless element stands for its name
    return E("p", {T(v), T(value())});
  }

  // A numeric or text comparison over the capitals, with arithmetic, "++",
  // a let in front, a repeated name, and now and then a fault.
  std::string conditionText() {
    static const char* const vars[] = {"A", "B", "C", "D"};
    static const char* const cmps[] = {" < ", " <= ", " > ", " >= ", " = "};
    static const char* const ops[] = {" + ", " - ", " * ", " / "};
    auto operand = [&]() -> std::string {
      if (chance(70)) return pick(vars);
      return std::to_string(below(8));
    };
    auto expr = [&]() {
      std::string s = operand();
      while (chance(35)) s += std::string(pick(ops)) + operand();
      if (chance(10)) s = "(" + s + ")";
      return s;
    };
    const std::size_t shape = below(10);
    if (shape == 0) return std::string(pick(vars)) + " = " + pick(vars) + " ++ " + pick(vars);
    if (shape == 1) return "let " + std::string(pick(vars)) + "=" + value() + " in " + expr() + pick(cmps) + expr();
    if (shape == 2) {
      static const char* const odd[] = {"A < 2 < 3", "A", "", "3 < 4 # B", "A < abc", "-1 < A", "A <",
                                        "A ++ B < C", "(A < B)", "A = B ++ C ++ D", "A < E"};
      return pick(odd);
    }
    return expr() + pick(cmps) + expr();
  }

  std::vector<VarBinding> bindings() {
    static const char* const vars[] = {"A", "B", "C", "D"};
    style_ = below(4) == 0 ? 2 : below(3) == 0 ? 1 : 0;
    std::vector<VarBinding> out;
    const std::size_t count = 1 + below(4);
    bool big = false;
    for (std::size_t b = 0; b < count; ++b) {
      VarBinding vb{pick(vars), std::to_string(2 + b), {}};
      // One binding of many trees at most, so that the plain product stays small.
      const bool many = !big && chance(25);
      big = big || many;
      const std::size_t trees = chance(3) ? 0 : 1 + below(many ? 30 : 8);
      for (std::size_t t = 0; t < trees; ++t) vb.trees.push_back(tree());
      out.push_back(std::move(vb));
    }
    return out;
  }

 private:
  std::mt19937 rng_;
  std::size_t style_ = 2;  // values of this round: 0 numbers, 1 words, 2 anything
};

// The bindings after one condition, or none when it fails.
std::vector<VarBinding> verifyCondAuxOrNothing(const ExprCondition& c, const std::vector<VarBinding>& bindings) {
  try {
    return verifyCondAux(c, bindings);
  } catch (const FatalError&) {
    return {};
  }
}

// How many combinations a condition would have over these bindings (a bound,
// to keep the plain product small).
std::size_t combinations(const ExprCondition& c, std::vector<VarBinding> bindings) {
  std::size_t n = 1;
  for (const std::string& name : c.names) {
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
      if (it->name != name) continue;
      n *= std::max<std::size_t>(it->trees.size(), 1);
      bindings.erase(it);
      break;
    }
  }
  return n;
}

TEST(ExprConditionsReference, RandomConditionsAsThePlainProduct) {
  Draw draw(20240611);
  int compared = 0;
  for (int round = 0; round < 6000; ++round) {
    const std::vector<VarBinding> bs = draw.bindings();
    std::vector<ExprCondition> cs{condition(draw.conditionText())};
    if (draw.chance(40)) cs.push_back(condition(draw.conditionText()));
    if (cs.size() > 1 && combinations(cs.back(), verifyCondAuxOrNothing(cs.front(), bs)) > 20000) cs.pop_back();
    const std::string fast = outcome([&] { return dump(verifyOtherCond(cs, bs)); });
    const std::string plain = outcome([&] { return dump(byProductAll(cs, bs)); });
    ASSERT_EQ(fast, plain) << "conditions: " << cs.front().text << (cs.size() > 1 ? " | " + cs.back().text : "")
                           << "\nbindings: " << dump(bs);
    ++compared;
  }
  EXPECT_EQ(compared, 6000);
}

// The shape that took 14 s over 200 numbers: a first condition leaves each
// variable many equal values, and the second is decided per distinct pair.
TEST(ExprConditionsReference, RepeatedValuesAfterAnEarlierCondition) {
  VarBinding a{"A", "3", {}};
  VarBinding b{"B", "4", {}};
  for (int i = 0; i < 20; ++i) {
    a.trees.push_back(T(std::to_string(i)));
    b.trees.push_back(T(std::to_string(i)));
  }
  const std::vector<VarBinding> bs{a, b};
  for (const char* second : {"A + B < 0", "A + B = 20", "A * 2 < B", "B - A > 25", "A < B"}) {
    SCOPED_TRACE(second);
    const std::vector<ExprCondition> cs{condition("A < B"), condition(second)};
    EXPECT_EQ(dump(verifyOtherCond(cs, bs)), dump(byProductAll(cs, bs)));
  }
  const std::vector<ExprCondition> sum{condition("A < B"), condition("A + B = 20")};
  // Every pair (a, 20 - a), once per combination of their copies: a stands
  // 19 - a times in A, 20 - a stands 20 - a times in B.
  EXPECT_EQ(verifyOtherCond(sum, bs).front().trees.size(), 2280u);
}

// Numbers written otherwise are decided as one value, and each survivor
// still comes back as the tree it was.
TEST(ExprConditionsReference, OneNumberWrittenOtherwise) {
  const std::vector<VarBinding> bs{{"A", "2", {T("7"), T("07"), T("7.0"), T(" 7 "), T("7.00^0^4"), T("8"), T("7.0")}},
                                   {"B", "3", {T("6"), T("7"), T("006.0"), T("x")}}};
  const std::vector<ExprCondition> cs{condition("A > B"), condition("A = 7")};
  const std::string fast = outcome([&] { return dump(verifyOtherCond({cs[1]}, bs)); });
  EXPECT_EQ(fast, "A@2: '7' '07' '7.0' ' 7 ' '7.00^0^4' '7.0'; B@3: '6' '7' '006.0' 'x'");
  EXPECT_EQ(fast, outcome([&] { return dump(byProductAll({cs[1]}, bs)); }));
  // B = x mixes a number and a word once any A is bound to a number.
  EXPECT_EQ(outcome([&] { return dump(verifyOtherCond({cs[0]}, bs)); }), "FAIL Parse error");
  const std::vector<VarBinding> numbers{bs[0], {"B", "3", {T("6"), T("7"), T("006.0")}}};
  EXPECT_EQ(outcome([&] { return dump(verifyOtherCond({cs[0]}, numbers)); }),
            outcome([&] { return dump(byProductAll({cs[0]}, numbers)); }));
}

// Which failure shows depends on the first failing combination, not on the
// first failing distinct value of any one variable.
TEST(ExprConditionsReference, FirstFailureInCombinationOrder) {
  const struct {
    std::vector<VarBinding> bindings;
    const char* text;
    const char* failure;
  } cases[] = {
      // B varies slowest (the names run B, A). (2, 1) holds, (x, 1) mixes a
      // number and a word.
      {{{"A", "2", {T("1"), T("1"), T("abc")}}, {"B", "3", {T("2"), T("x")}}}, "A < B", "FAIL Parse error"},
      // (3, 5) holds twice, (3, 1.2.3) fails before any combination reaches 1..2.
      {{{"A", "2", {T("5"), T("5"), T("1.2.3")}}, {"B", "3", {T("3"), T("1..2"), T("3")}}},
       "A < B",
       "FAIL Attention: 1.2.3 is not a number."},
      {{{"A", "2", {T("5"), T("5"), T("1.2.3")}}, {"B", "3", {T("1..2"), T("3")}}},
       "A < B",
       "FAIL Attention: 1..2 is not a number."},
      // The left operand is read first.
      {{{"A", "2", {T("1.2.3"), T("5")}}, {"B", "3", {T("1..2")}}}, "A < B", "FAIL Attention: 1.2.3 is not a number."},
      {{{"A", "2", {T("1.2.3"), T("5")}}, {"B", "3", {T("1..2")}}}, "B < A", "FAIL Attention: 1..2 is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ExprCondition cond = condition(c.text);
    const std::string fast = outcome([&] { return dump(verifyCondAux(cond, c.bindings)); });
    EXPECT_EQ(fast, outcome([&] { return dump(byProduct(cond, c.bindings)); }));
    EXPECT_EQ(fast, c.failure);
  }
}

}  // namespace
}  // namespace vorn::query
