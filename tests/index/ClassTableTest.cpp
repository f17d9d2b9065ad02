// Tests of the tag class table and the synonym lists.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "index/ClassTable.hpp"
#include "platform/FatalError.hpp"

using namespace vorn::index;

namespace {

std::string failureOf(std::string_view label) {
  try {
    (void)className(label);
  } catch (const vorn::FatalError& e) {
    return e.report();
  }
  return "no failure";
}

TEST(ClassTable, CodesOfLabels) {
  const std::pair<const char*, const char*> cases[] = {
      {"0000", "83"},        {"?xml", "76"},          {"Empty Result", "84"},
      {"europe", "6"},       {"europa", "6"},         {"id", "51"},
      {"codice", "51"},      {"buyer", "71"},         {"acquirente", "71"},
      {"mail", "21"},        {"mailbox", "20"},       {"watch", "34"},
      {"watches", "33"},     {"open_auction", "50"},  {"open_auctions", "49"},
      {"prezzo", "72"},      {"price", "72"},         {"prezzo_base", "52"},
      {"prezzo_corrente", "58"}, {"zipcode", "39"},   {"item", "9"},
      {"itemref", "60"},     {"riferimento_articolo", "60"}, {"name", "12"},
      {"namerica", "8"},     {"person", "30"},        {"persona", "30"},
      {"people", "29"},      {"persone", "29"},       {"personref", "56"},
      {"site", "1"},         {"sito", "1"},           {"regions", "2"},
      {"regioni", "2"},      {"text", "17"},          {"testo", "17"},
  };
  for (const auto& [label, code] : cases) EXPECT_EQ(className(label), code) << label;
}

TEST(ClassTable, VocabularyShape) {
  const auto& v = vocabulary();
  ASSERT_EQ(v.size(), 114u);
  EXPECT_EQ(v.front(), "0000");
  EXPECT_EQ(v[1], "?xml");
  EXPECT_EQ(v[2], "Empty Result");
  EXPECT_EQ(v[57], "item");
  EXPECT_EQ(v.back(), "zipcode");
  std::map<std::string, int> perClass;
  for (const auto& l : v) ++perClass[className(l)];
  EXPECT_EQ(perClass.size(), 84u);
  int pairs = 0;
  for (int n = 1; n <= 84; ++n) {
    const auto it = perClass.find(std::to_string(n));
    ASSERT_NE(it, perClass.end()) << n;
    ASSERT_LE(it->second, 2);
    pairs += it->second == 2;
  }
  EXPECT_EQ(pairs, 30);
}

TEST(ClassTable, LabelsOutsideTheVocabularyFail) {
  for (const char* bad : {"Site", "SITE", "site ", " site", "", "@id", "zipcodes", "zipcod", "Zipcode"})
    EXPECT_EQ(failureOf(bad), "./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className")
        << '"' << bad << '"';
}

TEST(ClassTable, SynonymLists) {
  using L = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(classOfSyn("item"), (L{{"item", 0}, {"articolo", 2}}));
  EXPECT_EQ(classOfSyn("articolo"), (L{{"articolo", 0}, {"item", 2}}));
  EXPECT_EQ(classOfSyn("address"), (L{{"address", 0}}));
  EXPECT_EQ(classOfSyn("Empty Result"), (L{{"Empty Result", 0}}));
  for (const char* none : {"item ", "Item", "ite", "", "@item"}) EXPECT_TRUE(classOfSyn(none).empty()) << none;
  // Every two-label class names the other label in both directions.
  int twoLabel = 0;
  for (const auto& l : vocabulary()) {
    const auto syn = classOfSyn<long long>(l);
    ASSERT_FALSE(syn.empty());
    EXPECT_EQ(syn[0], (std::pair<std::string, long long>{l, 0}));
    if (syn.size() == 2) {
      ++twoLabel;
      EXPECT_EQ(syn[1].second, 2);
      EXPECT_EQ(className(syn[1].first), className(l));
      EXPECT_EQ(classOfSyn(syn[1].first)[1].first, l);
    }
  }
  EXPECT_EQ(twoLabel, 60);
}

}  // namespace
