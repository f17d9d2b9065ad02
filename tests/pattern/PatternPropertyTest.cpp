// Random insertion sequences like those the node dialogs return, applied the
// way the window applies them: a step is kept only when its pattern reads
// back from its query text. After every kept step the open tags name the
// open leaves and the composed query parses to the pattern held.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "language/FilterParser.hpp"
#include "pattern/Pattern.hpp"
#include "PatternTestSupport.hpp"

namespace vorn::pattern {
namespace {

using namespace testing;

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& xs) { return xs[static_cast<std::size_t>(below(static_cast<int>(xs.size())))]; }

  // A tag son as ">>" builds it, its name added to `tags`.
  xml::Tree tag(std::vector<std::string>& tags) {
    static const std::vector<std::string> names{"item",   "name",    "person", "country", "city", "a",
                                                "b",      "location", "site",  "orange",  "in",   "my-tag"};
    const std::string& n = pick(names);
    tags.push_back(n);
    return chance(30) ? R(n) : E(n);
  }

  xml::Tree text() {
    static const std::vector<std::string> texts{"Rome", "red car", "a-b", "x,y", "f(x)", "it's", "", "P", "two\nlines",
                                                "N|?"};
    return T(pick(texts));
  }

  // The sons of a boolean node: a boolean-node dialog closes with two or
  // more sons and variables together, at least one son.
  std::vector<xml::Tree> sons(int depth, std::vector<std::string>& tags, bool withVar) {
    const int count = withVar && chance(40) ? 1 : 2 + below(2);
    std::vector<xml::Tree> out;
    for (int i = 0; i < count; ++i) out.push_back(son(depth, tags));
    return out;
  }

  xml::Tree son(int depth, std::vector<std::string>& tags) {
    const int kind = below(10);
    if (kind < 5) return tag(tags);
    if (kind < 7 || depth >= 3) return text();
    static const std::vector<std::string> ops{"and", "or", "xor"};
    const std::string& op = pick(ops);
    return E(op, sons(depth + 1, tags, false));
  }

  std::string variable(const std::vector<std::string>& declared) {
    for (;;) {
      std::string v(1, static_cast<char>('A' + below(26)));
      if (!existsVar(v, declared)) return v;
    }
  }

 private:
  std::mt19937 rng_;
};

struct Insertion {
  std::string choice;
  int position = 1;
  std::vector<xml::Tree> nodes;
  std::vector<std::string> newTags;
  std::vector<std::string> vars;
};

Insertion insertion(Generator& g, const PatternTree& pattern, const std::vector<std::string>& openTags,
                    const std::vector<std::string>& declared) {
  static const std::vector<std::string> choices{"Single Node", "Single Node", "and", "or", "xor"};
  Insertion ins;
  ins.choice = g.pick(choices);
  const bool root = pattern.empty();
  const int points = static_cast<int>(controlTags(openTags).size());
  ins.position = g.chance(10) ? (g.chance(50) ? 0 : points + 1 + g.below(2)) : 1 + g.below(points);
  // The node dialog offers no variable at "Root"; elsewhere at most one.
  const bool varAllowed = !root && declared.size() < 26;
  const bool withVar = varAllowed && g.chance(30);
  if (withVar) ins.vars.push_back(g.variable(declared));
  if (ins.choice == singleNode) {
    int kind = g.below(10);
    // The dialog's OK is enabled only once something has been inserted.
    if (kind == 9 && !withVar) {
      if (varAllowed) ins.vars.push_back(g.variable(declared));
      else kind = 0;
    }
    if (kind < 5) ins.nodes.push_back(g.tag(ins.newTags));
    else if (kind < 7) ins.nodes.push_back(g.text());
    else if (kind < 9 || root) {
      // Boolean nodes from the operator list; under "Single Node" each is appended.
      const int count = g.chance(80) ? 1 : 2;
      static const std::vector<std::string> ops{"and", "or", "xor"};
      for (int i = 0; i < count; ++i) ins.nodes.push_back(E(g.pick(ops), g.sons(1, ins.newTags, withVar)));
    }
    // else: the variable alone (or nothing but a variable).
  } else {
    ins.nodes = g.sons(0, ins.newTags, withVar);
  }
  return ins;
}

// Every "var" value of the pattern, in preorder.
std::vector<std::string> boundVars(const PatternTree& p) {
  std::vector<std::string> out;
  for (const xml::Tree& root : p)
    for (const xml::XMLNode& n : xml::preorderTree(root))
      for (const xml::Attribute& a : xml::xAttlist(n))
        if (a.first == "var") out.push_back(a.second);
  return out;
}

TEST(PatternProperty, RandomInsertionSequences) {
  Generator g(20240601);
  int applied = 0, refused = 0, unchanged = 0, variables = 0, groups = 0;
  for (int run = 0; run < 600; ++run) {
    PatternTree pattern;
    std::vector<std::string> openTags, declared;
    for (int step = 0; step < 16; ++step) {
      if (!pattern.empty() && openTags.empty()) break;  // the pattern is full
      const Insertion ins = insertion(g, pattern, openTags, declared);
      const PatternTree next = manageInsertion(pattern, ins.choice, ins.position, ins.nodes, ins.vars);
      const int points = static_cast<int>(openTags.size());
      if (!pattern.empty() && (ins.position < 1 || ins.position > points)) {
        // A position outside the open tags changes nothing.
        ASSERT_EQ(next.size(), pattern.size());
        EXPECT_TRUE(samePattern(next[0], pattern[0]));
        ++unchanged;
        continue;
      }
      if (next.size() != 1 || !patternRoundTrips(next[0])) {
        ++refused;
        continue;
      }
      pattern = next;
      openTags = addnewTags(openTags, ins.position, ins.newTags);
      declared.insert(declared.end(), ins.vars.begin(), ins.vars.end());
      ++applied;
      variables += static_cast<int>(ins.vars.size());
      const std::string text = deleteBlanc(showFormattedTerm(0, 0, pattern[0], ""));
      if (text.find("((") != std::string::npos || text.find(",(") != std::string::npos ||
          text.find("|(") != std::string::npos || text.find("?(") != std::string::npos)
        ++groups;

      ASSERT_EQ(openTags, openLeafNames(pattern)) << dumpTree(pattern[0]);
      std::vector<std::string> bound = boundVars(pattern), sortedDeclared = declared;
      std::sort(bound.begin(), bound.end());
      std::sort(sortedDeclared.begin(), sortedDeclared.end());
      EXPECT_EQ(bound, sortedDeclared);

      static const std::vector<std::string> types{"Embeddings", "Number of embeddings"};
      static const std::vector<std::string> costs{"", "0", "12"};
      static const std::vector<std::string> paths{"C:\\\\my-docs, old\\\\auction (1).xml", "a-b,c.xml", ""};
      const std::string conditions = declared.empty() ? "" : "&" + declared.front() + " match a.*&";
      const std::string record = composeQuery(g.pick(types), g.pick(costs), g.below(4), text, "", g.pick(paths),
                                              conditions, g.chance(50) ? "P" : "N");
      const language::ParseResult r = language::filterParser(record);
      const auto* ok = std::get_if<language::ParseOk>(&r);
      ASSERT_TRUE(ok) << record;
      EXPECT_TRUE(samePattern(ok->value.children()[1], pattern[0])) << record;
    }
  }
  // The sequences exercise every road.
  EXPECT_GT(applied, 2000);
  EXPECT_GT(refused, 1000);
  EXPECT_GT(unchanged, 200);
  EXPECT_GT(variables, 100);
  EXPECT_GT(groups, 200);
}

}  // namespace
}  // namespace vorn::pattern
