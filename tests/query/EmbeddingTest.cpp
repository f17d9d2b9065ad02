// Tests of the evaluator's record and label helpers, the parent/child join,
// attribute restoration and the lookup, search-type and branch helpers.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/FatalError.hpp"
#include "query/ComputeTestSupport.hpp"
#include "query/Embedding.hpp"

namespace vorn::query {
namespace {

using testing::compact;
using testing::dump;

// Builds a candidate record spanning pre..last at the given level, with an element named name as
// its node; cost is not set here, so it keeps the record's default.
NodePos cand(int pre, int level, int last, const std::string& name, int renCost = 0) {
  NodePos r;
  r.pre = pre;
  r.level = level;
  r.last = last;
  r.renCost = renCost;
  r.node = xml::elTree(name);
  return r;
}

// Builds a child answer whose span is the single position pre, since last equals pre, with its own
// cost and an element labelled label.
NodePos answer(int pre, int level, int cost, const std::string& label) {
  NodePos r;
  r.pre = pre;
  r.level = level;
  r.last = pre;
  r.cost = cost;
  r.node = xml::elTree(label);
  return r;
}

// A FatalError flagged as an unhandled case collapses to "unhandled", any other FatalError gives
// its text, and a call that does not throw gives an empty string; other exception types pass
// through.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.isUnhandledCase() ? "unhandled" : e.text();
  }
  return "";
}

// ---- Answer records and labels -------------------------------------------

TEST(AnswerLabels, SetRenCostReplaces) {
  // renCost is overwritten rather than added (0 becomes 2 and 2 stays 2), while pre, last and the
  // other fields are kept.
  EXPECT_TRUE(setRenCost(2, {}).empty());
  AnswerList got = setRenCost(2, {cand(3, 2, 5, "a", 0), cand(7, 4, 9, "b", 2)});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].renCost, 2);
  EXPECT_EQ(got[1].renCost, 2);
  EXPECT_EQ(got[1].pre, 7);
  EXPECT_EQ(got[1].last, 9);
}

// dump prints each record as pre/cost/node, so "7/4/item^3^7(t1)" is pre 7, cost 4, and a root
// labelled name^"3"^pre over the chosen tree.
TEST(AnswerLabels, BuildPosAppliesTheBranchNumber) {
  const std::vector<xml::Tree> ts{xml::elTree("t1"), xml::elTree("t2"), xml::elTree("t3")};
  struct Case {
    int branch;
    std::string expected;
  };
  // Branch 0 keeps every tree, 1..3 picks that tree, and any negative number (-1 or -5) picks the
  // last one.
  const Case cases[] = {
      {0, "7/4/item^3^7(t1) 7/4/item^3^7(t2) 7/4/item^3^7(t3)"},
      {1, "7/4/item^3^7(t1)"},
      {2, "7/4/item^3^7(t2)"},
      {3, "7/4/item^3^7(t3)"},
      {-1, "7/4/item^3^7(t3)"},
      {-5, "7/4/item^3^7(t3)"},
  };
  for (const Case& c : cases) {
    // Arguments in order: pre 7, level 2, last 9, renCost 2, cost 4, name, label part, branch
    // number and trees; the level, last and renCost checks below follow from them.
    AnswerList got = buildPos(7, 2, 9, 2, 4, "item", "3", c.branch, ts);
    EXPECT_EQ(dump(got), c.expected) << c.branch;
    EXPECT_EQ(got[0].level, 2);
    EXPECT_EQ(got[0].last, 9);
    EXPECT_EQ(got[0].renCost, 2);
  }
  // With no trees there is nothing to select, so branch 0 and the negative branch both give an
  // empty list.
  EXPECT_TRUE(buildPos(7, 2, 9, 0, 4, "item", "3", 0, {}).empty());
  EXPECT_TRUE(buildPos(7, 2, 9, 0, 4, "item", "3", -1, {}).empty());
  // Branch 4 with only three trees is out of range and is reported as an unhandled case.
  EXPECT_EQ(errorOf([&] { buildPos(7, 2, 9, 0, 4, "item", "3", 4, ts); }), "unhandled");
}

