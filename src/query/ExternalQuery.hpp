// The evaluation driver: one query over one document text, end to end, to
// its result tree; the dispatch on the pattern's root, the folds of the
// members of an "and", "or" or "xor" root, and the result tree builders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "index/MyParser.hpp"
#include "platform/Lazy.hpp"
#include "query/BigCount.hpp"
#include "query/Compute.hpp"
#include "query/Conditions.hpp"
#include "query/Embedding.hpp"
#include "query/ExtendQuery.hpp"
#include "query/Pairings.hpp"
#include "query/SearchMode.hpp"
#include "query/Variables.hpp"
#include "xml/XML.hpp"

namespace vorn::query {

// Runs one query and gives its result tree:
// - "Empty Result" (no children) when there is no answer, also for a count;
// - "0000" with the attribute "Embedding Num" for a count;
// - "0000" over the remaining document for a negative filter ("empty text"
//   when nothing remains);
// - "0000" over the answer trees otherwise, each preceded at nesting level 1
//   in the modes "best" and "all" by "Query Rank" with the attribute "rank".
//
// searchMode      "best", "all", "bestEx" or "allEx"
// searchType      "E" (exact tag) or "N" (tag or synonym)
// documentText    the whole text of the document to search
// conditions      the query's conditions
// filterType      "P" (positive) or "N" (negative); anything else is fatal
//                 before any other work
// The texts are read once, here (a positive filter's mode and type before
// the document is parsed; another text is fatal); the engine is given
// their SearchMode, SearchType and FilterType.
// nestingLevel    1 for a query run by the user, 0 for a query whose result
//                 becomes another query's document
// pattern         the pattern tree as the query parser gives it
// countThreshold  -1: the answers; -2: count all; >= 0: count the answers of
//                 cost at most this
//
// Errors of the run are vorn::FatalError. A bad filter type is reported
// before anything else, a bad pattern root before the document is parsed;
// conditions are evaluated only for answers that exist; a count on a
// negative filter never parses the document and is always 1.
xml::Tree evalExternalQuery(const std::string& searchMode, const std::string& searchType,
                            const std::string& documentText, const ConditionSet& conditions,
                            const std::string& filterType, int nestingLevel,
                            const xml::Tree& pattern, int countThreshold);
// The same run; the document text is taken over and its blanks removed in
// place, so a large document is held once, not twice.
xml::Tree evalExternalQuery(const std::string& searchMode, const std::string& searchType,
                            std::string&& documentText, const ConditionSet& conditions,
                            const std::string& filterType, int nestingLevel,
                            const xml::Tree& pattern, int countThreshold);

class RemainingDocument;
// What a run gives for writing out: its result tree, or, for a negative
// filter that leaves a document, that document unbuilt (its result tree is
// then "0000" over remaining->build()), or, for a positive filter's list of
// two items or more, its records unbuilt (the result tree is then "0000"
// over exctractTree(code, *records)), or, for the pairings of a root
// "and" or "or" in "all" mode, those answers unformed (the result tree is
// then "0000" over exctractTree(code, the answers paired->forEach gives)).
// `tree` is left empty in these.
struct QueryOutcome {
  xml::Tree tree;
  std::shared_ptr<const RemainingDocument> remaining{};
  std::shared_ptr<const AnswerList> records{};
  int code = 0;
  std::shared_ptr<const PairedAnswers> paired{};
};
// The run of evalExternalQuery, failing at the same points, except that a
// negative filter's remaining document is checked, not built.
QueryOutcome evalExternalQueryOutcome(const std::string& searchMode, const std::string& searchType,
                                      std::string&& documentText, const ConditionSet& conditions,
                                      const std::string& filterType, int nestingLevel,
                                      const xml::Tree& pattern, int countThreshold);

// ---- Sub-queries -------------------------------------------------------

// The result of evaluating a pattern or a member of a pattern root. Each
// part is computed on first use: a member whose answers nobody needs is
// never evaluated, and one whose last id nobody needs is never numbered.
struct SubQueryResult {
  std::shared_ptr<const Lazy<AnswerList>> answers;  // as evaluateQuery gives them
  std::shared_ptr<const Lazy<VarList>> variables;   // (id, name), ascending by id
  std::shared_ptr<const Lazy<int>> lastId;          // last id the numbering used
  // For a root split into members, the same answers, as pairings where they
  // are pairings (answers then forms them all); null otherwise.
  std::shared_ptr<const Lazy<RootAnswers>> rootAnswers{};
  // For a pattern that is one sub-query: its answers counted without being
  // listed (cost at most the threshold, all when it is negative), failing
  // as evaluating them would; empty otherwise.
  std::function<AnswerCount(int threshold)> counted{};
  // Its answers counted by cost without being listed, failing as listing
  // them would; none when a sub-query with variables is met (the answers
  // must then be listed; nothing after it has been evaluated). Empty when
  // the answers cannot be counted so.
  std::function<std::optional<CostCounts>()> costs{};

