// The query-language parser: lexer, 61-rule LALR(1) grammar and rule tree.
//
//   filterParser("filterOneBest person(X) in file 'a.xml'")
//     -> ParseOk: rule[text best, person{var=X}, file[text a.xml],
//                      text conditions, text P, text -1]
//   filterParser("filterOneBest person(") -> ParseFail "Parse error at line 1\n"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Lalr.hpp"
#include "xml/XML.hpp"

namespace vorn::language {

// The 25 tokens, in their fixed order. The comment gives the terminal number
// the parse table knows the token by, and what the lexer produces it for.
enum class TokenKind : std::uint8_t {
  TokenVar,           // 25  word starting with an upper-case letter (payload: the word)
  TokenText,          // 27  quoted text (payload: the text between the apostrophes)
  TokenTag,           // 28  word starting with a lower-case letter, no keyword (payload: the word)
  TokenCond,          // 29  condition (payload: the text between the ampersands)
  TokenNum,           // 26  digits only (payload: the digits as written)
  TokenCount,         // 18  "count"
  TokenFilterBest,    // 19  "filterOneBest"
  TokenFilterAll,     // 20  "filterAllBest"
  TokenFilterBExact,  // 21  "filterBestExact"
  TokenFilterAExact,  // 22  "filterAllExact"
  TokenFile,          // 23  "file"
  TokenType,          // 24  "$"
  TokenIn,            // 30  "in"
  TokenAnd,           // 31  "and" (payload "and")
  TokenOr,            // 32  "or" (payload "or")
  TokenXor,           // 33  "xor" (payload "xor")
  TokenWhere,         // 34  "where"
  TokenP,             // 35  "(P)" (payload "P")
  TokenN,             // 36  "(N)" (payload "N")
  TokenOB,            // 37  "("
  TokenCB,            // 38  ")"
  TokenComma,         // 39  ","
  TokenBar,           // 40  "|"
  TokenQmark,         // 41  "?"
  TokenEOF,           // 42  end of input, or text the lexer cannot read
};

// One token. `text` is the payload of the ten kinds that carry one and empty
// for the others.
struct Token {
  TokenKind kind = TokenKind::TokenEOF;  // the variant
  std::string text;                      // payload (see TokenKind)
  friend bool operator==(const Token&, const Token&) = default;
};

// The variant's name ("TokenTag").
std::string_view tokenName(TokenKind k);
// Whether the variant carries a text.
bool hasPayload(TokenKind k);
// The terminal number of a token (18 to 42); depends on the kind alone.
int terminalNumber(TokenKind k);
inline int terminalNumber(const Token& t) { return terminalNumber(t.kind); }

// ---- Lexer ----

// The token pattern in the regular-expression text syntax: the search that
// defines the token text. `isToken` gives the same texts without searching,
// except for a vocabulary label that begins with a keyword ("country"),
// which it reads as one word where the search splits it.
extern const std::string_view tokenPattern;

// The token text at the start of `r` (which the lexer gives only non-empty
// and not starting with white space): a word that is a vocabulary label,
// else a keyword prefix, else the longest word, a quoted text (any characters
// but the apostrophe between two apostrophes), a condition, one punctuation
// text, or the empty text.
std::string_view isToken(std::string_view r);
// True when the non-empty `t` consists of the digits 0 to 9 only.
bool isNum(std::string_view t);

// A token with the line number at which it was found.
struct LexedToken {
  Token token;          // the token
  long long line = 1;   // line counter when the token was handed over
  friend bool operator==(const LexedToken&, const LexedToken&) = default;
};

// The lexer over one text: each `next()` skips white space (counting the line
// feeds it skips), reads one token and keeps the rest. Text it cannot read
// gives TokenEOF and the rest of the input is dropped; after TokenEOF every
// call gives TokenEOF again at the same line.
class Lexer {
 public:
  Lexer(std::string_view text, long long line) : rest_(text), line_(line) {}
  LexedToken next();
  long long line() const { return line_; }

 private:
  std::string_view rest_;
  long long line_;
};

// Every token of `text` from line `line` up to and including the first
// TokenEOF.
std::vector<LexedToken> tokenize(std::string_view text, long long line = 1);

// ---- Parser ----

struct ParseOk {
  xml::Tree value;  // the rule tree
};
struct ParseFail {
  std::string message;  // "Parse error at line " N "\n"
};
// Success first, failure second. A failure is a value, never thrown.
using ParseResult = std::variant<ParseOk, ParseFail>;

// Parses a query text, counting lines from 1.
ParseResult filterParser(std::string_view text);
// Parses a query text, counting lines from `startLine`.
ParseResult filterparse(std::string_view text, long long startLine);

// Symbol numbers of the grammar's nonterminals, 4 to 17.
namespace nt {
enum : int {
  query = 4, searchMode, source, conditionList, filterType, pattern, patternList, boolOp, node,
  inlineDoc, andGroup, orGroup, xorGroup, inlineDocList
};
}  // namespace nt
// The grammar (rules 1 to 61, start `query`, end marker 42).
lalr::Grammar queryGrammar();
// The LALR(1) table of `queryGrammar`, shift before reduce and the
// highest-numbered rule among reductions; built once on first use.
const lalr::Table& parseTable();

// ---- Text forms ----

// A type with the one value XML; part of the module's interface, unused.
enum class Term : std::uint8_t { XML };

// Display at a precedence: a kind without payload is its bare name; one with
// payload is the name, a blank and the quoted text, in parentheses at
// precedence 11 or more.
void showsPrec(std::string& out, int prec, const Token& t);
std::string show(const Token& t);
std::string showList(const std::vector<Token>& ts);
void showsPrec(std::string& out, int prec, Term t);
std::string show(Term t);
std::string showList(const std::vector<Term>& ts);

// The first match of `pattern` (regular-expression text syntax) in `text`;
// the empty text when nothing matches or the pattern does not parse.
std::string matchRe(std::string_view text, std::string_view pattern);

}  // namespace vorn::language
