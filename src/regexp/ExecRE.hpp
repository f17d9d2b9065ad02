// The matching engine. Algorithm: a simulation of the position automaton.
// A thread stands on a set of positions at one point of the input; every
// thread tries the element of each of its positions once. A thread's
// successors take its rank, ordered by the positions they come from (END
// last) and then by the alternatives of the counted-repetition and
// sub-expression actions; successors of one thread that each matched the
// same single element without bookkeeping ("OLD") merge into one thread.
// Read breadth-first, the search ends when the head thread stands on END
// alone, and restarts one element later only when every thread has failed
// (never when the pattern is anchored at the start); findMatchWalk walks
// the same threads depth-first and finds the same match, and findMatch
// finds it again running forwards over the input, holding a frontier of
// threads bounded by the automaton (detail::Frontier, see there).
//
// Handled: "a|ab" on "ab" gives "ab" (the two alternatives are one merged
// thread until 'b'); with the two-element element "ab" it gives "a". Not a
// leftmost-longest or backtracking matcher: "a|ab" with separate
// alternatives and counted repetition ranks the earlier one first.
//
// Besides the plain rules the engine (1) looks no further once a thread
// stands on END alone: nothing ranked below it can become the head; (2)
// skips a thread equal to one already tried (its future is the same); (3)
// replaces by a dead thread a successor that comes back, without
// consuming input, to the state of one of its ancestors since its last
// progress (a zero-width loop that would otherwise run forever; inside a
// bounded repetition past its minimum, states that differ only in that
// counter count as the same); (4) keeps an error of the interval
// bookkeeping as a marker that ends the run only if the search ever
// reaches it.
// Tests: tests/regexp/EngineMatchTest.cpp, tests/regexp/EngineWalkTest.cpp,
// tests/regexp/EngineFrontierTest.cpp, tests/regexp/StressRegexpTest.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/FatalError.hpp"
#include "regexp/FiniteMap.hpp"
#include "regexp/MakeNFA.hpp"
#include "regexp/NFADefs.hpp"
#include "regexp/OrdList.hpp"
#include "regexp/Regexp.hpp"

namespace vorn::regexp {

// A match is given as a MatchRecord (Regexp.hpp).

// ---------------------------------------------------------------------------
// Bookkeeping values.

// One counted repetition's counter in one thread.
struct Interval {
  enum class Kind {
    NILL,  // not counting
    IN,    // inside, count = number of the iteration being matched
    OUT,   // an at-least repetition past its minimum
  };
  Kind kind = Kind::NILL;
  Count count = 0;  // for IN only
  static Interval nill() { return {Kind::NILL, 0}; }
  static Interval in(Count n) { return {Kind::IN, n}; }
  static Interval out() { return {Kind::OUT, 0}; }
  bool operator==(const Interval& o) const { return kind == o.kind && (kind != Kind::IN || count == o.count); }
};

// Counters indexed by label, slots 0..k.
using Counters = std::vector<Interval>;

// The text of one named sub-expression: a view of storage that lives as
// long as the search (the input, or a user matcher's result).
template <class E>
struct SubexpText {
  bool open = true;        // OPEN (still being matched) or CLOSED
  const E* p = nullptr;    // the text, input order
  std::size_t n = 0;
  // Texts compare by content: two threads whose texts agree behave alike.
  bool operator==(const SubexpText& o) const {
    if (open != o.open || n != o.n) return false;
    if (p == o.p) return true;
    for (std::size_t i = 0; i < n; ++i)
      if (!(p[i] == o.p[i])) return false;
    return true;
  }
};

template <class E>
using SubMap = FiniteMap<std::string, SubexpText<E>>;

// Alternatives of the interval actions; `error` set means the sequence goes
// on into a failure with that message after `alts`.
struct IntervalAlts {
  std::vector<std::pair<Counters, OrdList>> alts;
  std::optional<std::string> error;
};

IntervalAlts applyIntervalActions(const std::vector<IntervalAction>& actions, const Counters& c, const OrdList& p);

// Storage that outlives one search step: texts joined from pieces.
template <class E>
struct TextArena {
  std::deque<std::vector<E>> texts;
  std::deque<ConsumedChunk<E>> chunks;
  std::vector<std::shared_ptr<const std::vector<E>>> keep;
};

// old `OPEN` s + new `OPEN` t: the text grows; old `CLOSED` s: starts again.
template <class E>
SubexpText<E> updateSubAdd(const SubexpText<E>& old, const SubexpText<E>& nw, TextArena<E>& arena) {
  if (!old.open) return nw;
  if (nw.n == 0) return old;
  if (old.n == 0) return nw;
  if (old.p + old.n == nw.p) return SubexpText<E>{true, old.p, old.n + nw.n};
  std::vector<E>& joined = arena.texts.emplace_back(old.p, old.p + old.n);
  joined.insert(joined.end(), nw.p, nw.p + nw.n);
  return SubexpText<E>{true, joined.data(), joined.size()};
}

// Alternatives (map, positions) of the sub-expression actions for a node
// that matched t.
template <class E>
std::vector<std::pair<SubMap<E>, OrdList>> applySubexpActions(const std::vector<SubexpAction>& actions,
                                                              SubMap<E> m, const E* tp, std::size_t tn,
                                                              OrdList p, TextArena<E>& arena) {
  std::vector<std::pair<SubMap<E>, OrdList>> out;
  for (const SubexpAction& a : actions) {
    if (const auto* add = std::get_if<NFASubAdd>(&a)) {
      const SubexpText<E> nw{true, tp, tn};
      bool found = false;
      for (auto& kv : m)
        if (kv.first == add->name) {
          kv.second = updateSubAdd(kv.second, nw, arena);
          found = true;
          break;
        }
      if (!found) m.emplace_back(add->name, nw);
    } else if (const auto* cont = std::get_if<NFASubContinue>(&a)) {
      out.emplace_back(m, intersectOL(cont->positions, p));
      p = minusOL(p, cont->positions);
    } else {
      const auto& end = std::get<NFASubEnd>(a);
      for (auto& kv : m)
        if (kv.first == end.name) {
          kv.second.open = false;
          break;
        }
    }
  }
  out.emplace_back(std::move(m), std::move(p));
  return out;
}

// ---------------------------------------------------------------------------
// The engine.

namespace detail {

template <class E>
struct ZeroHist {
  OrdList pos;
  std::shared_ptr<const Counters> c;
  std::shared_ptr<const SubMap<E>> m;
  std::shared_ptr<const ZeroHist> prev;
};

template <class E>
struct Thread {
  OrdList pos;                        // positions tried next
  const E* ctxP = nullptr;            // context (consumed, then skipped), nearest first: ctxP[ctxN-1]...
  std::size_t ctxN = 0;
  const ConsumedChunk<E>* ctxOlder = nullptr;
  std::size_t consumedLen = 0;        // context elements matched since the current start
  const E* restP = nullptr;           // the rest
  std::size_t restN = 0;
  bool old = true;                    // OLD (mergeable) or NEW
  std::shared_ptr<const Counters> c;  // counters
  std::shared_ptr<const SubMap<E>> m; // sub-expression texts
  std::shared_ptr<const ZeroHist<E>> hist;  // states since the last progress
  std::shared_ptr<const std::string> error; // set: the list ends here in this failure
};

template <class E>
bool sameMap(const std::shared_ptr<const SubMap<E>>& a, const std::shared_ptr<const SubMap<E>>& b) {
  return a == b || *a == *b;
}
template <class E>
bool sameCounters(const std::shared_ptr<const Counters>& a, const std::shared_ptr<const Counters>& b) {
  return a == b || *a == *b;
}

template <class E>
class Engine {
 public:
  Engine(const NFA<E>& nfa, int endPos, int k)
      : nfa_(nfa), end_(endPos), mins_(static_cast<std::size_t>(k) + 1, -1),
        resetFirst_(static_cast<std::size_t>(nfa.size()) + 1), marks_(static_cast<std::size_t>(nfa.size()) + 1, 0) {
    // The minimum of every bounded counted repetition, for the loop test.
    for (int p = 1; p <= nfa.size(); ++p)
      for (const IntervalAction& a : nfa.at(p).ints) {
        if (const auto* e = std::get_if<IntEnd>(&a)) mins_[static_cast<std::size_t>(e->label)] = e->min;
        if (const auto* e = std::get_if<NGIntEnd>(&a)) mins_[static_cast<std::size_t>(e->label)] = e->min;
      }
    // The counters a position resets before anything can see them: a Reset
    // in the run of Reset and IntStart actions its list begins with (those
    // change a counter without offering alternatives; after a Reset the
    // counter's value no longer depends on what it was).
    for (int p = 1; p <= nfa.size(); ++p) {
      std::vector<long long>& reset = resetFirst_[static_cast<std::size_t>(p)];
      for (const IntervalAction& a : nfa.at(p).ints) {
        if (const auto* r = std::get_if<Reset>(&a))
          reset.push_back(r->label);
        else if (!std::holds_alternative<IntStart>(a))
          break;
      }
      std::sort(reset.begin(), reset.end());
      reset.erase(std::unique(reset.begin(), reset.end()), reset.end());
    }
    // The sub-expression texts a later step can read: those of the names
    // that a back reference names. The others only reach the result.
    for (int p = 1; p <= nfa.size(); ++p)
      if (const auto* br = std::get_if<NFABack<E>>(&nfa.at(p).elem)) readNames_.push_back(br->name);
    std::sort(readNames_.begin(), readNames_.end());
    readNames_.erase(std::unique(readNames_.begin(), readNames_.end()), readNames_.end());
    if (!readNames_.empty()) findLiveTexts();
  }

