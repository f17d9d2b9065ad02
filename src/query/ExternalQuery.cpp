// The evaluation driver. Tests: tests/query/ExternalQueryTest.cpp
#include "query/ExternalQuery.hpp"

#include "platform/FatalError.hpp"

namespace vorn::query {

xml::Tree evalExternalQuery(const std::string& searchMode, const std::string& searchType,
                            const std::string& documentText, const ConditionSet& conditions,
                            const std::string& filterType, int nestingLevel,
                            const xml::Tree& pattern, int countThreshold) {
  (void)searchMode, (void)searchType, (void)documentText, (void)conditions, (void)nestingLevel,
      (void)pattern, (void)countThreshold;
  if (filterType != "P" && filterType != "N")
    throw FatalError::unhandled("ExternalQuery:(20,0)-(37,62)|function evalExternalQuery");
  throw FatalError("Attention: query evaluation is not available yet");
}

}  // namespace vorn::query
