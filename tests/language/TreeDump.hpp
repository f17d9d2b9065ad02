// Compact one-line dump of trees for the language tests:
// an element as name{att=value, ...}[children], a text as "text T".
#pragma once

#include <string>

#include "xml/XML.hpp"

namespace vorn::language::testing {

inline void dumpTree(std::string& out, const xml::Tree& t) {
  if (const auto* tx = std::get_if<xml::TXNode>(&t.label())) {
    out += "text " + tx->text;
  } else if (const auto* el = std::get_if<xml::ELNode>(&t.label())) {
    out += el->name;
    if (!el->attributes.empty()) {
      out += "{";
      for (std::size_t i = 0; i < el->attributes.size(); ++i)
        out += (i ? ", " : "") + el->attributes[i].first + "=" + el->attributes[i].second;
      out += "}";
    }
  } else {
    out += xml::show(t.label());
  }
  if (!t.children().empty()) {
    out += "[";
    for (std::size_t i = 0; i < t.children().size(); ++i) {
      if (i) out += ", ";
      dumpTree(out, t.children()[i]);
    }
    out += "]";
  }
}

inline std::string dumpTree(const xml::Tree& t) {
  std::string out;
  dumpTree(out, t);
  return out;
}

}  // namespace vorn::language::testing
