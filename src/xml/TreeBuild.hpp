// Document trees from event sequences and event sequences from trees.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/FatalError.hpp"
#include "xml/XML.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::xml {

// The node label of an event that makes a node (attribute values are read,
// so an undefined entity in one fails here); no value for EndEvent and
// ErrorEvent.
std::optional<XMLNode> eventLabel(const XMLEvent& ev);

namespace detail {
// The building walk; make(label, children in order) makes a node.
template <class Node, class Make, class Next>
Node buildLevels(Make make, Next next) {
  struct Level {
    XMLNode label;
    std::vector<Node> children;
  };
  std::vector<Level> levels;
  levels.push_back(Level{RTNode{}, {}});
  auto closeInnermost = [&] {
    Node n = make(std::move(levels.back().label), std::move(levels.back().children));
    levels.pop_back();
    levels.back().children.push_back(std::move(n));
  };
  while (std::optional<XMLEvent> ev = next()) {
    if (std::holds_alternative<StartEvent>(*ev)) {
      levels.push_back(Level{*eventLabel(*ev), {}});
    } else if (std::holds_alternative<EndEvent>(*ev)) {
      if (levels.size() == 1) break;  // nothing open: the document ends here
      closeInnermost();
    } else if (auto* e = std::get_if<ErrorEvent>(&*ev)) {
      throw FatalError(e->message);
    } else {
      levels.back().children.push_back(make(*eventLabel(*ev), std::vector<Node>{}));
    }
  }
  while (levels.size() > 1) closeInnermost();
  return make(std::move(levels.back().label), std::move(levels.back().children));
}
}  // namespace detail

// Builds the root node from events taken one at a time with next() (which
// gives no value at the end). A start event opens an element that the next
// end event closes, whatever its name; elements still open at the end are
// closed there; an end event with no open element ends the document and no
// further event is taken; an ErrorEvent stops the program with its message.
// makeNode(label, children) makes a node, prepend(node, coll) puts a node in
// front of a collection, and empty is the collection of no nodes.
template <class MakeNode, class Prepend, class Coll, class Next>
auto constructTree(MakeNode makeNode, Prepend prepend, Coll empty, Next next) {
  using Node = std::decay_t<decltype(makeNode(XMLNode{}, empty))>;
  return detail::buildLevels<Node>(
      [&](XMLNode label, std::vector<Node> cs) {
        Coll c = empty;
        for (auto it = cs.rbegin(); it != cs.rend(); ++it) c = prepend(std::move(*it), std::move(c));
        return makeNode(std::move(label), std::move(c));
      },
      next);
}

// The document tree of the events: a root RTNode over the top-level nodes.
Tree buildTree(EventStream& events);
Tree buildTree(EventStream&& events);
Tree buildTree(const std::vector<XMLEvent>& events);

// The events of a tree: RTNode gives its children's events, an element its
// StartEvent, its children's events and its EndEvent (never an EmptyEvent),
// the other labels one event each; children of text, instruction, comment
// and reference nodes give nothing.
std::vector<XMLEvent> serializeTree(const Tree& t);

// buildTree of parseDocument of the text.
Tree parseXML(std::string_view text);

}  // namespace vorn::xml
