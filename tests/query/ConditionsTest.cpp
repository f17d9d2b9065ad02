// Tests of match conditions and expression conditions over bindings.
#include "query/Conditions.hpp"

#include <gtest/gtest.h>

#include "query/TreeTestSupport.hpp"

#include "platform/FatalError.hpp"

namespace vorn::query {
namespace {

using testsupport::dump;
using testsupport::E;
using testsupport::T;

std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.text();
  }
  return "(no failure)";
}

// ---- Match conditions ----

TEST(MatchConditions, WholeTextOfLeavesAndElements) {
  struct Case {
    const char* pattern;
    Tree tree;
    const char* kept;  // "" when dropped
  };
  const Case cases[] = {
      {"abc", T("abc"), "'abc'"},
      {"abc", T("abcd"), ""},
      {"ab|abc", T("abc"), ""},  // the first-ranked match is shorter
      {"abc", T("abc^0^7"), "'abc^0^7'"},  // tested before the first "^", kept whole
      {"abc", E("p", {T("abc")}), ""},    // the element's text is "abc "
      {"abc ", E("p", {T("abc")}), "'abc '"},
      {"abc de ", E("p", {T("abc"), E("q", {T("de")})}), "'abc de '"},
      {"abc ", E("p^0^3", {T("abc^0^4")}), "'abc '"},  // a negative filter's element sees plain texts
      {"(", E("p"), "''"},                 // no text passes even a broken pattern
      {"(", T("x"), ""},
      {"[0-9]+", T("12"), "'12'"},
  };
  for (const Case& c : cases) {
    const std::vector<Tree> out = verifyMatch(c.pattern, {c.tree});
    EXPECT_EQ(out.empty() ? "" : dump(out.front()), c.kept) << c.pattern << " on " << dump(c.tree);
  }
}

TEST(MatchConditions, FilterBindings) {
  const std::vector<VarBinding> bs{{"X", "2", {T("1"), T("ab")}}, {"Y", "3", {T("zz")}}, {"X", "5", {T("7")}}};
  EXPECT_EQ(dump(verifyREaux({"X", "[0-9]+"}, bs)), "X@2: '1'; Y@3: 'zz'; X@5: '7'");
  EXPECT_EQ(dump(verifyREaux({"Y", "[0-9]+"}, bs)), "X@2: '1' 'ab'; X@5: '7'");
  EXPECT_EQ(dump(verifyREaux({"Q", "[0-9]+"}, bs)), dump(bs));
  // Two conditions on one variable, in list order: the second sees the leaf
  // the first made of an element.
  const std::vector<VarBinding> el{{"X", "2", {E("p", {T("ab")})}}};
  EXPECT_EQ(dump(verifyRegExp({{"X", "a.*"}, {"X", "ab "}}, el)), "X@2: 'ab '");
  EXPECT_EQ(dump(verifyRegExp({}, bs)), dump(bs));
}

TEST(VerifyConditions, OrderAndEmptyCases) {
  EXPECT_TRUE(verifyConditions({}, {{"X", "("}}, {{{"X"}, "X < 1"}}).empty());
  const std::vector<VarBinding> bs{{"X", "2", {E("p", {T("3")})}}};
  EXPECT_EQ(dump(verifyConditions(bs, {}, {})), dump(bs));
  // Match conditions run first: the expression sees the leaf "3 ".
  EXPECT_EQ(dump(verifyConditions(bs, {{"X", "3 "}}, {{{"X"}, "X = 3"}})), "X@2: '3 '");
}

// ---- Expression conditions ----

TEST(ExprConditions, CombinationsVaryTheFirstVariableSlowest) {
  const std::vector<VarBinding> bs{{"A", "2", {T("a1"), T("a2")}}, {"B", "3", {T("b1"), T("b2"), T("b3")}}};
  const auto combos = organizeAssoc(bs);
  std::string order;
  for (const Combination& c : combos) order += "(" + c[0].value + "," + c[1].value + ")";
  EXPECT_EQ(order, "(a1,b1)(a1,b2)(a1,b3)(a2,b1)(a2,b2)(a2,b3)");
  EXPECT_TRUE(organizeAssoc({}).empty());
}

TEST(ExprConditions, SurvivorsRebuildTheBindings) {
  const std::vector<VarBinding> bs{{"Z", "9", {T("z")}},
                                   {"X", "2", {T("1"), T("5")}},
                                   {"Y", "4", {T("3"), T("4"), E("7^0^8")}}};
  // Names as delivered for "X < Y": reversed.
  const auto out = verifyCondAux({{"Y", "X"}, "X < Y"}, bs);
  EXPECT_EQ(dump(out), "Y@4: '3' '4' '7^0^8' '7^0^8'; X@2: '1' '1' '1' '5'; Z@9: 'z'");
  // No survivor: the condition's variables lose their bindings.
  EXPECT_EQ(dump(verifyCondAux({{"Y", "X"}, "X > 100"}, bs)), "Z@9: 'z'");
  // No names: nothing evaluated, bindings unchanged.
  EXPECT_EQ(dump(verifyCondAux({{}, "3 < 2"}, bs)), dump(bs));
  EXPECT_TRUE(verifyCondAux({{"Q"}, "Q < 2"}, {}).empty());
}

