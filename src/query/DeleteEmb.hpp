// Reading the "^"-separated components of answer and data-tree labels, and
// the removal of an answer (with its bound content) from a numbered document
// for negative filters.
#pragma once

#include <cstdint>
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
// The label text of a tree's root: an element's name or a text.
std::string labelText(const Tree& tree);
// The component after the last "^" (a data-tree label's preorder number, the
// position of an answer or bound node); nullopt for a label without "^".
std::optional<std::string_view> lastComponent(std::string_view label);
// The component before the last one (an answer label's query id); nullopt
// for a label with fewer than two "^".
std::optional<std::string_view> idComponent(std::string_view label);
// A decimal integer, optionally with blanks around its digits when
// `blanksAllowed`; nullopt for anything else.
std::optional<std::int64_t> readDecimal(std::string_view text, bool blanksAllowed);
// readDecimal without blanks; anything else throws FatalError saying the
// text is not a number.
std::int64_t readNumber(std::optional<std::string_view> text);

// True for the root of a combined answer: an element "and^1^0", "or^1^0"
// or "xor^1^0".
bool isCombinedRoot(const Tree& tree);
// Positions of a combined root's members in ascending order of their query
// ids (stable; a member without a readable id keeps its place after those
// with one). The combination puts later members first, but bindings and
// associations are threaded in ascending id order.
std::vector<std::size_t> memberOrder(const std::vector<Tree>& members);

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
