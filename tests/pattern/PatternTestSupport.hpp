// Tree builders for the pattern tests.
#pragma once

#include <string>
#include <vector>

#include "language/TreeDump.hpp"
#include "xml/XML.hpp"

namespace vorn::pattern::testing {

using language::testing::dumpTree;

// An element without attributes.
inline xml::Tree E(std::string name, std::vector<xml::Tree> children = {}) {
  return xml::elTree(std::move(name), std::move(children));
}
// An element with attributes.
inline xml::Tree EA(std::string name, xml::Attributes atts, std::vector<xml::Tree> children = {}) {
  return xml::elTree(std::move(name), std::move(children), std::move(atts));
}
// A tag chosen "With renaming".
inline xml::Tree R(std::string name, std::vector<xml::Tree> children = {}) {
  return EA(std::move(name), {{"type", "N"}}, std::move(children));
}
// A leaf bound to a variable.
inline xml::Tree V(std::string name, std::string var) { return EA(std::move(name), {{"var", std::move(var)}}); }
inline xml::Tree T(std::string text) { return xml::txTree(std::move(text)); }

inline std::string dumpAll(const std::vector<xml::Tree>& ts) {
  std::string out;
  for (const xml::Tree& t : ts) out += (out.empty() ? "" : " ; ") + dumpTree(t);
  return out;
}

}  // namespace vorn::pattern::testing
