// A root "and" or "or" in "all" mode answers with every pairing of its
// members' answers. The console forms and writes the pairings one at a time;
// these tests pin their order, that the console text is the built tree's,
// and that roots of many members, or whose pairings are many, run through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "language/Filter.hpp"
#include "language/FilterParser.hpp"
#include "platform/FatalError.hpp"

namespace vorn::language {
namespace {

// A document written to a temporary file for the length of a test.
class TempDocument {
 public:
  TempDocument(const std::string& name, const std::string& text)
      : path_(::testing::TempDir() + "vorn_" + name + "_" + std::to_string(getpid()) + ".xml") {
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TempDocument() { std::remove(path_.c_str()); }
  std::string in() const { return " in file '" + path_ + "' "; }

 private:
  std::string path_;
};

// The console's result text (without the timing lines).
std::string console(const std::string& query) {
  std::ostringstream out;
  EXPECT_TRUE(filterXML(query, out));
  std::string s = out.str();
  const std::size_t at = s.rfind("\nRicerca embedding, tempo impiegato:\n");
  return at == std::string::npos ? s : s.substr(0, at);
}

const std::string kTwoNames =
    "<site><people><person id=\"p1\"><name>Ann</name></person>"
    "<person id=\"p2\"><name>Bob</name></person></people></site>";

TEST(RootPairings, FirstMemberOutermostAndLaterMembersInFront) {
  const TempDocument doc("pairs", kTwoNames);
  const std::string q = "\nfilterAllBest and(name(X), person(name(Y)), name(Z))" + doc.in() + "where &Z match B.*& (P)";
  auto pairing = [](const std::string& x, const std::string& y) {
    return "   <Query Rank rank=\"0\"/>\n"
           "   <ResultQuery>\n"
           "      <name>Bob</name>\n"
           "      <name>" + x + "</name>\n"
           "      <person>\n"
           "         <name>" + y + "</name>\n"
           "      </person>\n"
           "   </ResultQuery>\n";
  };
  const std::string want = "<Results>\n" + pairing("Ann", "Ann") + pairing("Ann", "Bob") + pairing("Bob", "Ann") +
                           pairing("Bob", "Bob") + "</Results>\n";
  EXPECT_EQ(console(q), want);
  EXPECT_EQ(filterXML2(q).value_or(""), want);
}

TEST(RootPairings, ConsoleWritesWhatTheWindowBuilds) {
  const TempDocument doc("pairs_same", kTwoNames);
  const std::string in = doc.in();
  const std::string queries[] = {
      "\nfilterAllBest and(name(), person(), name())" + in + "(P)",
      "\nfilterAllExact and(name(), person(name()))" + in + "(P)",
      "\nfilterAllBest or(name(X), person(name(Y)), name())" + in + "where &X match A.*& (P)",
      "\nfilterAllBest or(name(), person(name()))" + in + "(P)",
      "\nfilterAllBest and(name(X), name(Y))" + in + "where &X match Q.*& (P)",
      "\nfilterAllBest and(name(X), name(Y))" + in + "where &X match A.*& (N)",
      "\ncount (filterAllBest and(name(), person(), name())" + in + "(P))",
      "\ncount 0 (filterAllBest and(name(X), name(Y))" + in + "where &Y match B.*& (P))",
  };
  for (const std::string& q : queries) {
    const std::optional<std::string> built = filterXML2(q);
    ASSERT_TRUE(built) << q;
    EXPECT_EQ(console(q) + "\n", *built + "\n") << q;
  }
}

// Eight members of three answers each: 6,561 pairings, formed one by one.
TEST(RootPairings, ManyPairingsOfFewAnswers) {
  const TempDocument doc("pairs_many",
                         "<site><people><person><name>A</name></person><person><name>B</name></person>"
                         "<person><name>C</name></person></people></site>");
  std::string members = "name()";
  for (int i = 1; i < 8; ++i) members += ", name()";
  const std::string q = "filterAllBest and(" + members + ")" + doc.in() + "(P)";
  const std::string text = console("\n" + q);
  std::size_t pairings = 0;
  for (std::size_t at = text.find("<ResultQuery>"); at != std::string::npos; at = text.find("<ResultQuery>", at + 1))
    ++pairings;
  EXPECT_EQ(pairings, 6561u);
  EXPECT_EQ(console("\ncount (" + q + ")"), "<Results Embedding Num=\"6561\"/>\n");
}

// Roots of thousands of members: folded in a loop, joined in one pass.
TEST(RootPairings, WideRoots) {
  const TempDocument doc("pairs_wide", kTwoNames);
  const int n = 4000;
  auto root = [n](const std::string& op) {
    std::string r = op + "(people()";
    for (int i = 1; i < n; ++i) r += ", people()";
    return r + ")";
  };
  const std::string in = doc.in();
  for (const std::string mode : {"filterAllBest", "filterOneBest"}) {
    const std::string text = console("\n" + mode + " " + root("and") + in + "(P)");
    std::size_t people = 0;
    for (std::size_t at = text.find("<people/>"); at != std::string::npos; at = text.find("<people/>", at + 1)) ++people;
    EXPECT_EQ(people, static_cast<std::size_t>(n)) << mode;
  }
  EXPECT_EQ(console("\ncount (filterAllBest " + root("or") + in + "(P))"), "<Results Embedding Num=\"1\"/>\n");
  EXPECT_EQ(console("\ncount (filterAllBest " + root("xor") + in + "(P))"), "<Results Embedding Num=\"1\"/>\n");
  const std::string negative = console("\nfilterAllBest " + root("and") + in + "(N)");
  EXPECT_NE(negative.find("<Results>"), std::string::npos);
}

// Members tied at every answer multiply the answers: n members of three
// answers each give 3^n pairings. Counts, conditions that reject and
// negative filters come out without going through them one by one.
TEST(RootPairings, TiesOfManyMembers) {
  auto members = [](int n, const std::string& first) {
    std::string m = first;
    const std::string rest = first == "$name()" ? ", $name()" : ", name()";
    for (int i = 1; i < n; ++i) m += rest;
    return m;
  };
  const std::string abc = " in site(name('a'), name('b'), name('c'))";
  const std::string renamed = " in site(name('a'), nome('b'), person(age(name('c'))))";
  struct Case {
    std::string query;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"count (filterAllBest and(" + members(41, "name()") + ") in site(name(), name(), name()) (P))",
       "<Results Embedding Num=\"36472996377170786403\"/>\n"},
      {"count 0 (filterAllBest and(" + members(19, "name()") + ")" + abc + " (P))",
       "<Results Embedding Num=\"1162261467\"/>\n"},
      // Each "$name()" has two answers of cost 0 and one of cost 2, the last member one of cost 2.
      {"count 1 (filterAllBest and(" + members(30, "$name()") + ", person(name()))" + renamed + " (P))",
       "<Results Embedding Num=\"0\"/>\n"},
      {"count 2 (filterAllBest and(" + members(30, "$name()") + ", person(name()))" + renamed + " (P))",
       "<Results Embedding Num=\"1073741824\"/>\n"},
      {"count 4 (filterAllBest and(" + members(30, "$name()") + ", person(name()))" + renamed + " (P))",
       "<Results Embedding Num=\"17179869184\"/>\n"},
      {"count (filterAllBest and(" + members(30, "$name()") + ", person(name()))" + renamed + " (P))",
       "<Results Embedding Num=\"205891132094649\"/>\n"},
      {"filterAllBest and(" + members(13, "name(X)") + ")" + abc + " where &X match Z.*&", "<Empty Result/>\n"},
      {"filterAllBest or(" + members(14, "name(X)") + ")" + abc + " where &X match Z.*&", "<Empty Result/>\n"},
      {"count (filterAllBest and(" + members(13, "name(X)") + ")" + abc + " where &X match b& (P))",
       "<Results Embedding Num=\"531441\"/>\n"},
      {"count (filterAllBest and(" + members(20, "name()") + ", name(Y))" + abc + " where &Y match [ac]& (P))",
       "<Results Embedding Num=\"6973568802\"/>\n"},
      {"filterAllBest and(" + members(16, "name()") + ")" + abc + " (N)", "<Results>empty text</Results>\n"},
      {"filterAllBest and(" + members(16, "name(X)") + ")" + abc + " where &X match Z.*& (N)",
       "<Results>\n   <site>\n      <name>a</name>\n      <name>b</name>\n      <name>c</name>\n   </site>\n</Results>\n"},
      {"filterAllBest and(" + members(16, "name(X)") + ")" + abc + " where &X match a& (N)",
       "<Results>\n   <site>\n      <name>b</name>\n      <name>c</name>\n   </site>\n</Results>\n"},
      {"filterAllBest and(" + members(16, "name()") + ")" + " in site(name('a'), person(name('b'), city('x')))" +
           " (N)",
       "<Results>\n   <site>\n      <person>\n         <city>x</city>\n      </person>\n   </site>\n</Results>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(console("\n" + c.query), c.result) << c.query;
}

// The answers of a nested root in "all" mode are written as elements named
// "and", outside the tag vocabulary, so the next query fails on them.
TEST(RootPairings, NestedPairingsFailOnTheVocabulary) {
  for (const int n : {2, 5}) {
    std::string members = "name()";
    for (int i = 1; i < n; ++i) members += ", name()";
    const std::string q = "\ncount (filterAllExact name() in (filterAllBest and(" + members +
                          ") in site(name('a'), name('b'), name('c')) (P)) (P))";
    std::ostringstream out;
    try {
      filterXML(q, out);
      ADD_FAILURE() << "no failure for " << n;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.report(), "./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className");
    }
    EXPECT_EQ(out.str(), "");
  }
  // A next query that needs no tag reads the whole text.
  EXPECT_EQ(console("\ncount (filterAllBest name() in (filterAllBest and(name(), name()) in "
                    "site(name('a'), name('b'))) (N))"),
            "<Results Embedding Num=\"1\"/>\n");
}

// Which pairings pass depends on members that no condition names: a binding
// of a three-letter variable is named by its last two letters, and the
// driver compares the number of bindings found with the number of names the
// conditions need.
TEST(RootPairings, MembersNoConditionNamesDecideToo) {
  const TempDocument first("deciding1", "<site><name>a</name><city/><city>x</city></site>");
  const TempDocument swapped("deciding2", "<site><name>a</name><city>x</city><city/></site>");
  const TempDocument third("deciding3",
                           "<site><name>b</name><name/><country>x</country><name>x</name><country>b</country>"
                           "<country></country><age>x</age></site>");
  const std::string both = "and(name(ABX), city(U))";
  const std::string conds = "where &BX match .*&, &X match .*& (P)";
  EXPECT_EQ(console("\nfilterAllBest " + both + first.in() + conds),
            "<Results>\n   <Query Rank rank=\"0\"/>\n   <ResultQuery>\n      <name>a</name>\n"
            "      <city>x</city>\n   </ResultQuery>\n</Results>\n");
  EXPECT_EQ(console("\ncount (filterAllBest " + both + swapped.in() + conds + ")"),
            "<Results Embedding Num=\"1\"/>\n");
  EXPECT_EQ(console("\ncount (filterAllBest or(city(), name(W), name(YQX))" + third.in() +
                    "where &QX match [ab]*&, &X match [ab]*& (P))"),
            "<Results Embedding Num=\"2\"/>\n");
}

// A nested query over pairings reads the whole text of its source's answers:
// a text son reads back with the blanks of the line it shares with the other
// sons, not as it would alone.
TEST(RootPairings, NestedQueryOverPairingsReadsTheWholeText) {
  const TempDocument doc("people_blanks",
                         "<site>\n  <people>\n    <person id=\"p0\">\n      <name>Anna Rossi</name>\n"
                         "      <city>Rome</city>\n      <age>34</age>\n    </person>\n"
                         "    <person id=\"p1\">\n      <name>Kenji Sato</name>\n      <age>51</age>\n"
                         "    </person>\n    <persona id=\"p2\">\n      <name>Luca Bianchi</name>\n"
                         "      <city>Milan</city>\n    </persona>\n  </people>\n</site>\n");
  EXPECT_EQ(console("\nfilterAllBest and('Anna Rossi', name()) in (filterAllBest and('Anna Rossi', city())" +
                    doc.in() + "(P)) (P)"),
            "<Empty Result/>\n");
  EXPECT_EQ(console("\nfilterBestExact and('Kenji Sato', name(X)) in (filterAllExact or(age(), 'Kenji Sato', "
                    "person(age()))" + doc.in() + "(P)) where &X > 3& (P)"),
            "<Empty Result/>\n");
}

// Random pairs of queries, the inner one's answers often pairings with text
// sons: the nested query answers as the outer query does over a file that
// holds the inner query's result text.
TEST(RootPairings, RandomNestedQueriesReadTheWholeText) {
  const TempDocument doc("people_nested",
                         "<site>\n  <people>\n    <person id=\"p0\">\n      <name>Anna Rossi</name>\n"
                         "      <city>Rome</city>\n      <age>34</age>\n    </person>\n"
                         "    <person id=\"p1\">\n      <name>Kenji Sato</name>\n      <age>51</age>\n"
                         "    </person>\n    <persona id=\"p2\">\n      <name>Luca Bianchi</name>\n"
                         "      <city>Milan</city>\n    </persona>\n  </people>\n</site>\n");
  const std::string innerFile = ::testing::TempDir() + "vorn_inner_text_" + std::to_string(getpid()) + ".xml";
  std::mt19937 random(362);
  auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const std::vector<std::string> keywords = {"filterAllBest", "filterAllExact", "filterOneBest", "filterBestExact"};
  const std::vector<std::string> members = {"'Anna Rossi'", "'Kenji Sato'", "'Rome'", "name()", "city()", "age()",
                                            "person(age())", "name(X)", "person(name(Y))", "$name()", "'34'"};
  const std::vector<std::string> roots = {"and", "or", "xor"};
  const std::vector<std::string> texts = {"'Anna Rossi'", "'Kenji Sato'", "'Rome'", "'34'"};
  const std::vector<std::string> tails = {"(P)", "where &X match .*& (P)", "where &X > 3& (P)", "(N)",
                                          "where &X match A.*& (N)"};
  auto group = [&](int width) {
    std::string g = pick(roots) + "(" + pick(members);
    for (int i = 1; i < width; ++i) g += ", " + pick(members);
    return g + ")";
  };
  for (int round = 0; round < 600; ++round) {
    const std::string inner = pick({"filterAllBest", "filterAllExact"}) + " " + group(2 + round % 2) + doc.in() +
                              pick({"(P)", "where &X match .*& (P)"});
    // An outer "and" whose first member is a text stops at it where the text
    // is not found, before a later member looks its tag up.
    const std::string outerPattern = round % 3 == 0   ? pick(members)
                                     : round % 3 == 1 ? "and(" + pick(texts) + ", " + pick(members) + ")"
                                                      : group(2);
    const std::string outer = pick(keywords) + " " + outerPattern;
    const std::string tail = pick(tails);
    const bool counted = round % 4 == 1;
    auto wrap = [&](const std::string& q) { return counted ? "\ncount (" + q + ")" : "\n" + q; };
    const std::string nested = wrap(outer + " in (" + inner + ") " + tail);
    // The reference: the inner result text written to a file, read as any document.
    std::string innerText;
    try {
      const ParseResult r = filterParser("\n" + inner);
      innerText = showFormattedXML(0, 0, extractElem(std::get<ParseOk>(r).value.children(), 0));
    } catch (const FatalError& e) {
      continue;  // the inner query fails alone; the nested one fails with it
    }
    std::ofstream(innerFile, std::ios::binary | std::ios::trunc) << innerText;
    const std::string plain = wrap(outer + " in file '" + innerFile + "' " + tail);
    auto run = [](const std::string& q) {
      try {
        return filterXML2(q).value_or("no parse");
      } catch (const FatalError& e) {
        return "fails: " + e.report();
      }
    };
    ASSERT_EQ(run(nested), run(plain)) << nested;
  }
  std::remove(innerFile.c_str());
}

}  // namespace
}  // namespace vorn::language
