// parseTextNow against parseText, the data-tree check against reading the
// data tree, and the text index filed after the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/MyParser.hpp"
#include "platform/FatalError.hpp"
#include "xml/XML.hpp"

namespace {

using namespace vorn::index;
namespace xml = vorn::xml;

// Runs f and turns a FatalError into the text "fails: " plus its report, so a failing part
// compares as a value and the test keeps going.
template <class F>
std::string outcome(F&& f) {
  try {
    return f();
  } catch (const vorn::FatalError& e) {
    return "fails: " + e.report();
  }
}

// Writes pre, level, last, renCost and the shown node of each record in list order. Two lists give
// the same text only if their order and all of these fields match.
std::string records(const std::vector<NodePos>& v) {
  std::string s;
  for (const auto& r : v)
    s += "(" + std::to_string(r.pre) + "," + std::to_string(r.level) + "," + std::to_string(r.last) + "," +
         std::to_string(r.renCost) + "," + xml::show(r.node) + ")";
  return s;
}

// Everything a query can read of a parsed document, as one text.
std::string whole(const ParsedText& p) {
  // Each of the four parts goes through its own outcome call, so a part that fails, such as the
  // data tree, does not hide the results of the others.
  std::string s = outcome([&] {
    std::string t;
    // Element entries are read through getRef with kind "N", which merges the exact and synonym
    // records by pre, so synonyms are compared as well.
    for (const auto& e : p.elementIndex.entries()) t += e.key + ":" + records(getRef(p.elementIndex, e.key, "N"));
    return t;
  });
  s += "|" + outcome([&] {
    std::string t;
    for (const auto& e : p.textIndex.entries()) t += e.key + ":" + records(e.exact);
    return t;
  });
  s += "|" + outcome([&] {
    std::string t;
    for (const auto& [n, l] : p.mapping.pairs()) t += std::to_string(n) + "=" + l + ";";
    return t;
  });
  s += "|" + outcome([&] { return xml::show(p.dataTree->get()); });
  return s;
}

// These cover blanks inside and between tags, a repeated text, bare text, empty input, a stray end
// tag, an entity, an unknown element name, and "@" in an attribute value and in text.
const std::vector<std::string> kDocuments = {
    "<site>\n\t<item id=\"i1\">\n<name>pen</name><name>pen</name>\t</item></site>",
    "<site><item>a\tb\nc</item><location>Rome</location><luogo>Rome</luogo></site>",
    "hello",
    "",
    "</site><site/>",
    "<site><item/>&foo;</site>",
    "<site><unknownname/></site>",
    "<site a=\"@x\">@name</site>",
};

TEST(ParseTextNow, GivesWhatParseTextGives) {
  for (const std::string& d : kDocuments) {
    SCOPED_TRACE(d);
    // whole reads every part, so any part where parseTextNow differs from parseText shows up here.
    EXPECT_EQ(whole(parseTextNow(d)), whole(parseText(d)));
  }
}

TEST(ParseTextNow, TakingTheTextOverGivesTheSame) {
  for (const std::string& d : kDocuments) {
    SCOPED_TRACE(d);
    std::string owned = d;
    // The overload that takes the text by rvalue gets a moved copy, and d stays intact for
    // parseText.
    EXPECT_EQ(whole(parseTextNow(std::move(owned))), whole(parseText(d)));
  }
}

TEST(DeleteBlancInPlace, RemovesWhatDeleteBlancRemoves) {
  // The cases include "\r", which deleteBlanc keeps, and blanks placed after 70000 characters.
  const std::vector<std::string> texts = {
      "", "\n", "\t\t", "abc", "\nabc", "abc\n", "a\tb\nc\r\n", "\n\t\n x \n\t",
      std::string(70000, 'x') + "\n\t" + std::string(3, 'y') + "\t",
  };
  for (const std::string& t : texts) {
    std::string in = t;
    deleteBlancInPlace(in);
    EXPECT_EQ(in, deleteBlanc(t));
  }
}

TEST(CheckDataTree, FailsExactlyWhenReadingTheDataTreeFails) {
  for (const std::string& d : kDocuments) {
    SCOPED_TRACE(d);
    const ParsedText p = parseText(d);
    // Checked first, before anything else walked the document.
    const std::string checked = outcome([&] {
      p.checkDataTree();
      return std::string("ok");
    });
    // Reading the tree second must fail or succeed just as the check did; the two "fails: "
    // reports must match too.
    const std::string read = outcome([&] {
      (void)p.dataTree->get();
      return std::string("ok");
    });
    EXPECT_EQ(checked, read);
  }
  // Makes sure at least one document really fails, so the loop above does more than compare "ok"
  // with "ok".
  EXPECT_NE(outcome([] {
              parseText("</site><site/>").checkDataTree();
              return std::string("ok");
            }),
            "ok");
}

TEST(TextIndex, EqualTextsShareTheNodeOfTheFirst) {
  // Numbering is site 1, name 2, pen 3, name 4, cap 5, name 6, pen 7; text sits two levels below
  // its name, so pen has level 4.
  const ParsedText p = parseText("<site><name>pen</name><name>cap</name><name>pen</name></site>");
  const std::vector<NodePos> pens = getRef(p.textIndex, "pen", "E");
  ASSERT_EQ(pens.size(), 2U);
  EXPECT_EQ(pens[0].pre, 3);
  EXPECT_EQ(pens[1].pre, 7);
  // The second "pen" record reuses the node of the first instead of getting a new one.
  EXPECT_EQ(pens[0].node.identity(), pens[1].node.identity());
  EXPECT_EQ(pens[1].level, 4);
  std::vector<std::string> keys;
  for (const auto& e : p.textIndex.entries()) keys.push_back(e.key);
  // Keys come out in the order they were first filed, not sorted.
  EXPECT_EQ(keys, (std::vector<std::string>{"pen", "cap"}));
}

}  // namespace
