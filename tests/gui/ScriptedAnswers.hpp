// Test support: scripted answers of a dialog, given in turn.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn::gui::testing {

// Takes the first of the queued answers of `dialog` (e.g. "the open
// dialog"); a call with none left fails the test and gives nothing.
inline std::optional<std::string> nextAnswer(std::vector<std::optional<std::string>>& answers,
                                             const std::string& dialog) {
  if (answers.empty()) {
    ADD_FAILURE() << "no answer for " << dialog;
    return std::nullopt;
  }
  std::optional<std::string> answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

}  // namespace vorn::gui::testing
