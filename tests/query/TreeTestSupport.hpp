// Small builders and a compact dump of trees and variable bindings, shared
// by the tests of variables, conditions, answer removal and whole runs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/FatalError.hpp"
#include "query/Variables.hpp"
#include "xml/XML.hpp"

namespace vorn::query::testsupport {

using Tree = xml::Tree;

inline Tree E(std::string name, std::vector<Tree> kids = {}) { return xml::elTree(std::move(name), std::move(kids)); }
inline Tree T(std::string text) { return xml::txTree(std::move(text)); }

// Compact form: elements as name(kids,...), texts in quotes.
inline std::string dump(const Tree& t) {
  if (const auto* x = std::get_if<xml::TXNode>(&t.label())) return "'" + x->text + "'";
  std::string s = std::get<xml::ELNode>(t.label()).name;
  if (t.children().empty()) return s;
  s += "(";
  for (std::size_t i = 0; i < t.children().size(); ++i) s += (i ? "," : "") + dump(t.children()[i]);
  return s + ")";
}

// Bindings as "X@id: tree tree; Y@id: ...".
inline std::string dump(const std::vector<VarBinding>& bs) {
  std::string s;
  for (const VarBinding& b : bs) {
    s += (s.empty() ? "" : "; ") + b.name + "@" + b.id + ":";
    for (const Tree& t : b.trees) s += " " + dump(t);
  }
  return s;
}

// The text that `f` gives, or "FAIL " and the text of the FatalError it
// throws.
inline std::string outcome(const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const FatalError& e) {
    return "FAIL " + e.text();
  }
}

// The tree that `f` gives, shown, or "fails: " and the report of the
// FatalError it throws.
template <class F>
std::string shownOrFailure(F&& f) {
  try {
    return xml::show(f());
  } catch (const FatalError& e) {
    return "fails: " + e.report();
  }
}

}  // namespace vorn::query::testsupport
