// Tests of the document event parser: prolog, event rules, where the
// sequence ends, lazy attribute values, on-demand scanning, large inputs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/FatalError.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::xml {
namespace {

// Both helpers collect every event into a list and show it.
std::string events(std::string_view doc) { return showList(collectEvents(parseDocument(doc))); }
std::string instance(std::string_view doc) { return showList(collectEvents(parseInstance(doc))); }

struct Case {
  std::string in;
  std::string out;
};

// A prolog that fails gives this single ErrorEvent in the collected list, with no exception.
const std::string kPrologError = R"([ErrorEvent "Error parsing prolog"])";

TEST(ParseDocument, Prolog) {
  // Whitespace in the prolog gives no events; a SYSTEM or PUBLIC keyword may lack its literals
  // except that PUBLIC needs at least one, while an internal subset, a lowercase keyword, a
  // missing name or an unknown keyword fails.
  const Case cases[] = {
      {"", "[]"},
      {" \n\t ", "[]"},
      {"<?xml version='1.0'?>\n<a>x</a>\n",
       R"([StartEvent "a" [],TextEvent "x",EndEvent "a",TextEvent "\n"])"},
      {"<!DOCTYPE a SYSTEM 'a.dtd'><a/>", R"([EmptyEvent "a" []])"},
      {"<!DOCTYPE a><a/>", R"([EmptyEvent "a" []])"},
      {"<!DOCTYPE a PUBLIC 'p' 's'><a/>", R"([EmptyEvent "a" []])"},
      {"<!DOCTYPE a PUBLIC 'p'><a/>", R"([EmptyEvent "a" []])"},
      {"<!DOCTYPE a SYSTEM><a/>", R"([EmptyEvent "a" []])"},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", kPrologError},
      {"<!DOCTYPE a PUBLIC><a/>", kPrologError},
      {"<!doctype a><a/>", kPrologError},
      {"<!DOCTYPE><a/>", kPrologError},
      {"<!DOCTYPE a FOO><a/>", kPrologError},
      {"<!ELEMENT a ANY><a/>", kPrologError},
      {"<?xml version='1.0'", kPrologError},
      {"  <?xml version='1.0'?>  <!DOCTYPE a PUBLIC 'x'>", "[]"},
      // A comment before the declaration: the declaration ends the sequence.
      {"<!-- c --> <!DOCTYPE a><a/>", R"([CommentEvent " c ",TextEvent " "])"},
      {"<!-- c --><!DOCTYPE a><a/>", R"([CommentEvent " c "])"},
      {"<?a?> <?b x?> <!DOCTYPE a><a/>", R"([PIEvent "b" "x",TextEvent " "])"},
      // A byte-order mark read as a character ends the prolog at once.
      {"\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE a><a/>",
       R"([TextEvent "\65279",PIEvent "xml" "version='1.0'"])"},
      // After a document type declaration: no whitespace events, comments and
      // instructions still give events, a stray word ends everything.
      {"<!DOCTYPE a>\n <!-- c --> <?p?> <a/> ", R"([CommentEvent " c ",PIEvent "p" "",EmptyEvent "a" [],TextEvent " "])"},
      {"<!DOCTYPE a>x<a/>", "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(events(c.in), c.out) << c.in;
}

TEST(ParseDocument, Events) {
  // Attribute values expand one level of references, so "&amp;lt;" gives "&lt;"; duplicates are
  // kept in order and unquoted values are accepted. Text breaks after leading whitespace and
  // around references, and a ">" at the start of content, an undefined reference, "--" inside a
  // comment or a stray construct ends the sequence without an error.
  const Case cases[] = {
      {"<a x='1 &lt; 2' y=z/>", R"([EmptyEvent "a" [("x","1 < 2"),("y","z")]])"},
      {"<a x='&amp;lt;'/>", R"([EmptyEvent "a" [("x","&lt;")]])"},
      {"<a x=\"&#65;&#X42;\"/>", R"([EmptyEvent "a" [("x","AB")]])"},
      {"<a x='1' x='2'/>", R"([EmptyEvent "a" [("x","1"),("x","2")]])"},
      {"<p/><a x>", R"([EmptyEvent "p" []])"},
      {"<a></b >", R"([StartEvent "a" [],EndEvent "b"])"},
      {"<br/>", R"([EmptyEvent "br" []])"},
      {"<a> x</a>", R"([StartEvent "a" [],TextEvent " ",TextEvent "x",EndEvent "a"])"},
      {"<a>x &amp; y</a>",
       R"([StartEvent "a" [],TextEvent "x ",GERefEvent "amp",TextEvent " ",TextEvent "y",EndEvent "a"])"},
      {"<a> x\n y </a>", R"([StartEvent "a" [],TextEvent " ",TextEvent "x\n y ",EndEvent "a"])"},
      {"<a>>x</a>", R"([StartEvent "a" []])"},
      {"<a>x></a>", R"([StartEvent "a" [],TextEvent "x>",EndEvent "a"])"},
      {"<a><?php echo 1 ?></a>", R"([StartEvent "a" [],PIEvent "php" "echo 1 ",EndEvent "a"])"},
      {"<a><? x?></a>", R"([StartEvent "a" [],PIEvent "" "x",EndEvent "a"])"},
      {"<a><!----></a>", R"([StartEvent "a" [],CommentEvent "",EndEvent "a"])"},
      {"<a><!-- x - y\nz --></a>", R"([StartEvent "a" [],CommentEvent " x - y\nz ",EndEvent "a"])"},
      {"<a><!-- x -- y --></a>", R"([StartEvent "a" []])"},
      {"<a><!-- x --y></a>", R"([StartEvent "a" []])"},
      {"<a><![CDATA[a<b]]></a>", R"([StartEvent "a" [],TextEvent "a",TextEvent "<b",EndEvent "a"])"},
      {"<a><![CDATA[]]></a>", R"([StartEvent "a" [],EndEvent "a"])"},
      {"<a>&#65;</a>", R"([StartEvent "a" [],TextEvent "A",EndEvent "a"])"},
      {"<a>AT&T</a>", R"([StartEvent "a" [],TextEvent "AT"])"},
      {"<a><]]></a>", R"([StartEvent "a" []])"},
      {"<a><![IGNORE[x]]></a>", R"([StartEvent "a" []])"},
      {"<a><!ENTITY x 'y'></a>", R"([StartEvent "a" []])"},
      // Constructs that break off after their first token.
      {"<a x=>", "[]"},
      {"<a x='1' !>", "[]"},
      {"<a x='1'", "[]"},
      {"<>", "[]"},
      {"</a b>", "[]"},
      {"</>", "[]"},
      {"<a><?p x", R"([StartEvent "a" []])"},
      {"<", "[]"},
      {"<a/ >", "[]"},
      // Nothing checks nesting.
      {"</a>x<b>", R"([EndEvent "a",TextEvent "x",StartEvent "b" []])"},
  };
  for (const auto& c : cases) EXPECT_EQ(events(c.in), c.out) << c.in;
}

TEST(ParseInstance, NoProlog) {
  // Without a prolog, a document type declaration ends the sequence at once, while leading space
  // and an XML declaration come as ordinary events.
  EXPECT_EQ(instance("<!DOCTYPE a><a/>"), "[]");
  EXPECT_EQ(instance(" <a/>"), R"([TextEvent " ",EmptyEvent "a" []])");
  EXPECT_EQ(instance("<?xml version='1.0'?><a/>"), R"([PIEvent "xml" "version='1.0'",EmptyEvent "a" []])");
  EXPECT_EQ(instance("<!DOCTYPE a [<!ELEMENT a ANY>]><a/>"), "[]");
}

TEST(ParseDocument, AttributeValuesExpandOnlyWhenRead) {
  const std::string doc = "<a x='ok' y='1&bad;2'/><b/>";
  // Collecting the events does not expand attribute values, so the undefined reference does not
  // fail here.
  auto evs = collectEvents(parseDocument(doc));
  ASSERT_EQ(evs.size(), 2u);
  const auto& atts = std::get<EmptyEvent>(evs[0]).attributes;
  ASSERT_EQ(atts.size(), 2u);
  EXPECT_EQ(atts[0].value(), "ok");
  EXPECT_EQ(atts[1].name, "y");
  // raw() holds the value exactly as it was written.
  EXPECT_EQ(atts[1].lazyValue.raw(), "1&bad;2");
  try {
    (void)atts[1].value();
    FAIL() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "entity bad not defined");
  }
  std::string partial;
  // appendValue has already written the expansion up to the failing reference when it throws, so
  // partial holds "1".
  EXPECT_THROW(atts[1].lazyValue.appendValue(partial), FatalError);
  EXPECT_EQ(partial, "1");
}

TEST(ParseDocument, ScansOnlyAsFarAsTheEventsTaken) {
  const std::string doc = "<a/><![CDATA[x<![y]]>";
  EventStream s = parseDocument(doc);
  // Each call to next() scans only as far as the next event, so the nested "<![" inside the CDATA
  // section is found only on the third call.
  auto first = s.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(show(*first), R"(EmptyEvent "a" [])");
  auto second = s.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(show(*second), R"(TextEvent "x")");
  try {
    s.next();
    FAIL() << "no failure";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text(), "Nested <![ in marked section");
  }
  // The sequence ending before the bad construct never reaches it.
  EXPECT_EQ(events("<a>>x<![CDATA[<![</a>"), R"([StartEvent "a" []])");
  // A bad character reference fails when its event is taken.
  EventStream c = parseDocument(std::string("<a>&#x41;</a>"));
  EXPECT_TRUE(c.next());
  // The first event is the start tag; the lowercase-x character reference fails only when its own
  // event is taken.
  EXPECT_THROW(c.next(), FatalError);
}

TEST(ParseDocument, OwnedTextAndRangeForm) {
  std::vector<std::string> names;
  // The document is a temporary string, so the loop relies on the stream owning its text.
  for (const XMLEvent& ev : parseDocument(std::string("<a><b/></a>")))
    if (auto* e = std::get_if<EmptyEvent>(&ev)) names.push_back(e->name);
  EXPECT_EQ(names, std::vector<std::string>{"b"});
}

TEST(ParseDocument, DeepAndWideDocumentsInConstantStack) {
  const int n = 100000;
  std::string deep;
  for (int i = 0; i < n; ++i) deep += "<a>";
  for (int i = 0; i < n; ++i) deep += "</a>";
  std::size_t starts = 0, ends = 0;
  EventStream s = parseDocument(deep);
  while (auto ev = s.next()) {
    starts += std::holds_alternative<StartEvent>(*ev);
    ends += std::holds_alternative<EndEvent>(*ev);
  }
  EXPECT_EQ(starts, static_cast<std::size_t>(n));
  EXPECT_EQ(ends, static_cast<std::size_t>(n));

  std::string wide = "<r>";
  for (int i = 0; i < n; ++i) wide += "<b x='1'/>";
  wide += "</r>";
  const auto evs = collectEvents(parseDocument(wide));
  // The events are the start of r, the n empty elements and the end of r.
  ASSERT_EQ(evs.size(), static_cast<std::size_t>(n) + 2);
  // evs[0] is the start of r, so evs[n] is the last b.
  EXPECT_EQ(show(evs[n]), R"(EmptyEvent "b" [("x","1")])");
}

TEST(ParseDocument, XMarkDocument) {
  // VORN_SHARED_DATA is a macro naming the data directory; the test is skipped when the file is
  // missing.
  const std::string path = std::string(VORN_SHARED_DATA) + "/xmark/auction_f0.001.xml";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "no " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string doc = ss.str();
  std::size_t starts = 0, ends = 0;
  for (const XMLEvent& ev : parseDocument(doc)) {
    if (auto* s = std::get_if<StartEvent>(&ev)) {
      ++starts;
      // Every attribute value in this file must expand to non-empty text.
      for (const auto& a : s->attributes) EXPECT_FALSE(a.value().empty());
    }
    ends += std::holds_alternative<EndEvent>(ev);
    EXPECT_FALSE(std::holds_alternative<ErrorEvent>(ev));
  }
  EXPECT_GT(starts, 100u);
  // More than 100 start tags, each matched by an end tag and with no ErrorEvent, means the whole
  // file was read.
  EXPECT_EQ(starts, ends);
}

}  // namespace
}  // namespace vorn::xml
