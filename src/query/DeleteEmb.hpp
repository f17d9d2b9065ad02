// Reading the "^"-separated components of answer and data-tree labels, and
// the removal of an answer (with its bound content) from a numbered document
// for negative filters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/Variables.hpp"

namespace vorn::query {

// Component k (from 1) of a label split at every "^". Component 1 of every
// label exists; a label with fewer than k components throws FatalError.
std::string getLabelComponent(std::string_view label, int k);
// getLabelComponent of a tree's root label (an element's name or a text).
std::string getfromLabel(const Tree& tree, int k);
// No tree for an empty child list, else one element `name` over them.
std::vector<Tree> makeT(const std::string& name, const std::vector<Tree>& children);

// The document without the answer and the content of its associations; the
// text leaf "empty text" when nothing is left. Walks iteratively.
Tree deleteEmbeddingFromText(const Tree& document, const Tree& answer,
                             const std::vector<Association>& associations);

// Result of one step of the removal walk: at most one tree, and the
// associations left.
struct WalkResult {
  std::vector<Tree> trees;
  std::vector<Association> left;
};
WalkResult deleteEmbFromText(const Tree& documentNode, const Tree& answerNode,
                             const std::vector<Association>& associations);
WalkResult findNode(const std::vector<Tree>& documentSons, const Tree& answerNode,
                    const std::vector<Association>& associations);
WalkResult delAux(const std::vector<Tree>& documentSons, const std::vector<Tree>& answerTrees,
                  const std::vector<Association>& associations);

}  // namespace vorn::query
