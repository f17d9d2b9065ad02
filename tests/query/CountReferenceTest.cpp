// A count is made from counted answers, never from the listed ones; here
// every run is held to the plain reading over random small patterns and
// documents: the answers listed, put through the variables and conditions,
// and the result built from the list.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/FatalError.hpp"
#include "query/Conditions.hpp"
#include "query/ExternalQuery.hpp"
#include "query/TreeTestSupport.hpp"
#include "xml/XML.hpp"

namespace vorn::query {
namespace {

using testsupport::shownOrFailure;
using xml::Tree;

std::string reference(const std::string& mode, const std::string& type, const std::string& document,
                      const ConditionSet& conditions, const std::string& filter, const Tree& pattern, int count) {
  return shownOrFailure([&] {
    const int flag = filter == "P" ? 1 : 0;
    if (flag == 0 && count != -1) return buildQueryResult({NodePos{}}, SearchMode::Neg, 0, 1, count);
    const index::ParsedText doc = index::parseTextNow(std::string_view(document));
    const SearchMode m = flag == 1 ? searchModeOf(mode) : SearchMode::Neg;
    const SearchType t = flag == 1 ? searchTypeOf(type) : SearchType::Exact;
    const SubQueryResult sub = manageExtQuery(m, t, doc.elementIndex, doc.textIndex, doc.mapping, 2, pattern);
    const AnswerList& answers = sub.getAnswers();
    const VarList none;
    const VarList& variables = answers.empty() ? none : sub.getVariables();
    const AnswerList results = mangeVarsAndConds(*doc.documentNodes, conditions, answers, variables, flag);
    return buildQueryResult(results, m, flag, 1, count);
  });
}

// Small documents and patterns over a few tags, with synonyms ("nome" of
// "name", "articolo" of "item"), repeated siblings and texts.
class Shapes {
 public:
  explicit Shapes(unsigned seed) : rnd_(seed) {}

  // maxDepth 2 keeps the listed pairings of a root's members few enough
  // for the reference.
  std::string document(int maxDepth = 3) {
    maxDepth_ = maxDepth;
    std::string d = "<site>";
    for (int k = pick(1, 4); k > 0; --k) d += element(1);
    return d + "</site>";
  }

  Tree pattern() {
    if (pick(0, 9) == 0) return group(pickOf({"and", "or", "xor"}), 1, 3);
    Tree t = tag(0);
    return t;
  }

  // A root "and", "or" or "xor" of two to four members: patterns as above,
  // texts, and now and then a group of members itself. Variables are rare
  // (`variables` in 20), so that most runs can be counted by members.
  Tree root(int variables, int depth = 0) {
    variables_ = variables;
    std::vector<Tree> kids;
    for (int k = pick(2, 4); k > 0; --k) {
      const int r = pick(0, 9);
      if (r == 0) kids.push_back(xml::txTree(pickOf({"x", "y", "x y"})));
      else if (r == 1 && depth < 2) kids.push_back(root(variables, depth + 1));
      else kids.push_back(tag(2, true));
    }
    variables_ = 1;
    return xml::elTree(pickOf({"and", "or", "xor"}), std::move(kids));
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd_); }
  std::string pickOf(std::initializer_list<const char*> xs) { return *(xs.begin() + pick(0, int(xs.size()) - 1)); }

  std::string element(int depth) {
    if (depth > maxDepth_ || pick(0, 3) == 0) {
      if (pick(0, 3) == 0) return pickOf({"x", "y", "x y"});
      return "<" + pickOf({"name", "item", "to", "nome", "articolo"}) + "/>";
    }
    const std::string n = pickOf({"name", "item", "to", "site", "nome", "articolo"});
    std::string kids;
    const std::string one = element(depth + 1);
    for (int k = pick(1, 4); k > 0; --k) kids += pick(0, 2) == 0 ? element(depth + 1) : one;
    return "<" + n + ">" + kids + "</" + n + ">";
  }

  // A member's top tag (`top`) has a branch only now and then: its run
  // fails at once.
  Tree tag(int depth, bool top = false) {
    std::string name = pickOf({"name", "item", "to", "site", "articolo"});
    const int branch = top ? pick(0, 47) : pick(0, 15);
    if (branch == 0) name += "[1]";
    if (branch == 1) name += "[2]";
    if (branch == 2) name += "[last]";
    xml::Attributes atts;
    const int r = pick(0, 19);
    if (r < variables_) atts.emplace_back("var", pickOf({"X", "Y"}));
    if (r == 1) atts.emplace_back("type", "E");
    std::vector<Tree> kids;
    if (atts.empty() || atts.front().first != "var") {
      const int k = depth > 2 ? 0 : pick(0, 5);
      if (k == 1) kids.push_back(member(depth + 1));
      if (k >= 2) kids.push_back(group(pickOf({"and", "and", "or", "xor"}), depth + 1, k));
    }
    return xml::elTree(name, std::move(kids), std::move(atts));
  }

  Tree member(int depth) {
    if (pick(0, 7) == 0) return xml::txTree(pickOf({"x", "y", "x y"}));
    if (depth < 3 && pick(0, 9) == 0) return group(pickOf({"and", "or", "xor"}), depth + 1, pick(2, 3));
    return tag(depth);
  }

  Tree group(const std::string& op, int depth, int width) {
    std::vector<Tree> kids;
    for (int k = 0; k < width; ++k) kids.push_back(member(depth));
    return xml::elTree(op, std::move(kids));
  }

