// The embedding evaluator: finds the approximate embeddings of a numbered
// pattern in an indexed document, with their costs, and the record and label
// helpers around it.
//
// Answer label: document label ("item", "@id" or a text), "^", query node
// id, "^", decimal preorder number; nothing escaped ("item^4^12").
//
// Every answer a node gives is anchored at a candidate of the node's parent
// query node: its pre, level, last and renCost are that candidate's, its cost
// the cost of the node's subtree below it, its tree the candidate's answer
// tree. Answer lists ascend by anchor.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <vector>

#include "index/MyParser.hpp"
#include "query/BigCount.hpp"
#include "query/Compute.hpp"
#include "query/ExtendQuery.hpp"
#include "query/SearchMode.hpp"
#include "xml/XML.hpp"

namespace vorn::query {

// The cost that stands for "no match possible"; as a deletion cost it forbids
// deleting the child.
inline constexpr int infinito = index::infinito;
// Taken off once from the level difference of a parent and the child found
// below it: each skipped document level costs 2.
inline constexpr int inscost = 2;

// ---- Answer records and labels -------------------------------------------

// The list with every record's renaming cost replaced by renCost.
AnswerList setRenCost(int renCost, const AnswerList& list);

// The records (renaming cost 2) of the first synonym of the list that has
// records under getRef(index, synonym, "N"); empty when none has. The cost
// component of the pairs is not read.
AnswerList getPosOfSyn(const index::IndexEL& index,
                       const std::vector<std::pair<std::string, std::int32_t>>& synonyms);

// The records of one parent candidate over its child trees: each
// (pre, level, last, renCost, cost, label^id^pre over one child tree).
// Branch 0: one per tree; n >= 1: the n-th tree only; negative: the last.
// Fewer trees than a positive branch asks is a FatalError::unhandled; no tree
// gives no record for a negative branch as for branch 0.
AnswerList buildPos(int pre, int level, int last, int renCost, int cost, std::string_view label,
                    const std::string& queryId, int branch, const std::vector<xml::Tree>& trees);

// A pattern label split at its first "[": (name, 0, "") without "[", else
// (name, 1, text between "[" and the final "]"). A label with "[" that does
// not end in "]" is a FatalError::unhandled.
struct LabelName {
  std::string name;    // text before the first "["
  int flag = 0;        // 1 when the label holds "["
  std::string branch;  // the bracketed branch text
};
LabelName getLabelName(std::string_view label);

// The tree with "^" and the suffix appended to its root label. The root must
// be an element without attributes (children kept) or a text leaf; anything
// else is a FatalError::unhandled.
xml::Tree setLabel(const xml::Tree& tree, std::string_view suffix);

// The record with its tree relabelled to label^queryId^pre.
NodePos addPre(std::string_view queryId, const NodePos& record);

// ---- Parent/child join ---------------------------------------------------

// The answers of a parent query node at its candidates. For each candidate p
// (ascending anchors, distinct), from the child answers strictly after p and
// up to last(p): best = least cost + level (strict comparisons from
// infinito; in mode "all" every answer at that least value is kept, in any
// other mode only the first), d = best - level(p) - insCost. No answer and
// delCost == infinito: p is dropped. d > delCost: one record of cost delCost
// whose tree is p's node relabelled parentId^pre. Else buildPos with cost d
// over the kept trees; a positive branch larger than the kept count throws
// "Attention: the <n>th son of the tag specified couldn't be found".
// The result ascends by candidate anchor; childAnswers must ascend by anchor.
AnswerList join_path(const AnswerList& candidates, const AnswerList& childAnswers,
                     const std::string& parentId, int insCost, int delCost,
                     const index::Mapping& mapping, int branch, SearchMode mode);

// ---- Attribute restoration -------------------------------------------------

// The "@name" children (attribute-free elements with exactly one text child)
// of every element become its attributes, in child order; everything else
// stays. The root itself never becomes an attribute. An element with
// attributes, a text with children or another label is a FatalError::unhandled.
xml::Tree adjust_attributes(const xml::Tree& tree);
// adjust_attributes over many trees whose roots share their children (the
// members of combined answers, each met in many pairings): the children of
// an "and", "or" or "xor" root are restored once each, however many roots
// hold them. Gives what adjust_attributes gives.
class SharedAttributeRestorer {
 public:
  xml::Tree restore(const xml::Tree& tree);