TEST(AnswerLabels, GetLabelName) {
  struct Case {
    std::string label, name;
    int flag;
    std::string branch;
  };
  // The branch is the text between the first '[' and a final ']', so "a[b]c]" gives name a and
  // branch "b]c"; flag is 1 whenever brackets are present, even when they are empty.
  const Case cases[] = {
      {"item", "item", 0, ""},     {"item[2]", "item", 1, "2"}, {"item[last]", "item", 1, "last"},
      {"item[]", "item", 1, ""},   {"a[b]c]", "a", 1, "b]c"},   {"", "", 0, ""},
      {"[3]", "", 1, "3"},
  };
  for (const Case& c : cases) {
    LabelName got = getLabelName(c.label);
    EXPECT_EQ(got.name, c.name) << c.label;
    EXPECT_EQ(got.flag, c.flag) << c.label;
    EXPECT_EQ(got.branch, c.branch) << c.label;
  }
  // A '[' without a closing ']' is fatal.
  EXPECT_EQ(errorOf([] { getLabelName("item[2"); }), "unhandled");
  EXPECT_EQ(errorOf([] { getLabelName("item["); }), "unhandled");
}

TEST(AnswerLabels, SetLabelAndAddPre) {
  xml::Tree andRoot = xml::elTree("and", {xml::elTree("a"), xml::elTree("b"), xml::txTree("c")});
  // setLabel appends "^" and the label to the root's name or text and leaves the children
  // untouched.
  EXPECT_EQ(compact(setLabel(andRoot, "1^0")), "and^1^0(a,b,'c')");
  EXPECT_EQ(compact(setLabel(xml::txTree("Rome"), "5^9")), "'Rome^5^9'");
  // An element that already has attributes, a text node with children, and an RT root are all
  // rejected as unhandled.
  EXPECT_EQ(errorOf([] { setLabel(xml::elTree("a", {}, {{"k", "v"}}), "1"); }), "unhandled");
  EXPECT_EQ(errorOf([] { setLabel(xml::Tree(xml::TXNode{"t"}, {xml::elTree("a")}), "1"); }), "unhandled");
  EXPECT_EQ(errorOf([] { setLabel(xml::Tree(xml::RTNode{}, {}), "1"); }), "unhandled");

  NodePos item = cand(12, 6, 20, "item", 2);
  item.cost = 3;
  // addPre appends "^4^12", the given string and then the record's own pre, while pre, level,
  // last, renCost and cost are copied unchanged.
  NodePos got = addPre("4", item);
  EXPECT_EQ(compact(got.node), "item^4^12");
  EXPECT_EQ(got.pre, 12);
  EXPECT_EQ(got.level, 6);
  EXPECT_EQ(got.last, 20);
  EXPECT_EQ(got.renCost, 2);
  EXPECT_EQ(got.cost, 3);
  NodePos rome = cand(13, 8, 13, "");
  rome.node = xml::txTree("Rome");
  EXPECT_EQ(compact(addPre("4", rome).node), "'Rome^4^13'");
}

// ---- Parent/child join ---------------------------------------------------

class JoinTest : public ::testing::Test {
 protected:
  // Maps positions to tag names; a candidate whose pre is absent from it makes join_path fatal, as
  // the last join test shows.
  index::Mapping mapping{std::vector<std::pair<std::int32_t, std::string>>{
      {5, "item"}, {10, "item"}, {11, "listitem"}, {13, "listitem"}, {30, "item"}, {40, "item"}}};
};

// In these cases a child two levels below its candidate adds nothing, and each further level adds
// one to the child's own cost: keyword 12 costs 0 and keyword 18 costs 10-4-2=4.
TEST_F(JoinTest, SkippedLevelsAndDeletion) {
  AnswerList cands{cand(10, 4, 20, "item"), cand(30, 4, 36, "item")};
  AnswerList kids{answer(12, 6, 0, "keyword^3^12"), answer(18, 10, 0, "keyword^3^18"),
                  answer(35, 12, 0, "keyword^3^35"), answer(40, 6, 0, "keyword^3^40")};
  // Candidate 30 only contains keyword 35, which costs 12-4-2=6 and so exceeds the deletion cost
  // 5; the candidate is kept without children at cost 5, and keyword 40 lies past its last of 36.
  AnswerList got = join_path(cands, kids, "2", inscost, 5, mapping, 0, searchModeOf("best"));
  EXPECT_EQ(dump(got), "10/0/item^2^10(keyword^3^12) 30/5/item^2^30");
  EXPECT_EQ(got[1].level, 4);
  EXPECT_EQ(got[1].last, 36);
  // Had the deeper keyword been the only one inside the first candidate.
  EXPECT_EQ(dump(join_path({cands[0]}, {kids[1]}, "2", inscost, 5, mapping, 0, searchModeOf("best"))),
            "10/4/item^2^10(keyword^3^18)");
}

