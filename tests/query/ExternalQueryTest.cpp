// The evaluation driver: member folds, answer extraction and counting, the
// result tree, and whole runs over small documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/FatalError.hpp"
#include "query/ExternalQuery.hpp"

namespace vorn::query {
namespace {

using xml::Attributes;
using xml::Tree;

// el and tx are short forms of the xml tree builders; attributes default to none.
Tree el(std::string name, std::vector<Tree> kids = {}, Attributes atts = {}) {
  return xml::elTree(std::move(name), std::move(kids), std::move(atts));
}
Tree tx(std::string text) { return xml::txTree(std::move(text)); }

// Compact dump of a result tree: name{a=v,...}(kids) ; texts as 'text.
std::string dump(const Tree& t) {
  std::string out;
  // A text node prints as a quote followed by its text with no closing quote, so 'Anna is the text
  // Anna.
  if (auto* x = std::get_if<xml::TXNode>(&t.label())) {
    out = "'" + x->text;
  } else if (auto* e = std::get_if<xml::ELNode>(&t.label())) {
    out = e->name;
    // Attributes print in stored order inside braces only when there are some, e.g. person{id=p1};
    // an element without any shows its bare name.
    if (!e->attributes.empty()) {
      out += '{';
      for (std::size_t i = 0; i < e->attributes.size(); ++i) {
        if (i) out += ',';
        out += e->attributes[i].first + "=" + e->attributes[i].second;
      }
      out += '}';
    }
  } else {
    // A label that is neither an element nor a text prints as "?".
    out = "?";
  }
  // Children follow in parentheses, comma separated and dumped recursively; a leaf prints no
  // parentheses, so and(C,A,B) is an "and" root over three leaves.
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

std::string dumpAll(const std::vector<Tree>& ts) {
  std::string out;
  // Trees are joined by single spaces with none before the first.
  for (std::size_t i = 0; i < ts.size(); ++i) out += (i ? " " : "") + dump(ts[i]);
  return out;
}

// Every canned answer has pre 7, level 2, last 9 and rename cost 0, so a test can tell whether a
// fold passed an answer on unchanged (pre still 7) or re-recorded it (pre becomes 1).
NodePos answer(int cost, Tree tree) {
  NodePos r;
  r.pre = 7;
  r.level = 2;
  r.last = 9;
  r.renCost = 0;
  r.cost = cost;
  r.node = std::move(tree);
  return r;
}

template <class F>
std::string fatalReport(F f) {
  // Only FatalError is caught and turned into its report text; a normal return gives "<no error>",
  // and any other exception escapes the test helper.
  try {
    f();
  } catch (const FatalError& e) {
    return e.report();
  }
  return "<no error>";
}

// ---------------- member folds ----------------

// A member evaluator over canned members, named by their root label, that
// logs what is computed: "n:X@id" when a member is numbered (its variables
// or last id read), "e:X@id" when its answers are evaluated.
struct FakeMembers {
  struct Member {
    // Each entry gives one answer: costs {3, 1} give the answers "3 A" and "1 A" for a member
    // named A.
    std::vector<int> costs;  // one answer per cost, tree = leaf X
    int size = 1;            // ids the member uses
    std::string var;         // variable bound at its root, if any
  };
  // Keyed by the member's root element name; evaluating a root name not in the map throws from
  // at().
  std::map<std::string, Member> members;
  // Shared so that the evaluator's copies and every lazy value append to one log; a copied
  // FakeMembers shares it until given a new vector.
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();

  MemberEvaluator evaluator() {
    // The members are copied when evaluator() is called, so later edits to members do not reach an
    // evaluator already made.
    auto ms = members;
    auto lg = log;
    return [ms, lg](int id, const Tree& t) {
      // std::get throws if the member root is not an element, so the fake only takes element
      // roots.
      const std::string name = std::get<xml::ELNode>(t.label()).name;
      const Member m = ms.at(name);
      const std::string at = name + "@" + std::to_string(id);
      SubQueryResult r;
      // Answers are computed on the first get of the Lazy, and only then is "e:" logged; a result
      // whose answers are never read leaves no "e:" entry.
      r.answers = std::make_shared<const Lazy<AnswerList>>([m, lg, at, name] {
        lg->push_back("e:" + at);
        AnswerList a;
        for (int c : m.costs) a.push_back(answer(c, el(name)));
        return a;
      });
      r.variables = std::make_shared<const Lazy<VarList>>([m, lg, at, id] {
        lg->push_back("n:" + at);
        // The variable is keyed by the member's first id as text, e.g. {"2", "X"} for a member
        // evaluated at id 2.
        return m.var.empty() ? VarList{} : VarList{{std::to_string(id), m.var}};
      });
      r.lastId = std::make_shared<const Lazy<int>>([m, lg, at, id] {
        lg->push_back("n:" + at);
        // A member at id 3 of size 3 uses ids 3 to 5, so its last id is 3 + 3 - 1 = 5; reading
        // either this or the variables logs "n:".
        return id + m.size - 1;
      });
      return r;
    };
  }
};

std::vector<std::string> costsAndTrees(const AnswerList& as) {
  std::vector<std::string> out;
  // Each answer renders as its cost, a space and its dumped tree, e.g. "7 and(C,A,B)".
  for (const auto& a : as) out.push_back(std::to_string(a.cost) + " " + dump(a.node));
  return out;
}

using Strings = std::vector<std::string>;

TEST(MemberFolds, AndJoinsEveryMemberWithTheLatestFirst) {
  FakeMembers f;
  f.members = {{"A", {{1}, 2, "X"}}, {"B", {{2}, 3, ""}}, {"C", {{4}, 1, "Y"}}};
  auto ev = f.evaluator();
  // Every member has a single answer, so each mode gives the same one joined answer.
  for (const std::string mode : {"best", "all", "bestEx", "allEx", "neg"}) {
    SCOPED_TRACE(mode);
    // A starts at id 2 and takes 2-3, B 4-6 and C 7; the costs add up to 1 + 2 + 4 = 7, and the
    // joined tree lists C, the latest member, before A and B.
    SubQueryResult r = manageANDSons(searchModeOf(mode), ev, ev(2, el("A")), {el("B"), el("C")});
    EXPECT_EQ(costsAndTrees(r.getAnswers()), (Strings{"7 and(C,A,B)"}));
    EXPECT_EQ(r.getAnswers()[0].pre, 1);
    // B binds no variable, so only A's X at 2 and C's Y at 7 appear.
    EXPECT_EQ(r.getVariables(), (VarList{{"2", "X"}, {"7", "Y"}}));
    EXPECT_EQ(r.getLastId(), 7);  // A 2-3, B 4-6, C 7
  }
}

TEST(MemberFolds, NoFurtherMembersGiveTheFirstResultUnchanged) {
  FakeMembers f;
  f.members = {{"A", {{3, 1}, 1, ""}}};
  auto ev = f.evaluator();
  SubQueryResult first = ev(2, el("A"));
  // With no further member the first result comes back as it is, both answers and their order
  // kept.
  SubQueryResult r = manageANDSons(searchModeOf("all"), ev, first, {});
  EXPECT_EQ(costsAndTrees(r.getAnswers()), (Strings{"3 A", "1 A"}));
  EXPECT_EQ(r.getAnswers()[0].pre, 7);  // not re-recorded
  // With no member left the operator is not examined.
  EXPECT_EQ(costsAndTrees(manageOrSons("nand", searchModeOf("all"), ev, first, {}).getAnswers()),
            (Strings{"3 A", "1 A"}));
}

TEST(MemberFolds, EmptyAndNeverEvaluatesLaterMembers) {
  FakeMembers f;
  // A has no answers, so the "and" is empty after A and neither B nor C is evaluated.
  f.members = {{"A", {{}, 1, "X"}}, {"B", {{0}, 2, "Y"}}, {"C", {{0}, 1, ""}}};
  auto ev = f.evaluator();
  SubQueryResult r = manageANDSons(searchModeOf("best"), ev, ev(2, el("A")), {el("B"), el("C")});
  EXPECT_TRUE(r.getAnswers().empty());
  EXPECT_EQ(*f.log, (Strings{"e:A@2"}));
  // Reading the variables numbers the later members, still without evaluating them.
  EXPECT_EQ(r.getVariables(), (VarList{{"2", "X"}, {"3", "Y"}}));
  EXPECT_EQ(r.getLastId(), 5);
  const auto evaluated = std::count_if(f.log->begin(), f.log->end(),
                                       [](const std::string& e) { return e.rfind("e:", 0) == 0; });
  EXPECT_EQ(evaluated, 1);
}

// The members are evaluated in order, each once, the "and" stopping at the
// first empty one; "or" evaluates every member. The all-mode answers are
// held as pairings of the member lists, formed on demand in fold order.
TEST(MemberFolds, AllModePairingsFormedInFoldOrder) {
  FakeMembers f;
  // A has costs {1, 0}, B {2, 2} and C {0}; D has no answers and is used below to stop the fold.
  f.members = {{"A", {{1, 0}, 1, ""}}, {"B", {{2, 2}, 1, ""}}, {"C", {{0}, 1, ""}}, {"D", {{}, 1, ""}}};
  auto ev = f.evaluator();
  SubQueryResult r = manageANDSons(searchModeOf("all"), ev, ev(2, el("A")), {el("B"), el("C")});
  ASSERT_TRUE(r.rootAnswers);
  const RootAnswers& root = r.rootAnswers->get();
  ASSERT_TRUE(root.pairings);
  // 2 × 2 × 1 = 4 pairings; A's first answer pairs with both of B's (1 + 2 + 0 = 3), then A's
  // second (0 + 2 + 0 = 2).
  EXPECT_EQ(root.pairings->count(), 4u);
  EXPECT_EQ(costsAndTrees(pairingRecords(*root.pairings)),
            (Strings{"3 and(C,A,B)", "3 and(C,A,B)", "2 and(C,A,B)", "2 and(C,A,B)"}));
  // A and B are numbered to find where the next member starts; C, the last member, is evaluated
  // but never numbered because nothing follows it.
  EXPECT_EQ(*f.log, (Strings{"e:A@2", "n:A@2", "e:B@3", "n:B@3", "e:C@4"}));

  FakeMembers g = f;
  // The copy would share f's log pointer, so a fresh vector keeps the second run's log separate.
  g.log = std::make_shared<std::vector<std::string>>();
  auto ev2 = g.evaluator();
  SubQueryResult stopped = manageANDSons(searchModeOf("all"), ev2, ev2(2, el("A")), {el("D"), el("C")});
  EXPECT_TRUE(stopped.getAnswers().empty());
  // D has no answers, so C is never evaluated, nor is D numbered.
  EXPECT_EQ(*g.log, (Strings{"e:A@2", "n:A@2", "e:D@3"}));

  // "or": tie groups of equal least costs multiply, a cheaper member resets.
  SubQueryResult o = manageOrSons("or", searchModeOf("all"), ev, ev(2, el("C")), {el("A"), el("B")});
  // C's least cost 0 ties with A's cost 0 answer, giving 1 × 1 joined answer; B's least cost 2 is
  // higher and is left out of the tree.
  EXPECT_EQ(costsAndTrees(o.getAnswers()), (Strings{"0 or(C,A)"}));
}

// A root of many members is folded in a loop: no stack depth per member.
TEST(MemberFolds, WideRootsFoldInALoop) {
  FakeMembers f;
  f.members = {{"A", {{0}, 1, "X"}}, {"B", {{1}, 1, ""}}};
  auto ev = f.evaluator();
  // The 100000 A members take ids 3 to 100002 after B at 2, each binds X, and each adds cost 0 to
  // B's 1; the joined tree holds B plus every A.
  const std::vector<Tree> many(100000, el("A"));
  for (const std::string mode : {"all", "best"}) {
    SubQueryResult r = manageANDSons(searchModeOf(mode), ev, ev(2, el("B")), many);
    EXPECT_EQ(r.getLastId(), 100002);
    EXPECT_EQ(r.getVariables().size(), 100000u);
    EXPECT_EQ(r.getAnswers().size(), 1u);
    EXPECT_EQ(r.getAnswers()[0].cost, 1);
    EXPECT_EQ(r.getAnswers()[0].node.children().size(), 100001u);
  }
  for (const std::string op : {"or", "xor"}) {
    // Each A has a cost 0 answer, cheaper than B's 1, and the ties multiply to 1 × 1 × ... = 1
    // answer.
    SubQueryResult r = manageOrSons(op, searchModeOf("all"), ev, ev(2, el("B")), many);
    EXPECT_EQ(r.getAnswers().size(), 1u);
    EXPECT_EQ(r.getAnswers()[0].cost, 0);
  }
}

TEST(MemberFolds, AndWithAnEmptyLaterMember) {
  FakeMembers f;
  f.members = {{"A", {{0}, 1, "X"}}, {"B", {{}, 1, "Y"}}};
  auto ev = f.evaluator();
  // B's empty answer list empties the join, yet B is still numbered: its Y at 3 shows and the last
  // id is 3.
  SubQueryResult r = manageANDSons(searchModeOf("all"), ev, ev(2, el("A")), {el("B")});
  EXPECT_TRUE(r.getAnswers().empty());
  EXPECT_EQ(r.getVariables(), (VarList{{"2", "X"}, {"3", "Y"}}));
  EXPECT_EQ(r.getLastId(), 3);
}

TEST(MemberFolds, ModeChoosesTheCombinators) {
  FakeMembers f;
  // A has costs {2, 0, 0} and B {0, 0}; "all" and "neg" form 3 × 2 = 6 pairings in A's answer
  // order, "best" and "bestEx" keep one least-cost join.
  f.members = {{"A", {{2, 0, 0}, 1, ""}}, {"B", {{0, 0}, 1, ""}}};
  auto ev = f.evaluator();
  struct Case {
    std::string op, mode;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {"and", "best", {"0 and(A,B)"}},
      {"and", "bestEx", {"0 and(A,B)"}},
      {"and", "all", {"2 and(A,B)", "2 and(A,B)", "0 and(A,B)", "0 and(A,B)", "0 and(A,B)",
                      "0 and(A,B)"}},
      {"and", "neg", {"2 and(A,B)", "2 and(A,B)", "0 and(A,B)", "0 and(A,B)", "0 and(A,B)",
                      "0 and(A,B)"}},
      {"or", "best", {"0 or(A,B)"}},
      {"or", "allEx", {"0 or(A,B)", "0 or(A,B)", "0 or(A,B)", "0 or(A,B)"}},
      {"xor", "best", {"0 A"}},
      {"xor", "all", {"0 A", "0 A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op + " " + c.mode);
    SubQueryResult first = ev(2, el("A"));
    SubQueryResult r = c.op == "and" ? manageANDSons(searchModeOf(c.mode), ev, first, {el("B")})
                                     : manageOrSons(c.op, searchModeOf(c.mode), ev, first, {el("B")});
    EXPECT_EQ(costsAndTrees(r.getAnswers()), c.expected);
  }
}

TEST(MemberFolds, OrAndXorWithAnEmptyFirstMember) {
  FakeMembers f;
  // A has no answers, so "or" and "xor" reduce to B's least-cost answers: "best" keeps one of the
  // two costing 3, "all" keeps both, each as B's own tree.
  f.members = {{"A", {{}, 1, ""}}, {"B", {{4, 3, 3}, 1, ""}}};
  auto ev = f.evaluator();
  for (const std::string op : {"or", "xor"}) {
    SCOPED_TRACE(op);
    SubQueryResult best = manageOrSons(op, searchModeOf("best"), ev, ev(2, el("A")), {el("B")});
    EXPECT_EQ(costsAndTrees(best.getAnswers()), (Strings{"3 B"}));
    EXPECT_EQ(best.getAnswers()[0].pre, 1);  // re-recorded as a combined answer
    SubQueryResult all = manageOrSons(op, searchModeOf("all"), ev, ev(2, el("A")), {el("B")});
    EXPECT_EQ(costsAndTrees(all.getAnswers()), (Strings{"3 B", "3 B"}));
  }
}

TEST(MemberFolds, BadOperatorWithMembersIsFatal) {
  FakeMembers f;
  f.members = {{"A", {{0}, 1, ""}}, {"B", {{0}, 1, ""}}};
  auto ev = f.evaluator();
  // "and" is not an operator manageOrSons accepts once there is a member to join, and the run
  // fails with a non-exhaustive pattern report.
  EXPECT_NE(fatalReport([&] { manageOrSons("and", searchModeOf("all"), ev, ev(2, el("A")), {el("B")}); })
                .find("Non-exhaustive patterns"),
            std::string::npos);
}

// ---------------- answers, counts and root marks ----------------

TEST(ExctractTree, Codes) {
  // Names with ^ suffixes are left as given; extraction does not touch them.
  const AnswerList two = {answer(0, el("a^2^3")), answer(7, el("b^2^5"))};
  // Code 1 puts a Query Rank element carrying the cost before each tree, and code 0 gives the
  // trees alone.
  EXPECT_EQ(dumpAll(exctractTree(1, two)), "Query Rank{rank=0} a^2^3 Query Rank{rank=7} b^2^5");
  EXPECT_EQ(dumpAll(exctractTree(0, two)), "a^2^3 b^2^5");
  const AnswerList four = {answer(5, el("p")), answer(0, el("q")), answer(2, el("r")),
                           answer(0, el("s"))};
  // Code 2 keeps only the cost 0 answers, in their order; code 3 gives nothing on an empty list
  // and is fatal on a non-empty one.
  EXPECT_EQ(dumpAll(exctractTree(2, four)), "q s");
  EXPECT_TRUE(exctractTree(2, {answer(5, el("p"))}).empty());
  EXPECT_TRUE(exctractTree(3, {}).empty());
  EXPECT_NE(fatalReport([&] { exctractTree(3, two); }), "<no error>");
}

TEST(ExctractTree, RestoresAttributes) {
  // A child named "@x" with exactly one text child becomes attribute x; "@two" with two texts and
  // "@none" with none stay children, and nested elements are converted too.
  Tree t = el("person", {el("@id", {tx("x")}), el("@two", {tx("a"), tx("b")}), el("@none"),
                         el("name", {el("@lang", {tx("it")}), tx("Anna")})});
  EXPECT_EQ(dumpAll(exctractTree(0, {answer(0, t)})),
            "person{id=x}(@two('a,'b),@none,name{lang=it}('Anna))");
}

TEST(CountAux, CountsCostsWithinTheBound) {
  const AnswerList as = {answer(0, tx("a")), answer(5, tx("b")), answer(6, tx("c")),
                         answer(12, tx("d"))};
  // Answers with cost up to the bound are counted and added to the start: bound 5 takes costs 0
  // and 5, so 2; bound 12 takes all 4, plus 10 gives 14; an empty list gives the start, 9.
  EXPECT_EQ(countAux(as, 5, 0), 2u);
  EXPECT_EQ(countAux(as, 0, 0), 1u);
  EXPECT_EQ(countAux(as, 12, 10), 14u);
  EXPECT_EQ(countAux({}, 3, 9), 9u);
}

TEST(AdjustRoot, MarksOnlyCombinationRoots) {
  struct Case {
    Tree in;
    std::string out;
  };
  // Only element roots named exactly "and", "or" or "xor" gain the suffix "^1^0"; other case,
  // other names, a name already suffixed and a text root stay as they are, and all other fields
  // are kept.
  const std::vector<Case> cases = {
      {el("or", {el("a^2^3"), el("b^3^4")}), "or^1^0(a^2^3,b^3^4)"},
      {el("and", {el("a^2^3")}), "and^1^0(a^2^3)"},
      {el("xor"), "xor^1^0"},
      {el("AND", {el("a")}), "AND(a)"},
      {el("xor1"), "xor1"},
      {el("or^3^8"), "or^3^8"},
      {tx("or"), "'or"},
  };
  for (const auto& c : cases) {
    NodePos r = adjustRoot(answer(4, c.in));
    EXPECT_EQ(dump(r.node), c.out);
    EXPECT_EQ(r.pre, 7);
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.last, 9);
    EXPECT_EQ(r.cost, 4);
  }
  // A combination root with attributes is fatal.
  EXPECT_NE(fatalReport([] { adjustRoot(answer(0, el("or", {}, {{"a", "b"}}))); }), "<no error>");
}

// ---------------- result tree ----------------

TEST(SearchSettings, TextsOfTheRuleTreeReadOnce) {
  EXPECT_EQ(searchModeOf("best"), SearchMode::Best);
  EXPECT_EQ(searchModeOf("all"), SearchMode::All);
  EXPECT_EQ(searchModeOf("bestEx"), SearchMode::BestEx);
  EXPECT_EQ(searchModeOf("allEx"), SearchMode::AllEx);
  EXPECT_EQ(searchModeOf("neg"), SearchMode::Neg);
  EXPECT_EQ(filterTypeOf("P"), FilterType::Positive);
  EXPECT_EQ(filterTypeOf("N"), FilterType::Negative);
  // The names are case sensitive and the empty text is rejected; each of the three readers fails
  // on every one of these.
  for (const char* bad : {"", "Best", "some"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(fatalReport([&] { searchModeOf(bad); }), "<no error>");
    EXPECT_NE(fatalReport([&] { searchTypeOf(bad); }), "<no error>");
    EXPECT_NE(fatalReport([&] { filterTypeOf(bad); }), "<no error>");
  }
}

TEST(BuildQueryResult, Forms) {
  // costs07 holds one exact and one costly answer; costs35 has no cost 0 answer, so exact modes
  // find nothing in it.
  const AnswerList costs07 = {answer(0, el("a")), answer(7, el("b"))};
  const AnswerList costs35 = {answer(3, el("a")), answer(5, el("b"))};
  struct Case {
    const char* what;
    AnswerList records;
    std::string mode;
    int flag, level, threshold;
    std::string expected;
  };
  // Threshold -1 asks for answers, -2 counts all, 0 or more counts within that cost, and other
  // negatives give answers; level 1 ranks and level 0 does not; flag 0 takes a single
  // whole-document record.
  const std::vector<Case> cases = {
      {"no records", {}, "best", 1, 1, -1, "Empty Result"},
      {"no records, counting", {}, "best", 1, 1, -2, "Empty Result"},
      {"no records, counting with a bound", {}, "allEx", 1, 0, 4, "Empty Result"},
      {"ranked", costs07, "best", 1, 1, -1, "0000(Query Rank{rank=0},a,Query Rank{rank=7},b)"},
      {"ranked, all", costs07, "all", 1, 1, -1, "0000(Query Rank{rank=0},a,Query Rank{rank=7},b)"},
      {"plain at level 0", costs07, "best", 1, 0, -1, "0000(a,b)"},
      {"exact modes keep cost 0", costs07, "bestEx", 1, 1, -1, "0000(a)"},
      {"exact modes at level 0", costs07, "allEx", 1, 0, -1, "0000(a)"},
      {"exact modes without cost 0", costs35, "allEx", 1, 1, -1, "Empty Result"},
      {"count all", costs35, "allEx", 1, 1, -2, "0000{Embedding Num=2}"},
      {"count within 0", costs07, "best", 1, 1, 0, "0000{Embedding Num=1}"},
      {"count within 7", costs07, "best", 1, 1, 7, "0000{Embedding Num=2}"},
      {"count none within", costs35, "best", 1, 1, 2, "0000{Embedding Num=0}"},
      {"other negative thresholds give answers", costs07, "best", 1, 0, -5, "0000(a,b)"},
      {"negative", {answer(0, el("site", {el("x")}))}, "neg", 0, 1, -1, "0000(site(x))"},
      {"negative, empty text", {answer(0, tx("empty text"))}, "neg", 0, 0, -1, "0000('empty text)"},
      {"negative count", {answer(0, el("site"))}, "neg", 0, 1, 3, "0000{Embedding Num=1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Results sit under a root named "0000", and any run with no records gives the single node
    // "Empty Result" whatever the threshold.
    EXPECT_EQ(dump(buildQueryResult(c.records, searchModeOf(c.mode), c.flag, c.level, c.threshold)), c.expected);
  }
}

TEST(BuildQueryResult, BadCodesAndFlags) {
  const AnswerList one = {answer(0, el("a"))};
  // Level 3, flag 3, and two records under flag 0 are each fatal.
  EXPECT_NE(fatalReport([&] { buildQueryResult(one, searchModeOf("best"), 1, 3, -1); }), "<no error>");
  EXPECT_NE(fatalReport([&] { buildQueryResult(one, searchModeOf("best"), 3, 1, -1); }), "<no error>");
  EXPECT_NE(fatalReport([&] { buildQueryResult({one[0], one[0]}, searchModeOf("neg"), 0, 1, -1); }),
            "<no error>");
  // Counting or building over no records also gives "Empty Result".
  EXPECT_EQ(dump(countEmbedding({}, 0)), "Empty Result");
  EXPECT_EQ(dump(buildUniqueTree({}, 1)), "Empty Result");
}


// ---------------- whole runs ----------------

namespace e2e {

std::string readPeople() {
  // VORN_TEST_DATA names the test data folder; the whole file is read into one string.
  std::ifstream in(std::string(VORN_TEST_DATA) + "/driver/people.xml");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string run(const std::string& mode, const std::string& type, const std::string& doc,
                const ConditionSet& conds, const std::string& filter, int level,
                const Tree& pattern, int threshold) {
  // Runs compare as the compact dump of the result tree.
  return dump(evalExternalQuery(mode, type, doc, conds, filter, level, pattern, threshold));
}

// person over age: p1 has it as a child, p2 two levels down (cost 2).
Tree personAge() { return el("person", {el("age")}); }
// person over profile over age: only p2 has a profile; deleting it costs 5.
Tree personProfileAge() { return el("person", {el("profile", {el("age")})}); }

// The whole people document as dump shows it, expected wherever a negative filter removes nothing.
const std::string kWholePeople =
    "site(people(person{id=p1}(name('Anna),age('30)),"
    "person{id=p2}(name('Bruno),profile{income=12}(age('41)))))";

struct RunCase {
  const char* what;
  std::string mode;
  std::string filter;
  int level;
  Tree pattern;
  int threshold;
  std::string expected;
};

TEST(EvalExternalQuery, ModesLevelsFiltersAndCounts) {
  const std::string doc = readPeople();
  // The negative filter takes every matched age out: p1's age and p2's age under its profile.
  const std::string negPA =
      "0000(site(people(person{id=p1}(name('Anna)),person{id=p2}(name('Bruno),"
      "profile{income=12}))))";
  // personProfileAge matches only p2 without deleting, so only p2's age goes and p1 keeps its age.
  const std::string negPPA =
      "0000(site(people(person{id=p1}(name('Anna),age('30)),person{id=p2}(name('Bruno),"
      "profile{income=12}))))";
  // Answers come in document order, p1 then p2, not by cost: personProfileAge gives p1 at 5
  // (profile deleted) before p2 at 0.
  const std::vector<RunCase> cases = {
      {"best ranks at level 1", "best", "P", 1, personAge(), -1,
       "0000(Query Rank{rank=0},person(age),Query Rank{rank=2},person(age))"},
      {"all ranks at level 1", "all", "P", 1, personAge(), -1,
       "0000(Query Rank{rank=0},person(age),Query Rank{rank=2},person(age))"},
      {"best is plain at level 0", "best", "P", 0, personAge(), -1,
       "0000(person(age),person(age))"},
      {"all is plain at level 0", "all", "P", 0, personAge(), -1,
       "0000(person(age),person(age))"},
      {"bestEx keeps cost 0 only", "bestEx", "P", 1, personAge(), -1, "0000(person(age))"},
      {"allEx keeps cost 0 only", "allEx", "P", 0, personAge(), -1, "0000(person(age))"},
      {"best deletes an inner element at 5", "best", "P", 1, personProfileAge(), -1,
       "0000(Query Rank{rank=5},person(age),Query Rank{rank=0},person(profile(age)))"},
      {"exact modes delete nothing", "allEx", "P", 1, personProfileAge(), -1,
       "0000(person(profile(age)))"},
      {"count all", "best", "P", 1, personAge(), -2, "0000{Embedding Num=2}"},
      {"count within 0", "best", "P", 1, personAge(), 0, "0000{Embedding Num=1}"},
      {"count within 1", "all", "P", 0, personAge(), 1, "0000{Embedding Num=1}"},
      {"count within 2", "best", "P", 1, personAge(), 2, "0000{Embedding Num=2}"},
      {"exact count of all counts costs above 0", "bestEx", "P", 1, personAge(), -2,
       "0000{Embedding Num=2}"},
      {"exact mode drops what it cannot match", "bestEx", "P", 1, personProfileAge(), -2,
       "0000{Embedding Num=1}"},
      {"no answer", "best", "P", 1, el("closed_auction"), -1, "Empty Result"},
      {"no answer when counting", "all", "P", 1, el("closed_auction"), 3, "Empty Result"},
      {"negative removes the answers", "best", "N", 1, personAge(), -1, negPA},
      {"negative ignores its keyword", "allEx", "N", 0, personAge(), -1, negPA},
      {"negative never deletes inner elements", "bestEx", "N", 1, personProfileAge(), -1,
       negPPA},
      {"negative without answers keeps the document", "all", "N", 1, el("closed_auction"), -1,
       "0000(" + kWholePeople + ")"},
      {"negative removing everything", "best", "N", 1, el("site"), -1, "0000('empty text)"},
      {"negative count", "best", "N", 1, personAge(), 0, "0000{Embedding Num=1}"},
      {"negative count of all", "allEx", "N", 0, el("closed_auction"), -2,
       "0000{Embedding Num=1}"},
      {"a text pattern", "allEx", "P", 1, tx("Anna"), -1, "0000('Anna)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every run here uses search type "E" and no conditions.
    EXPECT_EQ(run(c.mode, "E", doc, ConditionSet{}, c.filter, c.level, c.pattern, c.threshold),
              c.expected);
  }
}

TEST(EvalExternalQuery, SearchTypes) {
  const std::string doc = readPeople();
  const ConditionSet none;
  const Tree persona = el("persona", {el("age")});
  // Type "N" lets persona match person: p1 at rank 2 and p2 at 4, whose deeper age adds the same 2
  // as in personAge.
  const std::string renamed =
      "0000(Query Rank{rank=2},person(age),Query Rank{rank=4},person(age))";
  EXPECT_EQ(run("best", "N", doc, none, "P", 1, persona, -1), renamed);
  EXPECT_EQ(run("best", "E", doc, none, "P", 1, persona, -1), "Empty Result");
  // A marked node is searched with the other type, in "best" and "all" only.
  const Tree marked = el("persona", {el("age")}, {{"type", "E"}});
  EXPECT_EQ(run("best", "E", doc, none, "P", 1, marked, -1), renamed);
  // The marked node flips the type: under "N" in "all" it is searched exactly and finds nothing.
  EXPECT_EQ(run("all", "N", doc, none, "P", 1, marked, -1), "Empty Result");
  EXPECT_EQ(run("bestEx", "E", doc, none, "P", 1, marked, -1), "Empty Result");
  // The exact modes and negative filters search exactly whatever they are given.
  EXPECT_EQ(run("allEx", "N", doc, none, "P", 1, persona, -1), "Empty Result");
  // Under a negative filter persona finds no person, so the whole document is kept.
  EXPECT_EQ(run("best", "N", doc, none, "N", 1, persona, -1), "0000(" + kWholePeople + ")");
}

TEST(EvalExternalQuery, PatternRoots) {
  const std::string doc = readPeople();
  const ConditionSet none;
  const Tree nameAndAge = el("and", {el("name"), el("age")});
  // Two names times two ages make 4 exact joins in allEx; "best" keeps one.
  EXPECT_EQ(run("allEx", "E", doc, none, "P", 1, nameAndAge, -1),
            "0000(and(name,age),and(name,age),and(name,age),and(name,age))");
  EXPECT_EQ(run("best", "E", doc, none, "P", 1, nameAndAge, -1),
            "0000(Query Rank{rank=0},and(name,age))");
  // The "and" member is folded first, then joined with the "or"'s second member.
  EXPECT_EQ(run("best", "E", doc, none, "P", 1, el("or", {nameAndAge, el("person")}), -1),
            "0000(Query Rank{rank=0},or(person,name,age))");
  // xor keeps the winning member's own answers.
  EXPECT_EQ(run("all", "E", doc, none, "P", 1, el("xor", {el("closed_auction"), personAge()}), -1),
            "0000(Query Rank{rank=0},person(age))");
  // A root with one member gives that member's answers unjoined.
  EXPECT_EQ(run("allEx", "E", doc, none, "P", 0, el("and", {personAge()}), -1),
            "0000(person(age))");
  // Negative filters remove joined answers member by member.
  EXPECT_EQ(run("best", "N", doc, none, "N", 1, el("and", {el("name"), el("closed_auction")}), -1),
            "0000(" + kWholePeople + ")");
  // Every name and age is taken out, leaving p1 bare and p2 with only its profile.
  EXPECT_EQ(run("best", "N", doc, none, "N", 1, el("and", {el("name"), el("age")}), -1),
            "0000(site(people(person{id=p1},person{id=p2}(profile{income=12}))))");
}

TEST(EvalExternalQuery, VariablesGraftTheirContent) {
  const std::string doc = readPeople();
  const Tree p = el("person", {el("name", {}, {{"var", "X"}})});
  // The element bound to X keeps its document content, here the name text; unbound pattern leaves
  // show none, as person(age) does.
  EXPECT_EQ(run("all", "E", doc, ConditionSet{}, "P", 1, p, -1),
            "0000(Query Rank{rank=0},person(name('Anna)),Query Rank{rank=0},person(name('Bruno)))");
  EXPECT_EQ(run("bestEx", "E", doc, ConditionSet{}, "P", 0, p, -1),
            "0000(person(name('Anna)),person(name('Bruno)))");
}

std::string rootLabel(const NodePos& r) {
  const auto* e = std::get_if<xml::ELNode>(&r.node.label());
  // Gives the root element's name with any suffix, or the text of a text root.
  return e ? e->name : std::get<xml::TXNode>(r.node.label()).text;
}

TEST(SubQueries, NumberingByModeAndIdsAcrossMembers) {
  const index::ParsedText d = index::parseText(readPeople());
  auto simple = [&](const std::string& mode, int firstId, const Tree& p) {
    // evalSimpleQuery numbers the pattern from firstId against the parsed document's indexes.
    return evalSimpleQuery(searchModeOf(mode), SearchType::Exact, d.elementIndex, d.textIndex, d.mapping, d.dataTree,
                           firstId, p);
  };
  auto dispatch = [&](const std::string& mode, const Tree& p) {
    // manageExtQuery starts numbering at id 2.
    return manageExtQuery(searchModeOf(mode), SearchType::Exact, d.elementIndex, d.textIndex, d.mapping, 2, p);
  };

  // The root's id goes to the evaluator: answer roots carry it.
  SubQueryResult named = simple("best", 2, el("person", {el("name", {}, {{"var", "X"}})}));
  ASSERT_EQ(named.getAnswers().size(), 2u);
  // The answer root's name carries the root's id 2 after the name.
  EXPECT_EQ(rootLabel(named.getAnswers()[0]), "person^2^3");
  EXPECT_EQ(named.getVariables(), (VarList{{"3", "X"}}));
  EXPECT_EQ(named.getLastId(), 3);
  const SubQueryResult from10 = simple("allEx", 10, el("person"));
  EXPECT_EQ(rootLabel(from10.getAnswers()[0]), "person^10^3");

  // "best" and "all" extend the pattern; the other modes only number it.
  const Tree ppa = el("person", {el("profile", {el("age", {}, {{"var", "A"}})})});
  for (const std::string mode : {"best", "all"}) {
    SubQueryResult r = simple(mode, 2, ppa);
    // "best" and "all" extend the pattern, so A moves from 4 to 5 and a copy named CA takes 6, the
    // last id.
    EXPECT_EQ(r.getVariables(), (VarList{{"5", "A"}, {"6", "CA"}})) << mode;
    EXPECT_EQ(r.getLastId(), 6) << mode;
  }
  for (const std::string mode : {"bestEx", "allEx", "neg"}) {
    SubQueryResult r = simple(mode, 2, ppa);
    EXPECT_EQ(r.getVariables(), (VarList{{"4", "A"}})) << mode;
    EXPECT_EQ(r.getLastId(), 4) << mode;
  }
  // No answer: the numbering's variables and last id all the same.
  SubQueryResult none = simple("best", 2, el("closed_auction", {}, {{"var", "Z"}}));
  EXPECT_TRUE(none.getAnswers().empty());
  EXPECT_EQ(none.getVariables(), (VarList{{"2", "Z"}}));
  EXPECT_EQ(none.getLastId(), 2);
  // The leaf deletion cost: 1000 in the exact modes, 5 otherwise.
  const Tree pp = el("person", {el("profile")});
  // Exact modes find only p2, which has a profile.
  EXPECT_EQ(simple("bestEx", 2, pp).getAnswers().size(), 1u);
  std::vector<int> negCosts;
  const SubQueryResult neg = simple("neg", 2, pp);
  for (const auto& a : neg.getAnswers()) negCosts.push_back(a.cost);
  // "neg" is not an exact mode: p1 gets an answer by deleting the missing profile at 5, then p2 at
  // 0.
  EXPECT_EQ(negCosts, (std::vector<int>{5, 0}));

  // Members are numbered one after another from 2; the root takes no id.
  SubQueryResult members = dispatch(
      "best", el("or", {el("and", {el("name", {}, {{"var", "X"}}), el("age", {}, {{"var", "Y"}})}),
                        el("person", {}, {{"var", "Z"}})}));
  // The or root takes no id; the and's members take 2 and 3 and person takes 4.
  EXPECT_EQ(members.getVariables(), (VarList{{"2", "X"}, {"3", "Y"}, {"4", "Z"}}));
  EXPECT_EQ(members.getLastId(), 4);
  // Roots that are not split: with an attribute, or without members.
  SubQueryResult attributed = dispatch("bestEx", el("and", {el("person"), el("age")}, {{"var", "V"}}));
  // A root with an attribute is numbered as one pattern, not split into members; an or with no
  // members ends at id 2.
  EXPECT_EQ(attributed.getVariables(), (VarList{{"2", "V"}}));
  EXPECT_EQ(attributed.getLastId(), 3);
  EXPECT_EQ(dispatch("all", el("or")).getLastId(), 2);
}

ConditionSet matchCondition(std::string var, std::string pattern) {
  ConditionSet c;
  // A match condition pairs the variable with a pattern text and marks the variable required.
  c.matchConditions = {{var, std::move(pattern)}};
  c.required = {std::move(var)};
  return c;
}
ConditionSet exprCondition(std::string var, std::string text) {
  ConditionSet c;
  // An expression condition lists its variables with the expression text and marks the variable
  // required.
  c.exprConditions = {{{var}, std::move(text)}};
  c.required = {std::move(var)};
  return c;
}

TEST(EvalExternalQuery, Conditions) {
  const std::string doc = readPeople();
  const Tree named = el("person", {el("name", {}, {{"var", "X"}})});
  const ConditionSet anna = matchCondition("X", "Anna");
  // Only p1's name matches "Anna", so one answer and a count of 1.
  EXPECT_EQ(run("all", "E", doc, anna, "P", 1, named, -1),
            "0000(Query Rank{rank=0},person(name('Anna)))");
  EXPECT_EQ(run("all", "E", doc, anna, "P", 1, named, -2), "0000{Embedding Num=1}");
  // A negative filter takes the answer out together with its bound content.
  EXPECT_EQ(run("best", "E", doc, anna, "N", 1, named, -1),
            "0000(site(people(person{id=p1}(age('30)),person{id=p2}(name('Bruno),"
            "profile{income=12}(age('41))))))");
  // Both copies of a variable of an extended pattern are checked.
  const Tree aged = el("person", {el("profile", {el("age", {}, {{"var", "A"}})})});
  // Only p2's age 41 passes A > 35, with no deletion at rank 0; A < 35 leaves p1's age 30, reached
  // by deleting the profile at 5.
  EXPECT_EQ(run("best", "E", doc, exprCondition("A", "A > 35"), "P", 1, aged, -1),
            "0000(Query Rank{rank=0},person(profile(age('41))))");
  EXPECT_EQ(run("best", "E", doc, exprCondition("A", "A < 35"), "P", 1, aged, -1),
            "0000(Query Rank{rank=5},person(age('30)))");
  // Conditions but no variable: nothing passes; a negative filter keeps the document.
  EXPECT_EQ(run("best", "E", doc, anna, "P", 1, personAge(), -1), "Empty Result");
  EXPECT_EQ(run("best", "E", doc, anna, "N", 1, personAge(), -1), "0000(" + kWholePeople + ")");
}

TEST(EvalExternalQuery, ConditionsOfNoAnswerAreNeverEvaluated) {
  const std::string doc = readPeople();
  const ConditionSet broken = exprCondition("X", "X + + <");
  // closed_auction has no answer, so the broken expression is never parsed.
  EXPECT_EQ(run("best", "E", doc, broken, "P", 1, el("closed_auction", {}, {{"var", "X"}}), -1),
            "Empty Result");
  EXPECT_EQ(fatalReport([&] {
              // With answers to check, the broken expression fails with "Parse error".
              run("best", "E", doc, broken, "P", 1, el("person", {el("age", {}, {{"var", "X"}})}),
                  -1);
            }),
            "Parse error");
}

TEST(EvalExternalQuery, WhatIsNeverComputed) {
  const std::string notXml = "<site><!-- a comment the index rejects --></site>";
  const ConditionSet none;
  // A bad filter type comes before everything, even a broken document and pattern.
  const Tree broken = Tree(xml::TXNode{"t"}, {el("x")});
  // Lower case, two letters, a trailing space and the empty text are all rejected before the
  // document or pattern is touched.
  for (const std::string bad : {"p", "n", "PN", "P ", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(fatalReport([&] { evalExternalQuery("best", "E", notXml, none, bad, 1, broken, -1); })
                  .find("Non-exhaustive patterns in function evalExternalQuery"),
              std::string::npos);
  }
  // A count of a negative filter never looks at the document or the pattern.
  EXPECT_EQ(dump(evalExternalQuery("best", "E", notXml, none, "N", 1, broken, 0)),
            "0000{Embedding Num=1}");
  EXPECT_EQ(dump(evalExternalQuery("allEx", "E", notXml, none, "N", 0, broken, -2)),
            "0000{Embedding Num=1}");
  // A bad pattern root is reported before the document is parsed.
  EXPECT_NE(fatalReport([&] { evalExternalQuery("best", "E", notXml, none, "P", 1, broken, -1); })
                .find("function manageExtQuery"),
            std::string::npos);
  // A document that cannot be indexed fails once a sub-query needs it.
  EXPECT_NE(fatalReport([&] { evalExternalQuery("best", "E", notXml, none, "P", 1, el("site"), -1); }),
            "<no error>");
  // An "and" whose first member has no answer never evaluates the others:
  // the broken second member is not reached.
  EXPECT_EQ(dump(evalExternalQuery("best", "E", readPeople(), none, "P", 1,
                                   el("and", {el("closed_auction"), broken}), -1)),
            "Empty Result");
  // A member whose evaluation would fail (a branch number on its root) is
  // only numbered when the fold's variables are read.
  const Tree branched = el("name[2]");
  // A branch number on the query root fails once its answers are evaluated.
  EXPECT_EQ(fatalReport([&] { evalExternalQuery("all", "E", readPeople(), none, "P", 1, branched, -1); }),
            "Attention: the branch information couldn't be applied to the query root");
  // The and inside the or is empty after closed_auction, so name[2] is only numbered; the or keeps
  // person(age)'s least-cost answer.
  EXPECT_EQ(dump(evalExternalQuery(
                "all", "E", readPeople(), none, "P", 0,
                el("or", {el("and", {el("closed_auction"), branched}), el("person", {el("age")})}), -1)),
            "0000(person(age))");
}

// Counts the elements of a name in a tree, without recursion.
std::size_t countElements(const Tree& t, const std::string& name) {
  std::size_t n = 0;
  std::vector<Tree> stack{t};
  while (!stack.empty()) {
    // Children are copied onto an explicit stack, so deep trees need no recursion.
    Tree x = stack.back();
    stack.pop_back();
    if (auto* e = std::get_if<xml::ELNode>(&x.label()); e && e->name == name) ++n;
    for (const Tree& c : x.children()) stack.push_back(c);
  }
  return n;
}

TEST(EvalExternalQuery, AuctionDocument) {
  std::ifstream in(std::string(VORN_SHARED_DATA) + "/xmark/auction_f0.001.xml");
  // The test is skipped when the shared auction data is absent.
  if (!in) GTEST_SKIP() << "shared auction documents not available";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string doc = ss.str();
  const ConditionSet none;
  // 25 person elements and 114 person attributes (of personref and
  // friends), which match a tag of their name; 11 profiles, 8 ages, every
  // age inside a profile.
  EXPECT_EQ(run("allEx", "E", doc, none, "P", 1, el("person"), -2), "0000{Embedding Num=139}");
  const Tree ppa = personProfileAge();
  // With deletions every person answers; within cost 0, and in bestEx, only the 8 with profile and
  // age do.
  EXPECT_EQ(run("best", "E", doc, none, "P", 1, ppa, -2), "0000{Embedding Num=139}");
  EXPECT_EQ(run("best", "E", doc, none, "P", 1, ppa, 0), "0000{Embedding Num=8}");
  EXPECT_EQ(run("bestEx", "E", doc, none, "P", 1, ppa, -2), "0000{Embedding Num=8}");
  const Tree ranked = evalExternalQuery("all", "E", doc, none, "P", 1, ppa, -1);
  // Each of the 139 answers gets a Query Rank element, while only 8 age elements appear in the
  // ranked tree.
  EXPECT_EQ(countElements(ranked, "Query Rank"), 139u);
  EXPECT_EQ(countElements(ranked, "age"), 8u);
  // A negative filter takes every age out and leaves the people.
  const Tree rest = evalExternalQuery("allEx", "E", doc, none, "N", 1, el("age"), -1);
  // No age remains, while all 25 people and 11 profiles do.
  EXPECT_EQ(countElements(rest, "age"), 0u);
  EXPECT_EQ(countElements(rest, "person"), 25u);
  EXPECT_EQ(countElements(rest, "profile"), 11u);
}

}  // namespace e2e

}  // namespace
}  // namespace vorn::query