 private:
  std::unordered_map<const void*, xml::Tree> done_;
};
// (restored attributes of these children, the other children restored).
std::pair<xml::Attributes, std::vector<xml::Tree>> aux2(const std::vector<xml::Tree>& children);
// The text of a text leaf; anything else is a FatalError::unhandled.
std::string extract_text(const xml::Tree& tree);
// Debug printer: cost, position and the restored tree's text form.
void view(const NodePos& record, std::ostream& out);
void view(const NodePos& record);

// ---- Candidate lookup, search types and branch information ---------------

// Candidates of a label: "E" the exact list; "N" exact and synonym records
// (getRef "N"), or when that is empty the records of the label's first
// synonym that has any (renaming cost 2).
AnswerList getPresences(const index::Index& index, std::string_view label,
                        SearchType searchType);

// (search type of the node, marks still ahead): a mark with the node's id
// toggles the type and is used up; marks of smaller ids are dropped.
std::pair<SearchType, SearchTypes> searchType(std::string_view nodeId, SearchType type,
                                              const SearchTypes& marks);

// (name, branch number): 0 without brackets, -1 for "last", else the number.
// Empty or zero branch information throws
// "Attention: inconsistent branch information found".
std::pair<std::string, int> getInfofromLabel(std::string_view label);
// "last" -> -1, "" -> the inconsistent-branch error, else the decimal number
// (a non-number is a FatalError).
int getNumber(std::string_view branch);

// Each record's renaming cost added to its cost (renCost kept).
AnswerList add_rencost(const AnswerList& list);
// Each record's cost raised by cost (the list unchanged for 0).
AnswerList add_delcost(const AnswerList& list, int cost);

// ---- Query evaluation ------------------------------------------------------

// The answers of a numbered pattern, anchored at the root's candidates, in
// ascending candidate order (several answers of one candidate in the order of
// its son's tied matches).
//   query            numbered pattern (labels are query node ids)
//   queryMapping     id -> pattern label
//   sumDelCost       id -> summed deletion cost (absent: 0)
//   parentCandidates must be empty (anything else is a FatalError::unhandled)
//   rootId           the root's id as decimal text
//   delCost          leaf deletion cost: delcost (5) or infinito
//   marks            search-type marks, ascending by id
//   mode             All or Best
//   type             the run's search type
// Fixed-message errors: "Attention: the branch information couldn't be applied
// to the query root", "Attention: inconsistent branch information found",
// "Attention: the <n>th son of the tag specified couldn't be found". A node
// whose parent has no candidate is never examined; the son of an "and" node
// whose accumulated answers are already empty is never evaluated; the n-th son
// error fires only for candidates whose answers are demanded.
AnswerList evaluateQuery(const xml::Tree& query, const QueryMapping& queryMapping,
                         const SumDelCost& sumDelCost, const AnswerList& parentCandidates,
                         const std::string& rootId, const index::IndexEL& elementIndex,
                         const index::IndexTX& textIndex, const index::Mapping& documentMapping,
                         int delCost, const SearchTypes& marks, SearchMode mode,
                         SearchType type);

// The same over an extension's flat pattern, which holds its own labels
// and deletion costs.
AnswerList evaluateQuery(const FlatPattern& query, const AnswerList& parentCandidates,
                         const std::string& rootId, const index::IndexEL& elementIndex,
                         const index::IndexTX& textIndex, const index::Mapping& documentMapping,
                         int delCost, const SearchTypes& marks, SearchMode mode,
                         SearchType type);

// How many answers there are of each cost; empty when there is none.
using CostCounts = std::map<std::int64_t, BigCount>;

// The answers of evaluateQuery counted, not listed: whether there is any,
// how many cost at most `threshold` (all of them when it is negative), and
// how many there are of each cost.
// Answers that differ only in their trees are counted together, never
// built, so a group's ways of pairing its sons' answers cost their count's
// digits, not their number. The same failures at the same points.
struct AnswerCount {
  bool any = false;  // evaluateQuery gives at least one answer
  BigCount count;    // the answers of cost at most the threshold
  CostCounts byCost;  // every answer, by cost
};
AnswerCount countQuery(const xml::Tree& query, const QueryMapping& queryMapping, const SumDelCost& sumDelCost,
                       const AnswerList& parentCandidates, const std::string& rootId,
                       const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                       const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                       SearchMode mode, SearchType type, int threshold);
AnswerCount countQuery(const FlatPattern& query, const AnswerList& parentCandidates, const std::string& rootId,
                       const index::IndexEL& elementIndex, const index::IndexTX& textIndex,
                       const index::Mapping& documentMapping, int delCost, const SearchTypes& marks,
                       SearchMode mode, SearchType type, int threshold);

// Whether a join, since the last clear, left a parent candidate out because
// the cost of what lay below it reached infinito: the answers of documents
// nested deeper than about 500 levels. Set by any run in the process; the
// console program clears it before its run and reports it after.
bool costLimitReached();
void clearCostLimitReached();

}  // namespace vorn::query
