// Variables, conditions and negative filters answered over the document read
// by preorder number give exactly what the same steps give over the numbered
// data tree: each case runs both on the same answers and compares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/MyParser.hpp"
#include "platform/FatalError.hpp"
#include "query/ExternalQuery.hpp"
#include "xml/XML.hpp"

namespace {

using namespace vorn;
using query::ConditionSet;
using xml::Tree;

Tree E(const std::string& name, std::vector<Tree> kids = {}) { return xml::elTree(name, std::move(kids)); }
Tree T(const std::string& text) { return xml::txTree(text); }

ConditionSet matching(std::vector<std::pair<std::string, std::string>> vars) {
  ConditionSet c;
  for (auto& [name, pattern] : vars) {
    c.required.push_back(name);
    c.matchConditions.push_back(query::MatchCondition{name, pattern});
  }
  return c;
}

std::string dump(const query::AnswerList& rs) {
  std::string s;
  for (const auto& r : rs)
    s += std::to_string(r.pre) + "," + std::to_string(r.level) + "," + std::to_string(r.last) + "," +
         std::to_string(r.renCost) + "," + std::to_string(r.cost) + " " + xml::show(r.node) + "\n";
  return s;
}

template <class F>
std::string outcome(F&& f) {
  try {
    return dump(f());
  } catch (const FatalError& e) {
    return "fails: " + e.report();
  }
}

struct Case {
  std::string document;
  Tree pattern;
  std::string mode;
  ConditionSet conditions;
};

std::string wide(int n) {
  std::string d = "<site><people>";
  for (int i = 0; i < n; ++i)
    d += "<person><name>" + std::string(i % 3 ? "Anna" : "Bob") + "</name>" + (i % 2 ? "<phone>1</phone>" : "") +
         "</person>";
  return d + "</people></site>";
}

TEST(DocumentNodesRun, SameAsOverTheDataTree) {
  const std::string nested =
      "<site><item><name>a</name><item><name>b</name><item><name>b2</name></item></item></item>"
      "<item><name>c</name><nome>d</nome></item><person><name>Anna</name><address><city>Rome</city>"
      "<zip>1</zip></address></person><person><name>Bob</name></person></site>";
  const std::string attributes =
      "<site><item id='i1' kind='x'><name>pen</name></item><item id='i2'><name>cap^top</name>"
      "<name>x^y^z</name></item></site>";
  const Tree itemName = E("item", {E("name")});
  const Tree itemX = E("item", {T("X")});
  const Tree personX = E("person", {E("name", {T("X")})});
  const Tree personXY = E("person", {T("X"), E("address", {T("Y")})});
  const Tree personCityY = E("person", {T("X"), E("city", {T("Y")})});
  const std::vector<Case> cases = {
      {nested, itemName, "all", {}},
      {nested, itemName, "allEx", {}},
      {nested, itemName, "best", {}},
      {nested, E("site"), "all", {}},
      {nested, E("site", {E("name")}), "all", {}},
      {nested, E("item", {E("item", {E("name")})}), "all", {}},
      {nested, E("and", {itemName, E("person", {E("name")})}), "all", {}},
      {nested, E("or", {itemName, E("person", {E("city")})}), "all", {}},
      {nested, E("xor", {E("name"), E("city")}), "all", {}},
      {nested, E("name"), "all", {}},
      {nested, T("b"), "all", {}},
      {nested, itemX, "all", matching({{"X", ".*"}})},
      {nested, itemX, "all", matching({{"X", "b.*"}})},
      {nested, personX, "all", matching({{"X", "A.*"}})},
      {nested, personXY, "all", matching({{"X", ".*"}, {"Y", ".*"}})},
      {nested, personCityY, "all", matching({{"X", ".*"}, {"Y", "R.*"}})},
      {nested, E("and", {personX, itemX}), "all", matching({{"X", ".*"}})},
      {nested, E("item", {E("name", {T("X")})}), "all", matching({{"X", ".*"}})},
      {attributes, itemName, "all", {}},
      {attributes, itemX, "all", matching({{"X", ".*"}})},
      {attributes, E("item", {E("name", {T("X")})}), "all", matching({{"X", ".*"}})},
      {attributes, E("item", {E("@id")}), "all", {}},
      {wide(300), E("person", {E("phone")}), "all", {}},
      {wide(300), personX, "all", matching({{"X", "A.*"}})},
      {wide(300), E("people", {E("person", {E("phone")})}), "all", {}},
      {wide(300), E("people", {E("person", {E("name", {T("X")})})}), "all", matching({{"X", "B.*"}})},
      {"<a>x</a>", E("a"), "all", {}},
      {"", itemName, "all", {}},
  };
  for (const Case& c : cases) {
    for (int flag : {1, 0}) {
      SCOPED_TRACE(c.document.substr(0, 40) + " " + xml::show(c.pattern) + " " + c.mode + " " +
                   std::to_string(flag));
      const index::ParsedText doc = index::parseText(c.document);
      const std::string mode = flag == 1 ? c.mode : "neg";
      const query::SubQueryResult sub =
          query::manageExtQuery(mode, "E", doc.elementIndex, doc.textIndex, doc.mapping, 2, c.pattern);
      const std::string overTree = outcome([&] {
        return query::mangeVarsAndConds(doc.dataTree, c.conditions, sub.getAnswers(), sub.getVariables(), flag);
      });
      const std::string overNodes = outcome([&] {
        return query::mangeVarsAndConds(*doc.documentNodes, c.conditions, sub.getAnswers(), sub.getVariables(),
                                        flag);
      });
      EXPECT_EQ(overNodes, overTree);
    }
  }
}

}  // namespace
