// Query lexer, grammar, rule actions and parser entry
// (tests: tests/language/FilterLexerTest.cpp, tests/language/FilterParserTest.cpp).
//
// The lexer applies the token rules directly instead of searching the token
// pattern: keywords win at the start of a longer word ("orange" is or, ange)
// because the pattern lists them before the word alternative, while "in" is
// found as a word; quoted texts take every character but the apostrophe and
// end at the next one; conditions end at their first closing ampersand and
// only take characters of their narrow class; anything else is the end of the
// input.
//
// One departure from the pattern search: a word that is a label of the tag
// vocabulary is read whole even where it begins with a keyword, so the tag
// "country" can be queried ("countryX" is still count, ryX).
//
// The parse table is generated from the grammar below by the LALR(1)
// generator: shift beats reduce, and of competing reductions the highest rule
// number wins, so a parenthesised single node becomes a one-member "xor"
// group ("or" after "?") and a((b()) ? c()) is rejected although the grammar
// derives it. States with one reduction reduce on any lookahead.
//
// Lists are right-recursive in the grammar; their values are kept reversed
// (members appended as they are reduced) and put in order once, when the
// enclosing rule takes them, so long lists cost linear time.
#include "language/FilterParser.hpp"

#include <algorithm>
#include <array>

#include "index/ClassTable.hpp"
#include "platform/Text.hpp"
#include "regexp/Regexp.hpp"
#include "xml/TextForm.hpp"

