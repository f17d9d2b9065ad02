// The matching engine on trees built directly: ranking of paths, counted
// repetition, sub-expressions, back references, assertions, restarts, and
// the faults it must survive (zero-width loops, huge counts).
#include <gtest/gtest.h>

#include "EngineTestUtil.hpp"

using namespace vorn::regexp;
using namespace vorn::regexp::testutil;

namespace {

// Builds a single-element tree whose matcher accepts exactly one character from 'a' to 'z'. It is
// used where a one-character class is needed without writing a bracket expression.
T lower() { return mkEl<char32_t>(matchEls<char32_t>([](char32_t c) { return c >= U'a' && c <= U'z'; })); }
// Forwards to mkCounted with the kind, lower bound n, upper bound m and body. The unbounded kinds
// (MIN, NGMIN) are given 0 for m.
T counted(AbsKind k, Count n, Count m, T t) { return mkCounted(k, n, m, std::move(t)); }

// One table row. The what label is streamed into the failure message, so a failing row names
// itself.
struct Case {
  const char* what;
  T tree;
  std::string input;
  std::string expected;  // "before|match|after name=text..." or "-"
};

}  // namespace

TEST(EngineMatch, Ranking) {
  // The first two rows differ only in how "ab" is built. With seq("ab") the 'a' of both
  // alternatives is shared and the longer path wins ("|ab|"). With word("ab") the run is one
  // element, so alternative 'a' keeps its rank and wins ("|a|b").
  const Case cases[] = {
      {"a|ab merged until b", mkAlt(ch('a'), seq("ab")), "ab", "|ab|"},
      {"a|ab with ab one element", mkAlt(ch('a'), word("ab")), "ab", "|a|b"},
      {"greedy star", mkStar(ch('a')), "aaa", "|aaa|"},
      {"x*|abc", mkAlt(mkStar(ch('x')), seq("abc")), "abc", "|abc|"},
      {"restart", seq("ab"), "xab", "x|ab|"},
      {"anchored start", mkCon(justPrefix(ch('a')), ch('b')), "xab", "-"},
      {"anchored start matching", mkCon(justPrefix(ch('x')), ch('a')), "xab", "|xa|b"},
      {"a on empty", ch('a'), "", "-"},
      {"a* on empty", mkStar(ch('a')), "", "||"},
      {"a*b on aac", mkCon(mkStar(ch('a')), ch('b')), "aac", "-"},
      {"count before [a-z]+", mkAlt(word("count"), mkPlus(lower())), "country", "|count|ry"},
      {"a|b* on ba", mkAlt(ch('a'), mkStar(ch('b'))), "ba", "|b|a"},
      {"b|a* on aab", mkAlt(ch('b'), mkStar(ch('a'))), "aab", "|aa|b"},
      {"a*? prefers nothing", mkNg(mkStar(ch('a'))), "aaa", "||aaa"},
      {"a*?b", mkCon(mkNg(mkStar(ch('a'))), ch('b')), "aab", "|aab|"},
      {"a+? takes one", mkNg(mkPlus(ch('a'))), "aaa", "|a|aa"},
      {"a?? prefers nothing", mkNg(mkOpt(ch('a'))), "aa", "||aa"},
      {"optional", mkCon(ch('a'), mkCon(mkOpt(ch('b')), ch('c'))), "xacx", "x|ac|x"},
  };
  // Each row is matched through show, which renders before, match, after and the named texts in
  // one string.
  for (const auto& c : cases) EXPECT_EQ(show(c.tree, c.input), c.expected) << c.what;
}

