// Variables of a query: binding pattern variables to document content,
// putting the bindings in query-node order, grafting them into answers, and
// the per-answer driver `manageVariables` that applies variables and
// conditions to the answers of one query.
//
// Conventions of the labels read here: a data-tree label is "name^pre", an
// answer label "name^id^pre", a bound tree of a negative filter carries
// "name^0^pre". Ids and preorder numbers are decimal texts compared as
// integers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/MyParser.hpp"
#include "xml/XML.hpp"

namespace vorn::query {

using xml::Tree;

// A pattern variable bound to document content, for one answer.
struct VarBinding {
  std::string name;         // variable name as varName gives it ("X")
  std::string id;           // query node id of the variable's pattern node, decimal
  std::vector<Tree> trees;  // the bound trees, never empty when made by findVars
  friend bool operator==(const VarBinding&, const VarBinding&) = default;
};

// A binding without its name: content to graft at, or remove below, the
// answer node that matched the query node `id`.
struct Association {
  std::string id;           // query node id, decimal
  std::vector<Tree> trees;  // content bound to that node
  friend bool operator==(const Association&, const Association&) = default;
};

// One query variable: (query node id as decimal text, variable name).
using Variable = std::pair<std::string, std::string>;

// The conditions of a query; defined in query/Conditions.hpp (include it to
// build one).
struct ConditionSet;

// Filter polarity: 1 for a positive filter ("P"), 0 for a negative one ("N").
inline constexpr int positivePolarity = 1;
inline constexpr int negativePolarity = 0;

// ---- Driver ---------------------------------------------------------------

// Applies the variables and conditions of one query to its answers.
//   answers:   the answers, roots already marked ("and^1^0", ...);
//   variables: (id, name) pairs ascending by id;
//   document:  the numbered data tree;
//   polarity:  1 positive, 0 negative.
// Positive: one record per surviving answer, its first five fields copied,
// its tree rebuilt with plain labels and bound content grafted in.
// Negative: exactly one record {1, 0, 0, 0, 0, remaining document} whose
// tree still carries data-tree labels.
// Throws FatalError for a missing expression-condition variable, "Parse
// error", "no var" and unreadable numbers, as the condition checks report.
std::vector<index::NodePos> manageVariables(const std::vector<index::NodePos>& answers,
                                            const std::vector<Variable>& variables,
                                            const Tree& document, const ConditionSet& conditions,
                                            int polarity);

// The same over a document read by preorder number, without a data tree.
// Negative: its record's tree has plain labels (first components), as
// buildNewEmbedd would give them.
std::vector<index::NodePos> manageVariables(const std::vector<index::NodePos>& answers,
                                            const std::vector<Variable>& variables,
                                            const index::DocumentNodes& document,
                                            const ConditionSet& conditions, int polarity);

// What a negative filter leaves of a document read by preorder number: the
// tree of the negative record above with its attributes restored
// (adjust_attributes), built in one walk.
Tree remainingDocument(const std::vector<index::NodePos>& answers, const std::vector<Variable>& variables,
                       const index::DocumentNodes& document, const ConditionSet& conditions);

class RemovalMarks;
class PlainCopies;
class SharedSubtrees;

// The negative filter's step for one answer (root already marked), on the
// nodes `marks` still has: the answer is taken away with the content bound
// to its variables when its bindings pass the conditions. Without variables
// it is taken away as it is (the caller knows the conditions to be none).
// Whether the answer was taken (its bindings passed).
bool takeAway(RemovalMarks& marks, const index::DocumentNodes& document, const std::vector<Variable>& variables,
              const ConditionSet& conditions, const index::NodePos& answer);

// Answers given one at a time: the source calls its argument with each
// answer in order.
using AnswerSource = std::function<void(const std::function<void(const index::NodePos&)>&)>;

// The positive step of manageVariables over a document read by preorder
// number, one answer at a time: the surviving answer rebuilt, or nothing.
// Answers are independent of each other in this step, so a long sequence of
// answers can be stepped through without being held.
class AnswerStep {
 public:
  AnswerStep(const std::vector<Variable>& variables, const index::DocumentNodes& document,
             const ConditionSet& conditions);
  AnswerStep(const AnswerStep&) = delete;
  AnswerStep& operator=(const AnswerStep&) = delete;
  ~AnswerStep();

  // The answer (root already marked) rebuilt, or nothing when it does not survive.
  std::optional<index::NodePos> apply(const index::NodePos& answer);
  // No answer survives: the conditions name variables and there are none.
  bool rejectsAll() const;
  // Every answer survives and no condition is evaluated (there are none).
  bool decidesAlone() const;
  // The sons of rebuilt combined answers are the same trees from one answer
  // to the next (each member copied once), as long as this step lives.
  bool sharesSons() const { return variables_.empty(); }

