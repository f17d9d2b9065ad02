// End-to-end tests of the query runner over small documents in tests/data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "language/Filter.hpp"
#include "platform/FatalError.hpp"

namespace vorn::language {
namespace {

// Runs with tests/data as the working directory, so that queries name their
// documents by short relative paths that the query lexer can read wherever
// the project is checked out.
class FilterRun : public ::testing::Test {
 protected:
  // Saves the working directory before moving to VORN_TEST_DATA. A failed ASSERT here stops the
  // test before any query runs.
  void SetUp() override {
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    saved_ = buf;
    ASSERT_EQ(chdir(VORN_TEST_DATA), 0);
  }
  // Restores the saved directory so that later tests see the original one.
  void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }

  // A run with no result, as for a query that does not parse, becomes "(nothing)" so that it
  // compares as text.
  static std::string run(const std::string& query) {
    std::optional<std::string> r = filterXML2(query);
    return r ? *r : "(nothing)";
  }

 private:
  std::string saved_;
};

// The path is relative to tests/data, which SetUp makes the working directory.
const std::string kDoc = "file 'language/people.xml'";

struct RunCase {
  std::string query;
  std::string result;
};

// filterOneBest here yields two "rank 0" matches, and filterAllBest for city yields ranks 0 and 5.
// "count 0" gives 1, while "count 005" gives 2, the same as plain count. A malformed pattern and a
// second filter type both end in "(nothing)". The (N) case prints the document's people with their
// ids.
TEST_F(FilterRun, ResultTexts) {
  const RunCase cases[] = {
      {"\nfilterOneBest person(name()) in " + kDoc + " (P)",
       "<Results>\n"
       "   <Query Rank rank=\"0\"/>\n   <person>\n      <name/>\n   </person>\n"
       "   <Query Rank rank=\"0\"/>\n   <person>\n      <name/>\n   </person>\n"
       "</Results>\n"},
      {"filterAllBest person(city()) in " + kDoc,
       "<Results>\n"
       "   <Query Rank rank=\"0\"/>\n   <person>\n      <city/>\n   </person>\n"
       "   <Query Rank rank=\"5\"/>\n   <person/>\n"
       "</Results>\n"},
      {"filterBestExact person(name(), city()) in " + kDoc,
       "<Results>\n   <person>\n      <name/>\n      <city/>\n   </person>\n</Results>\n"},
      {"filterAllExact person(name(X)) in " + kDoc + " where &X match .*S.*&",
       "<Results>\n   <person>\n      <name>Kenji Sato</name>\n   </person>\n</Results>\n"},
      {"filterAllExact person(age(X)) in " + kDoc + " where &X > 40& (P)",
       "<Results>\n   <person>\n      <age>51</age>\n   </person>\n</Results>\n"},
      {"filterAllExact person(name(X), city(Y)) in " + kDoc + " where &X match Anna.*&, &Y = Y&",
       "<Results>\n   <person>\n      <name>Anna Rossi</name>\n      <city>Rome</city>\n   </person>\n</Results>\n"},
      {"count (filterAllBest person(city()) in " + kDoc + ")", "<Results Embedding Num=\"2\"/>\n"},
      {"count 0 (filterAllBest person(city()) in " + kDoc + ")", "<Results Embedding Num=\"1\"/>\n"},
      {"count 005 (filterAllBest person(city()) in " + kDoc + ")", "<Results Embedding Num=\"2\"/>\n"},
      {"filterBestExact and(name(), city()) in " + kDoc,
       "<Results>\n   <ResultQuery>\n      <name/>\n      <city/>\n   </ResultQuery>\n</Results>\n"},
      {"filterAllBest phone() in " + kDoc, "<Empty Result/>\n"},
      {"filterAllExact age() in " + kDoc + " (N)",
       "<Results>\n"
       "   <site>\n      <people>\n"
       "         <person id=\"p0\">\n            <name>Anna Rossi</name>\n            <city>Rome</city>\n"
       "         </person>\n"
       "         <person id=\"p1\">\n            <name>Kenji Sato</name>\n         </person>\n"
       "         <persona id=\"p2\">\n            <name>Luca Bianchi</name>\n            <city>Milan</city>\n"
       "         </persona>\n"
       "      </people>\n   </site>\n"
       "</Results>\n"},
      // A nested query's result is the outer query's document, read again as text.
      {"filterAllExact name() in (filterAllExact person(name()) in " + kDoc + ") (P)",
       "<Results>\n   <name/>\n   <name/>\n</Results>\n"},
      {"filterAllBest name() in (filterAllBest person(name()) in " + kDoc + ")",
       "<Results>\n   <Query Rank rank=\"0\"/>\n   <name/>\n   <Query Rank rank=\"0\"/>\n   <name/>\n</Results>\n"},
      {"filterAllBest name() in (filterAllBest phone() in " + kDoc + ")", "<Empty Result/>\n"},
      {"filterAllExact person() in (filterAllExact people() in (filterAllExact site() in " + kDoc + "))",
       "<Empty Result/>\n"},
      // An inline document is used as the document text.
      {"filterAllExact name(X) in person(name('Ann'), city())",
       "<Results>\n   <name>Ann</name>\n</Results>\n"},
      {"filterAllExact a( in " + kDoc, "(nothing)"},
      {"\n\nfilterAllExact person() in " + kDoc + " (P) (N)", "(nothing)"},
  };
  // A failing case is reported with its query.
  for (const RunCase& c : cases) EXPECT_EQ(run(c.query), c.result) << c.query;
}

TEST_F(FilterRun, MissingFileIsFatal) {
  // A missing document is not "(nothing)": it throws, and the report names the path and the
  // system's message.
  try {
    filterXML2("filterOneBest a() in file 'language/missing.xml'");
    ADD_FAILURE() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.report(), "cannot read 'language/missing.xml': No such file or directory");
  }
  // The nested query's file is opened too, before the outer query runs.
  EXPECT_THROW(filterXML2("filterOneBest a() in (filterOneBest b() in file 'language/missing.xml')"), FatalError);
}

