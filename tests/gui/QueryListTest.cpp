/*
 * Tests for `extractQueryfromFile` and `queryOfItem`. `extractQueryfromFile` cuts text at each
 * line feed, and only at line feeds. It turns every piece into "Query: " plus the piece, except
 * that an empty last piece becomes "Empty File". `queryOfItem` strips the first seven characters
 * of an item without checking what they are.
 */
#include "gui/QueryList.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::gui {
namespace {

using Items = std::vector<std::string>;

// `name` becomes the suffix of the generated test name, `text` is the input, and `items` is the
// whole list expected back in order.
struct ListingCase {
  const char* name;
  std::string text;
  Items items;
};

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, CutsAtLineFeedsAndAlwaysAddsTheRest) {
  EXPECT_EQ(extractQueryfromFile(GetParam().text), GetParam().items);
}

// Worked trace: "A\n" splits into "A" and an empty last piece, giving "Query: A" then "Empty
// File". In "\nA\nB" the empty piece comes first, so it gives "Query: " instead.
INSTANTIATE_TEST_SUITE_P(
    QueryList, Listing,
    ::testing::Values(
        ListingCase{"Empty", "", {"Empty File"}},
        ListingCase{"OneLine", "A", {"Query: A"}},
        ListingCase{"TwoLines", "A\nB", {"Query: A", "Query: B"}},
        ListingCase{"EndsWithLineFeed", "A\n", {"Query: A", "Empty File"}},
        ListingCase{"LineFeedOnly", "\n", {"Query: ", "Empty File"}},
        ListingCase{"SavedQueries", "\nA\nB", {"Query: ", "Query: A", "Query: B"}},
        ListingCase{"EmptyLineBetween", "A\n\nB", {"Query: A", "Query: ", "Query: B"}},
        ListingCase{"LineReadingEmptyFile", "Empty File", {"Query: Empty File"}},
        ListingCase{"BlanksKept", "  a b  \n\t", {"Query:   a b  ", "Query: \t"}},
        ListingCase{"CarriageReturnStays", "A\rB\r", {"Query: A\rB\r"}},
        ListingCase{"CarriageReturnBeforeLineFeedStays", "A\r\nB", {"Query: A\r", "Query: B"}},
        ListingCase{"NonAscii", "\xC3\xA8\n", {"Query: \xC3\xA8", "Empty File"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A saved file starts each record with a line feed, so the first item is "Query: ". The text does
// not end with a line feed, so no "Empty File" item appears.
TEST(QueryList, SavedQueryFileGivesTheRecordsInOrderAndNoEmptyFile) {
  const std::string first = "\nfilterOneBest site in file 'a.xml' (P)";
  const std::string second = "\ncount 3 (filterAllBest $person in file 'b.xml' where &X match a& (N))";
  const Items items = extractQueryfromFile(first + second);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "Query: ");
  // `substr(1)` drops the line feed that came before the record.
  EXPECT_EQ(queryOfItem(items[1]), first.substr(1));
  EXPECT_EQ(queryOfItem(items[2]), second.substr(1));
}

// "Empty File" loses "Empty F" and leaves "ile". "short" has fewer than seven characters and gives
// "".
TEST(QueryList, QueryTextDropsSevenCharactersUnchecked) {
  EXPECT_EQ(queryOfItem("Query: A"), "A");
  EXPECT_EQ(queryOfItem("Query: "), "");
  EXPECT_EQ(queryOfItem("Empty File"), "ile");
  EXPECT_EQ(queryOfItem("Query:   x  "), "  x  ");
  EXPECT_EQ(queryOfItem("Query: Empty File"), "Empty File");
  EXPECT_EQ(queryOfItem("short"), "");
  // Characters, not bytes.
  EXPECT_EQ(queryOfItem("\xC3\xA8\xC3\xA8\xC3\xA8\xC3\xA8\xC3\xA8\xC3\xA8\xC3\xA8x"), "x");
}

// 100000 pieces of "q\n" give 100000 query items. The empty piece after the final line feed adds
// "Empty File", for 100001 items.
TEST(QueryList, LongTextIsListedWithoutLimit) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "q\n";
  const Items items = extractQueryfromFile(text);
  ASSERT_EQ(items.size(), 100001u);
  EXPECT_EQ(items.front(), "Query: q");
  EXPECT_EQ(items.back(), "Empty File");
}

}  // namespace
}  // namespace vorn::gui
