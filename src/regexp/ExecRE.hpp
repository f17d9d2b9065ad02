// The matching engine. Algorithm: a breadth-first simulation of the
// position automaton. A thread stands on a set of positions at one point of
// the input; each step every thread tries the element of each of its
// positions once. A thread's successors take its rank, ordered by the
// positions they come from (END last) and then by the alternatives of the
// counted-repetition and sub-expression actions; successors of one thread
// that each matched the same single element without bookkeeping ("OLD")
// merge into one thread. The search ends when the head thread stands on END
// alone, and restarts one element later only when every thread has failed
// (never when the pattern is anchored at the start).
//
// Handled: "a|ab" on "ab" gives "ab" (the two alternatives are one merged
// thread until 'b'); with the two-element element "ab" it gives "a". Not a
// leftmost-longest or backtracking matcher: "a|ab" with separate
// alternatives and counted repetition ranks the earlier one first.
//
// Besides the plain rules the engine (1) drops everything ranked below the
// first thread that stands on END alone: that thread is carried along
// unchanged, so nothing below it can ever become the head; (2) drops a
// later thread identical to an earlier one of the same step (its future is
// a lower-ranked copy); (3) replaces by a dead thread a successor that
// comes back, without consuming input, to the state of one of its
// ancestors since its last progress (a zero-width loop that would otherwise
// run forever; inside a bounded repetition past its minimum, states that
// differ only in that counter count as the same); (4) keeps an error of the interval bookkeeping as a marker
// that ends the run only if the search ever reaches it.
// Tests: tests/regexp/EngineMatchTest.cpp.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/FatalError.hpp"
#include "regexp/FiniteMap.hpp"
#include "regexp/MakeNFA.hpp"
#include "regexp/NFADefs.hpp"
#include "regexp/OrdList.hpp"

namespace vorn::regexp {

// One match: sub-expression texts (names in order of first recording), the
// input before the match, the match, and the input after it.
template <class E>
struct MatchRecord {
  FiniteMap<std::string, std::vector<E>> subexps;  // name -> matched elements
  std::vector<E> before;                           // skipped before the match
  std::vector<E> match;                            // the match itself
  std::vector<E> after;                            // the input after it
};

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
  Engine(const NFA<E>& nfa, int endPos, int k) : nfa_(nfa), end_(endPos), mins_(static_cast<std::size_t>(k) + 1, -1) {
    // The minimum of every bounded counted repetition, for the loop test.
    for (int p = 1; p <= nfa.size(); ++p)
      for (const IntervalAction& a : nfa.at(p).ints) {
        if (const auto* e = std::get_if<IntEnd>(&a)) mins_[static_cast<std::size_t>(e->label)] = e->min;
        if (const auto* e = std::get_if<NGIntEnd>(&a)) mins_[static_cast<std::size_t>(e->label)] = e->min;
      }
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
      } else if (const auto* br = std::get_if<NFABack<E>>(&node.elem)) {
        const SubexpText<E>* txt = findFM(*t.m, br->name);
        if (!txt) continue;
        res = br->matcher(std::vector<E>(txt->p, txt->p + txt->n), ctx, rest);
      } else {
        res = MatchOut<E>::take(0);
      }
      if (!res) continue;
      s_.clear();
      nodeSuccessors(node, t, *res, s_);
      mergeSuccessors(t);
    }
    for (auto it = accRev_.rbegin(); it != accRev_.rend(); ++it) out.push_back(std::move(*it));
  }

  TextArena<E>& arena() { return arena_; }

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
  TextArena<E> arena_;
  std::vector<Thread<E>> accRev_;
  std::vector<Thread<E>> s_;
};

template <class E>
std::size_t threadHash(const Thread<E>& t) {
  std::size_t h = std::hash<const void*>()(t.restP) ^ (t.restN * 0x9E3779B97F4A7C15ull);
  for (int p : t.pos) h = h * 31 + static_cast<std::size_t>(p);
  h ^= t.consumedLen * 1315423911u;
  for (const Interval& i : *t.c) h = h * 7 + static_cast<std::size_t>(i.kind) * 3 + static_cast<std::size_t>(i.count);
  h ^= t.m->size() * 2654435761u;
  return h;
}

template <class E>
bool sameThread(const Thread<E>& a, const Thread<E>& b) {
  return a.pos == b.pos && a.restP == b.restP && a.restN == b.restN && a.ctxP == b.ctxP && a.ctxN == b.ctxN &&
         a.ctxOlder == b.ctxOlder && a.consumedLen == b.consumedLen && sameCounters<E>(a.c, b.c) &&
         sameMap<E>(a.m, b.m);
}

}  // namespace detail


