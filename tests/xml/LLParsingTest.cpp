// Tests of the LL(1) parser combinators: soft and hard failure, commitment,
// choice, repetitions, chains, backtracking, recursion.
#include <gtest/gtest.h>

#include <string>

#include "xml/LLParsing.hpp"

namespace vorn::xml {
namespace {

using S = VecSeq<int>;
using PI = P<S, int>;

// Wraps a vector of ints as the token sequence the parsers read.
S seq(std::vector<int> v) { return S(std::move(v)); }
// is(k) accepts one token equal to k. any accepts any single token.
PI is(int k) { return pTest<S>([k](int t) { return t == k; }); }
PI any() { return pTest<S>([](int) { return true; }); }

// "ok <value> @<position>", "soft @<position>", "hard @<position>".
template <class A>
std::string outcome(const P<S, A>& p, std::vector<int> in, std::function<std::string(const A&)> show) {
  // Reports the position for failures too, which shows whether anything was consumed.
  auto r = p.run(seq(std::move(in)));
  switch (r.outcome) {
    case Outcome::Ok: return "ok " + show(*r.value) + " @" + std::to_string(r.rest.position());
    case Outcome::Soft: return "soft @" + std::to_string(r.rest.position());
    default: return "hard @" + std::to_string(r.rest.position());
  }
}
std::string outcomeI(const PI& p, std::vector<int> in) {
  return outcome<int>(p, std::move(in), [](const int& v) { return std::to_string(v); });
}
std::string outcomeL(const P<S, std::vector<int>>& p, std::vector<int> in) {
  return outcome<std::vector<int>>(p, std::move(in), [](const std::vector<int>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
  });
}

TEST(LLParsing, TokenParsers) {
  // A token parser fails softly on empty input or a mismatch, consuming nothing. pAlt then falls
  // back to pSucceed, which consumes nothing. pCheck accepts a token only when the function
  // returns a value, and yields that value.
  EXPECT_EQ(outcomeI(is(1), {}), "soft @0");
  EXPECT_EQ(outcomeI(is(1), {2}), "soft @0");
  EXPECT_EQ(outcomeI(is(1), {1, 2}), "ok 1 @1");
  EXPECT_EQ(outcomeI(pAlt(is(1), pSucceed<S>(7)), {}), "ok 7 @0");
  auto even = pCheck<S>([](int t) { return t % 2 == 0 ? std::optional<int>(t / 2) : std::nullopt; });
  EXPECT_EQ(outcomeI(even, {8}), "ok 4 @1");
  EXPECT_EQ(outcomeI(even, {3}), "soft @0");
  EXPECT_EQ(outcomeI(pSucceed<S>(5), {1}), "ok 5 @0");
}

TEST(LLParsing, PSymGivesTheTokenRead) {
  struct Tok {
    int kind;
    std::string text;  // ignored by equality
    bool operator==(const Tok& o) const { return kind == o.kind; }
  };
  using TS = VecSeq<Tok>;
  // pSym compares with the token type's ==, which here checks only kind, and yields the token from
  // the input rather than the pattern. That is why the text is "theirs".
  auto r = pRun(pSym<TS>(Tok{1, "mine"}), TS({Tok{1, "theirs"}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first.text, "theirs");
}

TEST(LLParsing, SequencesCommitAfterTheirFirstPart) {
  auto add = pSucceed<S>(std::function<int(int)>([](int x) { return x + 10; }));
  // Once the first part of a sequence has succeeded, even pSucceed consuming nothing, a failure of
  // the second part is hard. The same holds after pMaybe, and after pList has read 1, 1 and then
  // meets 3.
  EXPECT_EQ(outcomeI(pAp(add, is(1)), {1}), "ok 11 @1");
  EXPECT_EQ(outcomeI(pAp(add, is(1)), {2}), "hard @0");  // nothing consumed, still hard
  EXPECT_EQ(outcomeI(pRight(pMaybe(is(1)), is(2)), {3}), "hard @0");
  EXPECT_EQ(outcomeI(pRight(pList(is(1)), is(2)), {1, 1, 3}), "hard @2");
  // A failure of the first part stays soft.
  EXPECT_EQ(outcomeI(pLeft(is(1), is(2)), {3}), "soft @0");
  EXPECT_EQ(outcomeI(pLeft(is(1), is(2)), {1, 2, 9}), "ok 1 @2");
  EXPECT_EQ(outcomeI(pRight(is(1), is(2)), {1, 2}), "ok 2 @2");
  auto neg = pSucceed<S>(std::function<int(int)>([](int x) { return -x; }));
  // pApRev parses the value first and the function second, then applies it: 4 becomes -4.
  EXPECT_EQ(outcomeI(pApRev(is(4), neg), {4}), "ok -4 @1");
  auto pr = pPair(is(1), is(2));
  auto r = pRun(pr, seq({1, 2}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, std::make_pair(1, 2));
  EXPECT_EQ(outcomeI(pMap([](int x) { return x * 3; }, is(2)), {2}), "ok 6 @1");
  EXPECT_EQ(outcomeI(pConst(9, is(2)), {2}), "ok 9 @1");
  // pMap passes a hard failure of its inner parser through unchanged.
  EXPECT_EQ(outcomeI(pMap([](int x) { return x * 3; }, pLeft(is(1), is(2))), {1, 3}), "hard @1");
}

TEST(LLParsing, ChoiceIsNeverRevisited) {
  // pAlt tries q only when p fails softly.
  EXPECT_EQ(outcomeI(pAlt(is(1), is(2)), {2}), "ok 2 @1");
  EXPECT_EQ(outcomeI(is(1) | is(2), {3}), "soft @0");
  // pMaybe and pList never fail softly, so q never runs.
  auto m = pMap([](std::optional<int> o) { return o ? *o : -1; }, pMaybe(is(1)));
  EXPECT_EQ(outcomeI(pAlt(m, is(2)), {2}), "ok -1 @0");
  auto l = pMap([](std::vector<int> v) { return static_cast<int>(v.size()); }, pList(is(1)));
  EXPECT_EQ(outcomeI(pAlt(l, is(2)), {2}), "ok 0 @0");
  // (p <|> q) <* r: r fails after p succeeded: hard, q not tried.
  auto p = pLeft(is(1), is(2));  // 1 2
  auto q = pLeft(is(1), is(3));  // 1 3
  // pAlt commits to is(1) on the 1, so the later failure of is(5) on 6 is hard at position 1.
  EXPECT_EQ(outcomeI(pLeft(pAlt(is(1), any()), is(5)), {1, 6}), "hard @1");
  // p fails hard after consuming 1, so q is not tried. pTry turns that failure into a soft one
  // from the start, which lets q read 1 3.
  EXPECT_EQ(outcomeI(pAlt(p, q), {1, 3}), "hard @1");
  EXPECT_EQ(outcomeI(pAlt(pTry(p), q), {1, 3}), "ok 1 @2");
  // A failure after pTry p has succeeded is not undone.
  EXPECT_EQ(outcomeI(pLeft(pAlt(pTry(is(1)), pLeft(is(1), is(3))), is(2)), {1, 3}), "hard @1");
  // pOpt gives the default only on a soft failure and passes a hard one through.
  EXPECT_EQ(outcomeI(pOpt(is(1), 0), {2}), "ok 0 @0");
  EXPECT_EQ(outcomeI(pOpt(p, 0), {1, 4}), "hard @1");
}

TEST(LLParsing, Repetitions) {
  auto minus = [](int x, int acc) { return x - acc; };
  // pFoldr folds from the right: 1 - (2 - (3 - 0)) = 1 - (-1) = 2. If no item matches, the result
  // is the seed and nothing is consumed.
  EXPECT_EQ(outcomeI(pFoldr(minus, 0, any()), {1, 2, 3}), "ok 2 @3");
  EXPECT_EQ(outcomeI(pFoldr(minus, 0, is(1)), {2}), "ok 0 @0");
  // pList stops at the first item that fails softly. An item that fails hard, like the 1 followed
  // by 3, fails the whole list at position 3.
  EXPECT_EQ(outcomeL(pList(is(1)), {1, 1, 2}), "ok [1,1] @2");
  EXPECT_EQ(outcomeL(pList(pLeft(is(1), is(2))), {1, 2, 1, 3}), "hard @3");
  // pSome needs at least one item.
  EXPECT_EQ(outcomeL(pSome(is(1)), {2}), "soft @0");
  EXPECT_EQ(outcomeL(pSome(is(1)), {1}), "ok [1] @1");
  EXPECT_EQ(outcomeL(pSome(is(1)), {1, 1, 1, 4}), "ok [1,1,1] @3");
  // A long repetition runs in a loop.
  std::vector<int> many(200000, 1);
  EXPECT_EQ(outcomeL(pMap([](std::vector<int> v) { return std::vector<int>{static_cast<int>(v.size())}; },
                          pList(is(1))),
                     many),
            "ok [200000] @200000");
}

TEST(LLParsing, Chains) {
  using F = std::function<int(int, int)>;
  auto sub = pConst(F([](int a, int b) { return a - b; }), is(0));  // 0 is the operator token
  auto num = pTest<S>([](int t) { return t > 0; });
  // pChainl groups to the left: (1 - 2) - 3 = -4. pChainr groups to the right: 1 - (2 - 3) = 2.
  EXPECT_EQ(outcomeI(pChainl(sub, num), {1, 0, 2, 0, 3}), "ok -4 @5");
  EXPECT_EQ(outcomeI(pChainr(sub, num), {1, 0, 2, 0, 3}), "ok 2 @5");
  EXPECT_EQ(outcomeI(pChainl(sub, num), {1}), "ok 1 @1");
  EXPECT_EQ(outcomeI(pChainr(sub, num), {1}), "ok 1 @1");
  // An operator with no operand after it is a hard failure at position 2. A non-operator token
  // such as -5 ends the chain and is left unread. A chain that cannot start fails softly.
  EXPECT_EQ(outcomeI(pChainl(sub, num), {1, 0}), "hard @2");
  EXPECT_EQ(outcomeI(pChainr(sub, num), {1, 0}), "hard @2");
  EXPECT_EQ(outcomeI(pChainl(sub, num), {1, -5}), "ok 1 @1");
  EXPECT_EQ(outcomeI(pChainl(sub, num), {-5}), "soft @0");
}

TEST(LLParsing, RunAndContinuationForm) {
  // pRun gives nothing on either kind of failure. On success it gives the value and the unread
  // rest.
  EXPECT_FALSE(pRun(pLeft(is(1), is(2)), seq({1, 3})));
  EXPECT_FALSE(pRun(is(1), seq({3})));
  auto r = pRun(is(1), seq({1, 7}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, 1);
  EXPECT_EQ(r->second.front(), 7);
  // The continuation form takes success, soft-failure and hard-failure handlers plus the input,
  // and returns whatever the chosen handler returns.
  const std::string got = is(1)([](int v, const S&) { return "succ " + std::to_string(v); },
                                [](const S&) { return std::string("soft"); },
                                [](const S&) { return std::string("hard"); }, seq({2}));
  EXPECT_EQ(got, "soft");
}

TEST(LLParsing, RecursiveRules) {
  // nested ::= 1 nested 2 | 3 ; the value counts the levels.
  PRule<S, int> rule;
  rule.define(pAlt(pLeft(pRight(is(1), pMap([](int d) { return d + 1; }, rule.parser())), is(2)),
                   pConst(0, is(3))));
  // The 3 gives 0 and each surrounding 1 … 2 adds one, giving 2. If the last 2 is missing, the
  // failure is hard at position 4.
  EXPECT_EQ(outcomeI(rule.parser(), {1, 1, 3, 2, 2}), "ok 2 @5");
  EXPECT_EQ(outcomeI(rule.parser(), {1, 1, 3, 2}), "hard @4");
}

}  // namespace
}  // namespace vorn::xml
