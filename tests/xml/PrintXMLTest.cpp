// Tests of the XML writer: escaping, events, trees, standard output.
#include <gtest/gtest.h>

#include "platform/FatalError.hpp"
#include "xml/PrintXML.hpp"
#include "xml/TreeBuild.hpp"

namespace vorn::xml {
namespace {

TEST(PrintXML, Escaping) {
  // escapeText escapes <, & and > but leaves both quote marks alone, and appends its second
  // argument after the escaped first without escaping it.
  EXPECT_EQ(escapeText("a<b&c>d\"e'f", "|tail"), "a&lt;b&amp;c&gt;d\"e'f|tail");
  // Attribute values also escape both quote marks, because showAttributes writes them inside
  // double quotes.
  EXPECT_EQ(escapeAttValue("a<b&c>d\"e'f"), "a&lt;b&amp;c&gt;d&quot;e&apos;f");
  EXPECT_EQ(showAttributes(Attributes{}), "");
  // Each attribute is written with a leading space and its value escaped, so an empty list gives
  // the empty string.
  EXPECT_EQ(showAttributes(Attributes{{"k", "v"}, {"q", "\"'"}}), " k=\"v\" q=\"&quot;&apos;\"");
}

TEST(PrintXML, Events) {
  const struct {
    XMLEvent in;
    std::string out;
  } cases[] = {
      {StartEvent{"a", {}}, "<a>"},
      {StartEvent{"a", {EventAttribute{"k", AttValue::literal("1 &lt; 2")}}}, "<a k=\"1 &lt; 2\">"},
      {EmptyEvent{"br", {}}, "<br/>"},
      {EndEvent{"a"}, "</a\n>"},
      {TextEvent{"<&>\"'"}, "&lt;&amp;&gt;\"'"},
      {PIEvent{"p", ""}, "<?p?>"},
      {PIEvent{"p", "d x"}, "<?p d x?>"},
      {GERefEvent{"amp"}, "&amp;"},
      {CommentEvent{" <&> "}, "<!-- <&> -->"},
      {StartEvent{"a<&", {EventAttribute{"n&", AttValue::plain("v")}}}, "<a<& n&=\"v\">"},
  };
  // These cases show that end tags put a newline before the closing bracket, that element and
  // attribute names are written without escaping, and that a literal attribute value is written as
  // given, so its "&lt;" is not escaped a second time.
  for (const auto& c : cases) EXPECT_EQ(showEvent(c.in), c.out) << show(c.in);
  EXPECT_EQ(showEvents({}), "");
  EXPECT_EQ(showEvents({TextEvent{"x"}, EndEvent{"a"}}), "x</a\n>");
  try {
    // showEvents rethrows an ErrorEvent as a FatalError carrying its message, so the text written
    // before it is never returned.
    showEvents({TextEvent{"x"}, ErrorEvent{"boom"}});
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "boom");
  }
}

TEST(PrintXML, Trees) {
  // A root with no children prints nothing.
  EXPECT_EQ(showXML(Tree(RTNode{}, {})), "");
  const Tree one(RTNode{}, {Tree(ELNode{"a", {{"k", "v"}}})});
  // showXML writes a childless element as an empty-element tag, while printXML below writes the
  // same tree as a start and end tag pair.
  EXPECT_EQ(showXML(one), "<a k=\"v\"/>");
  // A root nested inside an element adds only its children.
  EXPECT_EQ(showXML(Tree(ELNode{"e", {}}, {Tree(RTNode{}, {})})), "<e></e\n>");
  EXPECT_EQ(showXML(Tree(ELNode{"e", {}}, {Tree(RTNode{}, {txTree("x")})})), "<e>x</e\n>");
  EXPECT_EQ(showXML(parseXML("<r><!--c--><?p?><?q d?>&e;<t>a&lt;b</t></r>")),
            "<r><!--c--><?p?><?q d?>&e;<t>a&lt;b</t\n></r\n>");
  // A text node prints only its own text and ignores its children.
  EXPECT_EQ(showXML(Tree(TXNode{"t"}, {txTree("hidden")})), "t");
  testing::internal::CaptureStdout();
  printXML(one);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "<a k=\"v\"></a\n>");
}

TEST(PrintXML, PrintEventsWritesWhatCameBeforeAnError) {
  testing::internal::CaptureStdout();
  // printEvents writes each event as it goes, so the output before the ErrorEvent is already on
  // stdout when it throws, and the trailing "c" never appears.
  EXPECT_THROW(printEvents({TextEvent{"a"}, EmptyEvent{"b", {}}, ErrorEvent{"m"}, TextEvent{"c"}}), FatalError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a<b/>");
}

TEST(PrintXML, DeepTreeWithoutRecursion) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  const std::string out = showXML(parseXML(deep + "x"));
  // The 100000 unclosed elements are each closed, so the size is 3 bytes per "<a>", 1 byte for "x"
  // and 5 bytes per "</a\n>" end tag: 800001 in all.
  EXPECT_EQ(out.size(), 100000u * 3 + 1 + 100000u * 5);
}

}  // namespace
}  // namespace vorn::xml
