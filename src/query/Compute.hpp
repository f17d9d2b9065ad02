// Cost combinators: the folds of the sons of "and", "or" and "xor" pattern
// nodes (per parent candidate, in the search modes "best" and "all"), the
// combinators of the members of a pattern whose root is "and", "or" or
// "xor", and the orderings and run selections they share.
//
// Vocabulary used below:
// - anchor: the preorder number (`pre`) of an answer record; for the answers
//   the parent/child join builds, the parent candidate the answer stands for.
// - anchor group: a record and the records directly after it with its anchor.
// - raised record: a copy whose cost is increased by a given amount.
// - merged record of x and y with c: x's pre, level, last and renCost; cost
//   x + y + c; tree: an element named like x's root, with x's root attributes,
//   holding x's children followed by y's children.
// - combined answer record: (pre 1, level 0, last 0, renCost 0, cost, tree),
//   the only shape the pattern-root combinators give.
//
// Every operation is pure. Every ordering is stable. A broken precondition
// (a tree of the wrong shape where one is merged) is a FatalError::unhandled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/MyParser.hpp"
#include "xml/XML.hpp"

namespace vorn::query {

using index::NodePos;
// An ordered sequence of answer records.
using AnswerList = std::vector<NodePos>;

// ---- Ordering and selection ------------------------------------------------

// True when the cost of a is at most the cost of b.
bool embCostLeq(const NodePos& a, const NodePos& b);

// The first record of least cost in a non-empty list (the first record of
// the stable cost sort).
std::size_t cheapestIndex(const AnswerList& list);

// One bubble pass over a non-empty list with the given pass flag: gives the
// list after the pass and the flag, which becomes 1 when the pass exchanged
// two records of the same anchor. An empty list is a FatalError::unhandled.
std::pair<AnswerList, int> bubbleSortByEmbCost(AnswerList list, int flag);

// Each anchor group in ascending cost, equal costs in input order, groups in
// their places (for lists whose anchors do not decrease, as every caller's
// lists are). For a list out of anchor order the result is what repeated
// bubble passes give.
AnswerList embSort(AnswerList list);

// Stable sort by ascending cost alone: the first record of the result is the
// earliest record of least cost.
AnswerList sortbyEmbcost(AnswerList list);

// The index of the first record at or after `from` whose anchor differs from
// `anchor` (list.size() when there is none).
std::size_t nextPre(int anchor, const AnswerList& list, std::size_t from = 0);
// The same as a list: the rest of `list` from its first record of another
// anchor.
AnswerList nextPreList(int anchor, const AnswerList& list);

// True when the list is not empty and its first record (the one at `from`)
// has the anchor and the cost of `record`.
bool verifyNext(const NodePos& record, const AnswerList& list, std::size_t from = 0);

// The leading run (from `from`) of records of the given anchor and cost,
// raised by `added`. aux3 ends its run at a record of the anchor with a
// greater cost or at a greater anchor; any other record (a smaller anchor, or
// the anchor with a smaller cost) is a FatalError::unhandled.
AnswerList aux3(int anchor, int cost, int added, const AnswerList& list, std::size_t from = 0);
// The same run; ends at the first record that does not match, never fails.
AnswerList extractSameCostandPre(int anchor, int cost, int added, const AnswerList& list,
                                 std::size_t from = 0);
// The leading run (from `from`) of records of the given cost, as combined
// answer records.
AnswerList extractSameCost(int cost, const AnswerList& list, std::size_t from = 0);

// ---- Record builders ----------------------------------------------------

// The record with `added` added to its cost.
NodePos raiseRecord(const NodePos& record, int added);
// The merged record of x and y with c (see above). A tree whose root is not
// an element is a FatalError::unhandled.
NodePos mergeRecord(const NodePos& x, const NodePos& y, int c);
// The same, taking x over: its sons are moved, not copied, when x holds the
// only handle to its tree (a record built by an earlier merge and passed
// along), so folding many sons does not copy the sons gathered so far.
NodePos mergeRecord(NodePos&& x, const NodePos& y, int c);
// Whether mergeRecord takes x and y (both trees have element roots).
bool mergeable(const NodePos& x, const NodePos& y);
// (1, 0, 0, 0, cost, tree).
NodePos combinedRecord(int cost, xml::Tree tree);

// ---- "and" node (left = the fold's accumulator, right = next son) -------

// One record per anchor present in both lists: the merge of the cheapest
// record of each side (the earliest among equal costs). Ascending anchor.
// An empty left list gives the empty list without the right list being read.
// The lists are taken by value: a fold passes its accumulator over.
AnswerList compute_sum_best(AnswerList left, AnswerList right, int sdc);
// The walk of compute_sum_best over two lists already in embSort order.
AnswerList compute_sum_best_aux(AnswerList left, const AnswerList& right, int sdc);
// Every pairing at an anchor, in left-major order (x1y1, x1y2, ..., x2y1...);
// the lists are not sorted. Follows the order of the left list.
AnswerList compute_sum_all(const AnswerList& left, const AnswerList& right, int sdc);
// For one left record: (its merged records, the right list left over for the
// next left record).
std::pair<AnswerList, AnswerList> compute_sum_aux(const NodePos& x, const AnswerList& right,
                                                  int sdc);

// ---- "or" node ------------------------------------------------------------

// One record per anchor of either list, ascending: the cheaper side's first
// record raised by sdc, or on equal costs their merge (cost 2c + sdc).
AnswerList compute_min_best(AnswerList left, AnswerList right, int sdc);
AnswerList compute_min_best_aux(AnswerList left, const AnswerList& right, int sdc);
// Every cheapest answer per anchor: an anchor of one side passes all its
// records raised; at a shared anchor the cheaper side's lowest-cost tie run
// raised, or on equal lowest costs every left-major pairing of the two tie
// runs merged. With one list empty the other passes through raised, in its
// own (unsorted) order.
AnswerList compute_min_all(AnswerList left, AnswerList right, int sdc);
// The merge loop over two lists in embSort order.
AnswerList compute_min_aux(AnswerList left, const AnswerList& right, int sdc);

// ---- "xor" node ------------------------------------------------------------

// Per anchor of either list, ascending: the cheapest record of the side whose
// cheapest is cheaper (ties go to the left list), raised by sdc; never merged.
AnswerList compute_xor_best(const AnswerList& left, const AnswerList& right, int sdc);
AnswerList compute_xor_best_aux(const AnswerList& left, const AnswerList& right, int sdc);
// The same choice of side, giving that side's whole lowest-cost tie run.
AnswerList compute_xor_all(const AnswerList& left, const AnswerList& right, int sdc);
AnswerList compute_xor_all_aux(const AnswerList& left, const AnswerList& right, int sdc);

// ---- Pattern roots (left = the running list, right = next member) ------

// A new root element named op (no attributes) over t1 and t2, splicing in the
// sons of a root named exactly "and", "or" or "xor":
//   both such roots: sons of t1, sons of t2;  only t1: t2, sons of t1;
//   only t2: t1, sons of t2;                  neither: t1, t2.
// A tree that is neither an attribute-free element nor a text leaf is a
// FatalError::unhandled.
xml::Tree buildExternalTree(std::string_view op, const xml::Tree& t1, const xml::Tree& t2);

// The check buildExternalTree makes of each tree: an attribute-free element
// or a text leaf; anything else is a FatalError::unhandled.
void checkExternalTree(const xml::Tree& t);

// The tree of the left fold of buildExternalTree(op, ., .) over the parts
// (at least one; one part is returned as it is), built in one pass: the
// parts of a wide root are joined in time linear in their sons.
xml::Tree buildExternalTreeOf(std::string_view op, const std::vector<const xml::Tree*>& parts);

// Every record of least cost, in input order, as combined records.
AnswerList extTieGroup(const AnswerList& list);

// For each y of ys in order: combined record, cost x + y, tree joined "and".
AnswerList compute_Extsum_aux(const NodePos& x, const AnswerList& ys);
// Every pair, x-major, joined under "and"; empty when either list is empty.
AnswerList compute_ExtSum_all(const AnswerList& xs, const AnswerList& ys);
// At most one record: the earliest cheapest of each side joined under "and".
AnswerList compute_ExtSum_best(const AnswerList& xs, const AnswerList& ys);

// "or" root: at most one record (the cheaper first record, or the join of
// both first records under "or" on equal costs).
AnswerList compute_ExtMin_best(const AnswerList& left, const AnswerList& right);
// "or" root: the cheaper side's tie group, or every left-major join of the two
// tie groups under "or" on equal least costs.
AnswerList compute_ExtMin_all(const AnswerList& left, const AnswerList& right);
// "xor" root: the first record of the cheaper side (left on equal costs).
AnswerList compute_Extxor_best(const AnswerList& left, const AnswerList& right);
// "xor" root: the tie group of the cheaper side (left on equal costs).
AnswerList compute_Extxor_all(const AnswerList& left, const AnswerList& right);

}  // namespace vorn::query
