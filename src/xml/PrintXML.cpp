// The XML writer. Tests: tests/xml/PrintXMLTest.cpp
#include "xml/PrintXML.hpp"

#include <iostream>

#include "platform/FatalError.hpp"
#include "xml/TreeBuild.hpp"

namespace vorn::xml {

// Escapes only "&", "<" and ">": quotes pass through because character data is not
// quote-delimited. The text is appended to out without clearing it.
void appendEscapedText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
}

// Escapes both quote kinds as well as "&", "<" and ">", so a value cannot close the double-quoted
// form that appendAttribute writes around it.
void appendEscapedAttValue(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
}

// The tail is appended unescaped, so escapeText("a<b", ";") gives "a&lt;b;".
std::string escapeText(std::string_view text, std::string_view tail) {
  std::string out;
  appendEscapedText(out, text);
  out += tail;
  return out;
}

std::string escapeAttValue(std::string_view text, std::string_view tail) {
  std::string out;
  appendEscapedAttValue(out, text);
  out += tail;
  return out;
}

namespace {

// The leading blank lets attributes follow the element name directly: name x with value a"b
// appends ` x="a&quot;b"`.
void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out.push_back(' ');
  out += name;
  out += "=\"";
  appendEscapedAttValue(out, value);
  out.push_back('"');
}

void appendAttributes(std::string& out, const Attributes& atts) {
  for (const auto& [k, v] : atts) appendAttribute(out, k, v);
}

// The blank before the data is written only when there is data, so a target t with empty data
// gives "<?t?>".
void appendPI(std::string& out, const std::string& target, const std::string& data) {
  out += "<?";
  out += target;
  if (!data.empty()) {
    out.push_back(' ');
    out += data;
  }
  out += "?>";
}

// The line feed sits inside the tag, where XML allows whitespace, so it adds no character data to
// the document.
void appendEndTag(std::string& out, const std::string& name) {
  out += "</";
  out += name;
  out += "\n>";
}

// Dispatches on the variant index, so cases 0 to 6 must follow the order of XMLEvent's
// alternatives; every other index is read as an ErrorEvent.
void appendEvent(std::string& out, const XMLEvent& ev) {
  switch (ev.index()) {
    case 0: {
      const auto& s = std::get<StartEvent>(ev);
      out.push_back('<');
      out += s.name;
      out += showAttributes(s.attributes);
      out.push_back('>');
      return;
    }
    case 1: {
      const auto& s = std::get<EmptyEvent>(ev);
      out.push_back('<');
      out += s.name;
      out += showAttributes(s.attributes);
      out += "/>";
      return;
    }
    case 2: appendEndTag(out, std::get<EndEvent>(ev).name); return;
    // Only character data is escaped here; entity names and comment texts below are written as
    // they are.
    case 3: appendEscapedText(out, std::get<TextEvent>(ev).text); return;
    case 4: {
      const auto& p = std::get<PIEvent>(ev);
      appendPI(out, p.target, p.data);
      return;
    }
    case 5:
      out.push_back('&');
      out += std::get<GERefEvent>(ev).name;
      out.push_back(';');
      return;
    case 6:
      out += "<!--";
      out += std::get<CommentEvent>(ev).text;
      out += "-->";
      return;
    // Whatever was appended before the error is lost with the local string in showEvent and
    // showEvents.
    default: throw FatalError(std::get<ErrorEvent>(ev).message);
  }
}

}  // namespace

std::string showAttributes(const Attributes& atts) {
  std::string out;
  appendAttributes(out, atts);
  return out;
}

std::string showAttributes(const EventAttributes& atts) {
  std::string out;
  for (const auto& a : atts) appendAttribute(out, a.name, a.value());
  return out;
}

std::string showEvent(const XMLEvent& ev) {
  std::string out;
  appendEvent(out, ev);
  return out;
}

std::string showEvents(const std::vector<XMLEvent>& evs) {
  std::string out;
  for (const auto& ev : evs) appendEvent(out, ev);
  return out;
}

void printEvent(const XMLEvent& ev) { std::cout << showEvent(ev); }

void printEvents(const std::vector<XMLEvent>& evs) {
  // Each event is written as soon as it is shown, so events before an ErrorEvent are already on
  // standard output when it throws.
  for (const auto& ev : evs) printEvent(ev);
}

// Goes through serializeTree's events, unlike showXML, which walks the tree itself.
void printXML(const Tree& t) { printEvents(serializeTree(t)); }

// enter writes each node's opening form and, by its return value, decides whether walkTree
// descends; leave closes elements. A document root writes nothing of its own.
std::string showXML(const Tree& t) {
  struct Writer {
    std::string& out;
    bool enter(const Tree& n, std::size_t) {
      const XMLNode& label = n.label();
      if (const auto* el = std::get_if<ELNode>(&label)) {
        out.push_back('<');
        out += el->name;
        appendAttributes(out, el->attributes);
        // An element a without children gives "<a/>", and leave then writes no end tag; with
        // children it gives "<a>" … "</a\n>".
        out += n.children().empty() ? "/>" : ">";
        return true;
      }
      if (auto* x = std::get_if<TXNode>(&label)) {
        appendEscapedText(out, x->text);
      } else if (auto* p = std::get_if<PINode>(&label)) {
        appendPI(out, p->target, p->data);
      } else if (auto* c = std::get_if<CXNode>(&label)) {
        out += "<!--";
        out += c->text;
        out += "-->";
      } else if (auto* r = std::get_if<ENNode>(&label)) {
        out.push_back('&');
        out += r->name;
        out.push_back(';');
      }
      // Only a document root walks its children besides an element.
      return std::holds_alternative<RTNode>(label);
    }
    void leave(const Tree& n) {
      const auto* el = std::get_if<ELNode>(&n.label());
      // Must test the same condition as enter, or a childless element would get an end tag after
      // "<a/>".
      if (el && !n.children().empty()) appendEndTag(out, el->name);
    }
  };
  std::string out;
  walkTree(t, Writer{out});
  return out;
}

}  // namespace vorn::xml
