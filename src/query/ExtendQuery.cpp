// Query numbering and query extension. Tests: tests/query/ExtendQueryTest.cpp
//
// Numbering (visitQuery) gives every kept pattern node an id in preorder and
// moves names and texts into the query mapping. Extension (extendQuery) does
// the same walk but rewrites every element X with a child Y, below the root,
// into an "or" node over two sons: a copy of X over Y (X kept) and Y extended
// again in X's place (X deleted). The node standing in for a deleted element
// gets a SumDelCost entry of delcost; the evaluator lets the two sons compete.
//
// The mapping and SumDelCost lists are built front-to-back by consing, so a
// node's own pairs come in front of everything its subtree gave. We emit
// pairs in the order they would be consed and reverse once at the end.
//
// Example: "item" over "description" over a text t, from id 2, gives
//   2 item / 3 or / {4 description / 5 t} , 6 t
// with SumDelCost [(6, 5)] and mapping (2 item)(3 or)(4 description)(6 t)(5 t).
// The walk is written once over a builder: one builds the tree and the
// lists above (for the debug views and callers that want them), the other
// flat arrays by node number that a run evaluates, since a chain of 19
// rewritten elements extends to some 1.5 million nodes.
// Recursion follows the pattern's depth, which a person wrote; it is guarded.
#include "query/ExtendQuery.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <ostream>

#include "platform/FatalError.hpp"
#include "xml/TextForm.hpp"

