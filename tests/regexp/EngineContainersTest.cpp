// Ordered sets, multisets and association maps: orders and scan rules.
#include <gtest/gtest.h>

#include <string>

#include "regexp/BagRE.hpp"
#include "regexp/FiniteMap.hpp"
#include "regexp/OrdList.hpp"

using namespace vorn::regexp;

TEST(EngineContainers, OrderedSets) {
  // addEl inserts in sorted place, and inserting an element already present changes nothing.
  EXPECT_EQ(addEl(4, OrdList{1, 3, 5}), (OrdList{1, 3, 4, 5}));
  EXPECT_EQ(addEl(3, OrdList{1, 3, 5}), (OrdList{1, 3, 5}));
  EXPECT_EQ(addEl(2, OrdList{}), (OrdList{2}));
  // listToOL sorts its input and drops duplicates.
  EXPECT_EQ(listToOL(std::vector<int>{3, 1, 3, 2}), (OrdList{1, 2, 3}));
  EXPECT_EQ(unionOL(OrdList{}, OrdList{1, 5}), (OrdList{1, 5}));
  EXPECT_EQ(unionOL(OrdList{2, 5}, OrdList{1, 5, 7}), (OrdList{1, 2, 5, 7}));
  // Unsorted inputs with repeats still give a sorted set without duplicates.
  EXPECT_EQ(intersectOL(std::vector<int>{5, 1, 5, 3}, std::vector<int>{3, 5}), (OrdList{3, 5}));
  EXPECT_EQ(minusOL(OrdList{1, 2, 3}, std::vector<int>{2, 9}), (OrdList{1, 3}));
  EXPECT_TRUE(member(3, OrdList{1, 3}));
  EXPECT_FALSE(member(2, OrdList{1, 3}));
  // The fold reaches 3 first and 1 last, hence "321".
  EXPECT_EQ(foldS<int>([](int x, std::string z) { return z + std::to_string(x); }, std::string(), OrdList{1, 2, 3}),
            "321");
}

TEST(EngineContainers, MapsKeepFirstInsertionOrder) {
  using M = FiniteMap<std::string, int>;
  const M m{{"a", 1}, {"b", 2}};
  // Replacing a value keeps the key's place, and a new key goes last.
  EXPECT_EQ(addToFM(m, std::string("a"), 7), (M{{"a", 7}, {"b", 2}}));
  EXPECT_EQ(addToFM(m, std::string("c"), 3), (M{{"a", 1}, {"b", 2}, {"c", 3}}));
  // Of duplicate keys, listToFM keeps the first value.
  EXPECT_EQ(lookupFM(listToFM<std::string, int>({{"x", 1}, {"x", 2}}), std::string("x")), 1);
  EXPECT_FALSE(lookupFM(m, std::string("z")).has_value());
  // For shared key a, the values are combined by addition, 1+4=5. The keys new from the right map
  // follow in the order expected here, c then b.
  EXPECT_EQ(plusFM_C(std::plus<int>(), M{{"a", 1}}, M{{"b", 2}, {"c", 3}, {"a", 4}}),
            (M{{"a", 5}, {"c", 3}, {"b", 2}}));
  // Without a combiner, the right map's value wins: a becomes 9.
  EXPECT_EQ(plusFM(M{{"a", 1}}, M{{"a", 9}, {"b", 2}}), (M{{"a", 9}, {"b", 2}}));
  // The fold reaches b before a, giving "b2a1".
  EXPECT_EQ(foldFM([](const std::string& k, int v, std::string z) { return z + k + std::to_string(v); },
                   std::string(), m),
            "b2a1");
}

TEST(EngineContainers, Multisets) {
  using B = BagREOf<char>;
  // Each element's count is how often it occurs, so x appears twice.
  EXPECT_EQ(listToBagRE(std::vector<char>{'x', 'y', 'x', 'z'}), (B{{'z', 1}, {'x', 2}, {'y', 1}}));
  // Subtracting y's whole count removes y, and subtracting less lowers the count instead.
  EXPECT_EQ(minusBagRE(B{{'x', 2}, {'y', 1}}, B{{'y', 1}}), (B{{'x', 2}}));
  EXPECT_EQ(minusBagRE(B{{'x', 2}}, B{{'x', 1}}), (B{{'x', 1}}));
  EXPECT_EQ(bagREToList(B{{'x', 2}, {'y', 1}}), (std::vector<char>{'y', 'x', 'x'}));
  // Only the distinct elements remain, sorted, whatever their counts.
  EXPECT_EQ(bagREToOL(BagRE{{7, 1}, {2, 3}, {5, 1}}), (OrdList{2, 5, 7}));
  // Union adds the counts of shared elements.
  EXPECT_EQ(unionBagRE(BagRE{{1, 1}}, BagRE{{1, 1}, {2, 1}}), (BagRE{{1, 2}, {2, 1}}));
}