// Keyword 15 lies inside both listitems, but in both modes each candidate ends up with exactly one
// child at cost 2: 12-8-2 for keyword 17 and 16-12-2 for keyword 15.
TEST_F(JoinTest, CandidateNestedInCandidate) {
  AnswerList cands{cand(11, 8, 17, "listitem"), cand(13, 12, 15, "listitem")};
  AnswerList kids{answer(15, 16, 0, "keyword^3^15"), answer(17, 12, 0, "keyword^3^17")};
  for (const char* mode : {"best", "all"})
    EXPECT_EQ(dump(join_path(cands, kids, "2", inscost, 5, mapping, 0, searchModeOf(mode))),
              "11/2/listitem^2^11(keyword^3^17) 13/2/listitem^2^13(keyword^3^15)");
}

// All three children sit two levels below, so their scores are their own costs: X6 2, X7 0, X8 0.
TEST_F(JoinTest, TiesAndBranchNumbers) {
  AnswerList cands{cand(5, 2, 9, "item")};
  AnswerList kids{answer(6, 4, 2, "X6"), answer(7, 4, 0, "X7"), answer(8, 4, 0, "X8")};
  struct Case {
    const char* mode;
    int branch;
    std::string expected;
  };
  // best keeps only the first lowest score, X7, so any branch but 0, 1 or -1 fails; all keeps X7
  // and X8, and the branch selects among them, with -1 taking the last.
  const Case cases[] = {
      {"best", 0, "5/0/item^2^5(X7)"},
      {"best", 1, "5/0/item^2^5(X7)"},
      {"best", 2, "Attention: the 2th son of the tag specified couldn't be found"},
      {"best", 3, "Attention: the 3th son of the tag specified couldn't be found"},
      {"best", -1, "5/0/item^2^5(X7)"},
      {"all", 0, "5/0/item^2^5(X7) 5/0/item^2^5(X8)"},
      {"all", 1, "5/0/item^2^5(X7)"},
      {"all", 2, "5/0/item^2^5(X8)"},
      {"all", 3, "Attention: the 3th son of the tag specified couldn't be found"},
      {"all", -1, "5/0/item^2^5(X8)"},
  };
  // An out-of-range branch raises a FatalError whose text is the expected message, so it is
  // compared directly.
  for (const Case& c : cases) {
    std::string got;
    try {
      got = dump(join_path(cands, kids, "2", inscost, 5, mapping, c.branch, searchModeOf(c.mode)));
    } catch (const FatalError& e) {
      got = e.text();
    }
    EXPECT_EQ(got, c.expected) << c.mode << " " << c.branch;
  }
}

TEST_F(JoinTest, EdgeCases) {
  AnswerList one{cand(10, 4, 20, "item")};
  struct Case {
    const char* what;
    AnswerList cands, kids;
    int delCost;
    std::string expected;
  };
  // A child counts as inside when candidate pre < child pre <= last; an infinite deletion cost
  // drops a candidate that has no fitting child instead of keeping it at that cost.
  const Case cases[] = {
      {"no candidates", {}, {answer(12, 6, 0, "k")}, 5, ""},
      {"no child answers, deletable", one, {}, 5, "10/5/item^2^10"},
      {"no child answers, not deletable", one, {}, infinito, ""},
      {"answer at the candidate's own anchor is not inside", one, {answer(10, 6, 0, "k")}, infinito, ""},
      {"answer at the candidate's last is inside", one, {answer(20, 6, 0, "k")}, infinito,
       "10/0/item^2^10(k)"},
      {"d equal to the deletion cost keeps the child", one, {answer(12, 10, 1, "k")}, 5, "10/5/item^2^10(k)"},
      {"d one above the deletion cost deletes it", one, {answer(12, 10, 2, "k")}, 5, "10/5/item^2^10"},
      {"answers between candidates change nothing",
       {cand(10, 4, 20, "item"), cand(30, 4, 36, "item")},
       {answer(5, 6, 0, "a"), answer(25, 6, 0, "b"), answer(31, 6, 1, "c")},
       infinito,
       "30/1/item^2^30(c)"},
      {"candidates nested in a dropped candidate are dropped",
       {cand(10, 4, 20, "item"), cand(12, 6, 14, "item"), cand(30, 4, 36, "item")},
       {answer(31, 6, 0, "c")},
       infinito,
       "30/0/item^2^30(c)"},
      {"nested candidates without answers are each deleted",
       {cand(10, 4, 20, "item"), cand(12, 6, 14, "item"), cand(30, 4, 36, "item")},
       {},
       5,
       "10/5/item^2^10 12/5/item^2^12 30/5/item^2^30"},
  };
  // Every edge case runs with branch 0 in "all" mode.
  for (const Case& c : cases)
    EXPECT_EQ(dump(join_path(c.cands, c.kids, "2", inscost, c.delCost, mapping, 0, searchModeOf("all"))), c.expected)
        << c.what;
}