namespace vorn::query {

namespace {

using xml::ELNode;
using xml::TXNode;
using xml::Tree;

// The cost of deleting a query node.
constexpr int kDelCost = 5;
// Deepest pattern we walk; deeper patterns fail cleanly instead of
// exhausting the stack.
constexpr int kMaxDepth = 2000;

// Largest extended pattern we build. Every element with a child doubles the
// pattern below it, so a chain of m such elements gives 3 * 2^m - 2 nodes:
// this bound is reached at m = 19, far beyond the patterns people write, and
// it keeps a pathological pattern from exhausting memory.
constexpr std::uint64_t kMaxExtendedNodes = std::uint64_t{1} << 21;

void checkDepth(int depth) {
  if (depth > kMaxDepth) throw FatalError("Attention: the query pattern is nested too deeply");
}

bool isBooleanName(const std::string& name) {
  return name == "and" || name == "or" || name == "xor";
}

Tree idElement(int id, std::vector<Tree> children = {}) {
  return Tree(ELNode{std::to_string(id), {}}, std::move(children));
}
Tree idElement(std::string id, std::vector<Tree> children) { return Tree(ELNode{std::move(id), {}}, std::move(children)); }
// An element over one child or two, moved in (a braced list would copy).
Tree idElement(std::string id, Tree child) {
  std::vector<Tree> children;
  children.reserve(1);
  children.push_back(std::move(child));
  return idElement(std::move(id), std::move(children));
}
Tree idElement(std::string id, Tree first, Tree second) {
  std::vector<Tree> children;
  children.reserve(2);
  children.push_back(std::move(first));
  children.push_back(std::move(second));
  return idElement(std::move(id), std::move(children));
}
Tree idText(int id) { return Tree(TXNode{std::to_string(id)}); }

void appendAll(VarList& into, const VarList& from) { into.insert(into.end(), from.begin(), from.end()); }

// ---- numbering ----

VisitedQuery visitAt(const Tree& t, int n, int depth);

VisitedList visitMapAt(const std::vector<Tree>& list, int n, int depth) {
  VisitedList r;
  r.nextId = n;
  for (const Tree& t : list) {
    VisitedQuery v = visitAt(t, r.nextId, depth);
    r.trees.push_back(std::move(v.tree));
    r.mapping.insert(r.mapping.end(), v.mapping.begin(), v.mapping.end());
    appendAll(r.variables, v.variables);
    appendAll(r.searchTypes, v.searchTypes);
    r.nextId = v.lastId + 1;
  }
  return r;
}

VisitedQuery visitAt(const Tree& t, int n, int depth) {
  checkDepth(depth);
  const std::string id = std::to_string(n);
  if (const auto* tx = std::get_if<TXNode>(&t.label())) {
    if (!t.children().empty())
      throw FatalError::unhandled("./ExtendQuery:(145,0)-(162,54)|function visitQuery");
    return VisitedQuery{idText(n), {{id, tx->text}}, {}, {}, n};
  }
  const auto* el = std::get_if<ELNode>(&t.label());
  if (!el) throw FatalError::unhandled("./ExtendQuery:(145,0)-(162,54)|function visitQuery");
  if (el->attributes.empty() && isBooleanName(el->name)) {
    VisitedList sons = visitMapAt(t.children(), n + 1, depth + 1);
    VisitedQuery r{idElement(n, std::move(sons.trees)), {{id, el->name}}, std::move(sons.variables),
                   std::move(sons.searchTypes), sons.nextId - 1};
    r.mapping.insert(r.mapping.end(), sons.mapping.begin(), sons.mapping.end());
    return r;
  }
  if (t.children().empty()) {
    auto [vars, types] = getVarandType(id, el->attributes, {}, {}, 0);
    return VisitedQuery{idElement(n), {{id, el->name}}, std::move(vars), std::move(types), n};
  }
  VisitedQuery c = visitAt(t.children().front(), n + 1, depth + 1);
  auto [vars, types] = getVarandType(id, el->attributes, std::move(c.variables),
                                     std::move(c.searchTypes), 0);
  VisitedQuery r{idElement(n, {std::move(c.tree)}), {{id, el->name}}, std::move(vars),
                 std::move(types), c.lastId};
  r.mapping.insert(r.mapping.end(), c.mapping.begin(), c.mapping.end());
  return r;
}

// ---- extension ----

// The number of nodes the extension of a node gives (as extendAux counts
// them), saturating at the bound. Iterative: the pattern may be deep.
std::uint64_t extendedSize(const Tree& root) {
  // Post-order over the nodes the extension visits; sizes of finished nodes
  // are kept on a second stack.
  struct Frame {
    const Tree* node;
    std::size_t next;  // next child to visit
  };
  auto visited = [](const Tree& t) -> std::size_t {
    const auto* el = std::get_if<ELNode>(&t.label());
    if (!el || t.children().empty()) return 0;
    return isBooleanName(el->name) ? t.children().size() : 1;
  };
  std::vector<Frame> stack{{&root, 0}};
  std::vector<std::uint64_t> sizes;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::size_t want = visited(*f.node);
    if (f.next < want) {
      const Tree* child = &f.node->children()[f.next++];
      stack.push_back({child, 0});
      continue;
    }
    std::uint64_t size = 1;
    if (want > 0) {
      const auto* el = std::get_if<ELNode>(&f.node->label());
      std::uint64_t sum = 0;
      for (std::size_t i = 0; i < want; ++i) sum += sizes[sizes.size() - want + i];
      sizes.resize(sizes.size() - want);
      // A group adds itself; a rewritten element its or-node, its kept copy
      // and two extensions of its child.
      size = isBooleanName(el->name) ? 1 + sum : 2 + 2 * sum;
    }
    sizes.push_back(std::min(size, kMaxExtendedNodes + 1));
    stack.pop_back();
  }
  return sizes.back();
}

// The walk's state: the mapping and SumDelCost pairs in the order in which
// they are consed (reversed at the end).
struct Emitted {
  QueryMapping mapping;
  SumDelCost sdc;
};

// Builds the extended pattern as a tree of shared nodes.
struct TreeBuilder {
  using Node = Tree;
  Emitted e;
  void reserve(std::size_t nodes) {
    e.mapping.reserve(nodes);
    e.sdc.reserve(nodes / 2);
  }
  void name(int, const std::string& id, const std::string& label) { e.mapping.emplace_back(id, label); }
  void cost(int, const std::string& id, int c) {
    if (c != 0) e.sdc.emplace_back(id, c);
  }
  QueryMapping takeMapping() {
    std::reverse(e.mapping.begin(), e.mapping.end());
    return std::move(e.mapping);
  }
  SumDelCost takeSDC() {
    std::reverse(e.sdc.begin(), e.sdc.end());
    return std::move(e.sdc);
  }
  Node text(int, const std::string& id) { return Tree(TXNode{id}); }
  Node leaf(int, const std::string& id) { return Tree(ELNode{id, {}}); }
  Node group(int, const std::string& id, std::vector<Node> sons) { return idElement(id, std::move(sons)); }
  Node one(int, const std::string& id, Node child) { return idElement(id, std::move(child)); }
  Node two(int, const std::string& id, Node first, Node second) {
    return idElement(id, std::move(first), std::move(second));
  }
};

// Builds it as flat arrays: a node is its index.
struct FlatBuilder {
  using Node = std::uint32_t;
  FlatPattern* out;
  void reserve(std::size_t nodes) {
    out->nodes.reserve(nodes);
    out->kids.reserve(nodes);
    out->labelAt.reserve(nodes);
    out->sdcAt.reserve(nodes);
  }
  // Labels point into the pattern, which the flat pattern keeps.
  std::size_t slot(int n) {
    const auto i = static_cast<std::size_t>(n - out->firstNumber);
    if (i >= out->labelAt.size()) {
      out->labelAt.resize(i + 1, nullptr);
      out->sdcAt.resize(i + 1, 0);
    }
    return i;
  }
  void name(int n, const std::string&, const std::string& label) {
    const std::string*& at = out->labelAt[slot(n)];
    if (!at) at = &label;
  }
  void cost(int n, const std::string&, int c) {
    if (c != 0) out->sdcAt[slot(n)] = c;
  }
  QueryMapping takeMapping() { return {}; }
  SumDelCost takeSDC() { return {}; }
  Node add(int n, bool text, const Node* kids, std::size_t count) {
    out->nodes.push_back(FlatPattern::Node{n, text, static_cast<std::uint32_t>(out->kids.size()),
                                           static_cast<std::uint32_t>(count)});
    out->kids.insert(out->kids.end(), kids, kids + count);
    return static_cast<Node>(out->nodes.size() - 1);
  }
  Node text(int n, const std::string&) { return add(n, true, nullptr, 0); }
  Node leaf(int n, const std::string&) { return add(n, false, nullptr, 0); }
  Node group(int n, const std::string&, std::vector<Node> sons) { return add(n, false, sons.data(), sons.size()); }
  Node one(int n, const std::string&, Node child) { return add(n, false, &child, 1); }
  Node two(int n, const std::string&, Node first, Node second) {
    const Node kids[2] = {first, second};
    return add(n, false, kids, 2);
  }
};

// What one extended subtree gives besides the emitted pairs.
template <class B>
struct Extended {
  typename B::Node tree;
  VarList variables;
  SearchTypes searchTypes;
  int lastId = 0;
};

const std::string kOrLabel = "or";

template <class B>
Extended<B> extendAux(B& b, const Tree& t, int n, int c, int depth);

// The first child of the root and the child of every kept copy.
template <class B>
Extended<B> verifyDepth(B& b, const Tree& y, int n, int depth) {
  checkDepth(depth);
  if (std::holds_alternative<ELNode>(y.label())) return extendAux(b, y, n, 0, depth);
  if (const auto* tx = std::get_if<TXNode>(&y.label()); tx && y.children().empty()) {
    std::string id = std::to_string(n);
    b.name(n, id, tx->text);
    return Extended<B>{b.text(n, id), {}, {}, n};
  }
  throw FatalError::unhandled("./ExtendQuery:(92,43)-(94,159)|case");
}

template <class B>
Extended<B> extendAux(B& b, const Tree& t, int n, int c, int depth) {
  checkDepth(depth);
  const std::string id = std::to_string(n);
  if (const auto* tx = std::get_if<TXNode>(&t.label())) {
    if (!t.children().empty()) throw FatalError::unhandled("./ExtendQuery:(45,46)-(67,186)|case");
    b.name(n, id, tx->text);
    b.cost(n, id, c);
    return Extended<B>{b.text(n, id), {}, {}, n};
  }
  const auto* el = std::get_if<ELNode>(&t.label());
  if (!el) throw FatalError::unhandled("./ExtendQuery:(45,46)-(67,186)|case");

  if (isBooleanName(el->name)) {
    // A group: its sons are extended one by one with the group's cost.
    Extended<B> r;
    std::vector<typename B::Node> sons;
    int next = n + 1;
    for (const Tree& son : t.children()) {
      Extended<B> s = extendAux(b, son, next, c, depth + 1);
      sons.push_back(std::move(s.tree));
      appendAll(r.variables, s.variables);
      appendAll(r.searchTypes, s.searchTypes);
      next = s.lastId + 1;
    }
    b.name(n, id, el->name);
    b.cost(n, id, c);
    r.tree = b.group(n, id, std::move(sons));
    r.lastId = next - 1;
    return r;
  }

  if (t.children().empty()) {
    b.name(n, id, el->name);
    b.cost(n, id, c);
    auto [vars, types] = getVarandType(id, el->attributes, {}, {}, 0);
    return Extended<B>{b.leaf(n, id), std::move(vars), std::move(types), n};
  }

  // The rewrite: or-node n over the kept copy n + 1 and the deletion
  // alternative, both complete extensions of the first child.
  const Tree& y = t.children().front();
  Extended<B> kept = verifyDepth(b, y, n + 2, depth + 1);
  Extended<B> deleted = extendAux(b, y, kept.lastId + 1, kDelCost, depth + 1);
  const std::string keptId = std::to_string(n + 1);
  b.name(n + 1, keptId, el->name);
  b.name(n, id, kOrLabel);
  b.cost(n, id, c);

  VarList vars = std::move(kept.variables);
  appendAll(vars, markDuplicate(std::move(deleted.variables)));
  SearchTypes types = std::move(kept.searchTypes);
  appendAll(types, deleted.searchTypes);
  auto [v, ty] = getVarandType(keptId, el->attributes, std::move(vars), std::move(types), 0);

  typename B::Node orNode = b.two(n, id, b.one(n + 1, keptId, std::move(kept.tree)), std::move(deleted.tree));
  return Extended<B>{std::move(orNode), std::move(v), std::move(ty), deleted.lastId};
}

[[noreturn]] void multipleVariable(const std::string& id) {
  throw FatalError("Multiple variable at node \"" + id + "\"");
}

}  // namespace