  const AnswerList& getAnswers() const { return answers->get(); }
  const VarList& getVariables() const { return variables->get(); }
  int getLastId() const { return lastId->get(); }
};

// Evaluates a member from its first id.
using MemberEvaluator = std::function<SubQueryResult(int firstId, const xml::Tree& member)>;

// One pattern as one sub-query. The mode picks the numbering and the
// evaluator's settings: "allEx" and "bestEx" number without deletion
// alternatives and forbid deleting a leaf; "neg" numbers without
// alternatives, deletes leaves at delcost, all mode, exact tags; any other
// mode extends the pattern and passes its own mode and search type on.
// The data tree is not read (it may be null).
SubQueryResult evalSimpleQuery(SearchMode searchMode, SearchType searchType,
                               const index::IndexEL& elementIndex,
                               const index::IndexTX& textIndex, const index::Mapping& mapping,
                               const std::shared_ptr<const Lazy<xml::Tree>>& dataTree,
                               int firstId, const xml::Tree& pattern);

// The dispatch on the pattern's root: an attribute-free "and", "or" or "xor"
// element with children is split into members, folded left to right; every
// other element and a text leaf is one sub-query. A text with children or a
// node of another kind is fatal.
SubQueryResult manageExtQuery(SearchMode searchMode, SearchType searchType,
                              const index::IndexEL& elementIndex,
                              const index::IndexTX& textIndex, const index::Mapping& mapping,
                              int firstId, const xml::Tree& pattern);

// Folds further members of an "and" root into the accumulated result.
SubQueryResult manageANDSons(SearchMode searchMode, const MemberEvaluator& evaluator,
                             const SubQueryResult& accumulated,
                             const std::vector<xml::Tree>& members);
// The same for an "or" or "xor" root (op is "or" or "xor").
SubQueryResult manageOrSons(const std::string& op, SearchMode searchMode,
                            const MemberEvaluator& evaluator, const SubQueryResult& accumulated,
                            const std::vector<xml::Tree>& members);

// ---- Variables and conditions ------------------------------------------

// Filter flag 1: the answers (roots marked by adjustRoot) that satisfy the
// variables and conditions, rebuilt. Filter flag 0: exactly one record
// (0, 0, 0, 0, 0, remaining document with plain labels and attributes).
// The data tree is read only when it is needed.
AnswerList mangeVarsAndConds(const std::shared_ptr<const Lazy<xml::Tree>>& dataTree,
                             const ConditionSet& conditions, const AnswerList& answers,
                             const VarList& variables, int filterFlag);

// The same over the document read by preorder number (the run's own path).
AnswerList mangeVarsAndConds(const Lazy<index::DocumentNodes>& document, const ConditionSet& conditions,
                             const AnswerList& answers, const VarList& variables, int filterFlag);

// ---- Answers and the result tree ---------------------------------------

// The root "and", "or" or "xor" of a combined answer becomes "and^1^0",
// "or^1^0" or "xor^1^0"; every other record is returned unchanged.
NodePos adjustRoot(const NodePos& record);
// An answer that a root's members were combined into: an element named
// "and", "or" or "xor".
bool isCombinedAnswer(const xml::Tree& tree);

// The result items of the answers: code 1 a "Query Rank" marker then the
// answer tree, code 0 the answer tree, code 2 the answer tree of each answer
// of cost 0. Answer trees have their attributes restored. Another code is
// fatal at the first answer.
std::vector<xml::Tree> exctractTree(int code, const AnswerList& answers);

// start + the number of records of cost at most threshold.
std::uint64_t countAux(const AnswerList& answers, int threshold, std::uint64_t start);

// Chooses the form of the result tree (empty, count, answers, negative).
xml::Tree buildQueryResult(const AnswerList& records, SearchMode searchMode,
                           int filterFlag, int nestingLevel, int countThreshold);
// The count form ("0000" with "Embedding Num"), or "Empty Result".
xml::Tree countEmbedding(const AnswerList& records, int countThreshold);
// The answer form ("0000" over the items), or "Empty Result".
xml::Tree buildUniqueTree(const AnswerList& records, int code);

}  // namespace vorn::query
