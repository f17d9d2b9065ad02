// Tests of the XML scanner: tokens, character classes, the content, tag,
// declaration and body modes, references and literal expansion.
#include <gtest/gtest.h>

#include "platform/FatalError.hpp"
#include "xml/XMLScanner.hpp"

namespace vorn::xml {
namespace {

// scanContent starts the scanner in content mode and scanMarkup starts it in declaration mode.
// Both scan to the end of input and render the whole token list, so each case compares one string.
std::string scanContent(std::string_view s) { return showList(scanAll(Scanner::pcdataMode(s))); }
std::string scanMarkup(std::string_view s) { return showList(scanAll(Scanner::markupMode(s))); }

// Pairs an input with its expected result. That result is a rendered token list in the scanner
// tests, the expanded text in the Literals test, and the error text in the failure test.
struct Case {
  std::string in;
  std::string out;
};

// This is the rendering of the error token for a '>' that begins a text run, as in ">" or " >". A
// '>' inside text, as in "a>b", stays in the CDATA.
const std::string kWarn = "LEXERR \"Warning: %%% SKIPPING UNESCAPED '>'\"";

// Tokens compare by kind and, where they carry text, by exact text. Case, trailing spaces and kind
// all matter, even for empty text.
TEST(Delimiter, Equality) {
  EXPECT_EQ(tok::STAGO, tok::STAGO);
  EXPECT_NE(tok::STAGO, tok::ETAGO);
  EXPECT_NE(tok::TAGC, tok::MDC);
  EXPECT_EQ(tok::NAME("a"), tok::NAME("a"));
  EXPECT_NE(tok::NAME("a"), tok::NAME("A"));
  EXPECT_NE(tok::NAME("a"), tok::NAME("a "));
  EXPECT_NE(tok::NAME("a"), tok::LITERAL("a"));
  EXPECT_EQ(tok::WS(""), tok::WS(""));
  EXPECT_NE(tok::WS(""), tok::CDATA(""));
  // A scanned token (a view of the source) equals a made one.
  const std::string src = "<abc>";
  const auto toks = scanAll(Scanner::pcdataMode(src));
  // The source "<abc>" scans to STAGO, NAME, TAGC. The ASSERT stops the test before toks[1] is
  // read if that count is wrong.
  ASSERT_EQ(toks.size(), 3u);
  EXPECT_EQ(toks[1], tok::NAME("abc"));
}

// show gives the kind name, then a space and the text in quotes with '"' backslash-escaped. At
// precedence 11 the CDATA token is wrapped in parentheses. showList joins tokens with bare commas
// inside brackets.
TEST(Delimiter, TextForm) {
  EXPECT_EQ(show(tok::STAGO), "STAGO");
  EXPECT_EQ(show(tok::NAME("a\"b")), "NAME \"a\\\"b\"");
  std::string out;
  showsPrec(out, 11, tok::CDATA("x"));
  EXPECT_EQ(out, "(CDATA \"x\")");
  EXPECT_EQ(showList({tok::MDO, tok::WS(" ")}), "[MDO,WS \" \"]");
}

TEST(CharClasses, SepNameAndStart) {
  // Separators are the ASCII tab, LF, VT, FF, CR and space, plus U+00A0. Other Unicode spaces such
  // as U+0085, U+2028 and U+3000 are not separators.
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u00A0'}) EXPECT_TRUE(isSEPCHAR(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'\u0085', U'\u2028', U'\u3000', U'\0', U'a'}) EXPECT_FALSE(isSEPCHAR(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'.', U'-', U'_', U':', U'a', U'Z', U'0', U'9', U'\u00E9'}) EXPECT_TRUE(isNMCHAR(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'#', U'%', U';', U'=', U'/', U'\'', U'"', U' ', U'\t', U'\n'}) EXPECT_FALSE(isNMCHAR(c)) << static_cast<unsigned>(c);
  // A name may start with a digit, as in "<0000>" below, but not with '.' or '-', even though both
  // are name characters.
  for (char32_t c : {U'_', U':', U'0', U'Z'}) EXPECT_TRUE(isNameStart(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'.', U'-'}) EXPECT_FALSE(isNameStart(c)) << static_cast<unsigned>(c);
  // dropFirst removes one leading character and gives the empty string for empty input.
  EXPECT_EQ(dropFirst(""), "");
  EXPECT_EQ(dropFirst("a"), "");
  EXPECT_EQ(dropFirst("ab"), "b");
}

TEST(ContentScanner, Runs) {
  // Leading whitespace becomes its own WS token. Once text has started, later whitespace stays
  // inside the CDATA, so " a b " gives WS " " and CDATA "a b ". "<]]>" gives MSC. A partial "<]]"
  // falls back to a tag: each ']' is a LEXERR and "x" becomes a name. "]]>" without '<' is plain
  // text. Input is decoded as UTF-8: "\xC2\xA0" is one separator, and "\xC3\xA9" renders as the
  // single character \233.
  const Case cases[] = {
      {"", "[]"},
      {" \t\n", "[WS \" \\t\\n\"]"},
      {"a b", "[CDATA \"a b\"]"},
      {" a b ", "[WS \" \",CDATA \"a b \"]"},
      {"a>b", "[CDATA \"a>b\"]"},
      {">", "[" + kWarn + "]"},
      {">x", "[" + kWarn + ",CDATA \"x\"]"},
      {" >", "[WS \" \"," + kWarn + "]"},
      {">>", "[" + kWarn + "," + kWarn + "]"},
      {"x<", "[CDATA \"x\",STAGO]"},
      {"<]]>", "[MSC]"},
      {"<]]>x", "[MSC,CDATA \"x\"]"},
      {"<]]>>", "[MSC," + kWarn + "]"},
      {"<]]x", "[STAGO,LEXERR \"]\",LEXERR \"]\",NAME \"x\"]"},
      {"<]", "[STAGO,LEXERR \"]\"]"},
      {"]]>", "[CDATA \"]]>\"]"},
      {"<a>x y</a>", "[STAGO,NAME \"a\",TAGC,CDATA \"x y\",ETAGO,NAME \"a\",TAGC]"},
      {"\xC2\xA0x", "[WS \"\\160\",CDATA \"x\"]"},
      {"\xC3\xA9 <", "[CDATA \"\\233 \",STAGO]"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanContent(c.in), c.out) << c.in;
}

TEST(TagScanner, Tags) {
  // Whitespace and newlines inside a tag produce no tokens. Either quote can delimit a literal,
  // and the other quote is kept inside it. References in a literal are left unexpanded. An
  // unterminated literal yields the text so far. An unquoted value becomes a NAME. A '/' not
  // directly followed by '>' is a LEXERR. A '<' inside a tag opens a new tag with no error token.
  const Case cases[] = {
      {"<a>", "[STAGO,NAME \"a\",TAGC]"},
      {"<a/>", "[STAGO,NAME \"a\",EETAGC]"},
      {"< a \n x\t=  'v' >", "[STAGO,NAME \"a\",NAME \"x\",VI,LITERAL \"v\",TAGC]"},
      {"<0000>", "[STAGO,NAME \"0000\",TAGC]"},
      {"<a.b-c_d:e>", "[STAGO,NAME \"a.b-c_d:e\",TAGC]"},
      {"<.a -b>", "[STAGO,LEXERR \".\",NAME \"a\",LEXERR \"-\",NAME \"b\",TAGC]"},
      {"<a x='\"'>", "[STAGO,NAME \"a\",NAME \"x\",VI,LITERAL \"\\\"\",TAGC]"},
      {"<a x=\"'\">", "[STAGO,NAME \"a\",NAME \"x\",VI,LITERAL \"'\",TAGC]"},
      {"<a x=\"&lt;>\">", "[STAGO,NAME \"a\",NAME \"x\",VI,LITERAL \"&lt;>\",TAGC]"},
      {"<a x='abc", "[STAGO,NAME \"a\",NAME \"x\",VI,LITERAL \"abc\"]"},
      {"<a x='1'y='2'>",
       "[STAGO,NAME \"a\",NAME \"x\",VI,LITERAL \"1\",NAME \"y\",VI,LITERAL \"2\",TAGC]"},
      {"<a x=v1>", "[STAGO,NAME \"a\",NAME \"x\",VI,NAME \"v1\",TAGC]"},
      {"<a x=#12>", "[STAGO,NAME \"a\",NAME \"x\",VI,LEXERR \"#\",NAME \"12\",TAGC]"},
      {"<a !b='1'>", "[STAGO,NAME \"a\",LEXERR \"!\",NAME \"b\",VI,LITERAL \"1\",TAGC]"},
      {"<a / >", "[STAGO,NAME \"a\",LEXERR \"/\",TAGC]"},
      {"<a /", "[STAGO,NAME \"a\",LEXERR \"/\"]"},
      {"<a<b>", "[STAGO,NAME \"a\",STAGO,NAME \"b\",TAGC]"},
      {"<a</b>", "[STAGO,NAME \"a\",ETAGO,NAME \"b\",TAGC]"},
      {"<a <", "[STAGO,NAME \"a\",STAGO]"},
      {"<abc", "[STAGO,NAME \"abc\"]"},
      {"</a >x", "[ETAGO,NAME \"a\",TAGC,CDATA \"x\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanContent(c.in), c.out) << c.in;
}

TEST(MarkupOpen, DeclarationsCommentsAndMarkedSections) {
  // After "<!", "--" opens a comment, while a single '-' gives MINUS and declaration scanning goes
  // on. A marked section must open with exactly "CDATA[" in upper case with no spaces. Otherwise
  // the LEXERR holds the text from the first '[' up to the next '[', as in "[ab><!", and whatever
  // follows is scanned as the section body. An empty "<![CDATA[" yields no token.
  const Case cases[] = {
      {"<!DOCTYPE a>", "[MDO,NAME \"DOCTYPE\",NAME \"a\",MDC]"},
      {"<!>", "[MDO,MDC]"},
      {"<!-x", "[MDO,MINUS,NAME \"x\"]"},
      {"<!", "[MDO]"},
      {"<!-", "[MDO,MINUS]"},
      {"<!--", "[MDOCOM]"},
      {"<!---x", "[MDOCOM,CDATA \"-x\"]"},
      {"<![", "[LEXERR \"Illegal marked section [\"]"},
      {"<![CDA", "[LEXERR \"Illegal marked section [CDA\"]"},
      {"<![CDATA[", "[]"},
      {"<![cdata[x", "[LEXERR \"Illegal marked section [cdata\",CDATA \"x\"]"},
      {"<![ CDATA[x", "[LEXERR \"Illegal marked section [ CDATA\",CDATA \"x\"]"},
      {"<![CDATA [x", "[LEXERR \"Illegal marked section [CDATA \",CDATA \"x\"]"},
      {"<![[x", "[LEXERR \"Illegal marked section [\",CDATA \"x\"]"},
      {"<![CDAT[x", "[LEXERR \"Illegal marked section [CDAT\",CDATA \"x\"]"},
      {"<![ab><![c[d", "[LEXERR \"Illegal marked section [ab><!\",CDATA \"c[d\"]"},
      {"<![abc", "[LEXERR \"Illegal marked section [abc\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanContent(c.in), c.out) << c.in;
}

TEST(BodyScanners, CommentsPisAndCDataSections) {
  const Case cases[] = {
      {"<!-- hello -->rest", "[MDOCOM,CDATA \" hello \",COM,MDC,CDATA \"rest\"]"},
      {"<!---->rest", "[MDOCOM,COM,MDC,CDATA \"rest\"]"},
      {"<!-- a - b -->x", "[MDOCOM,CDATA \" a \",CDATA \"- b \",COM,MDC,CDATA \"x\"]"},
      {"<!-- a\n b\n\nc -->x",
       "[MDOCOM,CDATA \" a\",CDATA \"\\n b\",CDATA \"\\n\",CDATA \"\\nc \",COM,MDC,CDATA \"x\"]"},
      {"<!--abc-- \n >x", "[MDOCOM,CDATA \"abc\",COM,MDC,CDATA \"x\"]"},
      {"<!-- a -- -- b -->x", "[MDOCOM,CDATA \" a \",COM,COM,CDATA \" b \",COM,MDC,CDATA \"x\"]"},
      {"<!-- a -- b -->x", "[MDOCOM,CDATA \" a \",COM,LEXERR \"b\",COM,CDATA \">x\"]"},
      {"<!-- a --->x", "[MDOCOM,CDATA \" a \",COM,LEXERR \"-\",MDC,CDATA \"x\"]"},
      {"<!--abc-", "[MDOCOM,CDATA \"abc\",CDATA \"-\"]"},
      {"<?xml version='1.0'?>rest", "[PIO,CDATA \"xml version='1.0'\",PIC,CDATA \"rest\"]"},
      {"<?" "?>rest", "[PIO,PIC,CDATA \"rest\"]"},
      {"<?a b?c?>x", "[PIO,CDATA \"a b\",CDATA \"?c\",PIC,CDATA \"x\"]"},
      {"<?a\nb ?>x", "[PIO,CDATA \"a\\nb \",PIC,CDATA \"x\"]"},
      {"<?" "??" ">x", "[PIO,CDATA \"?\",PIC,CDATA \"x\"]"},
      {"<?abc", "[PIO,CDATA \"abc\"]"},
      {"<![CDATA[a<b & c]]>rest", "[CDATA \"a\",CDATA \"<b & c\",CDATA \"rest\"]"},
      {"<![CDATA[]]>rest", "[CDATA \"rest\"]"},
      {"<![CDATA[a]b]]]>x", "[CDATA \"a\",CDATA \"]b\",CDATA \"]\",CDATA \"x\"]"},
      {"<![CDATA[line1\nline2]]>x", "[CDATA \"line1\",CDATA \"\\nline2\",CDATA \"x\"]"},
      {"<![CDATA[abc]]", "[CDATA \"abc\",CDATA \"]\",CDATA \"]\"]"},
      {"<![CDATA[]]>>", "[" + kWarn + "]"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanContent(c.in), c.out) << c.in;
}

TEST(BodyScanners, NestedMarkedSectionFailsOnlyWhenReached) {
  // next returns true and stores the token in d. The nested "<![" throws only on the call that
  // reaches it, so the CDATA "a" before it is still delivered.
  Scanner s = Scanner::pcdataMode("<![CDATA[a<![b]]>");
  Delimiter d;
  ASSERT_TRUE(s.next(d));
  EXPECT_EQ(d, tok::CDATA("a"));
  try {
    s.next(d);
    FAIL() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Nested <![ in marked section");
  }
  // scanAll lets the FatalError escape rather than returning a partial list.
  EXPECT_THROW(scanAll(Scanner::pcdataMode("<![CDATA[<![")), FatalError);
}

TEST(ReferenceScanner, EntityAndCharacterReferences) {
  // After '&', name characters are taken even when empty, starting with a digit, or starting with
  // '.'. Without a following ';', the name becomes the text of a "Bad entity reference" LEXERR and
  // scanning resumes after it. A character reference needs no ';'. Empty digits give NUL, and
  // "&#233;" gives one character rendered as \233.
  const Case cases[] = {
      {"&lt;", "[GEREF \"lt\"]"},
      {"&;", "[GEREF \"\"]"},
      {"&1a;", "[GEREF \"1a\"]"},
      {"&.x;", "[GEREF \".x\"]"},
      {"AT&T x", "[CDATA \"AT\",LEXERR \"Bad entity reference T\",WS \" \",CDATA \"x\"]"},
      {"& x", "[LEXERR \"Bad entity reference \",WS \" \",CDATA \"x\"]"},
      {"&", "[LEXERR \"Bad entity reference \"]"},
      {"&#65;", "[CDATA \"A\"]"},
      {"&#;", "[CDATA \"\\NUL\"]"},
      {"&#", "[CDATA \"\\NUL\"]"},
      {"&#1F;", "[CDATA \"\\EM\"]"},
      {"&#1f;", "[CDATA \"\\EM\"]"},
      {"a&#65;b", "[CDATA \"a\",CDATA \"A\",CDATA \"b\"]"},
      {"&#65", "[CDATA \"A\"]"},
      {"&#233;x", "[CDATA \"\\233\",CDATA \"x\"]"},
      {"&#4294967361;", "[CDATA \"A\"]"},  // 2^32 + 65 wraps
  };
  for (const auto& c : cases) EXPECT_EQ(scanContent(c.in), c.out) << c.in;
}

TEST(ReferenceScanner, BadCharacterReferenceFailsWhenItsTextIsRead) {
  // These references scan as CDATA tokens, and only reading text() throws. The lowercase and
  // uppercase 'x' forms fail here. 1114112 is one past the largest Unicode code point, and
  // 4294967295 is also out of range.
  for (const char* text : {"&#x41;", "&#X41;", "&#65 <a>x;y", "&#4294967295;", "&#1114112;"}) {
    const std::string src = text;
    const auto toks = scanAll(Scanner::pcdataMode(src));  // scanning itself never fails
    ASSERT_FALSE(toks.empty()) << text;
    EXPECT_EQ(toks[0].kind(), DelimKind::CDATA);
    EXPECT_THROW(toks[0].text(), FatalError) << text;
  }
  // The reference text runs on to the ';', taking " <a>x" with it, so only two tokens result.
  const std::string src = "&#65 <a>x;y";
  EXPECT_EQ(scanAll(Scanner::pcdataMode(src)).size(), 2u);
}

TEST(DeclarationScanner, Tokens) {
  // Declaration mode emits no WS tokens. Each "--" starts or ends a skipped comment, and an
  // unclosed one runs to end of input. So "---b" is all comment, while in "x --- b" the third dash
  // is a MINUS. A '-' inside a name, as in "a--b", stays in the name. '%' then a space is PERO,
  // but '%' then a tab is an error. A '#' takes any following name characters as an RNINAME. '&'
  // is the AND connector here, not a reference. Literals run across '>' and newlines. Inside DSO
  // and DSC each inner '>' gives MDC and declaration scanning continues. After a '>', the next '<'
  // starts a tag, and that tag's end returns to content mode.
  const Case cases[] = {
      {"", "[]"},
      {" \n\t", "[]"},
      {"-", "[MINUS]"},
      {" - ", "[MINUS]"},
      {"-a", "[MINUS,NAME \"a\"]"},
      {"a -- comment > x", "[NAME \"a\"]"},
      {"--->", "[]"},
      {"a -- c -- b", "[NAME \"a\",NAME \"b\"]"},
      {"----b", "[NAME \"b\"]"},
      {"---b", "[]"},
      {"a -- x --- b", "[NAME \"a\",MINUS,NAME \"b\"]"},
      {"% x", "[PERO,NAME \"x\"]"},
      {"%\tx", "[LEXERR \"Bad parameter entity reference %\",NAME \"x\"]"},
      {"%;", "[PEREF \"\"]"},
      {"%ab;", "[PEREF \"ab\"]"},
      {"%ab>", "[LEXERR \"Bad parameter entity reference %ab\",MDC]"},
      {"%", "[LEXERR \"Bad parameter entity reference %\"]"},
      {"# ", "[RNINAME \"#\"]"},
      {"#PCDATA", "[RNINAME \"#PCDATA\"]"},
      {"#1.x", "[RNINAME \"#1.x\"]"},
      {"123", "[NAME \"123\"]"},
      {".a", "[LEXERR \".\",NAME \"a\"]"},
      {"a--b", "[NAME \"a--b\"]"},
      {"&#65;", "[AND,RNINAME \"#65\",LEXERR \";\"]"},
      {"=/;", "[LEXERR \"=\",LEXERR \"/\",LEXERR \";\"]"},
      {"'a\"b' \"c'd\"", "[LITERAL \"a\\\"b\",LITERAL \"c'd\"]"},
      {"'a>\nb", "[LITERAL \"a>\\nb\"]"},
      {"<![", "[MDO,DSO]"},
      {"<!", "[MDO]"},
      {"<!-", "[MDO,MINUS]"},
      {"<!-a", "[MDO,MINUS,NAME \"a\"]"},
      {"<?p x?> a", "[PIO,CDATA \"p x\",PIC,NAME \"a\"]"},
      {"<!-- c -->x", "[MDOCOM,CDATA \" c \",COM,MDC,NAME \"x\"]"},
      {"> \n<a>", "[MDC,STAGO,NAME \"a\",TAGC]"},
      {"></a> x", "[MDC,ETAGO,NAME \"a\",TAGC,WS \" \",CDATA \"x\"]"},
      {"<", "[STAGO]"},
      {"(a|b)*,c?&d+", "[GRPO,NAME \"a\",OR,NAME \"b\",GRPC,REP,SEQ,NAME \"c\",OPT,AND,NAME \"d\",PLUS]"},
      {"DOCTYPE r [<!ELEMENT e (#PCDATA|c)*> %p;]>\n<r>",
       "[NAME \"DOCTYPE\",NAME \"r\",DSO,MDO,NAME \"ELEMENT\",NAME \"e\",GRPO,RNINAME \"#PCDATA\",OR,"
       "NAME \"c\",GRPC,REP,MDC,PEREF \"p\",DSC,MDC,STAGO,NAME \"r\",TAGC]"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanMarkup(c.in), c.out) << c.in;
}

TEST(DeclarationScanner, ContentHandsOverAfterMdo) {
  // In content mode, MDO switches to declaration mode. After the MDC the scanner stays there until
  // a tag opens: the newline is dropped and "word" comes out as a NAME, not CDATA.
  EXPECT_EQ(scanContent("<!DOCTYPE a SYSTEM 'x'>\n <a/>"),
            "[MDO,NAME \"DOCTYPE\",NAME \"a\",NAME \"SYSTEM\",LITERAL \"x\",MDC,STAGO,NAME \"a\",EETAGC]");
  EXPECT_EQ(scanContent("<!DOCTYPE a> word <a/>"),
            "[MDO,NAME \"DOCTYPE\",NAME \"a\",MDC,NAME \"word\",STAGO,NAME \"a\",EETAGC]");
}

TEST(ExpandReferences, Literals) {
  // These entities cover lt, gt, amp, quot and apos.
  const auto& t = predefinedEntities();
  // An uppercase X gives a hexadecimal reference. The result is appended as UTF-8, so U+00FF
  // becomes "\xC3\xBF". Empty digits give one NUL byte. Expansion makes a single pass, so
  // "&amp;lt;" yields "&lt;", not "<".
  const Case cases[] = {
      {"a&lt;b", "a<b"},
      {"&quot;&apos;&gt;&amp;", "\"'>&"},
      {"&#X41;", "A"},
      {"&#Xff;", "\xC3\xBF"},
      {"&#65", "A"},
      {"&#X", std::string(1, '\0')},
      {"&#X;", std::string(1, '\0')},
      {"&#", std::string(1, '\0')},
      {"&#4294967361;", "A"},
      {"&amp;lt;", "&lt;"},
      {"&#38;lt;", "&lt;"},
      {"1 &lt; 2", "1 < 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(expandReferences(t, c.in), c.out) << c.in;
}

TEST(ExpandReferences, FailuresKeepWhatCameBefore) {
  const auto& t = predefinedEntities();
  // The entity name is everything after '&' up to ';' or end of input, spaces included. That is
  // why "a& b" reports " b" and "x&" reports an empty name.
  const Case cases[] = {
      {"AT&T", "entity T not defined"},
      {"a& b", "entity  b not defined"},
      {"x&", "entity  not defined"},
      {"&nbsp;", "entity nbsp not defined"},
  };
  for (const auto& c : cases) {
    try {
      expandReferences(t, c.in);
      ADD_FAILURE() << c.in;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.text(), c.out);
    }
  }
  std::string out;
  // expandReferencesInto appends as it goes, so text expanded before the undefined entity stays in
  // out when it throws.
  EXPECT_THROW(expandReferencesInto(out, t, "abc&lt;d&bad;e"), FatalError);
  EXPECT_EQ(out, "abc<d");
  for (const char* bad : {"&#x41;", "&#4294967295;", "&#1114112;"})
    EXPECT_THROW(expandReferences(t, bad), FatalError) << bad;
}

TEST(Tokens, SharedPositionsScanOnDemand) {
  const std::string src = "<a>x<![CDATA[<![";
  // Tokens scans lazily. rest() yields a new view and leaves t unchanged, so t still shows STAGO,
  // and t.rest().rest() reaches the same TAGC that a leads to.
  Tokens t(Scanner::pcdataMode(src));
  Tokens a = t.rest();
  EXPECT_EQ(t.front(), tok::STAGO);
  EXPECT_EQ(a.front(), tok::NAME("a"));
  EXPECT_EQ(t.rest().rest().front(), tok::TAGC);
  Tokens x = a.rest().rest();
  EXPECT_EQ(x.front(), tok::CDATA("x"));
  // The token after "x" comes from the nested "<![" inside the CDATA section. Asking whether that
  // rest is empty forces the scan and throws.
  EXPECT_THROW(x.rest().empty(), FatalError);
  // Built from a vector, Tokens holds exactly those tokens, and the rest after the last one is
  // empty.
  Tokens fixed(std::vector<Delimiter>{tok::MDO});
  EXPECT_FALSE(fixed.empty());
  EXPECT_TRUE(fixed.rest().empty());
}

}  // namespace
}  // namespace vorn::xml