std::pair<VarList, SearchTypes> getVarandType(const std::string& id,
                                              const xml::Attributes& attributes,
                                              VarList variables, SearchTypes searchTypes,
                                              int varCount) {
  if (attributes.size() > 2) multipleVariable(id);
  VarList ownVars;
  SearchTypes ownTypes;
  for (const auto& [name, value] : attributes) {
    if (name == "type") {
      ownTypes.emplace_back(id, value);
    } else if (name == "var") {
      ownVars.emplace_back(id, value);
      ++varCount;
    } else {
      throw FatalError::unhandled("./ExtendQuery:(196,0)-(206,75)|function getVarandType");
    }
  }
  if (varCount >= 2) multipleVariable(id);
  // Each entry was put in front of the lists in attribute order.
  std::reverse(ownVars.begin(), ownVars.end());
  std::reverse(ownTypes.begin(), ownTypes.end());
  appendAll(ownVars, variables);
  appendAll(ownTypes, searchTypes);
  return {std::move(ownVars), std::move(ownTypes)};
}

VisitedQuery visitQuery(const xml::Tree& pattern, int firstId) { return visitAt(pattern, firstId, 0); }

VisitedList visitMap(const std::vector<xml::Tree>& siblings, int firstId) {
  return visitMapAt(siblings, firstId, 0);
}

