// Tests of parseText: numbering, recording orders, synonym merge, and the
// moments at which a document's failures fire.
#include <gtest/gtest.h>

#include "index/MyParser.hpp"

using namespace vorn::index;
namespace xml = vorn::xml;

namespace {

// Writes a record as (pre,level,last,renCost,cost,node), so a whole record list compares as one
// string and a mismatch shows every field.
std::string rec(const NodePos& r) {
  return "(" + std::to_string(r.pre) + "," + std::to_string(r.level) + "," + std::to_string(r.last) + "," +
         std::to_string(r.renCost) + "," + std::to_string(r.cost) + "," + xml::show(r.node) + ")";
}
std::string recs(const std::vector<NodePos>& v) {
  std::string s;
  for (const auto& r : v) s += rec(r);
  return s;
}
// Keys come in the index's entry order, which the tests use to check the order in which entries
// were recorded.
std::vector<std::string> keys(const Index& idx) {
  std::vector<std::string> k;
  for (const auto& e : idx.entries()) k.push_back(e.key);
  return k;
}
// Mapping pairs of pre number and node name, in the mapping's stored order; this is not pre order,
// since attributes follow an element's children.
std::string mapping(const Mapping& m) {
  std::string s;
  for (const auto& [p, l] : m.pairs()) s += "(" + std::to_string(p) + "," + l + ")";
  return s;
}
// Shows the first tree with each label suffixed by "^pre". get() throws when the walk failed
// inside that tree.
std::string tree(const ParsedText& p) { return xml::show(p.dataTree->get()); }
std::vector<std::int32_t> pres(const std::vector<NodePos>& v) {
  std::vector<std::int32_t> out;
  for (const auto& r : v) out.push_back(r.pre);
  return out;
}

// Same as the class-table helper, but for any callable: it returns the FatalError report, or "no
// failure".
template <class F>
std::string failureOf(F&& f) {
  try {
    f();
  } catch (const vorn::FatalError& e) {
    return e.report();
  }
  return "no failure";
}

// The walk failure and the class-table failure are compared as whole report strings.
const char* kWalkFailure = "./MyParser:(148,50)-(168,176): Non-exhaustive patterns in case";
const char* kClassFailure = "./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className";

// Pre numbers run through children before attributes: name is 4 and pen is 5, @id is 2 and i1 is
// 3. Level grows by 2 per depth: item is at 0, @id and name at 2, texts at 4. `last` is the
// highest pre in a record's subtree (item 5, @id 3). Entries are recorded as nodes close: id, then
// name, then item. The attribute key drops '@', but the mapping keeps it.
TEST(ParseText, NumbersLevelsAndRecordingOrder) {
  auto p = parseText("<item id=\"i1\"><name>pen</name></item>");
  EXPECT_EQ(keys(p.elementIndex), (std::vector<std::string>{"id", "name", "item"}));
  EXPECT_EQ(keys(p.textIndex), (std::vector<std::string>{"i1", "pen"}));
  EXPECT_EQ(mapping(p.mapping), "(1,item)(4,name)(5,pen)(2,@id)(3,i1)");
  EXPECT_EQ(recs(getRef(p.elementIndex, "item", "E")), "(1,0,5,0,0,Tree (ELNode \"item\" []) [])");
  EXPECT_EQ(recs(getRef(p.elementIndex, "id", "E")), "(2,2,3,0,0,Tree (ELNode \"@id\" []) [])");
  EXPECT_EQ(recs(getRef(p.textIndex, "i1", "E")), "(3,4,3,0,0,Tree (TXNode \"i1\") [])");
  EXPECT_EQ(recs(getRef(p.elementIndex, "name", "N")), "(4,2,5,0,0,Tree (ELNode \"name\" []) [])");
  EXPECT_EQ(recs(getRef(p.textIndex, "pen", "N")), "(5,4,5,0,0,Tree (TXNode \"pen\") [])");
  EXPECT_EQ(tree(p),
            "Tree (ELNode \"item^1\" []) [Tree (ELNode \"@id^2\" []) [Tree (TXNode \"i1^3\") []],"
            "Tree (ELNode \"name^4\" []) [Tree (TXNode \"pen^5\") []]]");
  EXPECT_EQ(getMapName(p.mapping, 2), "@id");
}

// With "E", getRef gives only the key's own records. With "N", it adds the synonyms' records,
// merged in pre order (articolo "N" gives 2, 3, 4). Synonym records carry renCost 2. The site
// entry gets no synonym records because its class has no other label in the document.
TEST(ParseText, SynonymMerge) {
  auto p = parseText("<site><item/><articolo/><item/></site>");
  EXPECT_EQ(keys(p.elementIndex), (std::vector<std::string>{"item", "articolo", "site"}));
  EXPECT_EQ(pres(getRef(p.elementIndex, "item", "E")), (std::vector<std::int32_t>{2, 4}));
  EXPECT_EQ(recs(p.elementIndex.find("item")->synonyms), "(3,2,3,2,0,Tree (ELNode \"articolo\" []) [])");
  EXPECT_EQ(recs(p.elementIndex.find("articolo")->synonyms),
            "(2,2,2,2,0,Tree (ELNode \"item\" []) [])(4,2,4,2,0,Tree (ELNode \"item\" []) [])");
  EXPECT_EQ(pres(getRef(p.elementIndex, "articolo", "N")), (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_EQ(pres(getRef(p.elementIndex, "articolo", "E")), (std::vector<std::int32_t>{3}));
  EXPECT_TRUE(p.elementIndex.find("site")->synonyms.empty());
  // An attribute and an element of one class.
  auto q = parseText("<site><codice/><item id=\"7\"/></site>");
  // The codice element comes in through its class with renCost 2. The attribute @id is at level 4
  // under item, and its last is 5, the pre of its value "7".
  EXPECT_EQ(recs(getRef(q.elementIndex, "id", "N")),
            "(2,2,2,2,0,Tree (ELNode \"codice\" []) [])(4,4,5,0,0,Tree (ELNode \"@id\" []) [])");
  EXPECT_EQ(pres(getRef(q.elementIndex, "codice", "N")), (std::vector<std::int32_t>{2, 4}));
}

// The nested parlist closes first, yet the outer one at pre 1 is listed before it. The element id,
// the attribute @id and the text "id" do not collide: the element and attribute share the
// element-index key "id", while the text goes to the text index.
TEST(ParseText, SameNamesShareEntries) {
  // Nested same names: the outer record first though recorded last.
  auto p = parseText("<parlist><listitem><parlist/></listitem><id id=\"x\">id</id></parlist>");
  EXPECT_EQ(pres(getRef(p.elementIndex, "parlist", "E")), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(recs(getRef(p.elementIndex, "id", "E")),
            "(4,2,7,0,0,Tree (ELNode \"id\" []) [])(5,4,6,0,0,Tree (ELNode \"@id\" []) [])");
  EXPECT_EQ(pres(getRef(p.textIndex, "id", "E")), (std::vector<std::int32_t>{7}));
  // An attribute value and a content text in one text-index entry.
  auto q = parseText("<site><item id=\"a\">a</item></site>");
  // The attribute value at pre 4 and the content text at pre 5 share the text-index entry "a".
  EXPECT_EQ(pres(getRef(q.textIndex, "a", "E")), (std::vector<std::int32_t>{4, 5}));
}

// A text loses its line feeds and leading blanks but keeps trailing ones ("  x  " becomes "x  ").
// A character reference splits the text into separate nodes. Blank-only texts between tags vanish,
// but "\r" stays. Empty or blank attribute values get no text child. A mismatched end tag closes
// the open element. An empty or tag-less document gives the "empty" element. Only what comes
// before a later tree is kept ("junk<site/>").
TEST(ParseText, TextsAndBlanks) {
  struct Case {
    const char* doc;
    const char* tree;
  } cases[] = {
      {"<city>one\ntwo</city>", "Tree (ELNode \"city^1\" []) [Tree (TXNode \"onetwo^2\") []]"},
      {"<city>  x  </city>", "Tree (ELNode \"city^1\" []) [Tree (TXNode \"x  ^2\") []]"},
      {"<city>x&#65;y</city>",
       "Tree (ELNode \"city^1\" []) [Tree (TXNode \"x^2\") [],Tree (TXNode \"A^3\") [],Tree (TXNode \"y^4\") []]"},
      {"<site>\n\t<city>a</city>\n</site>",
       "Tree (ELNode \"site^1\" []) [Tree (ELNode \"city^2\" []) [Tree (TXNode \"a^3\") []]]"},
      {"<site>\r\n<city>a</city>\r\n</site>\r\n",
       "Tree (ELNode \"site^1\" []) [Tree (TXNode \"\\r^2\") [],Tree (ELNode \"city^3\" []) "
       "[Tree (TXNode \"a^4\") []],Tree (TXNode \"\\r^5\") []]"},
      {"<item id=\"\" x=\" \"/>",
       "Tree (ELNode \"item^1\" []) [Tree (ELNode \"@id^2\" []) [],Tree (ELNode \"@x^3\" []) []]"},
      {"<item a=\"1 &lt; 2\"/>", "Tree (ELNode \"item^1\" []) [Tree (ELNode \"@a^2\" []) [Tree (TXNode \"1 < 2^3\") []]]"},
      {"junk<site/>", "Tree (TXNode \"junk^1\") []"},
      {"", "Tree (ELNode \"empty\" []) []"},
      {" \n\t ", "Tree (ELNode \"empty\" []) []"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE site SYSTEM \"a.dtd\">\n", "Tree (ELNode \"empty\" []) []"},
      {">site", "Tree (ELNode \"empty\" []) []"},
      {"<site><a>x</b></site>", "Tree (ELNode \"site^1\" []) [Tree (ELNode \"a^2\" []) [Tree (TXNode \"x^3\") []]]"},
      {"<site><item>x", "Tree (ELNode \"site^1\" []) [Tree (ELNode \"item^2\" []) [Tree (TXNode \"x^3\") []]]"},
      {"<site>a^b</site>", "Tree (ELNode \"site^1\" []) [Tree (TXNode \"a^b^2\") []]"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(parseText(c.doc)), c.tree) << c.doc;

  // The trailing "\r" after </site> is a top-level text: pre 6 at level 0.
  auto cr = parseText("<site>\r\n<city>a</city>\r\n</site>\r\n");
  EXPECT_EQ(pres(getRef(cr.textIndex, "\r", "E")), (std::vector<std::int32_t>{2, 5, 6}));
  EXPECT_EQ(getRef(cr.textIndex, "\r", "E")[2].level, 0);
  auto empty = parseText("");
  EXPECT_TRUE(empty.elementIndex.entries().empty());
  EXPECT_TRUE(empty.textIndex.entries().empty());
  EXPECT_TRUE(empty.mapping.pairs().empty());
}

// Elements still open when the events end close there: both site and item get last 3, the pre of
// "x".
TEST(ParseText, OpenElementsEndAtTheEndOfTheEvents) {
  auto p = parseText("<site><item>x");
  EXPECT_EQ(recs(getRef(p.elementIndex, "site", "E")), "(1,0,3,0,0,Tree (ELNode \"site\" []) [])");
  EXPECT_EQ(recs(getRef(p.elementIndex, "item", "E")), "(2,2,3,0,0,Tree (ELNode \"item\" []) [])");
  // A line feed between an element name and its attribute joins them: the
  // events end before that tag.
  auto q = parseText("<site><item\nid=\"1\">x</item></site>");
  // With a line feed inside the item tag, only site is recorded.
  EXPECT_EQ(keys(q.elementIndex), (std::vector<std::string>{"site"}));
}

// Only the first tree becomes the data tree. The second one is still indexed, at level 0, with pre
// numbers that carry on (sito is 2). A site "N" lookup picks sito up as a synonym.
TEST(ParseText, SeveralTopLevelTrees) {
  auto p = parseText("<site/><sito><item/></sito>");
  EXPECT_EQ(tree(p), "Tree (ELNode \"site^1\" []) []");
  EXPECT_EQ(recs(getRef(p.elementIndex, "sito", "E")), "(2,0,3,0,0,Tree (ELNode \"sito\" []) [])");
  EXPECT_EQ(pres(getRef(p.elementIndex, "site", "N")), (std::vector<std::int32_t>{1, 2}));
}

// A text starting with '@' is recorded in the element index under the name without '@', and the
// mapping keeps the '@'. A lone "@" leaves an empty name, which fails the class table at the first
// element lookup.
TEST(ParseText, TextsBeginningWithAtGoToTheElementIndex) {
  auto p = parseText("<site><item>@name</item></site>");
  EXPECT_EQ(keys(p.elementIndex), (std::vector<std::string>{"name", "item", "site"}));
  EXPECT_TRUE(p.textIndex.entries().empty());
  EXPECT_EQ(recs(getRef(p.elementIndex, "name", "E")), "(3,4,3,0,0,Tree (TXNode \"@name\") [])");
  EXPECT_EQ(getMapName(p.mapping, 3), "@name");
  auto bad = parseText("<site><item>@</item></site>");
  EXPECT_EQ(failureOf([&] { (void)getRef(bad.elementIndex, "item", "E"); }), kClassFailure);
}

// parseText only sets up the work; none of these documents throws until something is looked up.
TEST(ParseText, ComputesNothingUntilAsked) {
  // None of these fail at parseText itself.
  for (const char* doc : {"<site><!-- c --></site>", "<site>&amp;</site>", "<site><?php x?></site>",
                          "<!DOCTYPE site [<!ELEMENT site ANY>]><site/>", "<site>&#x41;</site>",
                          "<site a=\"&foo;\"/>", "<bogus/>", "</site><site/>"})
    EXPECT_NO_THROW((void)parseText(doc)) << doc;
}

// Comments, entity references, processing instructions, an internal DOCTYPE subset, a comment
// after the tree, and a declaration after text all fail the walk. That failure appears at the
// first lookup in the text index, the element index or the mapping, whichever comes first.
TEST(ParseText, WalkFailuresFireAtTheFirstLookupInEitherIndex) {
  for (const char* doc : {"<site><!-- c --></site>", "<site>&amp;</site>", "<site><?php x?></site>",
                          "<!DOCTYPE site [<!ELEMENT site ANY>]><site/>", "<site/><!--after-->",
                          "x<?xml version=\"1.0\"?><site/>"}) {
    auto p = parseText(doc);
    EXPECT_EQ(failureOf([&] { (void)getRef(p.textIndex, "x", "E"); }), kWalkFailure) << doc;
    EXPECT_EQ(failureOf([&] { (void)getRef(p.elementIndex, "site", "E"); }), kWalkFailure) << doc;
    EXPECT_EQ(failureOf([&] { (void)getMapName(p.mapping, 1); }), kWalkFailure) << doc;
  }
  // Kept failures fire again at every later lookup.
  auto p = parseText("<site><!-- c --></site>");
  // Each lookup rethrows; a failed walk is never retried into success.
  EXPECT_THROW((void)getRef(p.elementIndex, "site", "E"), vorn::FatalError);
  EXPECT_THROW((void)getRef(p.elementIndex, "site", "E"), vorn::FatalError);
  // A complete first tree stays readable.
  EXPECT_EQ(tree(parseText("<site/><!--after-->")), "Tree (ELNode \"site^1\" []) []");
  // The data tree fails too when the fault lies inside the first tree, unlike the complete
  // "<site/>" above.
  EXPECT_EQ(failureOf([&] { (void)parseText("<site><!-- c --></site>").dataTree->get(); }), kWalkFailure);
  // A hexadecimal reference in content and an unknown entity in an attribute
  // value fail at the first lookup too.
  EXPECT_THROW((void)getRef(parseText("<site>&#x41;</site>").textIndex, "A", "E"), vorn::FatalError);
  // An undefined entity in an attribute value throws its own report instead of the walk report.
  EXPECT_EQ(failureOf([] { (void)getRef(parseText("<site a=\"&foo;\"/>").textIndex, "A", "E"); }),
            "entity foo not defined");
}

// An end tag with no open element stops the walk: the comment after it would fail, but it is never
// reached, and the later item is not indexed.
TEST(ParseText, SurplusEndTagStopsTheWalk) {
  auto p = parseText("<site/></site><!-- never read --><item/>");
  EXPECT_EQ(keys(p.elementIndex), (std::vector<std::string>{"site"}));
  auto q = parseText("</site><site/>");
  EXPECT_TRUE(q.elementIndex.entries().empty());
  // With nothing recorded, a text lookup gives an empty list and does not throw, while the data
  // tree still throws.
  EXPECT_TRUE(getRef(q.textIndex, "x", "N").empty());
  EXPECT_THROW((void)q.dataTree->get(), vorn::FatalError);
  auto blank = parseText("<site>&#32;</site>");  // only a blank text? no: the element makes a tree
  // The blank character reference adds no text, so site has no children.
  EXPECT_EQ(tree(blank), "Tree (ELNode \"site^1\" []) []");
  auto onlyBlank = parseText("&#32;");
  // A document that is only a blank text has no tree to give.
  EXPECT_THROW((void)onlyBlank.dataTree->get(), vorn::FatalError);
  EXPECT_TRUE(onlyBlank.elementIndex.entries().empty());
}

// An unknown tag leaves the text index, mapping and data tree intact. Every element-index lookup
// fails with the class report, even for a key that is absent or a mode such as "Q".
TEST(ParseText, ClassFailuresFireOnlyInTheElementIndex) {
  auto p = parseText("<site><bogus>x</bogus></site>");
  EXPECT_EQ(pres(getRef(p.textIndex, "x", "E")), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(getMapName(p.mapping, 2), "bogus");
  EXPECT_EQ(tree(p), "Tree (ELNode \"site^1\" []) [Tree (ELNode \"bogus^2\" []) [Tree (TXNode \"x^3\") []]]");
  // Whatever the tag looked up, also one that is not there.
  EXPECT_EQ(failureOf([&] { (void)getRef(p.elementIndex, "site", "E"); }), kClassFailure);
  EXPECT_EQ(failureOf([&] { (void)getRef(p.elementIndex, "nothere", "Q"); }), kClassFailure);
  // An attribute name too; only one name recorded still fails.
  EXPECT_EQ(failureOf([] { (void)getRef(parseText("<site Site=\"1\"/>").elementIndex, "x", "E"); }), kClassFailure);
  EXPECT_EQ(failureOf([] { (void)getRef(parseText("<Site/>").elementIndex, "x", "E"); }), kClassFailure);
  // "0000" is a name of the vocabulary.
  EXPECT_EQ(pres(getRef(parseText("<0000><site/></0000>").elementIndex, "0000", "N")), (std::vector<std::int32_t>{1}));
}

// buildIndexes leaves synonyms empty. Its synonym index lists classes in the order 9, 51, 1, with
// class 9's records by falling pre: item 6, articolo 3, item 2. mergeIndex keeps the keys and
// fills synonyms from the other labels of each class: articolo gets items 2 and 6 with renCost 2,
// and item gets articolo 3.
TEST(BuildIndexes, RawOutputAndSynonymIndex) {
  auto raw = buildIndexes(xml::parseDocument(std::string("<site><item/><articolo id=\"1\"/><item/></site>")));
  EXPECT_EQ(keys(raw.elementIndex), (std::vector<std::string>{"item", "id", "articolo", "site"}));
  for (const auto& e : raw.elementIndex.entries()) EXPECT_TRUE(e.synonyms.empty());
  const SynonymIndex& syn = raw.synonymIndex->get();
  ASSERT_EQ(syn.size(), 3u);
  EXPECT_EQ(syn[0].code, "9");
  std::string s;
  for (const auto& t : syn[0].records) s += t.tag + std::to_string(t.pos.pre) + " ";
  EXPECT_EQ(s, "item6 articolo3 item2 ");
  EXPECT_EQ(syn[1].code, "51");
  EXPECT_EQ(syn[2].code, "1");
  auto merged = mergeIndex(raw.elementIndex, syn);
  EXPECT_EQ(keys(merged), keys(raw.elementIndex));
  EXPECT_EQ(pres(merged.find("articolo")->synonyms), (std::vector<std::int32_t>{2, 6}));
  EXPECT_EQ(merged.find("articolo")->synonyms[0].renCost, 2);
  EXPECT_EQ(pres(merged.find("item")->synonyms), (std::vector<std::int32_t>{3}));

  auto bad = buildIndexes(xml::parseDocument(std::string("<site><bogus/></site>")));
  EXPECT_EQ(keys(bad.elementIndex), (std::vector<std::string>{"bogus", "site"}));
  // The element index still builds with the unknown tag; only the synonym index fails, when it is
  // first read.
  EXPECT_EQ(failureOf([&] { (void)bad.synonymIndex->get(); }), kClassFailure);
}

// parseText walks its document in place, writing the texts over the text it
// has read and reading tags as views; buildIndexes walks whole events. Both
// must number and record the same nodes, also where a text is written over
// the tag it comes from (long attribute values, expanded references).
TEST(ParseText, InPlaceWalkRecordsWhatTheEventWalkRecords) {
  // Names from the tag vocabulary, so that the merged element index builds.
  const std::string docs[] = {
      "<item id=\"0123456789012345678901234567890123456789\" category=\"zz\" location=\"01234567890123\">t</item>",
      "<item id=\"&lt;&#65;&amp;&#X42;&quot;\" name=\"  \" category=\"@id\">&#66;x<text/>@name</item>",
      "<site><item id=\"i1\"><name>pen</name><name>pen</name></item><item id=\"i2\"/>tail</site>",
      "<mail>one two</mail><text id=\"v\">three</text>",
      "<site>\n\t<name>  a  b  </name>\n</site>",
      "<site>@location</site><text>@category</text>",
  };
  // The event walk gets the document through deleteBlanc and parseDocument. Every key of its
  // indexes is then compared record by record with "E" lookups on the in-place walk.
  for (const std::string& d : docs) {
    SCOPED_TRACE(d);
    const ParsedText p = parseText(d);
    const RawIndexes raw = buildIndexes(xml::parseDocument(deleteBlanc(d)));
    EXPECT_EQ(mapping(p.mapping), mapping(raw.mapping));
    EXPECT_EQ(tree(p), xml::show(raw.dataTree->get()));
    EXPECT_EQ(keys(p.textIndex), keys(raw.textIndex));
    EXPECT_EQ(keys(p.elementIndex), keys(raw.elementIndex));
    for (const std::string& k : keys(raw.textIndex))
      EXPECT_EQ(recs(getRef(p.textIndex, k, "E")), recs(getRef(raw.textIndex, k, "E"))) << k;
    for (const std::string& k : keys(raw.elementIndex))
      EXPECT_EQ(recs(getRef(p.elementIndex, k, "E")), recs(getRef(raw.elementIndex, k, "E"))) << k;
  }
}

// A bad reference in an attribute value fails the in-place walk at the
// first lookup, as it fails the event walk.
TEST(ParseText, UndefinedEntityInPlaceFailsAtTheFirstLookup) {
  // The undefined entity sits after the first 11 characters of a long attribute value. Both
  // indexes fail with the entity report.
  const ParsedText p = parseText("<item id=\"0123456789 &bogus; tail\">t</item>");
  EXPECT_EQ(failureOf([&] { (void)getRef(p.textIndex, "t", "E"); }), "entity bogus not defined");
  EXPECT_EQ(failureOf([&] { (void)getRef(p.elementIndex, "item", "E"); }), "entity bogus not defined");
}

// The class-9 synonym index holds a "site" record, but item's class lists only item and articolo,
// so findCost has no cost for it and fails.
TEST(BuildIndexes, MergeFailures) {
  // A record whose tag the key's synonym list lacks.
  Index el({IndexEntry{"item", {}, {}}});
  SynonymIndex syn{SynonymClass{"9", {TaggedPos{"site", NodePos{1, 0, 1, 0, 0, xml::elTree("site")}}}}};
  EXPECT_EQ(failureOf([&] { (void)mergeIndex(el, syn); }),
            "./MyParser:(228,8)-(232,28): Non-exhaustive patterns in function findCost");
  // An unknown key fails the class table even with an empty synonym index, while an empty index
  // merges to an empty one.
  EXPECT_EQ(failureOf([&] { (void)mergeIndex(Index({IndexEntry{"bogus", {}, {}}}), {}); }), kClassFailure);
  EXPECT_TRUE(mergeIndex(Index(), {}).entries().empty());
}

}  // namespace

namespace {

// 50000 nested items, each with an attribute and its value, give 3 nodes per item. Adding site and
// x makes 3·50000 + 2 nodes, so x has pre 150002. The innermost item is at level 100000 and x at
// 100002.
TEST(ParseText, DeepDocumentsDoNotRecurse) {
  const int depth = 50000;
  std::string doc = "<site>";
  for (int i = 0; i < depth; ++i) doc += "<item id=\"v\">";
  doc += "x";
  for (int i = 0; i < depth; ++i) doc += "</item>";
  doc += "</site>";
  auto p = parseText(doc);
  const auto items = getRef(p.elementIndex, "item", "E");
  ASSERT_EQ(items.size(), static_cast<std::size_t>(depth));
  EXPECT_EQ(items.back().level, 2 * depth);
  // The outermost item comes first in the list, and its subtree ends at x.
  EXPECT_EQ(items.front().last, 3 * depth + 2);
  const auto x = getRef(p.textIndex, "x", "E");
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0].level, 2 * depth + 2);
  // Walk down the data tree: each item holds its attribute and the next item.
  const xml::Tree* t = &p.dataTree->get();
  int levels = 0;
  // Each item's last child is the next item (its @id comes before it), so following back() from
  // site reaches x in depth + 1 steps.
  while (!t->children().empty()) {
    t = &t->children().back();
    ++levels;
  }
  EXPECT_EQ(levels, depth + 1);
  EXPECT_EQ(std::get<xml::TXNode>(t->label()).text, "x^" + std::to_string(3 * depth + 2));
}

}  // namespace

namespace {

// Texts past the first 4 GiB of the text buffer: their 32-bit end offsets
// start again from 0, and the list of wraps adds the lost 2^32 back.
TEST(NodeStore, TextEndsPastFourGibibytes) {
  // end(i) adds 2^32 once for each entry of wraps that is at most i. For example, end(2) = 20 +
  // 1·2^32, since only the entry 1 is ≤ 2, and end(3) counts all three entries.
  vorn::index::detail::NodeStore n;
  const std::uint64_t g = std::uint64_t{1} << 32;
  n.textEnd = {10, 5, 20, 7};
  n.wraps = {1, 3, 3};  // text 1 ends past 4 GiB, text 3 past 12 GiB
  EXPECT_EQ(n.end(0), 10u);
  EXPECT_EQ(n.end(1), g + 5);
  EXPECT_EQ(n.end(2), g + 20);
  EXPECT_EQ(n.end(3), 3 * g + 7);
  // Resets both lists before the texts are added.
  n = {};
  // addText returns -(index + 1) for each new text, an empty one included. Short texts add no
  // wrap.
  EXPECT_EQ(n.addText("ab"), -1);
  EXPECT_EQ(n.addText(""), -2);
  EXPECT_EQ(n.addText("c"), -3);
  EXPECT_EQ(n.text(0), "ab");
  EXPECT_EQ(n.text(1), "");
  EXPECT_EQ(n.text(2), "c");
  EXPECT_TRUE(n.wraps.empty());
}

}  // namespace
