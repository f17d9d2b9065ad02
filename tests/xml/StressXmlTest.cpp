// Hostile sizes through the event parser: a ten-megabyte attribute value,
// plain and full of references, and long runs of text and markup.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "xml/XMLParse.hpp"

namespace vorn::xml {
namespace {

TEST(StressXml, TenMegabyteAttributeValues) {
  const std::size_t size = 10 * 1024 * 1024;
  std::string refs;
  refs.reserve(size);
  while (refs.size() + 5 <= size) refs += "&lt;";
  const struct {
    std::string raw;
    std::size_t expandedSize;
    char first;
  } cases[] = {{std::string(size, 'v'), size, 'v'}, {refs, refs.size() / 4, '<'}};
  for (const auto& c : cases) {
    const std::string doc = "<site id=\"" + c.raw + "\"/>";
    EventStream s = parseDocument(doc);
    std::optional<XMLEvent> ev = s.next();
    ASSERT_TRUE(ev.has_value());
    // A self-closing tag with one attribute must come back as a single EmptyEvent, with nothing
    // after it.
    const auto* e = std::get_if<EmptyEvent>(&*ev);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->attributes.size(), 1u);
    // value() expands the references here, over the full raw string.
    const std::string v = e->attributes[0].value();
    EXPECT_EQ(v.size(), c.expandedSize);
    EXPECT_EQ(v.front(), c.first);
    EXPECT_FALSE(s.next().has_value());
  }
}

TEST(StressXml, MillionSiblingsAndLongText) {
  const int n = 1000000;
  std::string doc = "<r>";
  for (int i = 0; i < n; ++i) doc += "<b/>";
  doc += std::string(5 * 1024 * 1024, 't');
  doc += "</r>";
  std::size_t empties = 0, textBytes = 0;
  EventStream s = parseDocument(doc);
  while (auto ev = s.next()) {
    // Adding the bool counts each EmptyEvent as 1.
    empties += std::holds_alternative<EmptyEvent>(*ev);
    if (auto* t = std::get_if<TextEvent>(&*ev)) textBytes += t->text.size();
  }
  EXPECT_EQ(empties, static_cast<std::size_t>(n));
  // Text can be split over several TextEvents, so only the total of their sizes is checked.
  EXPECT_EQ(textBytes, 5u * 1024 * 1024);
}

}  // namespace
}  // namespace vorn::xml
