// Variables, conditions and negative filters answered over the document read
// by preorder number give exactly what the same steps give over the numbered
// data tree: each case runs both on the same answers and compares.
#include <gtest/gtest.h>

#include <functional>
#include <random>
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

// Builds an element pattern node with no attributes.
Tree E(const std::string& name, std::vector<Tree> kids = {}) { return xml::elTree(name, std::move(kids)); }
Tree T(const std::string& text) { return xml::txTree(text); }
// A pattern node bound to a variable.
Tree V(const std::string& name, const std::string& var, std::vector<Tree> kids = {}) {
  // The "var" attribute names the variable that this node's match binds.
  return xml::elTree(name, std::move(kids), {{"var", var}});
}

// Each variable is both required and tied to its regular expression.
ConditionSet matching(std::vector<std::pair<std::string, std::string>> vars) {
  ConditionSet c;
  for (auto& [name, pattern] : vars) {
    c.required.push_back(name);
    c.matchConditions.push_back(query::MatchCondition{name, pattern});
  }
  return c;
}

// Each answer gives pre, level, last, renCost and cost, then its tree. Any difference between the
// two runs shows up in the compared text.
std::string dump(const query::AnswerList& rs) {
  std::string s;
  for (const auto& r : rs)
    s += std::to_string(r.pre) + "," + std::to_string(r.level) + "," + std::to_string(r.last) + "," +
         std::to_string(r.renCost) + "," + std::to_string(r.cost) + " " + xml::show(r.node) + "\n";
  return s;
}

// A FatalError becomes "fails: " plus its report. Two runs that fail the same way compare equal,
// and a failure on one side only shows as a mismatch.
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