// filterXML returns true and writes the result, a blank line, a timing heading and a TimeDiff
// line. Only the prefix up to "tdSec = " is compared, because the measured time varies.
TEST_F(FilterRun, ConsoleEntry) {
  std::ostringstream out;
  EXPECT_TRUE(filterXML("filterAllBest phone() in " + kDoc, out));
  const std::string text = out.str();
  const std::string head = "<Empty Result/>\n\nRicerca embedding, tempo impiegato:\nTimeDiff {tdYear = 0, tdMonth = 0, "
                           "tdDay = 0, tdHour = 0, tdMin = 0, tdSec = ";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find(", tdPicosec = "), std::string::npos);

  std::ostringstream fail;
  // The query starts and ends with a newline, so its third line is the empty one where the input
  // ends. filterXML reports a parse error there and returns false.
  EXPECT_FALSE(filterXML("\nfilterOneBest\n", fail));
  EXPECT_EQ(fail.str(), "Attention Parse error at line 3\n\n");

  std::ostringstream missing;
  // The missing file throws before anything is written to the stream.
  EXPECT_THROW(filterXML("filterOneBest a() in file 'language/missing.xml'", missing), FatalError);
  EXPECT_EQ(missing.str(), "");
}

TEST(FilterRunParts, TimeDiffLineIsNotNormalised) {
  // Seconds and picoseconds are subtracted separately with no borrow: 101 - 100 = 1, and
  // 200000000000 - 900000000000 = -700000000000.
  EXPECT_EQ(timeDiffLine({100, 900000000000LL}, {101, 200000000000LL}),
            "TimeDiff {tdYear = 0, tdMonth = 0, tdDay = 0, tdHour = 0, tdMin = 0, tdSec = 1, "
            "tdPicosec = -700000000000}");
  const ClockReading r = readClock();
  // A reading's picoseconds stay below one second (10^12) and are whole multiples of 10^9, that
  // is, of milliseconds.
  EXPECT_GE(r.picoseconds, 0);
  EXPECT_LT(r.picoseconds, 1000000000000LL);
  EXPECT_EQ(r.picoseconds % 1000000000LL, 0);
}

TEST(FilterRunParts, GetLabelTakesChildlessTexts) {
  // Only a text node without children yields a label. An element, or a text with a child, throws.
  EXPECT_EQ(getLabel(xml::txTree("best")), "best");
  EXPECT_THROW(getLabel(xml::elTree("best")), FatalError);
  EXPECT_THROW(getLabel(xml::Tree(xml::TXNode{"x"}, {xml::txTree("y")})), FatalError);
}

}  // namespace
}  // namespace vorn::language

