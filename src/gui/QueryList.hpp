// The list form of a query file: one item per line, and the query text that
// an item stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::gui {

// The items of a query file's text, in line order: "Query: " and the line for
// every line that a line feed ends, then one item for the rest of the text,
// "Empty File" when that rest is empty. Only the line feed ends a line; a
// carriage return stays in its item. The caller appends the items after its
// list's own.
std::vector<std::string> extractQueryfromFile(std::string_view text);

// The query text of an item: the item without its first 7 characters ("ile"
// for "Empty File", the empty text for "Query: "), the empty text for a
// shorter item.
std::string queryOfItem(std::string_view item);

}  // namespace vorn::gui
