// Reading the run's settings from the texts of the query's rule tree
// (tests: tests/query/ExternalQueryTest.cpp, tests/query/EmbeddingTest.cpp).
#include "query/SearchMode.hpp"

#include "platform/FatalError.hpp"

namespace vorn::query {

// Compares the text with each mode's exact spelling in turn; the match is case-sensitive, so
// "Best" or " all" ends in the throw.
SearchMode searchModeOf(std::string_view text) {
  if (text == "best") return SearchMode::Best;
  if (text == "all") return SearchMode::All;
  if (text == "bestEx") return SearchMode::BestEx;
  if (text == "allEx") return SearchMode::AllEx;
  if (text == "neg") return SearchMode::Neg;
  throw FatalError::unhandled("./Embedding|function evaluate");
}

// The same letter "N" means Synonym here but Negative in filterTypeOf, so callers must pick the
// reader for the text's role.
SearchType searchTypeOf(std::string_view text) {
  if (text == "E") return SearchType::Exact;
  if (text == "N") return SearchType::Synonym;
  throw FatalError::unhandled("./Embedding|function getPresences");
}

// Any other text, empty included, throws instead of giving a default value.
FilterType filterTypeOf(std::string_view text) {
  if (text == "P") return FilterType::Positive;
  if (text == "N") return FilterType::Negative;
  throw FatalError::unhandled("./ExternalQuery:(20,0)-(37,62)|function evalExternalQuery");
}

}  // namespace vorn::query