namespace vorn::language {

namespace {

// Terminal numbers, by symbol.
enum : int {
  tCount = 18, tFilterBest, tFilterAll, tFilterBExact, tFilterAExact, tFile, tType, tVar, tNum,
  tText, tTag, tCond, tIn, tAnd, tOr, tXor, tWhere, tP, tN, tOB, tCB, tComma, tBar, tQmark, tEOF
};

struct KindInfo {
  std::string_view name;
  int terminal;
  bool payload;
};

constexpr std::array<KindInfo, 25> kKinds{{
    {"TokenVar", tVar, true},          {"TokenText", tText, true},
    {"TokenTag", tTag, true},          {"TokenCond", tCond, true},
    {"TokenNum", tNum, true},          {"TokenCount", tCount, false},
    {"TokenFilterBest", tFilterBest, false}, {"TokenFilterAll", tFilterAll, false},
    {"TokenFilterBExact", tFilterBExact, false}, {"TokenFilterAExact", tFilterAExact, false},
    {"TokenFile", tFile, false},       {"TokenType", tType, false},
    {"TokenIn", tIn, false},           {"TokenAnd", tAnd, true},
    {"TokenOr", tOr, true},            {"TokenXor", tXor, true},
    {"TokenWhere", tWhere, false},     {"TokenP", tP, true},
    {"TokenN", tN, true},              {"TokenOB", tOB, false},
    {"TokenCB", tCB, false},           {"TokenComma", tComma, false},
    {"TokenBar", tBar, false},         {"TokenQmark", tQmark, false},
    {"TokenEOF", tEOF, false},
}};

// ---- Character classes (code points) ----

bool isWhite(char32_t c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ' || c == 0xA0; }
bool isAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isWordChar(char32_t c) { return isAsciiAlnum(c) || c == '[' || c == ']' || c == '_'; }
// Any file path a dialog returns can stand in a quoted text; only the
// apostrophe, which closes it, is left out.
bool isQuotedChar(char32_t c) { return c != '\''; }
bool isCondChar(char32_t c) {
  static constexpr std::string_view extra = "\\+._(),->:=/<$[]*'";
  return isAsciiAlnum(c) || (c < 128 && extra.find(static_cast<char>(c)) != std::string_view::npos) ||
         isWhite(c);
}

constexpr std::array<std::string_view, 12> kKeywordPrefixes{
    "count", "filterAllExact", "filterBestExact", "filterOneBest", "filterAllBest", "file",
    "where", "and", "or", "xor", "(N)", "(P)"};

// A delimited text: `delim`, characters of `inClass`, `delim`; its length in
// bytes, or 0 when it is not well formed.
template <class Pred>
std::size_t delimited(std::string_view r, char delim, Pred inClass) {
  std::size_t i = 1;
  while (i < r.size()) {
    const text::Decoded d = text::decodeAt(r, i);
    if (d.cp == static_cast<char32_t>(delim)) return i + 1;
    if (!inClass(d.cp)) return 0;
    i += d.len;
  }
  return 0;
}

// ---- Parse values ----

// The text of an inline document as pieces, joined once when the source is
// reduced: an element written inside another is wrapped in its tags without
// copying what it holds, so a document nested 200,000 deep costs its length
// and not its length times its depth. The text is the first pieces read
// from the end of `front`, then the pieces of `back`.
class InlineText {
 public:
  InlineText() = default;
  explicit InlineText(std::string piece) { back_.push_back(std::move(piece)); }

  void prepend(std::string piece) { front_.push_back(std::move(piece)); }
  void append(std::string piece) { back_.push_back(std::move(piece)); }
  // `other`'s pieces before (prependAll) or after (appendAll) these; each
  // piece moves, the texts are not copied.
  void prependAll(InlineText&& other) {
    for (auto it = other.back_.rbegin(); it != other.back_.rend(); ++it) front_.push_back(std::move(*it));
    for (std::string& p : other.front_) front_.push_back(std::move(p));
  }
  void appendAll(InlineText&& other) {
    for (auto it = other.front_.rbegin(); it != other.front_.rend(); ++it) back_.push_back(std::move(*it));
    for (std::string& p : other.back_) back_.push_back(std::move(p));
  }
  std::size_t pieces() const { return front_.size() + back_.size(); }

  std::string joined() const {
    std::size_t size = 0;
    for (const std::string& p : front_) size += p.size();
    for (const std::string& p : back_) size += p.size();
    std::string out;
    out.reserve(size);
    for (auto it = front_.rbegin(); it != front_.rend(); ++it) out += *it;
    for (const std::string& p : back_) out += p;
    return out;
  }

 private:
  std::vector<std::string> front_;  // last piece first
  std::vector<std::string> back_;   // first piece first
};

// The value stack entry: a token, a tree (query, searchMode, source, pattern,
// node), a tree list kept in reverse (conditionList, patternList, groups), a
// text (filterType, boolOp), an inline document's text (inlineDoc) or a list
// of them kept in reverse (inlineDocList).
struct TreeListRev {
  std::vector<xml::Tree> items;  // last member first
};
struct TextListRev {
  std::vector<InlineText> items;  // last element first
};
using SymbolValue = std::variant<Token, xml::Tree, TreeListRev, std::string, InlineText, TextListRev>;

template <class T>
T& as(SymbolValue& v) {
  T* p = std::get_if<T>(&v);
  if (!p) lalr::internalParserError("semantic value of an unexpected kind");
  return *p;
}

std::vector<xml::Tree> inOrder(TreeListRev& l) {
  std::vector<xml::Tree> out(std::make_move_iterator(l.items.rbegin()),
                             std::make_move_iterator(l.items.rend()));
  return out;
}

xml::Tree group(const char* op, TreeListRev& g) { return xml::elTree(op, inOrder(g)); }

// The rules, numbered 1 to 61.
struct RuleDef {
  int number;
  int lhs;
  std::vector<int> rhs;
};

const std::vector<RuleDef>& ruleDefs() {
  using namespace nt;
  static const std::vector<RuleDef> defs{
      {1, query, {searchMode, pattern, tIn, source, filterType}},
      {2, query, {searchMode, pattern, tIn, source, tWhere, conditionList, filterType}},
      {3, query, {tCount, tNum, tOB, searchMode, pattern, tIn, source, filterType, tCB}},
      {4, query, {tCount, tNum, tOB, searchMode, pattern, tIn, source, tWhere, conditionList, filterType, tCB}},
      {5, query, {tCount, tOB, searchMode, pattern, tIn, source, filterType, tCB}},
      {6, query, {tCount, tOB, searchMode, pattern, tIn, source, tWhere, conditionList, filterType, tCB}},
      {7, searchMode, {tFilterBest}},
      {8, searchMode, {tFilterAll}},
      {9, searchMode, {tFilterBExact}},
      {10, searchMode, {tFilterAExact}},
      {11, source, {inlineDoc}},
      {12, source, {tFile, tText}},
      {13, source, {tOB, query, tCB}},
      {14, conditionList, {tCond}},
      {15, conditionList, {tCond, tComma, conditionList}},
      {16, filterType, {}},
      {17, filterType, {tP}},
      {18, filterType, {tN}},
      {19, pattern, {node}},
      {20, pattern, {boolOp, tOB, patternList, tCB}},
      {21, patternList, {pattern}},
      {22, patternList, {pattern, tComma, patternList}},
      {23, boolOp, {tAnd}},
      {24, boolOp, {tOr}},
      {25, boolOp, {tXor}},
      {26, node, {tText}},
      {27, node, {tTag, tOB, tVar, tCB}},
      {28, node, {tType, tTag, tOB, tVar, tCB}},
      {29, node, {tTag, tOB, tCB}},
      {30, node, {tType, tTag, tOB, tCB}},
      {31, node, {tTag, tOB, node, tCB}},
      {32, node, {tType, tTag, tOB, node, tCB}},
      {33, node, {tTag, tOB, andGroup, tCB}},
      {34, node, {tType, tTag, tOB, andGroup, tCB}},
      {35, node, {tTag, tOB, orGroup, tCB}},
      {36, node, {tType, tTag, tOB, orGroup, tCB}},
      {37, node, {tTag, tOB, xorGroup, tCB}},
      {38, node, {tType, tTag, tOB, xorGroup, tCB}},
      {39, inlineDoc, {tText}},
      {40, inlineDoc, {tTag, tOB, tCB}},
      {41, inlineDoc, {tTag, tOB, inlineDocList, tCB}},
      {42, andGroup, {node}},
      {43, andGroup, {node, tComma, andGroup}},
      {44, andGroup, {node, tComma, tOB, orGroup, tCB}},
      {45, andGroup, {node, tComma, tOB, xorGroup, tCB}},
      {46, andGroup, {tOB, orGroup, tCB, tComma, andGroup}},
      {47, andGroup, {tOB, xorGroup, tCB, tComma, andGroup}},
      {48, orGroup, {node}},
      {49, orGroup, {node, tBar, orGroup}},
      {50, orGroup, {node, tBar, tOB, andGroup, tCB}},
      {51, orGroup, {node, tBar, tOB, xorGroup, tCB}},
      {52, orGroup, {tOB, andGroup, tCB, tBar, orGroup}},
      {53, orGroup, {tOB, xorGroup, tCB, tBar, orGroup}},
      {54, xorGroup, {node}},
      {55, xorGroup, {node, tQmark, xorGroup}},
      {56, xorGroup, {node, tQmark, tOB, andGroup, tCB}},
      {57, xorGroup, {node, tQmark, tOB, orGroup, tCB}},
      {58, xorGroup, {tOB, andGroup, tCB, tQmark, xorGroup}},
      {59, xorGroup, {tOB, orGroup, tCB, tQmark, xorGroup}},
      {60, inlineDocList, {inlineDoc}},
      {61, inlineDocList, {inlineDoc, tComma, inlineDocList}},
  };
  return defs;
}

const std::string& tokenText(SymbolValue& v) { return as<Token>(v).text; }

// Rules 1 to 6: the rule tree from the values at fixed positions.
xml::Tree ruleTree(int rule, std::span<SymbolValue> v) {
  const bool where = rule % 2 == 0;
  const std::size_t base = rule <= 2 ? 0 : rule <= 4 ? 3 : 2;
  std::vector<xml::Tree> children;
  children.push_back(as<xml::Tree>(v[base]));
  children.push_back(as<xml::Tree>(v[base + 1]));
  children.push_back(as<xml::Tree>(v[base + 3]));
  if (where) {
    children.push_back(xml::elTree("conditions", inOrder(as<TreeListRev>(v[base + 5]))));
    children.push_back(xml::txTree(as<std::string>(v[base + 6])));
  } else {
    children.push_back(xml::txTree("conditions"));
    children.push_back(xml::txTree(as<std::string>(v[base + 4])));
  }
  children.push_back(xml::txTree(rule <= 2 ? std::string("-1") : rule <= 4 ? tokenText(v[1]) : std::string("-2")));
  return xml::elTree("rule", std::move(children));
}

// A tag element (rules 27 to 38): `typed` when "$" stands first.
xml::Tree tagElement(std::span<SymbolValue> v, bool typed, std::vector<xml::Tree> children,
                     const std::string* var) {
  xml::Attributes atts;
  if (var) atts.emplace_back("var", *var);
  if (typed) atts.emplace_back("type", "E");
  return xml::elTree(tokenText(v[typed ? 1 : 0]), std::move(children), std::move(atts));
}

SymbolValue prepend(xml::Tree first, SymbolValue& rest) {
  TreeListRev l = std::move(as<TreeListRev>(rest));
  l.items.push_back(std::move(first));
  return l;
}

const char* opOf(int lhsOfInner) {
  return lhsOfInner == nt::andGroup ? "and" : lhsOfInner == nt::orGroup ? "or" : "xor";
}

// The value of rule `rule` from its right-hand side values (first first).
SymbolValue reduceRule(int rule, std::span<SymbolValue> v) {
  switch (rule) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      return ruleTree(rule, v);
    case 7: return xml::txTree("best");
    case 8: return xml::txTree("all");
    case 9: return xml::txTree("bestEx");
    case 10: return xml::txTree("allEx");
    case 11: return xml::elTree("xml", {xml::txTree(as<InlineText>(v[0]).joined())});
    case 12: return xml::elTree("file", {xml::txTree(tokenText(v[1]))});
    case 13: return std::move(as<xml::Tree>(v[1]));
    case 14: return TreeListRev{{xml::txTree(tokenText(v[0]))}};
    case 15: return prepend(xml::txTree(tokenText(v[0])), v[2]);
    case 16: case 17: return std::string("P");
    case 18: return std::string("N");
    case 19: return std::move(as<xml::Tree>(v[0]));
    case 20: return xml::elTree(as<std::string>(v[0]), inOrder(as<TreeListRev>(v[2])));
    case 21: return TreeListRev{{std::move(as<xml::Tree>(v[0]))}};
    case 22: return prepend(std::move(as<xml::Tree>(v[0])), v[2]);
    case 23: return std::string("and");
    case 24: return std::string("or");
    case 25: return std::string("xor");
    case 26: return xml::txTree(tokenText(v[0]));
    case 27: return tagElement(v, false, {}, &tokenText(v[2]));
    case 28: return tagElement(v, true, {}, &tokenText(v[3]));
    case 29: return tagElement(v, false, {}, nullptr);
    case 30: return tagElement(v, true, {}, nullptr);
    case 31: return tagElement(v, false, {as<xml::Tree>(v[2])}, nullptr);
    case 32: return tagElement(v, true, {as<xml::Tree>(v[3])}, nullptr);
    case 33: case 35: case 37:
      return tagElement(v, false, {group(opOf(nt::andGroup + (rule - 33) / 2), as<TreeListRev>(v[2]))}, nullptr);
    case 34: case 36: case 38:
      return tagElement(v, true, {group(opOf(nt::andGroup + (rule - 34) / 2), as<TreeListRev>(v[3]))}, nullptr);
    case 39: return InlineText(tokenText(v[0]));
    case 40: return InlineText("<" + tokenText(v[0]) + "/>");
    case 41: {
      const std::string& tag = tokenText(v[0]);
      auto& items = as<TextListRev>(v[2]).items;  // last element first
      // The others join the element of most pieces: a piece moves only
      // into a list of at least as many pieces as its own, so at most
      // log2(pieces) times in the whole document.
      const auto largest = static_cast<std::size_t>(
          std::max_element(items.begin(), items.end(),
                           [](const InlineText& a, const InlineText& b) { return a.pieces() < b.pieces(); }) -
          items.begin());
      InlineText out = std::move(items[largest]);
      for (std::size_t i = largest + 1; i < items.size(); ++i) out.prependAll(std::move(items[i]));
      for (std::size_t i = largest; i-- > 0;) out.appendAll(std::move(items[i]));
      out.prepend("<" + tag + ">");
      out.append("</" + tag + ">");
      return out;
    }
    case 42: case 48: case 54:
      return TreeListRev{{std::move(as<xml::Tree>(v[0]))}};
    case 43: case 49: case 55:
      return prepend(std::move(as<xml::Tree>(v[0])), v[2]);
    case 44: case 45: case 50: case 51: case 56: case 57: {
      // node, separator, "(", group, ")": two members.
      const int groupLhs = ruleDefs()[static_cast<std::size_t>(rule - 1)].rhs[3];
      TreeListRev l;
      l.items.push_back(group(opOf(groupLhs), as<TreeListRev>(v[3])));
      l.items.push_back(std::move(as<xml::Tree>(v[0])));
      return l;
    }
    case 46: case 47: case 52: case 53: case 58: case 59: {
      // "(", group, ")", separator, rest.
      const int groupLhs = ruleDefs()[static_cast<std::size_t>(rule - 1)].rhs[1];
      return prepend(group(opOf(groupLhs), as<TreeListRev>(v[1])), v[4]);
    }
    case 60: {
      TextListRev l;
      l.items.push_back(std::move(as<InlineText>(v[0])));
      return l;
    }
    case 61: {
      TextListRev l = std::move(as<TextListRev>(v[2]));
      l.items.push_back(std::move(as<InlineText>(v[0])));
      return l;
    }
    default:
      lalr::internalParserError("unknown rule");
  }
}

}  // namespace

const std::string_view tokenPattern =
    "count|filterAllExact|filterBestExact|filterOneBest|filterAllBest|file|where|and|or|xor|\\(N\\)|\\(P\\)|"
    "[a-zA-Z0-9\\[\\]\\_]*|['][^']*[']|"
    "[&][a-zA-Z0-9\\\\\\+\\s\\.\\_\\(\\)\\,\\->\\:\\=\\+\\-\\/\\<\\>\\$\\[\\]\\*\\']*[&]|"
    "in|\\(|\\$|\\||\\?|\\)|,|\\->|\\:|\\.|\\_|\\<|\\>";

std::string matchRe(std::string_view text, std::string_view pattern) {
  return regexp::wholeMatch(regexp::searchS(pattern, {}, text));
}

std::string_view tokenName(TokenKind k) { return kKinds[static_cast<std::size_t>(k)].name; }
bool hasPayload(TokenKind k) { return kKinds[static_cast<std::size_t>(k)].payload; }
int terminalNumber(TokenKind k) { return kKinds[static_cast<std::size_t>(k)].terminal; }

std::string_view isToken(std::string_view r) {
  if (r.empty()) return {};
  std::size_t word = 0;
  while (word < r.size() && isWordChar(static_cast<unsigned char>(r[word]))) ++word;
  if (word > 0 && index::findClassName(r.substr(0, word))) return r.substr(0, word);
  for (std::string_view kw : kKeywordPrefixes)
    if (r.starts_with(kw)) return r.substr(0, kw.size());
  const unsigned char c0 = static_cast<unsigned char>(r[0]);
  if (word > 0) return r.substr(0, word);
  if (c0 == '\'') {
    if (std::size_t n = delimited(r, '\'', isQuotedChar)) return r.substr(0, n);
  } else if (c0 == '&') {
    if (std::size_t n = delimited(r, '&', isCondChar)) return r.substr(0, n);
  } else if (r.starts_with("->")) {
    return r.substr(0, 2);
  } else if (std::string_view("($|?),:.<>").find(static_cast<char>(c0)) != std::string_view::npos) {
    return r.substr(0, 1);
  }
  return {};
}

bool isNum(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

LexedToken Lexer::next() {
  for (;;) {
    if (rest_.empty()) return {Token{TokenKind::TokenEOF, {}}, line_};
    const text::Decoded d = text::decodeAt(rest_, 0);
    if (d.cp == '\n') ++line_;
    if (!isWhite(d.cp)) break;
    rest_.remove_prefix(d.len);
  }
  const std::string_view t = isToken(rest_);
  auto make = [&](TokenKind k, std::string payload = {}) {
    rest_.remove_prefix(t.size());
    return LexedToken{Token{k, std::move(payload)}, line_};
  };
  auto eof = [&] {
    rest_ = {};
    return LexedToken{Token{TokenKind::TokenEOF, {}}, line_};
  };
  if (t.empty()) return eof();
  static constexpr std::array<std::pair<std::string_view, TokenKind>, 19> fixed{{
      {"(", TokenKind::TokenOB}, {",", TokenKind::TokenComma}, {"|", TokenKind::TokenBar},
      {"?", TokenKind::TokenQmark}, {")", TokenKind::TokenCB}, {"$", TokenKind::TokenType},
      {"count", TokenKind::TokenCount}, {"file", TokenKind::TokenFile},
      {"filterOneBest", TokenKind::TokenFilterBest}, {"filterAllBest", TokenKind::TokenFilterAll},
      {"filterBestExact", TokenKind::TokenFilterBExact}, {"filterAllExact", TokenKind::TokenFilterAExact},
      {"in", TokenKind::TokenIn}, {"and", TokenKind::TokenAnd}, {"or", TokenKind::TokenOr},
      {"xor", TokenKind::TokenXor}, {"where", TokenKind::TokenWhere}, {"(N)", TokenKind::TokenN},
      {"(P)", TokenKind::TokenP},
  }};
  for (auto [text, kind] : fixed) {
    if (t == text) {
      switch (kind) {
        case TokenKind::TokenAnd: return make(kind, "and");
        case TokenKind::TokenOr: return make(kind, "or");
        case TokenKind::TokenXor: return make(kind, "xor");
        case TokenKind::TokenN: return make(kind, "N");
        case TokenKind::TokenP: return make(kind, "P");
        default: return make(kind);
      }
    }
  }
  const char c = t[0];
  if (c >= 'A' && c <= 'Z') return make(TokenKind::TokenVar, std::string(t));
  if (c >= 'a' && c <= 'z') return make(TokenKind::TokenTag, std::string(t));
  if (isNum(t)) return make(TokenKind::TokenNum, std::string(t));
  if (c == '\'') return make(TokenKind::TokenText, std::string(t.substr(1, t.size() - 2)));
  if (c == '&') return make(TokenKind::TokenCond, std::string(t.substr(1, t.size() - 2)));
  return eof();
}

std::vector<LexedToken> tokenize(std::string_view text, long long line) {
  Lexer lex(text, line);
  std::vector<LexedToken> out;
  do out.push_back(lex.next());
  while (out.back().token.kind != TokenKind::TokenEOF);
  return out;
}

lalr::Grammar queryGrammar() {
  lalr::Grammar g;
  for (int t = tCount; t <= tEOF; ++t) g.terminals.push_back(t);
  for (int a = nt::query; a <= nt::inlineDocList; ++a) g.nonterminals.push_back(a);
  g.start = nt::query;
  g.endMarker = tEOF;
  for (const RuleDef& r : ruleDefs()) g.rules.push_back(lalr::Rule{r.number, r.lhs, r.rhs});
  return g;
}

const lalr::Table& parseTable() {
  static const lalr::Table table = lalr::build(queryGrammar(), lalr::shiftThenHighestRule());
  return table;
}

ParseResult filterparse(std::string_view text, long long startLine) {
  const lalr::Table& table = parseTable();
  Lexer lex(text, startLine);
  long long line = startLine;
  auto next = [&]() -> std::pair<lalr::Symbol, SymbolValue> {
    LexedToken t = lex.next();
    line = t.line;
    const int terminal = terminalNumber(t.token);
    return {terminal, SymbolValue(std::move(t.token))};
  };
  std::optional<SymbolValue> accepted = lalr::parse<SymbolValue>(table, next, reduceRule);
  if (!accepted) return ParseFail{"Parse error at line " + std::to_string(line) + "\n"};
  return ParseOk{std::move(as<xml::Tree>(*accepted))};
}

ParseResult filterParser(std::string_view text) { return filterparse(text, 1); }

void showsPrec(std::string& out, int prec, const Token& t) {
  if (!hasPayload(t.kind)) {
    out += tokenName(t.kind);
    return;
  }
  xml::textform::openParen(out, prec);
  out += tokenName(t.kind);
  out.push_back(' ');
  xml::textform::appendQuoted(out, t.text);
  xml::textform::closeParen(out, prec);
}

std::string show(const Token& t) {
  std::string out;
  showsPrec(out, 0, t);
  return out;
}

std::string showList(const std::vector<Token>& ts) {
  std::string out;
  xml::textform::appendSequence(out, ts, [](std::string& o, const Token& t) { showsPrec(o, 0, t); });
  return out;
}

void showsPrec(std::string& out, int, Term) { out += "XML"; }
std::string show(Term) { return "XML"; }
std::string showList(const std::vector<Term>& ts) {
  std::string out;
  xml::textform::appendSequence(out, ts, [](std::string& o, Term t) { showsPrec(o, 0, t); });
  return out;
}

}  // namespace vorn::language
