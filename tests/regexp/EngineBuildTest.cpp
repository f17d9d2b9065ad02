// The automaton built straight from a parsed tree (buildNFA) against the one
// built from the analysis records (augmentT, makeNFA), and the size bound.
#include <gtest/gtest.h>

#include "EngineTestUtil.hpp"
#include "platform/Text.hpp"
#include "regexp/BuildNFA.hpp"
#include "regexp/ParseStringRegexp.hpp"

using namespace vorn::regexp;
using namespace vorn::regexp::testutil;

namespace {

std::string dump(const NFA<char32_t>& nfa, int n, const OrdList& first, int k) {
  std::string out = "n=" + std::to_string(n) + " k=" + std::to_string(k) + " first=" + setText(first) + "\n";
  for (int p = 1; p <= n; ++p) {
    const Node<char32_t>& x = nfa.at(p);
    out += std::to_string(p) + ":" + std::to_string(x.elem.index()) + setText(x.nexts) + " |";
    for (const auto& a : x.ints) out += " " + actionText(a) + ";";
    out += " |";
    for (const auto& a : x.ses) out += " " + subText(a) + ";";
    out += "\n";
  }
  return out;
}

// The automaton as the analysis records give it.
std::string byRecords(const T& parsed) {
  auto [t, n] = augmentT(parsed);
  auto [nfa, k] = makeNFA(t, initNFA<char32_t>(n));
  return dump(nfa, n, firstPos(t), k);
}

std::string byBuild(const T& parsed) {
  std::optional<BuiltNFA<char32_t>> b = buildNFA(parsed);
  if (!b) return "(too large)";
  return dump(b->nfa, b->endPos, b->first, b->k);
}

T parse(const std::string& pattern) {
  const std::u32string p = vorn::text::decode(pattern);
  auto parsed = mkAbstreeS(p, {}, {}, {});
  if (!parsed) {
    ADD_FAILURE() << "does not parse: " << pattern;
    return mkEnd<char32_t>();
  }
  return parsed->tree();
}

}  // namespace

TEST(EngineBuild, SameAutomatonAsTheRecordsForPatternTexts) {
  const char* patterns[] = {
      "", "a", "abc", "a|ab", "a*", "a+", "a?", "(a|b)*c", "x*|abc", "(a|aa)*c",
      "(a|b){2,3}c", "(a|b){2,}?c", "(ab*){2}c", "((a|b){2}c){1,3}", "((a|b){2,3}c){2}", "(a*){2,3}",
      "((a*){2,3})*", "((a|b){2,3})*c", "a*?", "a+?b", "(ab)??c", "(a{0,3}){0,2}b", "(a{2,5}|b){3,400}c",
      "a{3}", "a{2,}", "a{3,5}", "(ab){0}", "(ab){0,0}?x", "(ab){1,1}", "(a|b){0,1}c",
      " x@(a(b|c)*)d", " x@( y@(a)b)", " x@(a)*", " x@(a*)", " x@(a*)b", " x@(.*)c", " x@(a*)${x}b",
      "\\\\ el@(.)|\\$", " s@(\\w+x| t@(\\w+.))+}", "(.*a)(.*a)(.*a)Z", "^a*b$", "\\bfoo\\b", "(^a|b)*",
      "[a-z]+\\.[a-z]+", "((a|b)*c(d|e)*)+f", "(((a)*)*)*", "((a|b?)b)*", "(a|b|c|d|e)*(f|g)+h?",
      "let|in|[a-zA-Z0-9\\.\\_]*|\\(|\\)|\\++|\\=|\\<=|\\<|\\>=|\\>|\\+|\\-|\\*|\\/",
      "(a{2,3}b{1,2}){2,4}", "((ab){2,}c)*d", "( n@(a|b){2})+", "(?Case_Insensitive)ab*", "a*b*c*d*e*",
      "(a*b*)*(c*|d)+e{0,4}?", " a@( b@( c@(x)y)z)w", "(x(y(z)*)*)*",
  };
  for (const char* p : patterns) {
    const T t = parse(p);
    EXPECT_EQ(byBuild(t), byRecords(t)) << "pattern: [" << p << "]";
  }
}

TEST(EngineBuild, SameAutomatonAsTheRecordsForBuiltTrees) {
  // Trees no front end makes: an end marker inside the pattern, counted
  // repetitions around it, repetitions of nothing but loops.
  const T a = ch('a'), b = ch('b');
  const T trees[] = {
      mkEnd<char32_t>(),
      addEnd(mkEnd<char32_t>()),
      mkCounted(AbsKind::MINMAX, 2, 3, mkEnd<char32_t>()),
      addEnd(mkCounted(AbsKind::MINMAX, 1, 2, mkCon(a, mkEnd<char32_t>()))),
      mkStar(mkStar(a)),
      mkCounted(AbsKind::NGMIN, 0, 0, a),
      mkCounted(AbsKind::NGMINMAX, 0, 1, a),
      addEnd(mkCounted(AbsKind::MIN, 2, 0, mkCon(mkCounted(AbsKind::MINMAX, 2, 3, a), b))),
      addEnd(mkCon(mkCounted(AbsKind::MINMAX, 2, 3, a), mkCounted(AbsKind::MIN, 2, 0, b))),
      addEnd(mkSub("x", mkCounted(AbsKind::MINMAX, 0, 3, mkSub("y", mkStar(mkAlt(a, b)))))),
      addEnd(mkCon(bref("x"), mkSub("x", a))),
  };
  for (const T& t : trees) EXPECT_EQ(byBuild(t), byRecords(t));
}

TEST(EngineBuild, RefusesAnAutomatonPastTheLimit) {
  // "a*" a thousand times, then "b": every "a" is followed by every later
  // one, half a million next positions.
  std::string big;
  for (int i = 0; i < 1000; ++i) big += "a*";
  big += "b";
  EXPECT_EQ(byBuild(parse(big)), "(too large)");
  EXPECT_FALSE(buildNFA(parse("a*a*a*b"), 10).has_value());
  EXPECT_TRUE(buildNFA(parse("a*a*a*b"), 100).has_value());

  const MatchResultS r = searchS(big, {}, "aab");
  EXPECT_FALSE(legalRegexp(r));
  EXPECT_TRUE(tooLargeRegexp(r));
  EXPECT_FALSE(matchedAny(r));
  EXPECT_EQ(substS(big, "x", {}, "aab"), "aab");
  // Patterns that do not parse are illegal for another reason.
  EXPECT_FALSE(tooLargeRegexp(searchS("(", {}, "a")));
  EXPECT_FALSE(tooLargeRegexp(searchS("a*b", {}, "a")));

  // A hundred "a*" stay well within it, and search as before.
  std::string fine;
  for (int i = 0; i < 100; ++i) fine += "a*";
  EXPECT_EQ(wholeMatch(searchS(fine + "b", {}, std::string(300, 'a') + "b")), std::string(300, 'a') + "b");
}
