// Cost combinators of "and", "or" and "xor" nodes and pattern roots.
// Tested by tests/query/ComputeTest.cpp.
//
// The node combinators walk two answer lists side by side, anchor group by
// anchor group. The lists are held as vectors with a cursor; the one place
// where a walk puts records back in front of a list (the "or" all-mode walk,
// which offers the same right tie run to every record of a left tie run)
// holds its right list as a deque of pointers into the sorted input.
//
// Every walk is a loop: nothing recurses per list element.
#include "query/Compute.hpp"

#include <algorithm>
#include <deque>

#include "platform/FatalError.hpp"

namespace vorn::query {

namespace {

// Every check in this file that fails reports through here, as an unhandled FatalError naming the
// function after the "./Compute|" prefix.
[[noreturn]] void unhandled(const char* what) {
  throw FatalError::unhandled(std::string("./Compute|") + what);
}

// True when pre never decreases. An empty list or a list of one record counts as ascending.
bool anchorsAscend(const AnswerList& list) {
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].pre < list[i - 1].pre) return false;
  return true;
}

// Returns the name only when the root is an element named "and", "or" or "xor". Text roots and
// other names give null.
const std::string* booleanRootName(const xml::Tree& t) {
  const auto* el = std::get_if<xml::ELNode>(&t.label());
  if (!el) return nullptr;
  if (el->name == "and" || el->name == "or" || el->name == "xor") return &el->name;
  return nullptr;
}

// Every record of least cost, in input order, as combined records: the tie
// group of the cost-sorted list.
AnswerList tieGroup(const AnswerList& list) {
  // The least cost comes from cheapestIndex. Each record of that cost is rebuilt with
  // combinedRecord, which resets its position fields. Example: costs [3,1,2,1] keep the second and
  // fourth records.
  AnswerList out;
  if (list.empty()) return out;
  int least = list[cheapestIndex(list)].cost;
  for (const NodePos& r : list)
    if (r.cost == least) out.push_back(combinedRecord(r.cost, r.node));
  return out;
}

}  // namespace

// ---- Ordering and selection ------------------------------------------------

bool embCostLeq(const NodePos& a, const NodePos& b) { return a.cost <= b.cost; }

// Uses a strict comparison, so the first record of least cost wins. An empty list gives 0, which
// indexes nothing, so every caller here checks for emptiness first.
std::size_t cheapestIndex(const AnswerList& list) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].cost < list[best].cost) best = i;
  return best;
}

// Makes one bubble pass. The record carried forward moves past n when index::lt orders it first,
// or when index::equ holds and its cost is no greater. Otherwise n is written ahead of it. flag
// becomes 1 only when such a move happens between records that index::equ counts as equal. An
// empty list is fatal.
std::pair<AnswerList, int> bubbleSortByEmbCost(AnswerList list, int flag) {
  if (list.empty()) unhandled("function bubbleSortByEmbCost");
  AnswerList out;
  out.reserve(list.size());
  // The carried record is the one that no later record has yet passed. It is written last, after
  // the loop.
  NodePos carried = std::move(list[0]);
  for (std::size_t i = 1; i < list.size(); ++i) {
    NodePos& n = list[i];
    if (index::lt(carried, n) || (index::equ(carried, n) && embCostLeq(carried, n))) {
      out.push_back(std::move(carried));
      carried = std::move(n);
    } else {
      if (index::equ(carried, n)) flag = 1;
      out.push_back(std::move(n));
    }
  }
  out.push_back(std::move(carried));
  return {std::move(out), flag};
}

AnswerList embSort(AnswerList list) {
  if (list.empty()) return list;
  // The fast path gives the same result as the bubble passes without their quadratic cost.
  if (anchorsAscend(list)) {
    // Passes over such a list only exchange neighbours of one anchor, so
    // they end as a stable sort of each anchor group by cost.
    std::stable_sort(list.begin(), list.end(), [](const NodePos& a, const NodePos& b) {
      return a.pre < b.pre || (a.pre == b.pre && a.cost < b.cost);
    });
    return list;
  }
  // Repeats passes until one pass makes no move between index::equ-equal records.
  for (;;) {
    auto [after, flag] = bubbleSortByEmbCost(std::move(list), 0);
    if (flag == 0) return std::move(after);
    list = std::move(after);
  }
}

