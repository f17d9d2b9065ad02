// Query runner, result text printer and condition splitting
// (tests: tests/language/FilterPrintTest.cpp, tests/language/FilterCondTest.cpp,
//  tests/language/FilterRunTest.cpp).
//
// The printer writes one element per line where it can: an element whose only
// child is a childless text is written on one line when 2 * |stored name| +
// |text| + 5 + 3 * depth <= 80 (code points; attributes and the display
// renaming are not counted, so a printed line may be longer than 80), else
// over three lines. It walks the tree with walkTree's explicit stack, so a
// document of any depth prints without native recursion.
//
// Nested queries run from an explicit list (see extractElem), so the depth
// of nesting in a query text does not reach the native stack.
#include "language/Filter.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "language/FilterParser.hpp"
#include "platform/FatalError.hpp"
#include "platform/File.hpp"
#include "platform/Text.hpp"
#include "query/Embedding.hpp"
#include "query/ExternalQuery.hpp"
#include "query/Variables.hpp"

namespace vorn::language {

namespace {

constexpr std::string_view kPrintFailure = "./Filter:(103,0)-(112,278)|function showFormattedXML";
constexpr std::string_view kParseCondFailure = "./Filter:(50,0)-(51,74)|function parseCond";
constexpr std::string_view kParseCondAuxFailure = "./Filter:(53,0)-(58,31)|function parseCondAux";

const xml::TXNode* textLeaf(const xml::Tree& t) {
  const auto* tx = std::get_if<xml::TXNode>(&t.label());
  return tx && t.children().empty() ? tx : nullptr;
}

void indent(std::string& out, std::size_t depth) { out.append(depth * static_cast<std::size_t>(sepBln), ' '); }

void appendAttributes(std::string& out, const xml::Attributes& atts) {
  for (const xml::Attribute& a : atts)
    for (const std::string& piece : attrFormat(a)) out += piece;
}

// An open element waiting for its closing line.
struct Frame {
  const xml::Tree* tree;  // the element (or document root)
  std::string shownName;  // the name written in its lines
  std::size_t depth;      // its depth
};

// Writes the rest of every open element of a document read by preorder
// number, innermost first: each remaining child through `emit(child, depth)`
// (which may open an element of its own) and then the element's closing
// line. The explicit stack keeps a document of any depth off the native
// stack.
template <class OpenFrame, class Emit, class Spill>
void closeOpenElements(std::vector<OpenFrame>& open, std::string& out, Emit&& emit, Spill&& spill) {
  while (!open.empty()) {
    OpenFrame& f = open.back();
    if (f.hasNext()) {
      const std::size_t depth = f.depth + 1;
      emit(f.takeNext(), depth);  // may push a frame: `f` is not used after this
      spill(out);
      continue;
    }
    indent(out, f.depth);
    out += "</" + f.shownName + ">\n";
    open.pop_back();
    spill(out);
  }
}

}  // namespace

std::vector<std::string> blancos(int n) {
  return n > 0 ? std::vector<std::string>(static_cast<std::size_t>(n), " ") : std::vector<std::string>{};
}

std::string control(const std::string& name, int mode) {
  if (mode != 1) return name;
  if (name == "0000") return "Results";
  if (name == "and" || name == "or" || name == "xor") return "ResultQuery";
  return name;
}

std::vector<std::string> attrFormat(const xml::Attribute& attribute) {
  return {" " + attribute.first + "=\"" + attribute.second + "\""};
}

namespace {

// A long result text, written out a chunk at a time: `text` collects it,
// and the object is the spill step formatXML takes.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(std::ostream& stream) : stream_(stream) { text.reserve(2 * kChunk); }
  void operator()(std::string& o) const {
    if (o.size() >= kChunk) flush(o);
  }
  void flush(std::string& o) const {
    stream_.write(o.data(), static_cast<std::streamsize>(o.size()));
    o.clear();
  }
  std::string text;

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  std::ostream& stream_;
};

// Formats into `out`; `spill(out)` is called after each line once `out` has
// grown past a chunk, and may empty it. With `bareTags`, a line that holds
// a tag and follows another such line goes without its indentation (see
// documentText).
template <class Spill>
void formatXML(int depth, int mode, const xml::Tree& tree, std::string& out, Spill&& spill,
               bool bareTags = false) {
  std::vector<Frame> open;
  bool afterText = false;  // the last line written ends in a text
  auto tagIndent = [&](std::size_t d) {
    if (!bareTags || afterText) indent(out, d);
    afterText = false;
  };
  auto textIndent = [&](std::size_t d) {
    indent(out, d);
    afterText = true;
  };
  // Writes one tree at a depth: leaves and one-line elements at once, other
  // elements as an opening line and a frame for their children.
  auto emit = [&](const xml::Tree& t, std::size_t d) {
    const xml::XMLNode& label = t.label();
    const xml::ELNode* el = std::get_if<xml::ELNode>(&label);
    static const xml::ELNode resultRoot{"Result", {}};
    if (std::holds_alternative<xml::RTNode>(label)) {
      el = &resultRoot;
      d = 0;
    }
    if (el) {
      const std::string shown = control(el->name, mode);
      const auto& kids = t.children();
      if (kids.empty()) {
        tagIndent(d);
        out += "<" + shown;
        appendAttributes(out, el->attributes);
        out += "/>\n";
        return;
      }
      if (kids.size() == 1) {
        if (const xml::TXNode* tx = textLeaf(kids[0])) {
          const std::size_t width = 2 * text::length(el->name) + text::length(tx->text) + 5 + 3 * d;
          tagIndent(d);
          out += "<" + shown;
          appendAttributes(out, el->attributes);
          if (width <= static_cast<std::size_t>(maxLengthElement)) {
            out += ">" + tx->text + "</" + shown + ">\n";
          } else {
            out += ">\n";
            textIndent(d + 1);
            out += tx->text + "\n";
            tagIndent(d);
            out += "</" + shown + ">\n";
          }
          return;
        }
      }
      tagIndent(d);
      out += "<" + shown;
      appendAttributes(out, el->attributes);
      out += ">\n";
      open.push_back(Frame{&t, shown, d});
      return;
    }
    const std::string* leafText = nullptr;
    if (const auto* tx = std::get_if<xml::TXNode>(&label)) leafText = &tx->text;
    else if (const auto* cx = std::get_if<xml::CXNode>(&label)) leafText = &cx->text;
    else if (const auto* en = std::get_if<xml::ENNode>(&label)) leafText = &en->name;
    if (!leafText || !t.children().empty()) throw FatalError::unhandled(kPrintFailure);
    textIndent(d);
    out += *leafText + "\n";
  };

  // Every node after the first is followed by a spill, and so is every
  // closing line.
  struct Printer {
    std::vector<Frame>& open;
    decltype(emit)& emitTree;
    decltype(tagIndent)& closingIndent;
    Spill& spillOut;
    std::string& out;
    std::size_t rootDepth;
    bool enter(const xml::Tree& t, std::size_t) {
      const bool top = open.empty();
      const std::size_t before = open.size();
      emitTree(t, top ? rootDepth : open.back().depth + 1);
      if (!top) spillOut(out);
      return open.size() > before;
    }
    void leave(const xml::Tree& t) {
      if (open.empty() || open.back().tree != &t) return;
      closingIndent(open.back().depth);
      out += "</" + open.back().shownName + ">\n";
      open.pop_back();
      spillOut(out);
    }
  };
  xml::walkTree(tree, Printer{open, emit, tagIndent, spill, out, depth < 0 ? 0 : static_cast<std::size_t>(depth)});
}

// False where printing the tree would fail.
bool printable(const xml::Tree& tree) {
  struct Check {
    bool ok = true;
    bool enter(const xml::Tree& t, std::size_t) {
      if (!ok) return false;
      const xml::XMLNode& label = t.label();
      if (std::holds_alternative<xml::ELNode>(label) || std::holds_alternative<xml::RTNode>(label)) return true;
      const bool leafText = std::holds_alternative<xml::TXNode>(label) || std::holds_alternative<xml::CXNode>(label) ||
                            std::holds_alternative<xml::ENNode>(label);
      ok = leafText && t.children().empty();
      return false;
    }
    void leave(const xml::Tree&) {}
  };
  Check check;
  xml::walkTree(tree, check);
  return check.ok;
}

// False where restoring the attributes of the answer tree would fail: an
// element with attributes of its own, an attribute element over anything
// but a text, or a node that is neither an element nor a text leaf.
bool restorable(const xml::Tree& tree) {
  static constexpr auto plainElement = [](const xml::Tree& t) {
    const auto* el = std::get_if<xml::ELNode>(&t.label());
    return el && el->attributes.empty();
  };
  static constexpr auto textLeafNode = [](const xml::Tree& t) {
    return std::holds_alternative<xml::TXNode>(t.label()) && t.isLeaf();
  };
  if (textLeafNode(tree)) return true;
  if (!plainElement(tree)) return false;
  struct Check {
    const xml::Tree* top;
    bool ok = true;
    bool enter(const xml::Tree& c, std::size_t) {
      if (!ok) return false;
      if (&c == top) return true;
      const auto* el = std::get_if<xml::ELNode>(&c.label());
      const bool attribute = el && !el->name.empty() && el->name[0] == '@' && el->attributes.empty() &&
                             c.children().size() == 1;
      if (attribute) {
        ok = textLeafNode(c.children()[0]);
        return false;
      }
      if (plainElement(c)) return true;
      ok = textLeafNode(c);
      return false;
    }
    void leave(const xml::Tree&) {}
  };
  Check check{&tree};
  xml::walkTree(tree, check);
  return check.ok;
}

// True where every name is a plain word and no attribute value or text holds
// a character that could take the document reader out of element content
// ("<", "&", ">", quotes): its printed form then reads back tag by tag, line
// by line.
bool plainMarkup(const xml::Tree& tree) {
  static constexpr auto plainName = [](std::string_view n) {
    return !n.empty() && std::all_of(n.begin(), n.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
             c == '.' || c == ':';
    });
  };
  static constexpr auto plainText = [](std::string_view t) { return t.find_first_of("<>&\"'") == t.npos; };
  struct Check {
    bool ok = true;
    bool enter(const xml::Tree& t, std::size_t) {
      if (!ok) return false;
      const xml::XMLNode& label = t.label();
      if (std::holds_alternative<xml::RTNode>(label)) return true;
      if (const auto* el = std::get_if<xml::ELNode>(&label)) {
        ok = plainName(el->name) && std::all_of(el->attributes.begin(), el->attributes.end(), [](const auto& a) {
               return plainName(a.first) && plainText(a.second);
             });
        return ok;
      }
      const std::string* text = nullptr;
      if (const auto* tx = std::get_if<xml::TXNode>(&label)) text = &tx->text;
      else if (const auto* cx = std::get_if<xml::CXNode>(&label)) text = &cx->text;
      else if (const auto* en = std::get_if<xml::ENNode>(&label)) text = &en->name;
      ok = text && t.children().empty() && plainText(*text);
      return false;
    }
    void leave(const xml::Tree&) {}
  };
  Check check;
  xml::walkTree(tree, check);
  return check.ok;
}

