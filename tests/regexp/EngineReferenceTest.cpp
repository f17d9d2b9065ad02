// The engine against a slow, literal reference on many small generated
// patterns and inputs. The reference keeps every thread of every step (no
// pruning below the thread on END alone, no removal of identical threads,
// no zero-width loop cut); cases where it exceeds its step or thread budget
// (the loops the engine cuts) or meets a bookkeeping error are skipped.
#include <gtest/gtest.h>

#include <random>

#include "EngineTestUtil.hpp"

using namespace vorn::regexp;
using namespace vorn::regexp::testutil;

namespace {

// One thread of the literal walk. consumed keeps the thread's own text nearest first, and at
// indexes the rest. m holds each name with an open flag and its text. old marks a thread whose
// last step was a plain one-element step with no actions.
struct RThread {
  OrdList pos;
  std::u32string consumed;  // nearest first
  std::size_t at = 0;       // rest = input[at..]
  bool old = true;
  Counters c;
  std::vector<std::pair<std::string, std::pair<bool, std::u32string>>> m;
};

// Thrown to abandon a case that runs past the step or thread budget, or that meets a bookkeeping
// error.
struct Budget {};

// Returns the same string form as show, or nullopt when no start position yields END.
std::optional<std::string> reference(const CompiledRegexp<char32_t>& re, const std::u32string& in) {
  const NFA<char32_t>& nfa = re.nfa->get();
  const int end = re.endPos->get();
  std::size_t start = 0;
  auto startThread = [&] {
    RThread t;
    t.pos = re.firstPos->get();
    t.at = start;
    t.c = Counters(static_cast<std::size_t>(re.intervals->get()) + 1);
    return t;
  };
  std::vector<RThread> threads{startThread()};
  int steps = 0;
  while (true) {
    // The 80-step cap is what cuts the zero-width loops that the reference does not detect.
    if (++steps > 80) throw Budget{};
    const RThread& h = threads.front();
    // Only the highest-ranked thread is checked, and only when its positions are exactly the END
    // position.
    if (h.pos == OrdList{end}) {
      std::u32string match(h.consumed.rbegin(), h.consumed.rend());
      std::string out = narrow({in.begin(), in.begin() + static_cast<long>(start)}) + "|" +
                        narrow({match.begin(), match.end()}) + "|" + narrow({in.begin() + static_cast<long>(h.at), in.end()});
      for (const auto& [k, v] : h.m) out += " " + k + "=" + narrow({v.second.begin(), v.second.end()});
      return out;
    }
    std::vector<RThread> next;
    for (const RThread& t : threads) {
      std::vector<RThread> acc;  // front = first
      // Positions are walked last to first, and results are inserted at the front, so acc ends up
      // in the order of t.pos.
      for (auto it = t.pos.rbegin(); it != t.pos.rend(); ++it) {
        const Node<char32_t>& node = nfa.at(*it);
        std::u32string ctxv = t.consumed;
        // The context is the thread's text followed by the skipped input before start, nearest
        // first. It is then reversed into input order for the views.
        for (std::size_t i = start; i-- > 0;) ctxv.push_back(in[i]);
        // Context storage in input order for the matcher views.
        std::u32string ctxIn(ctxv.rbegin(), ctxv.rend());
        const Consumed<char32_t> ctx(ctxIn.data(), ctxIn.size());
        const Rest<char32_t> rest(in.data() + t.at, in.size() - t.at);
        std::optional<MatchOut<char32_t>> res;
        if (auto* el = std::get_if<NFAEl<char32_t>>(&node.elem)) {
          res = el->matcher(ctx, rest);
        } else if (auto* br = std::get_if<NFABack<char32_t>>(&node.elem)) {
          const std::u32string* txt = nullptr;
          for (const auto& kv : t.m)
            if (kv.first == br->name) txt = &kv.second.second;
          // A back reference whose name has no text drops this position, just as a failed match
          // does.
          if (!txt) continue;
          res = br->matcher(std::vector<char32_t>(txt->begin(), txt->end()), ctx, rest);
        } else {
          // Nodes that are neither elements nor back references consume nothing.
          res = MatchOut<char32_t>::take(0);
        }
        if (!res) continue;
        const std::size_t k = res->count;
        std::u32string matched(in.begin() + static_cast<long>(t.at), in.begin() + static_cast<long>(t.at + k));
        RThread base = t;
        base.consumed = std::u32string(matched.rbegin(), matched.rend()) + t.consumed;
        base.at = t.at + k;
        std::vector<RThread> s;
        // Applies the node's sub-expression actions in order. An add appends matched text to an
        // open name or restarts a closed one. A continue splits off the positions it names with
        // the current texts. An end closes the name.
        auto subAlts = [&](const std::vector<std::pair<std::string, std::pair<bool, std::u32string>>>& m0,
                           OrdList p) {
          std::vector<std::pair<decltype(t.m), OrdList>> out;
          auto m = m0;
          for (const auto& a : node.ses) {
            if (auto* add = std::get_if<NFASubAdd>(&a)) {
              bool found = false;
              for (auto& kv : m)
                if (kv.first == add->name) {
                  kv.second = kv.second.first ? std::pair{true, kv.second.second + matched} : std::pair{true, matched};
                  found = true;
                  break;
                }
              if (!found) m.push_back({add->name, {true, matched}});
            } else if (auto* cont = std::get_if<NFASubContinue>(&a)) {
              out.push_back({m, intersectOL(cont->positions, p)});
              p = minusOL(p, cont->positions);
            } else {
              for (auto& kv : m)
                if (kv.first == std::get<NFASubEnd>(a).name) {
                  kv.second.first = false;
                  break;
                }
            }
          }
          // Positions not claimed by any continue go with the final state of the texts.
          out.push_back({m, p});
          return out;
        };
        if (node.ints.empty() && node.ses.empty()) {
          RThread x = base;
          x.pos = node.nexts;
          // Only a one-element plain step marks the thread old, which allows the merge below.
          x.old = k == 1;
          s.push_back(x);
        } else {
          std::vector<std::pair<Counters, OrdList>> ia{{t.c, node.nexts}};
          if (!node.ints.empty()) {
            auto r = applyIntervalActions(node.ints, t.c, node.nexts);
            // A bookkeeping error from the counter actions skips the case, like a budget overrun.
            if (r.error) throw Budget{};
            ia.clear();
            for (auto& a : r.alts)
              if (std::find(ia.begin(), ia.end(), a) == ia.end()) ia.push_back(a);
          }
          for (auto& [c, p] : ia)
            for (auto& [m, p2] : subAlts(t.m, p)) {
              RThread x = base;
              x.pos = p2;
              x.c = c;
              x.m = m;
              x.old = false;
              s.push_back(x);
            }
        }
        // A single old result merges into an old front of acc by joining their positions. Counters
        // and texts stay those of t, which both sides share.
        if (s.size() == 1 && s[0].old && !acc.empty() && acc.front().old) {
          RThread x = s[0];
          x.pos = unionOL(x.pos, acc.front().pos);
          x.c = t.c;
          x.m = t.m;
          acc.front() = x;
        } else {
          acc.insert(acc.begin(), s.begin(), s.end());
        }
      }
      next.insert(next.end(), acc.begin(), acc.end());
      // A cap of 300 threads bounds the cases where identical threads would pile up.
      if (next.size() > 300) throw Budget{};
    }
    if (!next.empty()) {
      threads = std::move(next);
      continue;
    }
    // With no threads left, an anchored pattern or the end of input ends the search. Otherwise it
    // restarts one position later.
    if (re.anchored->get() || start == in.size()) return std::nullopt;
    ++start;
    threads = {startThread()};
  }
}

// Random small trees over the letters a and b.
class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}
  T tree(int depth) {
    // At depth 0 only leaves (choices 0 to 5) are picked. Above that, any of the 18 forms is
    // possible.
    const int leafChoice = pick(depth <= 0 ? 6 : 18);
    switch (leafChoice) {
      case 0: return ch('a');
      case 1: return ch('b');
      case 2: return dot();
      case 3: return word(pick(2) ? "ab" : "ba");
      case 4: return bref(pick(2) ? "x" : "y");
      case 5: return pick(2) ? assertion(prefixA<char32_t>()) : assertion(suffixA<char32_t>());
      case 6: case 7: return mkCon(tree(depth - 1), tree(depth - 1));
      case 8: case 9: return mkAlt(tree(depth - 1), tree(depth - 1));
      case 10: return mkStar(tree(depth - 1));
      case 11: return mkPlus(tree(depth - 1));
      case 12: return mkOpt(tree(depth - 1));
      case 13: return mkNg(pick(2) ? mkStar(tree(depth - 1)) : mkPlus(tree(depth - 1)));
      case 14: {
        // Bounds are chosen so that 0 <= n <= 2 and n <= m <= n + 2, so the interval is always
        // valid.
        const Count n = pick(3), m = n + pick(3);
        T t = mkMinMax(n, m, tree(depth - 1));
        return pick(2) ? mkNg(t) : t;
      }
      case 15: {
        T t = mkMin(pick(4), tree(depth - 1));
        return pick(2) ? mkNg(t) : t;
      }
      case 16: return mkExact(1 + pick(3), tree(depth - 1));
      // Choice 17 wraps the subtree in a group named x or y, the same names the back-reference
      // leaves use.
      default: return mkSub(pick(2) ? "x" : "y", tree(depth - 1));
    }
  }
  std::string input() {
    std::string s;
    // Inputs are 0 to 6 letters, each 'a' or 'b'.
    const int n = pick(7);
    for (int i = 0; i < n; ++i) s += "ab"[pick(2)];
    return s;
  }
  // Reduces a raw generator value modulo n, giving a result in [0, n).
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

 private:
  std::mt19937 rng_;
};

}  // namespace