  // Successors of thread t, in priority order (may end in an error marker).
  void threadSuccessors(const Thread<E>& t, std::vector<Thread<E>>& out) {
    // Built back to front: accRev.back() is the first of the list.
    accRev_.clear();
    const Consumed<E> ctx(t.ctxP, t.ctxN, t.ctxOlder);
    const Rest<E> rest(t.restP, t.restN);
    for (auto it = t.pos.rbegin(); it != t.pos.rend(); ++it) {
      const Node<E>& node = nfa_.at(*it);
      std::optional<MatchOut<E>> res;
      if (const auto* el = std::get_if<NFAEl<E>>(&node.elem)) {
        res = el->matcher(ctx, rest);
        if (calls_) calls_->emplace_back(*it, !res ? -1 : res->isCustom() ? -2 : static_cast<std::int64_t>(res->count));
      } else if (const auto* br = std::get_if<NFABack<E>>(&node.elem)) {
        const SubexpText<E>* txt = findFM(*t.m, br->name);
        if (!txt) continue;
        res = br->matcher(std::vector<E>(txt->p, txt->p + txt->n), ctx, rest);
      } else {
        res = MatchOut<E>::take(0);
      }
      if (!res) continue;
      // A single element matched without bookkeeping, next to such a
      // successor of the same thread: they merge, and only the positions
      // change (the parts a merge keeps are the same for both).
      // The union is gathered over the whole run and sorted once.
      if (node.ints.empty() && node.ses.empty() && !res->isCustom() && res->count == 1 && !accRev_.empty() &&
          accRev_.back().old && !accRev_.back().error) {
        if (run_ != accRev_.size() - 1) {
          run_ = accRev_.size() - 1;
          newStamp();
          runPos_.clear();
          for (int q : accRev_.back().pos) mark(q);
        }
        for (int q : node.nexts) mark(q);
        continue;
      }
      finishRun();
      s_.clear();
      nodeSuccessors(node, t, *res, s_);
      mergeSuccessors(t);
    }
    finishRun();
    for (auto it = accRev_.rbegin(); it != accRev_.rend(); ++it) out.push_back(std::move(*it));
  }

  TextArena<E>& arena() { return arena_; }

  // While set, every element tried is noted there in order: (position,
  // -1 failed, -2 a user matcher's own result, else the number taken).
  void noteCalls(std::vector<std::pair<int, std::int64_t>>* calls) { calls_ = calls; }

  // The texts of a thread on `pos` that a later step can read, in its
  // map's order: those a back reference names, and of those only the ones
  // that some path from `pos` reads before starting them afresh (the others
  // keep their name and whether they are open, without their content); all
  // of them once a sub-expression has taken a step that matched nothing,
  // since the texts then take part in telling a zero-width loop (see
  // nodeSuccessors). False when none can be read.
  bool readTexts(const SubMap<E>& m, const OrdList& pos, SubMap<E>& out) const {
    out.clear();
    if (allTextsRead_) {
      out = m;
      return true;
    }
    if (readNames_.empty()) return false;
    for (const auto& kv : m) {
      auto it = std::lower_bound(readNames_.begin(), readNames_.end(), kv.first);
      if (it == readNames_.end() || *it != kv.first) continue;
      const std::size_t r = static_cast<std::size_t>(it - readNames_.begin());
      bool read = false;
      for (int p : pos)
        if (live(p, r, kv.second.open)) {
          read = true;
          break;
        }
      out.emplace_back(kv.first, read ? kv.second : SubexpText<E>{kv.second.open, nullptr, 0});
    }
    return true;
  }
  // True once, when readTexts has just come to take all texts.
  bool takeAllTextsNowRead() {
    const bool now = allTextsNowRead_;
    allTextsNowRead_ = false;
    return now;
  }