  std::mt19937 rnd_;
  int variables_ = 1;  // of 20 tags, how many bind a variable
  int maxDepth_ = 3;   // of document elements
};

ConditionSet matching(const std::string& variable, const std::string& pattern) {
  ConditionSet c;
  c.required = {variable};
  c.matchConditions = {MatchCondition{variable, pattern}};
  return c;
}

TEST(CountReference, RandomPatternsCountedAsTheirListedAnswers) {
  const std::vector<std::string> modes = {"best", "all", "bestEx", "allEx"};
  const std::vector<std::pair<std::string, int>> runs = {{"P", -2}, {"P", -2}, {"P", 0}, {"P", 2},
                                                         {"P", 5},  {"P", 11}, {"P", -1}, {"N", -2}};
  Shapes shapes(20240611);
  int compared = 0, counted = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string document = shapes.document();
    const Tree pattern = shapes.pattern();
    const std::string& mode = modes[static_cast<std::size_t>(i) % modes.size()];
    const std::string type = i % 7 == 0 ? "N" : "E";
    const ConditionSet conditions = i % 11 == 0 ? matching("X", "x.*") : ConditionSet{};
    const auto& [filter, count] = runs[static_cast<std::size_t>(i / 4) % runs.size()];
    const std::string want = reference(mode, type, document, conditions, filter, pattern, count);
    const std::string got = shownOrFailure(
        [&] { return evalExternalQuery(mode, type, document, conditions, filter, 1, pattern, count); });
    ASSERT_EQ(got, want) << xml::show(pattern) << " in " << document << " " << mode << " " << type << " "
                         << filter << " " << count;
    ++compared;
    if (want.find("Embedding Num") != std::string::npos && want.find("\"0\"") == std::string::npos) ++counted;
  }
  EXPECT_EQ(compared, 3000);
  // The comparison is worth something only if many runs count answers.
  EXPECT_GT(counted, 300);
}

// A root "and", "or" or "xor" is counted from its members' answers counted
// by cost, where no member met has variables and there are no conditions;
// the rest of these runs list them. Either way the result, and the failure
// and where it fires (a member's root with a branch, a missing n-th son, a
// member left unevaluated after an empty "and" member), is the listing's.
TEST(CountReference, RandomRootGroupsCountedAsTheirListedAnswers) {
  const std::vector<std::string> modes = {"best", "all", "bestEx", "allEx"};
  const std::vector<int> counts = {-2, -2, 0, 1, 2, 5, 11, -1};
  Shapes shapes(20240612);
  int counted = 0, failed = 0;
  const int runs = 3000;
  for (int i = 0; i < runs; ++i) {
    const std::string document = shapes.document(2);
    const Tree pattern = shapes.root(i % 3 == 0 ? 1 : 0);
    const std::string& mode = modes[static_cast<std::size_t>(i) % modes.size()];
    const std::string type = i % 7 == 0 ? "N" : "E";
    const ConditionSet conditions = i % 13 == 0 ? matching("X", "x.*") : ConditionSet{};
    const int count = counts[static_cast<std::size_t>(i / 4) % counts.size()];
    const std::string want = reference(mode, type, document, conditions, "P", pattern, count);
    const std::string got = shownOrFailure(
        [&] { return evalExternalQuery(mode, type, document, conditions, "P", 1, pattern, count); });
    ASSERT_EQ(got, want) << xml::show(pattern) << " in " << document << " " << mode << " " << type << " "
                         << count;
    if (want.find("Embedding Num") != std::string::npos && want.find("\"0\"") == std::string::npos) ++counted;
    if (want.rfind("fails", 0) == 0) ++failed;
  }
  // Many runs count answers, and some fail.
  EXPECT_GT(counted, runs / 4);
  EXPECT_GT(failed, runs / 50);
}

// Counts far past a machine word, exact: a group's sons' ties multiply.
const char* const kThreeToTheSixty =
    "Tree (ELNode \"0000\" [(\"Embedding Num\",\"42391158275216203514294433201\")]) []";

TEST(CountReference, WideGroupsCountExactly) {
  std::string document = "<site>";
  for (int k = 0; k < 3; ++k) document += "<name>" + std::string(1, char('a' + k)) + "</name>";
  document += "</site>";
  std::vector<Tree> names;
  for (int k = 0; k < 8; ++k) names.push_back(xml::elTree("name"));
  const Tree eight = xml::elTree("site", {xml::elTree("and", names)});
  EXPECT_EQ(shownOrFailure([&] { return evalExternalQuery("allEx", "E", document, {}, "P", 1, eight, -2); }),
            reference("allEx", "E", document, {}, "P", eight, -2));
  for (int k = 0; k < 52; ++k) names.push_back(xml::elTree("name"));
  const Tree sixty = xml::elTree("site", {xml::elTree("and", names)});
  // 3^60, beyond 64 bits.
  EXPECT_EQ(xml::show(evalExternalQuery("allEx", "E", document, {}, "P", 1, sixty, -2)),
            kThreeToTheSixty);
  // The same group under "|" and inside a tag of a tag.
  const Tree nested = xml::elTree("site", {xml::elTree("or", {xml::elTree("to"), xml::elTree("and", names)})});
  EXPECT_EQ(xml::show(evalExternalQuery("allEx", "E", document, {}, "P", 1, nested, -2)),
            kThreeToTheSixty);
}

}  // namespace
}  // namespace vorn::query
