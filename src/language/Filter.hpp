// The query runner: query text -> rule tree -> document -> result tree ->
// result text; with the result text printer and the condition splitting.
//
//   filterXML2("\nfilterOneBest name() in file 'a.xml' (P)")
//     -> "<Results>\n   <Query Rank rank=\"0\"/>\n   <name>Rome</name>\n</Results>\n"
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/Conditions.hpp"
#include "xml/XML.hpp"

namespace vorn::language {

// ---- Result text printer ----

// Blanks of indentation per depth level.
inline constexpr int sepBln = 3;
// Width limit of the one-line form of an element holding one text.
inline constexpr int maxLengthElement = 80;

// n texts of one blank each (none for n <= 0).
std::vector<std::string> blancos(int n);
// The name an element is written under: in mode 1 "0000" is "Results" and
// "and", "or", "xor" are "ResultQuery"; otherwise the name itself.
std::string control(const std::string& name, int mode);
// One text: a blank, name, "=", the value in double quotes (nothing escaped).
std::vector<std::string> attrFormat(const xml::Attribute& attribute);

// The tree as indented text, one line per element where it fits (see the
// Filter.cpp comment). Every line ends with a line feed. A processing
// instruction, or a text, comment or entity with children, is an unhandled
// case (FatalError). Deep trees are printed with an explicit stack.
std::string showFormattedXML(int depth, int mode, const xml::Tree& tree);
// The printed result of a nested query as the outer query reads it: the text
// of showFormattedXML(0, 0, tree) where that text could read back otherwise,
// else the same without the blanks that stand alone between two tags (they
// give no text node; a chain of nested queries then does not print the
// indentation of every enclosing result again at each level). Reads back
// as the same document; fails as showFormattedXML.
std::string documentText(const xml::Tree& tree);
// The same text written to a stream in pieces; fails as showFormattedXML
// would before writing anything.
void writeFormattedXML(std::ostream& stream, int depth, int mode, const xml::Tree& tree);

// ---- Condition splitting ----

// ("R", [variable], pattern) for a text holding "match"; else
// ("N", its capital letters last first, the text).
struct LabelParts {
  std::string kind;                // "R" or "N"
  std::vector<std::string> vars;   // the variable names
  std::string text;                // the pattern ("R") or the whole condition ("N")
  friend bool operator==(const LabelParts&, const LabelParts&) = default;
};
LabelParts parseLabel(std::string_view condition);
// `names` with one one-letter name put in front per capital A-Z of s, left to right.
std::vector<std::string> searchVars(std::string_view s, std::vector<std::string> names);
// `have` followed by the names of `added` it does not hold yet, each once.
std::vector<std::string> addDistinctVars(const std::vector<std::string>& added, std::vector<std::string> have);
// The conditions child of a rule tree (the text "conditions" or an element
// "conditions" over one text per condition) as a ConditionSet.
query::ConditionSet parseCond(const xml::Tree& conditions);
// The loop of parseCond over the condition trees (lists so far as given, in
// their stored orders).
query::ConditionSet parseCondAux(const std::vector<xml::Tree>& trees, query::ConditionSet soFar);

// ---- Runner ----

// The search type every run starts with.
inline constexpr std::string_view defaultSearchType = "E";

// The text of a text leaf without children; anything else is an unhandled case.
std::string getLabel(const xml::Tree& tree);
// Runs a parsed query (the children of its rule tree) at a nesting level.
xml::Tree extractElem(const std::vector<xml::Tree>& children, int level);
// The document in the text of a file (as readTextFile gives it): a UTF-8
// byte order mark at its start is dropped; a text that starts with a UTF-16
// or UTF-32 byte order mark throws
// FatalError("<path>: UTF-16 documents are not supported").
std::string_view fileDocument(const std::string& path, std::string_view fileText);
// The text of a document file, read and taken as fileDocument does.
std::string readDocumentFile(const std::string& path);
// Gets the document from the source and evaluates the query on it.
xml::Tree manageFilter(int level, const std::string& mode, const xml::Tree& pattern, const xml::Tree& source,
                       const query::ConditionSet& conditions, const xml::Tree& filterTypeLeaf,
                       int countThreshold);

// The window's entry: the result text, or nothing when the text does not
// parse. File and evaluation errors are FatalError.
std::optional<std::string> filterXML2(std::string_view queryText);

// The console entry: writes "Attention " and the parse error, or the result
// text, a line feed, "Ricerca embedding, tempo impiegato:" and the
// elapsed-time line. Gives false when the text did not parse, so that a
// program can end with a status that tells the two apart.
bool filterXML(std::string_view queryText);
bool filterXML(std::string_view queryText, std::ostream& out);

// A wall-clock reading: whole seconds and the picoseconds of the
// milliseconds within the second.
struct ClockReading {
  std::int64_t seconds = 0;
  std::int64_t picoseconds = 0;
};
ClockReading readClock();
// "TimeDiff {tdYear = 0, ..., tdSec = S, tdPicosec = P}", the parts of
// later - earlier subtracted one by one, not normalised.
std::string timeDiffLine(ClockReading earlier, ClockReading later);

}  // namespace vorn::language
