// The evaluation driver: one query over one document text, end to end, to
// its result tree.
#pragma once

#include <string>

#include "xml/XML.hpp"

namespace vorn::query {

// The conditions of a query (match conditions, expression conditions and the
// variables they need), defined with the variable and condition step.
struct ConditionSet;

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
// nestingLevel    1 for a query run by the user, 0 for a query whose result
//                 becomes another query's document
// pattern         the pattern tree as the query parser gives it
// countThreshold  -1: the answers; -2: count all; >= 0: count the answers of
//                 cost at most this
//
// Errors of the run are vorn::FatalError.
xml::Tree evalExternalQuery(const std::string& searchMode, const std::string& searchType,
                            const std::string& documentText, const ConditionSet& conditions,
                            const std::string& filterType, int nestingLevel,
                            const xml::Tree& pattern, int countThreshold);

}  // namespace vorn::query
