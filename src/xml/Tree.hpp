// The rose tree that carries every document, pattern, parsed query and answer.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace vorn::xml {

// An immutable rose tree: one label and the ordered list of its children.
// A RoseTree is a cheap handle to a shared node, so copying a tree or taking
// a subtree never copies the nodes below it. Nodes are destroyed with an
// explicit stack, so a tree of any depth or width is released without deep
// recursion.
template <class A>
class RoseTree {
 public:
  RoseTree() : node_(std::make_shared<Node>(A{}, std::vector<RoseTree>{})) {}
  RoseTree(A label, std::vector<RoseTree> children)
      : node_(std::make_shared<Node>(std::move(label), std::move(children))) {}
  explicit RoseTree(A label) : RoseTree(std::move(label), {}) {}

  const A& label() const { return node_->label; }
  const std::vector<RoseTree>& children() const { return node_->children; }
  bool isLeaf() const { return node_->children.empty(); }
  // Identity of the shared node (two handles to one node compare equal).
  const void* identity() const { return node_.get(); }

 private:
  struct Node {
    Node(A l, std::vector<RoseTree> c) : label(std::move(l)), children(std::move(c)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {
      if (children.empty()) return;
      std::vector<std::shared_ptr<Node>> stack;
      for (auto& c : children) stack.push_back(std::move(c.node_));
      children.clear();
      while (!stack.empty()) {
        std::shared_ptr<Node> p = std::move(stack.back());
        stack.pop_back();
        if (p && p.use_count() == 1) {
          for (auto& c : p->children) stack.push_back(std::move(c.node_));
          p->children.clear();
        }
      }
    }
    A label;
    std::vector<RoseTree> children;
  };
  std::shared_ptr<Node> node_;
};

template <class A>
const A& treeRoot(const RoseTree<A>& t) { return t.label(); }
template <class A>
const std::vector<RoseTree<A>>& treeChildren(const RoseTree<A>& t) { return t.children(); }
template <class A>
RoseTree<A> leafNode(A label) { return RoseTree<A>(std::move(label)); }

}  // namespace vorn::xml
