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

}  // namespace
}  // namespace vorn::language
