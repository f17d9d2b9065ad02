// Pattern numbering, extension with deletion alternatives, and the
// preparation debug views.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/FatalError.hpp"
#include "query/ExtendQuery.hpp"

namespace vorn::query {
namespace {

using xml::Attributes;
using xml::elTree;
using xml::Tree;
using xml::txTree;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Compact dump of a numbered tree: "2(3(4,5(6)))"; texts as "'7".
std::string dump(const Tree& t) {
  // Writes labels in preorder with children in parentheses and texts prefixed by a quote. After
  // numbering, names are ids, as in "2(3(4,5(6)))".
  std::string out;
  if (auto* tx = std::get_if<xml::TXNode>(&t.label())) {
    out = "'" + tx->text;
  } else {
    const auto& el = std::get<xml::ELNode>(t.label());
    // The numbered tree must carry no attributes; any left over fails the test here.
    EXPECT_TRUE(el.attributes.empty());
    out = el.name;
  }
  if (!t.children().empty()) {
    out += '(';
    for (std::size_t i = 0; i < t.children().size(); ++i) {
      if (i) out += ',';
      out += dump(t.children()[i]);
    }
    out += ')';
  }
  return out;
}

Tree el(std::string name, std::vector<Tree> kids = {}, Attributes atts = {}) {
  return elTree(std::move(name), std::move(kids), std::move(atts));
}

// person / and(name[var X], profile[type E] / age)
Tree workedExample() {
  return el("person", {el("and", {el("name", {}, {{"var", "X"}}),
                                  el("profile", {el("age")}, {{"type", "E"}})})});
}

// Runs f and returns the report of the FatalError it throws.
template <class F>
std::string fatalReport(F f) {
  // Uses report() rather than text() so that tests can match the full message. Returns "<no
  // error>" when f returns normally.
  try {
    f();
  } catch (const FatalError& e) {
    return e.report();
  }
  return "<no error>";
}

// ---------------- numbering ----------------

TEST(VisitQuery, WorkedExample) {
  // Ids are given in preorder from 2: person 2, and 3, name 4, profile 5, age 6. The var attribute
  // of name becomes (4, X), and the type attribute of profile becomes (5, E).
  VisitedQuery v = visitQuery(workedExample(), 2);
  EXPECT_EQ(dump(v.tree), "2(3(4,5(6)))");
  EXPECT_EQ(v.mapping, (Pairs{{"2", "person"}, {"3", "and"}, {"4", "name"}, {"5", "profile"},
                              {"6", "age"}}));
  EXPECT_EQ(v.variables, (Pairs{{"4", "X"}}));
  EXPECT_EQ(v.searchTypes, (Pairs{{"5", "E"}}));
  // lastId is the last id handed out, not the next free one.
  EXPECT_EQ(v.lastId, 6);
}

struct VisitCase {
  const char* what;
  Tree pattern;
  // firstId is where numbering starts, tree is the expected dump, and mapping pairs each id with
  // its original label.
  int firstId;
  std::string tree;
  Pairs mapping;
  int lastId;
};

// A plain element keeps only its first child, while a group ("and", "or") keeps every son. Because
// the second child is never visited, a malformed one there causes no failure.
TEST(VisitQuery, Shapes) {
  const std::vector<VisitCase> cases = {
      {"leaf element", el("item"), 2, "2", {{"2", "item"}}, 2},
      {"text", txTree("Rome"), 2, "'2", {{"2", "Rome"}}, 2},
      {"element over text", el("description", {txTree("gold")}), 2, "2('3)",
       {{"2", "description"}, {"3", "gold"}}, 3},
      {"only the first child of a plain element",
       el("item", {el("name"), el("location", {el("x"), el("y")})}), 2, "2(3)",
       {{"2", "item"}, {"3", "name"}}, 3},
      {"a malformed second child is never examined",
       el("item", {el("name"), Tree(xml::TXNode{"t"}, {el("bad")})}), 2, "2(3)",
       {{"2", "item"}, {"3", "name"}}, 3},
      {"group without sons", el("or"), 5, "5", {{"5", "or"}}, 5},
      {"nested groups from 10", el("or", {el("a"), el("and", {el("b"), el("c")})}), 10,
       "10(11,12(13,14))", {{"10", "or"}, {"11", "a"}, {"12", "and"}, {"13", "b"}, {"14", "c"}},
       14},
      {"a group name with attributes is a plain element",
       el("and", {el("a"), el("b")}, {{"var", "X"}}), 2, "2(3)", {{"2", "and"}, {"3", "a"}}, 3},
      {"first id shifts every id", el("a", {el("b", {el("c")})}), 40, "40(41(42))",
       {{"40", "a"}, {"41", "b"}, {"42", "c"}}, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VisitedQuery v = visitQuery(c.pattern, c.firstId);
    EXPECT_EQ(dump(v.tree), c.tree);
    EXPECT_EQ(v.mapping, c.mapping);
    EXPECT_EQ(v.lastId, c.lastId);
  }
}

TEST(VisitQuery, VariablesAndTypesInPreorder) {
  // Node 7 binds X and is marked; its descendant 9 binds Y.
  Tree p = el("a", {el("b", {el("c", {el("d")}, {{"var", "Y"}})}, {{"var", "X"}, {"type", "E"}})});
  VisitedQuery v = visitQuery(p, 6);
  // From 6, a is 6, b 7, c 8 and d 9, so Y is listed at 8.
  EXPECT_EQ(v.variables, (Pairs{{"7", "X"}, {"8", "Y"}}));
  EXPECT_EQ(v.searchTypes, (Pairs{{"7", "E"}}));

  // Two "type" attributes: two entries, the later attribute first.
  VisitedQuery two = visitQuery(el("a", {}, {{"type", "1"}, {"type", "2"}}), 2);
  // Both entries carry id 2.
  EXPECT_EQ(two.searchTypes, (Pairs{{"2", "2"}, {"2", "1"}}));
}

// Two var attributes report "Multiple variable" with the node's id, here b at 3. Three attributes
// report the same message even when one has another name. A single unknown attribute, a text with
// children, and a CXNode each end in a non-exhaustive pattern error.
TEST(VisitQuery, Failures) {
  const std::string multiple = "Multiple variable at node \"3\"";
  EXPECT_EQ(fatalReport([] { visitQuery(el("a", {el("b", {}, {{"var", "X"}, {"var", "Y"}})}), 2); }),
            multiple);
  // More than two attributes wins over an attribute of another name.
  EXPECT_EQ(fatalReport([] {
              visitQuery(el("a", {el("b", {}, {{"foo", "1"}, {"var", "Y"}, {"type", "E"}})}), 2);
            }),
            multiple);
  EXPECT_NE(fatalReport([] { visitQuery(el("a", {}, {{"foo", "1"}}), 2); })
                .find("Non-exhaustive patterns in function getVarandType"),
            std::string::npos);
  EXPECT_NE(fatalReport([] { visitQuery(el("a", {Tree(xml::TXNode{"t"}, {el("b")})}), 2); })
                .find("Non-exhaustive patterns in function visitQuery"),
            std::string::npos);
  EXPECT_NE(fatalReport([] { visitQuery(Tree(xml::CXNode{"c"}, {}), 2); })
                .find("Non-exhaustive patterns"),
            std::string::npos);
}

// visitMap numbers the trees one after another. nextId is one past the last id given: a 4, b 5, t
// 6, so nextId is 7. An empty list returns 9 unchanged.
TEST(VisitMap, EmptyListKeepsFirstId) {
  VisitedList r = visitMap({}, 9);
  EXPECT_TRUE(r.trees.empty());
  EXPECT_EQ(r.nextId, 9);
  VisitedList two = visitMap({el("a", {el("b")}), txTree("t")}, 4);
  EXPECT_EQ(two.trees.size(), 2u);
  EXPECT_EQ(two.nextId, 7);
  EXPECT_EQ(two.mapping, (Pairs{{"4", "a"}, {"5", "b"}, {"6", "t"}}));
}

// ---------------- extension ----------------

using SDC = SumDelCost;

// The root, a text and a leaf child get no "or" alternative, so no deletion cost is recorded. item
// keeps only location.
TEST(ExtendQuery, RootsAndLeafChildrenGetNoAlternative) {
  ExtendedQuery leaf = extendQuery(el("person", {}, {{"var", "X"}}), 2);
  EXPECT_EQ(dump(leaf.tree), "2");
  EXPECT_EQ(leaf.mapping, (Pairs{{"2", "person"}}));
  EXPECT_TRUE(leaf.sumDelCost.empty());
  EXPECT_EQ(leaf.variables, (Pairs{{"2", "X"}}));
  EXPECT_EQ(leaf.lastId, 2);

  ExtendedQuery text = extendQuery(txTree("Rome"), 2);
  EXPECT_EQ(dump(text.tree), "'2");
  EXPECT_EQ(text.mapping, (Pairs{{"2", "Rome"}}));
  EXPECT_TRUE(text.sumDelCost.empty());
  EXPECT_EQ(text.lastId, 2);

  ExtendedQuery item = extendQuery(el("item", {el("location"), el("ignored")}), 2);
  EXPECT_EQ(dump(item.tree), "2(3)");
  EXPECT_EQ(item.mapping, (Pairs{{"2", "item"}, {"3", "location"}}));
  EXPECT_TRUE(item.sumDelCost.empty());
  EXPECT_EQ(item.lastId, 3);
}

// description becomes "or" 3 with two branches: the kept description 4 over its text 5, and the
// text alone as 6. The deletion cost 5 is recorded at 6, the top of the deleted copy.
TEST(ExtendQuery, ElementOverText) {
  ExtendedQuery x = extendQuery(el("item", {el("description", {txTree("gold")})}), 2);
  EXPECT_EQ(dump(x.tree), "2(3(4('5),'6))");
  // The mapping lists the deleted copy's text 6 before the kept text 5, so the comparisons below
  // check exact list order rather than id order.
  EXPECT_EQ(x.mapping, (Pairs{{"2", "item"}, {"3", "or"}, {"4", "description"}, {"6", "gold"},
                              {"5", "gold"}}));
  EXPECT_EQ(x.sumDelCost, (SDC{{"6", 5}}));
  EXPECT_EQ(x.lastId, 6);
}

// Each element below the root that has a child becomes an "or" of a kept copy and a copy with that
// element removed: people at 3, person at 5 and 9.
TEST(ExtendQuery, ChainWithVariableAndMark) {
  Tree p = el("site", {el("people", {el("person", {el("name", {}, {{"var", "X"}})},
                                         {{"type", "E"}})})});
  ExtendedQuery x = extendQuery(p, 2);
  EXPECT_EQ(dump(x.tree), "2(3(4(5(6(7),8)),9(10(11),12)))");
  EXPECT_EQ(x.mapping,
            (Pairs{{"2", "site"}, {"3", "or"}, {"4", "people"}, {"9", "or"}, {"10", "person"},
                   {"12", "name"}, {"11", "name"}, {"5", "or"}, {"6", "person"}, {"8", "name"},
                   {"7", "name"}}));
  // Cost 5 is recorded at the top of each deleted copy: 9, 12 and 8.
  EXPECT_EQ(x.sumDelCost, (SDC{{"9", 5}, {"12", 5}, {"8", 5}}));
  // Only the kept name at 7 keeps X. Every other copy of it is listed as "CX".
  EXPECT_EQ(x.variables, (Pairs{{"7", "X"}, {"8", "CX"}, {"11", "CX"}, {"12", "CX"}}));
  EXPECT_EQ(x.searchTypes, (Pairs{{"6", "E"}, {"10", "E"}}));
  EXPECT_EQ(x.lastId, 12);
}

// When profile is deleted (8), its "and" group stands in its place with both sons 9 and 10. Cost 5
// is recorded at the group and at each son.
TEST(ExtendQuery, GroupAtTheTopOfADeletion) {
  Tree p = el("person", {el("profile", {el("and", {el("age"), el("education")})})});
  ExtendedQuery x = extendQuery(p, 2);
  EXPECT_EQ(dump(x.tree), "2(3(4(5(6,7)),8(9,10)))");
  EXPECT_EQ(x.mapping, (Pairs{{"2", "person"}, {"3", "or"}, {"4", "profile"}, {"8", "and"},
                              {"10", "education"}, {"9", "age"}, {"5", "and"},
                              {"7", "education"}, {"6", "age"}}));
  EXPECT_EQ(x.sumDelCost, (SDC{{"8", 5}, {"10", 5}, {"9", 5}}));
  EXPECT_EQ(x.lastId, 10);
}

// The group at 3 gets no alternative itself, and the leaf name keeps id 4. Only profile, which has
// a child, becomes "or" 5 with the kept copy 6 and the deleted copy 8.
TEST(ExtendQuery, GroupBelowTheRoot) {
  Tree p = el("person", {el("and", {el("name", {}, {{"var", "X"}}), el("profile", {el("age")})})});
  ExtendedQuery x = extendQuery(p, 2);
  EXPECT_EQ(dump(x.tree), "2(3(4,5(6(7),8)))");
  EXPECT_EQ(x.mapping, (Pairs{{"2", "person"}, {"3", "and"}, {"5", "or"}, {"6", "profile"},
                              {"8", "age"}, {"7", "age"}, {"4", "name"}}));
  EXPECT_EQ(x.sumDelCost, (SDC{{"8", 5}}));
  EXPECT_EQ(x.variables, (Pairs{{"4", "X"}}));
  EXPECT_EQ(x.lastId, 8);
}

TEST(ExtendQuery, GroupsIgnoreAttributesAndRootGroupsArePlain) {
  // Below the root, a group with attributes is still a group.
  ExtendedQuery g = extendQuery(el("a", {el("or", {el("b"), el("c")}, {{"var", "X"}})}), 2);
  EXPECT_EQ(dump(g.tree), "2(3(4,5))");
  EXPECT_TRUE(g.variables.empty());
  // A root named "and" keeps only its first child.
  ExtendedQuery r = extendQuery(el("and", {el("b"), el("c")}), 2);
  EXPECT_EQ(dump(r.tree), "2(3)");
  EXPECT_EQ(r.mapping, (Pairs{{"2", "and"}, {"3", "b"}}));
  // A group without sons.
  ExtendedQuery e = extendQuery(el("a", {el("x", {el("or")})}), 2);
  // x gets an alternative (3) even though its only child is an empty group: the kept x is 4 over
  // group 5, and the deleted copy 6 carries cost 5.
  EXPECT_EQ(dump(e.tree), "2(3(4(5),6))");
  EXPECT_EQ(e.sumDelCost, (SDC{{"6", 5}}));
}

TEST(ExtendQuery, FirstIdShiftsEveryId) {
  Tree p = el("item", {el("description", {txTree("gold")})});
  ExtendedQuery x = extendQuery(p, 102);
  EXPECT_EQ(dump(x.tree), "102(103(104('105),'106))");
  EXPECT_EQ(x.sumDelCost, (SDC{{"106", 5}}));
  EXPECT_EQ(x.lastId, 106);
}

// Counts the nodes of a tree without recursion.
std::size_t countNodes(const Tree& t) {
  // An explicit stack visits the nodes in any order, which is enough for a count and avoids
  // recursion on deep trees.
  std::size_t n = 0;
  std::vector<Tree> stack{t};
  while (!stack.empty()) {
    Tree x = stack.back();
    stack.pop_back();
    ++n;
    for (const Tree& c : x.children()) stack.push_back(c);
  }
  return n;
}

TEST(ExtendQuery, GrowthOfAChain) {
  // A chain of m elements with a child above a leaf grows to 3 * 2^m - 2
  // nodes; the root stays a single node above it.
  for (int m = 1; m <= 10; ++m) {
    Tree chain = el("leaf");
    for (int i = 0; i < m; ++i) chain = el("e" + std::to_string(i), {chain});
    ExtendedQuery x = extendQuery(el("root", {chain}), 2);
    const std::size_t expected = 3 * (std::size_t{1} << m) - 2;
    EXPECT_EQ(countNodes(x.tree), expected + 1) << m;
    EXPECT_EQ(x.mapping.size(), expected + 1) << m;
    // Ids start at 2, so expected + 1 nodes end at expected + 2. For m = 1 that is 4 + 1 = 5 nodes
    // with ids 2 to 6. The a-b-c-d chain has m = 2, giving 10 + 1 nodes with ids 2 to 12.
    EXPECT_EQ(x.lastId, static_cast<int>(expected) + 2) << m;
  }
  // Four elements deep from id 2 ends at id 12.
  EXPECT_EQ(extendQuery(el("a", {el("b", {el("c", {el("d")})})}), 2).lastId, 12);
}

TEST(ExtendQuery, OversizedAndOverdeepPatternsFailCleanly) {
  // 40 elements with a child would extend to 3 * 2^40 nodes.
  Tree chain = el("leaf");
  for (int i = 0; i < 40; ++i) chain = el("e", {chain});
  // The depth check refuses the pattern with this report before any copying starts.
  EXPECT_EQ(fatalReport([&] { extendQuery(el("root", {chain}), 2); }),
            "Attention: the query pattern is too deep to be extended");
  // Plain numbering is linear, but a pattern nested beyond any written one
  // fails instead of exhausting the stack; so does a deep nest of groups.
  Tree deep = el("leaf");
  for (int i = 0; i < 100000; ++i) deep = el("e", {deep});
  // Numbering a chain 100000 deep must end in a FatalError of some kind.
  EXPECT_NE(fatalReport([&] { visitQuery(deep, 2); }), "<no error>");
  Tree groups = el("leaf");
  for (int i = 0; i < 100000; ++i) groups = el("and", {groups});
  EXPECT_NE(fatalReport([&] { extendQuery(el("root", {groups}), 2); }), "<no error>");
  // Moderately deep group nests are fine.
  Tree some = el("leaf");
  for (int i = 0; i < 200; ++i) some = el("or", {some});
  // Groups add no alternatives: root 2, the 200 groups 3 to 202, and the leaf 203.
  EXPECT_EQ(extendQuery(el("root", {some}), 2).lastId, 203);
}

TEST(ExtendQuery, IdsAreUniqueAndListsAscend) {
  Tree p = el("site", {el("people", {el("and", {el("person", {el("name", {}, {{"var", "N"}})},
                                                        {{"var", "P"}, {"type", "E"}}),
                                                 el("x", {txTree("t")}, {{"var", "Xy"}})})})});
  ExtendedQuery x = extendQuery(p, 2);
  std::vector<int> ids;
  for (const auto& [id, label] : x.mapping) ids.push_back(std::stoi(id));
  std::sort(ids.begin(), ids.end());
  // After sorting, the ids run from 2 to lastId with no gap or repeat.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int>(i) + 2);
  EXPECT_EQ(ids.back(), x.lastId);
  for (std::size_t i = 1; i < x.variables.size(); ++i)
    EXPECT_LT(std::stoi(x.variables[i - 1].first), std::stoi(x.variables[i].first));
  // Variables ascend strictly by id. Search types may repeat an id, because one node can carry
  // several types.
  for (std::size_t i = 1; i < x.searchTypes.size(); ++i)
    EXPECT_LE(std::stoi(x.searchTypes[i - 1].first), std::stoi(x.searchTypes[i].first));
  // A long name is the same in every copy.
  for (const auto& [id, name] : x.variables)
    EXPECT_TRUE(name == "P" || name == "CP" || name == "N" || name == "CN" || name == "Xy") << name;
}

TEST(ExtendQuery, Failures) {
  // A root that is a text with children fails in extendQuery itself. The report carries a source
  // span before the message.
  const std::string notText = fatalReport([] { extendQuery(Tree(xml::TXNode{"t"}, {el("a")}), 2); });
  EXPECT_EQ(notText.find("(30,0)-(42,107): Non-exhaustive patterns in function extendQuery") !=
                std::string::npos,
            true)
      << notText;
  // A malformed first child of the root is met by verifyDepth.
  const std::string first =
      fatalReport([] { extendQuery(el("a", {Tree(xml::TXNode{"t"}, {el("b")})}), 2); });
  EXPECT_NE(first.find("(92,43)-(94,159): Non-exhaustive patterns in case"), std::string::npos)
      << first;
  // A malformed son of a group is met by extendAux.
  const std::string son = fatalReport(
      [] { extendQuery(el("a", {el("and", {el("b"), Tree(xml::PINode{"p", "d"}, {})})}), 2); });
  EXPECT_NE(son.find("(45,46)-(67,186): Non-exhaustive patterns in case"), std::string::npos)
      << son;
  // The kept copy of an element reports its own id: b is kept as 6.
  EXPECT_EQ(fatalReport([] {
              extendQuery(el("a", {el("x", {el("b", {el("c")}, {{"var", "X"}, {"var", "Y"}})})}), 2);
            }),
            "Multiple variable at node \"6\"");
  // An empty variable name inside a deletion alternative.
  EXPECT_NE(fatalReport([] { extendQuery(el("a", {el("b", {el("c", {}, {{"var", ""}})})}), 2); })
                .find("function markDuplicate"),
            std::string::npos);
}

// The flat form written back as the tree it stands for.
Tree treeOf(const FlatPattern& f, std::uint32_t n) {
  // Rebuilds the tree from the flat form. A node's children are kidCount entries of kids starting
  // at firstKid, and every label is the node's number.
  const FlatPattern::Node& node = f.nodes[n];
  if (node.text) return txTree(std::to_string(node.number));
  std::vector<Tree> kids;
  for (std::uint32_t i = 0; i < node.kidCount; ++i) kids.push_back(treeOf(f, f.kids[node.firstKid + i]));
  return el(std::to_string(node.number), std::move(kids));
}

// For each pattern and start id, the flat form must show the same tree and the same lists as
// extendQuery.
TEST(ExtendQueryFlat, GivesTheTreeAndListsOfTheTreeForm) {
  Tree chain = el("name");
  for (int i = 0; i < 6; ++i) chain = el("person", {chain});
  const std::vector<Tree> patterns{
      el("a"), txTree("t"), el("a", {txTree("t")}), chain,
      el("site", {el("people", {el("and", {el("person", {el("name", {}, {{"var", "N"}})},
                                             {{"var", "P"}, {"type", "E"}}),
                                          el("x", {txTree("t")}, {{"var", "Xy"}})})})}),
      el("r", {el("or", {el("a", {el("b")}), txTree("t"), el("xor", {el("c", {el("d", {el("e")})}), el("f")})})})};
  for (const Tree& p : patterns) {
    for (int first : {1, 2, 40}) {
      const ExtendedQuery x = extendQuery(p, first);
      const FlatExtendedQuery f = extendQueryFlat(p, first);
      EXPECT_EQ(xml::show(treeOf(f.pattern, f.pattern.root)), xml::show(x.tree));
      EXPECT_EQ(f.pattern.nodes.size(), x.mapping.size());
      // Every pair of the lists is found at its number, and nothing else.
      EXPECT_EQ(f.pattern.firstNumber, first);
      // labelAt has one slot per id, indexed by id minus firstNumber. For example, id 5 with first
      // 2 is slot 3.
      ASSERT_EQ(f.pattern.labelAt.size(), x.mapping.size());
      for (const auto& [id, label] : x.mapping) {
        const std::string* at = f.pattern.labelAt[static_cast<std::size_t>(std::stoi(id) - first)];
        ASSERT_NE(at, nullptr) << id;
        EXPECT_EQ(*at, label) << id;
      }
      int costs = 0;
      // sdcAt holds 0 where no cost exists, so the nonzero entries must match sumDelCost's pairs
      // one for one.
      for (const int c : f.pattern.sdcAt) costs += c != 0;
      EXPECT_EQ(costs, static_cast<int>(x.sumDelCost.size()));
      for (const auto& [id, c] : x.sumDelCost)
        EXPECT_EQ(f.pattern.sdcAt.at(static_cast<std::size_t>(std::stoi(id) - first)), c) << id;
      EXPECT_EQ(f.variables, x.variables);
      EXPECT_EQ(f.searchTypes, x.searchTypes);
      EXPECT_EQ(f.lastId, x.lastId);
    }
  }
}

TEST(ExtendQueryFlat, FailsAsTheTreeFormFails) {
  Tree chain = el("leaf");
  for (int i = 0; i < 40; ++i) chain = el("e", {chain});
  const std::vector<Tree> bad{
      el("root", {chain}),
      Tree(xml::TXNode{"t"}, {el("a")}),
      el("a", {Tree(xml::TXNode{"t"}, {el("b")})}),
      el("a", {el("and", {el("b"), Tree(xml::PINode{"p", "d"}, {})})}),
      el("a", {el("x", {el("b", {el("c")}, {{"var", "X"}, {"var", "Y"}})})}),
      el("a", {el("b", {el("c", {}, {{"var", ""}})})})};
  for (const Tree& p : bad) {
    const std::string tree = fatalReport([&] { extendQuery(p, 2); });
    EXPECT_NE(tree, "<no error>");
    // The flat form must fail with the same report, word for word.
    EXPECT_EQ(fatalReport([&] { extendQueryFlat(p, 2); }), tree);
  }
}

// getSDC returns the cost of the first pair whose id matches as text (5 for "7", not 9), or 0 when
// none matches.
TEST(ExtendQuery, SmallListHelpers) {
  EXPECT_EQ(getSDC("7", SDC{{"3", 5}, {"7", 5}, {"7", 9}}), 5);
  EXPECT_EQ(getSDC("8", SDC{{"3", 5}}), 0);
  EXPECT_EQ(getSDC("07", SDC{{"7", 5}}), 0);  // compared as text
  // addSDC puts (id, cost) in front only when the cost is nonzero.
  EXPECT_EQ(addSDC(4, 0, SDC{{"3", 5}}), (SDC{{"3", 5}}));
  EXPECT_EQ(addSDC(4, 5, SDC{{"3", 5}}), (SDC{{"4", 5}, {"3", 5}}));
  // X at 7 becomes CX because CX is also listed. Name has no such copy and is left as it is.
  EXPECT_EQ(markDuplicate({{"7", "X"}, {"8", "CX"}, {"9", "Name"}}),
            (Pairs{{"7", "CX"}, {"8", "CX"}, {"9", "Name"}}));
}

// ---------------- debug views ----------------

TEST(DebugViews, VisitedQueryOfTheWorkedExample) {
  // The sections come in a fixed order: tree, Mapping, SumDelCost, Variables, two empty lines,
  // Search type, and finally lastId. Each pair is followed by a blank and each list by a newline.
  std::ostringstream out;
  viewVisitedQuery(workedExample(), 2, out);
  const std::string tree =
      "Tree (ELNode \"2\" []) [Tree (ELNode \"3\" []) [Tree (ELNode \"4\" []) [],"
      "Tree (ELNode \"5\" []) [Tree (ELNode \"6\" []) []]]]";
  EXPECT_EQ(out.str(), tree +
                           "\nMapping:\n"
                           "(2, person) (3, and) (4, name) (5, profile) (6, age) \n"
                           "SumDelCost:\n"
                           "(2, \"5\") \n"
                           "Variables:\n"
                           "(4, X) \n"
                           "\n\n"
                           "Search type:\n"
                           "(5, E) \n"
                           "6\n");
}

TEST(DebugViews, ExtendedQueryWithEmptyLists) {
  std::ostringstream out;
  viewExtendedQuery(el("item", {el("description", {txTree("gold")})}), 2, out);
  const std::string s = out.str();
  // Here costs appear without quotes, as "(6, 5)", and the empty variable and search-type lists
  // appear as empty lines.
  EXPECT_NE(s.find("\nMapping:\n(2, item) (3, or) (4, description) (6, gold) (5, gold) \n"
                   "SumDelCost:\n(6, 5) \nVariables:\n\n\n\nSearch type:\n\n6\n"),
            std::string::npos)
      << s;
}

// divideArgs puts elements with children in the first list and childless elements and texts in the
// second, each in input order. A root node makes it fail with a report naming divideArgs.
TEST(DebugViews, DivideArgs) {
  auto [withKids, leaves] =
      divideArgs({el("a"), el("b", {el("x")}), txTree("c"), el("d", {txTree("y")})});
  ASSERT_EQ(withKids.size(), 2u);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(std::get<xml::ELNode>(withKids[0].label()).name, "b");
  EXPECT_EQ(std::get<xml::ELNode>(withKids[1].label()).name, "d");
  EXPECT_EQ(std::get<xml::ELNode>(leaves[0].label()).name, "a");
  EXPECT_EQ(std::get<xml::TXNode>(leaves[1].label()).text, "c");
  auto [e1, e2] = divideArgs({});
  EXPECT_TRUE(e1.empty() && e2.empty());
  EXPECT_NE(fatalReport([] { divideArgs({Tree(xml::RTNode{}, {})}); }).find("divideArgs"),
            std::string::npos);
}

}  // namespace
}  // namespace vorn::query
