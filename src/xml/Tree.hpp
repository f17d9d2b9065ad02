// The rose tree that carries every document, pattern, parsed query and answer.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn::xml {

// An immutable rose tree: one label and the ordered list of its children.
// A RoseTree is a cheap handle to a shared node, so copying a tree or taking
// a subtree never copies the nodes below it. Nodes are destroyed with an
// explicit walk that needs no memory of its own, so a tree of any depth or
// width is released without deep recursion, even when memory has run out.
template <class A>
class RoseTree {
 public:
  // Every default tree shares one empty node: records are made by the
  // million with a tree filled in later, and an allocation each would be
  // most of their cost.
  RoseTree() : node_(emptyNode()) {}
  RoseTree(A label, std::vector<RoseTree> children)
      : node_(std::make_shared<Node>(std::move(label), std::move(children))) {}
  explicit RoseTree(A label) : RoseTree(std::move(label), {}) {}

  const A& label() const { return node_->label; }
  const std::vector<RoseTree>& children() const { return node_->children; }
  bool isLeaf() const { return node_->children.empty(); }
  // Identity of the shared node (two handles to one node compare equal).
  const void* identity() const { return node_.get(); }
  // The children, taken from the node when this handle is its only owner
  // (nobody else can see the node lose them), copied otherwise; the handle
  // is then the empty tree. A tree grown one son at a time through such
  // handles costs each son once, not once per step.
  std::vector<RoseTree> takeChildren() && {
    if (node_.use_count() != 1) return node_->children;
    std::vector<RoseTree> children = std::move(node_->children);
    node_ = emptyNode();
    return children;
  }