// A tree of only the END marker reaches its final state before consuming anything, so the first
// attempt at position 0 succeeds.
TEST(EngineMatch, EndMarkerAloneMatchesAtOnce) {
  auto c = compileAbstree(mkEnd<char32_t>());
  const std::u32string in = U"xyz";
  // execRegexp takes a pointer and a length and returns a record that tests as false when nothing
  // matched.
  auto rec = execRegexp(c, in.data(), in.size());
  ASSERT_TRUE(rec);
  EXPECT_TRUE(rec->before.empty());
  EXPECT_TRUE(rec->match.empty());
  // narrow turns the char32_t text back into a std::string for comparison.
  EXPECT_EQ(narrow(rec->after), "xyz");
}

TEST(EngineMatch, CountedRepetition) {
  auto ab = [] { return mkAlt(ch('a'), ch('b')); };
  // Worked example for "too many" on "ababc": from position 0, a,b,a are taken and then 'b' is not
  // 'c', so that attempt fails. The restart at position 1 takes b,a,b then 'c', giving "a|babc|".
  const Case cases[] = {
      {"{2,3} greedy", counted(AbsKind::MINMAX, 2, 3, ch('a')), "aaaa", "|aaa|a"},
      {"{2,3} non-greedy", counted(AbsKind::NGMINMAX, 2, 3, ch('a')), "aaaa", "|aa|aa"},
      {"{2,3} below minimum", counted(AbsKind::MINMAX, 2, 3, ch('a')), "a", "-"},
      {"{2,}", counted(AbsKind::MIN, 2, 0, ch('a')), "aaaa", "|aaaa|"},
      {"{2,}?", counted(AbsKind::NGMIN, 2, 0, ch('a')), "aaaa", "|aa|aa"},
      {"{2} exact", counted(AbsKind::MINMAX, 2, 2, ch('a')), "aaa", "|aa|a"},
      {"(a|b){2,3}c", mkCon(mkMinMax(2, 3, ab()), ch('c')), "xabbcx", "x|abbc|x"},
      {"(a|b){2,3}c too many", mkCon(mkMinMax(2, 3, ab()), ch('c')), "ababc", "a|babc|"},
      {"(ab*){2}c", mkCon(mkExact(2, mkCon(ch('a'), mkStar(ch('b')))), ch('c')), "abbac", "|abbac|"},
      {"reset between passes", mkExact(2, mkCon(mkMinMax(2, 3, ab()), ch('c'))), "abbcabc", "|abbcabc|"},
      {"reset between passes fails", mkExact(2, mkCon(mkMinMax(2, 3, ab()), ch('c'))), "abbcac", "-"},
      {"(a*){2,3}", mkMinMax(2, 3, mkStar(ch('a'))), "aaab", "|aaa|b"},
      {"((a|b){2,3})*c", mkCon(mkStar(mkMinMax(2, 3, ab())), ch('c')), "ababac", "|ababac|"},
      {"merged element {3}", mkExact(3, ch('a')), "aaaa", "|aaa|a"},
      {"merged then plus {2,}", mkMin(2, ch('a')), "baaa", "b|aaa|"},
      {"{3,5} of an element", mkMinMax(3, 5, ch('a')), "aaaaaaa", "|aaaaa|aa"},
      // The counter holds the iteration being matched, so {0,0} still lets one pass through.
      {"{0,0}", mkCon(mkMinMax(0, 0, ch('a')), ch('b')), "ab", "|ab|"},
  };
  // Failure messages carry the row label, so a broken counted case is identified by name.
  for (const auto& c : cases) EXPECT_EQ(show(c.tree, c.input), c.expected) << c.what;
}

