// Tests of the generic rose-tree operations: map, preorder, folds, unfold,
// top-down accumulations, and their behaviour on very deep trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "xml/Tree.hpp"

namespace vorn::xml {
namespace {

using T = RoseTree<int>;

// Builds a node from a label and its children; with no children it is a leaf.
T node(int x, std::vector<T> cs = {}) { return T(x, std::move(cs)); }

// "x(c1,c2)" with leaves written as "x".
std::string dump(const RoseTree<int>& t) {
  // foldTree folds each node's children from the right with the combiner, starting from the empty
  // value, and then applies the node function to the label and that result; here the combiner
  // joins siblings with commas, and the node function adds parentheses only when there are
  // children.
  return foldTree([](int x, std::string cs) { return std::to_string(x) + (cs.empty() ? "" : "(" + cs + ")"); },
                  [](std::string r, std::string rest) { return rest.empty() ? r : r + "," + rest; },
                  std::string(), t);
}

// a(b(d), c) with a..d as 1..4.
T sample() { return node(1, {node(2, {node(4)}), node(3)}); }

TEST(TreeOps, LeafAndPreorder) {
  const auto leaf = leafNode(7);
  EXPECT_TRUE(treeChildren(leaf).empty());
  EXPECT_EQ(treeRoot(leaf), 7);
  // preorderTree lists each node before its children, with children left to right.
  EXPECT_EQ(preorderTree(leaf), std::vector<int>{7});
  EXPECT_EQ(preorderTree(sample()), (std::vector<int>{1, 2, 4, 3}));
}

TEST(TreeOps, Folds) {
  // foldTree with cons/append gives the preorder.
  auto pre = foldTree(
      [](int x, std::vector<int> cs) {
        cs.insert(cs.begin(), x);
        return cs;
      },
      [](std::vector<int> r, std::vector<int> rest) {
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
      },
      std::vector<int>{}, sample());
  // With prepend as the node function and append as the combiner, the fold rebuilds the preorder.
  EXPECT_EQ(pre, preorderTree(sample()));
  // Children combined from the right: 0 + (1 - (2 - (3 - 0))) = 2.
  const T flat = node(0, {node(1), node(2), node(3)});
  EXPECT_EQ(foldTree([](int x, int c) { return x + c; }, [](int r, int rest) { return r - rest; }, 0, flat), 2);
  // A leaf's node function gets the empty value, so the result is 1 * 100 + 42 = 142.
  EXPECT_EQ(foldTree([](int x, int c) { return x * 100 + c; }, [](int r, int) { return r; }, 42, leafNode(1)), 142);
  // cataTree counting nodes; a leaf's function gets an empty sequence.
  auto count = [](int, std::vector<int> cs) {
    int n = 1;
    for (int c : cs) n += c;
    return n;
  };
  // cataTree gives each node its children's results as a vector; adding one to their sum counts
  // the 4 nodes.
  EXPECT_EQ(cataTree<int>(count, sample()), 4);
  EXPECT_EQ(cataTree<int>([](int, std::vector<int> cs) { return static_cast<int>(cs.size()); }, leafNode(1)), 0);
}

TEST(TreeOps, UnfoldAndAccumulations) {
  auto seeds = [](int n) {
    return std::make_pair(n, n > 0 ? std::vector<int>{n - 1, n - 1} : std::vector<int>{});
  };
  // anaTree unfolds from a seed: the function returns the label and the seeds of the children, so
  // 2 gives two children 1, each over two leaves 0.
  EXPECT_EQ(dump(anaTree(seeds, 2)), "2(1(0,0),1(0,0))");
  // accumTree: siblings get the same accumulator.
  const T t = node(5, {node(6, {node(7), node(8)}), node(9)});
  // The function returns a node's new label, here the incoming accumulator, and the accumulator
  // for its children, so the labels give each node's depth.
  EXPECT_EQ(dump(accumTree([](int acc, int) { return std::make_pair(acc, acc + 1); }, 0, t)), "0(1(2,2),1)");
  // scanTree: sums along the path from the root.
  EXPECT_EQ(dump(scanTree([](int acc, int x) { return acc + x; }, 0, t)), "5(11(18,19),14)");
  // mapTree keeps the shape.
  EXPECT_EQ(dump(mapTree([](int x) { return x * 10; }, t)), "50(60(70,80),90)");
  EXPECT_EQ(dump(mapTree([](int x) { return x; }, t)), dump(t));
  auto strs = mapTree([](int x) { return std::to_string(x) + "!"; }, leafNode(3));
  // mapTree can change the label type, here from int to string.
  EXPECT_EQ(strs.label(), "3!");
}

TEST(TreeOps, TextFormOverAnyLabelType) {
  auto showInt = [](std::string& out, int prec, int x) {
    // A negative number is parenthesized at precedence 11 and above, which is what showsPrecTree
    // passes for a label.
    if (x < 0 && prec >= 11) out += "(" + std::to_string(x) + ")";
    else out += std::to_string(x);
  };
  std::string out;
  showsPrecTree(out, 0, node(1, {node(-2, {node(4)}), node(3)}), showInt);
  // A tree prints as "Tree", its label and its children in brackets, separated by commas.
  EXPECT_EQ(out, "Tree 1 [Tree (-2) [Tree 4 []],Tree 3 []]");
  out.clear();
  showsPrecTree(out, 11, leafNode(7), showInt);
  // At precedence 11 the whole tree is parenthesized too.
  EXPECT_EQ(out, "(Tree 7 [])");
}

// Records the walk as "<x:i" on entering x at sibling place i and ">x" on
// leaving it; children of `skip` are not walked.
struct Trace {
  std::string& out;
  int skip;
  // If enter returns false, the walk skips that node's children, but leave is still called for the
  // node.
  bool enter(const T& n, std::size_t index) {
    out += "<" + std::to_string(n.label()) + ":" + std::to_string(index);
    return n.label() != skip;
  }
  void leave(const T& n) { out += ">" + std::to_string(n.label()); }
};

TEST(TreeOps, WalkEntersAndLeavesEveryNodeInOrder) {
  std::string out;
  walkTree(sample(), Trace{out, -1});
  // The index is the node's place among its siblings, and the root gets 0.
  EXPECT_EQ(out, "<1:0<2:0<4:0>4>2<3:1>3>1");
  out.clear();
  walkTree(sample(), Trace{out, 2});  // d is under the skipped b
  EXPECT_EQ(out, "<1:0<2:0>2<3:1>3>1");
}

TEST(TreeOps, ChildrenAreTakenOnlyFromANodeNobodyElseHolds) {
  T alone = sample();
  const void* b = alone.children()[0].identity();
  // takeChildren on the only handle moves the children out, so b keeps its identity and the node
  // is left a leaf.
  std::vector<T> taken = std::move(alone).takeChildren();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].identity(), b);
  EXPECT_TRUE(alone.isLeaf());