namespace {

// The extension of a whole pattern, built by b: (root, mapping, SumDelCost,
// variables, search types, last id).
template <class B>
struct WholeExtension {
  typename B::Node root;
  QueryMapping mapping;
  SumDelCost sdc;
  VarList variables;
  SearchTypes searchTypes;
  int lastId = 0;
};

template <class B>
WholeExtension<B> extendWhole(B& b, const xml::Tree& pattern, int firstId) {
  const int n = firstId;
  const std::string id = std::to_string(n);
  if (const auto* tx = std::get_if<TXNode>(&pattern.label()); tx && pattern.children().empty()) {
    b.name(n, id, tx->text);
    return WholeExtension<B>{b.text(n, id), b.takeMapping(), {}, {}, {}, n};
  }
  const auto* el = std::get_if<ELNode>(&pattern.label());
  if (!el) throw FatalError::unhandled("./ExtendQuery:(30,0)-(42,107)|function extendQuery");

  if (pattern.children().empty()) {
    auto [vars, types] = getVarandType(id, el->attributes, {}, {}, 0);
    b.name(n, id, el->name);
    return WholeExtension<B>{b.leaf(n, id), b.takeMapping(), {}, std::move(vars), std::move(types), n};
  }
  // The root is never rewritten: its child is extended as a kept child.
  const std::uint64_t size = 1 + extendedSize(pattern.children().front());
  if (size > kMaxExtendedNodes) throw FatalError("Attention: the query pattern is too deep to be extended");
  b.reserve(static_cast<std::size_t>(size));
  Extended<B> r = verifyDepth(b, pattern.children().front(), n + 1, 1);
  b.name(n, id, el->name);
  auto [vars, types] = getVarandType(id, el->attributes, std::move(r.variables),
                                     std::move(r.searchTypes), 0);
  typename B::Node root = b.one(n, id, std::move(r.tree));
  return WholeExtension<B>{std::move(root), b.takeMapping(), b.takeSDC(),
                           std::move(vars), std::move(types), r.lastId};
}

}  // namespace

ExtendedQuery extendQuery(const xml::Tree& pattern, int firstId) {
  TreeBuilder b;
  WholeExtension<TreeBuilder> w = extendWhole(b, pattern, firstId);
  return ExtendedQuery{std::move(w.root), std::move(w.mapping), std::move(w.sdc), std::move(w.variables),
                       std::move(w.searchTypes), w.lastId};
}