  // The labels whose counters do not matter to a thread standing on
  // `pos`: every position there except END resets them first.
  void unusedCounters(const OrdList& pos, std::vector<long long>& out) const {
    out.clear();
    bool first = true;
    for (int p : pos) {
      if (p == end_) continue;
      const std::vector<long long>& r = resetFirst_[static_cast<std::size_t>(p)];
      if (first) {
        out = r;
        first = false;
      } else {
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](long long l) { return !std::binary_search(r.begin(), r.end(), l); }),
                  out.end());
      }
      if (out.empty()) return;
    }
  }

 private:
  void nodeSuccessors(const Node<E>& node, const Thread<E>& t, const MatchOut<E>& res, std::vector<Thread<E>>& s) {
    Thread<E> base;
    base.c = t.c;
    base.m = t.m;
    const E* mp;
    std::size_t mn;
    if (!res.isCustom()) {
      mp = t.restP;
      mn = res.count;
      base.restP = t.restP + mn;
      base.restN = t.restN - mn;
      if (mn == 0) {
        base.ctxP = t.ctxP, base.ctxN = t.ctxN, base.ctxOlder = t.ctxOlder;
      } else if (t.ctxN == 0 || t.ctxP + t.ctxN == t.restP) {
        base.ctxP = t.ctxN == 0 ? t.restP : t.ctxP;
        base.ctxN = t.ctxN + mn;
        base.ctxOlder = t.ctxOlder;
      } else {
        arena_.chunks.push_back(ConsumedChunk<E>{t.ctxP, t.ctxN, t.ctxOlder});
        base.ctxP = t.restP, base.ctxN = mn, base.ctxOlder = &arena_.chunks.back();
      }
    } else {
      arena_.keep.push_back(res.matched);
      arena_.keep.push_back(res.rest);
      mp = res.matched->data();
      mn = res.matched->size();
      base.restP = res.rest->data();
      base.restN = res.rest->size();
      arena_.chunks.push_back(ConsumedChunk<E>{t.ctxP, t.ctxN, t.ctxOlder});
      base.ctxP = mp, base.ctxN = mn, base.ctxOlder = &arena_.chunks.back();
    }
    base.consumedLen = t.consumedLen + mn;
    const bool progress = mn > 0 || base.restP != t.restP || base.restN != t.restN;
    const bool parentAtEnd = t.pos.size() == 1 && t.pos[0] == end_;
    if (parentAtEnd) {
      base.hist = t.hist;
    } else if (!progress) {
      base.hist = std::make_shared<const ZeroHist<E>>(ZeroHist<E>{t.pos, t.c, t.m, t.hist});
    }
    auto emit = [&](OrdList pos, std::shared_ptr<const Counters> c, std::shared_ptr<const SubMap<E>> m,
                    bool old, bool last = false) {
      Thread<E> x = last ? std::move(base) : base;
      x.pos = std::move(pos);
      x.c = std::move(c);
      x.m = std::move(m);
      x.old = old;
      if (!progress && !(x.pos.size() == 1 && x.pos[0] == end_) && !x.pos.empty()) {
        for (const ZeroHist<E>* h = x.hist.get(); h; h = h->prev.get())
          if (h->pos == x.pos && sameLoopCounters(*h->c, *x.c) && sameMap<E>(h->m, x.m)) {
            x.pos.clear();  // a zero-width loop: the path ends here
            break;
          }
      }
      s.push_back(std::move(x));
    };
    const bool hasInts = !node.ints.empty();
    const bool hasSes = !node.ses.empty();
    if (hasSes && mn == 0 && !allTextsRead_) allTextsRead_ = allTextsNowRead_ = true;
    if (!hasInts && !hasSes) {
      emit(node.nexts, t.c, t.m, mn == 1, true);
      return;
    }
    auto subs = [&](const std::shared_ptr<const Counters>& c, const OrdList& p) {
      if (!hasSes) {
        emit(p, c, t.m, false);
        return;
      }
      auto alts = applySubexpActions<E>(node.ses, *t.m, mp, mn, p, arena_);
      for (auto& [m2, p2] : alts) {
        auto mp2 = (m2 == *t.m) ? t.m : std::make_shared<const SubMap<E>>(std::move(m2));
        emit(std::move(p2), c, std::move(mp2), false);
      }
    };
    if (!hasInts) {
      subs(t.c, node.nexts);
      return;
    }
    IntervalAlts ia = applyIntervalActions(node.ints, *t.c, node.nexts);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < ia.alts.size(); ++i) {
      bool dup = false;
      for (std::size_t j : kept)
        if (ia.alts[j] == ia.alts[i]) {
          dup = true;
          break;
        }
      if (dup) continue;
      kept.push_back(i);
      auto cp = (ia.alts[i].first == *t.c) ? t.c : std::make_shared<const Counters>(ia.alts[i].first);
      subs(cp, ia.alts[i].second);
    }
    if (ia.error) {
      Thread<E> x;
      x.old = false;
      x.error = std::make_shared<const std::string>(*ia.error);
      s.push_back(std::move(x));
    }
  }

  // Counters as far as a zero-width loop is concerned: equal, or both
  // inside the same bounded repetition past its minimum (a further empty
  // pass there can only use up iterations).
  bool sameLoopCounters(const Counters& a, const Counters& b) const {
    if (&a == &b) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      if (a[i].kind == Interval::Kind::IN && b[i].kind == Interval::Kind::IN && mins_[i] >= 0 &&
          a[i].count >= mins_[i] && b[i].count >= mins_[i])
        continue;
      return false;
    }
    return true;
  }

  // live_[(p * names + r) * 2 + open]: a thread on position p whose text of
  // read name r is open (or closed) may reach a back reference to r before
  // that text is started afresh.
  bool live(int p, std::size_t r, bool open) const {
    return live_[(static_cast<std::size_t>(p) * readNames_.size() + r) * 2 + (open ? 1 : 0)] != 0;
  }

  // Which texts can still be read, from each position: a fixed point over
  // the automaton, from the back references backwards. Stepping from p, a
  // text goes on through p's sub-expression actions: closed by NFASubEnd,
  // lost where NFASubAdd finds it closed, and handed to the positions of an
  // NFASubContinue in the state it has there, to the remaining positions
  // in the state it has after the last action. Every position that the
  // next list or an interval action offers counts as a successor.
  void findLiveTexts() {
    const std::size_t n = static_cast<std::size_t>(nfa_.size());
    const std::size_t names = readNames_.size();
    live_.assign((n + 1) * names * 2, 0);
    auto nameIndex = [&](const std::string& name) -> std::size_t {
      auto it = std::lower_bound(readNames_.begin(), readNames_.end(), name);
      return it != readNames_.end() && *it == name ? static_cast<std::size_t>(it - readNames_.begin()) : names;
    };
    auto index = [&](int p, std::size_t r, bool open) {
      return (static_cast<std::size_t>(p) * names + r) * 2 + (open ? 1 : 0);
    };
    // preds[index(q, r, e)]: the states (p, r, m) that hand on a text to q in state e.
    std::vector<std::vector<std::size_t>> preds(live_.size());
    for (int p = 1; p <= nfa_.size(); ++p) {
      const Node<E>& x = nfa_.at(p);
      OrdList succ = x.nexts;
      auto add = [&](const OrdList& s) { succ = unionOL(succ, s); };
      for (const IntervalAction& a : x.ints)
        std::visit(
            [&](const auto& v) {
              using V = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<V, IntContinue> || std::is_same_v<V, NGIntContinue>) add(v.positions);
              else if constexpr (std::is_same_v<V, IntEnd> || std::is_same_v<V, NGIntEnd> ||
                                 std::is_same_v<V, MinEnd> || std::is_same_v<V, NGMinEnd>) {
                add(v.loop);
                add(v.exit);
              }
            },
            a);
      for (std::size_t r = 0; r < names; ++r)
        for (bool open : {false, true}) {
          const std::size_t from = index(p, r, open);
          OrdList rest = succ;
          bool isOpen = open;
          bool lost = false;
          for (const SubexpAction& a : x.ses) {
            if (const auto* sa = std::get_if<NFASubAdd>(&a)) {
              if (nameIndex(sa->name) == r && !isOpen) {
                lost = true;
                break;
              }
            } else if (const auto* se = std::get_if<NFASubEnd>(&a)) {
              if (nameIndex(se->name) == r) isOpen = false;
            } else {
              const OrdList& c = std::get<NFASubContinue>(a).positions;
              for (int q : intersectOL(c, rest)) preds[index(q, r, isOpen)].push_back(from);
              rest = minusOL(rest, c);
            }
          }
          if (!lost)
            for (int q : rest) preds[index(q, r, isOpen)].push_back(from);
        }
    }
    std::vector<std::size_t> work;
    auto mark = [&](std::size_t i) {
      if (live_[i]) return;
      live_[i] = 1;
      work.push_back(i);
    };
    for (int p = 1; p <= nfa_.size(); ++p)
      if (const auto* br = std::get_if<NFABack<E>>(&nfa_.at(p).elem)) {
        mark(index(p, nameIndex(br->name), false));
        mark(index(p, nameIndex(br->name), true));
      }
    while (!work.empty()) {
      const std::size_t i = work.back();
      work.pop_back();
      for (std::size_t from : preds[i]) mark(from);
    }
  }

  // Puts s_ in front of accRev_ (merging a single OLD successor into an
  // OLD first thread).
  void mergeSuccessors(const Thread<E>& parent) {
    if (s_.empty()) return;
    if (s_.size() == 1 && s_[0].old && !s_[0].error && !accRev_.empty()) {
      Thread<E>& y = accRev_.back();
      if (y.error) {
        Thread<E> e = std::move(y);
        accRev_.clear();
        accRev_.push_back(std::move(e));
        return;
      }
      if (y.old) {
        Thread<E> x = std::move(s_[0]);
        x.pos = unionOL(x.pos, y.pos);
        x.c = parent.c;
        x.m = parent.m;
        y = std::move(x);
        return;
      }
    }
    // A failure inside s_ hides everything after it.
    for (std::size_t i = 0; i < s_.size(); ++i)
      if (s_[i].error) {
        s_.resize(i + 1);
        accRev_.clear();
        break;
      }
    for (auto it = s_.rbegin(); it != s_.rend(); ++it) accRev_.push_back(std::move(*it));
  }

  const NFA<E>& nfa_;
  int end_;
  std::vector<Count> mins_;  // per label: minimum of a bounded repetition, -1 for none
  std::vector<std::vector<long long>> resetFirst_;  // per position: labels it resets first
  std::vector<std::string> readNames_;  // names a back reference reads, sorted
  std::vector<unsigned char> live_;     // see live()
  bool allTextsRead_ = false;           // a sub-expression took a step matching nothing
  bool allTextsNowRead_ = false;
  TextArena<E> arena_;
  void newStamp() {
    if (++stamp_ == 0) {
      std::fill(marks_.begin(), marks_.end(), 0);
      stamp_ = 1;
    }
  }
  void mark(int q) {
    std::uint32_t& m = marks_[static_cast<std::size_t>(q)];
    if (m != stamp_) {
      m = stamp_;
      runPos_.push_back(q);
    }
  }
  // The merged positions of the run go to the thread they merged into.
  void finishRun() {
    if (run_ == kNoRun) return;
    std::sort(runPos_.begin(), runPos_.end());
    accRev_[run_].pos.swap(runPos_);
    run_ = kNoRun;
  }

  std::vector<Thread<E>> accRev_;
  std::vector<Thread<E>> s_;
  std::vector<std::pair<int, std::int64_t>>* calls_ = nullptr;
  // A run of merges into accRev_[run_]: its positions so far, marked.
  static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
  std::size_t run_ = kNoRun;
  OrdList runPos_;
  std::vector<std::uint32_t> marks_;
  std::uint32_t stamp_ = 0;
};

// Hashes of the parts of a thread's identity.
inline std::size_t hashMix(std::size_t h, std::size_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }
inline std::size_t hashOf(const OrdList& pos) {
  std::size_t h = pos.size();
  for (int p : pos) h = hashMix(h, static_cast<std::size_t>(p));
  return h;
}
inline std::size_t hashOf(const Counters& c) {
  std::size_t h = c.size();
  for (const Interval& i : c) h = hashMix(h, static_cast<std::size_t>(i.count) * 4 + static_cast<std::size_t>(i.kind));
  return h;
}
// Texts apart only in what a sub-expression took (a back reference ahead)
// mostly differ in its length.
template <class E>
std::size_t hashOf(const SubMap<E>& m) {
  std::size_t h = m.size();
  for (const auto& kv : m) h = hashMix(h, kv.second.n * 2 + (kv.second.open ? 1 : 0));
  return h;
}

// Identity of a thread as far as its future is concerned: what it will try
// (positions, counters, sub-expression texts) and where (context and rest).
// The history of a zero-width path, the match length and the OLD mark are
// left out: a thread equal in the rest has the same successors.
template <class E>
struct StateHash {
  std::size_t operator()(const Thread<E>& t) const {
    std::size_t h = hashMix(std::hash<const void*>()(t.restP), t.restN);
    h = hashMix(h, hashOf(t.pos));
    h = hashMix(h, hashOf(*t.c));
    return hashMix(h, hashOf<E>(*t.m));
  }
};
template <class E>
struct SameState {
  bool operator()(const Thread<E>& a, const Thread<E>& b) const {
    return a.pos == b.pos && a.restP == b.restP && a.restN == b.restN && a.ctxP == b.ctxP && a.ctxN == b.ctxN &&
           a.ctxOlder == b.ctxOlder && sameCounters<E>(a.c, b.c) && sameMap<E>(a.m, b.m);
  }
};

