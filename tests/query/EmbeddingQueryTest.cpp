// Tests of the evaluator's walk over numbered patterns on small indexed
// documents: costs of skipped levels, deletions and renamings, search-type
// marks, "and", "or" and "xor" nodes, and which queries end with an error.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/FatalError.hpp"
#include "query/ComputeTestSupport.hpp"
#include "query/Embedding.hpp"

namespace vorn::query {
namespace {

using testing::compact;

// Every preorder number cut from the labels: "item^2^17" reads "item^2".
std::string withoutPre(const xml::Tree& t) {
  // Works on the compact text form of the tree. A caret counts as the start of a two-caret label
  // only when a second caret comes before the next "(", ")", "," or "'".
  std::string s = compact(t);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '^') {
      std::size_t j = s.find('^', i + 1);
      std::size_t stop = s.find_first_of("(),'", i + 1);
      // The label is copied up to its second caret, and that caret and the digits after it are
      // skipped. The single-caret text 'Rome^2' therefore passes through unchanged.
      if (j != std::string::npos && (stop == std::string::npos || j < stop)) {
        out.append(s, i, j - i);
        i = j;
        while (i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// There are four items: i1 with two names and a description chain down to keyword, i2 with two
// names, and under people one item with two names and one with one.
const char* const kDoc =
    "<site><regions><europe>"
    "<item id=\"i1\"><name>Rome</name><name>Roma</name>"
    "<description><parlist><listitem><text>a<keyword>k1</keyword></text></listitem></parlist></description>"
    "</item>"
    "<item id=\"i2\"><name>Milan</name><name>Turin</name></item>"
    "</europe></regions>"
    "<people><item><name>x</name><name>y</name></item><item><name>z</name></item></people>"
    "</site>";

// Each test gets a fresh parse of kDoc. Patterns use ids as labels, and QueryMapping gives the tag
// or text each id stands for.
class QueryTest : public ::testing::Test {
 protected:
  static xml::Tree n(const std::string& id, std::vector<xml::Tree> kids = {}) {
    return xml::elTree(id, std::move(kids));
  }
  static xml::Tree t(const std::string& id) { return xml::txTree(id); }

  // Runs the pattern; gives "cost:tree" per answer, or the error text.
  std::string run(const xml::Tree& pattern, const QueryMapping& qm, const std::string& mode = "best",
                  int delCost = index::delcost, const SumDelCost& sdc = {}, const SearchTypes& marks = {},
                  const std::string& type = "E") {
    // Answers are joined as "cost:tree" with the preorder cut away. An unhandled-case error reads
    // "unhandled", and any other FatalError gives its text.
    try {
      AnswerList out = evaluateQuery(pattern, qm, sdc, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping,
                                     delCost, marks, searchModeOf(mode), searchTypeOf(type));
      std::string s;
      for (const NodePos& r : out) {
        if (!s.empty()) s += " ";
        s += std::to_string(r.cost) + ":" + withoutPre(r.node);
      }
      return s;
    } catch (const FatalError& e) {
      return e.isUnhandledCase() ? "unhandled" : e.text();
    }
  }

  index::ParsedText doc = index::parseText(kDoc);
};

TEST_F(QueryTest, OneNodePatterns) {
  // All four items match exactly at cost 0. Under run type "N", "articolo" finds the same items at
  // renaming cost 2, while exact search finds none.
  EXPECT_EQ(run(n("2"), {{"2", "item"}}), "0:item^2 0:item^2 0:item^2 0:item^2");
  EXPECT_EQ(run(n("2"), {{"2", "articolo"}}, "best", 5, {}, {}, "N"), "2:item^2 2:item^2 2:item^2 2:item^2");
  EXPECT_EQ(run(n("2"), {{"2", "articolo"}}), "");
  EXPECT_EQ(run(t("2"), {{"2", "Rome"}}), "0:'Rome^2'");
  EXPECT_EQ(run(n("2"), {{"2", "bidder"}}), "");
}

// A son found k levels below its direct-child position costs 2k: parlist sits one level under
// description (2), listitem two (4), and text three (6). Once 6 passes the deletion cost 5, the
// son is deleted and the item costs 5. Items lacking the son also cost 5, unless deletion is
// infinite.
TEST_F(QueryTest, SkippedLevelsCostTwoEachUntilDeletionIsCheaper) {
  struct Case {
    const char* child;
    int delCost;
    std::string expected;
  };
  const Case cases[] = {
      {"description", 5, "0:item^2(description^3) 5:item^2 5:item^2 5:item^2"},
      {"parlist", 5, "2:item^2(parlist^3) 5:item^2 5:item^2 5:item^2"},
      {"listitem", 5, "4:item^2(listitem^3) 5:item^2 5:item^2 5:item^2"},
      {"text", 5, "5:item^2 5:item^2 5:item^2 5:item^2"},
      {"text", infinito, "6:item^2(text^3)"},
      {"bidder", infinito, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(n("2", {n("3")}), {{"2", "item"}, {"3", c.child}}, "best", c.delCost), c.expected) << c.child;
  // A plain element given two sons contributes the first son's matches only.
  EXPECT_EQ(run(n("2", {n("3"), n("4")}), {{"2", "item"}, {"3", "description"}, {"4", "name"}}, "best", infinito),
            "0:item^2(description^3)");
}

TEST_F(QueryTest, InnerNodesAndTexts) {
  QueryMapping qm{{"2", "item"}, {"3", "description"}, {"4", "keyword"}};
  // keyword lies four levels below description: cheaper to delete.
  EXPECT_EQ(run(n("2", {n("3", {n("4")})}), qm), "5:item^2(description^3)");
  QueryMapping qt{{"2", "europe"}, {"3", "name"}, {"4", "Roma"}};
  // name lies under item under europe, one skipped level, so the cost is 2. With infinite deletion
  // only the europe holding Roma answers.
  EXPECT_EQ(run(n("2", {n("3", {t("4")})}), qt, "best", infinito), "2:europe^2(name^3('Roma^4'))");
  // A missing child of an inner element removes the parent candidate.
  QueryMapping qb{{"2", "site"}, {"3", "bidder"}, {"4", "name"}};
  EXPECT_EQ(run(n("2", {n("3", {n("4")})}), qb), "");
}

// europe holds four names, each one level down at cost 2. "all" keeps every tied son as its own
// answer, and "best" keeps one.
TEST_F(QueryTest, AllModeKeepsTiedChildren) {
  EXPECT_EQ(run(n("2", {n("3")}), {{"2", "europe"}, {"3", "name"}}, "all", infinito),
            "2:europe^2(name^3) 2:europe^2(name^3) 2:europe^2(name^3) 2:europe^2(name^3)");
  EXPECT_EQ(run(n("2", {n("3")}), {{"2", "europe"}, {"3", "name"}}, "best", infinito), "2:europe^2(name^3)");
}

TEST_F(QueryTest, RenamingAndMarks) {
  // The marked root is searched with synonyms; its son keeps the run's type.
  QueryMapping qm{{"2", "articolo"}, {"3", "nome"}};
  const xml::Tree p = n("2", {n("3")});
  // Only the root searches by synonym. Exact "nome" finds nothing, so the cost is renaming 2 plus
  // deletion 5, which is 7. Marking the son too gives 2+2=4.
  EXPECT_EQ(run(p, qm, "best", 5, {}, {{"2", "x"}}), "7:item^2 7:item^2 7:item^2 7:item^2");
  EXPECT_EQ(run(p, qm, "best", 5, {}, {{"2", "x"}, {"3", "x"}}), "4:item^2(name^3) 4:item^2(name^3) "
                                                                 "4:item^2(name^3) 4:item^2(name^3)");
  // Run type "N": everything renamed, marks toggle back to exact.
  EXPECT_EQ(run(p, qm, "best", 5, {}, {}, "N"), "4:item^2(name^3) 4:item^2(name^3) 4:item^2(name^3) "
                                                "4:item^2(name^3)");
  EXPECT_EQ(run(p, qm, "best", 5, {}, {{"3", "x"}}, "N"), "7:item^2 7:item^2 7:item^2 7:item^2");
  // A renamed inner element adds its renaming cost once.
  QueryMapping inner{{"2", "europe"}, {"3", "articolo"}, {"4", "name"}};
  // item is a direct child of europe and name a direct child of item, so the only cost is the
  // renaming, 2.
  EXPECT_EQ(run(n("2", {n("3", {n("4")})}), inner, "best", infinito, {}, {{"3", "x"}}),
            "2:europe^2(item^3(name^4))");
}

TEST_F(QueryTest, AndOrXorNodes) {
  const xml::Tree p = n("2", {n("3", {n("4"), n("5")})});
  auto qm = [](const char* op) { return QueryMapping{{"2", "item"}, {"3", op}, {"4", "name"}, {"5", "description"}}; };
  const SumDelCost sdc{{"3", 5}};
  // The "and" of two sons adds the summed deletion cost 5 once. Items without a description pay
  // that 5 plus the deletion 5, which is 10. With infinite deletion only i1 remains.
  EXPECT_EQ(run(p, qm("and"), "best", 5, sdc),
            "5:item^2(name^4,description^5) 10:item^2(name^4) 10:item^2(name^4) 10:item^2(name^4)");
  EXPECT_EQ(run(p, qm("and"), "best", infinito, sdc), "5:item^2(name^4,description^5)");
  EXPECT_EQ(run(p, qm("or"), "best", 5, sdc), "5:item^2(name^4,description^5) 5:item^2(name^4) "
                                               "5:item^2(name^4) 5:item^2(name^4)");
  // xor keeps name only, even in i1, which has both sons.
  EXPECT_EQ(run(p, qm("xor"), "best", 5, sdc), "5:item^2(name^4) 5:item^2(name^4) 5:item^2(name^4) "
                                                "5:item^2(name^4)");
  // With no summed deletion cost, "all" gives one answer per name: 2 + 2 + 2 + 1 names make 7.
  EXPECT_EQ(run(p, qm("xor"), "all", 5, {}), "0:item^2(name^4) 0:item^2(name^4) 0:item^2(name^4) "
                                              "0:item^2(name^4) 0:item^2(name^4) 0:item^2(name^4) "
                                              "0:item^2(name^4)");
  // One son: its answers unchanged, without the summed deletion cost.
  EXPECT_EQ(run(n("2", {n("3", {n("4")})}), qm("and"), "best", infinito, sdc),
            "0:item^2(name^4) 0:item^2(name^4) 0:item^2(name^4) 0:item^2(name^4)");
  // Three sons: the summed deletion cost twice.
  QueryMapping three{{"2", "item"}, {"3", "and"}, {"4", "name"}, {"5", "description"}, {"6", "name"}};
  EXPECT_EQ(run(n("2", {n("3", {n("4"), n("5"), n("6")})}), three, "best", infinito, sdc),
            "10:item^2(name^4,description^5,name^6)");
}

// A branch index on the root is refused, and an empty or zero index is inconsistent wherever it
// appears.
TEST_F(QueryTest, RootBranchInformation) {
  struct Case {
    const char* label;
    std::string expected;
  };
  const Case cases[] = {
      {"item[2]", "Attention: the branch information couldn't be applied to the query root"},
      {"item[last]", "Attention: the branch information couldn't be applied to the query root"},
      {"bidder[2]", "Attention: the branch information couldn't be applied to the query root"},
      {"item[]", "Attention: inconsistent branch information found"},
      {"item[0]", "Attention: inconsistent branch information found"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(n("2"), {{"2", c.label}}), c.expected) << c.label;
}

TEST_F(QueryTest, WhichQueriesEndWithAnError) {
  struct Case {
    const char* what;
    xml::Tree pattern;
    QueryMapping qm;
    const char* mode;
    int delCost;
    std::string expected;
  };
  // The index is read only when its node is actually evaluated. A parent with no candidates, or an
  // "and" whose first son found nothing, leaves the bad son unread and gives an empty result
  // instead of an error.
  const std::string son2 = "Attention: the 2th son of the tag specified couldn't be found";
  const std::string inconsistent = "Attention: inconsistent branch information found";
  const Case cases[] = {
      {"parent without candidates: child never read", n("2", {n("3")}), {{"2", "bidder"}, {"3", "name[]"}}, "best",
       5, ""},
      {"parent without candidates: child id unknown", n("2", {n("3", {n("4")})}), {{"2", "bidder"}}, "best", 5, ""},
      {"inner node without candidates: its child never read", n("2", {n("3", {n("4")})}),
       {{"2", "site"}, {"3", "bidder"}, {"4", "name[0]"}}, "best", 5, ""},
      {"bad branch on an evaluated leaf", n("2", {n("3")}), {{"2", "item"}, {"3", "name[]"}}, "best", 5,
       inconsistent},
      {"second son in best mode", n("2", {n("3")}), {{"2", "item"}, {"3", "name[2]"}}, "best", 5, son2},
      {"second son in all mode, one item has one name", n("2", {n("3")}), {{"2", "item"}, {"3", "name[2]"}}, "all",
       5, son2},
      {"the item with one name lies beyond what the regions ask for", n("2", {n("3", {n("4")})}),
       {{"2", "regions"}, {"3", "item"}, {"4", "name[2]"}}, "all", 5,
       "2:regions^2(item^3(name^4)) 2:regions^2(item^3(name^4))"},
      {"site asks for every item", n("2", {n("3", {n("4")})}), {{"2", "site"}, {"3", "item"}, {"4", "name[2]"}},
       "all", 5, son2},
      {"deleted children never apply the branch", n("2", {n("3")}), {{"2", "item"}, {"3", "bidder[2]"}}, "best", 5,
       "5:item^2 5:item^2 5:item^2 5:item^2"},
      {"last of the tied children", n("2", {n("3", {t("4")})}), {{"2", "item"}, {"3", "name[last]"}, {"4", "Turin"}},
       "all", infinito, "0:item^2(name^3('Turin^4'))"},
      {"and: an empty first son leaves the second unread", n("2", {n("3", {n("4"), n("5")})}),
       {{"2", "item"}, {"3", "and"}, {"4", "bidder"}, {"5", "name[]"}}, "all", infinito, ""},
      {"or reads both sons", n("2", {n("3", {n("4"), n("5")})}),
       {{"2", "item"}, {"3", "or"}, {"4", "bidder"}, {"5", "name[]"}}, "all", infinito, inconsistent},
      {"xor reads both sons", n("2", {n("3", {n("4"), n("5")})}),
       {{"2", "item"}, {"3", "xor"}, {"4", "bidder"}, {"5", "name[]"}}, "best", infinito, inconsistent},
      {"and reads the second son once the first has answers", n("2", {n("3", {n("4"), n("5")})}),
       {{"2", "item"}, {"3", "and"}, {"4", "name"}, {"5", "name[]"}}, "best", infinito, inconsistent},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.pattern, c.qm, c.mode, c.delCost), c.expected) << c.what;
}

TEST_F(QueryTest, ContractViolationsAreFatal) {
  try {
    // A non-empty parent list in the fourth argument is refused as an unhandled case. So are an
    // unknown run type "X" and the mode "some".
    evaluateQuery(n("2"), {{"2", "item"}}, {}, {NodePos{}}, "2", doc.elementIndex, doc.textIndex, doc.mapping, 5,
                  {}, searchModeOf("best"), searchTypeOf("E"));
    FAIL() << "a non-empty parent list was accepted";
  } catch (const FatalError& e) {
    EXPECT_TRUE(e.isUnhandledCase());
  }
  EXPECT_EQ(run(n("2"), {{"2", "item"}}, "best", 5, {}, {}, "X"), "unhandled");
  EXPECT_EQ(run(n("2", {n("3", {n("4"), n("5")})}), {{"2", "item"}, {"3", "and"}, {"4", "name"}, {"5", "name"}},
                "some"),
            "unhandled");
}

}  // namespace
}  // namespace vorn::query

namespace vorn::query {
namespace {

// The join restated plainly: every candidate scans every child answer.
AnswerList plainJoin(const AnswerList& cands, const AnswerList& kids, const std::string& parentId, int delCost,
                     const index::Mapping& mapping, const std::string& mode) {
  AnswerList out;
  // A child answer belongs to candidate p when its pre lies in (p.pre, p.last]. Its cost is its
  // own cost plus its level.
  for (const NodePos& p : cands) {
    int best = infinito;
    std::vector<xml::Tree> kept;
    for (const NodePos& x : kids) {
      if (x.pre <= p.pre || x.pre > p.last) continue;
      const int c = x.cost + x.level;
      if (c < best) {
        best = c;
        kept = {x.node};
      } else if (c == best && mode == "all") {
        kept.push_back(x.node);
      }
    }
    // A candidate with no child answer is dropped only when deletion is infinite. Otherwise best
    // stays infinito and the deletion branch below takes it.
    if (best == infinito && delCost == infinito) continue;
    // Subtracting the candidate's level and inscost turns the child's cost plus level into the
    // cost relative to this candidate.
    const int d = best - p.level - inscost;
    if (d > delCost) {
      NodePos r = p;
      r.cost = delCost;
      // A deleted child leaves the candidate as a bare element, labelled name^id^pre at the
      // deletion cost.
      r.node = xml::elTree(std::get<xml::ELNode>(p.node.label()).name + "^" + parentId + "^" + std::to_string(p.pre));
      out.push_back(r);
      continue;
    }
    for (const xml::Tree& t : kept) {
      NodePos r = p;
      r.cost = d;
      // A kept child's parent takes its name from the document mapping at p.pre, and there is one
      // answer per kept child.
      r.node = xml::elTree(std::string(*mapping.find(p.pre)) + "^" + parentId + "^" + std::to_string(p.pre), {t});
      out.push_back(r);
    }
  }
  return out;
}

std::string fullDump(const AnswerList& list) {
  std::string s;
  for (const NodePos& r : list)
    s += std::to_string(r.pre) + "/" + std::to_string(r.level) + "/" + std::to_string(r.last) + "/" +
         std::to_string(r.cost) + "/" + testing::compact(r.node) + "\n";
  return s;
}

// The smallest XMark document, or nothing where the shared data is absent.
std::optional<std::string> smallXMark() {
  // When the file cannot be opened, the result is nullopt, and the XMark tests are skipped instead
  // of failing.
  std::ifstream in(std::string(VORN_SHARED_DATA) + "/xmark/auction_f0.001.xml", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(QueryOnXMark, ChainPatternsAgreeWithAPlainJoin) {
  const std::optional<std::string> text = smallXMark();
  if (!text) GTEST_SKIP() << "no XMark document in " << VORN_SHARED_DATA;
  index::ParsedText doc = index::parseText(*text);

  const std::vector<std::vector<std::string>> chains = {
      {"listitem", "keyword"},         {"parlist", "listitem", "text"}, {"item", "listitem", "keyword"},
      {"site", "keyword"},             {"listitem", "listitem"},        {"description", "parlist", "listitem", "bold"},
      {"open_auction", "bidder", "increase"}, {"person", "address", "city"},
  };
  std::size_t nonEmpty = 0;
  for (const auto& chain : chains) {
    for (const std::string mode : {"best", "all"}) {
      for (int delCost : {index::delcost, infinito}) {
        SCOPED_TRACE(chain[0] + "... " + mode + " " + std::to_string(delCost));
        // Numbered pattern 2/3/4...: labels are the ids.
        QueryMapping qm;
        // Pattern ids run 2, 3, ... in chain order, and each id maps to its tag.
        for (std::size_t i = 0; i < chain.size(); ++i) qm.emplace_back(std::to_string(i + 2), chain[i]);
        xml::Tree pattern = xml::elTree(std::to_string(chain.size() + 1));
        // The pattern is built from the innermost id outward, so id 2 ends up as the root.
        for (std::size_t i = chain.size() - 1; i-- > 0;)
          pattern = xml::elTree(std::to_string(i + 2), {pattern});
        AnswerList got = evaluateQuery(pattern, qm, {}, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping,
                                       delCost, {}, searchModeOf(mode), searchTypeOf("E"));

        // Bottom-up with the plain join.
        const std::size_t k = chain.size() - 1;
        AnswerList answers = index::getRef(doc.elementIndex, chain[k], "E");
        // The bottom tag's index entries are labelled with its id before the first join.
        for (NodePos& r : answers) r = addPre(std::to_string(k + 2), r);
        for (std::size_t i = k; i-- > 0;) {
          AnswerList cands = index::getRef(doc.elementIndex, chain[i], "E");
          // Only the join right above the bottom son uses delCost. The upper joins pass infinito,
          // so a candidate without a child answer is dropped.
          answers = plainJoin(cands, answers, std::to_string(i + 2), i + 1 == k ? delCost : infinito, doc.mapping,
                              mode);
        }
        // The root's own candidates stand for themselves: the last join
        // above was against them.
        EXPECT_EQ(fullDump(got), fullDump(answers));
        if (!got.empty()) ++nonEmpty;
      }
    }
  }
  // The 8 chains, run in 2 modes with 2 deletion costs, make 32 runs. Over 20 of them must have
  // answers, so agreement is not just a pair of empty lists.
  EXPECT_GT(nonEmpty, 20u);
}

}  // namespace
}  // namespace vorn::query

namespace vorn::query {
namespace {

TEST(QueryOnXMark, BooleanNodesFoldTheirSonsAnswers) {
  const std::optional<std::string> text = smallXMark();
  if (!text) GTEST_SKIP() << "no XMark document in " << VORN_SHARED_DATA;
  index::ParsedText doc = index::parseText(*text);

  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"open_auction", {"bidder", "reserve", "privacy"}},
      {"item", {"name", "keyword", "mailbox"}},
      {"person", {"phone", "emailaddress"}},
  };
  for (const auto& [root, sons] : cases) {
    for (const std::string op : {"and", "or", "xor"}) {
      for (const std::string mode : {"best", "all"}) {
        SCOPED_TRACE(root + " " + op + " " + mode);
        QueryMapping qm{{"2", root}, {"3", op}};
        std::vector<xml::Tree> kids;
        std::vector<AnswerList> each;
        // Each son is evaluated alone as the single son of the root. Its answers are the terms the
        // boolean node is expected to fold.
        for (std::size_t i = 0; i < sons.size(); ++i) {
          const std::string id = std::to_string(i + 4);
          qm.emplace_back(id, sons[i]);
          kids.push_back(xml::elTree(id));
          each.push_back(evaluateQuery(xml::elTree("2", {xml::elTree(id)}), qm, {}, {}, "2", doc.elementIndex,
                                       doc.textIndex, doc.mapping, index::delcost, {}, searchModeOf(mode),
                                       searchTypeOf("E")));
        }
        const SumDelCost sdc{{"3", 5}};
        AnswerList got = evaluateQuery(xml::elTree("2", {xml::elTree("3", kids)}), qm, sdc, {}, "2",
                                       doc.elementIndex, doc.textIndex, doc.mapping, index::delcost, {},
                                       searchModeOf(mode), searchTypeOf("E"));
        // The sons' answers are folded left to right with summed deletion cost 5. "and" maps to
        // the sum, "or" to the minimum and "xor" to xor, and each has an "all" and a "best" form.
        AnswerList expected = each[0];
        for (std::size_t i = 1; i < each.size(); ++i) {
          if (op == "and")
            expected = mode == "all" ? compute_sum_all(expected, each[i], 5) : compute_sum_best(expected, each[i], 5);
          else if (op == "or")
            expected = mode == "all" ? compute_min_all(expected, each[i], 5) : compute_min_best(expected, each[i], 5);
          else
            expected = mode == "all" ? compute_xor_all(expected, each[i], 5) : compute_xor_best(expected, each[i], 5);
        }
        EXPECT_EQ(fullDump(got), fullDump(expected));
      }
    }
  }
}

}  // namespace
}  // namespace vorn::query

namespace vorn::query {
namespace {

// The 20000 nested listitems make deep nesting of candidates, and the evaluation is expected to
// finish without overflowing the stack.
TEST(QueryOnDeepDocument, NestedCandidatesNeedNoDeepStack) {
  const int depth = 20000;
  std::string text = "<site>";
  for (int i = 0; i < depth; ++i) text += "<listitem>";
  text += "<keyword>k</keyword>";
  for (int i = 0; i < depth; ++i) text += "</listitem>";
  text += "</site>";
  index::ParsedText doc = index::parseText(text);
  AnswerList out = evaluateQuery(xml::elTree("2", {xml::elTree("3", {xml::elTree("4")})}),
                                 {{"2", "site"}, {"3", "listitem"}, {"4", "keyword"}}, {}, {}, "2", doc.elementIndex,
                                 doc.textIndex, doc.mapping, index::delcost, {}, searchModeOf("all"),
                                 searchTypeOf("E"));
  ASSERT_EQ(out.size(), 1u);
  // The outermost listitem is too far above the keyword: deleted at 5.
  EXPECT_EQ(out[0].cost, 5);
  // The answer is rooted at site, id 2, preorder 1, with a listitem son.
  EXPECT_EQ(testing::compact(out[0].node).substr(0, 18), "site^2^1(listitem^");
}

}  // namespace
}  // namespace vorn::query