TEST_F(JoinTest, BestKeepsTheFirstOfEqualScoresAllKeepsEvery) {
  AnswerList cands{cand(10, 4, 20, "item", 2)};
  // Scores tie at 4: a is 8-4-2 plus 2, b is 0 plus 4, c is 10-4-2 plus 0. The candidate's renCost
  // 2 is carried over but not added to the cost.
  AnswerList kids{answer(12, 8, 2, "a"), answer(14, 6, 4, "b"), answer(16, 10, 0, "c")};
  EXPECT_EQ(dump(join_path(cands, kids, "2", inscost, 5, mapping, 0, searchModeOf("best"))), "10/4/item^2^10(a)");
  AnswerList all = join_path(cands, kids, "2", inscost, 5, mapping, 0, searchModeOf("all"));
  EXPECT_EQ(dump(all), "10/4/item^2^10(a) 10/4/item^2^10(b) 10/4/item^2^10(c)");
  for (const NodePos& r : all) {
    EXPECT_EQ(r.renCost, 2);
    EXPECT_EQ(r.level, 4);
    EXPECT_EQ(r.last, 20);
  }
}

// Pre 77 is not in the mapping, so the join stops as an unhandled case.
TEST_F(JoinTest, CandidateMissingFromTheMappingIsFatal) {
  EXPECT_EQ(errorOf([&] {
              join_path({cand(77, 4, 80, "item")}, {answer(78, 6, 0, "k")}, "2", inscost, 5, mapping, 0,
                        searchModeOf("best"));
            }),
            "unhandled");
}

// ---- Attribute restoration -------------------------------------------------

TEST(AdjustAttributes, RestoresAttributeChildren) {
  using xml::elTree;
  using xml::txTree;
  struct Case {
    const char* what;
    xml::Tree in;
    std::string expected;
  };
  // A child named "@x" with exactly one text child becomes attribute x with that text, in child
  // order; other "@" children stay elements but are still processed inside, and the root itself is
  // never converted.
  const Case cases[] = {
      {"two attributes and a child",
       elTree("item", {elTree("@currency", {txTree("EUR")}), elTree("@id", {txTree("7")}),
                       elTree("name", {txTree("x")})}),
       "item{currency=EUR,id=7}(name('x'))"},
      {"interleaved", elTree("e", {elTree("@a", {txTree("1")}), elTree("b"), elTree("@c", {txTree("2")}), elTree("d")}),
       "e{a=1,c=2}(b,d)"},
      {"@ without child stays", elTree("e", {elTree("@note")}), "e(@note)"},
      {"@ with two children stays, restored inside",
       elTree("e", {elTree("@x", {elTree("f", {elTree("@k", {txTree("v")})}), txTree("t")})}),
       "e(@x(f{k=v},'t'))"},
      {"@ alone is an empty name", elTree("e", {elTree("@", {txTree("v")})}), "e{=v}"},
      {"the root stays an element", elTree("@id", {txTree("7")}), "@id('7')"},
      {"grandchild", elTree("a", {elTree("b", {elTree("c", {elTree("@k", {txTree("v")})})})}), "a(b(c{k=v}))"},
      {"text leaf", txTree("t"), "'t'"},
      {"bare element", elTree("e"), "e"},
  };
  // compact shows attributes in braces and children in parentheses.
  for (const Case& c : cases) EXPECT_EQ(compact(adjust_attributes(c.in)), c.expected) << c.what;

  // Existing attributes (on the root or a descendant), an "@" child holding an element, and a CX
  // node are each unhandled.
  EXPECT_EQ(errorOf([] { adjust_attributes(xml::elTree("e", {}, {{"k", "v"}})); }), "unhandled");
  EXPECT_EQ(errorOf([] { adjust_attributes(xml::elTree("e", {xml::elTree("f", {}, {{"k", "v"}})})); }),
            "unhandled");
  EXPECT_EQ(errorOf([] { adjust_attributes(xml::elTree("e", {xml::elTree("@k", {xml::elTree("x")})})); }),
            "unhandled");
  EXPECT_EQ(errorOf([] { adjust_attributes(xml::Tree(xml::CXNode{"c"}, {})); }), "unhandled");
}