// Threads already tried in one search of one input. A thread met again
// (from a later start, or along another path) is known not to lead to a
// match: the search would have ended at the first one that does.
//
// Most threads stand in the input itself (their context is all of it
// before their rest), and a search may try millions of them, so these are
// kept as four numbers: their positions, counters and sub-expression texts
// each numbered by content, and where their rest starts. Threads that a
// user matcher moved elsewhere are kept whole.
template <class E>
class TriedStates {
 public:
  TriedStates(const E* input, std::size_t size, const Engine<E>& engine)
      : input_(input), end_(input + size), engine_(engine) {}

  // With false, threads that a text a later step reads sets apart are
  // neither remembered nor looked for (see findMatch).
  void rememberTexts(bool on) { withTexts_ = on; }

  bool contains(const Thread<E>& t) {
    if (!inInput(t)) return (withTexts_ || t.m->empty()) && others_.find(t) != others_.end();
    Key k;
    return known(t, k) && keys_.count(k) != 0;
  }
  // Remembers t; false when it was left out.
  bool add(Thread<E> t) {
    if (!inInput(t)) {
      if (!withTexts_ && !t.m->empty()) return false;
      t.hist.reset();
      others_.insert(std::move(t));
      return true;
    }
    const bool hasTexts = readTextsOf(t);
    const bool apart = hasTexts && setApartByTexts();
    if (apart && !withTexts_) return false;
    std::uint32_t txt = 0;
    if (hasTexts) {
      txt = 1 + number(texts_, read_);
      if (apart_.size() < txt) apart_.resize(txt, false);
      apart_[txt - 1] = apart;
    }
    keys_.insert(Key{number(positions_, t.pos), number(counters_, usedCounters(t)), txt, offset(t)});
    return true;
  }
  // Forgets the threads that a text a later step reads sets apart.
  void forgetSetApartByTexts() {
    for (auto it = keys_.begin(); it != keys_.end();)
      it = it->texts != 0 && apart_[it->texts - 1] ? keys_.erase(it) : std::next(it);
    for (auto it = others_.begin(); it != others_.end();) it = it->m->empty() ? std::next(it) : others_.erase(it);
    kept_ = keys_.size() + others_.size();
  }
  void clear() {
    keys_.clear();
    others_.clear();
    positions_.clear();
    counters_.clear();
    texts_.clear();
    apart_.clear();
    kept_ = 0;
  }
  // Threads whose rest lies before `from` in the input cannot come back
  // once every search starts at or after it.
  void forgetBefore(const E* from) {
    if (keys_.size() + others_.size() < 2 * kept_ + 1024) return;
    const std::size_t cut = static_cast<std::size_t>(from - input_);
    for (auto it = keys_.begin(); it != keys_.end();) it = it->rest < cut ? keys_.erase(it) : std::next(it);
    const std::less<const E*> before;
    for (auto it = others_.begin(); it != others_.end();)
      it = (!before(it->restP, input_) && before(it->restP, from)) ? others_.erase(it) : std::next(it);
    kept_ = keys_.size() + others_.size();
  }

 private:
  struct Key {
    std::uint32_t pos, counters, texts;
    std::size_t rest;
    bool operator==(const Key& o) const {
      return pos == o.pos && counters == o.counters && texts == o.texts && rest == o.rest;
    }
  };
  // A full avalanche: numbers and offsets are small and close together.
  static std::size_t spread(std::size_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return spread(k.rest * 0x9E3779B97F4A7C15ull ^ (static_cast<std::size_t>(k.pos) << 42) ^
                    (static_cast<std::size_t>(k.counters) << 21) ^ k.texts);
    }
  };
  struct SeqHash {
    std::size_t operator()(const OrdList& v) const { return spread(hashOf(v)); }
    std::size_t operator()(const Counters& c) const { return spread(hashOf(c)); }
    std::size_t operator()(const SubMap<E>& m) const { return spread(hashOf<E>(m)); }
  };
  template <class T>
  using Numbers = std::unordered_map<T, std::uint32_t, SeqHash>;

  bool inInput(const Thread<E>& t) const {
    return t.ctxOlder == nullptr && t.ctxP == input_ && t.ctxP + t.ctxN == t.restP && t.restP + t.restN == end_;
  }
  std::size_t offset(const Thread<E>& t) const { return static_cast<std::size_t>(t.restP - input_); }
  template <class T>
  static std::uint32_t number(Numbers<T>& numbers, const T& value) {
    return numbers.emplace(value, static_cast<std::uint32_t>(numbers.size())).first->second;
  }
  template <class T>
  static bool numbered(const Numbers<T>& numbers, const T& value, std::uint32_t& out) {
    auto it = numbers.find(value);
    if (it == numbers.end()) return false;
    out = it->second;
    return true;
  }
  // read_: the texts of t a later step can read (they point into the input
  // or into the engine's arena, both alive for the whole search); false
  // for none. Texts that nothing reads again do not set threads apart: two
  // threads that differ only in them reach the same states.
  bool readTextsOf(const Thread<E>& t) {
    return !t.m->empty() && engine_.readTexts(*t.m, t.pos, read_) && !read_.empty();
  }
  // Whether read_ holds the content of some text, not only its name.
  bool setApartByTexts() const {
    for (const auto& kv : read_)
      if (kv.second.n > 0) return true;
    return false;
  }
  // The key of t if every part of it has a number already.
  // t's counters with those its positions reset first as NILL: threads
  // apart only in those have the same successors.
  const Counters& usedCounters(const Thread<E>& t) {
    engine_.unusedCounters(t.pos, unused_);
    if (unused_.empty()) return *t.c;
    countersScratch_ = *t.c;
    for (long long l : unused_) countersScratch_[static_cast<std::size_t>(l)] = Interval::nill();
    return countersScratch_;
  }
  bool known(const Thread<E>& t, Key& k) {
    k.rest = offset(t);
    if (!numbered(positions_, t.pos, k.pos) || !numbered(counters_, usedCounters(t), k.counters)) return false;
    if (!readTextsOf(t)) {
      k.texts = 0;
      return true;
    }
    if (!withTexts_ && setApartByTexts()) return false;
    if (!numbered(texts_, read_, k.texts)) return false;
    ++k.texts;
    return true;
  }

  const E* input_;
  const E* end_;
  const Engine<E>& engine_;
  std::vector<long long> unused_;
  Counters countersScratch_;
  SubMap<E> read_;
  std::vector<bool> apart_;  // per texts number: some text's content sets the threads apart
  bool withTexts_ = true;
  std::unordered_set<Key, KeyHash> keys_;
  Numbers<OrdList> positions_;
  Numbers<Counters> counters_;
  Numbers<SubMap<E>> texts_;
  std::unordered_set<Thread<E>, StateHash<E>, SameState<E>> others_;
  std::size_t kept_ = 0;
};

}  // namespace detail

// Where a match lies in the input searched, for callers that go on with
// the rest of the same input (a global substitution).
template <class E>
struct MatchSpan {
  FiniteMap<std::string, std::vector<E>> subexps;
  std::size_t start = 0;                  // input elements before the match
  std::vector<E> match;
  std::size_t restOffset = 0;             // the rest: input[restOffset..] ...
  std::optional<std::vector<E>> ownRest;  // ... unless a user matcher gave another
};

