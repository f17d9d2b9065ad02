// Pattern insertion (tests: tests/pattern/PatternTreeTest.cpp).
//
// The counting walk finds the k-th open leaf in preorder with an explicit
// stack and rebuilds only the path from the top to it; every other subtree
// is shared with the old pattern. The counter it gives back is k minus the
// number of open leaves, which is what counting down past the receiving leaf
// (set to 0 there) and every further open leaf gives.
#include "pattern/PatternTree.hpp"

#include <algorithm>

namespace vorn::pattern {
namespace {

const xml::ELNode* element(const xml::Tree& t) { return std::get_if<xml::ELNode>(&t.label()); }

// The walk over a forest: the index path (one index per level, from the
// forest down) of the k-th open leaf, when there is one, and the number of
// open leaves. Only the children of elements are walked.
struct Walk {
  std::vector<std::size_t> path;
  int openLeaves = 0;
};

Walk walkForest(const std::vector<xml::Tree>& trees, int k) {
  Walk w;
  struct Frame {
    const std::vector<xml::Tree>* list;
    std::size_t next;
  };
  std::vector<Frame> stack{{&trees, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.list->size()) {
      stack.pop_back();
      continue;
    }
    const xml::Tree& t = (*f.list)[f.next++];
    if (isOpenLeaf(t)) {
      if (++w.openLeaves == k) {
        for (const Frame& g : stack) w.path.push_back(g.next - 1);
      }
    } else if (element(t) && !t.children().empty()) {
      stack.push_back(Frame{&t.children(), 0});
    }
  }
  return w;
}

}  // namespace

bool notVarIn(const xml::Attributes& attributes) {
  return std::none_of(attributes.begin(), attributes.end(), [](const xml::Attribute& a) { return a.first == "var"; });
}

bool isOpenLeaf(const xml::Tree& tree) {
  const xml::ELNode* e = element(tree);
  return e && tree.children().empty() && notVarIn(e->attributes);
}

xml::Attributes addAttr(const std::vector<std::string>& vars) {
  xml::Attributes out;
  out.reserve(vars.size());
  for (const std::string& v : vars) out.emplace_back("var", v);
  return out;
}

std::pair<std::vector<xml::Tree>, int> addNodeAux(const std::vector<xml::Tree>& trees, int k,
                                                  const std::vector<xml::Tree>& children,
                                                  const xml::Attributes& attributes) {
  const Walk w = walkForest(trees, k);
  const int counter = k - w.openLeaves;
  if (w.path.empty()) return {trees, counter};

  // The nodes along the path, the receiving leaf last.
  std::vector<const xml::Tree*> chain;
  const std::vector<xml::Tree>* list = &trees;
  for (std::size_t i : w.path) {
    chain.push_back(&(*list)[i]);
    list = &chain.back()->children();
  }
  const xml::ELNode& leaf = *element(*chain.back());
  xml::Attributes atts = leaf.attributes;
  atts.insert(atts.end(), attributes.begin(), attributes.end());
  xml::Tree rebuilt = xml::elTree(leaf.name, children, std::move(atts));
  for (std::size_t d = chain.size() - 1; d-- > 0;) {
    std::vector<xml::Tree> cs = chain[d]->children();
    cs[w.path[d + 1]] = std::move(rebuilt);
    rebuilt = xml::Tree(chain[d]->label(), std::move(cs));
  }
  std::vector<xml::Tree> out = trees;
  out[w.path[0]] = std::move(rebuilt);
  return {std::move(out), counter};
}

std::pair<xml::Tree, int> addNode(const xml::Tree& tree, int k, const std::vector<xml::Tree>& children,
                                  const xml::Attributes& attributes) {
  auto [trees, counter] = addNodeAux({tree}, k, children, attributes);
  return {std::move(trees.front()), counter};
}

PatternTree manageInsertion(const PatternTree& pattern, const std::string& choice, int position,
                            const std::vector<xml::Tree>& nodes, const std::vector<std::string>& vars) {
  const bool single = choice == singleNode;
  if (pattern.empty()) {
    if (single) return nodes;
    return {xml::elTree(choice, nodes)};
  }
  const std::vector<xml::Tree> children = single ? nodes : std::vector<xml::Tree>{xml::elTree(choice, nodes)};
  return addNodeAux(pattern, position, children, addAttr(vars)).first;
}

std::vector<std::string> openLeafNames(const PatternTree& pattern) {
  std::vector<std::string> out;
  std::vector<const xml::Tree*> stack;
  for (auto it = pattern.rbegin(); it != pattern.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const xml::Tree* t = stack.back();
    stack.pop_back();
    if (isOpenLeaf(*t)) {
      out.push_back(element(*t)->name);
    } else if (element(*t)) {
      const auto& cs = t->children();
      for (auto it = cs.rbegin(); it != cs.rend(); ++it) stack.push_back(&*it);
    }
  }
  return out;
}

std::vector<std::string> addnewTags(const std::vector<std::string>& tags, int k,
                                    const std::vector<std::string>& newTags) {
  std::vector<std::string> out;
  out.reserve(tags.size() + newTags.size());
  if (k >= 1 && static_cast<std::size_t>(k) <= tags.size()) {
    const auto at = tags.begin() + (k - 1);
    out.insert(out.end(), tags.begin(), at);
    out.insert(out.end(), newTags.begin(), newTags.end());
    out.insert(out.end(), at + 1, tags.end());
  } else {
    out = tags;
    out.insert(out.end(), newTags.begin(), newTags.end());
  }
  return out;
}

std::vector<std::string> controlTags(const std::vector<std::string>& tags) {
  if (tags.empty()) return {"Root"};
  return tags;
}

bool existsVar(const std::string& var, const std::vector<std::string>& vars) {
  return std::find(vars.begin(), vars.end(), var) != vars.end();
}

}  // namespace vorn::pattern
