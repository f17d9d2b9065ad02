// The fixed tag vocabulary: 114 labels in 84 classes, the class code of each
// label, and the synonym list (with renaming costs) of each label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::index {

// The class code of a vocabulary label: the decimal text of its class number
// ("1" to "84", no leading zero). Two labels are synonyms exactly when their
// codes are equal texts; codes are never ordered or read as numbers.
using ClassCode = std::string;

// The renaming cost of a match on the other label of a tag's class.
inline constexpr std::int32_t synonymCost = 2;

// The class code of a vocabulary label. Exact, case-sensitive comparison:
// nothing is trimmed or folded. A label outside the vocabulary throws
// FatalError::unhandled("./MyParser:(334,0)-(447,30)|function className").
const ClassCode& className(std::string_view label);

// The same lookup without the failure: nullptr for a label outside the
// vocabulary.
const ClassCode* findClassName(std::string_view label);

// The other label of the label's class, or nullptr when the label is outside
// the vocabulary or its class holds one label only.
const std::string* otherLabelOfClass(std::string_view label);

// The 114 vocabulary labels in ascending character-code order (the order in
// which the class lookup compares them).
const std::vector<std::string>& vocabulary();

// The synonym list of a label: (label, 0) then, when the label's class holds
// a second label, (that label, 2). Empty for any text outside the vocabulary;
// never fails. Cost is any integer type the caller counts costs in.
template <class Cost = std::int32_t>
std::vector<std::pair<std::string, Cost>> classOfSyn(std::string_view label) {
  std::vector<std::pair<std::string, Cost>> out;
  if (!findClassName(label)) return out;
  out.emplace_back(std::string(label), Cost(0));
  if (const std::string* other = otherLabelOfClass(label)) out.emplace_back(*other, Cost(synonymCost));
  return out;
}

using SynonymList = std::vector<std::pair<std::string, std::int32_t>>;

}  // namespace vorn::index
