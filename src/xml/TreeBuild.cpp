// Tree building from events and events from trees. Tests: tests/xml/TreeBuildTest.cpp
//
// Both directions walk with explicit stacks: building keeps one level per
// open element, serializing walks with walkTree, so documents of any depth
// and width are handled without deep recursion.
#include "xml/TreeBuild.hpp"

namespace vorn::xml {
namespace {

Attributes labelAttributes(const EventAttributes& atts) {
  Attributes out;
  out.reserve(atts.size());
  for (const auto& a : atts) out.emplace_back(a.name, a.value());
  return out;
}

EventAttributes eventAttributes(const Attributes& atts) {
  EventAttributes out;
  out.reserve(atts.size());
  for (const auto& [k, v] : atts) out.push_back(EventAttribute{k, AttValue::plain(v)});
  return out;
}

// Builds with vectors directly (putting each node in front of a vector
// would be quadratic for wide elements).
Tree buildFrom(const std::function<std::optional<XMLEvent>()>& next) {
  return detail::buildLevels<Tree>(
      [](XMLNode label, std::vector<Tree> cs) { return Tree(std::move(label), std::move(cs)); }, next);
}

}  // namespace

std::optional<XMLNode> eventLabel(const XMLEvent& ev) {
  switch (ev.index()) {
    case 0: {
      const auto& s = std::get<StartEvent>(ev);
      return XMLNode(ELNode{s.name, labelAttributes(s.attributes)});
    }
    case 1: {
      const auto& s = std::get<EmptyEvent>(ev);
      return XMLNode(ELNode{s.name, labelAttributes(s.attributes)});
    }
    case 3: return XMLNode(TXNode{std::get<TextEvent>(ev).text});
    case 4: {
      const auto& p = std::get<PIEvent>(ev);
      return XMLNode(PINode{p.target, p.data});
    }
    case 5: return XMLNode(ENNode{std::get<GERefEvent>(ev).name});
    case 6: return XMLNode(CXNode{std::get<CommentEvent>(ev).text});
    default: return std::nullopt;
  }
}

Tree buildTree(EventStream& events) {
  return buildFrom([&events] { return events.next(); });
}
Tree buildTree(EventStream&& events) { return buildTree(events); }
Tree buildTree(const std::vector<XMLEvent>& events) {
  std::size_t i = 0;
  return buildFrom([&]() -> std::optional<XMLEvent> {
    if (i >= events.size()) return std::nullopt;
    return events[i++];
  });
}

std::vector<XMLEvent> serializeTree(const Tree& t) {
  struct Events {
    std::vector<XMLEvent>& out;
    bool enter(const Tree& n, std::size_t) {
      const XMLNode& label = n.label();
      if (auto* e = std::get_if<ELNode>(&label)) {
        out.emplace_back(StartEvent{e->name, eventAttributes(e->attributes)});
        return true;
      }
      if (auto* x = std::get_if<TXNode>(&label)) {
        out.emplace_back(TextEvent{x->text});
      } else if (auto* p = std::get_if<PINode>(&label)) {
        out.emplace_back(PIEvent{p->target, p->data});
      } else if (auto* c = std::get_if<CXNode>(&label)) {
        out.emplace_back(CommentEvent{c->text});
      } else if (auto* r = std::get_if<ENNode>(&label)) {
        out.emplace_back(GERefEvent{r->name});
      }
      // Only a document root walks its children besides an element.
      return std::holds_alternative<RTNode>(label);
    }
    void leave(const Tree& n) {
      if (auto* e = std::get_if<ELNode>(&n.label())) out.emplace_back(EndEvent{e->name});
    }
  };
  std::vector<XMLEvent> out;
  walkTree(t, Events{out});
  return out;
}

Tree parseXML(std::string_view text) { return buildTree(parseDocument(text)); }

}  // namespace vorn::xml
