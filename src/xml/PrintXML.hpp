// The XML writer: events and document trees written back as XML text.
//
// Character data and attribute values are escaped; element names,
// attribute names, processing-instruction targets and data, comment texts
// and entity names are written exactly as they are (no caller passes such
// values with "<", "&" or "--" in them, so they are not escaped here). The
// only line feed written is the one inside every end tag ("</a\n>").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xml/XML.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::xml {

// The text with "&", "<", ">" escaped, followed by tail.
std::string escapeText(std::string_view text, std::string_view tail = {});
// The value with '"', "&", "'", "<", ">" escaped, followed by tail.
std::string escapeAttValue(std::string_view text, std::string_view tail = {});
void appendEscapedText(std::string& out, std::string_view text);
void appendEscapedAttValue(std::string& out, std::string_view text);

// ' name="value"' for each attribute, in order.
std::string showAttributes(const Attributes& atts);
std::string showAttributes(const EventAttributes& atts);

// The text of one event; an ErrorEvent stops the program (FatalError with
// its message).
std::string showEvent(const XMLEvent& ev);
// The texts of the events joined.
std::string showEvents(const std::vector<XMLEvent>& evs);
// The same onto standard output, one event after the other.
void printEvent(const XMLEvent& ev);
void printEvents(const std::vector<XMLEvent>& evs);
// printEvents of serializeTree of the tree.
void printXML(const Tree& t);
// The text of a tree; an element without children as "<a/>".
std::string showXML(const Tree& t);

}  // namespace vorn::xml
