// The index builder's indented XML printer and debug views.
// Tests: tests/index/MyParserViewsTest.cpp
//
// The printer walks the tree with walkTree's explicit stack: an element with several
// children (or a child that is not a lone text) writes its opening line,
// then its children one level deeper, then its closing line. An element with
// one text child fits on one line when 2 x name + text + 5 + 3 x depth is at
// most 80 characters (attributes and the renaming of result names do not
// count). Each piece is written as soon as it is known, so a failure (a bad
// layout flag, a node the printer does not take) leaves what came before.
#include "index/MyParserViews.hpp"

#include <sstream>

#include "platform/Text.hpp"

namespace vorn::index {

// Builds the whole attribute as a single piece, space, name, =, then the value in double quotes;
// the reserve of the two sizes plus 4 covers the space, the equals sign and both quotes.
std::vector<std::string> attrFormat(const xml::Attribute& attribute) {
  std::string s;
  s.reserve(attribute.first.size() + attribute.second.size() + 4);
  s.append(" ").append(attribute.first).append("=\"").append(attribute.second).append("\"");
  return {std::move(s)};
}

namespace {

// Sink is any callable taking a std::string_view; every character the printer writes goes through
// it, so output grows piece by piece and nothing is buffered here.
template <class Sink>
class Printer {
 public:
  Printer(Sink& sink, std::int32_t flag) : sink_(sink), flag_(flag) {}

  // The stack holds only elements whose opening line has been written and whose closing line is
  // still due; nodes written whole never go on it.
  void print(std::int32_t depth, const xml::Tree& root) {
    struct Frame {
      const xml::Tree* tree;  // an element whose children are being written
      std::int32_t depth;
      std::string shown;      // the element's shown name, for its closing tag
    };
    std::vector<Frame> stack;
    // Writes one node; an element that opens a block is pushed instead.
    auto node = [&](const xml::Tree& given, std::int32_t d) {
      // A result node is printed as an element named "Result" with the same children, and its
      // depth is reset to 0 whatever depth the walk gave it.
      xml::Tree t = given;
      if (std::holds_alternative<xml::RTNode>(t.label())) {
        t = xml::Tree(xml::ELNode{"Result", {}}, given.children());
        d = 0;
      }
      const xml::XMLNode& label = t.label();
      if (const auto* e = std::get_if<xml::ELNode>(&label)) {
        const auto& kids = t.children();
        const std::string shown = control(e->name, flag_);
        if (kids.empty()) {
          indent(d);
          put("<"), put(shown), attributes(*e), put("/>"), lineEnd();
          return;
        }
        // Only a single child that is a leaf text qualifies for the compact forms; any other lone
        // child, or several children, opens a block below.
        const auto* text = kids.size() == 1 && kids[0].isLeaf() ? std::get_if<xml::TXNode>(&kids[0].label()) : nullptr;
        if (text) {
          // The 5 counts the characters of "<", ">", "</" and ">". The raw name is measured, not
          // the shown one, and attributes are left out: name length 5, text length 5, depth 2
          // gives 10 + 5 + 5 + 2 x sepBln.
          const std::int64_t width = 2 * static_cast<std::int64_t>(vorn::text::length(e->name)) +
                                     static_cast<std::int64_t>(vorn::text::length(text->text)) + 5 +
                                     static_cast<std::int64_t>(sepBln) * d;
          if (width <= maxLengthElement) {
            indent(d);
            put("<"), put(shown), attributes(*e), put(">"), put(text->text), put("</"), put(shown), put(">");
            lineEnd();
          } else {
            // Too wide: the text goes on its own line one level deeper, between the opening and
            // closing lines.
            indent(d);
            put("<"), put(shown), attributes(*e), put(">"), lineEnd();
            indent(d + 1);
            put(text->text), lineEnd();
            indent(d);
            put("</"), put(shown), put(">"), lineEnd();
          }
          return;
        }
        indent(d);
        put("<"), put(shown), attributes(*e), put(">"), lineEnd();
        // The frame keeps the address of the node the walk passed in, not of the local copy t, so
        // leave can match it; for a result node the frame also keeps depth 0, and its children are
        // written at depth 1.
        stack.push_back(Frame{&given, d, shown});
        return;
      }
      if (t.isLeaf()) {
        const std::string* s = nullptr;
        if (const auto* x = std::get_if<xml::TXNode>(&label)) s = &x->text;
        if (const auto* c = std::get_if<xml::CXNode>(&label)) s = &c->text;
        if (const auto* n = std::get_if<xml::ENNode>(&label)) s = &n->name;
        // A leaf with no text or name to print, and any non-element node with children, falls
        // through to the throw.
        if (s) {
          indent(d);
          put(*s), lineEnd();
          return;
        }
      }
      throw FatalError::unhandled("./MyParser:(245,0)-(254,304)|function showFormattedXML");
    };

    struct Walk {
      std::vector<Frame>& stack;
      decltype(node)& write;
      Printer& printer;
      std::int32_t rootDepth;
      // Returns whether write pushed a frame; the depth is the root's for the first node,
      // otherwise one more than the innermost open element's.
      bool enter(const xml::Tree& t, std::size_t) {
        const std::size_t before = stack.size();
        write(t, stack.empty() ? rootDepth : stack.back().depth + 1);
        return stack.size() > before;
      }
      void leave(const xml::Tree& t) {
        // Nodes that were written whole left no frame, so only the element on top of the stack
        // gets a closing line here.
        if (stack.empty() || stack.back().tree != &t) return;
        printer.indent(stack.back().depth);
        printer.put("</"), printer.put(stack.back().shown), printer.put(">"), printer.lineEnd();
        stack.pop_back();
      }
    };
    xml::walkTree(root, Walk{stack, node, *this, depth});
  }