// Fails as printing the tree would, before anything is printed.
void checkPrintable(const xml::Tree& tree) {
  if (!printable(tree)) throw FatalError::unhandled(kPrintFailure);
}

}  // namespace

std::string showFormattedXML(int depth, int mode, const xml::Tree& tree) {
  std::string out;
  formatXML(depth, mode, tree, out, [](std::string&) {});
  return out;
}

std::string documentText(const xml::Tree& tree) {
  std::string out;
  formatXML(0, 0, tree, out, [](std::string&) {}, plainMarkup(tree));
  return out;
}

void writeFormattedXML(std::ostream& stream, int depth, int mode, const xml::Tree& tree) {
  checkPrintable(tree);
  ChunkedOutput spill(stream);
  formatXML(depth, mode, tree, spill.text, spill);
  spill.flush(spill.text);
}

std::vector<std::string> searchVars(std::string_view s, std::vector<std::string> names) {
  // Each capital goes in front of the list: the last found comes first.
  std::vector<std::string> out;
  for (auto it = s.rbegin(); it != s.rend(); ++it)
    if (*it >= 'A' && *it <= 'Z') out.emplace_back(1, *it);
  out.insert(out.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
  return out;
}

std::vector<std::string> addDistinctVars(const std::vector<std::string>& added, std::vector<std::string> have) {
  std::unordered_set<std::string> present(have.begin(), have.end());
  for (const std::string& n : added)
    if (present.insert(n).second) have.push_back(n);
  return have;
}

LabelParts parseLabel(std::string_view c) {
  const std::size_t at = c.find("match");
  if (at == std::string_view::npos) return {"N", searchVars(c, {}), std::string(c)};
  std::string_view before = c.substr(0, at);
  before = before.substr(0, before.find(' '));
  std::string_view after = c.substr(at + 5);
  const std::size_t firstNonBlank = after.find_first_not_of(' ');
  after = firstNonBlank == std::string_view::npos ? std::string_view{} : after.substr(firstNonBlank);
  return {"R", {std::string(before)}, std::string(after)};
}

query::ConditionSet parseCondAux(const std::vector<xml::Tree>& trees, query::ConditionSet soFar) {
  std::vector<query::MatchCondition> matches;  // in query order
  std::vector<query::ExprCondition> exprs;     // in query order
  std::unordered_set<std::string> present(soFar.required.begin(), soFar.required.end());
  for (const xml::Tree& t : trees) {
    const xml::TXNode* tx = textLeaf(t);
    if (!tx) throw FatalError::unhandled(kParseCondAuxFailure);
    LabelParts parts = parseLabel(tx->text);
    for (const std::string& v : parts.vars)
      if (present.insert(v).second) soFar.required.push_back(v);
    if (parts.kind == "R")
      matches.push_back(query::MatchCondition{parts.vars.front(), std::move(parts.text)});
    else
      exprs.push_back(query::ExprCondition{std::move(parts.vars), std::move(parts.text)});
  }
  // Each condition went in front of the lists: the last one first.
  std::reverse(matches.begin(), matches.end());
  std::reverse(exprs.begin(), exprs.end());
  matches.insert(matches.end(), soFar.matchConditions.begin(), soFar.matchConditions.end());
  exprs.insert(exprs.end(), soFar.exprConditions.begin(), soFar.exprConditions.end());
  soFar.matchConditions = std::move(matches);
  soFar.exprConditions = std::move(exprs);
  return soFar;
}

query::ConditionSet parseCond(const xml::Tree& conditions) {
  if (const xml::TXNode* tx = textLeaf(conditions); tx && tx->text == "conditions") return {};
  const auto* el = std::get_if<xml::ELNode>(&conditions.label());
  if (!el || el->name != "conditions" || !el->attributes.empty()) throw FatalError::unhandled(kParseCondFailure);
  return parseCondAux(conditions.children(), {});
}

std::string getLabel(const xml::Tree& tree) {
  const xml::TXNode* tx = textLeaf(tree);
  if (!tx) throw FatalError::unhandled("./Filter|function getLabel");
  return tx->text;
}

namespace {

// The count text as a signed decimal integer; bounds beyond the int range
// are clamped (such a bound counts every answer either way).
int readCount(const std::string& s) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') throw FatalError("Prelude.read: no parse");
    v = std::min<long long>(v * 10 + (s[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (i == (negative ? 1U : 0U)) throw FatalError("Prelude.read: no parse");
  v = negative ? -v : v;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

const xml::ELNode* plainElement(const xml::Tree& t, std::string_view name) {
  const auto* el = std::get_if<xml::ELNode>(&t.label());
  return el && el->name == name && el->attributes.empty() ? el : nullptr;
}

}  // namespace

std::string_view fileDocument(const std::string& path, std::string_view fileText) {
  // The file was read as UTF-8, a stray byte as the character of its code:
  // the UTF-16 marks FF FE and FE FF (which also begin the UTF-32 ones) now
  // read as two such characters, and 00 00 FE FF as two NULs before them.
  static constexpr std::string_view wideMarks[] = {"\xC3\xBF\xC3\xBE", "\xC3\xBE\xC3\xBF",
                                                   std::string_view("\0\0\xC3\xBE\xC3\xBF", 6)};
  for (std::string_view mark : wideMarks)
    if (fileText.starts_with(mark)) throw FatalError(path + ": UTF-16 documents are not supported");
  static constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
  if (fileText.starts_with(utf8Mark)) fileText.remove_prefix(utf8Mark.size());
  return fileText;
}

std::string readDocumentFile(const std::string& path) {
  std::string text = platform::readTextFile(path);
  const std::size_t mark = text.size() - fileDocument(path, text).size();
  text.erase(0, mark);
  return text;
}

namespace {

// The document of a source that is not a query: a file's contents, or a
// document written in the query itself (used like a file's contents).
std::string plainSourceDocument(const xml::Tree& source) {
  const bool oneTextChild = source.children().size() == 1 && textLeaf(source.children()[0]);
  if (plainElement(source, "file") && oneTextChild) return readDocumentFile(getLabel(source.children()[0]));
  if ((plainElement(source, "term") || plainElement(source, "xml")) && oneTextChild)
    return getLabel(source.children()[0]);
  throw FatalError::unhandled("./Filter|function manageFilter");
}

// One query of a nesting chain, read and checked, waiting for its document.
struct PendingQuery {
  int level;
  std::string mode;
  query::ConditionSet conditions;
  int count;
  std::string filterType;
  const xml::Tree* pattern;
};

}  // namespace

// A query whose source is another query runs on the printed result of that
// one. The chain is read outermost first (so its checks fail in the order a
// recursive reading would meet them) and run innermost first from a list, so
// that however deeply a query text nests queries the runner's stack stays flat.
namespace {

// The text of a nested query's answers that are the pairings of a root's
// members, as the next query reads it. It is as large as their number times
// their members: no smaller text is known to give the next query the same
// run, since a son alone reads back with other blanks than among its
// neighbours.
std::string pairingsDocument(const query::PairedAnswers& paired) {
  query::AnswerList all;
  paired.forEach([&](const index::NodePos& a) { all.push_back(a); });
  return showFormattedXML(0, 0, xml::elTree("0000", query::exctractTree(paired.code(), all)));
}

// The result tree of an outcome that is not pairings.
xml::Tree builtOutcome(const query::QueryOutcome& outcome) {
  if (outcome.remaining) return xml::elTree("0000", {outcome.remaining->build()});
  if (outcome.records) return xml::elTree("0000", query::exctractTree(outcome.code, *outcome.records));
  return outcome.tree;
}

// The chain run; with `unbuilt`, the last query's outcome may leave its
// remaining document unbuilt.
query::QueryOutcome runChain(const std::vector<xml::Tree>& children, int level, bool unbuilt) {
  std::vector<PendingQuery> chain;
  const std::vector<xml::Tree>* current = &children;
  std::string document;
  while (true) {
    const std::vector<xml::Tree>& c = *current;
    if (c.size() != 6) throw FatalError::unhandled("./Filter|function extractElem");
    PendingQuery q{level, getLabel(c[0]), {}, 0, {}, &c[1]};
    q.conditions = parseCond(c[3]);
    q.count = readCount(getLabel(c[5]));
    q.filterType = getLabel(c[4]);
    chain.push_back(std::move(q));
    const xml::Tree& source = c[2];
    if (!plainElement(source, "rule")) {
      document = plainSourceDocument(source);
      break;
    }
    current = &source.children();
    level = 0;  // a nested query runs at level 0
  }
  xml::Tree result;
  std::shared_ptr<const query::PairedAnswers> paired;  // the last run's answers, when pairings
  for (auto q = chain.rbegin(); q != chain.rend(); ++q) {
    if (q != chain.rbegin()) document = paired ? pairingsDocument(*paired) : documentText(result);
    paired = nullptr;
    // The run takes the text over: a large document is then held once.
    if (unbuilt && q + 1 == chain.rend())
      return query::evalExternalQueryOutcome(q->mode, std::string(defaultSearchType), std::move(document),
                                             q->conditions, q->filterType, q->level, *q->pattern, q->count);
    if (q + 1 == chain.rend()) {
      result = query::evalExternalQuery(q->mode, std::string(defaultSearchType), std::move(document),
                                        q->conditions, q->filterType, q->level, *q->pattern, q->count);
      break;
    }
    query::QueryOutcome outcome = query::evalExternalQueryOutcome(
        q->mode, std::string(defaultSearchType), std::move(document), q->conditions, q->filterType, q->level,
        *q->pattern, q->count);
    paired = std::move(outcome.paired);
    if (!paired) result = builtOutcome(outcome);
  }
  return {std::move(result), nullptr};
}

// Writes "0000" over the remaining document as writeFormattedXML writes the
// built tree (layout 1): an element whose subtree is large is written as its
// opening line, its children and its closing line, each child built and
// written in turn, so that the whole remaining document is never built.
void writeRemaining(std::ostream& stream, const query::RemainingDocument& doc) {
  if (!doc.opens(1)) {
    writeFormattedXML(stream, 0, 1, xml::elTree("0000", {doc.build(1)}));
    return;
  }
  constexpr std::int32_t large = 512;  // nodes in a subtree built at once, at most
  ChunkedOutput spill(stream);
  std::string& out = spill.text;
  struct Open {
    std::vector<std::int32_t> kids;
    std::size_t next;
    std::string shownName;
    std::size_t depth;

    bool hasNext() const { return next < kids.size(); }
    std::int32_t takeNext() { return kids[next++]; }
  };
  // Its own walk, not walkTree: the document is read by preorder number and
  // no tree of it is built.
  std::vector<Open> open;
  auto emit = [&](std::int32_t p, std::size_t depth) {
    if (doc.last(p) - p < large || !doc.opens(p)) {
      formatXML(static_cast<int>(depth), 1, doc.build(p), out, spill);
      return;
    }
    const xml::ELNode el = doc.element(p);
    std::string shown = control(el.name, 1);
    indent(out, depth);
    out += "<" + shown;
    appendAttributes(out, el.attributes);
    out += ">\n";
    open.push_back(Open{doc.kids(p), 0, std::move(shown), depth});
  };
  const std::string root = control("0000", 1);
  out += "<" + root + ">\n";
  emit(1, 1);
  closeOpenElements(open, out, emit, spill);
  out += "</" + root + ">\n";
  spill.flush(out);
}

// Writes "0000" over the list exctractTree(code, .) makes of the records
// `forEach` gives (two items or more, given twice in the same order) as
// writeFormattedXML writes the built tree (layout 1), each item made and
// written in turn. Every answer is restored first, so that a failure of the
// restoration, or then of the printing, comes before anything is written,
// as it does for the built tree. With `stableSons`, the sons of combined
// answers are the same trees wherever the same son recurs, so each is
// restored and checked once; with `hasPieces` as well, `forEachPiece` gives
// records that hold among them every son the records can hold.
template <class ForEach, class ForEachPiece>
void writeAnswers(std::ostream& stream, ForEach&& forEach, ForEachPiece&& forEachPiece, int code,
                  bool stableSons, bool hasPieces) {
  query::SharedAttributeRestorer shared;
  std::unordered_map<const void*, bool> sonPrintable;
  auto restore = [&](const xml::Tree& t) {
    if (stableSons) return shared.restore(t);
    query::SharedAttributeRestorer own;
    return own.restore(t);
  };
  auto kept = [code](const index::NodePos& a) { return code != 2 || a.cost == 0; };
  bool fails = false;
  auto check = [&](const index::NodePos& a) {
    const xml::Tree t = restore(a.node);
    if (!stableSons || !query::isCombinedAnswer(t)) {
      if (!printable(t)) fails = true;
      return;
    }
    for (const xml::Tree& c : t.children()) {
      auto [it, fresh] = sonPrintable.try_emplace(c.identity());
      if (fresh) it->second = printable(c);
      if (!it->second) fails = true;
    }
  };
  // Where the pieces hold every son the records can have and none of them
  // fails, no record can: the records need not be checked one by one.
  bool piecesPass = stableSons && hasPieces;
  if (piecesPass) {
    forEachPiece([&](const index::NodePos& a) {
      if (!piecesPass) return;
      if (!restorable(a.node))
        piecesPass = false;
      else
        check(a);
    });
    piecesPass = piecesPass && !fails;
    fails = false;
  }
  if (!piecesPass)
    forEach([&](const index::NodePos& a) {
      if (kept(a)) check(a);
    });
  if (fails) throw FatalError::unhandled(kPrintFailure);
  ChunkedOutput spill(stream);
  std::string& out = spill.text;
  const std::string root = control("0000", 1);
  out += "<" + root + ">\n";
  forEach([&](const index::NodePos& a) {
    if (!kept(a)) return;
    if (code == 1) formatXML(1, 1, xml::elTree("Query Rank", {}, {{"rank", std::to_string(a.cost)}}), out, spill);
    formatXML(1, 1, restore(a.node), out, spill);
    spill(out);
  });
  out += "</" + root + ">\n";
  spill.flush(out);
}

void writeAnswers(std::ostream& stream, const query::AnswerList& records, int code) {
  writeAnswers(
      stream,
      [&records](auto&& visit) {
        for (const index::NodePos& a : records) visit(a);
      },
      [](auto&&) {}, code, true, false);
}

void writeAnswers(std::ostream& stream, const query::PairedAnswers& paired) {
  writeAnswers(
      stream, [&paired](auto&& visit) { paired.forEach(visit); },
      [&paired](auto&& visit) { paired.forEachPiece(visit); }, paired.code(), paired.sharesSons(), true);
}

}  // namespace

xml::Tree extractElem(const std::vector<xml::Tree>& children, int level) {
  return runChain(children, level, false).tree;
}

xml::Tree manageFilter(int level, const std::string& mode, const xml::Tree& pattern, const xml::Tree& source,
                       const query::ConditionSet& conditions, const xml::Tree& filterTypeLeaf,
                       int countThreshold) {
  const std::string filterType = getLabel(filterTypeLeaf);
  std::string document = plainElement(source, "rule")
                                   ? documentText(extractElem(source.children(), 0))
                                   : plainSourceDocument(source);
  // The run takes the text over: a large document is then held once.
  return query::evalExternalQuery(mode, std::string(defaultSearchType), std::move(document), conditions,
                                  filterType, level, pattern, countThreshold);
}

std::optional<std::string> filterXML2(std::string_view queryText) {
  ParseResult r = filterParser(queryText);
  const auto* ok = std::get_if<ParseOk>(&r);
  if (!ok) return std::nullopt;
  if (!plainElement(ok->value, "rule")) throw FatalError::unhandled("./Filter|function filterXML2");
  return showFormattedXML(0, 1, extractElem(ok->value.children(), 1));
}

ClockReading readClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return ClockReading{ms / 1000, (ms % 1000) * 1000000000LL};
}

std::string timeDiffLine(ClockReading earlier, ClockReading later) {
  return "TimeDiff {tdYear = 0, tdMonth = 0, tdDay = 0, tdHour = 0, tdMin = 0, tdSec = " +
         std::to_string(later.seconds - earlier.seconds) +
         ", tdPicosec = " + std::to_string(later.picoseconds - earlier.picoseconds) + "}";
}

bool filterXML(std::string_view queryText, std::ostream& out) {
  ParseResult r = filterParser(queryText);
  if (const auto* fail = std::get_if<ParseFail>(&r)) {
    out << "Attention " << fail->message << "\n";
    return false;
  }
  const xml::Tree& rule = std::get<ParseOk>(r).value;
  if (!plainElement(rule, "rule")) throw FatalError::unhandled("./Filter|function filterXML");
  const ClockReading start = readClock();
  const query::QueryOutcome result = runChain(rule.children(), 1, true);
  // Written in pieces: a large result is never held as one text.
  if (result.remaining)
    writeRemaining(out, *result.remaining);
  else if (result.records)
    writeAnswers(out, *result.records, result.code);
  else if (result.paired)
    writeAnswers(out, *result.paired);
  else
    writeFormattedXML(out, 0, 1, result.tree);
  out << "\n";
  const ClockReading end = readClock();
  out << "Ricerca embedding, tempo impiegato:\n" << timeDiffLine(start, end) << "\n";
  return true;
}

bool filterXML(std::string_view queryText) { return filterXML(queryText, std::cout); }

}  // namespace vorn::language