namespace vorn::language {
namespace {

// What the console writes for a query, without its blank line and two
// timing lines.
std::string consoleResult(const std::string& query) {
  std::ostringstream out;
  EXPECT_TRUE(filterXML(query, out));
  std::string s = out.str();
  // Each pass cuts after the last newline before the final character, which drops one trailing
  // line. For "R\n\nH\nT\n" the passes leave "R\n\nH\n", then "R\n\n", then "R\n". Three passes
  // remove both timing lines and the blank line.
  for (int i = 0; i < 3 && !s.empty(); ++i) s.erase(s.rfind('\n', s.size() - 2) + 1);
  return s;
}

// The console writes a negative filter's remaining document without
// building it where it is large, and a positive filter's answers one by one:
// the text must be the built tree's, line for line.
TEST(FilterRunParts, UnbuiltResultsWrittenAsBuilt) {
  // The document has 700 people. Every third has a phone, every 50th a homepage long enough to
  // pass the 80-column limit, and every 7th a profile with an age.
  std::string doc = "<site><regions><africa><item id=\"item0\"><name>n</name></item></africa></regions><people>";
  for (int i = 0; i < 700; ++i) {
    doc += "<person id=\"person" + std::to_string(i) + "\"><name>Name " + std::to_string(i) + "</name>";
    if (i % 3 == 0) doc += "<phone>+1 " + std::to_string(i) + "</phone>";
    if (i % 50 == 0) doc += "<homepage>http://www.example.com/a/very/long/address/of/person/" + std::to_string(i) + "</homepage>";
    if (i % 7 == 0) doc += "<profile income=\"1\"><interest category=\"c" + std::to_string(i) + "\"/><age>3" + std::to_string(i % 10) + "</age></profile>";
    doc += "</person>";
  }
  doc += "</people></site>";
  // The process id in the file name keeps concurrent runs apart.
  const std::string path = ::testing::TempDir() + "vorn_remaining_" + std::to_string(getpid()) + ".xml";
  {
    std::ofstream f(path, std::ios::binary);
    // The stream is closed at the end of this block, so the file is complete before any query
    // reads it.
    f << doc;
  }
  const std::string in = " in file '" + path + "' ";
  const std::string queries[] = {
      "\nfilterAllBest person(phone())" + in + "(N)",
      "\nfilterAllBest phone()" + in + "(N)",
      "\nfilterAllExact person(profile())" + in + "(N)",
      "\nfilterAllBest person(name(X))" + in + "where &X match Name 1.*& (N)",
      "\nfilterAllBest person(profile(age(X)))" + in + "where &X > 34& (N)",
      "\nfilterAllBest site()" + in + "(N)",
      "\nfilterAllBest item()" + in + "(N)",
      "\nfilterAllBest person(phone())" + in + "(P)",
      "\nfilterAllExact person(phone())" + in + "(P)",
      "\nfilterBestExact person(homepage())" + in + "(P)",
      "\nfilterOneBest person(profile(interest()))" + in + "(P)",
      "\nfilterAllBest person(name(X))" + in + "where &X match Name 69.*& (P)",
      "\nfilterAllBest item()" + in + "(P)",
      "\nfilterAllExact item(name())" + in + "(P)",
      "\nfilterAllBest or(item(name()), person(homepage()))" + in + "(P)",
      "\nfilterAllBest and(item(name()), person(homepage()))" + in + "(P)",
      "\nfilterAllExact person(city())" + in + "(P)",
  };
  // Each query's built result text must equal what the console writes for it, once the timing
  // lines are removed.
  for (const std::string& q : queries) {
    const std::optional<std::string> built = filterXML2(q);
    ASSERT_TRUE(built) << q;
    EXPECT_EQ(consoleResult(q), *built) << q;
  }
  std::remove(path.c_str());
}

// Each negative query of a chain encloses the one inside it in a result of
// its own, so the outermost result holds all of them.
TEST(FilterRunParts, NegativeSourcesNestedThreeHundredDeep) {
  const int depth = 300;
  std::string q = "filterAllBest item() in site(regions(item(), item()), people(person(name()))) (N)";
  // Each pass makes the previous query the source of a new negative query, 300 in all.
  for (int i = 1; i < depth; ++i) q = "filterAllBest item() in (" + q + ") (N)";
  std::string expected;
  auto line = [&](int d, const char* text) {
    expected += std::string(static_cast<std::size_t>(3 * d), ' ') + text + "\n";
  };
  // Each enclosing result sits three blanks deeper than the one outside it. The site, with its
  // items removed and regions left empty, stands at depth 300.
  for (int d = 0; d < depth; ++d) line(d, "<Results>");
  line(depth, "<site>");
  line(depth + 1, "<regions/>");
  line(depth + 1, "<people>");
  line(depth + 2, "<person>");
  line(depth + 3, "<name/>");
  line(depth + 2, "</person>");
  line(depth + 1, "</people>");
  line(depth, "</site>");
  for (int d = depth - 1; d >= 0; --d) line(d, "</Results>");
  // The returned optional is compared directly with the expected text.
  EXPECT_EQ(filterXML2(q), expected);
}

}  // namespace
}  // namespace vorn::language
