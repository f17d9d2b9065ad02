// Tests of the document tag list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "pattern/TagList.hpp"
#include "platform/FatalError.hpp"

namespace vorn::pattern {
namespace {

using L = std::vector<std::string>;

L tags(std::string_view text) { return extractTagsFromText("doc.xml", text); }

// The message of the FatalError that `f` raises, or "" when it raises none.
template <class F>
std::string fatalOf(F f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.report();
  }
  return "";
}

TEST(ExtractTags, Table) {
  const std::pair<std::string, L> cases[] = {
      {"<a x=\"1\"><b/>text<b y=\"2\"/></a>", {"a", "b", "x", "y"}},
      {"<item item=\"1\"><item/></item>", {"item"}},
      {"<r><item/><Item/></r>", {"Item", "item", "r"}},
      {"<r><bidder/><bid/><Item/><item/></r>", {"Item", "bid", "bidder", "item", "r"}},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE site SYSTEM \"auction.dtd\">\n<site/>", {"site"}},
      {"<r a=\"name\">person</r>", {"a", "r"}},
      {"", {}},
      {"just text", {}},
      {"<a><b>t</b></a><c x><d/>", {"a", "b"}},
      {"<z/><\xC3\xA9/><\xC4\x80/><Z/><_/><0a/>", {"0a", "Z", "_", "z", "\xC3\xA9", "\xC4\x80"}},
      {"<r a=\"&undefined;\" b='&lt;'/>", {"a", "b", "r"}},
      {"<r><![CDATA[<x/>]]>&#60;y/&#62;</r>", {"r"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tags(text), expected) << text;
}

TEST(ExtractTags, RefusesDocumentsTheSystemDoesNotSupport) {
  const std::pair<std::string, std::string> cases[] = {
      {"<r><!-- note --><a/></r>", "doc.xml: not a supported document (comment)"},
      {"<r><?pi data?></r>", "doc.xml: not a supported document (processing instruction)"},
      {"<r>&name;</r>", "doc.xml: not a supported document (entity reference)"},
      {"<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", "doc.xml: not a supported document (Error parsing prolog)"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(fatalOf([&] { tags(text); }), message) << text;
  // The prolog may hold one processing instruction.
  EXPECT_EQ(tags("<?xml version=\"1.0\"?><r/>"), L{"r"});
}

// Read as a run reads a document: the window must not refuse what a run
// answers, nor offer the tags of what a run refuses.
TEST(ExtractTags, TakesByteOrderMarksAsARunDoes) {
  EXPECT_EQ(tags("\xEF\xBB\xBF<a x=\"1\"><b/></a>"), (L{"a", "b", "x"}));
  EXPECT_EQ(tags("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<site/>"), L{"site"});
  // UTF-16 and UTF-32 marks, as the UTF-8 reading of the file gives them.
  for (std::string_view text : {std::string_view("\xC3\xBF\xC3\xBE<\0a\0/\0>\0", 14),
                                std::string_view("\xC3\xBE\xC3\xBF\0<\0a\0/\0>", 14),
                                std::string_view("\0\0\xC3\xBE\xC3\xBF\0\0\0<", 12)})
    EXPECT_EQ(fatalOf([&] { tags(text); }), "doc.xml: UTF-16 documents are not supported");
}

TEST(ExtractTags, ReadsTheFile) {
  const std::string auction = std::string(VORN_TEST_DATA) + "/../../examples/auction.xml";
  const L expected{"address",  "asia",     "city",     "country",      "current",       "description", "emailaddress",
                   "europe",   "id",       "initial",  "item",         "itemref",       "listitem",    "location",
                   "name",     "open_auction", "open_auctions", "parlist", "payment",   "people",      "person",
                   "phone",    "quantity", "regions",  "seller",       "site",          "street",      "text"};
  EXPECT_EQ(extractTags(auction), expected);
  EXPECT_EQ(expected.size(), 28u);

  const std::string missing = std::string(VORN_TEST_DATA) + "/no-such-dir/missing.xml";
  EXPECT_EQ(fatalOf([&] { extractTags(missing); }),
            "cannot read '" + missing + "': No such file or directory");

  // A path with the characters a file dialog may give.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vorn tags-" + std::to_string(getpid()) + ", 1");
  std::filesystem::create_directories(dir);
  const std::filesystem::path doc = dir / "my-doc, (2).xml";
  std::ofstream(doc, std::ios::binary) << "<r>\r\n<!-- c --></r>";
  EXPECT_EQ(fatalOf([&] { extractTags(doc.string()); }), doc.string() + ": not a supported document (comment)");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorn::pattern