// The first match by priority, or nothing, found by walking the tree of
// threads depth-first: the reference that findMatch (below) answers as,
// and its way for the searches the frontier cannot take.
//
// The threads of one start form a tree (each thread's successors, in
// priority order), and the match is the first thread, in depth-first
// order, that stands on END alone; a failure marker met first ends the run
// instead. The breadth-first reading of the engine finds the same thread,
// but walking the tree depth-first lets every thread that was already
// tried, from this start or an earlier one, be skipped: it led nowhere.
// That keeps searches such as "(a|aa)*c" over a run of "a"s linear in the
// text where stepping all starts breadth-first is cubic. A thread counts as
// met again when it agrees in positions, counters, the sub-expression texts
// a back reference can read, and where it stands: texts that nothing reads
// again change no later step. Once a sub-expression takes a step that
// matches nothing, texts can tell a zero-width loop from a new state, and
// from then on all texts count; until then texts do not change along a
// zero-width path, so a thread meets an ancestor of its own only where it
// would with all its texts. Remembering costs more than it saves on the usual searches,
// which try a few threads per element, so it begins only once a search has
// tried more threads than a small multiple of its input; and where threads
// hardly ever meet again (two windows running with fewer than one skipped
// per 32 added) it first leaves out the threads that a text a back
// reference reads sets apart (such threads seldom meet; the others may
// still meet from one start to the next), to take them again once the
// search has done as much work again; and should remembering the others
// not pay either, it stops, to try again after as much work again. A laxer
// bound stops too early on patterns whose threads do meet, and the
// unremembered walk then multiplies; so does judging the first window
// alone, which holds the whole start that remembering began in ("(.*a)"
// twenty times over a long text skips one thread per start, each the rest
// of a long walk). Skipping is optional: any tried thread may be skipped,
// none has to be.
// `firstStartOnly` ends the search after the attempt at the start of the
// input (for callers that need only a match starting there).
// `rememberFrom` makes a search remember from that many threads on and
// never stop (tests compare runs). With a `budget`, the search gives up
// (`*gaveUp` set, nothing found) before it expands more threads than that. The walk keeps pending siblings on a
// heap stack; a frame is dropped before its last child is entered, so a
// chain of single successors takes constant room.
template <class E>
std::optional<MatchSpan<E>> findMatchWalk(const CompiledRegexp<E>& re, const E* data, std::size_t size,
                                          std::optional<std::size_t> rememberFrom = std::nullopt,
                                          bool firstStartOnly = false,
                                          std::size_t budget = std::numeric_limits<std::size_t>::max(),
                                          bool* gaveUp = nullptr) {
  using detail::Thread;
  const int k = re.intervals->get();
  const NFA<E>& nfa = re.nfa->get();
  const int endPos = re.endPos->get();
  const OrdList& first = re.firstPos->get();
  detail::Engine<E> engine(nfa, endPos, k);
  std::optional<detail::TriedStates<E>> tried;  // made when first needed

  const auto startCounters = std::make_shared<const Counters>(static_cast<std::size_t>(k) + 1, Interval::nill());
  const auto startMap = std::make_shared<const SubMap<E>>();
  std::vector<std::vector<Thread<E>>> frames;  // frames[0..depth): pending siblings
  std::vector<std::size_t> cursor;             // the next sibling of each frame
  std::size_t depth = 0;
  std::size_t expanded = 0;
  std::size_t rememberAt = rememberFrom ? *rememberFrom : 4 * size + 256;
  bool remembering = false;
  std::size_t added = 0, skipped = 0, checkAt = 0;  // while remembering
  std::size_t windowAdded = 0, windowSkipped = 0;   // at the last check
  bool lastWindowPaid = true;
  bool withTexts = true;  // threads set apart by texts a back reference reads are remembered too
  std::size_t textsAgainAt = 0;  // without them: when to take them again
  frames.reserve(16);
  cursor.reserve(16);
  auto push = [&]() -> std::vector<Thread<E>>& {
    if (frames.size() == depth) {
      frames.emplace_back();
      cursor.push_back(0);
    }
    frames[depth].clear();
    cursor[depth] = 0;
    return frames[depth++];
  };
  for (std::size_t start = 0;; ++start) {
    Thread<E> s;
    s.pos = first;
    s.ctxP = data;
    s.ctxN = start;
    s.restP = data + start;
    s.restN = size - start;
    s.c = startCounters;
    s.m = startMap;
    push().push_back(std::move(s));
    while (depth > 0) {
      std::size_t& i = cursor[depth - 1];
      if (i == frames[depth - 1].size()) {
        --depth;
        continue;
      }
      Thread<E> t = std::move(frames[depth - 1][i++]);
      if (t.error) throw FatalError(*t.error);
      if (t.pos.size() == 1 && t.pos[0] == endPos) {
        MatchSpan<E> span;
        for (const auto& [name, txt] : *t.m) span.subexps.emplace_back(name, std::vector<E>(txt.p, txt.p + txt.n));
        span.start = start;
        // The match: the first consumedLen context elements, nearest first.
        span.match.reserve(t.consumedLen);
        std::size_t need = t.consumedLen;
        ConsumedChunk<E> headChunk{t.ctxP, t.ctxN, t.ctxOlder};
        for (const ConsumedChunk<E>* ch = &headChunk; ch && need; ch = ch->older)
          for (std::size_t j = ch->n; j-- > 0 && need; --need) span.match.push_back(ch->p[j]);
        std::reverse(span.match.begin(), span.match.end());
        const std::less<const E*> before;
        if (!before(t.restP, data) && t.restP + t.restN == data + size)
          span.restOffset = static_cast<std::size_t>(t.restP - data);
        else
          span.ownRest.emplace(t.restP, t.restP + t.restN);
        return span;
      }
      if (!remembering && expanded >= rememberAt) {
        if (!tried) tried.emplace(data, size, engine);
        remembering = true;
        added = skipped = windowAdded = windowSkipped = 0;
        lastWindowPaid = true;
        withTexts = true;
        tried->rememberTexts(true);
        checkAt = size + 1024;
      } else if (remembering && !withTexts && expanded >= textsAgainAt) {
        // As much work again: remember every thread again, keeping those
        // remembered meanwhile.
        withTexts = true;
        tried->rememberTexts(true);
        added = skipped = windowAdded = windowSkipped = 0;
        lastWindowPaid = true;
        checkAt = size + 1024;
      }
      if (remembering && tried->contains(t)) {
        ++skipped;
        continue;
      }
      if (++expanded > budget) {
        *gaveUp = true;
        return std::nullopt;
      }
      if (i == frames[depth - 1].size()) --depth;  // the children take this frame's place
      std::vector<Thread<E>>& children = push();
      engine.threadSuccessors(t, children);
      // Threads remembered without some of their texts cannot stand for
      // threads told apart by all of them.
      if (engine.takeAllTextsNowRead() && tried) tried->clear();
      if (children.empty()) {
        --depth;
      } else if (remembering) {
        if (tried->add(std::move(t)) && ++added == checkAt) {
          // Judged window by window: the first one also holds the threads
          // of the start during which remembering began, which could not
          // have met anything yet.
          const bool paid = (skipped - windowSkipped) * 32 >= added - windowAdded;
          if (!paid && !lastWindowPaid && !rememberFrom && withTexts) {
            // Threads told apart by the texts a back reference reads seldom
            // meet within a start; those without such texts may still meet
            // from one start to the next.
            withTexts = false;
            tried->forgetSetApartByTexts();
            tried->rememberTexts(false);
            added = skipped = windowAdded = windowSkipped = 0;
            lastWindowPaid = true;
            checkAt = size + 1024;
            textsAgainAt = 2 * expanded;
          } else if (!paid && !lastWindowPaid && !rememberFrom) {
            remembering = false;
            withTexts = true;
            tried->clear();
            tried->rememberTexts(true);
            rememberAt = 2 * expanded;
          } else {
            lastWindowPaid = paid;
            windowAdded = added;
            windowSkipped = skipped;
            checkAt *= 2;
          }
        }
      }
    }
    if (firstStartOnly || re.anchored->get() || start == size) return std::nullopt;
    if (remembering) tried->forgetBefore(data + start + 1);
  }
}

namespace detail {

// The same search as findMatchWalk, run forwards over the input. The walk's
// answer is the first thread in depth-first order (over the trees of every
// start, one after the other) that stands on END alone or carries a
// failure. The frontier keeps the threads not yet tried in that order, each
// where it stands in the input, and tries them place by place: at place j
// it takes the threads standing at j in order, replaces each by its
// successors (those that took nothing are tried at once, in order), and
// leaves the others for their own place. A thread on END alone, or a
// failure, ends the list: everything after it comes later in that order.
// The search is over once such a thread heads the list. A thread met again
// at the same place behaves as the first one did and comes later: it is
// dropped, which bounds the list by the automaton and the longest element.
// A later start's tree comes after the trees before it, so its first
// thread joins at the end of the list at its place, unless the list holds
// an end already. The walk restarts only once a start has failed, and
// only then asks whether the expression is anchored (which can fail): a
// failure of that question waits at the end of the first start's list.
//
// Where no position carries sub-expression actions or back references,
// a thread is its positions, counters and place: the list at j, taken
// relative to j, is then a small state, and a step from it depends only on
// what every element of the automaton does at j. Such steps are kept
// (state, what the elements do) -> next state, with where each next thread
// comes from, so that a long text costs a table lookup per element; what
// the elements do is worked out once per distinct element when all of them
// take one element each and decide by it alone.
//
// A thread that a user matcher moved out of the input cannot be placed:
// the frontier then gives up and the walk answers.
template <class E>
class Frontier {
  // Short searches end before a table pays for itself: by default the
  // steps are kept as a table only from place kPlainFirst on.
  static constexpr std::size_t kPlainFirst = 16;
  // The threads met first at a place are not looked up: dropping a thread
  // met again is optional (it only bounds the list), and a key costs more
  // than the few threads of most places.
  static constexpr std::size_t kFreeVisits = 8;

