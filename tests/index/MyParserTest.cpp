// Tests of the index records, lookups and their building blocks.
#include <gtest/gtest.h>

#include "index/MyParser.hpp"

using namespace vorn::index;
namespace xml = vorn::xml;

namespace {

// Builds a record with level 2, last equal to pre and a fifth field of 0 around an element tree;
// only pre, renCost and the element name vary.
NodePos rec(std::int32_t pre, std::int32_t renCost = 0, std::string name = "x") {
  return NodePos{pre, 2, pre, renCost, 0, xml::elTree(std::move(name))};
}
std::vector<NodePos> recs(std::initializer_list<std::int32_t> pres) {
  std::vector<NodePos> v;
  for (auto p : pres) v.push_back(rec(p));
  return v;
}
std::vector<std::int32_t> pres(const std::vector<NodePos>& v) {
  std::vector<std::int32_t> out;
  for (const auto& r : v) out.push_back(r.pre);
  return out;
}
// std::get throws bad_variant_access if the record holds a node that is not an element.
std::string nameOf(const NodePos& r) { return std::get<xml::ELNode>(r.node.label()).name; }

// Returns the report of a FatalError, or "no failure" if f returns normally; other exceptions pass
// through.
template <class F>
std::string failureOf(F&& f) {
  try {
    f();
  } catch (const vorn::FatalError& e) {
    return e.report();
  }
  return "no failure";
}

// sortPos merges by pre and keeps both records on a tie, with the one from the second list first.
// For example, {3a, 7a} and {3b, 5b} give 3b, 3a, 5b, 7a.
TEST(Lookups, SortPosKeepsBothAndPutsSecondFirstOnTies) {
  std::vector<NodePos> first{rec(3, 0, "a"), rec(7, 0, "a")};
  std::vector<NodePos> second{rec(3, 0, "b"), rec(5, 0, "b")};
  auto m = sortPos(first, second);
  ASSERT_EQ(pres(m), (std::vector<std::int32_t>{3, 3, 5, 7}));
  EXPECT_EQ(nameOf(m[0]), "b");
  EXPECT_EQ(nameOf(m[1]), "a");
  auto one = sortPos({rec(6, 0, "a")}, {rec(6, 0, "b")});
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(nameOf(one[0]), "b");
  // When one side is empty, the other comes back as given, even if it is not sorted.
  EXPECT_EQ(pres(sortPos({}, recs({4, 1}))), (std::vector<std::int32_t>{4, 1}));  // unchanged
  EXPECT_EQ(pres(sortPos(recs({9, 2}), {})), (std::vector<std::int32_t>{9, 2}));
  // No order check: heads are compared as they come.
  EXPECT_EQ(pres(sortPos(recs({5, 1}), recs({3}))), (std::vector<std::int32_t>{3, 5, 1}));
}

// Kind "E" gives the exact records and "N" merges exact and synonym records by pre. Any other
// kind, including "e", "EN" and "", gives nothing. Tags must match in full, so case and a trailing
// space matter.
TEST(Lookups, GetRefByKind) {
  Index idx({IndexEntry{"item", recs({2, 9}), {rec(4, 2)}}, IndexEntry{"name", recs({5}), {}},
             IndexEntry{"articolo", {}, recs({2, 9})}, IndexEntry{"empty", {}, {}}});
  struct Case {
    const char* tag;
    const char* kind;
    std::vector<std::int32_t> want;
  } cases[] = {
      {"item", "E", {2, 9}},     {"item", "N", {2, 4, 9}}, {"item", "e", {}},      {"item", "EN", {}},
      {"item", "", {}},          {"Item", "E", {}},        {"item ", "N", {}},     {"name", "N", {5}},
      {"articolo", "N", {2, 9}}, {"articolo", "E", {}},    {"empty", "N", {}},     {"nothere", "N", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pres(getRef(idx, c.tag, c.kind)), c.want) << c.tag << "/" << c.kind;
  // Merged records keep their fields: the synonym rec(4, 2) sits at index 1 with renCost 2.
  EXPECT_EQ(getRef(idx, "item", "N")[1].renCost, 2);
  EXPECT_TRUE(getRef(Index(), "item", "E").empty());
}

// The first pair with a matching number wins, so 3 gives "name", not "bidder". A missing number,
// or an empty mapping, throws FatalError with the same fixed report.
TEST(Lookups, GetMapName) {
  Mapping m({{3, "name"}, {2, "item"}, {3, "bidder"}});
  EXPECT_EQ(getMapName(m, 3), "name");
  EXPECT_EQ(getMapName(m, 2), "item");
  const char* msg = "./MyParser:(74,0)-(77,24): Non-exhaustive patterns in function getMapName";
  EXPECT_EQ(failureOf([&] { (void)getMapName(m, 4); }), msg);
  EXPECT_EQ(failureOf([&] { (void)getMapName(Mapping(), 1); }), msg);
  EXPECT_EQ(failureOf([&] { (void)getMapName(Mapping({{-7, "x"}}), -8); }), msg);
  EXPECT_EQ(getMapName(Mapping({{-7, "x"}, {100000, "y"}}), 100000), "y");

  // The overload with an equality function matches whole keys, so "2" does not match "12". As
  // above, the first match wins, giving "name" rather than "other".
  std::vector<std::pair<std::string, std::string>> q{{"12", "item"}, {"2", "name"}, {"2", "other"}};
  auto eq = [](const std::string& a, const std::string& b) { return a == b; };
  EXPECT_EQ(getMapName(eq, std::string("2"), q), "name");
  EXPECT_EQ(failureOf([&] { (void)getMapName(eq, std::string("3"), q); }), msg);
}

// equ and lt look only at pre: a and b differ in renCost and name, yet they are equal and neither
// is less than the other.
TEST(Lookups, EquAndLtCompareNumbersOnly) {
  NodePos a = rec(4, 0, "a"), b = rec(4, 2, "b"), c = rec(5);
  EXPECT_TRUE(equ(a, b));
  EXPECT_FALSE(lt(a, b));
  EXPECT_FALSE(lt(b, a));
  EXPECT_FALSE(equ(a, c));
  EXPECT_FALSE(equ(c, a));
  EXPECT_TRUE(lt(a, c));
  EXPECT_FALSE(lt(c, a));
}

// A new record goes after any records with an equal pre, so the new 5 lands behind the old 5 at
// index 2.
TEST(BuildingBlocks, InsertInOrderGoesAfterEqualNumbers) {
  std::vector<NodePos> l{rec(3, 0, "old"), rec(5, 0, "old")};
  insertInOrder(rec(5, 0, "new"), l);
  EXPECT_EQ(nameOf(l[2]), "new");
  insertInOrder(rec(4), l);
  insertInOrder(rec(1), l);
  insertInOrder(rec(9), l);
  EXPECT_EQ(pres(l), (std::vector<std::int32_t>{1, 3, 4, 5, 5, 9}));
}

// quickSort orders by pre and keeps only the first record for each number, so 5 "first" stays and
// 5 "second" is dropped.
TEST(BuildingBlocks, QuickSortKeepsFirstOfEachNumber) {
  std::vector<NodePos> l{rec(5, 0, "first"), rec(3), rec(5, 0, "second"), rec(1)};
  auto s = quickSort(l);
  EXPECT_EQ(pres(s), (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_EQ(nameOf(s[2]), "first");
  EXPECT_TRUE(quickSort({}).empty());
}

TEST(BuildingBlocks, DeleteBlancAndAllBlancs) {
  // Only '\n' and '\t' are removed; spaces and '\r' stay.
  EXPECT_EQ(deleteBlanc("one\ntwo\t three\r\n"), "onetwo three\r");
  EXPECT_EQ(deleteBlanc("\n\t\n"), "");
  EXPECT_EQ(deleteBlanc(""), "");
  // allBlancs accepts only space, tab and newline, and is true for the empty string; '\r' and the
  // two-byte no-break space do not count.
  EXPECT_TRUE(allBlancs(""));
  EXPECT_TRUE(allBlancs(" \t\n "));
  EXPECT_FALSE(allBlancs(" \r "));
  EXPECT_FALSE(allBlancs("\xC2\xA0"));  // no-break space
  EXPECT_FALSE(allBlancs("  x"));
}

}  // namespace

namespace {

using vorn::FatalError;

std::vector<std::string> keysOf(const Index& idx) {
  std::vector<std::string> k;
  for (const auto& e : idx.entries()) k.push_back(e.key);
  return k;
}

// Keys are kept in the order first filed, and each key's records are kept sorted by pre: "item"
// filed at 7, 3, 5 reads 3, 5, 7. Case and a trailing space make separate keys. Any kind other
// than "E" throws.
TEST(Recording, AddRefFilesUnderKeysInFirstFiledOrder) {
  Index idx;
  for (auto [key, pre] : std::vector<std::pair<const char*, std::int32_t>>{{"item", 7}, {"name", 1}, {"item", 3}, {"bidder", 2}, {"item", 5}, {"Item", 4}, {"item ", 6}})
    idx = addRef(idx, key, rec(pre), "E");
  EXPECT_EQ(keysOf(idx), (std::vector<std::string>{"item", "name", "bidder", "Item", "item "}));
  EXPECT_EQ(pres(idx.find("item")->exact), (std::vector<std::int32_t>{3, 5, 7}));
  EXPECT_TRUE(idx.find("item")->synonyms.empty());
  for (const char* kind : {"e", "N", "", "EN"})
    EXPECT_EQ(failureOf([&] { (void)addRef(Index(), "item", rec(1), kind); }),
              "./MyParser:(55,0)-(63,23): Non-exhaustive patterns in function addRef")
        << kind;
}

// A flag of 1 files the label under the element index and as a synonym record. A flag of 0 files
// it under the text index, unless it starts with "@". Labels with "@" go to the element index with
// the "@" stripped, whatever the flag.
TEST(Recording, UpdateStructuresByLabelAndFlag) {
  Recordings r;
  r = updateStructures(r, "@id", rec(3, 0, "@id"), 3, 7);   // flag not looked at
  r = updateStructures(r, "item", rec(2, 0, "item"), 2, 1);
  r = updateStructures(r, "pen", NodePos{4, 2, 4, 0, 0, xml::txTree("pen")}, 4, 0);
  r = updateStructures(r, "@name", NodePos{5, 2, 5, 0, 0, xml::txTree("@name")}, 5, 0);
  r = updateStructures(r, "articolo", rec(6, 0, "articolo"), 6, 1);
  EXPECT_EQ(keysOf(r.elementIndex), (std::vector<std::string>{"id", "item", "name", "articolo"}));
  EXPECT_EQ(keysOf(r.textIndex), (std::vector<std::string>{"pen"}));
  std::string m;
  for (const auto& [p, l] : r.mapping.pairs()) m += std::to_string(p) + l + " ";
  // The mapping holds the labels as given, with the newest pair first.
  EXPECT_EQ(m, "6articolo 5@name 4pen 2item 3@id ");
  // Records are grouped into classes by code. Here that gives "51", "9" and "12" in order, and
  // class "9" holds both item and articolo.
  const SynonymIndex syn = fileSynonyms(r.synonymRecords);
  ASSERT_EQ(syn.size(), 3u);
  EXPECT_EQ(syn[0].code, "51");
  EXPECT_EQ(syn[1].code, "9");
  ASSERT_EQ(syn[1].records.size(), 2u);
  EXPECT_EQ(syn[1].records[0].tag, "articolo");  // newest first
  EXPECT_EQ(syn[2].code, "12");
  // The same index, record by record.
  SynonymIndex one;
  // Folding addSyn over the records one at a time gives the same number of classes with the same
  // sizes as fileSynonyms.
  for (const auto& t : r.synonymRecords) one = addSyn(std::move(one), t.tag, t);
  ASSERT_EQ(one.size(), syn.size());
  for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i].records.size(), syn[i].records.size());

  // A flag of 2 is neither element nor text, so it fails with the case report.
  EXPECT_EQ(failureOf([&] { (void)updateStructures(r, "x", rec(9), 9, 2); }),
            "./MyParser:(177,8)-(197,55): Non-exhaustive patterns in case");
  // Recording needs no class code; filing does.
  Recordings bad = updateStructures(Recordings{}, "bogus", rec(1, 0, "bogus"), 1, 1);
  // A lone "@" strips to the empty key, which is filed after "bogus".
  bad = updateStructures(bad, "@", NodePos{2, 0, 2, 0, 0, xml::txTree("@")}, 2, 0);
  EXPECT_EQ(keysOf(bad.elementIndex), (std::vector<std::string>{"bogus", ""}));
  // Recording "bogus" succeeded above; filing fails because className has no class for it.
  EXPECT_EQ(failureOf([&] { (void)fileSynonyms(bad.synonymRecords); }),
            "./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className");
}

}  // namespace
