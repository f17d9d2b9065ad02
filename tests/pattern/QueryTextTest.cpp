// Tests of the query record, the layout stripping and the path doubling.
#include <gtest/gtest.h>

#include "language/Filter.hpp"
#include "language/FilterParser.hpp"
#include "pattern/PatternText.hpp"
#include "pattern/QueryText.hpp"
#include "PatternTestSupport.hpp"

namespace vorn::pattern {
namespace {

using namespace testing;

const std::string kPath = "C:\\\\docs\\\\a.xml";  // C:\docs\a.xml as held: backslashes doubled

// The fields follow the argument order of composeQuery, with the expected record last.
struct ComposeCase {
  const char* what;
  std::string resultType, cost;
  int filterIndex;
  std::string pattern, nested, path, conditions, filterType;
  std::string record;
};

// Every record starts with a newline. Only the exact result type "Embeddings" gives a bare filter,
// and it ignores the cost; any other value, including lower case, a trailing blank or an empty
// string, gives "count <cost> (...)". An empty cost leaves one blank after "count", while a cost
// of one blank leaves three. A non-empty nested query replaces the file part with "in (nested)",
// and conditions add " where ...".
TEST(ComposeQuery, Table) {
  // This record is reused as the nested query of example 3.
  const std::string example1 = "filterOneBest a(b()) in file '" + kPath + "' (P)";
  const ComposeCase cases[] = {
      {"example 1", "Embeddings", "", 0, "a(b())", "", kPath, "", "P", "\n" + example1},
      {"example 2", "Number of embeddings", "", 2, "item(X)", "", kPath, "&X match abc&", "N",
       "\ncount (filterBestExact item(X) in file '" + kPath + "' where &X match abc& (N))"},
      {"example 3", "Number of embeddings", "3", 1, "a(b())", example1, kPath, "", "P",
       "\ncount 3 (filterAllBest a(b()) in (" + example1 + ") (P))"},
      {"embeddings ignore the cost", "Embeddings", "7", 3, "a()", "", "x", "", "P",
       "\nfilterAllExact a() in file 'x' (P)"},
      {"small initial counts", "embeddings", "", 0, "a()", "", "x", "", "P", "\ncount (filterOneBest a() in file 'x' (P))"},
      {"trailing blank counts", "Embeddings ", "", 0, "a()", "", "x", "", "P",
       "\ncount (filterOneBest a() in file 'x' (P))"},
      {"empty result type counts", "", "", 0, "a()", "", "x", "", "P", "\ncount (filterOneBest a() in file 'x' (P))"},
      {"a cost of one blank", "Number of embeddings", " ", 0, "a()", "", "x", "", "P",
       "\ncount   (filterOneBest a() in file 'x' (P))"},
      {"cost 0", "Number of embeddings", "0", 0, "a()", "", "x", "", "N", "\ncount 0 (filterOneBest a() in file 'x' (N))"},
      {"cost of letters", "Number of embeddings", "abc", 0, "a()", "", "x", "", "P",
       "\ncount abc (filterOneBest a() in file 'x' (P))"},
      {"nested query, empty path", "Embeddings", "", 1, "a()", "q", "", "", "P", "\nfilterAllBest a() in (q) (P)"},
      {"empty nested query and path", "Embeddings", "", 0, "a()", "", "", "", "P", "\nfilterOneBest a() in file '' (P)"},
      {"conditions", "Embeddings", "", 0, "a(X)", "", "x", "&X match a&, &X > 3&", "P",
       "\nfilterOneBest a(X) in file 'x' where &X match a&, &X > 3& (P)"},
      {"inputs copied unchanged", "Embeddings", "", 0, "a()", "", "it's\n(x)", "", "Q",
       "\nfilterOneBest a() in file 'it's\n(x)' (Q)"},
      {"filter index outside the table", "Embeddings", "", 4, "a()", "", "x", "", "P", "\n a() in file 'x' (P)"},
  };
  for (const ComposeCase& c : cases)
    EXPECT_EQ(composeQuery(c.resultType, c.cost, c.filterIndex, c.pattern, c.nested, c.path, c.conditions,
                           c.filterType),
              c.record)
        << c.what;
}

// A filter index outside 0..3 gives an empty filter name, and a non-numeric cost is written as
// given; neither record parses. A path with commas, blanks and parentheses still parses, because
// it sits between apostrophes.
TEST(ComposeQuery, RecordsParse) {
  auto parses = [](const std::string& record) {
    return std::holds_alternative<language::ParseOk>(language::filterParser(record));
  };
  const std::string inner = composeQuery("Embeddings", "", 0, "a(b())", "", kPath, "", "P");
  EXPECT_TRUE(parses(inner));
  EXPECT_TRUE(parses(composeQuery("Number of embeddings", "", 2, "item(X)", "", kPath, "&X match abc&", "N")));
  // substr(1) drops the leading newline of the inner record before it is nested.
  EXPECT_TRUE(parses(composeQuery("Number of embeddings", "3", 1, "a(b())", inner.substr(1), kPath, "", "P")));
  EXPECT_TRUE(parses(composeQuery("Embeddings", "", 0, "a()", "", "C:\\\\my-docs, 2\\\\a (1).xml", "", "P")));
  EXPECT_FALSE(parses(composeQuery("Embeddings", "", 4, "a()", "", "x", "", "P")));
  EXPECT_FALSE(parses(composeQuery("Embeddings", "", -1, "a()", "", "x", "", "P")));
  EXPECT_FALSE(parses(composeQuery("Number of embeddings", "x", 0, "a()", "", "x", "", "P")));

  // The file part is the path as held.
  language::ParseResult r = language::filterParser(inner);
  // Child 2 of the parsed filter is its file part, and the test expects the doubled backslashes
  // kept as held.
  const xml::Tree& file = std::get<language::ParseOk>(r).value.children()[2];
  EXPECT_EQ(dumpTree(file), "file[text " + kPath + "]");
}

// Indices 0 to 3 name the four filters, and any other index gives an empty string.
TEST(GetFiltType, Table) {
  EXPECT_EQ(getFiltType(0), "filterOneBest");
  EXPECT_EQ(getFiltType(1), "filterAllBest");
  EXPECT_EQ(getFiltType(2), "filterBestExact");
  EXPECT_EQ(getFiltType(3), "filterAllExact");
  EXPECT_EQ(getFiltType(4), "");
  EXPECT_EQ(getFiltType(-1), "");
}

// Blanks, tabs and newlines are removed only outside apostrophe-quoted texts. A carriage return
// and the non-ASCII bytes are kept everywhere, and inside quotes everything is kept.
TEST(DeleteBlanc, OutsideQuotedTextsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\n \n", ""},
      {"a(\n   b()\n)\n", "a(b())"},
      {"\r", "\r"},
      {"a( \r\n)", "a(\r)"},
      {"city('red car')", "city('red car')"},
      {"a(\n   'red car' ,\n   'x\ty\nz' |\n   b c()\n)", "a('red car','x\ty\nz'|bc())"},
      {"'a b' c d 'e f'", "'a b'cd'e f'"},
      {"x(\xC2\xA0)", "x(\xC2\xA0)"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(deleteBlanc(in), out) << in;
}

// Each backslash is doubled, so two become four; other characters, forward slashes included, are
// unchanged.
TEST(ModifyFileName, DoublesBackslashes) {
  EXPECT_EQ(modifyFileName(""), "");
  EXPECT_EQ(modifyFileName("docs/a.xml"), "docs/a.xml");
  EXPECT_EQ(modifyFileName("C:\\docs\\a.xml"), "C:\\\\docs\\\\a.xml");
  EXPECT_EQ(modifyFileName("\\\\server\\x"), "\\\\\\\\server\\\\x");
  EXPECT_EQ(modifyFileName("\\"), "\\\\");
}

// What the window composes for a pattern: the display text without its
// layout, which keeps the blanks of the pattern's texts.
TEST(ComposeQuery, FromThePatternDisplayText) {
  // The blank in 'red car' survives deleteBlanc, and child 1 of the parsed record must be the same
  // pattern as the tree that was printed.
  const xml::Tree p = E("item", {E("and", {E("name", {T("red car")}), E("location", {T("Italy")})})});
  const std::string pattern = deleteBlanc(showFormattedTerm(0, 0, p, ""));
  EXPECT_EQ(pattern, "item(name('red car'),location('Italy'))");
  const std::string record = composeQuery("Embeddings", "", 0, pattern, "", "a-b,c.xml", "", "P");
  language::ParseResult r = language::filterParser(record);
  ASSERT_TRUE(std::holds_alternative<language::ParseOk>(r));
  EXPECT_TRUE(samePattern(std::get<language::ParseOk>(r).value.children()[1], p));
}

// A text of the pattern keeps its meaning in the query: written bare, Italy
// would be read as a variable and match every location.
TEST(ComposeQuery, TextsRunAsTexts) {
  // Runs a counting query with filter index 3 (filterAllExact) on the example data. The expected
  // counts show that the quoted text 'Italy' matches one item, while the variable X matches three.
  const std::string auction = std::string(VORN_TEST_DATA) + "/../../examples/auction.xml";
  auto count = [&](const xml::Tree& p) {
    const std::string pattern = deleteBlanc(showFormattedTerm(0, 0, p, ""));
    return language::filterXML2(composeQuery("Number of embeddings", "", 3, pattern, "", auction, "", "P"));
  };
  EXPECT_EQ(count(E("item", {E("location", {T("Italy")})})), "<Results Embedding Num=\"1\"/>\n");
  EXPECT_EQ(count(E("item", {V("location", "X")})), "<Results Embedding Num=\"3\"/>\n");
  EXPECT_EQ(count(E("item", {E("name", {T("oak table")})})), "<Results Embedding Num=\"1\"/>\n");
}

}  // namespace
}  // namespace vorn::pattern
