// The run of a root "and" or "or" in "all" mode counts, filters and takes
// away its pairings without forming each of them; here every such run is
// held to the plain reading: every pairing formed as a record, the list put
// through the variables and conditions, the result built from the list.
#include <gtest/gtest.h>

#include <algorithm>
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

using xml::Tree;

Tree el(std::string name, std::vector<Tree> kids = {}) { return xml::elTree(std::move(name), std::move(kids)); }
// A pattern node that binds a variable.
Tree var(const std::string& tag, const std::string& name) { return xml::elTree(tag, {}, {{"var", name}}); }

ConditionSet matching(const std::string& variable, const std::string& pattern) {
  ConditionSet c;
  c.required = {variable};
  c.matchConditions = {MatchCondition{variable, pattern}};
  return c;
}

using testsupport::shownOrFailure;

// Every pairing formed, then the list form of the rest of the run.
std::string reference(const std::string& document, const ConditionSet& conditions, const std::string& filter,
                      const Tree& pattern, int count) {
  return shownOrFailure([&] {
    const int flag = filter == "P" ? 1 : 0;
    if (flag == 0 && count != -1) return buildQueryResult({NodePos{}}, SearchMode::Neg, 0, 1, count);
    const index::ParsedText doc = index::parseTextNow(std::string_view(document));
    const SearchMode mode = flag == 1 ? SearchMode::All : SearchMode::Neg;
    const SubQueryResult sub =
        manageExtQuery(mode, SearchType::Exact, doc.elementIndex, doc.textIndex, doc.mapping, 2, pattern);
    const AnswerList& answers = sub.getAnswers();
    const VarList none;
    const VarList& variables = answers.empty() ? none : sub.getVariables();
    const AnswerList results = mangeVarsAndConds(*doc.documentNodes, conditions, answers, variables, flag);
    return buildQueryResult(results, mode, flag, 1, count);
  });
}

TEST(RootPairingsReference, EveryRunAsItsPairingsOneByOne) {
  const std::vector<std::string> documents = {
      "<site><name>a</name><name>b</name><name>c</name></site>",
      "<site><people><person><name>a</name></person><person><name>b</name><name>ab</name></person></people>"
      "<name>c</name></site>",
      "<site><person><name>a</name><city>x</city></person><person><city>b</city></person><name>b</name></site>",
      // Taking away a member answer whose parent keeps another child, then
      // that child: the order of the takes decides whether the parent stays.
      "<site><person><name>a</name><city>b</city></person><city>c</city><person><city>d</city></person></site>",
  };
  const std::vector<Tree> members = {
      el("name"), var("name", "X"), el("person", {el("name")}), el("person", {var("name", "Y")}),
      el("city"), el("person", {var("city", "X")}), el("person"),
  };
  const std::vector<ConditionSet> conditions = {
      {}, matching("X", "a.*"), matching("X", "Z.*"), matching("Y", "b"), matching("Q", "a"),
  };
  const std::vector<std::pair<std::string, int>> runs = {{"P", -1}, {"N", -1}, {"P", -2}, {"P", 0}, {"P", 7}};
  std::vector<std::vector<std::size_t>> choices;
  for (std::size_t a = 0; a < members.size(); ++a)
    for (std::size_t b = 0; b < members.size(); ++b) {
      choices.push_back({a, b});
      if ((a + b) % 2 == 0) choices.push_back({a, b, (a + 2 * b) % members.size()});
    }
  choices.push_back({0, 0, 0, 0, 0, 0});
  choices.push_back({4, 2, 4, 6, 4});
  int compared = 0;
  for (const std::string op : {"and", "or"})
    for (const auto& choice : choices) {
      std::vector<Tree> kids;
      for (std::size_t m : choice) kids.push_back(members[m]);
      const Tree pattern = el(op, kids);
      for (const std::string& document : documents)
        for (const ConditionSet& c : conditions)
          for (const auto& [filter, count] : runs) {
            const std::string want = reference(document, c, filter, pattern, count);
            const std::string got = shownOrFailure([&] {
              return evalExternalQuery("all", "E", document, c, filter, 1, pattern, count);
            });
            ASSERT_EQ(got, want) << xml::show(pattern) << " " << document << " " << filter << " " << count
                                 << (c.matchConditions.empty() ? "" : " " + c.matchConditions[0].pattern);
            ++compared;
          }
    }
  EXPECT_GT(compared, 1000);
}


