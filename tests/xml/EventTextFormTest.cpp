// Tests of the event text form and its reader.
#include <gtest/gtest.h>

#include "xml/XMLParse.hpp"

namespace vorn::xml {
namespace {

std::vector<XMLEvent> samples() {
  // The samples cover every event kind, an empty attribute value and text with a quote, a
  // backslash, a newline, control bytes and non-ASCII bytes to exercise escaping. The separate "1"
  // literal keeps the hex escape before it from taking the 1 as another digit.
  return {StartEvent{"a", {EventAttribute{"k", AttValue::plain("v")}}},
          EmptyEvent{"br", {}},
          EndEvent{"a"},
          TextEvent{"q\"b\\s\n\x01\x0EH\xC3\xA9" "1"},
          PIEvent{"t", "d"},
          GERefEvent{"amp"},
          CommentEvent{""},
          ErrorEvent{"Error parsing prolog"},
          StartEvent{"x", {EventAttribute{"a", AttValue::plain("1")}, EventAttribute{"b", AttValue::plain("")}}}};
}

TEST(EventTextForm, Shows) {
  EXPECT_EQ(show(samples()[0]), R"(StartEvent "a" [("k","v")])");
  std::string out;
  // At precedence 11, an event with arguments is shown in parentheses.
  showsPrec(out, 11, samples()[0]);
  EXPECT_EQ(out, R"((StartEvent "a" [("k","v")]))");
  EXPECT_EQ(show(samples()[1]), R"(EmptyEvent "br" [])");
  // List items are separated by commas without spaces.
  EXPECT_EQ(showList({TextEvent{"x"}, EndEvent{"a"}}), R"([TextEvent "x",EndEvent "a"])");
  EXPECT_EQ(showList(std::vector<XMLEvent>{}), "[]");
  EXPECT_EQ(show(UNPARSED{"abc"}), R"(UNPARSED "abc")");
  out.clear();
  showsPrec(out, 11, UNPARSED{"abc"});
  EXPECT_EQ(out, R"((UNPARSED "abc"))");
}

TEST(EventTextForm, ReadsBackEveryEvent) {
  for (const auto& ev : samples()) {
    const std::string text = show(ev);
    // Reading the shown text gives back the same event and leaves nothing unread. At precedence 11
    // the bare constructor form is rejected, and only a parenthesized form is accepted, even with
    // extra nesting and spaces.
    const auto r = readsPrecEvent(0, text);
    ASSERT_EQ(r.size(), 1u) << text;
    EXPECT_EQ(show(r[0].first), text);
    EXPECT_TRUE(r[0].second.empty());
    EXPECT_TRUE(readsPrecEvent(11, text).empty()) << text;
    EXPECT_EQ(readsPrecEvent(11, "(" + text + ")").size(), 1u) << text;
    EXPECT_EQ(readsPrecEvent(11, " ( (" + text + ") ) ").size(), 1u) << text;
  }
}

TEST(EventTextForm, ReaderEdges) {
  // The reader returns the unread rest with its leading space kept. No space is needed before the
  // string, and each argument may be parenthesized.
  auto r = readsPrecEvent(0, R"(TextEvent "x" , rest)");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].second, " , rest");
  EXPECT_EQ(readsPrecEvent(0, R"(StartEvent"a"[])").size(), 1u);
  EXPECT_EQ(readsPrecEvent(0, R"(StartEvent ("a") ([(("k"),"v")]))").size(), 1u);
  // Constructor names must match exactly and in full, all arguments must be present, and
  // parentheses must balance.
  for (const char* bad : {R"(textEvent "x")", R"(TEXTEVENT "x")", R"(TextEvents "x")", "TextEvent", R"(TextEvent x)",
                          R"(PIEvent "t")", R"((TextEvent "x")"})
    EXPECT_TRUE(readsPrecEvent(0, bad).empty()) << bad;
  const auto all = samples();
  // A list round-trips too. Surrounding spaces and outer parentheses are accepted, but a trailing
  // comma is rejected.
  const auto lists = readEventList(showList(all));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(showList(lists[0].first), showList(all));
  const auto none = readEventList(" [ ] ");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].first.empty());
  EXPECT_EQ(readEventList("([EndEvent \"a\"])").size(), 1u);
  EXPECT_TRUE(readEventList("[EndEvent \"a\",]").empty());
}

}  // namespace
}  // namespace vorn::xml
