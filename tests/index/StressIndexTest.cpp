// Hostile sizes through the document index: every part of parseText read on
// a very deep and a very wide document, and on a huge attribute value.
#include <gtest/gtest.h>

#include "support/TreeDepth.hpp"

#include <string>
#include <vector>

#include "index/MyParser.hpp"
#include "xml/XML.hpp"

namespace vorn::index {
namespace {

using testsupport::treeDepth;

TEST(StressIndex, DocumentNestedHundredThousandDeep) {
  const int n = 100000;
  std::string d;
  for (int i = 0; i < n; ++i) d += "<item>";
  d += "<name>Anna</name>";
  for (int i = 0; i < n; ++i) d += "</item>";
  ParsedText p = parseText(d);
  const auto items = getRef(p.elementIndex, "item", "E");
  ASSERT_EQ(items.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(items.front().pre, 1);
  // Each nesting is expected to add two levels, so the innermost of n items sits at 2*(n-1); with
  // n = 3 that would be level 4.
  EXPECT_EQ(items.back().level, 2 * (n - 1));
  const auto names = getRef(p.elementIndex, "name", "N");
  ASSERT_EQ(names.size(), 1u);
  // The items take pre 1 to n, so the name follows at n+1 and its text, found by pre in the
  // mapping, at n+2.
  EXPECT_EQ(names[0].pre, n + 1);
  EXPECT_EQ(getRef(p.textIndex, "Anna", "E").size(), 1u);
  EXPECT_EQ(getMapName(p.mapping, n + 2), "Anna");
  // The depth counts the n items, the name and its text.
  EXPECT_EQ(treeDepth(p.dataTree->get()), static_cast<std::size_t>(n) + 2);
}

TEST(StressIndex, DocumentWithAMillionSiblings) {
  const int n = 1000000;
  std::string d = "<site>";
  for (int i = 0; i < n; ++i) d += "<item/>";
  d += "</site>";
  ParsedText p = parseText(d);
  const auto items = getRef(p.elementIndex, "item", "N");
  ASSERT_EQ(items.size(), static_cast<std::size_t>(n));
  // With the site at pre 1 the last item is at n+1, and the mapping holds the site's pair plus one
  // pair per item.
  EXPECT_EQ(items.back().pre, n + 1);
  EXPECT_EQ(p.mapping.pairs().size(), static_cast<std::size_t>(n) + 1);
  EXPECT_EQ(p.dataTree->get().children().size(), static_cast<std::size_t>(n));
}

TEST(StressIndex, TenMegabyteAttributeValue) {
  const std::string value(10 * 1024 * 1024, 'v');
  ParsedText p = parseText("<site><person id=\"" + value + "\"/></site>");
  ASSERT_EQ(getRef(p.elementIndex, "id", "E").size(), 1u);
  // The text index is keyed by the whole 10 MiB value.
  const auto values = getRef(p.textIndex, value, "E");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(getMapName(p.mapping, values[0].pre), value);
}

}  // namespace
}  // namespace vorn::index
