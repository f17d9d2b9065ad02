// The index of real auction documents: the Italian document and the English
// one give the same synonym lookups for each pair of the vocabulary.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "index/MyParser.hpp"
#include "platform/File.hpp"

using namespace vorn::index;

namespace {

std::string xmark(const char* name) { return std::string(VORN_SHARED_DATA) + "/xmark/" + name; }

std::vector<std::array<std::int32_t, 4>> shape(const std::vector<NodePos>& v) {
  std::vector<std::array<std::int32_t, 4>> out;
  for (const auto& r : v) out.push_back({r.pre, r.level, r.last, r.renCost});
  return out;
}

TEST(XMarkIndex, ItalianAndEnglishDocumentsGiveTheSameSynonymLookups) {
  const std::string en = xmark("auction_f0.01.xml"), it = xmark("asta_f0.01.xml");
  if (!std::filesystem::exists(en) || !std::filesystem::exists(it)) GTEST_SKIP() << "XMark documents absent";
  const ParsedText english = parseText(vorn::platform::readTextFile(en));
  const ParsedText italian = parseText(vorn::platform::readTextFile(it));
  int pairs = 0;
  for (const auto& label : vocabulary()) {
    const std::string* other = otherLabelOfClass(label);
    if (!other) continue;
    ++pairs;
    // The label in one document is its partner in the other, found with
    // synonyms either way round.
    const auto a = getRef(english.elementIndex, label, "N");
    const auto b = getRef(italian.elementIndex, *other, "N");
    EXPECT_EQ(shape(a), shape(b)) << label << " / " << *other;
  }
  EXPECT_EQ(pairs, 60);
  // Each document holds one language only: a name of the other language has
  // no entry and gives nothing, even with synonyms.
  const auto items = getRef(english.elementIndex, "item", "N");
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().renCost, 0);
  EXPECT_TRUE(getRef(english.elementIndex, "articolo", "N").empty());
  EXPECT_TRUE(getRef(italian.elementIndex, "item", "N").empty());
  EXPECT_EQ(shape(getRef(italian.elementIndex, "articolo", "E")), shape(items));
  // The data trees number the same nodes.
  const auto& enTree = english.dataTree->get();
  const auto& itTree = italian.dataTree->get();
  EXPECT_EQ(std::get<vorn::xml::ELNode>(enTree.label()).name, "site^1");
  EXPECT_EQ(std::get<vorn::xml::ELNode>(itTree.label()).name, "sito^1");
  EXPECT_EQ(enTree.children().size(), itTree.children().size());
  // Texts agree as well.
  EXPECT_EQ(english.textIndex.entries().size(), italian.textIndex.entries().size());
}

}  // namespace