// Person i is named "Bob" when i is a multiple of 3 and "Anna" otherwise, and only odd persons
// have a phone. wide(300) thus gives 100 Bobs and 150 phones.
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
      "<zipcode>1</zipcode></address></person><person><name>Bob</name></person></site>";
  // Names holding "^" check that carets inside document texts are read apart from the carets of
  // labels.
  const std::string attributes =
      "<site><item id='i1'><name>pen</name></item><item id='i2'><name>cap^top</name>"
      "<name>x^y^z</name></item></site>";
  const Tree itemName = E("item", {E("name")});
  const Tree itemX = V("item", "X");
  const Tree personX = E("person", {V("name", "X")});
  const Tree personXY = V("person", "X", {V("address", "Y")});
  const Tree personCityY = V("person", "X", {V("city", "Y")});
  // The last two rows use a root holding only a text and an empty document, so both runs must also
  // agree where answers are empty or the run fails.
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
      {nested, E("item", {V("name", "X")}), "all", matching({{"X", ".*"}})},
      {attributes, itemName, "all", {}},
      {attributes, itemX, "all", matching({{"X", ".*"}})},
      {attributes, E("item", {V("name", "X")}), "all", matching({{"X", ".*"}})},
      {attributes, E("item", {E("@id")}), "all", {}},
      {wide(300), E("person", {E("phone")}), "all", {}},
      {wide(300), personX, "all", matching({{"X", "A.*"}})},
      {wide(300), E("people", {E("person", {E("phone")})}), "all", {}},
      {wide(300), E("people", {E("person", {V("name", "X")})}), "all", matching({{"X", "B.*"}})},
      {"<site>x</site>", E("site"), "all", {}},
      {"", itemName, "all", {}},
  };
  for (const Case& c : cases) {
    // Flag 1 runs the row's own mode. Flag 0 runs "neg" and passes 0 on, which checks the negative
    // filter over the same answers.
    for (int flag : {1, 0}) {
      SCOPED_TRACE(c.document.substr(0, 40) + " " + xml::show(c.pattern) + " " + c.mode + " " +
                   std::to_string(flag));
      // Each run parses the document again, so the two evaluations share only the answers of this
      // subquery.
      const index::ParsedText doc = index::parseText(c.document);
      const std::string mode = flag == 1 ? c.mode : "neg";
      const query::SubQueryResult sub =
          query::manageExtQuery(query::searchModeOf(mode), query::SearchType::Exact, doc.elementIndex,
                                doc.textIndex, doc.mapping, 2, c.pattern);
      // The same answers, variables and conditions go to both evaluators. Only the document view
      // differs: the numbered tree or the nodes read by preorder number.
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

// Nested answers bind nested content: the large bound subtrees are shared
// between answers and their texts read from one text of the document. The
// texts hold non-ASCII characters, a stray byte (read as a character, but
// not written back as the same byte), "^" and blanks.
TEST(DocumentNodesRun, SameAsOverTheDataTreeForNestedBindings) {
  const char* texts[] = {"b", "\xC3\xA9t\xC3\xA9", "a^c", "b b", "x"};
  std::string deep;
  const int depth = 60;
  // There are 60 nested parlist elements. Every seventh has an id attribute, level 10 holds the
  // stray byte, and every third level also holds a listitem with the next text.
  for (int i = 0; i < depth; ++i) {
    deep += "<parlist" + std::string(i % 7 == 0 ? " id='p" + std::to_string(i) + "'" : "") + ">";
    deep += i == 10 ? "\xFF" : texts[i % 5];
    if (i % 3 == 0) deep += "<listitem>" + std::string(texts[(i + 1) % 5]) + "</listitem>";
  }
  deep += "x";
  for (int i = 0; i < depth; ++i) deep += "</parlist>";
  // The chain appears twice, and the second copy is wrapped in one more parlist, so the nested
  // bindings of that copy sit one level deeper.
  const std::string document = "<site>" + deep + "<parlist>" + deep + "</parlist></site>";
  // A pattern node bound to the variable X.
  auto boundX = [](const std::string& name, std::vector<Tree> kids = {}) {
    return xml::elTree(name, std::move(kids), {{"var", "X"}});
  };
  const Tree parlistX = boundX("parlist");
  const std::vector<Case> cases = {
      {document, parlistX, "allEx", {}},
      {document, parlistX, "allEx", matching({{"X", "b"}})},
      {document, parlistX, "allEx", matching({{"X", ".*"}})},
      {document, parlistX, "allEx", matching({{"X", ".*b b.*"}})},
      {document, parlistX, "allEx", matching({{"X", "b.*x "}})},
      {document, E("parlist", {boundX("parlist")}), "all", matching({{"X", "(. )*.*"}})},
      {document, boundX("parlist", {E("listitem")}), "allEx", matching({{"X", "[^@]*"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(xml::show(c.pattern) + " " + c.mode);
    const index::ParsedText doc = index::parseText(c.document);
    const query::SubQueryResult sub =
        query::manageExtQuery(query::searchModeOf(c.mode), query::SearchType::Exact, doc.elementIndex,
                              doc.textIndex, doc.mapping, 2, c.pattern);
    const std::string overTree = outcome([&] {
      return query::mangeVarsAndConds(doc.dataTree, c.conditions, sub.getAnswers(), sub.getVariables(), 1);
    });
    const std::string overNodes = outcome([&] {
      return query::mangeVarsAndConds(*doc.documentNodes, c.conditions, sub.getAnswers(), sub.getVariables(), 1);
    });
    EXPECT_EQ(overNodes, overTree);
    // outcome gives "" only for an empty answer list, so each pattern must produce answers or fail
    // the same way on both sides.
    EXPECT_NE(overNodes, "");
  }
}

// Small random documents and patterns over three names, with texts, "^"
// in texts, attributes and variables under match conditions: the same
// comparison, many times (a fixed seed, so a failure can be replayed).
TEST(DocumentNodesRun, SameAsOverTheDataTreeOnRandomCases) {
  std::mt19937 rng(20240611);
  // The modulo keeps every pick in [0, n-1].
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* names[] = {"item", "name", "person"};
  const char* texts[] = {"x", "y", "A^b", "xy"};
  // A document of at most `depth` levels.
  std::function<std::string(int)> element = [&](int depth) {
    std::string n = names[pick(3)];
    std::string d = "<" + n;
    if (pick(4) == 0) d += " id='" + std::string(texts[pick(4)]) + "'";
    d += ">";
    const int kids = depth > 0 ? pick(4) : 0;
    for (int i = 0; i < kids; ++i) d += pick(3) == 0 ? std::string(texts[pick(4)]) : element(depth - 1);
    if (kids == 0 && pick(2) == 0) d += texts[pick(4)];
    return d + "</" + n + ">";
  };
  // A variable appears as a text pattern node, "X" first and then "Y", and a pattern holds at most
  // two of them.
  std::function<Tree(int, std::vector<std::string>&)> pattern = [&](int depth, std::vector<std::string>& vars) {
    std::vector<Tree> kids;
    const int n = depth > 0 ? pick(3) : 0;
    for (int i = 0; i < n; ++i) {
      if (pick(4) == 0 && vars.size() < 2) {
        vars.push_back(vars.empty() ? "X" : "Y");
        kids.push_back(T(vars.back()));
      } else {
        kids.push_back(pattern(depth - 1, vars));
      }
    }
    return E(names[pick(3)], std::move(kids));
  };
  const char* modes[] = {"all", "best", "allEx"};
  int compared = 0;
  for (int round = 0; round < 1000; ++round) {
    const std::string document = "<site>" + element(3) + element(3) + element(2) + "</site>";
    std::vector<std::string> vars;
    Tree p = pattern(2, vars);
    // The second pattern shares vars, so the same variable may appear on both sides of the "and"
    // or "or".
    if (pick(4) == 0) p = E(pick(2) ? "and" : "or", {p, pattern(2, vars)});
    ConditionSet c;
    // Every variable is required, and it must match either anything or a value starting with "x".
    for (const std::string& v : vars) {
      c.required.push_back(v);
      c.matchConditions.push_back(query::MatchCondition{v, pick(2) ? ".*" : "x.*"});
    }
    const std::string mode = modes[pick(3)];
    for (int flag : {1, 0}) {
      SCOPED_TRACE(document + " " + xml::show(p) + " " + mode + " " + std::to_string(flag));
      const index::ParsedText doc = index::parseText(document);
      const query::SubQueryResult sub =
          query::manageExtQuery(query::searchModeOf(flag == 1 ? mode : "neg"), query::SearchType::Exact,
                                doc.elementIndex, doc.textIndex, doc.mapping, 2, p);
      const std::string overTree = outcome([&] {
        return query::mangeVarsAndConds(doc.dataTree, c, sub.getAnswers(), sub.getVariables(), flag);
      });
      const std::string overNodes = outcome([&] {
        return query::mangeVarsAndConds(*doc.documentNodes, c, sub.getAnswers(), sub.getVariables(), flag);
      });
      ASSERT_EQ(overNodes, overTree);
      ++compared;
    }
  }
  // 1000 rounds with two flags give 2000 comparisons. An ASSERT failure ends the test early, so
  // this count is reached only if no round stopped short.
  EXPECT_EQ(compared, 2000);
}

}  // namespace