TEST(EngineReference, AgreesWithTheLiteralEngine) {
  // A fixed seed makes the 1500 trees and their inputs the same on every run.
  Gen g(12345);
  int compared = 0;
  for (int i = 0; i < 1500; ++i) {
    T t = g.tree(3);
    // The reference runs on the compiled tree with END added. The engine runs on t itself through
    // find and show.
    auto c = compileAbstree(addEnd(t));
    for (int j = 0; j < 4; ++j) {
      const std::string s = g.input();
      const std::u32string in = u32(s);
      std::optional<std::string> want;
      try {
        want = reference(c, in);
      } catch (const Budget&) {
        // Skipped cases are not counted as compared.
        continue;
      } catch (const vorn::FatalError&) {
        continue;
      }
      std::optional<std::string> got;
      try {
        got = find(t, s) ? std::optional<std::string>(show(t, s)) : std::nullopt;
      } catch (const vorn::FatalError& e) {
        // The engine must not fail where the reference finished, so such a case is reported as a
        // failure.
        ADD_FAILURE() << "case " << i << " input '" << s << "': engine failed with " << e.text();
        continue;
      }
      ++compared;
      EXPECT_EQ(got.value_or("-"), want.value_or("-")) << "case " << i << " input '" << s << "'";
    }
  }
  // At least 4000 of the 6000 generated cases must survive the reference's budgets and be
  // compared.
  EXPECT_GT(compared, 4000);
  RecordProperty("compared", compared);
}
