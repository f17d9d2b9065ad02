// Depth of a tree (a leaf has depth 1), walked without recursion, for the
// tests that build very deep documents.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "xml/XML.hpp"

namespace vorn::testsupport {

inline std::size_t treeDepth(const xml::Tree& t) {
  std::size_t best = 0;
  std::vector<std::pair<const xml::Tree*, std::size_t>> todo{{&t, 1}};
  while (!todo.empty()) {
    auto [node, d] = todo.back();
    todo.pop_back();
    best = std::max(best, d);
    for (const xml::Tree& c : node->children()) todo.push_back({&c, d + 1});
  }
  return best;
}

}  // namespace vorn::testsupport