 public:
  // Steps are kept as a table from place `tableFrom` on.
  Frontier(const CompiledRegexp<E>& re, const E* data, std::size_t size, bool firstStartOnly,
           std::size_t tableFrom = kPlainFirst)
      : tableFrom_(tableFrom),
        k_(re.intervals->get()),
        nfa_(re.nfa->get()),
        end_(re.endPos->get()),
        first_(re.firstPos->get()),
        engine_(nfa_, end_, k_),
        data_(data),
        size_(size),
        startCounters_(std::make_shared<const Counters>(static_cast<std::size_t>(k_) + 1, Interval::nill())),
        startMap_(std::make_shared<const SubMap<E>>()) {
    if (!firstStartOnly) {
      try {
        multiStart_ = !re.anchored->get();
      } catch (...) {
        deferred_ = std::current_exception();
      }
    }
  }

  // False when the frontier cannot take this search.
  bool run() {
    bool table = false;
    if constexpr (std::is_integral_v<E>) table = cacheable();
    return runPlain(table);
  }
  std::optional<MatchSpan<E>> take() { return std::move(result_); }

 private:
  enum Kind : std::uint8_t { kLive, kEnd, kError, kDeferred };
  struct Item {
    Thread<E> t;
    std::size_t at = 0;       // where its rest starts
    std::size_t start = 0;    // the start it belongs to
    std::uint32_t origin = 0; // the list entry it comes from, this step
    Kind kind = kLive;
  };

  Item startItem(std::size_t j) const {
    Item x;
    x.t.pos = first_;
    x.t.ctxP = data_;
    x.t.ctxN = j;
    x.t.restP = data_ + j;
    x.t.restN = size_ - j;
    x.t.c = startCounters_;
    x.t.m = startMap_;
    x.at = j;
    x.start = j;
    return x;
  }
  Item deferredItem() const {
    Item x;
    x.kind = kDeferred;
    return x;
  }
  static bool hasEnd(const std::vector<Item>& list) { return !list.empty() && list.back().kind != kLive; }
  bool inInput(const Thread<E>& t) const {
    return t.ctxOlder == nullptr && (t.ctxN == 0 || t.ctxP == data_) && t.restP == data_ + t.ctxN &&
           t.restN == size_ - t.ctxN;
  }

  // The answer once x heads the list.
  void finish(const Item& x) {
    if (x.kind == kError) throw FatalError(*x.t.error);
    if (x.kind == kDeferred) std::rethrow_exception(deferred_);
    MatchSpan<E> span;
    for (const auto& [name, txt] : *x.t.m) span.subexps.emplace_back(name, std::vector<E>(txt.p, txt.p + txt.n));
    span.start = x.start;
    span.match.assign(data_ + x.start, data_ + x.at);
    span.restOffset = x.at;
    result_ = std::move(span);
  }


  bool runPlain(bool table) {
    cur_.clear();
    for (std::size_t j = 0; j <= size_; ++j) {
      if (j == 0) {
        cur_.push_back(startItem(0));
        if (deferred_) cur_.push_back(deferredItem());
      } else if (multiStart_ && !hasEnd(cur_)) {
        cur_.push_back(startItem(j));
      }
      if (!step(j)) return false;
      std::swap(cur_, next_);
      if (cur_.empty()) {
        if (!multiStart_) break;
      } else if (cur_.front().kind != kLive) {
        finish(cur_.front());
        return true;
      }
      if constexpr (std::is_integral_v<E>) {
        if (table && j + 1 >= tableFrom_ && j < size_) return runCached(j + 1);
      }
    }
    result_.reset();
    return cur_.empty();
  }

  // Tries the threads of cur_ standing at j; the list after, in next_.
  bool step(std::size_t j) {
    next_.clear();
    visited_.clear();
    std::size_t expandedHere = 0;
    for (std::size_t i = 0; i < cur_.size(); ++i) {
      Item& it = cur_[i];
      it.origin = static_cast<std::uint32_t>(i);
      if (it.kind != kLive || it.at != j) {
        next_.push_back(std::move(it));
        continue;
      }
      stack_.clear();
      stack_.push_back(std::move(it));
      while (!stack_.empty()) {
        Item x = std::move(stack_.back());
        stack_.pop_back();
        if (x.t.error) {
          x.kind = kError;
          next_.push_back(std::move(x));
          return true;
        }
        if (x.t.pos.empty()) continue;
        if (x.t.pos.size() == 1 && x.t.pos[0] == end_) {
          x.kind = kEnd;
          next_.push_back(std::move(x));
          return true;
        }
        if (x.at != j) {
          next_.push_back(std::move(x));
          continue;
        }
        if (++expandedHere >= kFreeVisits && !firstVisit(x.t)) continue;
        children_.clear();
        engine_.threadSuccessors(x.t, children_);
        if (engine_.takeAllTextsNowRead()) visited_.clear();
        for (auto c = children_.rbegin(); c != children_.rend(); ++c) {
          Item y;
          if (!c->error) {
            if (!inInput(*c)) return false;
            y.at = c->ctxN;
          }
          y.t = std::move(*c);
          y.start = x.start;
          y.origin = x.origin;
          stack_.push_back(std::move(y));
        }
      }
    }
    return true;
  }

  // What sets threads at one place apart: positions, the counters they
  // still read, and the sub-expression texts a later step can read.
  struct Visit {
    OrdList pos;
    Counters c;
    bool texts = false;
    SubMap<E> read;
    bool operator==(const Visit& o) const {
      return pos == o.pos && c == o.c && texts == o.texts && (!texts || read == o.read);
    }
  };
  struct VisitHash {
    std::size_t operator()(const Visit& v) const {
      std::size_t h = hashMix(hashOf(v.pos), hashOf(v.c));
      return v.texts ? hashMix(h, hashOf<E>(v.read)) : h;
    }
  };
  bool firstVisit(const Thread<E>& t) {
    Visit v;
    v.pos = t.pos;
    v.c = *t.c;
    engine_.unusedCounters(t.pos, unused_);
    for (long long l : unused_) v.c[static_cast<std::size_t>(l)] = Interval::nill();
    if (!t.m->empty() && engine_.readTexts(*t.m, t.pos, v.read) && !v.read.empty()) v.texts = true;
    else v.read.clear();
    return visited_.insert(std::move(v)).second;
  }

  // ---- Steps kept as a table (no sub-expressions, no back references) ----

  bool cacheable() const {
    for (int p = 1; p <= nfa_.size(); ++p) {
      const Node<E>& n = nfa_.at(p);
      if (!n.ses.empty() || std::holds_alternative<NFABack<E>>(n.elem)) return false;
    }
    return true;
  }

  // A thread of a state: its positions and counters (numbered), where it
  // stands relative to the place, and its kind. An end or failure keeps
  // its place and start beside the state, not in it.
  struct Slot {
    std::int32_t key = 0;  // numbered (positions, counters); failures: numbered message
    std::uint32_t rel = 0;
    Kind kind = kLive;
    bool operator==(const Slot& o) const { return key == o.key && rel == o.rel && kind == o.kind; }
  };
  struct SlotsHash {
    std::size_t operator()(const std::vector<Slot>& v) const {
      std::size_t h = v.size();
      for (const Slot& s : v)
        h = hashMix(h, (static_cast<std::size_t>(static_cast<std::uint32_t>(s.key)) << 34) ^
                           (static_cast<std::size_t>(s.rel) << 2) ^ s.kind);
      return h;
    }
  };
  struct PairHash {
    std::size_t operator()(const std::pair<OrdList, Counters>& p) const {
      return hashMix(hashOf(p.first), hashOf(p.second));
    }
  };
  struct Next {
    std::int32_t state = -1;
    std::vector<std::uint32_t> origin;  // per thread of the next state
    std::vector<std::int64_t> endAt;    // per thread: place - j of an end found in this step, -1 otherwise
    bool same = false;                  // leaves the state, its starts and ends as they were
  };
  struct State {
    std::vector<Slot> slots;
    std::int32_t root[2] = {-1, -1};  // per "joins a start": the node of trie_ that decides the step
    // Where every element decides by itself alone: per "joins a start" and
    // number of what the positions do with the element at hand, the step.
    std::vector<std::int32_t> byElement[2];
  };
  // The steps from one state form a tree of the elements the step tried,
  // in the order it tried them, branching on what each did; a leaf holds
  // the step. Tried again in that order, the elements lead to the leaf of
  // the same step, or to a branch not yet learnt.
  struct TrieNode {
    int pos = 0;              // the element tried here; 0 for a leaf
    std::int32_t step = -1;   // a leaf's step
    std::vector<std::pair<std::int64_t, std::int32_t>> kids;  // (what it did, node)
  };

  static constexpr std::size_t kMaxStates = 2048;
  static constexpr std::size_t kMaxNodes = 1 << 16;

