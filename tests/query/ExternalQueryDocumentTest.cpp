// A run that takes the document text over gives what a run over a borrowed
// text gives, failures included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FatalError.hpp"
#include "query/ExternalQuery.hpp"
#include "query/TreeTestSupport.hpp"
#include "xml/XML.hpp"

namespace {

using namespace vorn;
using query::ConditionSet;
using xml::Tree;

using query::testsupport::shownOrFailure;

// Each case is run twice through evalExternalQuery, once with the case's own document and once
// with a moved-in copy, and the two shown outcomes must match; the cases cover several modes, a
// negative filter, a match condition on a variable, an undeclared entity reference and the unknown
// filter "Q".
TEST(EvalExternalQuery, TakenOverDocumentGivesTheSameRun) {
  const Tree itemName = xml::elTree("item", {xml::elTree("name")});
  const Tree personX = xml::elTree("person", {xml::elTree("name", {xml::txTree("X")})});
  ConditionSet matchX;
  matchX.required = {"X"};
  matchX.matchConditions = {query::MatchCondition{"X", "A.*"}};
  struct Case {
    std::string mode, filter, document;
    Tree pattern;
    ConditionSet conditions;
    int count;
  };
  const std::string doc =
      "<site>\n\t<item><name>pen</name></item><item><nome>cap</nome></item>\n"
      "<person><name>Anna</name></person><person><name>Bob</name></person></site>";
  const std::vector<Case> cases = {
      {"all", "P", doc, itemName, {}, -1},
      {"allEx", "P", doc, itemName, {}, -1},
      {"best", "P", doc, itemName, {}, 0},
      {"all", "N", doc, itemName, {}, -1},
      {"all", "P", doc, personX, matchX, -1},
      {"all", "P", "<site><item/>&foo;</site>", itemName, {}, -1},
      {"all", "Q", doc, itemName, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.filter + " " + c.document);
    const std::string borrowed = shownOrFailure([&] {
      return query::evalExternalQuery(c.mode, "E", c.document, c.conditions, c.filter, 1, c.pattern, c.count);
    });
    const std::string taken = shownOrFailure([&] {
      // c.document is const, so a local copy gives std::move something to take, and the case's
      // text stays intact for the trace.
      std::string owned = c.document;
      return query::evalExternalQuery(c.mode, "E", std::move(owned), c.conditions, c.filter, 1, c.pattern,
                                      c.count);
    });
    // shownOrFailure turns both a result and a failure into text, so the two runs must fail alike
    // as well as succeed alike.
    EXPECT_EQ(taken, borrowed);
  }
}

}  // namespace
