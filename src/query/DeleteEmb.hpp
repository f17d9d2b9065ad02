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

#include "index/MyParser.hpp"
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

// Answers taken away from a document read by preorder number, one after
// another: after each answer the nodes still present are exactly the nodes of
// the tree deleteEmbeddingFromText would give (the text leaf "empty text"
// standing for a document with no node left). The walk goes only down the
// answer and the paths to its nodes, keeping marks instead of rebuilding the
// document, so each answer costs the size of what it takes away and the
// depth of its nodes, however many siblings they have.
class RemovalMarks {
 public:
  explicit RemovalMarks(const index::DocumentNodes& document);

  // Takes one answer and the content of its associations away.
  void take(const Tree& answer, const std::vector<Association>& associations);
  // Whether taking the answer (without associations) would take anything
  // away; the marks are left as they were.
  bool wouldChange(const Tree& answer);
  // The number of nodes taken away so far.
  std::uint64_t changes() const { return changes_; }
  // From now on each node taken away is noted in `into` (nowhere if null).
  void journal(std::vector<std::int32_t>* into) { journal_ = into; }

  // Node p (1 to the document's size) is still there.
  bool present(std::int32_t p) const { return removed_[static_cast<std::size_t>(p)] == 0; }
  // The number of node p's children still there.
  std::int32_t presentChildren(std::int32_t p) const { return kids_[static_cast<std::size_t>(p)]; }

 private:
  void walk(std::int32_t d, const Tree& a);
  void findNode(std::int32_t d, const Tree& a);
  void delAux(std::int32_t d, const std::vector<Tree>& answers);
  void delBound(std::int32_t d, const std::vector<Tree>& bound);
  void keepIfAny(std::int32_t d);
  void removeWhole(std::int32_t p);
  void removeOne(std::size_t i);

  const index::DocumentNodes& document_;
  std::vector<std::uint8_t> removed_;   // by number; 0 unused
  std::vector<std::int32_t> parent_;    // by number; 0 above the top
  std::vector<std::int32_t> kids_;      // children still there, by number
  const std::vector<Association>* associations_ = nullptr;
  std::size_t next_ = 0;                // associations before it are used up
  std::uint64_t changes_ = 0;           // nodes taken away
  std::vector<std::int32_t>* journal_ = nullptr;  // where a trial notes what it took
};

// A text leaf labelled by `labelOf`.
template <class LabelOf>
Tree textLeaf(const index::DocumentNodes& /*document*/, std::int32_t q, LabelOf& labelOf) {
  return Tree(labelOf(q), {});
}

// The nodes of the subtree of p still present (all of them without marks),
// as a tree whose labels `labelOf(p)` gives. Walks with an explicit stack.
// `reuse(q)` may give the tree of the subtree of node q made before (a
// pointer to it, or null): its nodes are then passed over; `made(q, tree)`
// is given each element's tree as it is made and gives back the tree to
// put in place.
template <class LabelOf, class Reuse, class Made>
Tree presentSubtree(const index::DocumentNodes& document, const RemovalMarks* marks, std::int32_t root,
                    LabelOf&& labelOf, Reuse&& reuse, Made&& made) {
  struct Open {
    std::int32_t p;
    std::vector<Tree> kids;
  };
  std::vector<Open> stack;
  Tree done;
  auto deliver = [&](Tree t) {
    if (stack.empty())
      done = std::move(t);
    else
      stack.back().kids.push_back(std::move(t));
  };
  auto close = [&] {
    Open o = std::move(stack.back());
    stack.pop_back();
    deliver(made(o.p, Tree(labelOf(o.p), std::move(o.kids))));
  };
  const std::int32_t end = document.last(root);
  for (std::int32_t q = root; q <= end;) {
    while (!stack.empty() && document.last(stack.back().p) < q) close();
    if (marks && !marks->present(q)) {
      q = document.last(q) + 1;
      continue;
    }
    if (const Tree* before = reuse(q)) {
      deliver(*before);
      q = document.last(q) + 1;
      continue;
    }
    if (document.isText(q)) {
      deliver(textLeaf(document, q, labelOf));
    } else {
      std::vector<Tree> kids;
      if (marks) kids.reserve(static_cast<std::size_t>(marks->presentChildren(q)));
      stack.push_back(Open{q, std::move(kids)});
    }
    ++q;
  }
  while (!stack.empty()) close();
  return done;
}

template <class LabelOf>
Tree presentSubtree(const index::DocumentNodes& document, const RemovalMarks* marks, std::int32_t root,
                    LabelOf&& labelOf) {
  return presentSubtree(
      document, marks, root, labelOf, [](std::int32_t) -> const Tree* { return nullptr; },
      [](std::int32_t, Tree t) { return t; });
}

// The label of node p with only the first "^"-component of its data-tree
// label (as plain copies of document content have them).
xml::XMLNode plainLabel(const index::DocumentNodes& document, std::int32_t p);
// The label of node p as addDelim marks its data-tree label.
xml::XMLNode boundLabel(const index::DocumentNodes& document, std::int32_t p);

}  // namespace vorn::query