  std::int32_t numberKey(const OrdList& pos, const Counters& c) {
    auto [it, fresh] = keyNumbers_.try_emplace(std::make_pair(pos, c), static_cast<std::int32_t>(keys_.size()));
    if (fresh) {
      keys_.push_back({pos, c == *startCounters_ ? startCounters_ : std::make_shared<const Counters>(c)});
    }
    return it->second;
  }
  std::int32_t numberMessage(const std::string& m) {
    auto [it, fresh] = messageNumbers_.try_emplace(m, static_cast<std::int32_t>(messages_.size()));
    if (fresh) messages_.push_back(std::make_shared<const std::string>(m));
    return it->second;
  }
  std::int32_t numberState(std::vector<Slot>&& slots) {
    auto [it, fresh] = stateNumbers_.try_emplace(slots, static_cast<std::int32_t>(states_.size()));
    if (fresh) {
      states_.emplace_back();
      states_.back().slots = std::move(slots);
    }
    return it->second;
  }

  // What the element at p does at j: -1 fails, -2 a user matcher's own
  // result, else the number it takes. Asked once per place and element;
  // where every element takes one element and decides by it alone, once
  // per distinct element of the input.
  std::int64_t outcome(int p, std::size_t j) {
    const std::size_t i = static_cast<std::size_t>(p);
    if (askedAt_[i] == j + 1) return answer_[i];
    askedAt_[i] = j + 1;
    if (oneElementOnly_ && j < size_) return answer_[i] = elementAnswers_[static_cast<std::size_t>(byElement(data_[j]))][i];
    const auto& el = std::get<NFAEl<E>>(nfa_.at(p).elem);
    const std::optional<MatchOut<E>> r = el.matcher(Consumed<E>(data_, j, nullptr), Rest<E>(data_ + j, size_ - j));
    return answer_[i] = !r ? -1 : r->isCustom() ? -2 : static_cast<std::int64_t>(r->count);
  }
  // The number of what every position does with the element c.
  std::int32_t byElement(E c) {
    std::int32_t* n = nullptr;
    if (static_cast<std::make_unsigned_t<E>>(c) < kSmall) {
      n = &small_[static_cast<std::size_t>(static_cast<std::make_unsigned_t<E>>(c))];
    } else {
      n = &byElement_.try_emplace(c, -1).first->second;
    }
    if (*n < 0) {
      std::vector<std::int64_t> all(static_cast<std::size_t>(nfa_.size()) + 1, -1);
      const E one[1] = {c};
      for (int p = 1; p <= nfa_.size(); ++p)
        if (const auto* el = std::get_if<NFAEl<E>>(&nfa_.at(p).elem))
          all[static_cast<std::size_t>(p)] = el->matcher(Consumed<E>(), Rest<E>(one, 1)) ? 1 : -1;
      *n = static_cast<std::int32_t>(elementAnswers_.size());
      elementAnswers_.push_back(std::move(all));
    }
    return *n;
  }

  // The threads of state s at j, with their starts and ends.
  void materialize(std::int32_t s, std::size_t j) {
    cur_.clear();
    const std::vector<Slot>& slots = states_[static_cast<std::size_t>(s)].slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const Slot& sl = slots[i];
      Item x;
      x.kind = sl.kind;
      x.start = starts_[i];
      if (sl.kind == kError) {
        x.t.error = messages_[static_cast<std::size_t>(sl.key)];
      } else if (sl.kind == kLive || sl.kind == kEnd) {
        const auto& [pos, c] = keys_[static_cast<std::size_t>(sl.key)];
        x.at = sl.kind == kLive ? j + sl.rel : ends_[i];
        x.t.pos = pos;
        x.t.c = c;
        x.t.m = startMap_;
        x.t.ctxP = data_;
        x.t.ctxN = x.at;
        x.t.restP = data_ + x.at;
        x.t.restN = size_ - x.at;
        x.t.consumedLen = x.at - x.start;
      }
      cur_.push_back(std::move(x));
    }
  }

  // The step from state s at j with these outcomes; false to give up.
  bool learn(std::int32_t s, std::size_t j, bool joins, Next& out) {
    materialize(s, j);
    if (joins) {
      cur_.push_back(startItem(j));
      if (j == 0 && deferred_) cur_.push_back(deferredItem());
    }
    calls_.clear();
    engine_.noteCalls(&calls_);
    const bool ok = step(j);
    engine_.noteCalls(nullptr);
    if (!ok) return false;
    std::vector<Slot> slots;
    out.origin.clear();
    out.endAt.clear();
    const std::size_t have = states_[static_cast<std::size_t>(s)].slots.size();
    for (const Item& x : next_) {
      Slot sl;
      sl.kind = x.kind;
      if (x.kind == kLive) {
        sl.key = numberKey(x.t.pos, *x.t.c);
        sl.rel = static_cast<std::uint32_t>(x.at - j - 1);
      } else if (x.kind == kEnd) {
        sl.key = numberKey(x.t.pos, *x.t.c);
      } else if (x.kind == kError) {
        sl.key = numberMessage(*x.t.error);
      }
      slots.push_back(sl);
      out.origin.push_back(x.origin);
      const bool fresh = x.kind == kEnd && (x.origin >= have ||
                                            states_[static_cast<std::size_t>(s)].slots[x.origin].kind != kEnd);
      out.endAt.push_back(fresh ? static_cast<std::int64_t>(x.at - j) : -1);
    }
    out.state = numberState(std::move(slots));
    out.same = out.state == s;
    for (std::size_t i = 0; i < out.origin.size() && out.same; ++i)
      out.same = out.origin[i] == i && out.endAt[i] < 0;
    return true;
  }