 private:
  void put(std::string_view s) { sink_(s); }
  void indent(std::int32_t depth) {
    // Indentation is depth x sepBln blanks, produced by blancos with the same flag that picks
    // control and newLine.
    for (const auto& b : blancos(depth * sepBln, flag_)) put(b);
  }
  void lineEnd() { put(newLine(flag_)); }
  void attributes(const xml::ELNode& e) {
    for (const auto& a : e.attributes)
      for (const auto& piece : attrFormat(a)) put(piece);
  }

  Sink& sink_;
  std::int32_t flag_;
};

template <class Sink>
void printTree(Sink& sink, std::int32_t depth, std::int32_t flag, const xml::Tree& tree) {
  Printer<Sink> p(sink, flag);
  p.print(depth, tree);
}

// Callers write the opening parenthesis and any tag first; this writes the rest of the record and
// closes the line.
void writeRecordFields(const NodePos& r, std::ostream& out) {
  out << r.pre << ", " << r.level << ", " << r.last << ", " << r.renCost << ", " << r.cost << ")Embedd:"
      << xml::show(r.node) << '\n';
}

template <class List>
auto firstN(const List& list, std::size_t n) {
  // The count is capped at the list size, so a short list is copied whole.
  return std::vector<typename List::value_type>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(n, list.size())));
}

}  // namespace

// If printing throws, the exception leaves this function and the partial string is dropped.
std::string showFormattedXML(std::int32_t depth, std::int32_t flag, const xml::Tree& tree) {
  std::string out;
  auto sink = [&](std::string_view s) { out.append(s); };
  printTree(sink, depth, flag, tree);
  return out;
}

// Unlike showFormattedXML, anything written before a throw stays in the stream.
void writeFormattedXML(std::ostream& out, std::int32_t depth, std::int32_t flag, const xml::Tree& tree) {
  auto sink = [&](std::string_view s) { out << s; };
  printTree(sink, depth, flag, tree);
}

void viewPos(const NodePos& record, std::ostream& out) {
  out << '(';
  writeRecordFields(record, out);
}

void viewNPos(const TaggedPos& record, std::ostream& out) {
  out << '(' << record.tag << ", ";
  writeRecordFields(record.pos, out);
}

void viewM(const std::pair<std::int32_t, std::string>& pair, std::ostream& out) {
  out << '(' << pair.first << ", " << pair.second << ") ";
}

void viewI(const IndexEntry& entry, std::ostream& out) {
  out << entry.key << ":\nExact:\n";
  mymap([&](const NodePos& r) { viewPos(r, out); }, entry.exact, out);
  out << "Inexact:\n";
  mymap([&](const NodePos& r) { viewPos(r, out); }, entry.synonyms, out);
  out << '\n';
}

void viewS(const SynonymClass& entry, std::ostream& out) {
  out << entry.code << ": ";
  mymap([&](const TaggedPos& r) { viewNPos(r, out); }, entry.records, out);
}

void viewIndex(const ParsedText& structures, std::ostream& out) {
  auto entry = [&](const IndexEntry& e) { viewI(e, out); };
  out << "IndexEL: ";
  mymap(entry, structures.elementIndex.entries(), out);
  out << "IndexTX: ";
  mymap(entry, structures.textIndex.entries(), out);
  out << "Mapping: ";
  mymap([&](const auto& p) { viewM(p, out); }, structures.mapping.pairs(), out);
  out << "Data Tree: ";
  out << '\n';
  // The data tree is printed from depth 0 with layout flag 1.
  writeFormattedXML(out, 0, 1, structures.dataTree->get());
  out << '\n';
}

void viewProva(const RawIndexes& raw, std::ostream& out) {
  // Only the first 20 element-index entries and the first 20 synonym classes are shown; the
  // mapping is listed in full.
  mymap([&](const IndexEntry& e) { viewI(e, out); }, firstN(raw.elementIndex.entries(), 20), out);
  out << "Mapping: ";
  mymap([&](const auto& p) { viewM(p, out); }, raw.mapping.pairs(), out);
  out << "Synonym: ";
  mymap([&](const SynonymClass& c) { viewS(c, out); }, firstN(raw.synonymIndex->get(), 20), out);
  out << '\n';
  out << xml::show(raw.dataTree->get());
}

void prova(std::string text, std::ostream& out) { viewIndex(parseText(std::move(text)), out); }

void prova2(std::string text, std::ostream& out) {
  // The text passes through deleteBlanc before parsing, and the indexes come from buildIndexes
  // rather than parseText as in prova.
  viewProva(buildIndexes(xml::parseDocument(deleteBlanc(text))), out);
}

}  // namespace vorn::index
