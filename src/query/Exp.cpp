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
  // Decoded once; each token is searched for in the rest by offset.
  const std::u32string cps = text::decode(text);
  const std::u32string_view all(cps);
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < all.size()) {
    if (isBlank(all[i])) {
      ++i;
      continue;
    }
    const std::optional<regexp::MatchAt> at = regexp::searchAtS(tokenExpression, all.substr(i));
    // The word alternative matches at the head of every text (also with
    // nothing), so a match elsewhere cannot happen; an empty one ends the list.
    if (!at || at->start != 0 || at->length == 0) break;
    std::string tok;
    tok.reserve(at->length);
    for (std::size_t k = 0; k < at->length; ++k) text::appendUtf8(tok, all[i + k]);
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
        t = {TokenKind::TokenVar, std::move(tok)};
      } else if (isNum(tok)) {
        t = {TokenKind::TokenFloat, std::move(tok)};
      } else {
        t = {TokenKind::TokenString, std::move(tok)};
      }
    }
    out.push_back(std::move(t));
    i += at->length;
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

// The grammar's rules. Their numbers are the table's: where two reductions
// conflict, the higher number wins, and tests read parses as these numbers.
enum RuleNo : int {
  RCondNumber = 1,  //  1: Condition -> NumLet
  RCondText,        //  2: Condition -> StrLet
  RNumLet,          //  3: NumLet -> let Var = Float in NumLet
  RNumLetBody,      //  4: NumLet -> NumComparison
  RStrLet,          //  5: StrLet -> let Var = String in StrLet
  RStrLetBody,      //  6: StrLet -> StrComparison
  RStrEq,           //  7: StrComparison -> StrValue = StrValue
  RStrEqAppend,     //  8: StrComparison -> StrValue = StrValue ++ StrValue
  RStrLT,           //  9: StrComparison -> StrValue < StrValue
  RStrLEQ,          // 10: StrComparison -> StrValue <= StrValue
  RStrGT,           // 11: StrComparison -> StrValue > StrValue
  RStrGEQ,          // 12: StrComparison -> StrValue >= StrValue
  RStrVar,          // 13: StrValue -> Var
  RNumEq,           // 14: NumComparison -> NumExpr = NumExpr
  RNumLT,           // 15: NumComparison -> NumExpr < NumExpr
  RNumLEQ,          // 16: NumComparison -> NumExpr <= NumExpr
  RNumGT,           // 17: NumComparison -> NumExpr > NumExpr
  RNumGEQ,          // 18: NumComparison -> NumExpr >= NumExpr
  RPlus,            // 19: NumExpr -> NumExpr + NumTerm
  RMinus,           // 20: NumExpr -> NumExpr - NumTerm
  RExprTerm,        // 21: NumExpr -> NumTerm
  RTimes,           // 22: NumTerm -> NumTerm * NumFactor
  RDiv,             // 23: NumTerm -> NumTerm / NumFactor
  RTermFactor,      // 24: NumTerm -> NumFactor
  RFloat,           // 25: NumFactor -> Float
  RNumVar,          // 26: NumFactor -> Var
  RParens,          // 27: NumFactor -> ( NumExpr )
};