TEST(EngineMatch, SubExpressions) {
  // Named texts appear in the order their groups first matched, outer before inner. A group inside
  // a repetition holds only its last pass. The "records nothing" row expects no x entry when a*
  // took no input before 'b'.
  const Case cases[] = {
      {"x@(a*)", mkSub("x", mkStar(ch('a'))), "aa", "|aa| x=aa"},
      {"x@(a)* keeps the last pass", mkStar(mkSub("x", ch('a'))), "aa", "|aa| x=a"},
      {"x@(ab)* last pass", mkStar(mkSub("x", mkCon(ch('a'), lower()))), "abac", "|abac| x=ac"},
      {"x@(a*)b on b records nothing", mkCon(mkSub("x", mkStar(ch('a'))), ch('b')), "b", "|b|"},
      {"order of first match", mkCon(mkSub("y", ch('a')), mkSub("x", ch('b'))), "ab", "|ab| y=a x=b"},
      {"nested", mkSub("x", mkCon(mkSub("y", ch('a')), ch('b'))), "ab", "|ab| x=ab y=a"},
      {"alternative not taken", mkAlt(mkCon(ch('\\'), mkSub("el", dot())), ch('$')), "a$b", "a|$|b"},
      {"alternative taken", mkAlt(mkCon(ch('\\'), mkSub("el", dot())), ch('$')), "ab\\cd", "ab|\\c|d el=c"},
      {"x@(a(b|c)*)d", mkCon(mkSub("x", mkCon(ch('a'), mkStar(mkAlt(ch('b'), ch('c'))))), ch('d')), "abcbd",
       "|abcbd| x=abcb"},
      {"sub in counted", mkExact(2, mkSub("x", lower())), "pq", "|pq| x=q"},
  };
  // Every row goes through show, so the named texts are compared as part of the one string.
  for (const auto& c : cases) EXPECT_EQ(show(c.tree, c.input), c.expected) << c.what;
}

