// Query record composition (tests: tests/pattern/QueryTextTest.cpp).
#include "pattern/QueryText.hpp"

namespace vorn::pattern {

std::string getFiltType(int filterIndex) {
  switch (filterIndex) {
    case 0: return "filterOneBest";
    case 1: return "filterAllBest";
    case 2: return "filterBestExact";
    case 3: return "filterAllExact";
    default: return {};
  }
}

std::string composeQuery(const std::string& resultType, const std::string& cost, int filterIndex,
                         const std::string& pattern, const std::string& nested, const std::string& xmlPath,
                         const std::string& conditions, const std::string& filterType) {
  // A non-empty nested query replaces the file source, and xmlPath is then ignored. Either source
  // ends with a blank, so the conditions follow without a separator of their own.
  const std::string source = nested.empty() ? "file '" + xmlPath + "' " : "(" + nested + ") ";
  const std::string where =
      conditions.empty() ? "(" + filterType + ")" : "where " + conditions + " (" + filterType + ")";
  const std::string body = getFiltType(filterIndex) + " " + pattern + " in " + source + where;
  // With any other result type and cost "3", the record is "\ncount 3 (" + body + ")". An empty
  // cost gives "\ncount (" + body + ")".
  if (resultType == "Embeddings") return "\n" + body;
  if (cost.empty()) return "\ncount (" + body + ")";
  return "\ncount " + cost + " (" + body + ")";
}

std::string deleteBlanc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (char c : text) {
    // The flag flips before the blank test, so each apostrophe is kept. An apostrophe that is
    // never closed keeps every later blank, tab and line feed.
    if (c == '\'') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\n')) continue;
    out.push_back(c);
  }
  return out;
}

std::string modifyFileName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The pushed character is written first, so a backslash comes out twice: a\b becomes a\\b.
  for (char c : text) {
    out.push_back(c);
    if (c == '\\') out.push_back('\\');
  }
  return out;
}

}  // namespace vorn::pattern
