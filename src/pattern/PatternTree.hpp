// The pattern under construction and the operations that grow it, one
// insertion at a time, at an open leaf.
//
//   PatternTree p = manageInsertion({}, "Single Node", 1, {r(a(), b())}, {});
//   p = manageInsertion(p, "Single Node", 2, {d()}, {});      // r(a(), b(d()))
//   p = manageInsertion(p, "Single Node", 1, {}, {"X"});      // a gets var=X
//
// An open leaf is an element without children and without a "var"
// attribute; it is the only kind of insertion point. Leaves are counted in
// preorder, from 1. The open tags that the window keeps beside the pattern
// follow the same insertions through `addnewTags`.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/XML.hpp"

namespace vorn::pattern {

// The pattern: empty while nothing has been inserted, otherwise its root.
// (A "Single Node" insertion of several nodes into an empty pattern makes
// several roots; later insertions then walk them in order, as siblings.)
using PatternTree = std::vector<xml::Tree>;

// The insertion choice that puts the nodes themselves at the insertion
// point; any other choice ("and", "or", "xor") puts one boolean node there.
inline constexpr std::string_view singleNode = "Single Node";

// The pattern after one accepted insertion: into an empty pattern the nodes
// themselves ("Single Node") or a boolean node named `choice` over them, and
// no variable; otherwise the `position`-th open leaf receives the nodes (or
// the boolean node over them) as children and one ("var", name) attribute
// per variable, after its own attributes. A position outside 1..number of
// open leaves changes nothing.
PatternTree manageInsertion(const PatternTree& pattern, const std::string& choice, int position,
                            const std::vector<xml::Tree>& nodes, const std::vector<std::string>& vars);

// One step of the counting walk: the tree with its k-th open leaf (preorder,
// from 1) given `children` and `attributes` appended to its own, and the
// counter after the walk, k minus the number of open leaves of the tree.
std::pair<xml::Tree, int> addNode(const xml::Tree& tree, int k, const std::vector<xml::Tree>& children,
                                  const xml::Attributes& attributes);
// The same walk over a list of sibling trees, in order.
std::pair<std::vector<xml::Tree>, int> addNodeAux(const std::vector<xml::Tree>& trees, int k,
                                                  const std::vector<xml::Tree>& children,
                                                  const xml::Attributes& attributes);
// One ("var", name) pair per name, in order.
xml::Attributes addAttr(const std::vector<std::string>& vars);
// True when no attribute is named "var".
bool notVarIn(const xml::Attributes& attributes);

// True for an element without children and without a "var" attribute.
bool isOpenLeaf(const xml::Tree& tree);
// The names of the open leaves of the pattern, in preorder.
std::vector<std::string> openLeafNames(const PatternTree& pattern);

// The open tags after an insertion: the k-th entry (from 1) replaced by
// `newTags` (removed when they are empty); for any other k, and for an empty
// list, `newTags` appended.
std::vector<std::string> addnewTags(const std::vector<std::string>& tags, int k,
                                    const std::vector<std::string>& newTags);
// The insertion points offered to the node dialog: "Root" for no open tag,
// else the open tags.
std::vector<std::string> controlTags(const std::vector<std::string>& tags);
// Whether `var` is one of `vars` (exact, case-sensitive).
bool existsVar(const std::string& var, const std::vector<std::string>& vars);

}  // namespace vorn::pattern
