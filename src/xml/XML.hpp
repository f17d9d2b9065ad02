// XMLNode, the label of every tree of the system, with its accessors and
// text form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xml/Tree.hpp"

namespace vorn::xml {

// One attribute: name and value, in document order.
using Attribute = std::pair<std::string, std::string>;
using Attributes = std::vector<Attribute>;

// The root of a tree built from a whole document.
struct RTNode {};
// An element: its name and its attributes in the order supplied.
struct ELNode {
  std::string name;        // element name
  Attributes attributes;   // (name, value) pairs, duplicates kept
};
// A run of character data.
struct TXNode {
  std::string text;        // the text, unchanged
};
// A processing instruction.
struct PINode {
  std::string target;      // the target name
  std::string data;        // the data after the target
};
// A comment, by its text.
struct CXNode {
  std::string text;        // the comment text
};
// A general entity reference that was not expanded.
struct ENNode {
  std::string name;        // the entity name
};

// The six variants, in their fixed order.
using XMLNode = std::variant<RTNode, ELNode, TXNode, PINode, CXNode, ENNode>;

using Tree = RoseTree<XMLNode>;

// Convenience builders for the two labels the running system uses.
inline XMLNode elNode(std::string name, Attributes atts = {}) {
  return ELNode{std::move(name), std::move(atts)};
}
inline Tree elTree(std::string name, std::vector<Tree> children = {}, Attributes atts = {}) {
  return Tree(ELNode{std::move(name), std::move(atts)}, std::move(children));
}
inline Tree txTree(std::string text) { return Tree(TXNode{std::move(text)}); }

// Accessors on one label. The running system reads the label fields
// directly: these serve tests (tests/xml/XMLNodeTest.cpp).
std::optional<std::string> nodeName(const XMLNode& n);
const Attributes& xAttlist(const XMLNode& n);
std::optional<std::string> xAttval(std::string_view name, const XMLNode& n);

template <class F>
auto xELNode(F&& f, const XMLNode& n) -> std::optional<decltype(f(std::string{}, Attributes{}))> {
  if (auto* e = std::get_if<ELNode>(&n)) return f(e->name, e->attributes);
  return std::nullopt;
}
template <class F>
auto xTXNode(F&& f, const XMLNode& n) -> std::optional<decltype(f(std::string{}))> {
  if (auto* t = std::get_if<TXNode>(&n)) return f(t->text);
  return std::nullopt;
}
template <class F>
auto xPINode(F&& f, const XMLNode& n) -> std::optional<decltype(f(std::string{}, std::string{}))> {
  if (auto* p = std::get_if<PINode>(&n)) return f(p->target, p->data);
  return std::nullopt;
}

// Accessors on a tree of XMLNode labels (as above, only tests call them).
const Attributes& attributes(const Tree& t);
std::optional<std::string> attval(std::string_view name, const Tree& t);
std::string stringValue(const Tree& t);

// Text forms, for the debug views and tests: showsPrec appends the text of
// the value at context precedence prec to out; show gives the text at
// precedence 0.
void showsPrec(std::string& out, int prec, const XMLNode& n);
std::string show(const XMLNode& n);
std::string showList(const std::vector<XMLNode>& ns);
void showsPrec(std::string& out, int prec, const Tree& t);
std::string show(const Tree& t);
std::string showList(const std::vector<Tree>& ts);

}  // namespace vorn::xml
