// Conditions of a query: match conditions (a regular expression that bound
// text must match whole) and expression conditions (a comparison over every
// combination of bound values), applied to the bindings of one answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/Exp.hpp"
#include "query/Variables.hpp"

namespace vorn::query {

// "X match pattern": the bound text of X must match the pattern whole.
struct MatchCondition {
  std::string variable;  // the variable name
  std::string pattern;   // pattern text of the regular-expression text syntax
  friend bool operator==(const MatchCondition&, const MatchCondition&) = default;
};

// An expression condition's text as the evaluator reads it, made on first
// use and kept, so that a run lexes the text once for all its answers.
class PreparedText {
 public:
  const exp::PreparedCondition& get(std::string_view text);

 private:
  std::string text_;
  std::optional<exp::PreparedCondition> prepared_;
};

// A comparison in the expression language with the variables it names.
struct ExprCondition {
  std::vector<std::string> names;  // upper-case letters of the text, reversed, repeats kept
  std::string text;                // the whole condition text
  // The text read once; copies of the condition share it.
  std::shared_ptr<PreparedText> prepared = std::make_shared<PreparedText>();
  friend bool operator==(const ExprCondition& a, const ExprCondition& b) {
    return a.names == b.names && a.text == b.text;
  }
};

// The conditions of a query. Both condition lists hold the conditions in the
// reverse of their order in the query; `required` lists every variable name
// the conditions need, each once. A query without conditions has three empty
// lists. (Built by the query runner; read by manageVariables.)
struct ConditionSet {
  std::vector<MatchCondition> matchConditions;  // applied first, in list order
  std::vector<ExprCondition> exprConditions;    // applied next, in list order
  std::vector<std::string> required;            // required variables
  friend bool operator==(const ConditionSet&, const ConditionSet&) = default;
};

// ---- Condition checking ---------------------------------------------------

// The text extractText gives for a bound tree, where whoever made the tree
// keeps it already (the trees of nested answers share their texts).
struct KnownText {
  std::string_view bytes;       // the text
  std::u32string_view decoded;  // its characters
  bool exact;                   // the characters are written back to `bytes` as they stand
};
// The known text of a bound tree, or nothing (then it is extracted).
using KnownTexts = std::function<std::optional<KnownText>(const Tree&)>;

// All match conditions, then all expression conditions. An empty binding
// list gives the empty list without looking at the conditions.
std::vector<VarBinding> verifyConditions(const std::vector<VarBinding>& bindings,
                                         const std::vector<MatchCondition>& matchConditions,
                                         const std::vector<ExprCondition>& exprConditions,
                                         const KnownTexts& known = {});

std::vector<VarBinding> verifyRegExp(const std::vector<MatchCondition>& conditions,
                                     const std::vector<VarBinding>& bindings, const KnownTexts& known = {});
std::vector<VarBinding> verifyREaux(const MatchCondition& condition,
                                    const std::vector<VarBinding>& bindings, const KnownTexts& known = {});
// The trees whose text passes the pattern; elements become text leaves.
std::vector<Tree> verifyMatch(std::string_view pattern, const std::vector<Tree>& trees,
                              const KnownTexts& known = {});
// Every text leaf below the tree in preorder, each followed by one blank
// (the text before its first "^").
std::string extractText(const Tree& tree);
// True when the first-ranked match of the pattern in the text is the whole
// text. A pattern whose automaton would be too large to search ends the run
// (FatalError) instead of reading as one that does not parse.
bool passesWhole(std::string_view pattern, std::string_view text);

// ---- Expression conditions ------------------------------------------------

// One bound value of a combination.
struct BoundValue {
  std::string name;  // variable name
  std::string id;    // query node id, decimal
  std::string value; // the value the condition sees
  Tree tree;         // the bound tree the value came from
};
using Combination = std::vector<BoundValue>;

std::vector<VarBinding> verifyOtherCond(const std::vector<ExprCondition>& conditions,
                                        const std::vector<VarBinding>& bindings);
std::vector<VarBinding> verifyCondAux(const ExprCondition& condition,
                                      const std::vector<VarBinding>& bindings);

// The bindings taken out for the names (each distinct name once, first
// binding of that name), and the others in their order. A name with no
// binding throws FatalError("Attention: variable <name>doesn't exists.").
std::pair<std::vector<VarBinding>, std::vector<VarBinding>> extractVars(
    const std::vector<std::string>& names, const std::vector<VarBinding>& bindings);

// Every combination of one value per binding, first binding varying slowest.
std::vector<Combination> organizeAssoc(const std::vector<VarBinding>& bindings);
std::vector<Combination> buildSingleElem(const VarBinding& binding);
std::vector<Combination> buildCouples(const std::vector<Combination>& left,
                                      const std::vector<Combination>& right);
// The value a bound tree stands for: a text leaf's text, a childless
// element's name (both before the first "^"); an element with children
// stands for its text as match conditions see it.
std::string getLabel(const Tree& tree);

// True when the condition holds with each bound value bound to its name.
// verifyCondAux does not go through these: it decides each combination of
// distinct values once, in the order of their first appearance, and keeps
// only the survivors, in combination order (first variable slowest).
bool evalAssoc(const Combination& combination, std::string_view text);
std::vector<Combination> evalCond(const std::vector<Combination>& combinations,
                                  std::string_view text);
// One binding per variable position, holding the surviving values.
std::vector<VarBinding> reOrganize(const std::vector<Combination>& survivors);

}  // namespace vorn::query
