// Tests of the DTD model, its text forms and the declaration parser.
#include <gtest/gtest.h>

#include "platform/FatalError.hpp"
#include "xml/DTD.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::xml {
namespace {

using CM = ContentModel;
// Wraps a name as a content model that is a single element token.
CM el(const std::string& n) { return Prim(ELEMENT(n)); }

// Lists a table's keys in table order, including any duplicates.
std::vector<std::string> keys(const auto& table) {
  std::vector<std::string> out;
  for (const auto& [k, v] : table.pairs()) out.push_back(k);
  return out;
}

// The outcome of one rule over a declaration text: "ok <text form> @<pos>",
// "soft" or "hard".
template <class A, class Show>
std::string run(const grammar::Parser<A>& p, const std::string& text, Show show) {
  // Scans the text in markup mode and runs the rule on the tokens. The reported position counts
  // tokens, not characters. For example, "(a)" ends at 3.
  auto r = p.run(Tokens(Scanner::markupMode(text)));
  switch (r.outcome) {
    case Outcome::Ok: return "ok " + show(*r.value) + " @" + std::to_string(r.rest.position());
    case Outcome::Soft: return "soft";
    default: return "hard";
  }
}
// Runs the declared-content rule and shows the result, such as DC_MODELGRP, DC_EMPTY or DC_ANY,
// together with its model.
std::string model(const std::string& text) {
  return run(dtdgrammar::declaredContent(), text, [](const CONTYPE& c) { return showDTDValue(c); });
}

TEST(DTDModel, DeclareOperations) {
  DTD d = emptyDTD();
  EXPECT_EQ(d.dtdname, "");
  // Every listed name gets its own ELEMTYPE with its own gi. All of them share one omissibility
  // pair, inclusions (first list) and exclusions (second list).
  d = declareElements({"a", "b"}, {true, false}, DC_ANY(), {{"i"}, {"x"}}, d);
  ASSERT_EQ(keys(d.elements), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.elements.pairs()[1].second.gi, "b");
  EXPECT_EQ(d.elements.pairs()[1].second.inclusions, std::vector<std::string>{"i"});
  EXPECT_EQ(d.elements.pairs()[1].second.exclusions, std::vector<std::string>{"x"});
  // Redeclaring an element replaces its definition in place, so the key order stays a, b while a's
  // content becomes DC_EMPTY.
  d = declareElements({"a"}, {false, false}, DC_EMPTY(), {}, d);
  EXPECT_EQ(keys(d.elements), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.elements.pairs()[0].second.contype.kind, CONTYPE::Kind::DC_EMPTY);

  // A second ATTLIST for the same element replaces the whole attribute list rather than merging.
  // Only z remains.
  d = declareAttlist({"a"}, {ATTDEF{"x", {}, {}}, ATTDEF{"y", {}, {}}}, d);
  d = declareAttlist({"a"}, {ATTDEF{"z", {}, {}}}, d);
  ASSERT_EQ(d.attlists.size(), 1u);
  EXPECT_EQ(d.attlists.pairs()[0].second.size(), 1u);
  EXPECT_EQ(d.attlists.pairs()[0].second[0].att_name, "z");

  // For general entities the first declaration wins: amp keeps "&" and e keeps "first". Parameter
  // entities live in a separate table, so a parameter entity e does not clash with the general
  // one.
  d = declareGeneralEntity("amp", EN_INTERNAL{"x"}, d);
  d = declareGeneralEntity("e", EN_INTERNAL{"first"}, d);
  d = declareGeneralEntity("e", EN_INTERNAL{"second"}, d);
  d = declareParameterEntity("e", EN_INTERNAL{"param"}, d);
  EXPECT_EQ(expandInternalEntity(d.genents, "amp"), "&");
  EXPECT_EQ(expandInternalEntity(d.genents, "e"), "first");
  EXPECT_EQ(expandInternalEntity(d.parments, "e"), "param");

  // Notations are appended each time, and duplicates are kept.
  d = declareNotation("x", {}, d);
  d = declareNotation("y", {}, d);
  d = declareNotation("x", {}, d);
  EXPECT_EQ(d.notations, (std::vector<std::string>{"x", "y", "x"}));
  EXPECT_EQ(d.dtdname, "");
}

TEST(DTDModel, Equalities) {
  // PCDATA is its own token kind, distinct from an element named "#PCDATA". Element names are
  // case-sensitive.
  EXPECT_EQ(PCDATA(), PCDATA());
  EXPECT_NE(ELEMENT("#PCDATA"), PCDATA());
  EXPECT_NE(ELEMENT("a"), ELEMENT("A"));
  // Equality is structural. A one-member group differs from the bare token, Or and And keep their
  // member order, empty groups differ by kind, and the nesting order of suffixes matters.
  EXPECT_NE(Seq<PrimitiveToken>({el("x")}), el("x"));
  EXPECT_NE(Or<PrimitiveToken>({el("a"), el("b")}), Or<PrimitiveToken>({el("b"), el("a")}));
  EXPECT_NE(And<PrimitiveToken>({el("a"), el("b")}), And<PrimitiveToken>({el("b"), el("a")}));
  EXPECT_EQ(Seq<PrimitiveToken>({}), Seq<PrimitiveToken>({}));
  EXPECT_NE(Seq<PrimitiveToken>({}), Or<PrimitiveToken>({}));
  EXPECT_NE(Rep(Opt(el("x"))), Opt(Rep(el("x"))));
}

TEST(DTDTextForms, ContentModelsAndVariants) {
  // Seq joins members with ", ", Or with " | " and And with " & ". Suffixes *, + and ? follow
  // their operand.
  EXPECT_EQ(showDTDValue(Seq<PrimitiveToken>({el("title"), Rep(el("para"))})), "(title, para*)");
  EXPECT_EQ(showDTDValue(Rep(Or<PrimitiveToken>({Prim(PCDATA()), el("em")}))), "(#PCDATA | em)*");
  EXPECT_EQ(showDTDValue(Plus(And<PrimitiveToken>({el("a"), Opt(el("b"))}))), "(a & b?)+");
  // A nested group is shown in parentheses. A single-member group keeps them too, as "(#PCDATA)"
  // shows.
  EXPECT_EQ(showDTDValue(Or<PrimitiveToken>({el("a"), Seq<PrimitiveToken>({el("b"), el("c")})})), "(a | (b, c))");
  EXPECT_EQ(showDTDValue(DC_MODELGRP(el("a"))), "DC_MODELGRP a");
  EXPECT_EQ(showDTDValue(Rep(Seq<PrimitiveToken>({}))), "(-- ERROR: empty model group! --)*");
  EXPECT_EQ(showDTDValue(Seq<PrimitiveToken>({Prim(PCDATA())})), "(#PCDATA)");
  // Suffixes stack without added parentheses, so "a*+" cannot be told apart from other nestings by
  // its text alone.
  EXPECT_EQ(showDTDValue(Plus(Rep(el("a")))), "a*+");
  EXPECT_EQ(showDTDValue(DC_MODELGRP(Or<PrimitiveToken>({el("a"), el("b")}))), "DC_MODELGRP (a | b)");
  EXPECT_EQ(showDTDList(std::vector<CM>{Seq<PrimitiveToken>({el("a"), el("b")}), Rep(el("c"))}), "[(a, b),c*]");
  // Element names are printed bare, without quotes or escaping.
  EXPECT_EQ(showDTDValue(el("a\"b")), "a\"b");

  EXPECT_EQ(showDTDValue(ATT_TYPE{ATT_TYPE::Kind::ATnotation, {}}), "ATnotation []");
  std::string out;
  // At precedence 11, a constructor that takes arguments is shown in parentheses, while a bare one
  // such as ATid is not. At precedence 10, ADVfixed is not wrapped.
  showsPrec(out, 11, ATT_TYPE{ATT_TYPE::Kind::ATnotation, {}});
  EXPECT_EQ(out, "(ATnotation [])");
  out.clear();
  showsPrec(out, 11, ATT_TYPE{ATT_TYPE::Kind::ATid, {}});
  EXPECT_EQ(out, "ATid");
  EXPECT_EQ(showDTDValue(EntityText{EN_INTERNAL{"x"}}), "EN_INTERNAL \"x\"");
  // The optional public and system parts are shown as Just or Nothing inside a pair.
  EXPECT_EQ(showDTDValue(EntityText{EN_EXTERNAL{{std::string("p"), std::nullopt}}}),
            "EN_EXTERNAL (Just \"p\",Nothing)");
  EXPECT_EQ(showDTDValue(ATT_DV{ATT_DV::Kind::ADVimplied, {}}), "ADVimplied");
  out.clear();
  showsPrec(out, 10, ATT_DV{ATT_DV::Kind::ADVfixed, AttDefault("", true)});
  EXPECT_EQ(out, "ADVfixed \"\"");
  out.clear();
  showsPrec(out, 11, ATT_DV{ATT_DV::Kind::ADVfixed, AttDefault("", true)});
  EXPECT_EQ(out, "(ADVfixed \"\")");
  EXPECT_EQ(showDTDValue(DC_ANY()), "DC_ANY");
}

TEST(DTDTextForms, Records) {
  // Records use field-name syntax, and strings are shown quoted and escaped.
  EXPECT_EQ(showDTDValue(ATTDEF{"id", ATT_TYPE{ATT_TYPE::Kind::ATid, {}}, ATT_DV{ATT_DV::Kind::ADVrequired, {}}}),
            "ATTDEF {att_name = \"id\", att_type = ATid, att_dv = ADVrequired}");
  const ELEMTYPE doc{"doc", DC_MODELGRP(Seq<PrimitiveToken>({el("title"), Rep(el("para"))})), {false, false}, {}, {}};
  EXPECT_EQ(showDTDValue(doc),
            "ELEMTYPE {gi = \"doc\", contype = DC_MODELGRP (title, para*), omissibility = (False,False), "
            "inclusions = [], exclusions = []}");
  std::string out;
  showsPrec(out, 11, doc);
  EXPECT_EQ(out.front(), '(');
  EXPECT_EQ(out.back(), ')');
  // A default-built DTD has no entities at all. emptyDTD starts with the five predefined general
  // entities.
  EXPECT_EQ(showDTDValue(DTD{}),
            "DTD {elements = [], attlists = [], genents = [], parments = [], notations = [], dtdname = \"\"}");
  EXPECT_EQ(showDTDValue(emptyDTD()),
            "DTD {elements = [], attlists = [], genents = [(\"quot\",EN_INTERNAL \"\\\"\"),(\"apos\",EN_INTERNAL \"'\"),"
            "(\"gt\",EN_INTERNAL \">\"),(\"amp\",EN_INTERNAL \"&\"),(\"lt\",EN_INTERNAL \"<\")], parments = [], "
            "notations = [], dtdname = \"\"}");
  // ATTDEF fields that are left defaulted show as ATcdata and ADVimplied, and omissibility shows
  // as (False,False). A quote inside a key or gi is escaped with a backslash.
  DTD d = declareAttlist({"e"}, {ATTDEF{"k", {}, {}}}, DTD{});
  d = declareElements({"a\"b"}, {}, DC_EMPTY(), {}, d);
  EXPECT_EQ(showDTDValue(d),
            "DTD {elements = [(\"a\\\"b\",ELEMTYPE {gi = \"a\\\"b\", contype = DC_EMPTY, omissibility = "
            "(False,False), inclusions = [], exclusions = []})], attlists = [(\"e\",[ATTDEF {att_name = \"k\", "
            "att_type = ATcdata, att_dv = ADVimplied}])], genents = [], parments = [], notations = [], dtdname = \"\"}");
}

TEST(DTDGrammar, ContentModels) {
  // Notable cases: nested parentheses around one name collapse to the bare name. Mixing connectors
  // in one group is a hard failure. A top-level name takes only one suffix, leaving the second *
  // unread at position 2. Inside a group an extra suffix is hard. The EMPTY and ANY keywords and
  // #PCDATA are case-sensitive, so "empty" is read as an element name and "#pcdata" fails softly.
  const struct {
    std::string in, out;
  } cases[] = {
      {"(a)", "ok DC_MODELGRP a @3"},
      {"((a))*", "ok DC_MODELGRP a* @6"},
      {"(a*)*", "ok DC_MODELGRP a** @5"},
      {"(#PCDATA|b)*", "ok DC_MODELGRP (#PCDATA | b)* @6"},
      {"(a,(b|c)+,d?)", "ok DC_MODELGRP (a, (b | c)+, d?) @13"},
      {"#PCDATA", "ok DC_MODELGRP #PCDATA @1"},
      {"b", "ok DC_MODELGRP b @1"},
      {"(a,b|c)", "hard"},
      {"(a|b|c)", "ok DC_MODELGRP (a | b | c) @7"},
      {"(a&b)", "ok DC_MODELGRP (a & b) @5"},
      {"a**", "ok DC_MODELGRP a* @2"},
      {"(a**)", "hard"},
      {"#pcdata", "soft"},
      {"EMPTY", "ok DC_EMPTY @1"},
      {"ANY", "ok DC_ANY @1"},
      {"empty", "ok DC_MODELGRP empty @1"},
      {")", "soft"},
  };
  for (const auto& c : cases) EXPECT_EQ(model(c.in), c.out) << c.in;
  // A model nested past the depth cap fails instead of exhausting the stack.
  EXPECT_EQ(model(std::string(100000, '(') + "a" + std::string(100000, ')')), "hard");
  // Two hundred levels stay within the depth cap. The 401 tokens are 200 opening parentheses, the
  // name and 200 closing ones, and all the levels collapse to a.
  EXPECT_EQ(model(std::string(200, '(') + "a" + std::string(200, ')')), "ok DC_MODELGRP a @401");
  // (The first element of the pair (a) parsed as a one-member group.)
  EXPECT_EQ(showDTDValue(DC_MODELGRP(Seq<PrimitiveToken>({el("a")}))), "DC_MODELGRP (a)");
}

TEST(DTDGrammar, SmallerRules) {
  // Each omission marker is "O" for true or "-" for false. With no marker the rule gives
  // (False,False) and reads nothing, but one marker without a second is a hard failure.
  auto pairText = [](const std::pair<bool, bool>& p) {
    return std::string(p.first ? "T" : "F") + (p.second ? "T" : "F");
  };
  EXPECT_EQ(run(dtdgrammar::tagOmission(), "O O", pairText), "ok TT @2");
  EXPECT_EQ(run(dtdgrammar::tagOmission(), "- O", pairText), "ok FT @2");
  EXPECT_EQ(run(dtdgrammar::tagOmission(), "O -", pairText), "ok TF @2");
  EXPECT_EQ(run(dtdgrammar::tagOmission(), "- -", pairText), "ok FF @2");
  EXPECT_EQ(run(dtdgrammar::tagOmission(), "(a)", pairText), "ok FF @0");
  EXPECT_EQ(run(dtdgrammar::tagOmission(), "O (a)", pairText), "hard");
  auto names = [](const std::vector<std::string>& ns) {
    std::string s;
    for (const auto& n : ns) s += n + ";";
    return s;
  };
  // The pair holds inclusions (+) first and exclusions (-) second. An exclusion group must come
  // first: after "+(y)" a following "-(x)" is left unread at position 4. "-" without a
  // parenthesized group is hard.
  auto exc = [&](const std::pair<std::vector<std::string>, std::vector<std::string>>& p) {
    return "+" + names(p.first) + " -" + names(p.second);
  };
  EXPECT_EQ(run(dtdgrammar::exceptionGroups(), "-(x) +(y)", exc), "ok +y; -x; @8");
  EXPECT_EQ(run(dtdgrammar::exceptionGroups(), "-(x)", exc), "ok + -x; @4");
  EXPECT_EQ(run(dtdgrammar::exceptionGroups(), "+(y)", exc), "ok +y; - @4");
  EXPECT_EQ(run(dtdgrammar::exceptionGroups(), "- x", exc), "hard");
  EXPECT_EQ(run(dtdgrammar::exceptionGroups(), "+(y) -(x)", exc), "ok +y; - @4");
  // A name group allows only one kind of connector, and nameOrGroup keeps duplicate names.
  EXPECT_EQ(run(dtdgrammar::nameGroup(), "(a,b,c)", names), "ok a;b;c; @7");
  EXPECT_EQ(run(dtdgrammar::nameGroup(), "(a,b|c)", names), "hard");
  EXPECT_EQ(run(dtdgrammar::nameOrGroup(), "(a|a)", names), "ok a;a; @5");
  EXPECT_EQ(run(dtdgrammar::nameOrGroup(), "#x", names), "soft");
  auto text = [](const std::string& s) { return "'" + s + "'"; };
  EXPECT_EQ(run(dtdgrammar::dtdComment(), "<!--a-->", text), "ok 'a' @4");
  // The text of the comment's parts is concatenated, so two parts give "ab".
  EXPECT_EQ(run(dtdgrammar::dtdComment(), "<!--a-- --b-->", text), "ok 'ab' @7");
  EXPECT_EQ(run(dtdgrammar::dtdComment(), "<!---->", text), "ok '' @3");
  auto upd = [](const DTDUpdate&) { return std::string("update"); };
  // The rule reads only the notation name and leaves ">" unread.
  EXPECT_EQ(run(dtdgrammar::notationDecl(), "n >", upd), "ok update @1");
  auto type = [](const ATT_TYPE& t) { return showDTDValue(t); };
  // Keywords are case-sensitive. NOTATION requires a parenthesized group, otherwise it is a hard
  // failure. NUTOKENS is read as ATnmtokens and NUMBER as ATnmtoken.
  EXPECT_EQ(run(dtdgrammar::declaredValue(), "cdata", type), "soft");
  EXPECT_EQ(run(dtdgrammar::declaredValue(), "NOTATION x", type), "hard");
  EXPECT_EQ(run(dtdgrammar::declaredValue(), "NOTATION (x|y)", type), "ok ATnotation [\"x\",\"y\"] @6");
  EXPECT_EQ(run(dtdgrammar::declaredValue(), "(1|2)", type), "ok ATenumerated [\"1\",\"2\"] @5");
  EXPECT_EQ(run(dtdgrammar::declaredValue(), "NUTOKENS", type), "ok ATnmtokens @1");
  EXPECT_EQ(run(dtdgrammar::declaredValue(), "NUMBER", type), "ok ATnmtoken @1");
  EXPECT_EQ(run(dtdgrammar::declaredValue(), "IDREFS", type), "ok ATidrefs @1");
}

TEST(ParseDTD, ItemsAndStops) {
  // Parsing stops at the first item it cannot read and keeps what came before it. Examples are the
  // lowercase "<!element", an unterminated declaration, leading text or a content tag. Comments,
  // processing instructions and parameter-entity references are skipped. An ATTLIST for a group
  // declares each of its names, and later general entities never override earlier or predefined
  // ones.
  const struct {
    std::string in;
    std::string out;  // element names; attlists; general entities after the predefined; notations
  } cases[] = {
      {"", "||"},
      {" \n ", "||"},
      {"<?xml version='1.0'?><!-- c --> %p; <!-- d -- -- e -->", "||"},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]>", "||"},
      {"<!ELEMENT a ANY><!ELEMENT (b|c) - O (a)*><!ELEMENT a EMPTY>", "a,b,c,||"},
      {"<!ELEMENT a ANY><!element b ANY><!ELEMENT c ANY>", "a,||"},
      {"<!ELEMENT a ANY><!ELEMENT b ANY", "a,||"},
      {"<!ATTLIST a x CDATA #IMPLIED y ID #REQUIRED><!ATTLIST (a|b)>", "|a,b,|"},
      {"<!ENTITY e 'v'><!ENTITY e 'w'><!ENTITY lt 'x'><!ENTITY % p 'q'>", "||e,"},
      {"<!ENTITY e SYSTEM 's'>", "||"},
      {"<!ENTITY e SYSTEM 's' NDATA n []><!ENTITY f NDATA n []><!ENTITY g PUBLIC 'p' SUBDOC>", "||e,f,g,"},
      {"<!ENTITY e CDATA 'x'>", "||"},
      {"<!ENTITY e SYSTEM 's' NDATA n [a=1]>", "||"},
      {"<!ENTITY %p 'v'>", "||"},
      {"<!ENTITY %\tp 'v'>", "||"},
      {"<!ELEMENT a - - ANY -- a comment --><!NOTATION n SYSTEM 'x'>", "a,||"},
      {"<!ELEMENT a ANY %p;>", "||"},
      {"<!ATTLIST a x CDATA #FIXED>", "||"},
      {"<!ATTLIST a x CDATA #FIXED #IMPLIED>", "||"},
      {"<!ATTLIST a x CDATA #implied>", "||"},
      {"x <!ELEMENT a ANY>", "||"},
      {"<!ELEMENT a ANY><a>", "a,||"},
  };
  for (const auto& c : cases) {
    const DTD d = parseDTD(c.in);
    std::string out;
    for (const auto& k : keys(d.elements)) out += k + ",";
    out += "|";
    for (const auto& k : keys(d.attlists)) out += k + ",";
    out += "|";
    const auto ents = keys(d.genents);
    // Starting at index 5 skips the five predefined entities, which the parsed DTD lists first.
    for (std::size_t i = 5; i < ents.size(); ++i) out += ents[i] + ",";
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(ParseDTD, Values) {
  // Entity text is stored with its references unexpanded. Attribute default values are shown
  // expanded, so "&lt;" becomes "<" and the character reference becomes "A". NAME is read as
  // ATnmtoken.
  const DTD d = parseDTD(
      "<!ENTITY e 'a &lt; &#65;'><!NOTATION n1 PUBLIC 'p'><!NOTATION n2>"
      "<!ATTLIST a x CDATA 'a &lt; &#65;' y NAME z w (p|q) #FIXED \"v\" u CDATA #CURRENT t CDATA #CONREF>"
      "<!ELEMENT (x|y) O O (#PCDATA|b)* -(c) +(d)>");
  EXPECT_EQ(expandInternalEntity(d.genents, "e"), "a &lt; &#65;");
  EXPECT_EQ(d.notations, (std::vector<std::string>{"n2", "n1"}));
  ASSERT_EQ(d.attlists.size(), 1u);
  EXPECT_EQ(showDTDList(d.attlists.pairs()[0].second),
            "[ATTDEF {att_name = \"x\", att_type = ATcdata, att_dv = ADVdefault \"a < A\"},"
            "ATTDEF {att_name = \"y\", att_type = ATnmtoken, att_dv = ADVdefault \"z\"},"
            "ATTDEF {att_name = \"w\", att_type = ATenumerated [\"p\",\"q\"], att_dv = ADVfixed \"v\"},"
            "ATTDEF {att_name = \"u\", att_type = ATcdata, att_dv = ADVcurrent},"
            "ATTDEF {att_name = \"t\", att_type = ATcdata, att_dv = ADVconref}]");
  // The (x|y) group gives one ELEMTYPE per name, so index 1 is y. "-(c)" goes to the exclusions
  // and "+(d)" to the inclusions.
  EXPECT_EQ(showDTDValue(d.elements.pairs()[1].second),
            "ELEMTYPE {gi = \"y\", contype = DC_MODELGRP (#PCDATA | b)*, omissibility = (True,True), "
            "inclusions = [\"d\"], exclusions = [\"c\"]}");
}

TEST(ParseDTD, DefaultValuesExpandWhenRead) {
  // An undefined entity in a default value does not stop parsing: the later ELEMENT b is still
  // declared. The failure appears only when value() expands the raw text, which throws FatalError.
  const DTD d = parseDTD("<!ATTLIST a x CDATA '&nbsp;'><!ELEMENT b ANY>");
  EXPECT_EQ(keys(d.elements), std::vector<std::string>{"b"});
  const ATT_DV& v = d.attlists.pairs()[0].second[0].att_dv;
  EXPECT_EQ(v.value.raw(), "&nbsp;");
  try {
    (void)v.value.value();
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "entity nbsp not defined");
  }
}

TEST(ParseDTD, StopsScanningAtTheFailingItem) {
  // The content-mode text after the failing item is never scanned.
  const DTD d = parseDTD("<!ELEMENT a ANY><a><![CDATA[<![");
  EXPECT_EQ(keys(d.elements), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace vorn::xml
