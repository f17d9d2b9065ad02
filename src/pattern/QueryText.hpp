// The query record that "Save Query" appends and "Execute Query" runs, and
// the two text helpers it needs.
//
//   composeQuery("Embeddings", "", 0, "a(b())", "", "docs/a.xml", "", "P")
//     -> "\nfilterOneBest a(b()) in file 'docs/a.xml' (P)"
#pragma once

#include <string>
#include <string_view>

namespace vorn::pattern {

// The filter keyword of a row of the "Query type" list: 0 "filterOneBest",
// 1 "filterAllBest", 2 "filterBestExact", 3 "filterAllExact"; the empty
// text for any other index (the record then does not parse).
std::string getFiltType(int filterIndex);

// The query record: "\n", an optional count wrapper ("count (" or
// "count <cost> (" unless the result type is exactly "Embeddings"), the
// keyword, the pattern, " in ", the source ("file '<path>' " or
// "(<nested>) "), the conditions ("where <conditions> " when given) and
// "(<filter type>)". Nothing is trimmed, escaped or checked.
std::string composeQuery(const std::string& resultType, const std::string& cost, int filterIndex,
                         const std::string& pattern, const std::string& nested, const std::string& xmlPath,
                         const std::string& conditions, const std::string& filterType);

// The text without its blanks, tabs and line feeds, except inside quoted
// texts (from an apostrophe to the next), which keep them.
std::string deleteBlanc(std::string_view text);

// The text with every backslash doubled.
std::string modifyFileName(std::string_view text);

}  // namespace vorn::pattern
