// The condition-expression language: lexer, LALR(1) parser and evaluator
// (tests: tests/query/ExpTest.cpp).
//
// The lexer takes each token with one search of a fixed token pattern and
// relies on the search's ranking: the keywords "let" and "in" win over the
// word alternative once they are complete ("letter" is "let" then "ter"),
// a repetition takes all it can, and the empty word at the head of a text
// that nothing else can begin ends the token list.
//
// The parser is the LALR(1) table of a 27-rule grammar, generated once from
// the rules below. Its one reduce/reduce conflict (a variable at the head of
// a condition may be a number or a text operand) is resolved for the later
// rule, so a condition that starts with a variable is numeric; states with a
// single reduction reduce on every other lookahead. A parse builds a small
// syntax tree in an arena; evaluation walks it with explicit stacks, so an
// expression of any length costs no native stack.
//
// Handled: "let X=3 in let Y=4.5 in X * 2 < Y", "let A=ab in let B=a in
// let C=b in A = B ++ C". Rejected with "Parse error": mixed number and text
// bindings, a word compared with a variable, a sign in front of a number.
#include "query/Exp.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <system_error>

#include "platform/FatalError.hpp"
#include "platform/Lalr.hpp"
#include "platform/Text.hpp"
#include "regexp/Regexp.hpp"

namespace vorn::query::exp {

namespace {

// The token pattern of the lexer, alternatives in their ranking order.
constexpr std::string_view tokenExpression =
    "let|in|[a-zA-Z0-9\\.\\_]*|\\(|\\)|\\++|\\=|\\<=|\\<|\\>=|\\>|\\+|\\-|\\*|\\/";
constexpr std::string_view numberExpression = "[0-9\\.]+";

bool isBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' ||
         c == 0xA0;
}

const char* kindName(TokenKind k) {
  static const char* const names[] = {
      "TokenLet", "TokenIn",  "TokenFloat", "TokenString", "TokenVar",    "TokenEq",
      "TokenLT",  "TokenLEQ", "TokenGT",    "TokenGEQ",    "TokenPlus",   "TokenAppend",
      "TokenMinus", "TokenTimes", "TokenDiv", "TokenOB",   "TokenCB"};
  return names[static_cast<int>(k)];
}

}  // namespace

std::string showToken(const Token& token) {
  std::string s = kindName(token.kind);
  if (token.kind == TokenKind::TokenFloat || token.kind == TokenKind::TokenString ||
      token.kind == TokenKind::TokenVar) {
    s += ' ';
    s += token.text;
  }
  return s;
}

// ---- Lexer ------------------------------------------------------------------

std::string isToken(std::string_view text) {
  if (text.empty()) return {};
  return regexp::wholeMatch(regexp::searchS(tokenExpression, {}, text));
}

bool isNum(std::string_view text) {
  if (text.empty()) return false;
  return regexp::wholeMatch(regexp::searchS(numberExpression, {}, text)) == text;
}

std::vector<Token> tokenList(std::string_view text) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const text::Decoded d = text::decodeAt(text, i);
    if (isBlank(d.cp)) {
      i += d.len;
      continue;
    }
    const std::string tok = isToken(text.substr(i));
    if (tok.empty()) break;
    static const std::pair<std::string_view, TokenKind> fixed[] = {
        {"(", TokenKind::TokenOB},     {")", TokenKind::TokenCB},      {"=", TokenKind::TokenEq},
        {"<=", TokenKind::TokenLEQ},   {"<", TokenKind::TokenLT},      {">=", TokenKind::TokenGEQ},
        {">", TokenKind::TokenGT},     {"+", TokenKind::TokenPlus},    {"++", TokenKind::TokenAppend},
        {"-", TokenKind::TokenMinus},  {"*", TokenKind::TokenTimes},   {"/", TokenKind::TokenDiv},
        {"let", TokenKind::TokenLet},  {"in", TokenKind::TokenIn}};
    Token t;
    bool found = false;
    for (const auto& [s, k] : fixed) {
      if (tok == s) {
        t.kind = k;
        found = true;
        break;
      }
    }
    if (!found) {
      if (tok[0] >= 'A' && tok[0] <= 'Z') {
        t = {TokenKind::TokenVar, tok};
      } else if (isNum(tok)) {
        t = {TokenKind::TokenFloat, tok};
      } else {
        t = {TokenKind::TokenString, tok};
      }
    }
    out.push_back(std::move(t));
    i += tok.size();
  }
  return out;
}