FlatExtendedQuery extendQueryFlat(const xml::Tree& pattern, int firstId) {
  FlatExtendedQuery q;
  q.pattern.source = pattern;
  q.pattern.firstNumber = firstId;
  FlatBuilder b{&q.pattern};
  WholeExtension<FlatBuilder> w = extendWhole(b, pattern, firstId);
  q.pattern.root = w.root;
  q.variables = std::move(w.variables);
  q.searchTypes = std::move(w.searchTypes);
  q.lastId = w.lastId;
  return q;
}

VarList markDuplicate(VarList variables) {
  for (auto& [id, name] : variables) {
    if (name.empty()) throw FatalError::unhandled("./ExtendQuery:(213,0)-(219,21)|function markDuplicate");
    if (name.size() == 1) name.insert(name.begin(), 'C');
  }
  return variables;
}

SumDelCost addSDC(int id, int cost, SumDelCost sdc) {
  if (cost == 0) return sdc;
  sdc.insert(sdc.begin(), {std::to_string(id), cost});
  return sdc;
}

int getSDC(std::string_view id, const SumDelCost& sdc) {
  for (const auto& [k, cost] : sdc)
    if (k == id) return cost;
  return 0;
}

std::pair<std::vector<xml::Tree>, std::vector<xml::Tree>> divideArgs(
    const std::vector<xml::Tree>& trees) {
  std::pair<std::vector<Tree>, std::vector<Tree>> r;
  for (const Tree& t : trees) {
    const bool element = std::holds_alternative<ELNode>(t.label());
    if (!element && !std::holds_alternative<TXNode>(t.label()))
      throw FatalError::unhandled("./ExtendQuery:(225,0)-(230,47)|function divideArgs");
    if (element && !t.children().empty())
      r.first.push_back(t);
    else
      r.second.push_back(t);
  }
  return r;
}

// ---- debug views ----

void viewM1(const std::pair<std::string, std::string>& pair, std::ostream& out) {
  out << '(' << pair.first << ", " << pair.second << ") ";
}

void viewSDC(const std::pair<std::string, int>& entry, std::ostream& out) {
  out << '(' << entry.first << ", " << entry.second << ") ";
}

void viewSDC(const std::pair<std::string, std::string>& entry, std::ostream& out) {
  out << '(' << entry.first << ", " << xml::textform::quoted(entry.second) << ") ";
}

namespace {

template <class SDC>
void viewAllOf(const xml::Tree& tree, const QueryMapping& mapping, const SDC& sdc,
               const VarList& variables, const SearchTypes& searchTypes, int lastId,
               std::ostream& out) {
  out << xml::show(tree) << "\nMapping:\n";
  for (const auto& p : mapping) viewM1(p, out);
  out << '\n' << "SumDelCost:\n";
  for (const auto& p : sdc) viewSDC(p, out);
  out << '\n' << "Variables:\n";
  for (const auto& p : variables) viewM1(p, out);
  out << '\n' << "\n\n" << "Search type:\n";
  for (const auto& p : searchTypes) viewM1(p, out);
  out << '\n' << lastId << '\n';
}

}  // namespace

void viewAll(const xml::Tree& tree, const QueryMapping& mapping, const SumDelCost& sdc,
             const VarList& variables, const SearchTypes& searchTypes, int lastId,
             std::ostream& out) {
  viewAllOf(tree, mapping, sdc, variables, searchTypes, lastId, out);
}

void viewAll(const xml::Tree& tree, const QueryMapping& mapping,
             const std::vector<std::pair<std::string, std::string>>& sdc,
             const VarList& variables, const SearchTypes& searchTypes, int lastId,
             std::ostream& out) {
  viewAllOf(tree, mapping, sdc, variables, searchTypes, lastId, out);
}

void viewVisitedQuery(const xml::Tree& pattern, int firstId, std::ostream& out) {
  const VisitedQuery v = visitQuery(pattern, firstId);
  const std::vector<std::pair<std::string, std::string>> sdc{{"2", "5"}};
  viewAll(v.tree, v.mapping, sdc, v.variables, v.searchTypes, v.lastId, out);
}
void viewVisitedQuery(const xml::Tree& pattern, int firstId) {
  viewVisitedQuery(pattern, firstId, std::cout);
}

void viewExtendedQuery(const xml::Tree& pattern, int firstId, std::ostream& out) {
  const ExtendedQuery x = extendQuery(pattern, firstId);
  viewAll(x.tree, x.mapping, x.sumDelCost, x.variables, x.searchTypes, x.lastId, out);
}
void viewExtendedQuery(const xml::Tree& pattern, int firstId) {
  viewExtendedQuery(pattern, firstId, std::cout);
}

}  // namespace vorn::query