// Sorts by cost alone. The sort is stable, so records of equal cost keep their input order.
AnswerList sortbyEmbcost(AnswerList list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const NodePos& a, const NodePos& b) { return a.cost < b.cost; });
  return list;
}

// Returns the first index at or after `from` whose pre differs from anchor. Example: pres [4,4,7],
// anchor 4, from 0 gives 2.
std::size_t nextPre(int anchor, const AnswerList& list, std::size_t from) {
  while (from < list.size() && list[from].pre == anchor) ++from;
  return from;
}

AnswerList nextPreList(int anchor, const AnswerList& list) {
  return AnswerList(list.begin() + static_cast<std::ptrdiff_t>(nextPre(anchor, list)), list.end());
}

// Tells whether the record at `from` has the same anchor and cost as `record`, that is, whether
// the two tie.
bool verifyNext(const NodePos& record, const AnswerList& list, std::size_t from) {
  return from < list.size() && list[from].pre == record.pre && list[from].cost == record.cost;
}

// Collects the run at `from` of records with this anchor and cost, each raised by `added`. It
// stops at a higher cost at the same anchor or at a later anchor. A record that comes before the
// run in anchor-then-cost order is fatal.
AnswerList aux3(int anchor, int cost, int added, const AnswerList& list, std::size_t from) {
  AnswerList out;
  for (std::size_t i = from; i < list.size(); ++i) {
    const NodePos& r = list[i];
    if (r.pre == anchor && r.cost == cost) {
      out.push_back(raiseRecord(r, added));
    } else if ((r.pre == anchor && r.cost > cost) || r.pre > anchor) {
      break;
    } else {
      unhandled("function aux3");
    }
  }
  return out;
}

// Like aux3, but any mismatch simply ends the run, with no order check.
AnswerList extractSameCostandPre(int anchor, int cost, int added, const AnswerList& list,
                                 std::size_t from) {
  AnswerList out;
  for (std::size_t i = from; i < list.size() && list[i].pre == anchor && list[i].cost == cost; ++i)
    out.push_back(raiseRecord(list[i], added));
  return out;
}

// Takes the run of equal cost that starts at `from`. It is rebuilt as combined records, so anchor
// and level are reset.
AnswerList extractSameCost(int cost, const AnswerList& list, std::size_t from) {
  AnswerList out;
  for (std::size_t i = from; i < list.size() && list[i].cost == cost; ++i)
    out.push_back(combinedRecord(list[i].cost, list[i].node));
  return out;
}

// ---- Record builders ----------------------------------------------------

NodePos raiseRecord(const NodePos& record, int added) {
  // Returns a copy whose cost is raised by `added`; all other fields stay as they are.
  NodePos r = record;
  r.cost += added;
  return r;
}

NodePos mergeRecord(const NodePos& x, const NodePos& y, int c) {
  // The lvalue overload copies x and hands the copy to the rvalue overload, so the caller's record
  // stays intact.
  NodePos shared = x;  // a second handle: the sons are copied
  return mergeRecord(std::move(shared), y, c);
}

// A merge needs element roots on both sides; text roots cannot take sons.
bool mergeable(const NodePos& x, const NodePos& y) {
  return std::holds_alternative<xml::ELNode>(x.node.label()) && std::holds_alternative<xml::ELNode>(y.node.label());
}

// The result keeps x's root label and position fields. Its sons are x's followed by y's, and its
// cost is x.cost + y.cost + c. Example: costs 2 and 3 with c = 1 give 6.
NodePos mergeRecord(NodePos&& x, const NodePos& y, int c) {
  if (!mergeable(x, y)) unhandled("function merge");
  xml::ELNode root = std::get<xml::ELNode>(x.node.label());
  // x's sons are moved out. Callers pass the rvalue form only for a record they will not read
  // again.
  std::vector<xml::Tree> children = std::move(x.node).takeChildren();
  const auto& yc = y.node.children();
  children.insert(children.end(), yc.begin(), yc.end());
  NodePos r;
  r.pre = x.pre;
  r.level = x.level;
  r.last = x.last;
  r.renCost = x.renCost;
  r.cost = x.cost + y.cost + c;
  r.node = xml::Tree(std::move(root), std::move(children));
  return r;
}