  T shared = sample();
  const T other = shared;
  // When another handle shares the node, the children are still handed over, but the shared tree
  // seen through the other handle stays whole.
  taken = std::move(shared).takeChildren();
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(preorderTree(other), (std::vector<int>{1, 2, 4, 3}));  // untouched
}

TEST(TreeOps, DeepTreesNeedNoRecursion) {
  const int n = 200000;
  T deep = leafNode(0);
  // Builds a chain of n nodes, labelled n - 1 at the top down to 0 at the bottom.
  for (int i = 1; i < n; ++i) deep = node(i, {deep});
  EXPECT_EQ(preorderTree(deep).size(), static_cast<std::size_t>(n));
  EXPECT_EQ(cataTree<int>([](int, std::vector<int> cs) { return cs.empty() ? 1 : cs[0] + 1; }, deep), n);
  const T mapped = mapTree([](int x) { return x + 1; }, deep);
  // The top label n - 1 plus 1 gives n.
  EXPECT_EQ(mapped.label(), n);
  const auto sc = scanTree([](int acc, int) { return acc + 1; }, 0, deep);
  // The root's scan label is 0 + 1.
  EXPECT_EQ(sc.label(), 1);
  EXPECT_EQ(foldTree([](int, int c) { return c + 1; }, [](int r, int) { return r; }, 0, deep), n);
  std::string text;
  showsPrecTree(text, 0, deep, [](std::string& o, int, int x) { o += std::to_string(x % 10); });
  // Each node prints "Tree ", one digit, " [" and "]", which is 9 bytes.
  EXPECT_EQ(text.size(), static_cast<std::size_t>(n) * 9);
  struct Depth {
    int now = 0, most = 0;
    bool enter(const T&, std::size_t) {
      most = std::max(most, ++now);
      return true;
    }
    void leave(const T&) { --now; }
  } depth;
  walkTree(deep, depth);
  // Every enter is matched by a leave, and the deepest point reached is n.
  EXPECT_EQ(depth.most, n);
  EXPECT_EQ(depth.now, 0);
  auto chain = anaTree([](int k) { return std::make_pair(k, k > 0 ? std::vector<int>{k - 1} : std::vector<int>{}); }, n);
  // Unfolds a chain of n + 1 nodes from n down to 0.
  EXPECT_EQ(chain.label(), n);
}

}  // namespace
}  // namespace vorn::xml
