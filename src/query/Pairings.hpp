// The answers of a root "and" or "or" in "all" mode as the pairings of their
// members' answer lists: counted, filtered by the variables and conditions,
// and taken away from the document without forming every pairing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "index/MyParser.hpp"
#include "query/BigCount.hpp"
#include "query/Compute.hpp"
#include "query/Conditions.hpp"
#include "query/DeleteEmb.hpp"
#include "query/ExtendQuery.hpp"
#include "query/Variables.hpp"

namespace vorn::query {

// The answers of a root "and" or "or" in "all" mode when they are the
// pairings of member answer lists: one record per way of taking one record
// of each factor, the first factor outermost (the order of the left fold of
// the members). A pairing's cost is the sum of its records' costs and its
// tree the left fold of buildExternalTree(op, ., .) over their trees, as a
// combined answer record. The factors are shared with the members' results,
// so the pairings are held in the memory of their factors.
struct RootPairings {
  std::string op;                                          // "and" or "or"
  std::vector<std::shared_ptr<const AnswerList>> factors;  // two or more, none empty
  // The pattern node ids of the member factor k comes from: above the first
  // number, up to the second; numbers the member only when asked. Empty
  // when not known (then every factor may bind any variable).
  std::function<std::pair<int, int>(std::size_t k)> idRange;

  // The number of pairings.
  BigCount count() const;
  // Visits every pairing in order, each formed in turn.
  void forEach(const std::function<void(const NodePos&)>& visit) const;
  // The pairing that takes record choice[k] of factor k.
  NodePos pairingAt(const std::vector<std::size_t>& choice) const;
};

// The answers of a pattern root: a list, or pairings.
struct RootAnswers {
  AnswerList list;                               // when pairings is null
  std::shared_ptr<const RootPairings> pairings;  // or the pairings
};

// Every pairing as a record, in order.
AnswerList pairingRecords(const RootPairings& pairings);

// The factors whose choice of record can change what the variables and
// conditions make of a pairing, ascending. The others hold no variable's
// node and carry only their own member's ids, which the binding walk meets
// in id order: swapping their record leaves every binding, and so every
// outcome, as it was.
std::vector<std::size_t> decidingFactors(const RootPairings& pairings, const VarList& variables);

class PairingJudge;

// The answers of a positive run whose pattern answers are pairings, after
// variables and conditions, formed one at a time: the records
// mangeVarsAndConds would give for the pairings with their roots adjusted,
// in order, those exctractTree(code, .) leaves out skipped.
class PairedAnswers {
 public:
  PairedAnswers(std::shared_ptr<const RootPairings> pairings, VarList variables, index::DocumentNodes document,
                ConditionSet conditions, int code);
  PairedAnswers(const PairedAnswers&) = delete;
  PairedAnswers& operator=(const PairedAnswers&) = delete;
  ~PairedAnswers();

  // Visits every kept record in order. Where conditions decide, only the
  // pairings that pass them are formed.
  void forEach(const std::function<void(const NodePos&)>& visit) const;
  // The number of pairings that pass the variables and conditions (cost at
  // most `threshold` when it is not negative), found from the choices of the
  // deciding factors, whatever the code; none when nothing passes.
  std::optional<BigCount> count(int threshold) const;
  int code() const { return code_; }
  // The sons of the records' combined roots are the same trees each time
  // the same member record recurs, for as long as this object lives.
  bool sharesSons() const;
  // Where the sons are shared: one record per record of each factor, its
  // combined root over the sons that record gives every pairing it is in,
  // stepped as the pairings are. Every son of every pairing is a son of one
  // of these.
  void forEachPiece(const std::function<void(const NodePos&)>& visit) const;

  struct Survivors;  // which choices of the deciding factors pass

 private:
  const Survivors& survivors() const;
  BigCount judgedCount(const PairingJudge& judge, int threshold) const;

  std::shared_ptr<const RootPairings> pairings_;
  VarList variables_;
  index::DocumentNodes document_;
  ConditionSet conditions_;
  int code_;
  std::unique_ptr<AnswerStep> step_;
  mutable std::unique_ptr<Survivors> survivors_;
};

// Takes every pairing away from the marks, in order, through `takeOne`
// (which says whether the pairing passed the variables and conditions and
// was taken); the result is that of taking them one by one, but blocks of
// pairings that change nothing are passed over.
void takePairings(const RootPairings& pairings, const VarList& variables, const ConditionSet& conditions,
                  const index::DocumentNodes& document, RemovalMarks& marks,
                  const std::function<bool(const NodePos&)>& takeOne);

}  // namespace vorn::query
