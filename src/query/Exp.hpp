// The condition-expression language: let-bindings of numbers or words in
// front of one comparison, with single-precision arithmetic and text
// comparison ("let X=3 in X * 2 < 7", "let A=ab in let B=a in let C=b in
// A = B ++ C").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


namespace vorn::lalr {
class Table;
}  // namespace vorn::lalr

namespace vorn::query::exp {

// The token kinds, in their fixed order (the parser numbers its terminals
// 13 + kind).
enum class TokenKind : std::uint8_t {
  TokenLet,     // "let"
  TokenIn,      // "in"
  TokenFloat,   // a word of digits and points; `text` holds the word
  TokenString,  // any other word not starting upper-case, or "+++..."; `text`
  TokenVar,     // a word starting with an upper-case letter; `text` is the name
  TokenEq,      // "="
  TokenLT,      // "<"
  TokenLEQ,     // "<="
  TokenGT,      // ">"
  TokenGEQ,     // ">="
  TokenPlus,    // "+"
  TokenAppend,  // "++"
  TokenMinus,   // "-"
  TokenTimes,   // "*"
  TokenDiv,     // "/"
  TokenOB,      // "("
  TokenCB,      // ")"
};

// One token. Only TokenFloat, TokenString and TokenVar carry a text; a
// TokenFloat's word is read as a number only when the number is needed.
struct Token {
  TokenKind kind = TokenKind::TokenLet;  // which token
  std::string text;                      // word, name or run; empty for the others
  friend bool operator==(const Token&, const Token&) = default;
};

// Readable form of a token ("TokenFloat 3", "TokenEq"), for tests.
std::string showToken(const Token& token);

// ---- Lexer ----------------------------------------------------------------

// The tokens of a text. Never fails: a character that can begin no token
// ends the list there.
std::vector<Token> tokenList(std::string_view text);
// The token text at the head of the text (empty when none can begin there).
std::string isToken(std::string_view text);
// True when the text is not empty and made of digits and points only.
bool isNum(std::string_view text);

// ---- Numbers --------------------------------------------------------------

// The single-precision value of a decimal numeral (digits, optionally a point
// and digits), correctly rounded. Anything else throws FatalError saying the
// text is not a number.
float readFloat(std::string_view word);
// The standard text of a number: the shortest decimal that reads back to it,
// with at least one digit after the point ("3.0", "0.1", "1.0e-2", "1.0e7").
std::string showFloat(float value);

// ---- Parser and evaluation ------------------------------------------------

// The environment: (name, value text) pairs, innermost binding first.
using Env = std::vector<std::pair<std::string, std::string>>;
// The value of the first pair with that name.
std::optional<std::string> find(std::string_view name, const Env& env);

// A parsed condition; evaluating it gives its truth value.
class Condition {
 public:
  struct Program;  // the syntax tree, held in an arena
  explicit Condition(std::shared_ptr<const Program> program) : program_(std::move(program)) {}
  bool operator()(const Env& env) const;

 private:
  std::shared_ptr<const Program> program_;
};

// Parses a whole token list; throws FatalError("Parse error") when it is not
// a condition. Looks up no variable.
Condition calc(const std::vector<Token>& tokens);
// Lexes, parses and evaluates a text in the empty environment.
bool evalExp(std::string_view text);
// Evaluates a token list in the empty environment (parse first, then value).
bool evalTokens(const std::vector<Token>& tokens);

// ---- Conditions evaluated many times ---------------------------------------

// A value written into a let-binding as one token (a TokenFloat or a
// TokenString), with the text the environment holds for it read once.
class BoundToken {
 public:
  explicit BoundToken(Token value);
  const Token& token() const { return token_; }
  // What the variable holds: a numeral's standard text, or the word.
  const std::string& stored() const { return stored_; }
  // The number that text reads back to, for a numeral.
  std::optional<float> number() const { return number_; }

 private:
  Token token_;
  std::string stored_;
  std::optional<float> number_;
};

// A condition text lexed once, for evaluating it under many sets of
// let-bindings: holds(names, values) is evalExp of "let N1=V1 in ... let
// Nk=Vk in " followed by the text, with the same result and the same
// failures ("Parse error" before any evaluation, then "no var" and numbers
// that are none), each written form of the text parsed once.
class PreparedCondition {
 public:
  explicit PreparedCondition(std::string_view text);
  ~PreparedCondition();
  PreparedCondition(PreparedCondition&&) noexcept;
  PreparedCondition& operator=(PreparedCondition&&) noexcept;

  bool holds(std::span<const std::string_view> names, std::span<const BoundToken* const> values) const;
  const std::vector<Token>& tokens() const { return body_; }

 private:
  struct Forms;
  std::vector<Token> body_;
  std::unique_ptr<Forms> forms_;
};

// The LALR(1) table of the expression grammar (built once).
const lalr::Table& expressionTable();
// The rule numbers reduced while parsing a token list, in order; nullopt
// when it does not parse. For tests.
std::optional<std::vector<int>> reductionsForTest(const std::vector<Token>& tokens);

}  // namespace vorn::query::exp
