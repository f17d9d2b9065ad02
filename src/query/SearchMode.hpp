// The search mode, search type and filter type of a run. The query's rule
// tree gives them as texts; the run converts them once, at its entry, and
// the engine passes these values on.
#pragma once

#include <string_view>

namespace vorn::query {

// "best", "all", "bestEx", "allEx" and "neg" (the mode of a negative
// filter's search).
enum class SearchMode { Best, All, BestEx, AllEx, Neg };

// "E": the exact tag; "N": the tag or a synonym.
enum class SearchType { Exact, Synonym };

// "P": positive, the answers; "N": negative, the document without them.
enum class FilterType { Positive, Negative };

// The value a text names; another text is a FatalError::unhandled.
SearchMode searchModeOf(std::string_view text);
SearchType searchTypeOf(std::string_view text);
FilterType filterTypeOf(std::string_view text);

// Whether every answer at the least cost is kept ("all", "allEx", "neg").
inline bool keepsAllAnswers(SearchMode mode) {
  return mode == SearchMode::All || mode == SearchMode::AllEx || mode == SearchMode::Neg;
}
// Whether the pattern is searched as given, with no deletion alternatives
// ("bestEx", "allEx").
inline bool isExactMode(SearchMode mode) { return mode == SearchMode::BestEx || mode == SearchMode::AllEx; }

// The other search type.
inline SearchType inverseType(SearchType type) {
  return type == SearchType::Exact ? SearchType::Synonym : SearchType::Exact;
}

}  // namespace vorn::query
