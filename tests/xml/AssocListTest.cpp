// Tests of association-list tables, the small combinators and the entity
// table with its five predefined entities.
#include <gtest/gtest.h>

#include "platform/FatalError.hpp"
#include "xml/AssocList.hpp"
#include "xml/DTD.hpp"
#include "xml/Misc.hpp"

namespace vorn::xml {
namespace {

using Tab = Table<std::string, int>;

// Returns the pairs in table order, so comparing against a vector checks both the values and the
// positions of the keys.
std::vector<std::pair<std::string, int>> pairsOf(const Tab& t) { return t.pairs(); }

TEST(AssocList, InsertKeepsPlacesAndAppendsNewKeys) {
  const Tab e = empty<std::string, int>();
  const Tab one = insert(std::string("a"), 1, e);
  EXPECT_EQ(one.size(), 1u);
  EXPECT_TRUE(e.isEmpty());  // the old table is unchanged
  Tab t = insert(std::string("a"), 3, insert(std::string("b"), 2, one));
  EXPECT_EQ(pairsOf(t), (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 2}}));
  auto keepOld = [](int old, int) { return old; };
  auto keepNew = [](int, int n) { return n; };
  EXPECT_EQ(lookupM(insertWith(keepOld, std::string("a"), 9, one), std::string("a")), 1);
  EXPECT_EQ(lookupM(insertWith(keepNew, std::string("a"), 9, one), std::string("a")), 9);
  EXPECT_EQ(lookupM(insertWith([](int o, int n) { return o * 10 + n; }, std::string("a"), 5, one),
                    std::string("a")),
            15);
}

// A table may hold the same key twice. Lookup finds the first entry, and insert replaces only that
// first entry, leaving {k,2} in place.
TEST(AssocList, DuplicatesAndMissingKeys) {
  const Tab dup(std::vector<std::pair<std::string, int>>{{"k", 1}, {"k", 2}});
  EXPECT_EQ(lookupM(dup, std::string("k")), 1);
  EXPECT_EQ(pairsOf(insert(std::string("k"), 7, dup)),
            (std::vector<std::pair<std::string, int>>{{"k", 7}, {"k", 2}}));
  // Keys are compared exactly, so "K" does not find "k". lookupWithDefault takes the default
  // before the key.
  EXPECT_EQ(lookupM(dup, std::string("K")), std::nullopt);
  EXPECT_EQ(lookupWithDefault(dup, 42, std::string("x")), 42);
  EXPECT_EQ(unsafeLookup(dup, std::string("k")), 1);
  // unsafeLookup reports a missing key by throwing FatalError rather than returning an empty
  // optional.
  try {
    unsafeLookup(dup, std::string("x"));
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Error: Not found");
  }
}

TEST(Misc, SmallCombinators) {
  EXPECT_EQ(wrap(3), std::vector<int>{3});
  EXPECT_EQ(pair(1, std::string("x")), std::make_pair(1, std::string("x")));
  // lift(f, g, h, x) computes f(g(x), h(x)). With x = 5: g gives 15, h gives 6, and 15 - 6 = 9.
  EXPECT_EQ(lift([](int a, int b) { return a - b; }, [](int x) { return x * 3; }, [](int x) { return x + 1; }, 5), 9);
  EXPECT_EQ(maybeToList(std::optional<int>()), std::vector<int>{});
  EXPECT_EQ(maybeToList(std::optional<int>(4)), std::vector<int>{4});
  auto dec = [](const int& n) { return n > 0 ? std::optional<int>(n - 1) : std::nullopt; };
  // maybeStar yields the start value and then keeps applying dec until it returns nullopt, giving
  // 3, 2, 1, 0. maybePlus yields the same sequence without the start value. take caps the length,
  // which is what lets the endless inc sequence stop at three.
  EXPECT_EQ(maybeStar(dec, 3).take(10), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(maybePlus(dec, 3).take(10), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(maybeStar(dec, 0).take(10), std::vector<int>{0});
  EXPECT_TRUE(maybePlus(dec, 0).take(10).empty());
  auto inc = [](const int& n) { return std::optional<int>(n + 1); };  // endless
  EXPECT_EQ(maybeStar(inc, 0).take(3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(liftM2([](int a, int b) { return a + b; }, std::optional<int>(1), std::optional<int>(2)), 3);
  EXPECT_EQ(liftM2([](int a, int b) { return a + b; }, std::optional<int>(), std::optional<int>(2)), std::nullopt);
  // Both readers see the same environment. With run(3): twice gives 6, plus1 gives 4, and 6 * 4 =
  // 24.
  const Reader<int, int> twice{[](const int& r) { return 2 * r; }};
  const Reader<int, int> plus1{[](const int& r) { return r + 1; }};
  EXPECT_EQ(liftM2([](int a, int b) { return a * b; }, twice, plus1).run(3), 24);
  EXPECT_TRUE(done().has_value());
  auto half = [](int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; };
  // With o, the first nullopt ends the chain. 8 halves to 4 and then to 2. 6 halves to 3, which is
  // odd, so the result is nothing.
  EXPECT_EQ(o(half, half)(8), 2);
  EXPECT_EQ(o(half, half)(6), std::nullopt);
  try {
    errNYI("thing");
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Not Yet Implemented: thing");
  }
}

TEST(EntityTable, PredefinedEntities) {
  // The predefined table lists its five entities in the fixed order quot, apos, gt, amp, lt.
  const EntityTable& t = predefinedEntities();
  std::vector<std::string> names;
  for (const auto& [k, v] : t.pairs()) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"quot", "apos", "gt", "amp", "lt"}));
  EXPECT_EQ(expandInternalEntity(t, "lt"), "<");
  EXPECT_EQ(expandInternalEntity(t, "amp"), "&");
  EXPECT_EQ(expandInternalEntity(t, "gt"), ">");
  EXPECT_EQ(expandInternalEntity(t, "apos"), "'");
  EXPECT_EQ(expandInternalEntity(t, "quot"), "\"");
  // Entity names match only exactly: case differences and a leading space are not found.
  for (const char* bad : {"LT", "Amp", "QUOT", " lt", ""}) EXPECT_EQ(expandInternalEntity(t, bad), std::nullopt) << bad;
  // Keeping the old value means a later declaration of lt cannot override the predefined "<".
  EntityTable declared = insertWith([](EntityText old, EntityText) { return old; }, std::string("lt"),
                                    EntityText{EN_INTERNAL{"other"}}, t);
  EXPECT_EQ(expandInternalEntity(declared, "lt"), "<");
  declared = insertWith([](EntityText old, EntityText) { return old; }, std::string("ext"),
                        EntityText{EN_EXTERNAL{{std::nullopt, std::string("x.ent")}}}, declared);
  // An external entity has no internal text, so it expands to nothing, just like a name missing
  // from the table.
  EXPECT_EQ(expandInternalEntity(declared, "ext"), std::nullopt);
  EXPECT_EQ(expandInternalEntity(EntityTable(), "lt"), std::nullopt);
}

}  // namespace
}  // namespace vorn::xml
