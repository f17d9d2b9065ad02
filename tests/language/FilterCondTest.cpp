// Tests of the condition splitting.
#include <gtest/gtest.h>

#include <string>

#include "language/Filter.hpp"
#include "platform/FatalError.hpp"

namespace vorn::language {
namespace {

using query::ConditionSet;
using query::ExprCondition;
using query::MatchCondition;
using Names = std::vector<std::string>;

}  // namespace
}  // namespace vorn::language

namespace vorn::query {
// Readable failure output.
void PrintTo(const ConditionSet& c, std::ostream* os) {
  *os << "{match:";
  // Found by argument-dependent lookup in vorn::query, this printer lets a failed comparison of
  // ConditionSet values show each match pair, the expression names and the required list.
  for (const auto& m : c.matchConditions) *os << " (" << m.variable << "|" << m.pattern << ")";
  *os << "; expr:";
  for (const auto& e : c.exprConditions) *os << " (" << ::testing::PrintToString(e.names) << "|" << e.text << ")";
  *os << "; required: " << ::testing::PrintToString(c.required) << "}";
}
}  // namespace vorn::query

namespace vorn::language {
namespace {

// Wraps each condition text in a text node under a conditions element, the shape parseCond
// accepts; with no texts the element has no children and the result is an empty ConditionSet.
ConditionSet split(const std::vector<std::string>& texts) {
  std::vector<xml::Tree> kids;
  for (const std::string& t : texts) kids.push_back(xml::txTree(t));
  return parseCond(xml::elTree("conditions", kids));
}

TEST(ConditionSplitting, WorkedExamples) {
  struct Case {
    std::vector<std::string> conditions;
    ConditionSet expected;
  };
  // The expected sets show the split. Match conditions come out in reverse order of the texts. An
  // expression's names are its capital letters in reverse order of appearance: Rome adds R, and
  // Match adds M because only lower-case match counts. A leading blank leaves an empty variable.
  const Case cases[] = {
      {{"X match ab.*"}, {{{"X", "ab.*"}}, {}, {"X"}}},
      {{"X < Y"}, {{}, {{{"Y", "X"}, "X < Y"}}, {"Y", "X"}}},
      {{"X = Rome"}, {{}, {{{"R", "X"}, "X = Rome"}}, {"R", "X"}}},
      {{"X * X > 9"}, {{}, {{{"X", "X"}, "X * X > 9"}}, {"X"}}},
      {{"X match a.*", "Y match b"}, {{{"Y", "b"}, {"X", "a.*"}}, {}, {"X", "Y"}}},
      {{"X match ab.*", "Y < X", "Z = Y"},
       {{{"X", "ab.*"}}, {{{"Y", "Z"}, "Z = Y"}, {{"X", "Y"}, "Y < X"}}, {"X", "Y", "Z"}}},
      {{""}, {{}, {{{}, ""}}, {}}},
      {{"X Match a"}, {{}, {{{"M", "X"}, "X Match a"}}, {"M", "X"}}},
      {{"X match a", "X match b"}, {{{"X", "b"}, {"X", "a"}}, {}, {"X"}}},
      {{" X match a"}, {{{"", "a"}}, {}, {""}}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.conditions), c.expected) << ::testing::PrintToString(c.conditions);
  EXPECT_EQ(parseCond(xml::txTree("conditions")), ConditionSet{});
}

TEST(ConditionSplitting, ParseLabel) {
  struct Case {
    std::string text;
    LabelParts parts;
  };
  // Any text containing match gives R, even Rematch. The variable ends at the first blank or at
  // match. The pattern is what follows the first match, with leading blanks dropped but tabs kept.
  // Other texts give N, their capitals reversed, and the whole text.
  const Case cases[] = {
      {"X match ab.*", {"R", {"X"}, "ab.*"}},
      {"X   match   a b ", {"R", {"X"}, "a b "}},
      {"Xmatch abc", {"R", {"X"}, "abc"}},
      {"X matchabc", {"R", {"X"}, "abc"}},
      {"X Y match a", {"R", {"X"}, "a"}},
      {" X match a", {"R", {""}, "a"}},
      {"X match", {"R", {"X"}, ""}},
      {"X match Y", {"R", {"X"}, "Y"}},
      {"X = Rematch", {"R", {"X"}, ""}},
      {"X match a match b", {"R", {"X"}, "a match b"}},
      {"Xy match a", {"R", {"Xy"}, "a"}},
      {"X\tmatch a", {"R", {"X\t"}, "a"}},
      {"X match\ta", {"R", {"X"}, "\ta"}},
      {"A + B >= C", {"N", {"C", "B", "A"}, "A + B >= C"}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLabel(c.text), c.parts) << c.text;
}

TEST(ConditionSplitting, Helpers) {
  // searchVars puts the capitals it finds, last one first, before the given list and skips
  // non-ASCII bytes; addDistinctVars appends only names not yet present, in order of first
  // appearance.
  EXPECT_EQ(searchVars("aXbY", {"Q"}), (Names{"Y", "X", "Q"}));
  EXPECT_EQ(searchVars("", {"Q"}), (Names{"Q"}));
  EXPECT_EQ(searchVars("\xC3\x89X", {}), (Names{"X"}));
  EXPECT_EQ(addDistinctVars({"B", "A", "B", "C"}, {"A"}), (Names{"A", "B", "C"}));
  EXPECT_EQ(addDistinctVars({}, {"A"}), (Names{"A"}));
}

TEST(ConditionSplitting, OtherShapesFail) {
  auto report = [](const xml::Tree& t) -> std::string {
    try {
      parseCond(t);
    } catch (const FatalError& e) {
      return e.report();
    }
    return "no failure";
  };
  // There are two fixed messages. A root other than an element named conditions without attributes
  // fails in parseCond. A child that is not a text node without children fails in parseCondAux.
  const std::string cond = "./Filter:(50,0)-(51,74): Non-exhaustive patterns in function parseCond";
  const std::string aux = "./Filter:(53,0)-(58,31): Non-exhaustive patterns in function parseCondAux";
  EXPECT_EQ(report(xml::txTree("other")), cond);
  EXPECT_EQ(report(xml::Tree(xml::TXNode{"conditions"}, {xml::txTree("x")})), cond);
  EXPECT_EQ(report(xml::elTree("cond")), cond);
  EXPECT_EQ(report(xml::elTree("conditions", {}, {{"a", "b"}})), cond);
  EXPECT_EQ(report(xml::Tree(xml::RTNode{})), cond);
  EXPECT_EQ(report(xml::elTree("conditions", {xml::txTree("X < 1"), xml::elTree("x")})), aux);
  EXPECT_EQ(report(xml::elTree("conditions", {xml::Tree(xml::TXNode{"a"}, {xml::txTree("b")})})), aux);
}

}  // namespace
}  // namespace vorn::language
