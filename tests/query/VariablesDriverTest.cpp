// Tests of the per-query driver that applies variables and conditions to the
// answers of a positive or negative filter.
#include <gtest/gtest.h>

#include "query/TreeTestSupport.hpp"

#include "platform/FatalError.hpp"
#include "query/Conditions.hpp"
#include "query/Variables.hpp"

namespace vorn::query {
namespace {

using testsupport::dump;
using testsupport::E;
using testsupport::T;

std::string dump(const std::vector<index::NodePos>& rs) {
  std::string s;
  for (const index::NodePos& r : rs)
    s += (s.empty() ? "" : " | ") + std::to_string(r.pre) + "," + std::to_string(r.level) + "," +
         std::to_string(r.last) + "," + std::to_string(r.renCost) + "," + std::to_string(r.cost) + " " +
         dump(r.node);
  return s;
}

// site^1 over item^2 (price^3 over 12) and item^5 (price^6 over 30) and
// item^8 (an empty price^9).
Tree document() {
  return E("site^1", {E("item^2", {E("price^3", {T("12^4")})}), E("item^5", {E("price^6", {T("30^7")})}),
                      E("item^8", {E("price^9")})});
}

// The pattern item over price, X bound to price (ids 2 and 3).
index::NodePos answer(int item, int price, int cost) {
  return {item, 0, price + 1, 0, cost,
          E("item^2^" + std::to_string(item), {E("price^3^" + std::to_string(price))})};
}

const std::vector<Variable> varX{{"3", "X"}};

ConditionSet exprCondition(std::vector<std::string> names, std::string text) {
  ConditionSet c;
  c.exprConditions.push_back({names, text});
  for (const auto& n : names)
    if (std::find(c.required.begin(), c.required.end(), n) == c.required.end()) c.required.push_back(n);
  return c;
}

TEST(ManageVariables, NoAnswers) {
  EXPECT_EQ(dump(manageVariables({}, varX, document(), {}, negativePolarity)),
            "1,0,0,0,0 " + dump(document()));
  EXPECT_TRUE(manageVariables({}, varX, document(), {}, positivePolarity).empty());
}

TEST(ManageVariables, NoVariablesNoConditions) {
  const std::vector<index::NodePos> as{answer(5, 6, 7), answer(2, 3, 9)};
  EXPECT_EQ(dump(manageVariables(as, {}, document(), {}, positivePolarity)),
            "5,0,7,0,7 item(price) | 2,0,4,0,9 item(price)");
  EXPECT_EQ(dump(manageVariables(as, {}, document(), {}, negativePolarity)),
            "1,0,0,0,0 site^1(item^8(price^9))");
}

TEST(ManageVariables, ConditionsWithoutVariables) {
  ConditionSet c;
  c.matchConditions.push_back({"X", "1.*"});
  c.required = {"X"};
  const std::vector<index::NodePos> as{answer(2, 3, 0)};
  EXPECT_TRUE(manageVariables(as, {}, document(), c, positivePolarity).empty());
  EXPECT_EQ(dump(manageVariables(as, {}, document(), c, negativePolarity)), "1,0,0,0,0 " + dump(document()));
}

TEST(ManageVariables, ExpressionConditionPositive) {
  const std::vector<index::NodePos> as{answer(2, 3, 4), answer(5, 6, 1)};
  EXPECT_EQ(dump(manageVariables(as, varX, document(), exprCondition({"X"}, "X > 20"), positivePolarity)),
            "5,0,7,0,1 item(price('30'))");
  // No conditions: every answer gets its bound content grafted.
  EXPECT_EQ(dump(manageVariables(as, varX, document(), {}, positivePolarity)),
            "2,0,4,0,4 item(price('12')) | 5,0,7,0,1 item(price('30'))");
}

TEST(ManageVariables, ExpressionConditionNegative) {
  // The bound texts carry "^0^n" marks; the condition still reads numbers.
  const std::vector<index::NodePos> as{answer(2, 3, 4), answer(5, 6, 1)};
  EXPECT_EQ(dump(manageVariables(as, varX, document(), exprCondition({"X"}, "X > 20"), negativePolarity)),
            "1,0,0,0,0 site^1(item^2(price^3('12^4')),item^8(price^9))");
}

TEST(ManageVariables, MatchConditionNegativeTakesBoundContent) {
  ConditionSet c;
  c.matchConditions.push_back({"X", "1.*"});
  c.required = {"X"};
  const std::vector<index::NodePos> as{answer(2, 3, 4), answer(5, 6, 1)};
  EXPECT_EQ(dump(manageVariables(as, varX, document(), c, negativePolarity)),
            "1,0,0,0,0 site^1(item^5(price^6('30^7')),item^8(price^9))");
  EXPECT_EQ(dump(manageVariables(as, varX, document(), c, positivePolarity)), "2,0,4,0,4 item(price('12'))");
}

TEST(ManageVariables, UnboundRequiredVariableRejectsWithoutEvaluating) {
  // The condition would not parse; it is never evaluated for an answer
  // whose X has no content.
  const std::vector<index::NodePos> as{answer(8, 9, 0)};
  const ConditionSet c = exprCondition({"X"}, "X < 1 < 2");
  EXPECT_TRUE(manageVariables(as, varX, document(), c, positivePolarity).empty());
  EXPECT_EQ(dump(manageVariables(as, varX, document(), c, negativePolarity)), "1,0,0,0,0 " + dump(document()));
  // An answer that binds X does evaluate it.
  EXPECT_THROW(manageVariables({answer(2, 3, 0)}, varX, document(), c, positivePolarity), FatalError);
}

TEST(ManageVariables, ConditionWithoutVariablesNeverRejects) {
  const std::vector<index::NodePos> as{answer(2, 3, 4)};
  EXPECT_EQ(dump(manageVariables(as, varX, document(), exprCondition({}, "3 < 2"), positivePolarity)),
            "2,0,4,0,4 item(price('12'))");
}

TEST(ManageVariables, NegativeAnswersSeeTheDocumentLeftBefore) {
  // The same answer twice: the second finds no content for X any more.
  const std::vector<index::NodePos> as{answer(2, 3, 0), answer(2, 3, 0)};
  ConditionSet c;
  c.matchConditions.push_back({"X", "[0-9]+"});
  c.required = {"X"};
  EXPECT_EQ(dump(manageVariables(as, varX, document(), c, negativePolarity)),
            "1,0,0,0,0 site^1(item^5(price^6('30^7')),item^8(price^9))");
}

TEST(ManageVariables, DeletionAlternativeVariableCountsForItsName) {
  // In the best and all modes the variable reappears as CX under a greater id.
  const std::vector<Variable> vars{{"3", "X"}, {"5", "CX"}};
  const std::vector<index::NodePos> as{{2, 0, 4, 0, 5, E("item^4^5", {E("price^5^6")})}};
  EXPECT_EQ(dump(manageVariables(as, vars, document(), exprCondition({"X"}, "X = 30"), positivePolarity)),
            "2,0,4,0,5 item(price('30'))");
}

TEST(AnswerStep, AnswersOfOneShapeShareTheirPlainCopy) {
  const index::DocumentNodes unread;  // no variables: the document is not read
  const std::vector<Variable> noVariables;
  const ConditionSet none;
  AnswerStep step(noVariables, unread, none);
  auto plain = [&](const Tree& t) { return step.apply({2, 0, 4, 0, 0, t})->node; };
  const Tree first = plain(E("item^2^5", {E("price^3^6"), T("x^4^7")}));
  const Tree second = plain(E("item^2^9", {E("price^3^10"), T("x^4^11")}));
  EXPECT_EQ(dump(first), "item(price,'x')");
  EXPECT_EQ(first.identity(), second.identity());
  // A label, a kind or a son apart is another copy.
  const std::vector<Tree> others{
      E("items^2^5", {E("price^3^6"), T("x^4^7")}),
      E("item^2^5", {T("price^3^6"), T("x^4^7")}),
      E("item^2^5", {E("price^3^6"), E("x^4^7")}),
      E("item^2^5", {E("price^3^6")}),
      E("item^2^5", {T("x^4^7"), E("price^3^6")}),
      E("item^2^5", {E("price^3^6", {T("x^4^7")})}),
  };
  const std::vector<std::string> shown{"items(price,'x')", "item('price','x')", "item(price,x)",
                                       "item(price)",      "item('x',price)",   "item(price('x'))"};
  for (std::size_t i = 0; i < others.size(); ++i) {
    const Tree copy = plain(others[i]);
    EXPECT_EQ(dump(copy), shown[i]);
    EXPECT_NE(copy.identity(), first.identity()) << shown[i];
  }
}

}  // namespace
}  // namespace vorn::query