TEST(AdjustAttributes, DeepTreeNeedsNoDeepStack) {
  xml::Tree t = xml::elTree("leaf", {xml::elTree("@k", {xml::txTree("v")})});
  // 200000 wrapping elements; only the innermost leaf carries an attribute child, and the loop
  // below reaches it without recursion.
  for (int i = 0; i < 200000; ++i) t = xml::elTree("e", {t});
  xml::Tree out = adjust_attributes(t);
  const xml::Tree* p = &out;
  while (!p->children().empty()) p = &p->children()[0];
  EXPECT_EQ(compact(*p), "leaf{k=v}");
}

TEST(AdjustAttributes, ViewWritesTheRecord) {
  NodePos r = cand(4, 2, 6, "x");
  r.cost = 7;
  r.node = xml::elTree("item", {xml::elTree("@id", {xml::txTree("7")})});
  std::ostringstream out;
  view(r, out);
  // view prints cost and pre but not level or last, then the tree after attribute restoration,
  // followed by a blank line.
  EXPECT_EQ(out.str(), "Embedding cost: 7\nEmbedding position: 4\nEmbedding tree:\n" +
                           xml::show(xml::elTree("item", {}, {{"id", "7"}})) + "\n\n");
}

// ---- Lookup, search types, branch information ----------------------------

TEST(SearchType, MarksToggleTheMarkedNodeOnly) {
  // Marks earlier than the asked node are discarded; a mark on the asked node inverts the type
  // whatever its value, and the marks after it are returned.
  const SearchTypes marks{{"3", "x"}, {"5", "E"}, {"7", "x"}};
  auto [t5, rest5] = searchType("5", SearchType::Exact, marks);
  EXPECT_EQ(t5, SearchType::Synonym);
  EXPECT_EQ(rest5, (SearchTypes{{"7", "x"}}));
  // With marks at 3 and 5, node 4 has none of its own, so the type is kept and only 5 remains.
  auto [t4, rest4] = searchType("4", SearchType::Exact, {{"3", "x"}, {"5", "x"}});
  EXPECT_EQ(t4, SearchType::Exact);
  EXPECT_EQ(rest4, (SearchTypes{{"5", "x"}}));
  // All three marks come before node 9, so none remain; Synonym stays Synonym.
  auto [t9, rest9] = searchType("9", SearchType::Synonym, marks);
  EXPECT_EQ(t9, SearchType::Synonym);
  EXPECT_TRUE(rest9.empty());
  // Mark value N toggles as well, so Exact becomes Synonym.
  EXPECT_EQ(searchType("12", SearchType::Exact, {{"12", "N"}}).first, SearchType::Synonym);
  EXPECT_EQ(inverseType(SearchType::Exact), SearchType::Synonym);
  EXPECT_EQ(inverseType(SearchType::Synonym), SearchType::Exact);
  EXPECT_EQ(searchTypeOf("E"), SearchType::Exact);
  EXPECT_EQ(searchTypeOf("N"), SearchType::Synonym);
  EXPECT_EQ(errorOf([] { searchTypeOf("X"); }), "unhandled");
  EXPECT_NE(errorOf([] { searchType("a", SearchType::Exact, {{"3", "x"}}); }), "");
}

