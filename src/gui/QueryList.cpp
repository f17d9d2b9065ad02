// Query-file listing. Tests: tests/gui/QueryListTest.cpp
#include "gui/QueryList.hpp"

#include "platform/Text.hpp"

namespace vorn::gui {

std::vector<std::string> extractQueryfromFile(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // Each line feed closes one item. For example, "a\nb" gives "Query: a" and then "Query: b", and
  // "a\n" gives "Query: a" and then "Empty File".
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
    items.push_back("Query: " + std::string(text.substr(start, lf - start)));
    start = lf + 1;
  }
  const std::string_view rest = text.substr(start);
  items.push_back(rest.empty() ? std::string("Empty File") : "Query: " + std::string(rest));
  return items;
}

std::string queryOfItem(std::string_view item) {
  std::size_t i = 0;
  // This counts 7 decoded characters rather than 7 bytes, so a multibyte character is never split.
  for (int dropped = 0; dropped < 7 && i < item.size(); ++dropped) i += text::decodeAt(item, i).len;
  return std::string(item.substr(i));
}

}  // namespace vorn::gui