lalr::Grammar expressionGrammar() {
  lalr::Grammar g;
  for (int t = TLet; t <= TEnd; ++t) g.terminals.push_back(t);
  for (int n = SCondition; n <= SNumFactor; ++n) g.nonterminals.push_back(n);
  g.start = SCondition;
  g.endMarker = TEnd;
  g.rules = {
      {RCondNumber, SCondition, {SNumLet}},
      {RCondText, SCondition, {SStrLet}},
      {RNumLet, SNumLet, {TLet, TVar, TEq, TFloat, TIn, SNumLet}},
      {RNumLetBody, SNumLet, {SNumComparison}},
      {RStrLet, SStrLet, {TLet, TVar, TEq, TString, TIn, SStrLet}},
      {RStrLetBody, SStrLet, {SStrComparison}},
      {RStrEq, SStrComparison, {SStrValue, TEq, SStrValue}},
      {RStrEqAppend, SStrComparison, {SStrValue, TEq, SStrValue, TAppend, SStrValue}},
      {RStrLT, SStrComparison, {SStrValue, TLT, SStrValue}},
      {RStrLEQ, SStrComparison, {SStrValue, TLEQ, SStrValue}},
      {RStrGT, SStrComparison, {SStrValue, TGT, SStrValue}},
      {RStrGEQ, SStrComparison, {SStrValue, TGEQ, SStrValue}},
      {RStrVar, SStrValue, {TVar}},
      {RNumEq, SNumComparison, {SNumExpr, TEq, SNumExpr}},
      {RNumLT, SNumComparison, {SNumExpr, TLT, SNumExpr}},
      {RNumLEQ, SNumComparison, {SNumExpr, TLEQ, SNumExpr}},
      {RNumGT, SNumComparison, {SNumExpr, TGT, SNumExpr}},
      {RNumGEQ, SNumComparison, {SNumExpr, TGEQ, SNumExpr}},
      {RPlus, SNumExpr, {SNumExpr, TPlus, SNumTerm}},
      {RMinus, SNumExpr, {SNumExpr, TMinus, SNumTerm}},
      {RExprTerm, SNumExpr, {SNumTerm}},
      {RTimes, SNumTerm, {SNumTerm, TTimes, SNumFactor}},
      {RDiv, SNumTerm, {SNumTerm, TDiv, SNumFactor}},
      {RTermFactor, SNumTerm, {SNumFactor}},
      {RFloat, SNumFactor, {TFloat}},
      {RNumVar, SNumFactor, {TVar}},
      {RParens, SNumFactor, {TOB, SNumExpr, TCB}},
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

// One node of a parsed condition. Pass-through rules (the single-symbol
// rules and RParens) make no node of their own.
struct Node {
  int rule = 0;          // the RuleNo that built it
  std::string text;      // variable name (RNumLet, RStrLet, RStrVar, RNumVar) or number word (RFloat)
  std::string word;      // bound word (RStrLet), or what a numeric binding stores (RNumLet)
  std::optional<float> number;  // the number of a numeral word (RFloat) or of a stored number (RNumLet)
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
      case RCondNumber: case RCondText: case RNumLetBody: case RStrLetBody: case RExprTerm: case RTermFactor:
        return StackValue{{}, v[0].node};
      case RParens:
        return StackValue{{}, v[1].node};
      case RNumLet:
        // A numeral is stored as its standard text, which every use reads
        // back; any other word is stored as it is and fails when used.
        n.text = v[1].token.text;
        if (isDecimalNumeral(v[3].token.text)) {
          n.word = showFloat(readFloat(v[3].token.text));
          n.number = readEnvNumber(n.word);
        } else {
          n.word = v[3].token.text;
        }
        n.kids[0] = v[5].node;
        break;
      case RStrLet:
        n.text = v[1].token.text;
        n.word = v[3].token.text;
        n.kids[0] = v[5].node;
        break;
      case RFloat:
        n.text = v[0].token.text;
        if (isDecimalNumeral(n.text)) n.number = readFloat(n.text);
        break;
      case RStrVar: case RNumVar:
        n.text = v[0].token.text;
        break;
      case RStrEqAppend:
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

// One binding of the environment while a condition is evaluated: the text
// the variable holds and, where known, the number that text reads back to.
struct Binding {
  std::string_view name;
  std::string_view text;
  std::optional<float> number;
};

// The environment during one evaluation, outermost binding first; a lookup
// takes the innermost binding of a name.
class Scope {
 public:
  void push(std::string_view name, std::string_view text, std::optional<float> number) {
    bindings_.push_back(Binding{name, text, number});
  }
  void clear() { bindings_.clear(); }
  const Binding& lookup(std::string_view name) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
      if (it->name == name) return *it;
    throw FatalError("no var");
  }

 private:
  std::vector<Binding> bindings_;
};

// Working room of the number evaluation, kept between evaluations.
struct Scratch {
  struct Frame {
    int node;
    int stage;  // 0: not started, 1: left done, 2: both done
  };
  std::vector<Frame> stack;
  std::vector<float> values;
  Scope scope;
};

// Evaluates a NumExpr subtree, left operand first, with an explicit stack.
float evalNumber(const Program& prog, int root, Scratch& w) {
  w.stack.clear();
  w.values.clear();
  w.stack.push_back({root, 0});
  while (!w.stack.empty()) {
    Scratch::Frame& f = w.stack.back();
    const Node& n = prog.nodes[static_cast<std::size_t>(f.node)];
    if (n.rule == RFloat) {
      w.values.push_back(n.number ? *n.number : readFloat(n.text));
      w.stack.pop_back();
      continue;
    }
    if (n.rule == RNumVar) {
      const Binding& b = w.scope.lookup(n.text);
      w.values.push_back(b.number ? *b.number : readEnvNumber(b.text));
      w.stack.pop_back();
      continue;
    }
    if (f.stage < 2) {
      const int kid = n.kids[f.stage];
      ++f.stage;
      w.stack.push_back({kid, 0});
      continue;
    }
    const float r = w.values.back();
    w.values.pop_back();
    const float l = w.values.back();
    w.values.pop_back();
    float out = 0.0F;
    switch (n.rule) {
      case RPlus: out = l + r; break;
      case RMinus: out = l - r; break;
      case RTimes: out = l * r; break;
      case RDiv: out = l / r; break;
      default: lalr::internalParserError("unexpected node in a number");
    }
    w.values.push_back(out);
    w.stack.pop_back();
  }
  return w.values.back();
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

std::string_view lookupText(const Program& prog, int node, const Scope& scope) {
  return scope.lookup(prog.nodes[static_cast<std::size_t>(node)].text).text;
}

// The value of the condition at node `at` in the scope the scratch holds;
// the bindings of its own let-chain go in front of that scope.
bool evaluate(const Program& prog, int at, Scratch& w) {
  for (;;) {
    const Node& n = prog.nodes[static_cast<std::size_t>(at)];
    if (n.rule == RNumLet) {
      w.scope.push(n.text, n.word, n.number);
      at = n.kids[0];
    } else if (n.rule == RStrLet) {
      w.scope.push(n.text, n.word, std::nullopt);
      at = n.kids[0];
    } else {
      break;
    }
  }
  const Node& c = prog.nodes[static_cast<std::size_t>(at)];
  if (c.rule >= RNumEq && c.rule <= RNumGEQ) {
    const float l = evalNumber(prog, c.kids[0], w);
    const float r = evalNumber(prog, c.kids[1], w);
    switch (c.rule) {
      case RNumEq: return l == r;
      case RNumLT: return l < r;
      case RNumLEQ: return l <= r;
      case RNumGT: return l > r;
      default: return l >= r;  // RNumGEQ
    }
  }
  const std::string_view l = lookupText(prog, c.kids[0], w.scope);
  const std::string_view r = lookupText(prog, c.kids[1], w.scope);
  switch (c.rule) {
    case RStrEq: return l == r;
    case RStrEqAppend: {
      if (l.size() < r.size() || l.compare(0, r.size(), r) != 0) return false;
      return l.substr(r.size()) == lookupText(prog, c.kids[2], w.scope);
    }
    case RStrLT: return compareTexts(l, r) < 0;
    case RStrLEQ: return compareTexts(l, r) <= 0;
    case RStrGT: return compareTexts(l, r) > 0;
    case RStrGEQ: return compareTexts(l, r) >= 0;
    default: lalr::internalParserError("unexpected node in a condition");
  }
}

std::shared_ptr<const Program> parseProgram(const std::vector<Token>& tokens) {
  auto prog = std::make_shared<Program>();
  std::optional<int> root = runParse(tokens, *prog, [](int) {});
  if (!root) parseError();
  prog->root = *root;
  return prog;
}

}  // namespace

bool Condition::operator()(const Env& env) const {
  Scratch w;
  // The environment lists the innermost binding first.
  for (auto it = env.rbegin(); it != env.rend(); ++it) w.scope.push(it->first, it->second, std::nullopt);
  return evaluate(*program_, program_->root, w);
}

Condition calc(const std::vector<Token>& tokens) { return Condition(parseProgram(tokens)); }

bool evalTokens(const std::vector<Token>& tokens) { return calc(tokens)(Env{}); }

bool evalExp(std::string_view text) { return evalTokens(tokenList(text)); }

std::optional<std::vector<int>> reductionsForTest(const std::vector<Token>& tokens) {
  Program prog;
  std::vector<int> rules;
  if (!runParse(tokens, prog, [&](int r) { rules.push_back(r); })) return std::nullopt;
  return rules;
}

// ---- Conditions evaluated many times -----------------------------------------

BoundToken::BoundToken(Token value) : token_(std::move(value)) {
  if (token_.kind == TokenKind::TokenFloat && isDecimalNumeral(token_.text)) {
    stored_ = showFloat(readFloat(token_.text));
    number_ = readEnvNumber(stored_);
  } else {
    stored_ = token_.text;
  }
}

struct PreparedCondition::Forms {
  // The condition after a binding of a number, after a binding of a word,
  // and with no binding in front: each parsed when first needed.
  std::shared_ptr<const Program> afterNumber, afterWord, alone;
  Scratch scratch;
};

PreparedCondition::PreparedCondition(std::string_view text)
    : body_(tokenList(text)), forms_(std::make_unique<Forms>()) {}
PreparedCondition::~PreparedCondition() = default;
PreparedCondition::PreparedCondition(PreparedCondition&&) noexcept = default;
PreparedCondition& PreparedCondition::operator=(PreparedCondition&&) noexcept = default;

bool PreparedCondition::holds(std::span<const std::string_view> names, std::span<const BoundToken* const> values) const {
  Forms& f = *forms_;
  f.scratch.scope.clear();
  if (values.empty()) {
    if (!f.alone) f.alone = parseProgram(body_);
    return evaluate(*f.alone, f.alone->root, f.scratch);
  }
  // "let N=V in" before the condition reads on as a chain of bindings of the
  // first value's kind: a value of the other kind, or a condition that is no
  // such chain's body, does not parse.
  const TokenKind kind = values.front()->token().kind;
  for (const BoundToken* v : values)
    if (v->token().kind != kind) parseError();
  std::shared_ptr<const Program>& form = kind == TokenKind::TokenFloat ? f.afterNumber : f.afterWord;
  if (!form) {
    std::vector<Token> tokens{{TokenKind::TokenLet, {}}, {TokenKind::TokenVar, "V"}, {TokenKind::TokenEq, {}},
                              values.front()->token(), {TokenKind::TokenIn, {}}};
    tokens.insert(tokens.end(), body_.begin(), body_.end());
    form = parseProgram(tokens);
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    f.scratch.scope.push(names[i], values[i]->stored(), values[i]->number());
  // The root is the binding written in front; its body is the condition.
  const Program& prog = *form;
  return evaluate(prog, prog.nodes[static_cast<std::size_t>(prog.root)].kids[0], f.scratch);
}

}  // namespace vorn::query::exp