  // Forgets every kept step, keeping the state at hand.
  std::int32_t forget(std::int32_t s) {
    std::vector<Slot> slots = states_[static_cast<std::size_t>(s)].slots;
    std::vector<std::pair<std::pair<OrdList, Counters>, bool>> keys;
    for (const Slot& sl : slots)
      if (sl.kind == kLive || sl.kind == kEnd) {
        const auto& [pos, c] = keys_[static_cast<std::size_t>(sl.key)];
        keys.push_back({{pos, *c}, true});
      } else {
        keys.push_back({{}, false});
      }
    std::vector<std::string> msgs;
    for (const Slot& sl : slots) msgs.push_back(sl.kind == kError ? *messages_[static_cast<std::size_t>(sl.key)] : "");
    states_.clear();
    stateNumbers_.clear();
    steps_.clear();
    keys_.clear();
    keyNumbers_.clear();
    messages_.clear();
    messageNumbers_.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (keys[i].second) slots[i].key = numberKey(keys[i].first.first, keys[i].first.second);
      else if (slots[i].kind == kError) slots[i].key = numberMessage(msgs[i]);
    }
    return numberState(std::move(slots));
  }

  // The leaf for the calls just noted, below `root`; -1 when they do not
  // follow the tree (the step then is not a function of them).
  std::int32_t insertPath(std::int32_t& root) {
    if (root < 0) {
      root = static_cast<std::int32_t>(trie_.size());
      trie_.emplace_back();
    }
    std::int32_t node = root;
    std::vector<std::int64_t> seen(static_cast<std::size_t>(nfa_.size()) + 1, -3);
    for (const auto& [p, o] : calls_) {
      std::int64_t& before = seen[static_cast<std::size_t>(p)];
      if (before != -3) {
        if (before != o) return -1;
        continue;  // asked again at the same place: the same answer
      }
      before = o;
      TrieNode* x = &trie_[static_cast<std::size_t>(node)];
      if (x->pos == 0) {
        if (x->step >= 0 || !x->kids.empty()) return -1;
        x->pos = p;
      } else if (x->pos != p) {
        return -1;
      }
      std::int32_t next = -1;
      for (const auto& [what, kid] : x->kids)
        if (what == o) next = kid;
      if (next < 0) {
        next = static_cast<std::int32_t>(trie_.size());
        trie_[static_cast<std::size_t>(node)].kids.emplace_back(o, next);
        trie_.emplace_back();
      }
      node = next;
    }
    TrieNode& leaf = trie_[static_cast<std::size_t>(node)];
    if (leaf.pos != 0 || leaf.step >= 0) return -1;
    return node;
  }

  // The state of the list cur_ at place `base`, its starts and ends
  // beside it.
  std::int32_t stateOf(std::size_t base) {
    std::vector<Slot> slots;
    starts_.clear();
    ends_.clear();
    for (const Item& x : cur_) {
      Slot sl;
      sl.kind = x.kind;
      if (x.kind == kLive) {
        sl.key = numberKey(x.t.pos, *x.t.c);
        sl.rel = static_cast<std::uint32_t>(x.at - base);
      } else if (x.kind == kEnd) {
        sl.key = numberKey(x.t.pos, *x.t.c);
      } else if (x.kind == kError) {
        sl.key = numberMessage(*x.t.error);
      }
      slots.push_back(sl);
      starts_.push_back(x.start);
      ends_.push_back(x.at);
    }
    return numberState(std::move(slots));
  }

  // Goes on from the list cur_ at place `from` by the table.
  bool runCached(std::size_t from) {
    oneElementOnly_ = true;
    for (int p = 1; p <= nfa_.size(); ++p)
      if (const auto* el = std::get_if<NFAEl<E>>(&nfa_.at(p).elem))
        if (!el->matcher.template target<OneElementMatcher<E>>()) oneElementOnly_ = false;
    small_.assign(kSmall, -1);
    askedAt_.assign(static_cast<std::size_t>(nfa_.size()) + 1, 0);
    answer_.assign(static_cast<std::size_t>(nfa_.size()) + 1, 0);
    std::int32_t s = stateOf(from);
    for (std::size_t j = from; j <= size_; ++j) {
      const std::vector<Slot>& slots = states_[static_cast<std::size_t>(s)].slots;
      const bool joins = j == 0 || (multiStart_ && (slots.empty() || slots.back().kind == kLive));
      std::int32_t answers = -1;
      if (oneElementOnly_ && j < size_) {
        const auto u = static_cast<std::make_unsigned_t<E>>(data_[j]);
        answers = u < kSmall && small_[static_cast<std::size_t>(u)] >= 0 ? small_[static_cast<std::size_t>(u)]
                                                                        : byElement(data_[j]);
        const std::vector<std::int32_t>& known = states_[static_cast<std::size_t>(s)].byElement[joins ? 1 : 0];
        if (static_cast<std::size_t>(answers) < known.size() && known[static_cast<std::size_t>(answers)] >= 0) {
          const std::int32_t n = known[static_cast<std::size_t>(answers)];
          if (steps_[static_cast<std::size_t>(n)].same) continue;
          if (!advance(s, j, n)) break;
          if (done_) return true;
          continue;
        }
      }
      std::int32_t node = states_[static_cast<std::size_t>(s)].root[joins ? 1 : 0];
      while (node >= 0 && trie_[static_cast<std::size_t>(node)].pos != 0) {
        const TrieNode& x = trie_[static_cast<std::size_t>(node)];
        const std::int64_t o = outcome(x.pos, j);
        if (o == -2) return false;
        std::int32_t next = -1;
        for (const auto& [what, kid] : x.kids)
          if (what == o) next = kid;
        node = next;
      }
      std::int32_t n = node >= 0 ? trie_[static_cast<std::size_t>(node)].step : -1;
      if (n < 0) {
        if (states_.size() >= kMaxStates || trie_.size() >= kMaxNodes) {
          s = forget(s);
          trie_.clear();
          --j;  // again, in the emptied tables
          continue;
        }
        Next step;
        if (!learn(s, j, joins, step)) return false;
        const std::int32_t leaf = insertPath(states_[static_cast<std::size_t>(s)].root[joins ? 1 : 0]);
        if (leaf < 0) return false;
        n = static_cast<std::int32_t>(steps_.size());
        steps_.push_back(std::move(step));
        trie_[static_cast<std::size_t>(leaf)].step = n;
      }
      if (answers >= 0) {
        std::vector<std::int32_t>& known = states_[static_cast<std::size_t>(s)].byElement[joins ? 1 : 0];
        if (known.size() <= static_cast<std::size_t>(answers)) known.resize(static_cast<std::size_t>(answers) + 1, -1);
        known[static_cast<std::size_t>(answers)] = n;
      }
      if (!advance(s, j, n)) break;
      if (done_) return true;
    }
    result_.reset();
    return states_[static_cast<std::size_t>(s)].slots.empty();
  }

  // Takes step n from state s at j: the next state in s, the starts and
  // ends beside it; false when the list is empty and no start follows;
  // done_ once an end or failure heads the list (the answer is set).
  bool advance(std::int32_t& s, std::size_t j, std::int32_t n) {
    const Next& step = steps_[static_cast<std::size_t>(n)];
    if (step.same) return true;
    const std::size_t have = states_[static_cast<std::size_t>(s)].slots.size();
    starts2_.resize(step.origin.size());
    ends2_.resize(step.origin.size());
    for (std::size_t i = 0; i < step.origin.size(); ++i) {
      const std::uint32_t from = step.origin[i];
      starts2_[i] = from < have ? starts_[from] : j;
      ends2_[i] = step.endAt[i] >= 0 ? j + static_cast<std::size_t>(step.endAt[i]) : (from < have ? ends_[from] : 0);
    }
    starts_.swap(starts2_);
    ends_.swap(ends2_);
    s = step.state;
    const std::vector<Slot>& now = states_[static_cast<std::size_t>(s)].slots;
    if (now.empty()) return multiStart_;
    if (now.front().kind != kLive) {
      materialize(s, j + 1);
      finish(cur_.front());
      done_ = true;
    }
    return true;
  }

  const std::size_t tableFrom_;
  const int k_;
  const NFA<E>& nfa_;
  const int end_;
  const OrdList& first_;
  Engine<E> engine_;
  const E* data_;
  std::size_t size_;
  std::shared_ptr<const Counters> startCounters_;
  std::shared_ptr<const SubMap<E>> startMap_;
  bool multiStart_ = false;
  std::exception_ptr deferred_;
  std::optional<MatchSpan<E>> result_;

  std::vector<Item> cur_, next_, stack_;
  std::vector<Thread<E>> children_;
  std::unordered_set<Visit, VisitHash> visited_;
  std::vector<long long> unused_;

  static constexpr std::size_t kSmall = 256;
  bool oneElementOnly_ = false;
  bool done_ = false;
  std::vector<std::int32_t> small_;
  std::unordered_map<std::conditional_t<std::is_integral_v<E>, E, int>, std::int32_t> byElement_;
  std::vector<std::vector<std::int64_t>> elementAnswers_;  // per distinct element: what each position does
  std::vector<std::size_t> askedAt_;                      // per position: 1 + the place last asked
  std::vector<std::int64_t> answer_;                      // per position: the answer there
  std::vector<std::pair<int, std::int64_t>> calls_;
  std::vector<TrieNode> trie_;
  std::vector<std::pair<OrdList, std::shared_ptr<const Counters>>> keys_;
  std::unordered_map<std::pair<OrdList, Counters>, std::int32_t, PairHash> keyNumbers_;
  std::vector<std::shared_ptr<const std::string>> messages_;
  std::unordered_map<std::string, std::int32_t> messageNumbers_;
  std::vector<State> states_;
  std::unordered_map<std::vector<Slot>, std::int32_t, SlotsHash> stateNumbers_;
  std::vector<Next> steps_;
  std::vector<std::size_t> starts_, ends_, starts2_, ends2_;
};

}  // namespace detail

// The first match by priority, or nothing: the answer of findMatchWalk.
// Most searches (a lexer's token, a substitution's next word) end within a
// few hundred threads, and the walk finds those fastest; past that the
// frontier takes over from the start, in room bounded by the automaton
// where the walk's pending threads grow with the text. `rememberFrom` asks
// for the walk itself (tests compare its runs).
template <class E>
std::optional<MatchSpan<E>> findMatch(const CompiledRegexp<E>& re, const E* data, std::size_t size,
                                      std::optional<std::size_t> rememberFrom = std::nullopt,
                                      bool firstStartOnly = false) {
  if (!rememberFrom) {
    constexpr std::size_t kWalkFirst = 128;
    bool gaveUp = false;
    std::optional<MatchSpan<E>> walked = findMatchWalk(re, data, size, std::nullopt, firstStartOnly, kWalkFirst, &gaveUp);
    if (!gaveUp) return walked;
    detail::Frontier<E> frontier(re, data, size, firstStartOnly);
    if (frontier.run()) return frontier.take();
  }
  return findMatchWalk(re, data, size, rememberFrom, firstStartOnly);
}

// The forward search alone, its steps kept as a table from place
// `tableFrom` on (tests compare it with the walk); nothing when it cannot
// take the search.
template <class E>
std::optional<std::optional<MatchSpan<E>>> findMatchForward(const CompiledRegexp<E>& re, const E* data,
                                                            std::size_t size, bool firstStartOnly, std::size_t tableFrom) {
  detail::Frontier<E> frontier(re, data, size, firstStartOnly, tableFrom);
  if (!frontier.run()) return std::nullopt;
  return frontier.take();
}

// Runs a compiled expression over the input: the first match by priority,
// or nothing.
template <class E>
std::optional<MatchRecord<E>> execRegexp(const CompiledRegexp<E>& re, const E* data, std::size_t size) {
  std::optional<MatchSpan<E>> span = findMatch(re, data, size);
  if (!span) return std::nullopt;
  MatchRecord<E> rec;
  rec.subexps = std::move(span->subexps);
  rec.before.assign(data, data + span->start);
  rec.match = std::move(span->match);
  if (span->ownRest)
    rec.after = std::move(*span->ownRest);
  else
    rec.after.assign(data + span->restOffset, data + size);
  return rec;
}

template <class E>
std::optional<MatchRecord<E>> execRegexp(const CompiledRegexp<E>& re, const std::vector<E>& input) {
  return execRegexp(re, input.data(), input.size());
}

}  // namespace vorn::regexp
