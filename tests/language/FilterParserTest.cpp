// Tests of the query grammar, its parse table and the parser entry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "language/FilterParser.hpp"
#include "TreeDump.hpp"

namespace vorn::language {
namespace {

using testing::dumpTree;

// The rule tree's dump, or the failure message.
std::string parsed(std::string_view text) {
  // A successful parse is shown as the dump of its rule tree and a failure as its message, so one
  // string comparison covers both.
  ParseResult r = filterParser(text);
  if (auto* ok = std::get_if<ParseOk>(&r)) return dumpTree(ok->value);
  return std::get<ParseFail>(r).message;
}

// Parses the pattern in a query around it and gives the pattern's dump.
std::string pattern(const std::string& p) {
  ParseResult r = filterParser("filterOneBest " + p + " in file 'x'");
  // Child 1 of the rule tree is the pattern; the dumps below show the order mode, pattern, source,
  // conditions, P or N, count.
  if (auto* ok = std::get_if<ParseOk>(&r)) return dumpTree(ok->value.children()[1]);
  return "fail";
}

std::string source(const std::string& s) {
  ParseResult r = filterParser("filterOneBest t() in " + s);
  // Child 2 is the source, so this shows how a source text, such as an inline document, is parsed.
  if (auto* ok = std::get_if<ParseOk>(&r)) return dumpTree(ok->value.children()[2]);
  return "fail";
}

TEST(FilterParseTable, HasTheStatesAndConflictsOfTheGrammar) {
  const lalr::Table& t = parseTable();
  // The grammar yields 162 states; the three counts below, 48, 22 and 92, add up to that.
  ASSERT_EQ(t.stateCount(), 162);
  int reduceOnly = 0, shiftAndReduce = 0, noReduce = 0;
  for (int s = 0; s < t.stateCount(); ++s) {
    const auto& st = t.state(s);
    std::set<int> rules;
    // No state reduces by two different rules on different terminals, so a state's reduce actions
    // always name a single rule.
    for (auto [term, rule] : st.reduces) rules.insert(rule);
    EXPECT_LE(rules.size(), 1u) << "state " << s;
    // Each state falls into one of three groups: no default reduction, a default reduction with no
    // shifts, or both.
    if (st.defaultReduction < 0) ++noReduce;
    else if (st.shifts.empty()) ++reduceOnly;
    else ++shiftAndReduce;
  }
  EXPECT_EQ(reduceOnly, 48);
  EXPECT_EQ(shiftAndReduce, 22);
  EXPECT_EQ(noReduce, 92);

  // The six conflicts, all on ")".
  struct Expected {
    std::vector<int> rules;
    bool shift;
    int chosenRule;
  };
  // The two conflicts with a shift are resolved by shifting. Each of the other four is resolved by
  // reducing with the highest-numbered of its rules, for example 54 among 42, 48 and 54.
  std::vector<Expected> expected{{{42, 48, 54}, true, 0}, {{42, 48, 54}, true, 0}, {{42, 48, 54}, false, 54},
                                 {{48, 54}, false, 54},   {{42, 54}, false, 54},   {{42, 48}, false, 48}};
  ASSERT_EQ(t.conflicts().size(), 6u) << t.dump();
  for (const lalr::Conflict& c : t.conflicts()) {
    EXPECT_EQ(c.terminal, 38);
    // Each conflict is matched by its rules and by whether it has a shift, and the match is then
    // erased. The two identical expectations are each used once, and no conflict is counted twice.
    auto it = std::find_if(expected.begin(), expected.end(), [&](const Expected& e) {
      return e.rules == c.reduceRules && e.shift == c.shift.has_value();
    });
    ASSERT_NE(it, expected.end()) << "unexpected conflict in state " << c.state;
    if (it->shift) EXPECT_EQ(c.chosen, *c.shift);
    else EXPECT_EQ(c.chosen, (lalr::Action{lalr::ActionKind::Reduce, it->chosenRule}));
    expected.erase(it);
  }

  // State 0 and the accepting state.
  const auto& s0 = t.state(0);
  std::vector<int> shifted;
  for (auto [term, to] : s0.shifts) shifted.push_back(term);
  // State 0 shifts only terminals 18 to 22, the count keyword and the four filter keywords, so a
  // query must start with one of them.
  EXPECT_EQ(shifted, (std::vector<int>{18, 19, 20, 21, 22}));
  ASSERT_EQ(s0.gotos.size(), 2u);
  // A complete query, reduced in state 0, moves to the accepting state.
  EXPECT_EQ(s0.gotos[0], (std::pair<int, int>{nt::query, t.acceptState()}));
  EXPECT_EQ(s0.defaultReduction, -1);
  const auto& acc = t.state(t.acceptState());
  EXPECT_TRUE(acc.accepts);
  EXPECT_TRUE(acc.shifts.empty());
  EXPECT_EQ(acc.defaultReduction, -1);
  // The accepting state fails on every terminal from 18 to 41, so only EOF, terminal 42, may
  // follow a complete query.
  for (int term = 18; term <= 41; ++term) EXPECT_EQ(t.action(t.acceptState(), term).kind, lalr::ActionKind::Fail);
  // The empty filter type is the default after a source.
  for (int s = 0; s < t.stateCount(); ++s)
    if (t.gotoState(s, nt::filterType) >= 0 && !t.state(s).shifts.empty() &&
        t.action(s, 34).kind == lalr::ActionKind::Shift) {
      // States that can go on to a filter type and shift where (34) reduce by default with rule
      // 16, the empty filter type. A query with no (P) or (N) therefore takes that rule before its
      // next token is looked at.
      EXPECT_EQ(t.state(s).defaultReduction, 16);
    }
}

// The rules reduced while parsing `text`, in order (0 marks acceptance).
std::vector<int> reductions(const std::string& text) {
  // Drives the table directly and records the rule numbers; each semantic value is 0, since only
  // the order of reductions is checked.
  const std::vector<LexedToken> tokens = tokenize(text);
  std::size_t next = 0;
  std::vector<int> rules;
  // Once the tokens run out, the supplier keeps giving the last one, EOF, because the index is
  // capped at the last position.
  auto accepted = lalr::parse<int>(
      parseTable(),
      [&] { return std::pair<lalr::Symbol, int>{terminalNumber(tokens[std::min(next++, tokens.size() - 1)].token), 0}; },
      [&](int rule, std::span<int>) {
        rules.push_back(rule);
        return 0;
      });
  if (accepted) rules.push_back(0);
  return rules;
}

TEST(FilterParseTable, ReductionOrder) {
  // The two runs differ only in the pattern's rule, 27 for person(X) and 29 for a(), and in the
  // filter type, 17 for (P) and 16 for none.
  EXPECT_EQ(reductions("filterOneBest person(X) in file 'a.xml' (P)"), (std::vector<int>{7, 27, 19, 12, 17, 1, 0}));
  EXPECT_EQ(reductions("filterOneBest a() in file 'x'"), (std::vector<int>{7, 29, 19, 12, 16, 1, 0}));
  // Node patterns, after the search mode: the rules of the node, then 19, 12, 16, 1.
  const std::pair<std::string, std::vector<int>> nodes[] = {
      {"a(b(c(d())))", {29, 31, 31, 31}},
      {"a(b(), c())", {29, 29, 42, 43, 33}},
      {"a(b() | c())", {29, 29, 48, 49, 35}},
      {"a(b() ? c())", {29, 29, 54, 55, 37}},
      {"$a(b(), c(), d())", {29, 29, 29, 42, 43, 43, 34}},
      {"a(b(), (c() | d()))", {29, 29, 29, 48, 49, 44, 33}},
      {"a((b()), c())", {29, 54, 29, 42, 47, 33}},
      {"a(b() ? (c()))", {29, 29, 48, 57, 37}},
  };
  // Each node pattern's rules go between the search mode's 7 and the common tail; a(b(c(d())))
  // gives 29 for d, then 31 for each of the three enclosing nodes.
  for (const auto& [node, rules] : nodes) {
    std::vector<int> expected{7};
    expected.insert(expected.end(), rules.begin(), rules.end());
    expected.insert(expected.end(), {19, 12, 16, 1, 0});
    EXPECT_EQ(reductions("filterOneBest " + node + " in file 'x'"), expected) << node;
  }
  // A wrong token after a default reduction fails after the reduction.
  EXPECT_EQ(reductions("filterOneBest"), (std::vector<int>{7}));
}

struct QueryCase {
  std::string text;
  std::string result;
};

// Each rule tree holds the mode (best, all, bestEx, allEx), the pattern and the source. Next come
// the conditions, or a bare conditions text when there are none, then P unless (N) is given. Last
// is the count: -1 without count, -2 for count with no number, otherwise the number as written, so
// 007 stays 007.
TEST(FilterParser, RuleTrees) {
  const QueryCase cases[] = {
      {"filterOneBest person(X) in file 'C:/d/a.xml' where &X match ab& (P)",
       "rule[text best, person{var=X}, file[text C:/d/a.xml], conditions[text X match ab], text P, text -1]"},
      {"count 3 (filterAllBest item() in file 'a.xml')",
       "rule[text all, item, file[text a.xml], text conditions, text P, text 3]"},
      {"count (filterAllBest item() in file 'a.xml')",
       "rule[text all, item, file[text a.xml], text conditions, text P, text -2]"},
      {"count 0 (filterBestExact a() in file 'x' where &c& (N))",
       "rule[text bestEx, a, file[text x], conditions[text c], text N, text 0]"},
      {"count 007 (filterBestExact a() in file 'x')",
       "rule[text bestEx, a, file[text x], text conditions, text P, text 007]"},
      {"filterAllExact and(person(X), or(item(), 'Rome')) in file 'a.xml' (N)",
       "rule[text allEx, and[person{var=X}, or[item, text Rome]], file[text a.xml], text conditions, text N, text -1]"},
      {"filterBestExact name() in (filterOneBest person() in file 'a.xml') where &X match a&, &Y = 3&",
       "rule[text bestEx, name, rule[text best, person, file[text a.xml], text conditions, text P, text -1], "
       "conditions[text X match a, text Y = 3], text P, text -1]"},
      {"filterAllBest a() in b(c(), 'text')",
       "rule[text all, a, xml[text <b><c/>text</b>], text conditions, text P, text -1]"},
      {"filterAllBest a() in 'x.xml'", "rule[text all, a, xml[text x.xml], text conditions, text P, text -1]"},
      {"count (filterOneBest a() in (count 2 (filterAllBest b() in file 'y')))",
       "rule[text best, a, rule[text all, b, file[text y], text conditions, text P, text 2], text conditions, "
       "text P, text -2]"},
      {"filterOneBest and(a()) in file 'x'", "rule[text best, and[a], file[text x], text conditions, text P, text -1]"},
      {"filterOneBest 'abc' in file 'x'", "rule[text best, text abc, file[text x], text conditions, text P, text -1]"},
      {"filterOneBest a() in file 'x' (P)", "rule[text best, a, file[text x], text conditions, text P, text -1]"},
      {"filterOneBest a() in file 'x' where &A  b&",
       "rule[text best, a, file[text x], conditions[text A  b], text P, text -1]"},
      {"\ncount 5 (filterBestExact a(b(X),c()) in file 'x.xml' where &X match ab.*&, &X = 3& (N))",
       "rule[text bestEx, a[and[b{var=X}, c]], file[text x.xml], conditions[text X match ab.*, text X = 3], "
       "text N, text 5]"},
      {"filterOneBest a() in file 'x' ; anything", "rule[text best, a, file[text x], text conditions, text P, text -1]"},
      {"filterOneBest a() in file 'x'\n\n  ", "rule[text best, a, file[text x], text conditions, text P, text -1]"},
      {"filterOneBest a() in file 'C:\\\\d\\\\a.xml'",
       "rule[text best, a, file[text C:\\\\d\\\\a.xml], text conditions, text P, text -1]"},
  };
  // A ; after the query is unreadable, so the lexer ends there and the query parses as if the rest
  // were absent.
  for (const QueryCase& c : cases) EXPECT_EQ(parsed(c.text), c.result) << c.text;
}

TEST(FilterParser, PatternTrees) {
  // Comma lists become and, bars become or and question marks become xor, with a single child left
  // unwrapped; $ adds type=E. A bracketed member of a list is wrapped once more: in xor inside and
  // or lists, and in or inside xor lists.
  const QueryCase cases[] = {
      {"'abc'", "text abc"},
      {"person()", "person"},
      {"$person()", "person{type=E}"},
      {"person(X)", "person{var=X}"},
      {"$person(Xyz)", "person{var=Xyz, type=E}"},
      {"a(b())", "a[b]"},
      {"$a(b())", "a{type=E}[b]"},
      {"a('t')", "a[text t]"},
      {"a(b(c(d())))", "a[b[c[d]]]"},
      {"a(b(), c())", "a[and[b, c]]"},
      {"a(b() | c())", "a[or[b, c]]"},
      {"a(b() ? c() ? d())", "a[xor[b, c, d]]"},
      {"$a(b(), c(), d())", "a{type=E}[and[b, c, d]]"},
      {"a(b(X), c(Y))", "a[and[b{var=X}, c{var=Y}]]"},
      {"a('x', 'y')", "a[and[text x, text y]]"},
      {"a(b(), (c() | d()))", "a[and[b, or[c, d]]]"},
      {"a(b(), (c() | d()), e())", "a[and[b, or[c, d], e]]"},
      {"a(b(), (c() | (d(), e())))", "a[and[b, or[c, and[d, e]]]]"},
      {"a(b(c(), d()), e())", "a[and[b[and[c, d]], e]]"},
      {"a((b()), c())", "a[and[xor[b], c]]"},
      {"a((b()) | c())", "a[or[xor[b], c]]"},
      {"a(b(), (c()))", "a[and[b, xor[c]]]"},
      {"a(b() | (c()))", "a[or[b, xor[c]]]"},
      {"a(b() ? (c()))", "a[xor[b, or[c]]]"},
      {"a(b() ? (c()) ? d())", "a[xor[b, or[c], d]]"},
      {"a((b()), (c()), d())", "a[and[xor[b], xor[c], d]]"},
      {"a((y() | z()), x())", "a[and[or[y, z], x]]"},
      {"a(b(), ((c()) | d()))", "a[and[b, or[xor[c], d]]]"},
      {"a('a' | 'b')", "a[or[text a, text b]]"},
      {"a($b(X) | c())", "a[or[b{var=X, type=E}, c]]"},
      {"a(son(X))", "a[son{var=X}]"},
      {"and(or(a(), b()), c())", "and[or[a, b], c]"},
      {"xor(a(), and(b()))", "xor[a, and[b]]"},
      // Rejected patterns.
      {"a((b()) ? c())", "fail"},
      {"a(b(), ((c()), d()))", "fail"},
      {"a(b(), (c()), (d()))", "fail"},
      {"a((b() | c()), (d() ? e()))", "fail"},
      {"a((b() | c()))", "fail"},
      {"a(b(), (c(), d()))", "fail"},
      {"a(b(), c() | d())", "fail"},
      {"a(b(), c() ? d())", "fail"},
      {"a(b(), ((c())))", "fail"},
      {"a(b(), ())", "fail"},
      {"a(b(), )", "fail"},
      {"a(, b())", "fail"},
      {"a(())", "fail"},
      {"a((b()))", "fail"},
      {"a(X, b())", "fail"},
      {"a(hello)", "fail"},
      {"a(1)", "fail"},
      {"$'x'", "fail"},
      {"$$a()", "fail"},
      {"and()", "fail"},
      {"a", "fail"},
      {"'x'()", "fail"},
      {"X()", "fail"},
  };
  // The rejected cases show that only some placements of a bracketed group are accepted. A bare
  // word, variable, number or empty group cannot stand as a member.
  for (const QueryCase& c : cases) EXPECT_EQ(pattern(c.text), c.result) << c.text;
}

TEST(FilterParser, InlineDocuments) {
  // A node pattern used as a source becomes the text of an XML document. An empty node gives a
  // self-closing element and adjacent texts run together; variables, $, | and extra brackets are
  // rejected.
  const QueryCase cases[] = {
      {"'hello'", "xml[text hello]"},
      {"a()", "xml[text <a/>]"},
      {"a(b(), 'hi', c('x'))", "xml[text <a><b/>hi<c>x</c></a>]"},
      {"a(b(c(), 'd'), 'e')", "xml[text <a><b><c/>d</b>e</a>]"},
      {"a('x', 'y')", "xml[text <a>xy</a>]"},
      // The element of most pieces may stand first, in the middle or last.
      {"a(b(c(d('x'))), 'p', e())", "xml[text <a><b><c><d>x</d></c></b>p<e/></a>]"},
      {"a('p', b(c(d('x')), 'r'), 'q', e())", "xml[text <a>p<b><c><d>x</d></c>r</b>q<e/></a>]"},
      {"a('p', 'q', b('1', c('2', d(), '3'), '4'))", "xml[text <a>pq<b>1<c>2<d/>3</c>4</b></a>]"},
      {"a(b(c(), d()), e(f(g(), h(), i())), 'z')", "xml[text <a><b><c/><d/></b><e><f><g/><h/><i/></f></e>z</a>]"},
      {"a", "fail"},
      {"a('x', (b()))", "fail"},
      {"a()b()", "fail"},
      {"a(X)", "fail"},
      {"$a()", "fail"},
      {"a(b() | c())", "fail"},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(source(c.text), c.result) << c.text;
}

TEST(FilterParser, FailuresNameTheLine) {
  const QueryCase cases[] = {
      {"", "Parse error at line 1\n"},
      {"   ", "Parse error at line 1\n"},
      {"\n\n", "Parse error at line 3\n"},
      {"\ntag", "Parse error at line 2\n"},
      {"\n\ntag", "Parse error at line 3\n"},
      {"filterOneBest\n\n", "Parse error at line 3\n"},
      {"filterOneBest a() in file 'x'\nfilterOneBest a() in file 'x'", "Parse error at line 2\n"},
      {"filterOneBest a() in file 'f' (P) (N)", "Parse error at line 1\n"},
      {"filterOneBest a() in file 'f' (P)\n(P)", "Parse error at line 2\n"},
      {"filterOneBest a() (P) in file 'f'", "Parse error at line 1\n"},
      {"filterOneBest a() in file 'f' (P) where &c&", "Parse error at line 1\n"},
      {"filterOneBest a() in file 'f' where &c&,", "Parse error at line 1\n"},
      {"filterOneBest a() in file 'f' where &c&,\n\n", "Parse error at line 3\n"},
      {"filterOneBest a() in file 'f' where", "Parse error at line 1\n"},
      {"filterOneBest a() file 'f'", "Parse error at line 1\n"},
      {"filterOneBest a() in file f", "Parse error at line 1\n"},
      {"count (count (filterOneBest a() in file 'f' (P)))", "Parse error at line 1\n"},
      {"count x (filterOneBest a() in file 'f')", "Parse error at line 1\n"},
      {"filterOneBest a(\n'my-file')", "Parse error at line 2\n"},
      // A quoted text after a complete query now ends the query with an error.
      {"filterOneBest a() in file 'x' 'a-b'", "Parse error at line 1\n"},
      {"filterOneBest a() in file 'x'\n'a,b'", "Parse error at line 2\n"},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(parsed(c.text), c.result) << c.text;
}

// Paths and texts with any character but the apostrophe, and the tag
// "country", which begins with the keyword "count".
TEST(FilterParser, WideQuotedTextsAndTheTagCountry) {
  // country is read whole as a tag. countryX splits into the count keyword and the tag ryX, so the
  // pattern position holds count and the parse fails.
  const QueryCase cases[] = {
      {"filterAllExact country() in file 'w.xml'",
       "rule[text allEx, country, file[text w.xml], text conditions, text P, text -1]"},
      {"filterOneBest address(country(X)) in file 'C:\\my-docs\\a,b (1).xml' (P)",
       "rule[text best, address[country{var=X}], file[text C:\\my-docs\\a,b (1).xml], text conditions, text P, "
       "text -1]"},
      {"filterOneBest a() in\r\nfile\r\n'my-file.xml'",
       "rule[text best, a, file[text my-file.xml], text conditions, text P, text -1]"},
      {"filterOneBest a('red car', 'x-y, (z)|w?') in file 'x'",
       "rule[text best, a[and[text red car, text x-y, (z)|w?]], file[text x], text conditions, text P, text -1]"},
      {"filterOneBest a() in 'a-b'", "rule[text best, a, xml[text a-b], text conditions, text P, text -1]"},
      {"count (filterOneBest countryX() in file 'x')", "Parse error at line 1\n"},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(parsed(c.text), c.result) << c.text;
}

TEST(FilterParser, StartLineShiftsTheMessage) {
  const std::string text = "filterOneBest a()\nin\nb";
  EXPECT_EQ(std::get<ParseFail>(filterparse(text, 10)).message, "Parse error at line 12\n");
  EXPECT_EQ(std::get<ParseFail>(filterParser(text)).message, "Parse error at line 3\n");
  EXPECT_TRUE(std::holds_alternative<ParseOk>(filterparse("filterOneBest a() in 'x'", 7)));
}

TEST(FilterParser, LongListsAndDeepNesting) {
  std::string conds;
  // Twenty thousand conditions must all parse and keep their order in child 3, the conditions
  // element.
  for (int i = 0; i < 20000; ++i) conds += (i ? ", &c" : "&c") + std::to_string(i) + "&";
  ParseResult r = filterParser("filterOneBest a() in file 'x' where " + conds);
  ASSERT_TRUE(std::holds_alternative<ParseOk>(r));
  const xml::Tree& c = std::get<ParseOk>(r).value.children()[3];
  ASSERT_EQ(c.children().size(), 20000u);
  EXPECT_EQ(std::get<xml::TXNode>(c.children()[0].label()).text, "c0");
  EXPECT_EQ(std::get<xml::TXNode>(c.children()[19999].label()).text, "c19999");

  const int depth = 50000;
  std::string deep;
  // Fifty thousand nested nodes surround b(); following first children from the pattern reaches b
  // after exactly depth steps.
  for (int i = 0; i < depth; ++i) deep += "a(";
  deep += "b()";
  deep += std::string(static_cast<std::size_t>(depth), ')');
  ParseResult d = filterParser("filterOneBest " + deep + " in file 'x'");
  ASSERT_TRUE(std::holds_alternative<ParseOk>(d));
  xml::Tree t = std::get<ParseOk>(d).value.children()[1];
  int levels = 0;
  while (!t.children().empty()) {
    // The child is copied out before the assignment because it lives inside the tree that the
    // assignment to t replaces.
    xml::Tree next = t.children()[0];
    t = next;
    ++levels;
  }
  EXPECT_EQ(levels, depth);

  // An inline document as deep, a text on either side of each level.
  const int inlineDepth = 20000;
  std::string inlineDoc, expected;
  for (int i = 0; i < inlineDepth; ++i) {
    // Each level adds a text on either side of the inner document, so the expected XML grows by
    // <to>x before and y</to> after.
    inlineDoc += "to('x', ";
    expected += "<to>x";
  }
  inlineDoc += "item()";
  expected += "<item/>";
  for (int i = 0; i < inlineDepth; ++i) {
    inlineDoc += ", 'y')";
    expected += "y</to>";
  }
  ParseResult in = filterParser("filterOneBest item() in " + inlineDoc);
  ASSERT_TRUE(std::holds_alternative<ParseOk>(in));
  const xml::Tree& xmlSource = std::get<ParseOk>(in).value.children()[2];
  ASSERT_EQ(xmlSource.children().size(), 1u);
  // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two strings of 220 007
  // characters, 11 per level plus 7 for the item.
  EXPECT_TRUE(std::get<xml::TXNode>(xmlSource.children()[0].label()).text == expected);

  std::string members = "a(b()";
  // The or list holds b and c0 to c19999, 20001 members under the pattern a, with c19999 last.
  for (int i = 0; i < 20000; ++i) members += " | c" + std::to_string(i) + "()";
  ParseResult w = filterParser("filterOneBest " + members + ") in file 'x'");
  ASSERT_TRUE(std::holds_alternative<ParseOk>(w));
  const xml::Tree& orNode = std::get<ParseOk>(w).value.children()[1].children()[0];
  ASSERT_EQ(orNode.children().size(), 20001u);
  EXPECT_EQ(std::get<xml::ELNode>(orNode.children()[20000].label()).name, "c19999");
}

}  // namespace
}  // namespace vorn::language