NodePos combinedRecord(int cost, xml::Tree tree) {
  // Combined records get fixed position fields, whatever their sources were.
  NodePos r;
  r.pre = 1;
  r.level = 0;
  r.last = 0;
  r.renCost = 0;
  r.cost = cost;
  r.node = std::move(tree);
  return r;
}

// ---- "and" node ------------------------------------------------------------

AnswerList compute_sum_best(AnswerList left, AnswerList right, int sdc) {
  // "and" needs answers from both sides, so an empty side gives no answers.
  if (left.empty() || right.empty()) return {};
  return compute_sum_best_aux(embSort(std::move(left)), embSort(std::move(right)), sdc);
}

// Walks both lists by anchor. At a shared anchor it merges the first record of each group, which
// is the cheapest after embSort, then skips both groups. Anchors found on one side only are
// dropped. Example: L pres [1,3,3] and R pres [3,5] give one merge, at 3.
AnswerList compute_sum_best_aux(AnswerList L, const AnswerList& R, int sdc) {
  AnswerList out;
  std::size_t i = 0, j = 0;
  while (i < L.size() && j < R.size()) {
    const NodePos& x = L[i];
    const NodePos& y = R[j];
    if (x.pre == y.pre) {
      // x is read no more: the rest of its anchor is skipped.
      const int anchor = x.pre;
      out.push_back(mergeRecord(std::move(L[i]), y, sdc));
      i = nextPre(anchor, L, i + 1);
      j = nextPre(anchor, R, j + 1);
    } else if (x.pre < y.pre) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

// Merges x with every right record of its anchor, scanning until the first later anchor. Right
// records with an earlier anchor are left out of the leftover. Records at x's anchor stay in it
// for the next left record, and the unscanned rest is appended.
std::pair<AnswerList, AnswerList> compute_sum_aux(const NodePos& x, const AnswerList& right,
                                                  int sdc) {
  AnswerList merged, leftover;
  std::size_t j = 0;
  for (; j < right.size(); ++j) {
    const NodePos& y = right[j];
    if (y.pre == x.pre) {
      merged.push_back(mergeRecord(x, y, sdc));
      leftover.push_back(y);
    } else if (x.pre < y.pre) {
      break;
    }
  }
  leftover.insert(leftover.end(), right.begin() + static_cast<std::ptrdiff_t>(j), right.end());
  return {std::move(merged), std::move(leftover)};
}

// Merges every left record with every right record of the same anchor. Example: two left and three
// right records at one anchor give six merges. The lists are walked in their given order,
// unsorted, and kept points into `right`.
AnswerList compute_sum_all(const AnswerList& left, const AnswerList& right, int sdc) {
  // The right list left over for the next left record is the records kept
  // at the previous anchor followed by the untouched rest of `right`.
  AnswerList out;
  std::vector<const NodePos*> kept;
  std::size_t j = 0;
  for (const NodePos& x : left) {
    // Nothing is left on the right, so no later left record can merge.
    if (kept.empty() && j >= right.size()) break;
    std::vector<const NodePos*> nextKept;
    bool stopped = false;
    for (const NodePos* y : kept) {
      if (stopped) {
        nextKept.push_back(y);
      } else if (y->pre == x.pre) {
        out.push_back(mergeRecord(x, *y, sdc));
        nextKept.push_back(y);
      } else if (x.pre < y->pre) {
        stopped = true;
        nextKept.push_back(y);
      }
    }
    // Fresh right records are read only while the kept ones have not gone past x's anchor.
    if (!stopped) {
      for (; j < right.size(); ++j) {
        const NodePos& y = right[j];
        if (y.pre == x.pre) {
          out.push_back(mergeRecord(x, y, sdc));
          nextKept.push_back(&y);
        } else if (x.pre < y.pre) {
          break;
        }
      }
    }
    kept = std::move(nextKept);
  }
  return out;
}

// ---- "or" node -------------------------------------------------------------

AnswerList compute_min_best(AnswerList left, AnswerList right, int sdc) {
  // "or" keeps one side's answers when the other side is empty; only two empty sides give nothing.
  if (left.empty() && right.empty()) return {};
  return compute_min_best_aux(embSort(std::move(left)), embSort(std::move(right)), sdc);
}

// Each anchor found on only one side yields its group's first record, raised by sdc. At a shared
// anchor the cheaper first record wins, and equal costs are merged. Example: costs 2 and 2 with
// sdc 1 give a merge of cost 5.
AnswerList compute_min_best_aux(AnswerList L, const AnswerList& R, int sdc) {
  AnswerList out;
  std::size_t i = 0, j = 0;
  for (;;) {
    bool le = i >= L.size(), re = j >= R.size();
    if (le && re) break;
    if (le || (!re && L[i].pre > R[j].pre)) {
      out.push_back(raiseRecord(R[j], sdc));
      j = nextPre(R[j].pre, R, j + 1);
    } else if (re || L[i].pre < R[j].pre) {
      out.push_back(raiseRecord(L[i], sdc));
      i = nextPre(L[i].pre, L, i + 1);
    } else {
      const NodePos& x = L[i];
      const NodePos& y = R[j];
      const int a = x.pre;
      if (x.cost < y.cost)
        out.push_back(raiseRecord(x, sdc));
      else if (x.cost > y.cost)
        out.push_back(raiseRecord(y, sdc));
      else
        out.push_back(mergeRecord(std::move(L[i]), y, sdc));  // x is read no more
      i = nextPre(a, L, i + 1);
      j = nextPre(a, R, j + 1);
    }
  }
  return out;
}

AnswerList compute_min_all(AnswerList left, AnswerList right, int sdc) {
  AnswerList out;
  if (left.empty() && right.empty()) return out;
  // With one side empty, every record of the other side is raised as it stands, without embSort.
  if (left.empty() || right.empty()) {
    const AnswerList& only = left.empty() ? right : left;
    out.reserve(only.size());
    for (const NodePos& r : only) out.push_back(raiseRecord(r, sdc));
    return out;
  }
  return compute_min_aux(embSort(std::move(left)), embSort(std::move(right)), sdc);
}

// R holds pointers into Rlist, so Rlist must outlive the walk. Both lists come from embSort here.
// Each turn settles one left record x against the front of R.
AnswerList compute_min_aux(AnswerList L, const AnswerList& Rlist, int c) {
  AnswerList out;
  std::deque<const NodePos*> R;
  for (const NodePos& r : Rlist) R.push_back(&r);
  // Drops the right records at the front that carry this anchor.
  auto skipRightGroup = [&R](int anchor) {
    while (!R.empty() && R.front()->pre == anchor) R.pop_front();
  };
  std::size_t i = 0;
  // The end of the left anchor group holding i, found once per group: a
  // wide group of ties would otherwise be rescanned for each of its records.
  std::size_t groupEnd = 0;
  for (;;) {
    if (i >= L.size()) {
      for (const NodePos* y : R) out.push_back(raiseRecord(*y, c));
      break;
    }
    if (R.empty()) {
      for (; i < L.size(); ++i) out.push_back(raiseRecord(L[i], c));
      break;
    }
    // One turn of the left record x against the right list.
    const std::size_t at = i;
    const NodePos& x = L[at];
    // When the next left record ties with x, the right records merged with x must be offered to it
    // as well, so they are put back after the turn.
    const bool tie = verifyNext(x, L, i + 1);
    const std::size_t afterX = i + 1;
    if (i >= groupEnd) groupEnd = nextPre(x.pre, L, i + 1);
    const std::size_t skipX = groupEnd;
    bool merged = false;
    // The right record of the merge to come: each merge waits for the next
    // one, so that the last takes x over. Nothing else is written between
    // merges (the right records of an anchor come by ascending cost).
    const NodePos* waiting = nullptr;
    std::vector<const NodePos*> putBack;
    for (;;) {
      if (R.empty()) {  // rows 0a, 0b, 0c
        if (!merged) out.push_back(raiseRecord(x, c));
        // Without a merge, or when x ties, the walk goes on to the next left record. After a merge
        // without a tie, the rest of x's anchor group is skipped.
        i = (!merged || tie) ? afterX : skipX;
        break;
      }
      const NodePos& y = *R.front();
      if (x.pre < y.pre) {  // rows 1, 2, 3
        if (!merged) out.push_back(raiseRecord(x, c));
        i = (!merged || tie) ? afterX : skipX;
        break;
      }
      // A right record whose anchor is lower than x's has no partner left in L, so it is written
      // raised and dropped.
      if (x.pre > y.pre) {  // row 4
        out.push_back(raiseRecord(y, c));
        R.pop_front();
        merged = false;
        continue;
      }
      // x is cheaper than the right group at its anchor. Without a tie, that right group is
      // dropped and the rest of x's group is skipped; with a tie, the next left record meets the
      // same group.
      if (x.cost < y.cost) {  // rows 5 to 8
        if (!merged) out.push_back(raiseRecord(x, c));
        if (tie) {
          i = afterX;
        } else {
          R.pop_front();
          skipRightGroup(y.pre);
          i = skipX;
        }
        break;
      }
      // The right group is cheaper: its first record and every following one of the same cost are
      // written raised. Example: x cost 4 against right costs [2,2,3] at one anchor writes both
      // cost-2 records. The rest of both groups is then skipped.
      if (x.cost > y.cost) {  // row 9
        out.push_back(raiseRecord(y, c));
        const int anchor = y.pre, cost = y.cost;
        R.pop_front();
        for (std::size_t k = 0; k < R.size(); ++k) {
          const NodePos& r = *R[k];
          if (r.pre == anchor && r.cost == cost)
            out.push_back(raiseRecord(r, c));
          else if ((r.pre == anchor && r.cost > cost) || r.pre > anchor)
            break;
          else
            unhandled("function aux3");
        }
        skipRightGroup(anchor);
        i = skipX;
        break;
      }
      // rows 10 and 11; a merge that cannot be made fails here
      if (!mergeable(x, y)) (void)mergeRecord(x, y, c);
      if (waiting) out.push_back(mergeRecord(x, *waiting, c));
      waiting = &y;
      // With a tie, each consumed right record is remembered so it can go back in front of R.
      if (tie) putBack.push_back(R.front());
      R.pop_front();
      merged = true;
    }
    // The last merge takes x by move. L[at] is not read again, because i has already moved past
    // at.
    if (waiting) out.push_back(mergeRecord(std::move(L[at]), *waiting, c));
    // Pushing in reverse restores the original front order of R.
    for (auto it = putBack.rbegin(); it != putBack.rend(); ++it) R.push_front(*it);
  }
  return out;
}

// ---- "xor" node ------------------------------------------------------------

namespace {

template <class Emit>
void xorWalk(const AnswerList& L, const AnswerList& R, Emit emit) {
  std::size_t i = 0, j = 0;
  for (;;) {
    bool le = i >= L.size(), re = j >= R.size();
    if (le && re) break;
    if (le || (!re && L[i].pre > R[j].pre)) {
      emit(R, j);
      j = nextPre(R[j].pre, R, j + 1);
    } else if (re || L[i].pre < R[j].pre) {
      emit(L, i);
      i = nextPre(L[i].pre, L, i + 1);
    } else {
      int a = L[i].pre;
      if (L[i].cost <= R[j].cost)
        emit(L, i);
      else
        emit(R, j);
      i = nextPre(a, L, i + 1);
      j = nextPre(a, R, j + 1);
    }
  }
}

}  // namespace

AnswerList compute_xor_best(const AnswerList& left, const AnswerList& right, int sdc) {
  if (left.empty() && right.empty()) return {};
  // embSort takes its list by value, so the inputs are copied, not consumed.
  return compute_xor_best_aux(embSort(left), embSort(right), sdc);
}

AnswerList compute_xor_best_aux(const AnswerList& L, const AnswerList& R, int sdc) {
  AnswerList out;
  // "Best" mode writes one raised record per anchor.
  xorWalk(L, R, [&](const AnswerList& side, std::size_t k) {
    out.push_back(raiseRecord(side[k], sdc));
  });
  return out;
}

AnswerList compute_xor_all(const AnswerList& left, const AnswerList& right, int sdc) {
  if (left.empty() && right.empty()) return {};
  return compute_xor_all_aux(embSort(left), embSort(right), sdc);
}

AnswerList compute_xor_all_aux(const AnswerList& L, const AnswerList& R, int sdc) {
  AnswerList out;
  // "All" mode writes the whole run that ties with the chosen record in anchor and cost. Example:
  // left costs [1,1,2] at one anchor write two records.
  xorWalk(L, R, [&](const AnswerList& side, std::size_t k) {
    for (std::size_t m = k;
         m < side.size() && side[m].pre == side[k].pre && side[m].cost == side[k].cost; ++m)
      out.push_back(raiseRecord(side[m], sdc));
  });
  return out;
}

// ---- Pattern roots ---------------------------------------------------------

void checkExternalTree(const xml::Tree& t) {
  const xml::XMLNode& l = t.label();
  if (const auto* el = std::get_if<xml::ELNode>(&l)) {
    if (el->attributes.empty()) return;
  } else if (std::holds_alternative<xml::TXNode>(l)) {
    if (t.children().empty()) return;
  }
  unhandled("function buildExternalTree");
}

AnswerList extTieGroup(const AnswerList& list) { return tieGroup(list); }

// One part is returned as a copy. Example: parts A, or(B,C), D, E with A, D and E plain give
// and(E, D, A, B, C).
xml::Tree buildExternalTreeOf(std::string_view op, const std::vector<const xml::Tree*>& parts) {
  if (parts.size() == 1) return *parts.front();
  // After the first join the running tree is an op root: a later part whose
  // root is "and", "or" or "xor" adds its sons at the end, any other part
  // goes in front of the sons.
  xml::Tree first = buildExternalTree(op, *parts[0], *parts[1]);
  if (parts.size() == 2) return first;
  // The later plain parts are gathered here and then written in front of the sons in reverse
  // order.
  std::vector<const xml::Tree*> front;  // in reverse: the last pushed comes first
  std::vector<const xml::Tree*> back;
  for (const xml::Tree& s : first.children()) back.push_back(&s);
  for (std::size_t k = 2; k < parts.size(); ++k) {
    const xml::Tree& t = *parts[k];
    checkExternalTree(t);
    if (booleanRootName(t)) {
      for (const xml::Tree& s : t.children()) back.push_back(&s);
    } else {
      front.push_back(&t);
    }
  }
  std::vector<xml::Tree> sons;
  sons.reserve(front.size() + back.size());
  for (auto it = front.rbegin(); it != front.rend(); ++it) sons.push_back(**it);
  for (const xml::Tree* s : back) sons.push_back(*s);
  return xml::Tree(xml::ELNode{std::string(op), {}}, std::move(sons));
}

// Flattens one level. An operand whose root is "and", "or" or "xor", whatever op is, gives its
// sons. A plain operand goes first. Example: x and or(y,z) give op(x, y, z).
xml::Tree buildExternalTree(std::string_view op, const xml::Tree& t1, const xml::Tree& t2) {
  checkExternalTree(t1);
  checkExternalTree(t2);
  const bool b1 = booleanRootName(t1) != nullptr;
  const bool b2 = booleanRootName(t2) != nullptr;
  std::vector<xml::Tree> sons;
  if (b1 && b2) {
    sons = t1.children();
    sons.insert(sons.end(), t2.children().begin(), t2.children().end());
  } else if (b1) {
    sons.push_back(t2);
    sons.insert(sons.end(), t1.children().begin(), t1.children().end());
  } else if (b2) {
    sons.push_back(t1);
    sons.insert(sons.end(), t2.children().begin(), t2.children().end());
  } else {
    sons = {t1, t2};
  }
  return xml::Tree(xml::ELNode{std::string(op), {}}, std::move(sons));
}

// Pairs x with each y in order. Each pair becomes an "and" tree whose cost is the sum of the two
// costs.
AnswerList compute_Extsum_aux(const NodePos& x, const AnswerList& ys) {
  AnswerList out;
  out.reserve(ys.size());
  for (const NodePos& y : ys)
    out.push_back(combinedRecord(x.cost + y.cost, buildExternalTree("and", x.node, y.node)));
  return out;
}

// Builds every pair, xs.size() * ys.size() records, row by row in the order of xs.
AnswerList compute_ExtSum_all(const AnswerList& xs, const AnswerList& ys) {
  AnswerList out;
  if (xs.empty() || ys.empty()) return out;
  out.reserve(xs.size() * ys.size());
  for (const NodePos& x : xs) {
    AnswerList row = compute_Extsum_aux(x, ys);
    for (NodePos& r : row) out.push_back(std::move(r));
  }
  return out;
}

// Joins the cheapest record of each side, the first one on ties, into one "and" answer.
AnswerList compute_ExtSum_best(const AnswerList& xs, const AnswerList& ys) {
  if (xs.empty() || ys.empty()) return {};
  const NodePos& a = xs[cheapestIndex(xs)];
  const NodePos& b = ys[cheapestIndex(ys)];
  return {combinedRecord(a.cost + b.cost, buildExternalTree("and", a.node, b.node))};
}

// With one side empty, its cheapest record is returned. Otherwise the cheaper side wins, and equal
// least costs give an "or" tree costing their sum. Example: 2 and 2 give 4.
AnswerList compute_ExtMin_best(const AnswerList& left, const AnswerList& right) {
  if (left.empty() && right.empty()) return {};
  if (left.empty() || right.empty()) {
    const AnswerList& only = left.empty() ? right : left;
    const NodePos& r = only[cheapestIndex(only)];
    return {combinedRecord(r.cost, r.node)};
  }
  const NodePos& x = left[cheapestIndex(left)];
  const NodePos& y = right[cheapestIndex(right)];
  if (x.cost < y.cost) return {combinedRecord(x.cost, x.node)};
  if (x.cost > y.cost) return {combinedRecord(y.cost, y.node)};
  return {combinedRecord(x.cost + y.cost, buildExternalTree("or", x.node, y.node))};
}

// The tie group of the cheaper side wins. Equal least costs join every pair of the two tie groups
// with "or". Example: two left ties and three right ties give six records.
AnswerList compute_ExtMin_all(const AnswerList& left, const AnswerList& right) {
  if (left.empty() && right.empty()) return {};
  if (left.empty()) return tieGroup(right);
  if (right.empty()) return tieGroup(left);
  const int x = left[cheapestIndex(left)].cost;
  const int y = right[cheapestIndex(right)].cost;
  if (x < y) return tieGroup(left);
  if (x > y) return tieGroup(right);
  AnswerList lg = tieGroup(left), rg = tieGroup(right), out;
  out.reserve(lg.size() * rg.size());
  for (const NodePos& a : lg)
    for (const NodePos& b : rg)
      out.push_back(combinedRecord(a.cost + b.cost, buildExternalTree("or", a.node, b.node)));
  return out;
}

// One record: the cheapest of either side, the left one on equal cost. No tree is built.
AnswerList compute_Extxor_best(const AnswerList& left, const AnswerList& right) {
  if (left.empty() && right.empty()) return {};
  const NodePos* winner;
  if (left.empty()) {
    winner = &right[cheapestIndex(right)];
  } else if (right.empty()) {
    winner = &left[cheapestIndex(left)];
  } else {
    const NodePos& x = left[cheapestIndex(left)];
    const NodePos& y = right[cheapestIndex(right)];
    winner = x.cost <= y.cost ? &x : &y;
  }
  return {combinedRecord(winner->cost, winner->node)};
}

// The whole tie group of the cheaper side is returned, the left group on equal least cost.
AnswerList compute_Extxor_all(const AnswerList& left, const AnswerList& right) {
  if (left.empty() && right.empty()) return {};
  if (left.empty()) return tieGroup(right);
  if (right.empty()) return tieGroup(left);
  const int x = left[cheapestIndex(left)].cost;
  const int y = right[cheapestIndex(right)].cost;
  return x <= y ? tieGroup(left) : tieGroup(right);
}

}  // namespace vorn::query