 private:
  const std::vector<Variable>& variables_;
  const index::DocumentNodes& document_;
  const ConditionSet& conditions_;
  bool noConditions_;
  // member identity -> (the member, kept alive so the identity stays its own; its plain copy)
  std::unordered_map<const void*, std::pair<Tree, Tree>> copied_;
  // Equal plain copies made once (answers of one shape share their copy).
  std::unique_ptr<PlainCopies> plain_;
  // Bound document subtrees, each large one copied once for all answers.
  std::unique_ptr<SharedSubtrees> subtrees_;
};

// The same document kept as marks on the document until it is built, whole
// or one subtree at a time, or read node by node for writing it out without
// building it. Node numbers are the document's preorder numbers.
class RemainingDocument {
 public:
  // Runs the negative filter (the same failures as remainingDocument).
  RemainingDocument(const std::vector<index::NodePos>& answers, const std::vector<Variable>& variables,
                    index::DocumentNodes document, const ConditionSet& conditions);
  // The same over answers given one at a time, each taken away in turn.
  RemainingDocument(const AnswerSource& answers, const std::vector<Variable>& variables,
                    index::DocumentNodes document, const ConditionSet& conditions);
  // The same where `remove` takes the answers away from the marks, as
  // takeAway of each answer in turn would.
  using Removal = std::function<void(RemovalMarks&)>;
  RemainingDocument(const Removal& remove, index::DocumentNodes document);
  RemainingDocument(const RemainingDocument&) = delete;
  RemainingDocument& operator=(const RemainingDocument&) = delete;
  ~RemainingDocument();

  // The tree remainingDocument gives.
  Tree build() const;
  // False when that tree is a placeholder ("empty", "empty text").
  bool whole() const;
  // Fails as build() would, without building anything.
  void check() const;

  // For a whole document, from node 1 down: the subtree at a node that
  // build() keeps as an element or text of its own (not folded into its
  // parent's attributes), built as build() builds it.
  Tree build(std::int32_t p) const;
  // That node as an element with its attributes (plain name).
  xml::ELNode element(std::int32_t p) const;
  // Its children in the tree: the present ones not folded into attributes.
  std::vector<std::int32_t> kids(std::int32_t p) const;
  // It is an element whose children are neither none nor one text.
  bool opens(std::int32_t p) const;
  // The last number inside its subtree.
  std::int32_t last(std::int32_t p) const;

 private:
  bool folds(std::int32_t q) const;

  index::DocumentNodes document_;
  std::unique_ptr<RemovalMarks> marks_;
};

// ---- Binding collection ---------------------------------------------------

// The bindings made while walking one answer tree, and the variables that
// the walk neither bound nor dropped.
struct FoundVars {
  std::vector<VarBinding> bindings;  // in walk order
  std::vector<Variable> leftover;    // variables not yet met
};
FoundVars findVars(const Tree& document, int polarity, const std::vector<Variable>& variables,
                   const Tree& answer);

// The same over a document read by preorder number, from the nodes `marks`
// (when given) still has: the content of a node is its children there. With
// `shared` (positive, without marks), large bound subtrees are the copies it
// keeps, one per document node for all answers.
class RemovalMarks;
FoundVars findVars(const index::DocumentNodes& document, const RemovalMarks* marks, int polarity,
                   const std::vector<Variable>& variables, const Tree& answer,
                   SharedSubtrees* shared = nullptr);

// A variable's binding name: a one-character name as it is, a longer one
// without its first character ("CX" -> "X").
std::string varName(const Variable& variable);

// Plain (resp. marked) copies of the document sons that no answer son matched.
std::vector<Tree> calcAssociations(const std::vector<Tree>& documentSons,
                                   const std::vector<Tree>& answerSons);
std::vector<Tree> calcAssocForNegativeQueries(const std::vector<Tree>& documentSons,
                                              const std::vector<Tree>& answerSons);

// ---- Ordering and checks --------------------------------------------------

// Ascending by id (read as integers); of bindings with equal ids only the
// first in the input survives.
std::vector<VarBinding> orderAssoc(const std::vector<VarBinding>& bindings);
// True when some required variable has no binding (isNotVarInAssoc).
bool verifyAllAssoc(const std::vector<std::string>& required,
                    const std::vector<VarBinding>& bindings);
// True when no binding stands for the name (its own name, or a two-character
// name ending in it).
bool isNotVarInAssoc(std::string_view name, const std::vector<VarBinding>& bindings);
// Bindings without their names, same number and order.
std::vector<Association> clear(const std::vector<VarBinding>& bindings);
// True when a's id is smaller than b's, as integers.
bool ltAss(const VarBinding& a, const VarBinding& b);
// Debug text of one association: "assoc:\n<id>\n<first tree>\n\n".
std::string viewAssoc(const Association& association);

// The children of the element numbered `number` in a numbered document tree;
// empty when no element has that number.
std::vector<Tree> findSons(const Tree& tree, std::int64_t number);
std::vector<Tree> findSonsAux(const std::vector<Tree>& trees, std::int64_t number);

// Marks a data-tree label as bound content of a negative filter: the first
// "^" becomes "^0^" ("b^7" -> "b^0^7"); a text without "^" is unchanged.
std::string addS(std::string_view label);
// addS on every label of a tree.
Tree addDelim(const Tree& tree);

// ---- Answer rebuilding ----------------------------------------------------

// Cuts every label to its first component and grafts each association's
// trees before the children of the node that matched its query node.
// Returns the tree and the associations neither consumed nor dropped.
std::pair<Tree, std::vector<Association>> buildNewEmbedd(const std::vector<Association>& associations,
                                                         const Tree& tree);

}  // namespace vorn::query
