// Small builders and a compact dump of answer records for the combinator and
// evaluator tests.
#pragma once

#include <string>
#include <vector>

#include "query/Compute.hpp"
#include "xml/XML.hpp"

namespace vorn::query::testing {

// "P(A1,B1)": element or text label, children in brackets.
inline std::string compact(const xml::Tree& t) {
  std::string s;
  if (const auto* el = std::get_if<xml::ELNode>(&t.label())) {
    s = el->name;
    if (!el->attributes.empty()) {
      s += "{";
      for (std::size_t i = 0; i < el->attributes.size(); ++i) {
        if (i) s += ",";
        s += el->attributes[i].first + "=" + el->attributes[i].second;
      }
      s += "}";
    }
  } else if (const auto* tx = std::get_if<xml::TXNode>(&t.label())) {
    s = "'" + tx->text + "'";
  } else {
    s = "?";
  }
  if (!t.children().empty()) {
    s += "(";
    for (std::size_t i = 0; i < t.children().size(); ++i) {
      if (i) s += ",";
      s += compact(t.children()[i]);
    }
    s += ")";
  }
  return s;
}

// "anchor/cost/tree" per record, joined by blanks.
inline std::string dump(const AnswerList& list) {
  std::string s;
  for (const NodePos& r : list) {
    if (!s.empty()) s += " ";
    s += std::to_string(r.pre) + "/" + std::to_string(r.cost) + "/" + compact(r.node);
  }
  return s;
}

// A record whose tree is `root` over one son `son` (no son when empty).
inline NodePos rec(int anchor, int cost, const std::string& root, const std::string& son = "",
                   int level = 0, int last = 0, int renCost = 0) {
  NodePos r;
  r.pre = anchor;
  r.level = level;
  r.last = last;
  r.renCost = renCost;
  r.cost = cost;
  std::vector<xml::Tree> kids;
  if (!son.empty()) kids.push_back(xml::elTree(son));
  r.node = xml::elTree(root, std::move(kids));
  return r;
}

}  // namespace vorn::query::testing
