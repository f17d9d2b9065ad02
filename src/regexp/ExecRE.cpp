// Interval bookkeeping of the matching engine; the engine itself is
// templated in ExecRE.hpp. Tests: tests/regexp/EngineMatchTest.cpp.
#include "regexp/ExecRE.hpp"

namespace vorn::regexp {

namespace {

// Appends the alternatives of actions[i..] on (c, p) to out; false when the
// sequence ends in a failure (out.error set).
bool applyFrom(const std::vector<IntervalAction>& actions, std::size_t i, Counters c, OrdList p, IntervalAlts& out) {
  // Walks the actions in order on its own copy of the counters c and positions p; an action that
  // offers a choice records alternatives in out and hands the remainder of the sequence to a
  // recursive call.
  for (; i < actions.size(); ++i) {
    const IntervalAction& a = actions[i];
    if (const auto* s = std::get_if<IntStart>(&a)) {
      Interval& x = c[static_cast<std::size_t>(s->label)];
      // Only a counter that is not counting starts at 1; one already IN keeps its iteration
      // number.
      if (x.kind == Interval::Kind::NILL) x = Interval::in(1);
    } else if (const auto* r = std::get_if<Reset>(&a)) {
      c[static_cast<std::size_t>(r->label)] = Interval::nill();
    } else if (const auto* ic = std::get_if<IntContinue>(&a)) {
      // A greedy continue comes before whatever the rest of the sequence yields; the walk then
      // goes on with the same counters.
      out.alts.emplace_back(c, ic->positions);
    } else if (const auto* nc = std::get_if<NGIntContinue>(&a)) {
      // The non-greedy continue does the opposite: the rest of the sequence first, then its own
      // alternative.
      if (!applyFrom(actions, i + 1, c, p, out)) return false;
      out.alts.emplace_back(std::move(c), nc->positions);
      return true;
    } else if (std::holds_alternative<IntEnd>(a) || std::holds_alternative<NGIntEnd>(a)) {
      const bool ng = std::holds_alternative<NGIntEnd>(a);
      const auto [label, min, max, loop, exit] =
          ng ? std::tuple<long long, Count, Count, const OrdList*, const OrdList*>{std::get<NGIntEnd>(a).label, std::get<NGIntEnd>(a).min, std::get<NGIntEnd>(a).max, &std::get<NGIntEnd>(a).loop, &std::get<NGIntEnd>(a).exit}
             : std::tuple<long long, Count, Count, const OrdList*, const OrdList*>{std::get<IntEnd>(a).label, std::get<IntEnd>(a).min, std::get<IntEnd>(a).max, &std::get<IntEnd>(a).loop, &std::get<IntEnd>(a).exit};
      Interval& x = c[static_cast<std::size_t>(label)];
      // An end needs its counter to be inside the repetition; a NILL or OUT counter records the
      // error and stops.
      if (x.kind == Interval::Kind::NILL) {
        out.error = "NILL in IntEnd";
        return false;
      }
      if (x.kind == Interval::Kind::OUT) {
        out.error = "out in IntEnd";
        return false;
      }
      const Count n = x.count;
      // Below the minimum the only choice is another pass. For example, min 2 with count 1 gives
      // one alternative: count 2 on the loop positions.
      if (n < min) {
        x = Interval::in(n + 1);
        out.alts.emplace_back(std::move(c), *loop);
        return true;
      }
      // Between minimum and maximum both ways are open, both with the incremented count. Greedy
      // puts the loop first; non-greedy puts the exit first.
      if (n < max) {
        x = Interval::in(n + 1);
        if (!ng) {
          out.alts.emplace_back(c, *loop);
          return applyFrom(actions, i + 1, std::move(c), *exit, out);
        }
        if (!applyFrom(actions, i + 1, c, *exit, out)) return false;
        out.alts.emplace_back(std::move(c), *loop);
        return true;
      }
      // At the maximum the repetition is over: the counter clears and the walk goes on with the
      // exit positions, offering no choice.
      x = Interval::nill();
      p = *exit;
    } else {
      const bool ng = std::holds_alternative<NGMinEnd>(a);
      const auto [label, min, loop, exit] =
          ng ? std::tuple<long long, Count, const OrdList*, const OrdList*>{std::get<NGMinEnd>(a).label, std::get<NGMinEnd>(a).min, &std::get<NGMinEnd>(a).loop, &std::get<NGMinEnd>(a).exit}
             : std::tuple<long long, Count, const OrdList*, const OrdList*>{std::get<MinEnd>(a).label, std::get<MinEnd>(a).min, &std::get<MinEnd>(a).loop, &std::get<MinEnd>(a).exit};
      Interval& x = c[static_cast<std::size_t>(label)];
      if (x.kind == Interval::Kind::NILL) {
        out.error = "NILL in MinEnd";
        return false;
      }
      // An at-least repetition loops while below its minimum; after that its counter is OUT, and
      // OUT takes no more counting.
      if (x.kind == Interval::Kind::IN && x.count < min) {
        x = Interval::in(x.count + 1);
        out.alts.emplace_back(std::move(c), *loop);
        return true;
      }
      x = Interval::out();
      if (!ng) {
        out.alts.emplace_back(c, *loop);
        return applyFrom(actions, i + 1, std::move(c), *exit, out);
      }
      if (!applyFrom(actions, i + 1, c, *exit, out)) return false;
      out.alts.emplace_back(std::move(c), *loop);
      return true;
    }
  }
  // The sequence ran out without a branch ending it: the counters built so far go with the current
  // positions.
  out.alts.emplace_back(std::move(c), std::move(p));
  return true;
}

}  // namespace

IntervalAlts applyIntervalActions(const std::vector<IntervalAction>& actions, const Counters& c, const OrdList& p) {
  IntervalAlts out;
  // The result goes unused; a failure shows in out.error, after the alternatives gathered before
  // it.
  applyFrom(actions, 0, c, p, out);
  return out;
}

}  // namespace vorn::regexp