// getInfofromLabel turns the branch into a number: none is 0, "last" is -1, negatives pass, and an
// empty name is allowed.
TEST(BranchInformation, ReadsNumbersAndLast) {
  struct Case {
    std::string label;
    std::string expected;  // "name n" or the error
  };
  // An empty branch or branch 0 produces the inconsistency message.
  const Case cases[] = {
      {"item", "item 0"},
      {"item[3]", "item 3"},
      {"item[last]", "item -1"},
      {"item[-4]", "item -4"},
      {"[2]", " 2"},
      {"item[]", "Attention: inconsistent branch information found"},
      {"item[0]", "Attention: inconsistent branch information found"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      auto [name, n] = getInfofromLabel(c.label);
      got = name + " " + std::to_string(n);
    } catch (const FatalError& e) {
      got = e.text();
    }
    EXPECT_EQ(got, c.expected) << c.label;
  }
  // A non-numeric branch raises some error, while a missing ']' is an unhandled case.
  EXPECT_NE(errorOf([] { getInfofromLabel("item[two]"); }), "");
  EXPECT_EQ(errorOf([] { getInfofromLabel("item[2"); }), "unhandled");
}

TEST(CostAdditions, AddRenamingAndDeletionCosts) {
  AnswerList l{cand(3, 2, 4, "a", 2), cand(5, 2, 6, "b", 0)};
  l[0].cost = 1;
  // add_rencost adds renCost to cost but keeps renCost, so applying it twice adds it twice: 1+2=3,
  // then 3+2=5.
  AnswerList r = add_rencost(l);
  EXPECT_EQ(r[0].cost, 3);
  EXPECT_EQ(r[0].renCost, 2);
  EXPECT_EQ(r[1].cost, 0);
  EXPECT_EQ(add_rencost(r)[0].cost, 5);
  // add_delcost adds the same amount to every cost; 0 leaves the list unchanged, and 5 turns costs
  // 1 and 0 into 6 and 5.
  EXPECT_EQ(dump(add_delcost(l, 0)), dump(l));
  AnswerList d = add_delcost(l, 5);
  EXPECT_EQ(d[0].cost, 6);
  EXPECT_EQ(d[1].cost, 5);
}

// An index built by hand: item occurs exactly and through its synonym.
class LookupTest : public ::testing::Test {
 protected:
  // Records with level 2 and last equal to pre, so each occurrence is a single position.
  static NodePos at(int pre, const std::string& name, int renCost = 0) { return cand(pre, 2, pre, name, renCost); }
  // Each entry lists a name, its exact records, then its synonym records; a synonym record carries
  // renCost 2.
  index::Index idx{std::vector<index::IndexEntry>{
      {"item", {at(3, "item"), at(9, "item")}, {at(5, "articolo", 2)}},
      {"articolo", {at(5, "articolo")}, {at(3, "item", 2), at(9, "item", 2)}},
      {"nome", {at(7, "nome")}, {}},
      {"keyword", {}, {}},
  }};
};

TEST_F(LookupTest, GetPresences) {
  // Lists pre:renCost for each record, so ordering and the renaming cost are checked together.
  auto pres = [&](const char* label, const char* type) {
    std::string s;
    for (const NodePos& r : getPresences(idx, label, searchTypeOf(type)))
      s += std::to_string(r.pre) + ":" + std::to_string(r.renCost) + " ";
    return s;
  };
  EXPECT_EQ(pres("item", "E"), "3:0 9:0 ");
  EXPECT_EQ(pres("item", "N"), "3:0 5:2 9:0 ");
  EXPECT_EQ(pres("name", "E"), "");   // only its synonym occurs
  EXPECT_EQ(pres("name", "N"), "7:2 ");  // the synonym's records, renamed
  EXPECT_EQ(pres("keyword", "N"), "");   // an entry without records, no synonym
  EXPECT_EQ(pres("zebra", "N"), "");     // outside the vocabulary
  EXPECT_EQ(errorOf([&] { getPresences(idx, "item", searchTypeOf("X")); }), "unhandled");

  // getPosOfSyn takes name and cost pairs; an empty list gives nothing, and names without an index
  // entry, such as zebra and name, contribute nothing.
  EXPECT_TRUE(getPosOfSyn(idx, {}).empty());
  EXPECT_TRUE(getPosOfSyn(idx, {{"zebra", 2}, {"name", 2}}).empty());
  // Only nome has an entry, and its single record comes back with renCost 2, the cost paired with
  // it.
  AnswerList second = getPosOfSyn(idx, {{"zebra", 2}, {"nome", 2}});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].renCost, 2);
}

}  // namespace
}  // namespace vorn::query
