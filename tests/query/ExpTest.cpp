// Tests of the condition-expression language: numbers, grammar table,
// parse results and evaluation.
#include "query/Exp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/FatalError.hpp"
#include "platform/Lalr.hpp"

namespace vorn::query::exp {
namespace {

// Token lists written as blank-separated words, each word one token: the
// fixed texts by their spelling, an upper-case first letter a variable,
// digits and points a number, anything else a word.
std::vector<Token> toks(const std::string& words) {
  // Each word is compared with every fixed spelling as a whole, so "<=" becomes TokenLEQ and not
  // "<" then "=". The spellings are distinct, so at most one entry matches even though the loop
  // does not stop early.
  static const std::pair<const char*, TokenKind> fixed[] = {
      {"let", TokenKind::TokenLet}, {"in", TokenKind::TokenIn},     {"=", TokenKind::TokenEq},
      {"<", TokenKind::TokenLT},    {"<=", TokenKind::TokenLEQ},    {">", TokenKind::TokenGT},
      {">=", TokenKind::TokenGEQ},  {"+", TokenKind::TokenPlus},    {"++", TokenKind::TokenAppend},
      {"-", TokenKind::TokenMinus}, {"*", TokenKind::TokenTimes},   {"/", TokenKind::TokenDiv},
      {"(", TokenKind::TokenOB},    {")", TokenKind::TokenCB}};
  std::vector<Token> out;
  std::istringstream in(words);
  std::string w;
  while (in >> w) {
    // A fixed token gets only its kind. Its text stays that of a default-constructed Token.
    Token t;
    bool done = false;
    for (const auto& [s, k] : fixed)
      if (w == s) {
        t.kind = k;
        done = true;
      }
    if (!done) {
      // w[0] always exists because "in >> w" never yields an empty word. A capital first letter
      // makes a variable even for "Rome". A word made only of digits and points, such as "1.2.3"
      // or "..", becomes TokenFloat without being checked, so the evaluator's number check can be
      // reached.
      if (w[0] >= 'A' && w[0] <= 'Z')
        t = {TokenKind::TokenVar, w};
      else if (w.find_first_not_of("0123456789.") == std::string::npos)
        t = {TokenKind::TokenFloat, w};
      else
        t = {TokenKind::TokenString, w};
    }
    out.push_back(t);
  }
  return out;
}

// Returns the text of the FatalError that evalTokens throws, or "(no failure)" when it returns.
// The boolean result is dropped, so a test can compare messages as plain strings.
std::string failureOf(const std::vector<Token>& ts) {
  try {
    evalTokens(ts);
  } catch (const FatalError& e) {
    return e.text();
  }
  return "(no failure)";
}

// Every recorded conflict must be reduce/reduce between rules 13 and 26, resolved by reducing 26,
// and all must sit in the same state as the first one.
TEST(ExpTable, HasSixtyTwoStatesAndOneResolvedConflict) {
  const lalr::Table& t = expressionTable();
  EXPECT_EQ(t.stateCount(), 62);
  // An empty conflict list would let the loop below pass without checking anything, so this stops
  // the test first.
  ASSERT_FALSE(t.conflicts().empty());
  for (const lalr::Conflict& c : t.conflicts()) {
    EXPECT_FALSE(c.shift.has_value()) << "no shift/reduce conflict expected";
    EXPECT_EQ(c.reduceRules, (std::vector<int>{13, 26}));
    EXPECT_EQ(c.chosen, (lalr::Action{lalr::ActionKind::Reduce, 26}));
    EXPECT_EQ(c.state, t.conflicts().front().state) << "one conflict state only";
  }
  // The conflicting lookaheads are the five comparison operators.
  EXPECT_EQ(t.conflicts().size(), 5U);
}

// Rules are listed in the order the parser reduces them, bottom-up. In "X < 3" the left operand
// reduces by 26, 24, 21 before the right one by 25, 24, 21, then 15 for "<", and 4 and 1 at the
// top. A variable reduces by 26 in a number comparison but by 13 after a text binding.
TEST(ExpParse, ReductionOrders) {
  struct Case {
    const char* tokens;
    std::vector<int> rules;
  };
  const Case cases[] = {
      {"X < 3", {26, 24, 21, 25, 24, 21, 15, 4, 1}},
      {"let A = ab in A < B", {13, 13, 9, 6, 5, 2}},
      {"X = Y", {26, 24, 21, 26, 24, 21, 14, 4, 1}},
      {"let A = ab in let B = a in A = B ++ C", {13, 13, 13, 8, 6, 5, 5, 2}},
      // 1 + 2 * 3 groups as 1 + (2 * 3).
      {"1 + 2 * 3 = 7", {25, 24, 21, 25, 24, 25, 22, 19, 25, 24, 21, 14, 4, 1}},
      {"let X = 3 in X >= 1", {26, 24, 21, 25, 24, 21, 18, 4, 3, 1}},
  };
  for (const Case& c : cases) {
    // reductionsForTest gives no value when the list does not parse, so the assert stops before
    // the dereference.
    const auto got = reductionsForTest(toks(c.tokens));
    ASSERT_TRUE(got.has_value()) << c.tokens;
    EXPECT_EQ(*got, c.rules) << c.tokens;
  }
}

// Each list must be refused by the parser and must also make evalTokens throw exactly "Parse
// error". Mixing number and text bindings, a bare word as operand, and chains of more than one
// "++" are all rejected here by the grammar.
TEST(ExpParse, RejectedTokenLists) {
  const char* bad[] = {
      "",
      "X = Y ++ Z",                       // concatenation only in a text body
      "let A = ab in let B = a in A = B ++ C ++ D",
      "let A = ab in let B = a in A < B ++ C",
      "let X = 3 in let Y = abc in X = Y",  // number then text binding
      "let Y = abc in let X = 3 in X = Y",  // text then number binding
      "let X = abc in X = abc",             // a word is no operand
      "let X = abc in X < 5",
      "let X = Rome in X = Y",              // a variable is no value
      "let X = 3 X < 4",
      "let X = 3 in",
      "abc = X",
      "- 3 < 4",
      "1 < 2 < 3",
      "( 1 < 2 )",
      "1 + 2",
      "X < Y in",
      "let X = 3 in ( let Y = 2 in Y ) < 1",
  };
  for (const char* b : bad) {
    EXPECT_FALSE(reductionsForTest(toks(b)).has_value()) << b;
    EXPECT_EQ(failureOf(toks(b)), "Parse error") << b;
  }
}

// "Q < 1 < Z" would give "no var" if lookups came first. Because parsing ends before any lookup,
// the syntax failure is what gets reported.
TEST(ExpParse, ParseErrorBeforeAnyLookup) {
  // An unbound variable in a text that does not parse still gives "Parse error".
  EXPECT_EQ(failureOf(toks("Q < 1 < Z")), "Parse error");
}

// Subtraction and division group to the left ("8 / 4 / 2" is 1, "8 - 2 - 1" is 5). 1 / 0 compares
// above 1000, and every comparison involving 0 / 0 is false, including "=" with itself. Texts
// compare by character codes: "x9" < "xa" because '9' precedes 'a'. An unused binding of "1.2.3"
// is never read as a number, so it causes no failure.
TEST(ExpEval, Values) {
  struct Case {
    const char* tokens;
    bool value;
  };
  const Case cases[] = {
      {"3 < 4", true},
      {"4 < 3", false},
      {"2 + 3 * 4 = 14", true},
      {"8 / 4 / 2 = 1", true},
      {"8 - 2 - 1 = 5", true},
      {"( 8 - 2 ) * 2 = 12", true},
      {"3 <= 3", true},
      {"3 >= 4", false},
      {"4 > 3", true},
      {"let X = 3 in X < 4", true},
      {"let X = 3 in let X = 5 in X = 5", true},
      {"let X = 3 in let Y = 3.0 in X = Y", true},
      {"let X = 007 in X = 7", true},
      {"let X = 1.50 in X * 2 = 3", true},
      {"1 / 0 > 1000", true},
      {"0 / 0 = 0 / 0", false},
      {"0 / 0 < 1", false},
      {"0 / 0 >= 1", false},
      // Single precision: 2^24 + 1 rounds to 2^24; 0.1 + 0.2 is exact there.
      {"16777216 = 16777217", true},
      {"0.1 + 0.2 = 0.3", true},
      {"16777216 + 1 = 16777216", true},
      {"let A = abc in let B = abc in A = B", true},
      {"let A = x9 in let B = xa in A < B", true},
      {"let A = ab in let B = abc in A < B", true},
      {"let A = ab in let B = abc in A >= B", false},
      {"let A = b in let B = abc in A > B", true},
      {"let A = ab in let B = ab in A <= B", true},
      {"let A = ab in let B = a in let C = b in A = B ++ C", true},
      {"let A = ab in let B = ab in let C = b in A = B ++ C", false},
      {"let A = ab in let B = x in A = B ++ C", false},
      {"let X = 1.2.3 in 3 < 4", true},
  };
  for (const Case& c : cases) EXPECT_EQ(evalTokens(toks(c.tokens)), c.value) << c.tokens;
}

TEST(ExpEval, ComparisonsAtEquality) {
  // Each operator on a left operand below, equal to and above the right
  // one: "<" and "<=", ">" and ">=" differ only at equality, and "=" holds
  // only there. Numbers compare by value, texts by character codes.
  struct Op {
    const char* op;
    bool below, equal, above;
  };
  const Op ops[] = {{"<", true, false, false},
                    {"<=", true, true, false},
                    {">", false, false, true},
                    {">=", false, true, true},
                    {"=", false, true, false}};
  struct Operands {
    const char* below;  // left < right
    const char* equal;  // left = right
    const char* above;  // left > right
    const char* right;
  };
  const Operands numbers[] = {{"3", "4", "5", "4"},
                              {"3.5", "4.0", "4.5", "4"},
                              {"0.1", "0.25", "0.3", "0.25"},
                              {"99", "100", "101", "100"}};
  const Operands texts[] = {{"abb", "abc", "abd", "abc"},
                            {"ab", "abc", "abca", "abc"},
                            {"x9", "xa", "xb", "xa"},
                            {"b", "c", "d", "c"}};
  // Numbers are checked both as literals and through let bindings. Texts are checked only through
  // bindings, because a bare word is no operand.
  for (const Op& o : ops) {
    const std::string op = o.op;
    for (const Operands& n : numbers) {
      // As literals, and through bindings of numbers.
      for (const auto& [left, want] : {std::pair{n.below, o.below}, {n.equal, o.equal}, {n.above, o.above}}) {
        // For "<=" against 4, the operands 3, 4 and 5 expect true, true and false.
        const std::string literal = std::string(left) + " " + op + " " + n.right;
        EXPECT_EQ(evalExp(literal), want) << literal;
        // The binding is written as "X=3" with no blanks, so the lexer must split at "=".
        const std::string bound = "let X=" + std::string(left) + " in let Y=" + n.right + " in X " + op + " Y";
        EXPECT_EQ(evalExp(bound), want) << bound;
      }
    }
    for (const Operands& t : texts) {
      for (const auto& [left, want] : {std::pair{t.below, o.below}, {t.equal, o.equal}, {t.above, o.above}}) {
        const std::string bound = "let A=" + std::string(left) + " in let B=" + t.right + " in A " + op + " B";
        EXPECT_EQ(evalExp(bound), want) << bound;
      }
    }
  }
}

// An unbound variable gives "no var". A word of digits and points that is not a number gives an
// "Attention" message naming that word, whether it is written in place or read through a binding.
TEST(ExpEval, Failures) {
  struct Case {
    const char* tokens;
    const char* message;
  };
  const Case cases[] = {
      {"X < 4", "no var"},
      {"let X = 3 in X < Y", "no var"},
      {"let A = ab in let B = a in A = B ++ C", "no var"},
      {"let A = ab in B = A", "no var"},
      {"let X = 1.2.3 in X < 4", "Attention: 1.2.3 is not a number."},
      {"1.2.3 < 4", "Attention: 1.2.3 is not a number."},
      {"let X = .5 in X < 4", "Attention: .5 is not a number."},
      {"3. < 4", "Attention: 3. is not a number."},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(toks(c.tokens)), c.message) << c.tokens;
}

// The left operand of "+" is read before the right one, so whichever faulty operand stands first
// names the failure.
TEST(ExpEval, LeftOperandFailsFirst) {
  EXPECT_EQ(failureOf(toks("X + 1.2.3 < 1")), "no var");
  EXPECT_EQ(failureOf(toks("1.2.3 + X < 1")), "Attention: 1.2.3 is not a number.");
}

TEST(ExpEval, LongExpressionsNeedNoDeepStack) {
  // 1 followed by 200000 terms of "+ 1" sums to 200001. That lies below 2^24 = 16777216, so single
  // precision holds every partial sum exactly.
  std::string s = "1";
  for (int i = 0; i < 200000; ++i) s += " + 1";
  s += " = 200001";
  EXPECT_TRUE(evalTokens(toks(s)));
  // The 2 is wrapped in 100000 nested parentheses.
  std::string p;
  for (int i = 0; i < 100000; ++i) p += "( ";
  p += "2";
  for (int i = 0; i < 100000; ++i) p += " )";
  EXPECT_TRUE(evalTokens(toks(p + " = 2")));
}

// readFloat takes digits with at most one inner point and rounds straight to a float.
TEST(ExpNumbers, ReadFloatRoundsToSinglePrecision) {
  EXPECT_EQ(readFloat("3"), 3.0F);
  EXPECT_EQ(readFloat("0.1"), 0.1F);
  EXPECT_EQ(readFloat("16777217"), 16777216.0F);
  // Round to nearest even on an exact tie between two floats: 2^24 + 3
  // lies between 2^24 + 2 and 2^24 + 4.
  EXPECT_EQ(readFloat("16777219"), 16777220.0F);
  // A value that double rounding would get wrong: just above the halfway
  // point between 1 and the next float, but rounding to the halfway point in
  // double.
  EXPECT_EQ(readFloat("1.00000005960464477550"), std::nextafter(1.0F, 2.0F));
  // Fifty nines exceed the float range and read as infinity.
  EXPECT_TRUE(std::isinf(readFloat(std::string(50, '9'))));
  // 1e-61 lies below the smallest float and reads as zero.
  EXPECT_EQ(readFloat("0." + std::string(60, '0') + "1"), 0.0F);
  // No sign, exponent, blank, or leading or trailing point is accepted, and neither is an empty
  // word.
  for (const char* bad : {"", ".", "..", ".5", "5.", "1.2.3", "1e5", "-1", "+1", " 1"})
    EXPECT_THROW(readFloat(bad), FatalError) << bad;
}

TEST(ExpNumbers, StandardText) {
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {{3.0F, "3.0"},       {0.1F, "0.1"},         {1.5F, "1.5"},
                        {0.0F, "0.0"},       {0.01F, "1.0e-2"},     {1.0e7F, "1.0e7"},
                        {1234567.0F, "1234567.0"}, {16777216.0F, "1.6777216e7"},
                        {123.25F, "123.25"}, {INFINITY, "Infinity"}};
  for (const Case& c : cases) EXPECT_EQ(showFloat(c.v), c.text) << c.text;
}

TEST(ExpNumbers, BoundNumbersKeepTheirExactValue) {
  for (const char* w : {"0.1", "0.01", "16777217", "123456789", "3.4028235e38", "0.000001"}) {
    const std::string word = w;
    // Words containing 'e' are skipped because readFloat rejects exponents.
    if (word.find('e') != std::string::npos) continue;
    const std::vector<Token> t = toks("let X = " + word + " in X = " + word);
    EXPECT_TRUE(evalTokens(t)) << w;
  }
  // A binding of fifty nines compares as infinity, above 1.
  EXPECT_TRUE(evalTokens(toks("let X = " + std::string(50, '9') + " in X > 1")));
  EXPECT_TRUE(evalTokens(toks("let X = 0." + std::string(60, '0') + "1 in X = 0")));
}

// find returns the first pair with that name from the front of the list, so the first "X" (value
// "1") hides the later one. Names are compared case-sensitively.
TEST(ExpEnv, FindTakesTheInnermostBinding) {
  const Env env{{"X", "1"}, {"Y", "2"}, {"X", "3"}};
  EXPECT_EQ(find("X", env), "1");
  EXPECT_EQ(find("Y", env), "2");
  EXPECT_EQ(find("Z", env), std::nullopt);
  EXPECT_EQ(find("x", env), std::nullopt);
}

// Joins showToken of each token with ", ", so an empty token list gives "".
std::string lexed(std::string_view text) {
  std::string out;
  for (const Token& t : tokenList(text)) out += (out.empty() ? "" : ", ") + showToken(t);
  return out;
}

// "let" and "in" are split off the front of a lower-case word ("letter" gives TokenLet then "ter",
// "inlet" gives two keywords), while "lex" and "id" stay whole. A word with a capital first letter
// stays one variable. "+++" is one word, "..." is a number word, "#" drops the rest of the text,
// "^" ends the token list, and a leading non-breaking space before 3 is skipped.
TEST(ExpLexer, Tokens) {
  struct Case {
    const char* text;
    const char* tokens;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n\r ", ""},
      {"let X=3 in X < 4",
       "TokenLet, TokenVar X, TokenEq, TokenFloat 3, TokenIn, TokenVar X, TokenLT, TokenFloat 4"},
      {"let\tX=3\nin\rX<4", "TokenLet, TokenVar X, TokenEq, TokenFloat 3, TokenIn, TokenVar X, TokenLT, TokenFloat 4"},
      {"letter", "TokenLet, TokenString ter"},
      {"index", "TokenIn, TokenString dex"},
      {"inlet", "TokenIn, TokenLet"},
      {"in2", "TokenIn, TokenFloat 2"},
      {"letX", "TokenLet, TokenVar X"},
      {"lex ling id l i", "TokenString lex, TokenString ling, TokenString id, TokenString l, TokenString i"},
      {"Xlet Let IN Rome", "TokenVar Xlet, TokenVar Let, TokenVar IN, TokenVar Rome"},
      {"<= >= << == =<", "TokenLEQ, TokenGEQ, TokenLT, TokenLT, TokenEq, TokenEq, TokenEq, TokenLT"},
      {"a++b", "TokenString a, TokenAppend, TokenString b"},
      {"+ ++ +++", "TokenPlus, TokenAppend, TokenString +++"},
      {"X.Y A_b a.b _x 3a", "TokenVar X.Y, TokenVar A_b, TokenString a.b, TokenString _x, TokenString 3a"},
      {"3.14 ... 1.2.3", "TokenFloat 3.14, TokenFloat ..., TokenFloat 1.2.3"},
      {"-3", "TokenMinus, TokenFloat 3"},
      {"(1)*2/3", "TokenOB, TokenFloat 1, TokenCB, TokenTimes, TokenFloat 2, TokenDiv, TokenFloat 3"},
      {"3 < 4 #rest is ignored", "TokenFloat 3, TokenLT, TokenFloat 4"},
      {"#3 < 4", ""},
      {"\xC3\xA9t\xC3\xA9", ""},
      {"let X=9^0^4 in X < 4", "TokenLet, TokenVar X, TokenEq, TokenFloat 9"},
      {"\xC2\xA0" "3", "TokenFloat 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(lexed(c.text), c.tokens) << c.text;
}

// isNum accepts any nonempty word of digits and points, such as "..". isToken returns the keyword
// a word begins with, or "" when there is none.
TEST(ExpLexer, NumberWords) {
  EXPECT_TRUE(isNum("3.14"));
  EXPECT_TRUE(isNum(".."));
  EXPECT_FALSE(isNum(""));
  EXPECT_FALSE(isNum("3a"));
  EXPECT_EQ(isToken(""), "");
  EXPECT_EQ(isToken("letter"), "let");
  EXPECT_EQ(isToken("#"), "");
}

// evalExp lexes the text and then evaluates it. A quoted word after the comparison does not change
// the result.
TEST(ExpEvalExp, Texts) {
  struct Case {
    const char* text;
    bool value;
  };
  const Case cases[] = {
      {"3 < 4", true},
      {"2 + 3 * 4 = 14", true},
      {"let X=3 in X < 4", true},
      {"let X=3 in let X=5 in X = 5", true},
      {"let A=ab in let B=a in let C=b in A = B ++ C", true},
      {"let A=x9 in let B=xa in A < B", true},
      {"let X=3 in let Y=3.0 in X = Y", true},
      {"let X=abc in let Y=abc in X = Y", true},
      {"16777216 = 16777217", true},
      {"3 < 4 \"quoted\"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(evalExp(c.text), c.value) << c.text;
  // Each of these texts must throw exactly "Parse error". A value that is not one token ("New
  // York", "-3", nothing, "9^0^4") leaves the let malformed.
  for (const char* bad : {"let X=3 in let Y=abc in X = Y", "let X=Rome in X = Y", "let X=abc in X = abc",
                          "let X=abc in X < 5", "let X=New York in X = X", "let X=-3 in X < 1",
                          "let X= in X < 1", "let X=9^0^4 in X < 4", ""}) {
    try {
      evalExp(bad);
      ADD_FAILURE() << "no failure: " << bad;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.text(), "Parse error") << bad;
    }
  }
  // A well-formed text with an unbound variable still throws, through the lookup.
  EXPECT_THROW(evalExp("X < 4"), FatalError);
}

}  // namespace
}  // namespace vorn::query::exp
