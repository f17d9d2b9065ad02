// Tests of the tag class table and the synonym lists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <set>

#include "index/ClassTable.hpp"
#include "platform/FatalError.hpp"

using namespace vorn::index;

namespace {

// Runs className on `label` and returns the report of the FatalError it throws, so a test can
// compare the exact text. A label that className accepts returns "no failure", which never equals
// the expected report, so an accepted label makes the comparison fail.
std::string failureOf(std::string_view label) {
  try {
    (void)className(label);
  } catch (const vorn::FatalError& e) {
    return e.report();
  }
  return "no failure";
}

// Each case pairs a label with its class code as a decimal string. Both labels of a two-label
// class must give one code (europe and europa give "6", price and prezzo give "72"). Near names
// must give different codes: mail is 21 but mailbox is 20, and watch is 34 but watches is 33.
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
  // The label is streamed after the check so that a mismatch names the case that failed.
  for (const auto& [label, code] : cases) EXPECT_EQ(className(label), code) << label;
}

TEST(ClassTable, VocabularyShape) {
  const auto& v = vocabulary();
  // ASSERT stops the test here, because the indexed reads below (v[57], back) need exactly this
  // size.
  ASSERT_EQ(v.size(), 114u);
  // The vocabulary is in character-code order, so "0000" ('0' is 48) comes before "?xml" ('?' is
  // 63) and "Empty Result" ('E' is 69), and all three come before the lowercase labels.
  EXPECT_EQ(v.front(), "0000");
  EXPECT_EQ(v[1], "?xml");
  EXPECT_EQ(v[2], "Empty Result");
  EXPECT_EQ(v[57], "item");
  EXPECT_EQ(v.back(), "zipcode");
  // Counts the labels of each class, keyed by the code string that className gives.
  std::map<std::string, int> perClass;
  for (const auto& l : v) ++perClass[className(l)];
  EXPECT_EQ(perClass.size(), 84u);
  int pairs = 0;
  // Looks up every code from 1 to 84 as a decimal string, so a missing class or a code written
  // another way leaves a gap that fails here. Because 84 classes hold 114 labels and none holds
  // more than two, 114 − 84 = 30 classes must hold two labels.
  for (int n = 1; n <= 84; ++n) {
    const auto it = perClass.find(std::to_string(n));
    ASSERT_NE(it, perClass.end()) << n;
    ASSERT_LE(it->second, 2);
    pairs += it->second == 2;
  }
  EXPECT_EQ(pairs, 30);
}

// className matches exactly and is case-sensitive. A changed case, an added or removed blank, the
// empty label, an '@' prefix, or a label one letter longer or shorter all fail. They all give the
// same report, which does not name the label.
TEST(ClassTable, LabelsOutsideTheVocabularyFail) {
  for (const char* bad : {"Site", "SITE", "site ", " site", "", "@id", "zipcodes", "zipcod", "Zipcode"})
    EXPECT_EQ(failureOf(bad), "./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className")
        << '"' << bad << '"';
}

// classOfSyn returns a label's class as a list: the label itself with cost 0 first, then its
// synonym with cost 2. A label of a one-label class gives only itself. Unlike className, a label
// outside the vocabulary gives an empty list and does not fail.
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
    // The template argument sets the type of the cost in each pair, so the expected pair below is
    // built with long long.
    const auto syn = classOfSyn<long long>(l);
    ASSERT_FALSE(syn.empty());
    EXPECT_EQ(syn[0], (std::pair<std::string, long long>{l, 0}));
    if (syn.size() == 2) {
      ++twoLabel;
      EXPECT_EQ(syn[1].second, 2);
      EXPECT_EQ(className(syn[1].first), className(l));
      // Takes the synonym's own list and reads its second entry, which must name `l` again; this
      // holds the pair together in both directions.
      EXPECT_EQ(classOfSyn(syn[1].first)[1].first, l);
    }
  }
  // The 30 two-label classes are each met once from each of their labels, which gives 60.
  EXPECT_EQ(twoLabel, 60);
}

