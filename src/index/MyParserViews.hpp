// The index builder's own indented XML printer and its debug dumps of the
// document index. No user action reaches them; they show a developer what a
// run indexed. Every view writes to the stream it is given (standard output
// by default), piece by piece, so a failure while a value is worked out
// leaves what was written before it.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/MyParser.hpp"
#include "platform/FatalError.hpp"
#include "xml/XML.hpp"

namespace vorn::index {

// Blanks of indentation per level.
inline constexpr std::int32_t sepBln = 3;
// Column limit of the one-line form of an element holding a single text.
inline constexpr std::int32_t maxLengthElement = 80;

// The line end of a layout flag: 0 none, 1 a line feed; any other flag fails
// with "./MyParser:(256,0)-(258,19)|function newLine".
template <class F>
std::string newLine(F flag) {
  if (flag == F(0)) return "";
  if (flag == F(1)) return "\n";
  throw FatalError::unhandled("./MyParser:(256,0)-(258,19)|function newLine");
}

// `count` one-blank texts with flag 1; none with flag 0 or a count of 0 (a
// negative count gives none as well); any other flag with a positive count
// fails with "./MyParser:(238,0)-(240,34)|function blancos".
template <class N, class F>
std::vector<std::string> blancos(N count, F flag) {
  if (!(count > N(0))) return {};
  if (flag == F(0)) return {};
  if (flag == F(1)) return std::vector<std::string>(static_cast<std::size_t>(count), " ");
  throw FatalError::unhandled("./MyParser:(238,0)-(240,34)|function blancos");
}

// The name as the pretty form shows it: with flag 1, "0000" is "Results" and
// "and", "or", "xor" are "ResultQuery"; otherwise the name unchanged.
template <class F>
std::string control(std::string_view name, F flag) {
  if (flag == F(1)) {
    if (name == "0000") return "Results";
    if (name == "and" || name == "or" || name == "xor") return "ResultQuery";
  }
  return std::string(name);
}

// The text of one attribute: a blank, the name, "=", the value in double
// quotes (nothing escaped).
std::vector<std::string> attrFormat(const xml::Attribute& attribute);

// The tree as indented XML-like text: flag 1 pretty (one node per line, three
// blanks per level), flag 0 compact. Nothing is escaped. A processing
// instruction, or a text, comment or entity node with children, fails with
// "./MyParser:(245,0)-(254,304)|function showFormattedXML".
std::string showFormattedXML(std::int32_t depth, std::int32_t flag, const xml::Tree& tree);
// The same text written to `out` as it is produced.
void writeFormattedXML(std::ostream& out, std::int32_t depth, std::int32_t flag, const xml::Tree& tree);

// One index record as a line: "(pre, level, last, renaming cost, cost)Embedd:"
// and the node's text form.
void viewPos(const NodePos& record, std::ostream& out = std::cout);
// One synonym-index record as a line: "(tag, " then as viewPos.
void viewNPos(const TaggedPos& record, std::ostream& out = std::cout);
// One mapping pair: "(number, label) ", no line end.
void viewM(const std::pair<std::int32_t, std::string>& pair, std::ostream& out = std::cout);

// Runs the action on each element in order, then writes one line end.
template <class List, class Action>
void mymap(Action&& action, const List& list, std::ostream& out = std::cout) {
  for (const auto& element : list) action(element);
  out << '\n';
}

// One index entry: the key, its exact records under "Exact:" and its synonym
// records under "Inexact:".
void viewI(const IndexEntry& entry, std::ostream& out = std::cout);
// One synonym class: its code, ": " and its records.
void viewS(const SynonymClass& entry, std::ostream& out = std::cout);

// The dump of what a query run searches: element index, text index, mapping
// and data tree.
void viewIndex(const ParsedText& structures, std::ostream& out = std::cout);
// The dump of the walk's raw output: the first 20 element-index entries, the
// mapping, the first 20 synonym classes and the data tree's text form.
void viewProva(const RawIndexes& raw, std::ostream& out = std::cout);

// viewIndex of the document index of a document text.
void prova(std::string text, std::ostream& out = std::cout);
// viewProva of the raw walk output of a document text.
void prova2(std::string text, std::ostream& out = std::cout);

}  // namespace vorn::index