 private:
  struct Node {
    Node(A l, std::vector<RoseTree> c) : label(std::move(l)), children(std::move(c)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Tears the subtree down without allocating (so that it also works while
    // an out-of-memory failure unwinds) and without recursion: the way back
    // up is kept in the slot of the child being taken down, which that
    // child's removal has just freed in its parent's vector.
    ~Node() {
      while (!children.empty()) {
        std::shared_ptr<Node> n = std::move(children.back().node_);
        children.pop_back();
        std::shared_ptr<Node> up;
        for (;;) {
          if (n && n.use_count() == 1 && !n->children.empty()) {
            std::shared_ptr<Node> c = std::move(n->children.back().node_);
            n->children.pop_back();
            n->children.push_back(RoseTree(std::move(up)));  // fits: a slot was just freed
            up = std::move(n);
            n = std::move(c);
            continue;
          }
          n.reset();  // shared, or without children left: nothing below to walk
          if (!up) break;
          n = std::move(up);
          up = std::move(n->children.back().node_);
          n->children.pop_back();
        }
      }
    }
    A label;
    std::vector<RoseTree> children;
  };
  explicit RoseTree(std::shared_ptr<Node> node) noexcept : node_(std::move(node)) {}
  static const std::shared_ptr<Node>& emptyNode() {
    static const std::shared_ptr<Node> empty = std::make_shared<Node>(A{}, std::vector<RoseTree>{});
    return empty;
  }
  std::shared_ptr<Node> node_;
};

template <class A>
const A& treeRoot(const RoseTree<A>& t) { return t.label(); }
template <class A>
const std::vector<RoseTree<A>>& treeChildren(const RoseTree<A>& t) { return t.children(); }
template <class A>
RoseTree<A> leafNode(A label) { return RoseTree<A>(std::move(label)); }

// Generic operations. None recurses per level: each walks the tree with an
// explicit stack, so trees of any depth are handled. The caller's function
// object is called once per node.

// Walks t depth first with an explicit stack. `visit.enter(node, index)` is
// called when a node is reached (index: its place among its siblings, 0 for
// t) and returns whether its children are walked; `visit.leave(node)` is
// called once they are done, or at once when they are skipped.
template <class A, class Visitor>
void walkTree(const RoseTree<A>& t, Visitor&& visit) {
  struct Frame {
    const RoseTree<A>* node;
    std::size_t next;
  };
  std::vector<Frame> stack;
  auto reach = [&](const RoseTree<A>& n, std::size_t index) {
    if (visit.enter(n, index))
      stack.push_back(Frame{&n, 0});
    else
      visit.leave(n);
  };
  reach(t, 0);
  while (!stack.empty()) {
    Frame& f = stack.back();
    const auto& cs = f.node->children();
    if (f.next < cs.size()) {
      const std::size_t index = f.next++;
      reach(cs[index], index);  // may grow the stack: f is not used after this
      continue;
    }
    const RoseTree<A>& done = *f.node;
    stack.pop_back();
    visit.leave(done);
  }
}

namespace detail {
// Rebuilds a tree top-down: step(parent's accumulator, label) gives the new
// label and the accumulator that every child receives.
template <class B, class A, class Acc, class Step>
RoseTree<B> rebuildTopDown(const RoseTree<A>& t, Acc start, Step step) {
  struct Frame {
    const RoseTree<A>* node;
    std::size_t next;
    B label;
    Acc acc;
    std::vector<RoseTree<B>> children;
  };
  std::vector<Frame> stack;
  auto push = [&](const RoseTree<A>& n, const Acc& parentAcc) {
    auto [y, acc] = step(parentAcc, n.label());
    std::vector<RoseTree<B>> cs;
    cs.reserve(n.children().size());
    stack.push_back(Frame{&n, 0, std::move(y), std::move(acc), std::move(cs)});
  };
  push(t, start);
  for (;;) {
    Frame& f = stack.back();
    if (f.next < f.node->children().size()) {
      const RoseTree<A>& c = f.node->children()[f.next++];
      push(c, f.acc);
      continue;
    }
    RoseTree<B> done(std::move(f.label), std::move(f.children));
    stack.pop_back();
    if (stack.empty()) return done;
    stack.back().children.push_back(std::move(done));
  }
}
}  // namespace detail

// The tree of f(label) at every node, same shape.
template <class A, class F>
auto mapTree(F f, const RoseTree<A>& t) {
  using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
  return detail::rebuildTopDown<B>(t, 0, [&f](int, const A& x) { return std::make_pair(f(x), 0); });
}

// Every label once, in preorder.
template <class A>
std::vector<A> preorderTree(const RoseTree<A>& t) {
  std::vector<A> out;
  std::vector<const RoseTree<A>*> stack{&t};
  while (!stack.empty()) {
    const RoseTree<A>* n = stack.back();
    stack.pop_back();
    out.push_back(n->label());
    const auto& cs = n->children();
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

// h(x, [cataTree h of each child]); B is the result type, given explicitly.
template <class B, class A, class H>
B cataTree(H h, const RoseTree<A>& t) {
  struct Frame {
    const RoseTree<A>* node;
    std::size_t next;
    std::vector<B> results;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&t, 0, {}});
  for (;;) {
    Frame& fr = stack.back();
    if (fr.next < fr.node->children().size()) {
      const RoseTree<A>* c = &fr.node->children()[fr.next++];
      stack.push_back(Frame{c, 0, {}});
      continue;
    }
    B r = h(fr.node->label(), std::move(fr.results));
    stack.pop_back();
    if (stack.empty()) return r;
    stack.back().results.push_back(std::move(r));
  }
}

// f(x, g(r1, g(r2, ... g(rn, z)))) where ri is the fold of the i-th child:
// a catamorphism whose node step combines the children's results from the
// right.
template <class A, class F, class G, class Bz>
auto foldTree(F f, G g, Bz z, const RoseTree<A>& t) {
  using C = std::decay_t<std::invoke_result_t<F&, const A&, Bz>>;
  return cataTree<C>(
      [&](const A& x, std::vector<C> results) {
        Bz acc = z;
        for (auto it = results.rbegin(); it != results.rend(); ++it) acc = g(std::move(*it), std::move(acc));
        return f(x, std::move(acc));
      },
      t);
}

// Unfold: f(seed) gives (label, child seeds).
template <class Sd, class F>
auto anaTree(F f, Sd seed) {
  using Pr = std::decay_t<std::invoke_result_t<F&, const Sd&>>;
  using A = std::decay_t<typename Pr::first_type>;
  struct Frame {
    A label;
    std::vector<Sd> seeds;
    std::size_t next;
    std::vector<RoseTree<A>> children;
  };
  std::vector<Frame> stack;
  auto push = [&](const Sd& s) {
    auto [label, seeds] = f(s);
    stack.push_back(Frame{std::move(label), std::vector<Sd>(seeds.begin(), seeds.end()), 0, {}});
  };
  push(seed);
  for (;;) {
    Frame& fr = stack.back();
    if (fr.next < fr.seeds.size()) {
      Sd s = fr.seeds[fr.next++];
      push(s);
      continue;
    }
    RoseTree<A> done(std::move(fr.label), std::move(fr.children));
    stack.pop_back();
    if (stack.empty()) return done;
    stack.back().children.push_back(std::move(done));
  }
}

// f(acc, x) gives (new label, accumulator for every child).
template <class A, class Acc, class F>
auto accumTree(F f, Acc a, const RoseTree<A>& t) {
  using Pr = std::decay_t<std::invoke_result_t<F&, const Acc&, const A&>>;
  using B = std::decay_t<typename Pr::first_type>;
  return detail::rebuildTopDown<B>(t, std::move(a), [&f](const Acc& acc, const A& x) {
    auto [y, a2] = f(acc, x);
    return std::make_pair(B(std::move(y)), Acc(std::move(a2)));
  });
}

// The text form of a tree over any label type: "Tree ", the label at
// precedence 11 (showLabel(out, prec, label)), a blank and the children as
// "[c1,c2]", in parentheses at a context precedence of 11 or more.
template <class A, class ShowLabel>
void showsPrecTree(std::string& out, int prec, const RoseTree<A>& t, ShowLabel showLabel) {
  struct Shows {
    std::string& out;
    ShowLabel& showLabel;
    const RoseTree<A>* top;
    bool topEnclosed;
    bool enter(const RoseTree<A>& n, std::size_t index) {
      if (index > 0) out.push_back(',');
      if (&n == top && topEnclosed) out.push_back('(');
      out += "Tree ";
      showLabel(out, 11, n.label());
      out += " [";
      return true;
    }
    void leave(const RoseTree<A>& n) {
      out.push_back(']');
      if (&n == top && topEnclosed) out.push_back(')');
    }
  };
  walkTree(t, Shows{out, showLabel, &t, prec >= 11});
}

// y = f(parent's new label, x); the root's from v.
template <class A, class Bv, class F>
RoseTree<Bv> scanTree(F f, Bv v, const RoseTree<A>& t) {
  return detail::rebuildTopDown<Bv>(t, std::move(v), [&f](const Bv& acc, const A& x) {
    Bv y = f(acc, x);
    return std::make_pair(y, y);
  });
}

}  // namespace vorn::xml