// A binding is named by the last letters of its variable and answers a
// condition on its last letter too, and the driver compares how many
// bindings were found and kept with how many names the conditions need: so
// members that no condition names decide as well. Drawn widely: variable
// names of one to three letters, conditions on a whole name or its last one
// or two letters, expression conditions beside match conditions, members
// without variables, texts, empty elements.
TEST(RootPairingsReference, RandomRunsAsTheirPairingsOneByOne) {
  const std::vector<std::string> documents = {
      "<site><name>a</name><city/><city>x</city></site>",
      "<site><name>a</name><city>x</city><city/></site>",
      "<site><name>b</name><name/><country>x</country><name>x</name><country>b</country><country></country>"
      "<age>x</age></site>",
      "<site><person><name>1</name><city>2</city></person><person><name/><city>b</city></person>"
      "<name>3</name><city>a</city></site>",
      "<site><name>2</name><name>ab</name><country>5</country><city/><age>7</age></site>",
      // Bound content inside other bound content: taking one answer away
      // changes what later answers bind.
      "<site><person><name>a</name><person><name>b</name><city>x</city></person></person><person/>"
      "<name>ab</name><person><city>a</city></person></site>",
      // Taking a city away leaves a text that passes where it failed before.
      "<site><person><parlist><name>b</name><city>x</city></parlist></person><city>y</city>"
      "<person><name>a</name></person></site>",
  };
  const std::vector<std::string> tags = {"name", "city", "country", "age", "person"};
  const std::vector<std::string> names = {"X", "U", "Y", "BX", "QX", "AX", "ABX", "YQX", "CX", "XB"};
  std::mt19937 random(36);
  auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  auto member = [&]() -> Tree {
    const std::string& tag = tags[pick(tags.size())];
    switch (pick(7)) {
      case 0:
        return el(tag);
      case 1:
        return xml::txTree(pick(2) ? "x" : "a");
      case 2:
        return el("person", {var(tag, names[pick(names.size())])});
      case 3:
        // A member that is itself a root of members: its answers' sons are
        // spliced among the others.
        return el(pick(2) ? "and" : "or", {var(tag, names[pick(names.size())]), el(tags[pick(tags.size())])});
      default:
        return var(tag, names[pick(names.size())]);
    }
  };
  // A condition names a variable whole or by its last one or two letters.
  auto conditionName = [&]() {
    const std::string& n = names[pick(names.size())];
    const std::size_t keep = 1 + pick(std::min<std::size_t>(n.size(), 2));
    return n.substr(n.size() - keep);
  };
  const std::vector<std::string> patterns = {".*", "[ab]*", "x", "a.*", "[0-9]+", "[ab ]*", "b "};
  auto conditions = [&]() {
    ConditionSet c;
    const std::size_t count = 1 + pick(3);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string v = conditionName();
      if (pick(3) == 0 && v.size() == 1) {
        // An expression condition reads one-letter variables only.
        const std::string w = pick(2) ? v : std::string(1, names[pick(names.size())].back());
        c.exprConditions.insert(c.exprConditions.begin(), ExprCondition{{w, v}, v + " < " + w + " + 1"});
        for (const std::string& r : {v, w})
          if (std::find(c.required.begin(), c.required.end(), r) == c.required.end()) c.required.push_back(r);
      } else {
        c.matchConditions.insert(c.matchConditions.begin(), MatchCondition{v, patterns[pick(patterns.size())]});
        if (std::find(c.required.begin(), c.required.end(), v) == c.required.end()) c.required.push_back(v);
      }
    }
    return c;
  };
  const std::vector<std::pair<std::string, int>> runs = {{"P", -1}, {"N", -1}, {"P", -2}, {"P", 0}, {"P", 4}};
  for (int round = 0; round < 20000; ++round) {
    std::vector<Tree> kids;
    const std::size_t width = 2 + pick(3);
    for (std::size_t i = 0; i < width; ++i) kids.push_back(member());
    const Tree pattern = el(pick(2) ? "and" : "or", kids);
    const std::string& document = documents[pick(documents.size())];
    const ConditionSet c = conditions();
    const auto& [filter, count] = runs[pick(runs.size())];
    const std::string want = reference(document, c, filter, pattern, count);
    const std::string got =
        shownOrFailure([&] { return evalExternalQuery("all", "E", document, c, filter, 1, pattern, count); });
    std::string shownConditions;
    for (const MatchCondition& m : c.matchConditions)
      shownConditions += " &" + m.variable + " match " + m.pattern + "&";
    for (const ExprCondition& e : c.exprConditions) shownConditions += " &" + e.text + "&";
    ASSERT_EQ(got, want) << "round " << round << ": " << xml::show(pattern) << " " << document << shownConditions
                         << " " << filter << " " << count;
  }
}

}  // namespace
}  // namespace vorn::query