TEST(ExprConditions, TwoConditionsInListOrder) {
  const std::vector<VarBinding> bs{{"X", "2", {T("1"), T("5"), T("9")}}};
  EXPECT_EQ(dump(verifyOtherCond({{{"X"}, "X > 2"}, {{"X"}, "X < 7"}}, bs)), "X@2: '5'");
  EXPECT_EQ(dump(verifyOtherCond({}, bs)), dump(bs));
}

TEST(ExprConditions, MissingVariable) {
  const std::vector<VarBinding> bs{{"X", "2", {T("1")}}};
  EXPECT_EQ(failureOf([&] { verifyCondAux({{"Y", "X"}, "X < Y"}, bs); }), "Attention: variable Ydoesn't exists.");
  // An earlier condition that left no survivor removes the binding.
  const std::vector<VarBinding> two{{"X", "2", {T("1")}}, {"Y", "3", {T("1")}}};
  EXPECT_EQ(failureOf([&] { verifyOtherCond({{{"X"}, "X > 5"}, {{"X"}, "X < 7"}}, two); }),
            "Attention: variable Xdoesn't exists.");
}

TEST(ExprConditions, ValuesOfTrees) {
  EXPECT_EQ(getLabel(T("12")), "12");
  EXPECT_EQ(getLabel(T("12^0^7")), "12");
  EXPECT_EQ(getLabel(E("name")), "name");
  EXPECT_EQ(getLabel(E("name^0^3")), "name");
  EXPECT_EQ(getLabel(E("p", {T("12"), E("q", {T("3")})})), "12 3 ");
  // A childless element comes back as a text leaf with its name.
  const auto out = verifyCondAux({{"X"}, "X = X"}, {{"X", "2", {E("abc")}}});
  EXPECT_EQ(dump(out), "X@2: 'abc'");
}

// ---- Former faults ----

TEST(ExprConditions, BoundValuesAreValuesNotExpressionText) {
  struct Case {
    const char* value;
    const char* condition;
    bool survives;
  };
  const Case cases[] = {
      // Content shaped like expression text stays one word.
      {"9 in let X=1", "X = Y", false},
      {"9 in let X=1", "X = X", true},
      {"New York", "X = Y", false},
      {"New York", "X = X", true},
      {"Rome", "X = X", true},
      {"a^b", "X = X", true},
      {"\"quoted\", text", "X = X", true},
      {"", "X = X", true},
      // Numbers behave as before, blanks around them skipped.
      {"12", "X > 10", true},
      {" 12 ", "X > 10", true},
      {"9", "X > 10", false},
      {"007", "X = 7", true},
  };
  for (const Case& c : cases) {
    const std::vector<VarBinding> bs{{"X", "2", {T(c.value)}}, {"Y", "3", {T("other")}}};
    std::vector<std::string> names;
    for (char ch : std::string(c.condition))
      if (ch >= 'A' && ch <= 'Z') names.insert(names.begin(), std::string(1, ch));
    const auto out = verifyCondAux({names, c.condition}, bs);
    const bool survived = !out.empty() && out.front().name == "X";
    EXPECT_EQ(survived, c.survives) << "[" << c.value << "] " << c.condition;
  }
}

TEST(ExprConditions, TextsCompareAsWords) {
  const std::vector<VarBinding> bs{{"X", "2", {T("New York"), T("Rome")}}, {"Y", "3", {T("Paris")}}};
  EXPECT_EQ(dump(verifyCondAux({{"Y", "X"}, "X < Y"}, bs)), "Y@3: 'Paris'; X@2: 'New York'");
}

TEST(ExprConditions, KindsStillFollowTheGrammar) {
  // A word value in a numeric comparison does not parse, as in the language.
  const std::vector<VarBinding> bs{{"X", "2", {T("abc")}}};
  EXPECT_EQ(failureOf([&] { verifyCondAux({{"X"}, "X > 10"}, bs); }), "Parse error");
}

TEST(ExprConditions, RepeatedNameUsesOneBinding) {
  const std::vector<VarBinding> bs{{"X", "2", {T("2"), T("4")}}, {"Y", "3", {T("1")}}};
  EXPECT_EQ(dump(verifyCondAux({{"X", "X"}, "X * X > 10"}, bs)), "X@2: '4'; Y@3: '1'");
  EXPECT_EQ(dump(verifyCondAux({{"X", "Y", "X"}, "X + Y < X * X"}, bs)), "X@2: '2' '4'; Y@3: '1' '1'");
  EXPECT_EQ(dump(verifyCondAux({{"X", "Y", "X"}, "X + Y > X * X"}, bs)), "");
}

TEST(ExprConditions, NegativeFilterValuesLoseTheirDecorations) {
  // Bound trees of a negative filter carry "^0^n"; their values are the
  // plain texts, and the survivors keep their marks for the removal.
  const std::vector<VarBinding> bs{{"X", "2", {T("12^0^7"), T("3^0^9"), E("15^0^11")}}};
  EXPECT_EQ(dump(verifyCondAux({{"X"}, "X > 10"}, bs)), "X@2: '12^0^7' '15^0^11'");
}

}  // namespace
}  // namespace vorn::query
