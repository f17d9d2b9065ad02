// A root "and" or "or" in "all" mode answers with every pairing of its
// members' answers. The console forms and writes the pairings one at a time;
// these tests pin their order, that the console text is the built tree's,
// and that roots of many members, or whose pairings are many, run through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "language/Filter.hpp"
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
// "and", outside the tag vocabulary, so the next query fails on them: with
// 3^13 pairings it fails as it does over two, without writing them all.
TEST(RootPairings, NestedPairingsFailOnTheVocabulary) {
  for (const int n : {2, 13}) {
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

}  // namespace
}  // namespace vorn::language