// Runs a compiled expression over the input: the first match by priority,
// or nothing.
template <class E>
std::optional<MatchRecord<E>> execRegexp(const CompiledRegexp<E>& re, const E* data, std::size_t size) {
  using detail::Thread;
  struct View {
    const E* p;
    std::size_t n;
    const E* data() const { return p; }
    std::size_t size() const { return n; }
  } input{data, size};
  const int k = re.intervals->get();
  const NFA<E>& nfa = re.nfa->get();
  const int endPos = re.endPos->get();
  const OrdList& first = re.firstPos->get();
  detail::Engine<E> engine(nfa, endPos, k);

  const auto startCounters = std::make_shared<const Counters>(static_cast<std::size_t>(k) + 1, Interval::nill());
  const auto startMap = std::make_shared<const SubMap<E>>();
  std::size_t start = 0;
  auto startThread = [&] {
    Thread<E> t;
    t.pos = first;
    t.ctxP = input.data();
    t.ctxN = start;
    t.restP = input.data() + start;
    t.restN = input.size() - start;
    t.c = startCounters;
    t.m = startMap;
    return t;
  };
  std::vector<Thread<E>> threads{startThread()};
  std::vector<Thread<E>> next;
  std::unordered_multimap<std::size_t, std::size_t> seen;
  std::vector<std::size_t> hashes;  // hash of next[j], for kept threads
  constexpr std::size_t kLinear = 24;
  while (true) {
    const Thread<E>& head = threads.front();
    if (head.error) throw FatalError(*head.error);
    if (head.pos.size() == 1 && head.pos[0] == endPos) break;
    next.clear();
    seen.clear();
    bool stop = false;
    for (const Thread<E>& t : threads) {
      if (t.error) {
        next.push_back(t);
        break;
      }
      const std::size_t from = next.size();
      engine.threadSuccessors(t, next);
      // Keep the first of identical threads; stop below the first thread on
      // END alone and at a failure marker.
      std::size_t w = from;
      for (std::size_t i = from; i < next.size(); ++i) {
        Thread<E>& x = next[i];
        if (!x.error) {
          const std::size_t h = detail::threadHash(x);
          bool dup = false;
          if (w <= kLinear) {
            // Short lists: a scan beats building a hash index.
            for (std::size_t j = 0; j < w && !dup; ++j)
              dup = hashes[j] == h && detail::sameThread(next[j], x);
          } else {
            if (seen.empty())
              for (std::size_t j = 0; j < w; ++j) seen.emplace(hashes[j], j);
            auto range = seen.equal_range(h);
            for (auto it = range.first; it != range.second && !dup; ++it)
              dup = detail::sameThread(next[it->second], x);
            if (!dup) seen.emplace(h, w);
          }
          if (dup) continue;
          if (hashes.size() <= w) hashes.resize(w + 1);
          hashes[w] = h;
        }
        if (w != i) next[w] = std::move(x);
        const Thread<E>& y = next[w++];
        if (y.error || (y.pos.size() == 1 && y.pos[0] == endPos)) {
          stop = true;
          break;
        }
      }
      next.resize(w);
      if (stop) break;
    }
    if (!next.empty()) {
      std::swap(threads, next);
      continue;
    }
    if (re.anchored->get() || start == input.size()) return std::nullopt;
    ++start;
    threads.clear();
    threads.push_back(startThread());
  }
  const Thread<E>& t = threads.front();
  MatchRecord<E> rec;
  for (const auto& [name, txt] : *t.m) rec.subexps.emplace_back(name, std::vector<E>(txt.p, txt.p + txt.n));
  rec.before.assign(input.data(), input.data() + start);
  // The match: the first consumedLen context elements, nearest first.
  rec.match.reserve(t.consumedLen);
  std::size_t need = t.consumedLen;
  ConsumedChunk<E> headChunk{t.ctxP, t.ctxN, t.ctxOlder};
  for (const ConsumedChunk<E>* ch = &headChunk; ch && need; ch = ch->older)
    for (std::size_t i = ch->n; i-- > 0 && need; --need) rec.match.push_back(ch->p[i]);
  std::reverse(rec.match.begin(), rec.match.end());
  rec.after.assign(t.restP, t.restP + t.restN);
  return rec;
}

template <class E>
std::optional<MatchRecord<E>> execRegexp(const CompiledRegexp<E>& re, const std::vector<E>& input) {
  return execRegexp(re, input.data(), input.size());
}

}  // namespace vorn::regexp