TEST(EngineMatch, BackReferences) {
  // A reference to a name with no recorded text fails that path only. The other alternative is
  // still tried, so "a" matches through ch('a').
  const Case cases[] = {
      {"x@(.)\\x", mkCon(mkSub("x", dot()), bref("x")), "abccd", "ab|cc|d x=c"},
      {"no text yet: the path ends", mkAlt(bref("x"), ch('a')), "a", "|a|"},
      {"inside its own group sees the open text", mkSub("x", mkCon(ch('a'), bref("x"))), "aa", "|aa| x=aa"},
      {"x@([a-z]+)-\\x", mkCon(mkSub("x", mkPlus(lower())), mkCon(ch('-'), bref("x"))), "ab-ab", "|ab-ab| x=ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.tree, c.input), c.expected) << c.what;
  // Case-insensitive back reference keeps the input's case.
  T ci = mkCon(mkSub("x", lower()), mkBackref<char32_t>("x", matchIBref()));
  EXPECT_EQ(show(ci, "aA"), "|aA| x=a");
}

TEST(EngineMatch, AssertionsSeeTheSkippedInput) {
  // Assertions see the input skipped by restarts. After restarting at 1 the context holds "b", so
  // the prefix assertion is false and the search ends with "-".
  const Case cases[] = {
      {"prefix after a restart fails", mkCon(assertion(prefixA<char32_t>()), ch('a')), "ba", "-"},
      {"prefix at the start", mkCon(assertion(prefixA<char32_t>()), ch('b')), "ba", "|b|a"},
      {"bol after newline", mkCon(assertion(bol), ch('a')), "ba\na", "ba\n|a|"},
      {"suffix", mkCon(ch('a'), assertion(suffixA<char32_t>())), "aba", "ab|a|"},
      {"word boundary", mkCon(assertion(wordBound), ch('a')), "ba a", "ba |a|"},
  };
  // In the bol row the match starts at index 3, right after the newline. In the word boundary row
  // it starts at index 3, right after the space.
  for (const auto& c : cases) EXPECT_EQ(show(c.tree, c.input), c.expected) << c.what;
}

TEST(EngineMatch, ZeroWidthLoopsEnd) {
  // (a*?)* and relatives: a path that comes back to the same state without
  // consuming input ends instead of running forever.
  // The loop back through the outer star consumes, so it takes all it can.
  EXPECT_EQ(show(mkStar(mkNg(mkStar(ch('a')))), "aa"), "|aa|");
  EXPECT_EQ(show(mkStar(mkNg(mkStar(ch('a')))), ""), "||");
  EXPECT_EQ(show(mkCon(mkStar(mkNg(mkStar(ch('a')))), ch('b')), "aab"), "|aab|");
  // The star over a boundary assertion stops after its empty passes and ends with an empty match
  // at position 0, leaving "ab".
  EXPECT_EQ(show(mkStar(assertion(wordBound)), "ab"), "||ab");
  EXPECT_EQ(show(mkCon(mkStar(assertion(wordBound)), ch('a')), "ab"), "|a|b");
  // A back reference to an empty text repeated.
  T emptySub = mkSub("x", assertion(prefixA<char32_t>()));
  // emptySub records x as empty text. Repeating an empty back reference stops rather than looping,
  // and 'b' still matches; x is listed with empty text.
  EXPECT_EQ(show(mkCon(emptySub, mkCon(mkStar(bref("x")), ch('b'))), "b"), "|b| x=");
  EXPECT_EQ(show(mkCon(emptySub, mkStar(bref("x"))), "b"), "||b x=");
  // Empty passes of a bounded repetition stop once its minimum is reached,
  // however large its maximum.
  EXPECT_EQ(show(mkCon(mkMinMax(1, 3000000000LL, mkAlt(assertion(wordBound), ch('x'))), ch('b')), "b"), "|b|");
  // The minimum of 3 is reached with the passes the body allows, including empty boundary passes,
  // before 'b' matches.
  EXPECT_EQ(show(mkCon(mkMinMax(3, 3000000000LL, mkAlt(assertion(wordBound), ch('x'))), ch('b')), "xb"), "|xb|");
  // A counted zero-width body still counts up to its minimum.
  EXPECT_EQ(show(mkCon(mkMin(3, mkAlt(assertion(wordBound), ch('a'))), ch('b')), "b"), "|b|");
}

TEST(EngineMatch, HugeCountsNeitherCrashNorExhaustMemory) {
  // Four billion required passes against three 'a's must fail without trying to unroll the count.
  EXPECT_EQ(show(mkExact(4000000000LL, ch('a')), "aaa"), "-");
  EXPECT_EQ(show(mkExact(3000000000LL, seq("ab")), "abab"), "-");
  // The maximum is huge, but only two "ab" passes exist. The match stops before 'x'.
  EXPECT_EQ(show(mkMinMax(1, 3000000000LL, seq("ab")), "ababx"), "|abab|x");
  EXPECT_EQ(show(mkMin(3000000000LL, ch('a')), "aaa"), "-");
}

TEST(EngineMatch, InvalidIntervalFailsAtSearch) {
  // compileFailing gives a compiled value that raises the stated message when used. The test
  // expects the error from execRegexp, not from building c.
  auto c = compileFailing<char32_t>("Invalid interval in Regular Expression");
  const std::u32string in = U"abc";
  try {
    (void)execRegexp(c, in.data(), in.size());
    FAIL() << "no error";
  } catch (const vorn::FatalError& e) {
    EXPECT_EQ(e.text(), "Invalid interval in Regular Expression");
  }
}

namespace {
// An automaton by hand: position 1 "ab" (two elements) and position 2 "a"
// whose end action finds its counter not entered; END 3.
CompiledRegexp<char32_t> brokenCounter() {
  // Three positions: 1 and 2 are start elements, and 3 is the END that both lead to.
  NFA<char32_t> a = initNFA<char32_t>(3);
  a.at(1) = mkNfaEl(getElem(word("ab")), changeNexts(OrdList{3}, a.at(1)));
  a.at(2) = mkNfaEl(getElem(ch('a')), changeNexts(OrdList{3}, a.at(2)));
  // Position 2 gets an interval end action on counter 1, and no position enters that counter. The
  // existing comment calls this state not entered.
  a.at(2).ints = {IntEnd{1, 1, 1, OrdList{2}, OrdList{3}}};
  a.at(3) = mkNfaFinal(3, a.at(3));
  CompiledRegexp<char32_t> c;
  // Every part of the compiled value is a lazily computed constant. Here each just returns the
  // hand-built value.
  c.nfa = std::make_shared<const vorn::Lazy<NFA<char32_t>>>([a] { return a; });
  c.endPos = std::make_shared<const vorn::Lazy<int>>([] { return 3; });
  // Both positions start a thread, so which one reaches END first decides whether position 2's end
  // action ever runs.
  c.firstPos = std::make_shared<const vorn::Lazy<OrdList>>([] { return OrdList{1, 2}; });
  // One interval counter, matching the counter the end action uses.
  c.intervals = std::make_shared<const vorn::Lazy<int>>([] { return 1; });
  c.anchored = std::make_shared<const vorn::Lazy<bool>>([] { return false; });
  return c;
}
}  // namespace

TEST(EngineMatch, BookkeepingErrorsOnlyWhenReached) {
  auto c = brokenCounter();
  const std::u32string ok = U"ab";
  // On "ab" the two-element path through position 1 succeeds, and the test expects no error.
  auto rec = execRegexp(c, ok.data(), ok.size());
  ASSERT_TRUE(rec);
  EXPECT_EQ(narrow(rec->match), "ab");
  const std::u32string bad = U"ax";
  try {
    (void)execRegexp(c, bad.data(), bad.size());
    FAIL() << "no error";
  } catch (const vorn::FatalError& e) {
    EXPECT_EQ(e.text(), "NILL in IntEnd");
  }
}

TEST(EngineMatch, StartAnchorAskedOnlyOnRestart) {
  // A pattern whose leftmost leaf is a back reference has no anchoring
  // answer; that matters only when a restart is considered.
  T t = mkCon(bref("x"), ch('a'));
  // x has no text, so the first attempt fails. Deciding whether to restart asks for the anchoring
  // answer, which the back-reference leaf cannot give, and that throws.
  EXPECT_THROW(show(t, "a"), vorn::FatalError);
  T t2 = mkAlt(mkCon(bref("x"), ch('a')), ch('b'));
  EXPECT_THROW(show(t2, "a"), vorn::FatalError);
  // First attempt succeeds: never asked.
  T t3 = mkAlt(mkCon(bref("x"), ch('a')), mkStar(ch('b')));
  // b* matches empty at position 0, so no restart is considered and the anchoring question never
  // comes up.
  EXPECT_EQ(show(t3, "a"), "||a");
}

TEST(EngineMatch, ThreadsWithEqualTextsCollapse) {
  // Each step the two named alternatives split every thread; threads whose
  // recorded texts agree are one, so this stays small.
  const std::string s = std::string(300, 'a') + "b";
  T t = mkCon(mkStar(mkAlt(mkSub("x", ch('a')), mkSub("y", ch('a')))), ch('b'));
  // Both alternatives match each 'a', and x ranks first, so the last pass is recorded as x=a. The
  // y branch never wins.
  EXPECT_EQ(show(t, s), "|" + s + "| x=a");
  // The first attempt at position 0 takes "aa" then 'b'. Everything after that first 'b' is left
  // over.
  EXPECT_EQ(show(t, "aab" + s), "|aab|" + s + " x=a");
}

TEST(EngineMatch, LongInputsStayFlat) {
  std::string s(20000, 'a');
  // Twenty thousand characters test that match length does not grow the stack or the thread set
  // without limit.
  EXPECT_EQ(show(mkStar(ch('a')), s), "|" + s + "|");
  EXPECT_EQ(show(mkSub("x", mkStar(dot())), s + "b"), "|" + s + "b| x=" + s + "b");
  // The single 'b' is found after 20000 restarts, one per leading 'a'.
  EXPECT_EQ(show(ch('b'), s + "b"), s + "|b|");
}
