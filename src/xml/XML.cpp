// XMLNode accessors and the text forms of labels and trees.
// Tests: tests/xml/XMLNodeTest.cpp
#include "xml/XML.hpp"

#include "xml/TextForm.hpp"

namespace vorn::xml {

// Gives the element name, the instruction target or the entity reference name, and no value for
// root, text and comment labels.
std::optional<std::string> nodeName(const XMLNode& n) {
  if (auto* e = std::get_if<ELNode>(&n)) return e->name;
  if (auto* p = std::get_if<PINode>(&n)) return p->target;
  if (auto* r = std::get_if<ENNode>(&n)) return r->name;
  return std::nullopt;
}

// Non-element labels get a function-local static empty list, so the returned reference stays valid
// after the call either way.
const Attributes& xAttlist(const XMLNode& n) {
  static const Attributes kNone;
  if (auto* e = std::get_if<ELNode>(&n)) return e->attributes;
  return kNone;
}

// Scans in stored order and returns the first match, so with duplicates kept,
// [("a","1"),("a","2")] gives "1" for "a"; non-elements give no value.
std::optional<std::string> xAttval(std::string_view name, const XMLNode& n) {
  for (const auto& [k, v] : xAttlist(n))
    if (k == name) return v;
  return std::nullopt;
}

const Attributes& attributes(const Tree& t) { return xAttlist(t.label()); }

std::optional<std::string> attval(std::string_view name, const Tree& t) {
  return xAttval(name, t.label());
}

// Leaf labels answer directly: text gives its text, an instruction its data, a comment its text,
// and an unexpanded reference the empty string.
std::string stringValue(const Tree& t) {
  const XMLNode& root = t.label();
  if (auto* x = std::get_if<TXNode>(&root)) return x->text;
  if (auto* p = std::get_if<PINode>(&root)) return p->data;
  if (auto* c = std::get_if<CXNode>(&root)) return c->text;
  if (std::holds_alternative<ENNode>(root)) return {};
  // RTNode or ELNode: every TXNode of the tree, in preorder.
  struct Texts {
    std::string& out;
    // Returning true lets the walk descend into every node, so texts nested at any depth are
    // appended in the order entered.
    bool enter(const Tree& n, std::size_t) {
      if (auto* x = std::get_if<TXNode>(&n.label())) out += x->text;
      return true;
    }
    void leave(const Tree&) {}
  };
  std::string out;
  walkTree(t, Texts{out});
  return out;
}

void showsPrec(std::string& out, int prec, const XMLNode& n) {
  using textform::appendQuoted;
  // The root has no fields, so it prints bare whatever the precedence and skips the parenthesis
  // calls.
  if (std::holds_alternative<RTNode>(n)) {
    out += "RTNode";
    return;
  }
  textform::openParen(out, prec);
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ELNode>) {
          out += "ELNode ";
          appendQuoted(out, v.name);
          out.push_back(' ');
          // Each attribute prints as a quoted (name,value) pair inside the sequence form.
          textform::appendSequence(out, v.attributes, [](std::string& o, const Attribute& a) {
            o.push_back('(');
            appendQuoted(o, a.first);
            o.push_back(',');
            appendQuoted(o, a.second);
            o.push_back(')');
          });
        } else if constexpr (std::is_same_v<V, TXNode>) {
          out += "TXNode ";
          appendQuoted(out, v.text);
        } else if constexpr (std::is_same_v<V, PINode>) {
          out += "PINode ";
          appendQuoted(out, v.target);
          out.push_back(' ');
          appendQuoted(out, v.data);
        } else if constexpr (std::is_same_v<V, CXNode>) {
          out += "CXNode ";
          appendQuoted(out, v.text);
        } else if constexpr (std::is_same_v<V, ENNode>) {
          out += "ENNode ";
          appendQuoted(out, v.name);
        }
      },
      n);
  textform::closeParen(out, prec);
}

std::string show(const XMLNode& n) {
  std::string out;
  showsPrec(out, 0, n);
  return out;
}

std::string showList(const std::vector<XMLNode>& ns) {
  std::string out;
  // Each element is shown at precedence 0, since the sequence delimiters already separate them.
  textform::appendSequence(out, ns, [](std::string& o, const XMLNode& n) { showsPrec(o, 0, n); });
  return out;
}

void showsPrec(std::string& out, int prec, const Tree& t) {
  // Passes the label printer above, so tree labels use the same text form as show on an XMLNode.
  showsPrecTree(out, prec, t, [](std::string& o, int p, const XMLNode& n) { showsPrec(o, p, n); });
}

std::string show(const Tree& t) {
  std::string out;
  showsPrec(out, 0, t);
  return out;
}

std::string showList(const std::vector<Tree>& ts) {
  std::string out;
  textform::appendSequence(out, ts, [](std::string& o, const Tree& t) { showsPrec(o, 0, t); });
  return out;
}

}  // namespace vorn::xml