// ---- Numbers ----------------------------------------------------------------

namespace {

[[noreturn]] void notANumber(std::string_view word) {
  throw FatalError("Attention: " + std::string(word) + " is not a number.");
}

bool isDecimalNumeral(std::string_view w) {
  std::size_t i = 0;
  while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
  if (i == 0) return false;
  if (i == w.size()) return true;
  if (w[i] != '.') return false;
  const std::size_t frac = ++i;
  while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
  return i > frac && i == w.size();
}

// Reads text that from_chars accepts as a whole; out-of-range values become
// infinity or zero, as rounding to single precision makes them.
std::optional<float> fromChars(std::string_view w, std::chars_format fmt, bool overflowHint) {
  float v = 0.0F;
  const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v, fmt);
  if (p != w.data() + w.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return overflowHint ? INFINITY : 0.0F;
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// True when a decimal numeral's integer part has a digit other than 0 (an
// out-of-range value then overflowed rather than underflowed).
bool integerPartNonZero(std::string_view w) {
  for (char c : w) {
    if (c == '.' || c == 'e') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// A number as the environment holds it: its standard text, or the bound word
// itself when that was no numeral (so the failure shows at the first use).
float readEnvNumber(std::string_view text) {
  if (isDecimalNumeral(text)) return readFloat(text);
  if (text == "Infinity") return INFINITY;
  // Standard text with an exponent: d.ddde[-]n.
  const std::size_t e = text.find('e');
  if (e != std::string_view::npos && isDecimalNumeral(text.substr(0, e))) {
    std::string_view ex = text.substr(e + 1);
    if (!ex.empty() && ex[0] == '-') ex.remove_prefix(1);
    bool digits = !ex.empty();
    for (char c : ex) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      const bool negExp = text[e + 1] == '-';
      if (auto v = fromChars(text, std::chars_format::scientific, !negExp)) return *v;
    }
  }
  notANumber(text);
}

}  // namespace

float readFloat(std::string_view word) {
  if (!isDecimalNumeral(word)) notANumber(word);
  if (auto v = fromChars(word, std::chars_format::fixed, integerPartNonZero(word))) return *v;
  notANumber(word);
}

std::string showFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string sign = std::signbit(value) ? "-" : "";
  const float a = std::fabs(value);
  if (a == 0.0F) return sign + "0.0";
  // Shortest round-trip digits and decimal exponent, from the scientific form.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const std::size_t epos = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < epos; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exp10 = std::stoi(sci.substr(epos + 1));  // a = 0.d1d2... * 10^(exp10+1)
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int e = exp10 + 1;
  if (a >= 0.1F && a < 1.0e7F) {
    std::string out;
    if (e <= 0) {
      out = "0." + std::string(static_cast<std::size_t>(-e), '0') + digits;
    } else if (static_cast<std::size_t>(e) >= digits.size()) {
      out = digits + std::string(static_cast<std::size_t>(e) - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, static_cast<std::size_t>(e)) + "." +
            digits.substr(static_cast<std::size_t>(e));
    }
    return sign + out;
  }
  std::string mant = digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0");
  return sign + mant + "e" + std::to_string(e - 1);
}

std::optional<std::string> find(std::string_view name, const Env& env) {
  for (const auto& [n, v] : env)
    if (n == name) return v;
  return std::nullopt;
}

// ---- Grammar and table ------------------------------------------------------

namespace {

// Nonterminals 4..12, terminals 13 + kind, end of input 30.
enum Sym : int {
  SCondition = 4,
  SNumLet,
  SStrLet,
  SStrComparison,
  SStrValue,
  SNumComparison,
  SNumExpr,
  SNumTerm,
  SNumFactor,
  TLet = 13,
  TIn,
  TFloat,
  TString,
  TVar,
  TEq,
  TLT,
  TLEQ,
  TGT,
  TGEQ,
  TPlus,
  TAppend,
  TMinus,
  TTimes,
  TDiv,
  TOB,
  TCB,
  TEnd = 30,
};

lalr::Grammar expressionGrammar() {
  lalr::Grammar g;
  for (int t = TLet; t <= TEnd; ++t) g.terminals.push_back(t);
  for (int n = SCondition; n <= SNumFactor; ++n) g.nonterminals.push_back(n);
  g.start = SCondition;
  g.endMarker = TEnd;
  g.rules = {
      {1, SCondition, {SNumLet}},
      {2, SCondition, {SStrLet}},
      {3, SNumLet, {TLet, TVar, TEq, TFloat, TIn, SNumLet}},
      {4, SNumLet, {SNumComparison}},
      {5, SStrLet, {TLet, TVar, TEq, TString, TIn, SStrLet}},
      {6, SStrLet, {SStrComparison}},
      {7, SStrComparison, {SStrValue, TEq, SStrValue}},
      {8, SStrComparison, {SStrValue, TEq, SStrValue, TAppend, SStrValue}},
      {9, SStrComparison, {SStrValue, TLT, SStrValue}},
      {10, SStrComparison, {SStrValue, TLEQ, SStrValue}},
      {11, SStrComparison, {SStrValue, TGT, SStrValue}},
      {12, SStrComparison, {SStrValue, TGEQ, SStrValue}},
      {13, SStrValue, {TVar}},
      {14, SNumComparison, {SNumExpr, TEq, SNumExpr}},
      {15, SNumComparison, {SNumExpr, TLT, SNumExpr}},
      {16, SNumComparison, {SNumExpr, TLEQ, SNumExpr}},
      {17, SNumComparison, {SNumExpr, TGT, SNumExpr}},
      {18, SNumComparison, {SNumExpr, TGEQ, SNumExpr}},
      {19, SNumExpr, {SNumExpr, TPlus, SNumTerm}},
      {20, SNumExpr, {SNumExpr, TMinus, SNumTerm}},
      {21, SNumExpr, {SNumTerm}},
      {22, SNumTerm, {SNumTerm, TTimes, SNumFactor}},
      {23, SNumTerm, {SNumTerm, TDiv, SNumFactor}},
      {24, SNumTerm, {SNumFactor}},
      {25, SNumFactor, {TFloat}},
      {26, SNumFactor, {TVar}},
      {27, SNumFactor, {TOB, SNumExpr, TCB}},
  };
  return g;
}

}  // namespace

const lalr::Table& expressionTable() {
  static const lalr::Table table = lalr::build(expressionGrammar(), lalr::shiftThenHighestRule());
  return table;
}

// ---- Syntax tree ------------------------------------------------------------

namespace {

// One node of a parsed condition. Pass-through rules (1, 2, 4, 6, 21, 24, 27)
// make no node of their own.
struct Node {
  int rule = 0;          // the rule that built it
  std::string text;      // variable name (3, 5, 13, 26) or number word (25)
  std::string word;      // bound word or number word (3, 5)
  int kids[3] = {-1, -1, -1};  // arena indexes of the operands, left to right
};

}  // namespace

struct Condition::Program {
  std::vector<Node> nodes;  // the arena
  int root = -1;
};

namespace {

using Program = Condition::Program;

// A value on the parser's stack: a shifted token or a node of the arena.
struct StackValue {
  Token token;
  int node = -1;
};

[[noreturn]] void parseError() { throw FatalError("Parse error"); }

template <class OnReduce>
std::optional<int> runParse(const std::vector<Token>& tokens, Program& prog, OnReduce&& onReduce) {
  std::size_t pos = 0;
  auto next = [&]() -> std::pair<lalr::Symbol, StackValue> {
    if (pos >= tokens.size()) return {TEnd, StackValue{}};
    const Token& t = tokens[pos++];
    return {TLet + static_cast<int>(t.kind), StackValue{t, -1}};
  };
  auto add = [&](Node n) {
    prog.nodes.push_back(std::move(n));
    return static_cast<int>(prog.nodes.size()) - 1;
  };
  auto reduce = [&](int rule, std::span<StackValue> v) -> StackValue {
    onReduce(rule);
    Node n;
    n.rule = rule;
    switch (rule) {
      case 1: case 2: case 4: case 6: case 21: case 24:
        return StackValue{{}, v[0].node};
      case 27:
        return StackValue{{}, v[1].node};
      case 3: case 5:
        n.text = v[1].token.text;
        n.word = v[3].token.text;
        n.kids[0] = v[5].node;
        break;
      case 13: case 25: case 26:
        n.text = v[0].token.text;
        break;
      case 8:
        n.kids[0] = v[0].node;
        n.kids[1] = v[2].node;
        n.kids[2] = v[4].node;
        break;
      default:  // binary operators and comparisons
        n.kids[0] = v[0].node;
        n.kids[1] = v[2].node;
        break;
    }
    return StackValue{{}, add(std::move(n))};
  };
  std::optional<StackValue> r = lalr::parse<StackValue>(expressionTable(), next, reduce);
  if (!r) return std::nullopt;
  return r->node;
}

// Evaluates a NumExpr subtree, left operand first, with an explicit stack.
float evalNumber(const Program& prog, int root, const Env& env) {
  struct Frame {
    int node;
    int stage;  // 0: not started, 1: left done, 2: both done
  };
  std::vector<Frame> stack{{root, 0}};
  std::vector<float> values;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const Node& n = prog.nodes[static_cast<std::size_t>(f.node)];
    if (n.rule == 25) {
      values.push_back(readFloat(n.text));
      stack.pop_back();
      continue;
    }
    if (n.rule == 26) {
      const std::optional<std::string> v = find(n.text, env);
      if (!v) throw FatalError("no var");
      values.push_back(readEnvNumber(*v));
      stack.pop_back();
      continue;
    }
    if (f.stage < 2) {
      const int kid = n.kids[f.stage];
      ++f.stage;
      stack.push_back({kid, 0});
      continue;
    }
    const float r = values.back();
    values.pop_back();
    const float l = values.back();
    values.pop_back();
    float out = 0.0F;
    switch (n.rule) {
      case 19: out = l + r; break;
      case 20: out = l - r; break;
      case 22: out = l * r; break;
      case 23: out = l / r; break;
      default: lalr::internalParserError("unexpected node in a number");
    }
    values.push_back(out);
    stack.pop_back();
  }
  return values.back();
}

// Code-point order of two texts.
int compareTexts(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const text::Decoded x = text::decodeAt(a, i);
    const text::Decoded y = text::decodeAt(b, j);
    if (x.cp != y.cp) return x.cp < y.cp ? -1 : 1;
    i += x.len;
    j += y.len;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string lookupText(const Program& prog, int node, const Env& env) {
  const std::optional<std::string> v = find(prog.nodes[static_cast<std::size_t>(node)].text, env);
  if (!v) throw FatalError("no var");
  return *v;
}

bool evaluate(const Program& prog, const Env& start) {
  Env env = start;
  int at = prog.root;
  // Let-chains: each binding goes in front of the environment.
  for (;;) {
    const Node& n = prog.nodes[static_cast<std::size_t>(at)];
    if (n.rule == 3) {
      std::string stored = isDecimalNumeral(n.word) ? showFloat(readFloat(n.word)) : n.word;
      env.insert(env.begin(), {n.text, std::move(stored)});
      at = n.kids[0];
    } else if (n.rule == 5) {
      env.insert(env.begin(), {n.text, n.word});
      at = n.kids[0];
    } else {
      break;
    }
  }
  const Node& c = prog.nodes[static_cast<std::size_t>(at)];
  if (c.rule >= 14 && c.rule <= 18) {
    const float l = evalNumber(prog, c.kids[0], env);
    const float r = evalNumber(prog, c.kids[1], env);
    switch (c.rule) {
      case 14: return l == r;
      case 15: return l < r;
      case 16: return l <= r;
      case 17: return l > r;
      default: return l >= r;
    }
  }
  const std::string l = lookupText(prog, c.kids[0], env);
  const std::string r = lookupText(prog, c.kids[1], env);
  switch (c.rule) {
    case 7: return l == r;
    case 8: {
      if (l.compare(0, r.size(), r) != 0 || l.size() < r.size()) return false;
      const std::string rest = lookupText(prog, c.kids[2], env);
      return std::string_view(l).substr(r.size()) == rest;
    }
    case 9: return compareTexts(l, r) < 0;
    case 10: return compareTexts(l, r) <= 0;
    case 11: return compareTexts(l, r) > 0;
    case 12: return compareTexts(l, r) >= 0;
    default: lalr::internalParserError("unexpected node in a condition");
  }
}

}  // namespace

bool Condition::operator()(const Env& env) const {
  return evaluate(*program_, env);
}

Condition calc(const std::vector<Token>& tokens) {
  auto prog = std::make_shared<Program>();
  std::optional<int> root = runParse(tokens, *prog, [](int) {});
  if (!root) parseError();
  prog->root = *root;
  return Condition(std::move(prog));
}

bool evalTokens(const std::vector<Token>& tokens) { return calc(tokens)(Env{}); }

bool evalExp(std::string_view text) { return evalTokens(tokenList(text)); }

std::optional<std::vector<int>> reductionsForTest(const std::vector<Token>& tokens) {
  Program prog;
  std::vector<int> rules;
  if (!runParse(tokens, prog, [&](int r) { rules.push_back(r); })) return std::nullopt;
  return rules;
}

}  // namespace vorn::query::exp