// The whole vocabulary, class by class, written out here apart from the
// table in the code, so that one wrong code, label or pair shows.
struct ClassRow {
  // Class code as a number; the tests compare its decimal string with className's result.
  int code;
  // Either label of a two-label class may stand first: every check below is made from both sides.
  const char* first;
  const char* second;  // the synonym, or nullptr for a class of one label
};
// Rows are in code order from 1 to 84, one per class, so a label written in the wrong row or left
// out fails a check.
constexpr ClassRow kVocabulary[] = {
    {1, "site", "sito"},
    {2, "regioni", "regions"},
    {3, "africa", nullptr},
    {4, "asia", nullptr},
    {5, "australia", nullptr},
    {6, "europa", "europe"},
    {7, "samerica", nullptr},
    {8, "namerica", nullptr},
    {9, "articolo", "item"},
    {10, "location", "locazione"},
    {11, "quantita", "quantity"},
    {12, "name", "nome"},
    {13, "pagamento", "payment"},
    {14, "description", "descrizione"},
    {15, "parlist", nullptr},
    {16, "listitem", nullptr},
    {17, "testo", "text"},
    {18, "shipping", nullptr},
    {19, "incategory", nullptr},
    {20, "mailbox", nullptr},
    {21, "mail", nullptr},
    {22, "from", nullptr},
    {23, "to", nullptr},
    {24, "date", nullptr},
    {25, "categories", nullptr},
    {26, "category", nullptr},
    {27, "catgraph", nullptr},
    {28, "edge", nullptr},
    {29, "people", "persone"},
    {30, "person", "persona"},
    {31, "emailaddress", "indirizzo_email"},
    {32, "creditcard", nullptr},
    {33, "watches", nullptr},
    {34, "watch", nullptr},
    {35, "address", nullptr},
    {36, "street", nullptr},
    {37, "city", nullptr},
    {38, "country", nullptr},
    {39, "zipcode", nullptr},
    {40, "profile", "profilo"},
    {41, "interest", nullptr},
    {42, "business", nullptr},
    {43, "age", nullptr},
    {44, "province", nullptr},
    {45, "homepage", nullptr},
    {46, "phone", nullptr},
    {47, "education", nullptr},
    {48, "gender", nullptr},
    {49, "aste_aperte", "open_auctions"},
    {50, "asta_aperta", "open_auction"},
    {51, "codice", "id"},
    {52, "initial", "prezzo_base"},
    {53, "reserve", nullptr},
    {54, "bidder", "offerente"},
    {55, "time", nullptr},
    {56, "personref", "riferimento_persona"},
    {57, "increase", "incremento"},
    {58, "current", "prezzo_corrente"},
    {59, "privacy", nullptr},
    {60, "itemref", "riferimento_articolo"},
    {61, "seller", "venditore"},
    {62, "annotation", "annotazione"},
    {63, "author", nullptr},
    {64, "happiness", nullptr},
    {65, "type", nullptr},
    {66, "interval", nullptr},
    {67, "start", nullptr},
    {68, "end", nullptr},
    {69, "aste_chiuse", "closed_auctions"},
    {70, "asta_chiusa", "closed_auction"},
    {71, "acquirente", "buyer"},
    {72, "prezzo", "price"},
    {73, "emph", nullptr},
    {74, "keyword", nullptr},
    {75, "bold", nullptr},
    {76, "?xml", nullptr},
    {77, "version", nullptr},
    {78, "standalone", nullptr},
    {79, "disponibilita", "income"},
    {80, "status", nullptr},
    {81, "amount", nullptr},
    {82, "featured", nullptr},
    {83, "0000", nullptr},
    {84, "Empty Result", nullptr},
};

TEST(ClassTable, EveryLabelItsClassAndItsSynonym) {
  std::set<std::string> labels;
  int pairs = 0;
  for (const ClassRow& row : kVocabulary) {
    // className gives codes as strings, so "1", not 1.
    const std::string code = std::to_string(row.code);
    using L = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(className(row.first), code) << row.first;
    labels.insert(row.first);
    if (row.second == nullptr) {
      // For a one-label class, otherLabelOfClass gives nullptr and classOfSyn gives a one-entry
      // list.
      EXPECT_EQ(otherLabelOfClass(row.first), nullptr) << row.first;
      EXPECT_EQ(classOfSyn(row.first), (L{{row.first, 0}})) << row.first;
      continue;
    }
    ++pairs;
    labels.insert(row.second);
    EXPECT_EQ(className(row.second), code) << row.second;
    // The lists are mirror images: each label comes first at cost 0, and the other label follows
    // at cost 2.
    EXPECT_EQ(classOfSyn(row.first), (L{{row.first, 0}, {row.second, 2}})) << row.first;
    EXPECT_EQ(classOfSyn(row.second), (L{{row.second, 0}, {row.first, 2}})) << row.second;
  }
  EXPECT_EQ(pairs, 30);
  // 114 distinct labels from 84 rows plus 30 synonyms means no label appears twice. The std::set
  // then yields them in byte order, which must equal vocabulary() exactly.
  EXPECT_EQ(labels.size(), 114U);
  // The vocabulary holds exactly these labels, in character-code order.
  EXPECT_EQ(vocabulary(), std::vector<std::string>(labels.begin(), labels.end()));
}

}  // namespace
