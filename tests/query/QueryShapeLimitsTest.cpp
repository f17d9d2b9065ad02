// Pattern and document shapes that once crashed the evaluator or took
// minutes: a group of tens of thousands of members, a chain of nested
// elements in the best and all modes (whose extension doubles at each
// level), and documents nested hundreds to a hundred thousand levels deep.
// Each must finish with the answers it always had.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/FatalError.hpp"
#include "query/ComputeTestSupport.hpp"
#include "query/Embedding.hpp"
#include "query/ExtendQuery.hpp"

namespace vorn::query {
namespace {

using testing::compact;

const char* const kPeople =
    "<site><people>"
    "<person id=\"p0\"><name>Anna Rossi</name><city>Rome</city><age>34</age></person>"
    "<person id=\"p1\"><name>Kenji Sato</name><age>51</age></person>"
    "<persona id=\"p2\"><name>Luca Bianchi</name><city>Milan</city></persona>"
    "</people></site>";

// "pre:cost:tree" per answer.
std::string shown(const AnswerList& out) {
  std::string s;
  for (const NodePos& r : out) {
    if (!s.empty()) s += " ";
    s += std::to_string(r.pre) + ":" + std::to_string(r.cost) + ":" + compact(r.node);
  }
  return s;
}

// The pattern extended as the best and all modes extend it, then evaluated.
AnswerList runExtended(const xml::Tree& pattern, const index::ParsedText& doc, const std::string& mode) {
  const ExtendedQuery q = extendQuery(pattern, 2);
  return evaluateQuery(q.tree, q.mapping, q.sumDelCost, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping,
                       index::delcost, q.searchTypes, searchModeOf(mode), searchTypeOf("E"));
}

xml::Tree group(const char* op, const char* member, int width) {
  return xml::elTree(op, std::vector<xml::Tree>(static_cast<std::size_t>(width), xml::elTree(member)));
}

// ---- Width -------------------------------------------------------------------

TEST(WideGroups, TensOfThousandsOfMembersNeedNoDeepStack) {
  const index::ParsedText doc = index::parseText(kPeople);
  // "xor" never merges, so the width costs only the fold itself; ties go to
  // the first member.
  for (const char* mode : {"best", "all"}) {
    const AnswerList out = runExtended(xml::elTree("person", {group("xor", "age", 22800)}), doc, mode);
    EXPECT_EQ(shown(out), "3:0:person^2^3(age^4^10) 12:0:person^2^12(age^4^17)") << mode;
  }
}

TEST(WideGroups, AndMembersKeepTheirAnswersAndOrder) {
  const index::ParsedText doc = index::parseText(kPeople);
  for (const char* mode : {"best", "all"}) {
    const AnswerList out = runExtended(xml::elTree("person", {group("and", "name", 3000)}), doc, mode);
    ASSERT_EQ(out.size(), 2u) << mode;
    for (const NodePos& r : out) {
      EXPECT_EQ(r.cost, 0) << mode;
      ASSERT_EQ(r.node.children().size(), 3000u) << mode;
      EXPECT_EQ(compact(r.node.children().front()).substr(0, 7), "name^4^") << mode;
      EXPECT_EQ(compact(r.node.children().back()).substr(0, 10), "name^3003^") << mode;
    }
  }
  // A member without answers ends the "and" at once: the members after it
  // are never evaluated, so their bad branch information is never read.
  std::vector<xml::Tree> members(2000, xml::elTree("name"));
  members.push_back(xml::elTree("phone"));
  members.push_back(xml::elTree("name[x]"));
  const ExtendedQuery q = extendQuery(xml::elTree("person", {xml::elTree("and", members)}), 2);
  EXPECT_NO_THROW(evaluateQuery(q.tree, q.mapping, {}, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping,
                                infinito, {}, searchModeOf("best"), searchTypeOf("E")));
}

// ---- Chains in the best and all modes ----------------------------------------

TEST(NestedChains, SeventeenNestedElementsInTheAllMode) {
  // The extension has 3 * 2^15 nodes; every inner person is deleted.
  const index::ParsedText doc = index::parseText(kPeople);
  xml::Tree pattern = xml::elTree("person");
  for (int i = 1; i < 17; ++i) pattern = xml::elTree("person", {pattern});
  EXPECT_EQ(shown(runExtended(pattern, doc, "all")), "3:80:person^2^3 12:80:person^2^12");
  EXPECT_EQ(shown(runExtended(pattern, doc, "best")), "3:80:person^2^3 12:80:person^2^12");
}

TEST(NestedChains, LeavesOfOneLabelKeepTheirOwnIdsAndKinds) {
  const index::ParsedText doc = index::parseText(kPeople);
  // The extension repeats the name leaf under ids 5 and 6; the answer kept
  // carries the id of the leaf that found it.
  const xml::Tree chain = xml::elTree("person", {xml::elTree("person", {xml::elTree("name")})});
  for (const char* mode : {"best", "all"})
    EXPECT_EQ(shown(runExtended(chain, doc, mode)), "3:5:person^2^3(name^6^6) 12:5:person^2^12(name^6^15)")
        << mode;
  // A text leaf and an element leaf of one label find different things:
  // no text reads "age", so the text is deleted.
  const xml::Tree mixed = xml::elTree("person", {xml::elTree("and", {xml::elTree("age"), xml::txTree("age")})});
  for (const char* mode : {"best", "all"})
    EXPECT_EQ(shown(runExtended(mixed, doc, mode)), "3:5:person^2^3(age^4^10) 12:5:person^2^12(age^4^17)") << mode;
  // Texts and elements of one "and", and a chain whose or-node holds both:
  // every tie of the all mode keeps its own leaf answer.
  const xml::Tree texts = xml::elTree(
      "people", {xml::elTree("person", {xml::elTree("and", {xml::elTree("name", {xml::txTree("Anna Rossi")}),
                                                            xml::txTree("Rome"), xml::elTree("city")})})});
  for (const char* mode : {"best", "all"})
    EXPECT_EQ(shown(runExtended(texts, doc, mode)),
              "2:2:people^2^2(person^4^3(name^7^6('Anna Rossi^8^7'),'Rome^10^9',city^11^8))")
        << mode;
  const xml::Tree nested = xml::elTree(
      "site", {xml::elTree("person", {xml::elTree("person", {xml::elTree("or", {xml::elTree("name"), xml::txTree("Rome")})})})});
  EXPECT_EQ(shown(runExtended(nested, doc, "best")), "1:7:site^2^1(person^14^3(name^16^6))");
  EXPECT_EQ(shown(runExtended(nested, doc, "all")),
            "1:7:site^2^1(person^14^3(name^16^6)) 1:7:site^2^1(person^14^12(name^16^15))");
}

// The outcome of evaluating an extension, as answers or the error's text.
std::string outcome(const std::function<AnswerList()>& run) {
  try {
    return shown(run());
  } catch (const FatalError& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(FlatPatterns, EvaluateAsTheirTrees) {
  const index::ParsedText doc = index::parseText(kPeople);
  using xml::elTree;
  using xml::txTree;
  xml::Tree chain = elTree("name");
  for (int i = 0; i < 8; ++i) chain = elTree("person", {chain});
  const std::vector<xml::Tree> patterns{
      elTree("person"),
      txTree("Rome"),
      chain,
      elTree("people", {elTree("person", {elTree("and", {elTree("name", {txTree("Anna Rossi")}), txTree("Rome"),
                                                         elTree("city")})})}),
      elTree("site", {elTree("person", {elTree("or", {elTree("city"), elTree("age")})})}),
      elTree("people", {elTree("person", {elTree("xor", {elTree("city"), elTree("phone")})})}),
      elTree("people", {elTree("person[2]", {elTree("name")})}),
      elTree("people", {elTree("person[last]", {elTree("name")})}),
      elTree("people", {elTree("person", {elTree("name[3]")})}),
      elTree("site", {elTree("persona", {elTree("name", {}, {{"type", "N"}})})}),
      elTree("person[1]", {elTree("name")})};
  for (const xml::Tree& p : patterns) {
    const ExtendedQuery tree = extendQuery(p, 2);
    const FlatExtendedQuery flat = extendQueryFlat(p, 2);
    for (const char* mode : {"best", "all"}) {
      for (const char* type : {"E", "N"}) {
        const std::string want = outcome([&] {
          return evaluateQuery(tree.tree, tree.mapping, tree.sumDelCost, {}, "2", doc.elementIndex, doc.textIndex,
                               doc.mapping, index::delcost, tree.searchTypes, searchModeOf(mode), searchTypeOf(type));
        });
        const std::string got = outcome([&] {
          return evaluateQuery(flat.pattern, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping, index::delcost,
                               flat.searchTypes, searchModeOf(mode), searchTypeOf(type));
        });
        EXPECT_EQ(got, want) << compact(p) << " " << mode << type;
      }
    }
  }
}

TEST(PatternLookups, TheFirstPairOfAnIdCountsWhateverItsSpelling) {
  const index::ParsedText doc = index::parseText(kPeople);
  const xml::Tree numbered = xml::elTree("2", {xml::elTree("3")});
  // Ids as numbering writes them, and ids that are not numbers at all.
  EXPECT_EQ(shown(evaluateQuery(numbered, {{"2", "person"}, {"3", "age"}, {"3", "name"}}, {{"3", 7}, {"3", 1}},
                                {}, "2", doc.elementIndex, doc.textIndex, doc.mapping, index::delcost, {},
                                searchModeOf("best"), searchTypeOf("E"))),
            "3:7:person^2^3(age^3^10) 12:7:person^2^12(age^3^17)");
  const xml::Tree named = xml::elTree("r", {xml::elTree("c")});
  EXPECT_EQ(shown(evaluateQuery(named, {{"r", "person"}, {"c", "city"}, {"c", "age"}}, {{"c", 1}}, {}, "r",
                                doc.elementIndex, doc.textIndex, doc.mapping, index::delcost, {}, searchModeOf("best"),
                                searchTypeOf("E"))),
            "3:1:person^r^3(city^c^8) 12:6:person^r^12");
  // An id spelled another way is another id.
  const xml::Tree zero = xml::elTree("2", {xml::elTree("03")});
  try {
    evaluateQuery(zero, {{"2", "person"}, {"3", "age"}}, {}, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping,
                  index::delcost, {}, searchModeOf("best"), searchTypeOf("E"));
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_TRUE(e.isUnhandledCase());
  }
}

// ---- Depth -------------------------------------------------------------------

std::string itemChain(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<item>";
  for (int i = 0; i < depth; ++i) text += "</item>";
  return text;
}

TEST(DeepChains, AnswersPastTheCostLimitAreLeftOutAndThatIsKnown) {
  const xml::Tree pattern = xml::elTree("item", {xml::elTree("item")});
  {
    const index::ParsedText doc = index::parseText(itemChain(400));
    clearCostLimitReached();
    // The innermost item has no item below: its child is deleted at 5.
    EXPECT_EQ(runExtended(pattern, doc, "best").size(), 400u);
    EXPECT_FALSE(costLimitReached());
  }
  const index::ParsedText doc = index::parseText(itemChain(600));
  clearCostLimitReached();
  // Levels count twice the depth: from level 998 on the child's cost + level
  // reaches the limit, and deleting the child seems dearer than the limit
  // allows. In the all mode an answer exactly at the limit still ties with it.
  const AnswerList best = runExtended(pattern, doc, "best");
  EXPECT_EQ(best.size(), 499u);
  EXPECT_EQ(best.back().pre, 499);
  EXPECT_TRUE(costLimitReached());
  const AnswerList all = runExtended(pattern, doc, "all");
  EXPECT_EQ(all.size(), 500u);
  EXPECT_EQ(all.back().pre, 500);
  clearCostLimitReached();
  EXPECT_FALSE(costLimitReached());
  // The exact modes drop the deep candidates the other way, without a
  // deletion record to fall back on.
  const VisitedQuery v = visitQuery(pattern, 2);
  EXPECT_EQ(evaluateQuery(v.tree, v.mapping, {}, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping, infinito,
                          {}, searchModeOf("all"), searchTypeOf("E"))
                .size(),
            499u);
  EXPECT_TRUE(costLimitReached());
}

TEST(DeepChains, AHundredThousandLevels) {
  const index::ParsedText doc = index::parseText(itemChain(100000));
  const AnswerList out = runExtended(xml::elTree("item", {xml::elTree("item")}), doc, "best");
  ASSERT_EQ(out.size(), 499u);
  EXPECT_EQ(shown({out.front()}), "1:0:item^2^1(item^3^2)");
}

}  // namespace
}  // namespace vorn::query
