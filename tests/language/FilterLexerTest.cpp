// Tests of the query lexer, token numbers and token display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/FilterParser.hpp"

namespace vorn::language {
namespace {

// "Tag a, OB, EOF": names without the Token prefix, payload after a blank.
std::string compact(std::string_view text, bool withLines = false) {
  std::string out;
  for (const LexedToken& t : tokenize(text)) {
    if (!out.empty()) out += ", ";
    // tokenName gives names such as TokenTag; dropping the five characters of the Token prefix
    // leaves Tag.
    out += std::string(tokenName(t.token.kind).substr(5));
    // Only kinds with a payload show their text, which is why And and Or print as And and, Or or.
    if (hasPayload(t.token.kind)) out += " " + t.token.text;
    if (withLines) out += "@" + std::to_string(t.line);
  }
  return out;
}

struct LexCase {
  std::string text;
  std::string tokens;
};

TEST(FilterLexer, TokenLists) {
  // The cases show the lexer's rules. A keyword at the start of a word is split off unless the
  // word is a vocabulary label such as country. Capitalised words are variables. (N) and (P) are
  // single tokens only without inner blanks. Quoted texts have no escape, so '' ends one text and
  // starts the next.
  const LexCase cases[] = {
      {"filterOneBest person(X) in file 'C:\\d\\a.xml' where &X match ab.*& (P)",
       "FilterBest, Tag person, OB, Var X, CB, In, File, Text C:\\d\\a.xml, Where, Cond X match ab.*, P P, EOF"},
      {"count 3 (filterAllBest a() in file 'x.xml')",
       "Count, Num 3, OB, FilterAll, Tag a, OB, CB, In, File, Text x.xml, CB, EOF"},
      {"count3(", "Count, Num 3, OB, EOF"},
      {"and(a(), or(b(), c()))",
       "And and, OB, Tag a, OB, CB, Comma, Or or, OB, Tag b, OB, CB, Comma, Tag c, OB, CB, CB, CB, EOF"},
      {"a(x|y?z)", "Tag a, OB, Tag x, Bar, Tag y, Qmark, Tag z, CB, EOF"},
      {"$person(X)", "Type, Tag person, OB, Var X, CB, EOF"},
      {"filterBestExact filterAllExact", "FilterBExact, FilterAExact, EOF"},
      // Keyword prefixes split longer words; "in" does not; a vocabulary
      // label is read whole.
      {"country", "Tag country, EOF"},
      {"country()", "Tag country, OB, CB, EOF"},
      {"countryX", "Count, Tag ryX, EOF"},
      {"countr", "Count, Tag r, EOF"},
      {"countries", "Count, Tag ries, EOF"},
      {"count3(", "Count, Num 3, OB, EOF"},
      {"countX", "Count, Var X, EOF"},
      {"address(country(X))", "Tag address, OB, Tag country, OB, Var X, CB, CB, EOF"},
      {"orange", "Or or, Tag ange, EOF"},
      {"android", "And and, Tag roid, EOF"},
      {"filename", "File, Tag name, EOF"},
      {"wherever", "Where, Tag ver, EOF"},
      {"xorY", "Xor xor, Var Y, EOF"},
      {"filterOneBestX", "FilterBest, Var X, EOF"},
      {"index inside filter fil", "Tag index, Tag inside, Tag filter, Tag fil, EOF"},
      {"in", "In, EOF"},
      {"Count FILE Where", "Var Count, Var FILE, Var Where, EOF"},
      {"a(N)", "Tag a, N N, EOF"},
      {"a(P)", "Tag a, P P, EOF"},
      {"a( N )", "Tag a, OB, Var N, CB, EOF"},
      {"007", "Num 007, EOF"},
      {"12ab", "EOF"},
      {"1[2", "EOF"},
      {"a[1]", "Tag a[1], EOF"},
      {"[a]", "EOF"},
      {"_x", "EOF"},
      {"_", "EOF"},
      {"'my file.xml'", "Text my file.xml, EOF"},
      {"''", "Text , EOF"},
      // Quoted texts take every character but the apostrophe.
      {"'my-file.xml' a", "Text my-file.xml, Tag a, EOF"},
      {"'a,b'", "Text a,b, EOF"},
      {"'C:\\Users\\x-y, z (1)\\a&b.xml'", "Text C:\\Users\\x-y, z (1)\\a&b.xml, EOF"},
      {"'#$%^|?<>{}()[]=+*\"`~!@;'", "Text #$%^|?<>{}()[]=+*\"`~!@;, EOF"},
      {"'a\tb\r\nc'", "Text a\tb\r\nc, EOF"},
      {"'it''s'", "Text it, Text s, EOF"},
      {"'abc", "EOF"},
      {"'a(b' x", "Text a(b, Tag x, EOF"},
      {"&&", "Cond , EOF"},
      {"&A >= 10&", "Cond A >= 10, EOF"},
      {"&X = 'a' + [1]*2, $Y < (3)&", "Cond X = 'a' + [1]*2, $Y < (3), EOF"},
      {"&X match a|b&", "EOF"},
      {"&X match a^b&", "EOF"},
      {"a#b", "Tag a, EOF"},
      {"x.y", "Tag x, EOF"},
      {"a->b", "Tag a, EOF"},
      {"a:b", "Tag a, EOF"},
      {"a<b", "Tag a, EOF"},
      {"a>b", "Tag a, EOF"},
      {"a-b", "Tag a, EOF"},
      {"filterOneBest a() in file 'x.xml' # note",
       "FilterBest, Tag a, OB, CB, In, File, Text x.xml, EOF"},
      {"caf\xC3\xA9()", "Tag caf, EOF"},
      {"\xC3\xA9t\xC3\xA9", "EOF"},
      {"'a\xC2\xA0" "b'", "Text a\xC2\xA0" "b, EOF"},
      {"'caf\xC3\xA9'", "Text caf\xC3\xA9, EOF"},
      {"'\xE6\x97\xA5\xE6\x9C\xAC'", "Text \xE6\x97\xA5\xE6\x9C\xAC, EOF"},
      {"", "EOF"},
      {" \t\r\v\f\xC2\xA0 ", "EOF"},
  };
  // When no token can start at the current position, the lexer gives EOF and reads nothing
  // further. This covers digits running into letters, a bracket or underscore at a word start, a
  // bar or caret inside a condition, an unclosed quote, and # used as a comment.
  for (const LexCase& c : cases) EXPECT_EQ(compact(c.text), c.tokens) << c.text;
}

TEST(FilterLexer, IsTokenFindsTheTokenText) {
  // isToken gives the token text at the start of the input, or an empty text when none can start
  // there. (Nx gives only the bracket, -x and an unclosed quote give nothing, and a quoted text
  // may span a line feed.
  const std::pair<std::string, std::string> cases[] = {
      {"countries", "count"}, {"inside(", "inside"}, {"(N)x", "(N)"}, {"(Nx", "("},
      {"'a'b'", "'a'"},       {"&a'b&c", "&a'b&"},   {"->x", "->"},   {"-x", ""},
      {"#", ""},              {"", ""},              {"[x]y", "[x]y"}, {"'a\nb'", "'a\nb'"},
      {"country(", "country"}, {"countryman", "count"}, {"'a-b,c' d", "'a-b,c'"}, {"'a-b", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(isToken(in), out) << in;
}

// The direct token rules against the search of the token pattern, on every
// short text over characters that matter to some rule, and on longer texts.
TEST(FilterLexer, IsTokenAgreesWithTheTokenPatternSearch) {
  // The pattern's length is checked first, so any edit of the pattern shows here before the
  // comparisons.
  ASSERT_EQ(tokenPattern.size(), 230u);
  // These are characters that matter to some token rule. Each ordered pair is tried alone and with
  // four closing characters, so 900 pairs give 4500 inputs.
  const std::vector<std::string> alphabet{"c", "o", "u", "n", "t", "i", "a", "d", "r", "x", "N", "P", "1", "_", "[",
                                          "'", "&", "(", ")", "-", ">", "|", "#", " ", "\n", "\xC2\xA0", "\xC3\xA9",
                                          "\\", ",", "$"};
  std::vector<std::string> inputs;
  for (const std::string& a : alphabet)
    for (const std::string& b : alphabet) {
      inputs.push_back(a + b);
      for (const std::string& c : {std::string("'"), std::string("&"), std::string("t"), std::string(")")})
        inputs.push_back(a + b + c);
    }
  // Thirty keywords and token texts, each with eight tails, add 240 longer inputs.
  for (const char* w : {"count", "filterAllExact", "filterBestExact", "filterOneBest", "filterAllBest",
                               "file", "where", "and", "or", "xor", "(N)", "(P)", "in", "filter", "fil", "filterAll",
                               "'C:\\d\\a.xml'", "'my file.xml' x", "&X match ab.*& (P)", "&A >= 10&",
                               "&X match a|b&", "'a\nb'", "&c\nd&y", "'my-file'", "'a,b(c)$'", "'C:\\x y\\z-1.xml'",
                               "'\xC3\xA9\t|'", "->b", "a[1]", "007x"})
    for (const char* tail : {"", "x", "Y", "1", " z", "(", "'", "&"}) inputs.push_back(std::string(w) + tail);
  int checked = 0;
  for (const std::string& r : inputs) {
    // Inputs opening with a blank, a line feed or a no-break space are whitespace the lexer skips,
    // not token starts. They are 450 of the pair inputs, so 4290 inputs are checked.
    if (r.empty() || r[0] == ' ' || r[0] == '\n' || r.starts_with("\xC2\xA0")) continue;
    ASSERT_EQ(std::string(isToken(r)), matchRe(r, tokenPattern)) << r;
    ++checked;
  }
  EXPECT_GT(checked, 3000);
  // The one departure: a vocabulary label that begins with a keyword.
  EXPECT_EQ(matchRe("country(", tokenPattern), "count");
  EXPECT_EQ(std::string(isToken("country(")), "country");
}

TEST(FilterLexer, MatchRe) {
  // matchRe gives the first match anywhere in the text, not only at its start. It gives an empty
  // text when nothing matches or when the pattern is malformed, like (a.
  EXPECT_EQ(matchRe("abc123", "[0-9]+"), "123");
  EXPECT_EQ(matchRe("abc", "[0-9]+"), "");
  EXPECT_EQ(matchRe("abc", "(a"), "");
}

TEST(FilterLexer, IsNum) {
  // A number is one or more digits and nothing else; leading zeros are kept.
  EXPECT_TRUE(isNum("0"));
  EXPECT_TRUE(isNum("007"));
  EXPECT_FALSE(isNum("1a"));
  EXPECT_FALSE(isNum("a1"));
  EXPECT_FALSE(isNum(""));
}

TEST(FilterLexer, LinesCountOnlyLineFeedsSkippedBetweenTokens) {
  EXPECT_EQ(compact("\n\na", true), "Tag a@3, EOF@3");
  EXPECT_EQ(compact("a\r\n\tb\xC2\xA0 c", true), "Tag a@1, Tag b@2, Tag c@2, EOF@2");
  // A line feed inside a quoted text or a condition belongs to the token.
  EXPECT_EQ(compact("'a\nb' x &c\nd& y", true), "Text a\nb@1, Tag x@1, Cond c\nd@1, Tag y@1, EOF@1");
  EXPECT_EQ(compact(" \n \n\n", true), "EOF@4");
  // Nothing after an unreadable character is looked at.
  EXPECT_EQ(compact("a\n#\n\n\nb", true), "Tag a@1, EOF@2");
}

TEST(FilterLexer, EndOfInputRepeats) {
  // The second argument is the starting line; after the unreadable # the lexer keeps answering EOF
  // on the line where it stopped.
  Lexer lex("a\n#b", 1);
  EXPECT_EQ(lex.next().token.kind, TokenKind::TokenTag);
  for (int i = 0; i < 3; ++i) {
    const LexedToken t = lex.next();
    EXPECT_EQ(t.token.kind, TokenKind::TokenEOF);
    EXPECT_EQ(t.line, 2);
  }
}

TEST(FilterLexer, TerminalNumbers) {
  // These are the terminal numbers of the parse table: keywords from 18, payload kinds 25 to 29,
  // then punctuation up to EOF at 42. The parser tests rely on 34 for where, 38 for the closing
  // bracket and 18 to 22 for the query starts.
  const std::pair<TokenKind, int> cases[] = {
      {TokenKind::TokenVar, 25},       {TokenKind::TokenText, 27},     {TokenKind::TokenTag, 28},
      {TokenKind::TokenCond, 29},      {TokenKind::TokenNum, 26},      {TokenKind::TokenCount, 18},
      {TokenKind::TokenFilterBest, 19}, {TokenKind::TokenFilterAll, 20}, {TokenKind::TokenFilterBExact, 21},
      {TokenKind::TokenFilterAExact, 22}, {TokenKind::TokenFile, 23},  {TokenKind::TokenType, 24},
      {TokenKind::TokenIn, 30},        {TokenKind::TokenAnd, 31},      {TokenKind::TokenOr, 32},
      {TokenKind::TokenXor, 33},       {TokenKind::TokenWhere, 34},    {TokenKind::TokenP, 35},
      {TokenKind::TokenN, 36},         {TokenKind::TokenOB, 37},       {TokenKind::TokenCB, 38},
      {TokenKind::TokenComma, 39},     {TokenKind::TokenBar, 40},      {TokenKind::TokenQmark, 41},
      {TokenKind::TokenEOF, 42},
  };
  for (auto [k, n] : cases) EXPECT_EQ(terminalNumber(k), n) << tokenName(k);
}

TEST(FilterLexer, TokenDisplay) {
  // At precedence 11 a token with a payload is wrapped in brackets; a token without one is not.
  auto prec = [](int p, const Token& t) {
    std::string out;
    showsPrec(out, p, t);
    return out;
  };
  const Token eof{TokenKind::TokenEOF, {}};
  const Token var{TokenKind::TokenVar, "X"};
  EXPECT_EQ(prec(0, eof), "TokenEOF");
  EXPECT_EQ(prec(11, eof), "TokenEOF");
  EXPECT_EQ(prec(0, var), "TokenVar \"X\"");
  EXPECT_EQ(prec(11, var), "(TokenVar \"X\")");
  EXPECT_EQ(show(Token{TokenKind::TokenText, ""}), "TokenText \"\"");
  EXPECT_EQ(show(Token{TokenKind::TokenText, "\"\\"}), "TokenText \"\\\"\\\\\"");
  EXPECT_EQ(show(Token{TokenKind::TokenText, "\n"}), "TokenText \"\\n\"");
  // A numeric escape followed by a digit, and \SO followed by H, get \& so the next character is
  // not read into the escape.
  EXPECT_EQ(show(Token{TokenKind::TokenText, "\xC3\xA9" "1\x0EH\x7F"}), "TokenText \"\\233\\&1\\SO\\&H\\DEL\"");
  EXPECT_EQ(showList({Token{TokenKind::TokenTag, "a"}, Token{TokenKind::TokenOB, {}}}), "[TokenTag \"a\",TokenOB]");
  EXPECT_EQ(showList(std::vector<Token>{}), "[]");
  // showList and showsPrec take Term values as well as tokens.
  EXPECT_EQ(showList({Term::XML, Term::XML}), "[XML,XML]");
  std::string t;
  showsPrec(t, 11, Term::XML);
  EXPECT_EQ(t, "XML");
}

}  // namespace
}  // namespace vorn::language
