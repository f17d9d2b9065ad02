// Root pairings. Tests: tests/query/RootPairingsReferenceTest.cpp
//
// Whether a pairing passes is decided by the functions the answer step uses,
// never by a second reading of the variables and conditions. What is saved
// is the number of pairings formed. Where only match conditions decide,
// each member record's bindings are summed up once and the pairings that can
// pass are found from the sums (`PairingJudge`). Otherwise a factor whose
// record cannot change the outcome is held at its first record while the
// deciding factors are tried, and the outcome of each choice of those is
// kept as one bit.
#include "query/Pairings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <variant>

#include "query/ExternalQuery.hpp"

namespace vorn::query {

namespace {

using xml::ELNode;
using xml::TXNode;
using xml::Tree;

// Steps through every way of taking one record of each factor, the last
// factor fastest; `visit` gets the chosen index of each factor.
template <class Visit>
void eachChoice(const std::vector<std::shared_ptr<const AnswerList>>& factors, Visit&& visit) {
  std::vector<std::size_t> at(factors.size(), 0);
  for (const auto& f : factors)
    if (f->empty()) return;
  for (;;) {
    visit(at);
    std::size_t k = factors.size();
    while (k > 0) {
      --k;
      if (++at[k] < factors[k]->size()) break;
      at[k] = 0;
      if (k == 0) return;
    }
  }
}

// Visits, in order, every choice of one record per factor that `seek`
// admits: seek(k, from) moves factor k to its first admitted record from
// `from` on (into `choice`), given the factors before it, or says there is
// none. The first choice must exist.
template <class Seek, class Visit>
void eachAdmittedChoice(std::size_t n, const std::vector<std::size_t>& choice, Seek&& seek, Visit&& visit) {
  for (std::size_t k = 0; k < n; ++k) seek(k, 0);
  for (;;) {
    visit(choice);
    std::size_t k = n;
    bool moved = false;
    while (k > 0 && !moved) {
      --k;
      moved = seek(k, choice[k] + 1);
    }
    if (!moved) return;
    for (std::size_t j = k + 1; j < n; ++j) seek(j, 0);
  }
}

// How many pairings there are of each summed cost, over some factors. With
// a cap (and no cost below zero) sums above it are left out as they arise,
// so the table never outgrows the costs that are asked for.
using CostTable = std::map<std::int64_t, BigCount>;

CostTable costTable(const std::vector<std::shared_ptr<const AnswerList>>& factors,
                    const std::vector<std::size_t>& which, std::optional<std::int64_t> cap) {
  for (std::size_t k : which)
    for (const NodePos& r : *factors[k])
      if (r.cost < 0) cap.reset();
  CostTable table{{0, BigCount(1)}};
  for (std::size_t k : which) {
    std::map<std::int64_t, std::uint64_t> own;
    for (const NodePos& r : *factors[k]) ++own[r.cost];
    CostTable next;
    for (const auto& [sum, n] : table)
      for (const auto& [cost, m] : own) {
        if (cap && sum + cost > *cap) break;
        BigCount t = n;
        t *= m;
        next[sum + cost] += t;
      }
    table = std::move(next);
  }
  return table;
}

std::vector<std::size_t> allFactors(std::size_t n) {
  std::vector<std::size_t> all(n);
  for (std::size_t k = 0; k < n; ++k) all[k] = k;
  return all;
}

std::optional<int> idNumber(const std::string& text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The trees a record gives a pairing: its sons when it is itself combined
// (they are spliced among the others), else the record.
std::vector<Tree> sonsOf(const Tree& record) {
  if (isCombinedAnswer(record)) return record.children();
  return {record};
}

// A record alone as a pairing would hold it: a combined root, marked, over
// its sons.
NodePos pieceOf(const std::string& op, const NodePos& record) {
  return adjustRoot(combinedRecord(record.cost, Tree(ELNode{op, {}}, sonsOf(record.node))));
}

// Every node that a pairing takes from the tree carries the query node id
// it was numbered with: its label has exactly the three parts name, id and
// number. A text holding "^" gives more parts, and the binding walk would
// read a piece of the text as the id.
bool plainIds(const Tree& record) {
  const std::vector<Tree> sons = sonsOf(record);
  std::vector<const Tree*> todo;
  for (const Tree& s : sons) todo.push_back(&s);
  while (!todo.empty()) {
    const Tree* t = todo.back();
    todo.pop_back();
    const std::string* label = nullptr;
    if (const auto* el = std::get_if<ELNode>(&t->label()))
      label = &el->name;
    else if (const auto* tx = std::get_if<TXNode>(&t->label()))
      label = &tx->text;
    if (!label || std::count(label->begin(), label->end(), '^') != 2) return false;
    for (const Tree& c : t->children()) todo.push_back(&c);
  }
  return true;
}

// Whether every node of every record of a factor carries an id of the
// factor's own member. The walk takes the combined root's sons in the order
// of their ids, and those ids lie all above or all below each variable's id
// of another member: a record of a factor that holds no variable's node
// then gives a pairing the same bindings as any other.
bool plainFactor(const AnswerList& factor) {
  return std::all_of(factor.begin(), factor.end(), [](const NodePos& r) { return plainIds(r.node); });
}

// The variables of each factor's member (ids within its range), in order;
// none when an id is not a number.
std::optional<std::vector<VarList>> ownVariables(const RootPairings& pairings, const VarList& variables) {
  std::vector<int> ids;
  for (const Variable& v : variables) {
    const std::optional<int> id = idNumber(v.first);
    if (!id) return std::nullopt;
    ids.push_back(*id);
  }
  std::vector<VarList> own(pairings.factors.size());
  for (std::size_t k = 0; k < own.size(); ++k) {
    const std::pair<int, int> range = pairings.idRange(k);
    for (std::size_t v = 0; v < ids.size(); ++v)
      if (ids[v] > range.first && ids[v] <= range.second) own[k].push_back(variables[v]);
  }
  return own;
}

}  // namespace

// Whether a pairing passes, read off its members' records one by one.
//
// The walk that binds a pairing's variables takes the sons of its combined
// root in the order of their ids, so it meets the members one after another
// in the order of their ids (every node carries its own member's id, which
// `plainIds` makes sure of), and binds each member's variables as the walk
// over that member's record alone would. A pairing's bindings are then
// those of its records put together; match conditions filter each binding
// on its own, and what the driver asks of the whole (as many bindings found
// and kept as names needed, each needed name answered) is a sum and a union
// over the records. So a record is summed up once, and a pairing passes
// exactly when the sum of its records' summaries does. Expression
// conditions combine values across bindings and are left to the answer
// step.
class PairingJudge {
 public:
  using State = std::uint32_t;

  static std::unique_ptr<PairingJudge> make(const RootPairings& pairings, const VarList& variables,
                                     const ConditionSet& conditions) {
    if (!conditions.exprConditions.empty() || conditions.required.size() > kMostNames || !pairings.idRange)
      return nullptr;
    for (const auto& factor : pairings.factors)
      if (!plainFactor(*factor)) return nullptr;
    std::optional<std::vector<VarList>> own = ownVariables(pairings, variables);
    if (!own) return nullptr;
    return std::unique_ptr<PairingJudge>(new PairingJudge(pairings, conditions, std::move(*own)));
  }

  // Sums up every record on the document (on the nodes `marks` still has).
  void summarize(const index::DocumentNodes& document, const RemovalMarks* marks, int polarity) {
    const auto& factors = pairings_.factors;
    for (std::size_t k = 0; k < factors.size(); ++k) {
      summaries_[k].assign(factors[k]->size(), 0);
      spans_[k].assign(factors[k]->size(), {});
      if (own_[k].empty()) continue;
      for (std::size_t i = 0; i < factors[k]->size(); ++i) {
        for (const Tree& root : sonsOf((*factors[k])[i].node)) {
          const std::optional<std::int64_t> p = numberOf(root);
          if (p && *p >= 1 && *p <= document.size()) {
            const auto at = static_cast<std::int32_t>(*p);
            spans_[k][i].emplace_back(at, document.last(at));
          }
        }
        summarizeRecord(document, marks, polarity, k, i);
      }
    }
    findGood();
  }

  // Sums up again the records whose bound content may have lost one of the
  // nodes `taken` (ascending): a binding is made of the nodes under the
  // document node its variable's node matched, all of them inside the
  // subtree of the node the record's root (or a root among its sons)
  // matched.
  void resummarize(const index::DocumentNodes& document, const RemovalMarks* marks, int polarity,
                   const std::vector<std::int32_t>& taken) {
    if (taken.empty()) return;
    for (std::size_t k = 0; k < summaries_.size(); ++k) {
      if (own_[k].empty()) continue;
      for (std::size_t i = 0; i < summaries_[k].size(); ++i) {
        const bool touched = std::any_of(spans_[k][i].begin(), spans_[k][i].end(), [&](const auto& span) {
          auto it = std::lower_bound(taken.begin(), taken.end(), span.first);
          return it != taken.end() && *it <= span.second;
        });
        if (touched) summarizeRecord(document, marks, polarity, k, i);
      }
    }
    findGood();
  }

  // The state after taking record i of factor k in state s.
  State after(State s, std::size_t k, std::size_t i) const { return merge(s, summaries_[k][i]); }
  // The state after a record whose own step (from the start) is `step`.
  State after(State s, State step) const { return merge(s, step); }
  // Some choice of the factors from k on passes from state s.
  bool good(std::size_t k, State s) const { return good_[k][s] != 0; }
  static constexpr State start = 0;

 private:
  static constexpr std::size_t kMostNames = 6;

  PairingJudge(const RootPairings& pairings, const ConditionSet& conditions, std::vector<VarList> own)
      : pairings_(pairings),
        conditions_(conditions),
        names_(conditions.required.size()),
        own_(std::move(own)),
        summaries_(pairings.factors.size()),
        spans_(pairings.factors.size()) {}

  // The document node an answer node matched (the last part of its label).
  static std::optional<std::int64_t> numberOf(const Tree& t) {
    const std::string label = labelText(t);
    const std::optional<std::string_view> last = lastComponent(label);
    return last ? readDecimal(*last, false) : std::nullopt;
  }

  void summarizeRecord(const index::DocumentNodes& document, const RemovalMarks* marks, int polarity,
                       std::size_t k, std::size_t i) {
    // Under a root of id 1 the walk goes through the sons in turn.
    const Tree walked(ELNode{"and^1^0", {}}, sonsOf((*pairings_.factors[k])[i].node));
    const std::vector<VarBinding> found = findVars(document, marks, polarity, own_[k], walked).bindings;
    const std::vector<VarBinding> kept =
        found.empty() ? found : orderAssoc(verifyConditions(found, conditions_.matchConditions, {}));
    summaries_[k][i] = add(add(0, found.size(), answered(found), 0, 0), 0, 0, kept.size(), answered(kept));
  }

  // good_[k]: the states after k members from which some choice of the
  // others passes.
  void findGood() {
    const std::size_t n = summaries_.size();
    good_.assign(n + 1, std::vector<char>(stateCount(), 0));
    for (State s = 0; s < stateCount(); ++s) good_[n][s] = passes(s) ? 1 : 0;
    for (std::size_t k = n; k > 0; --k) {
      std::vector<State> distinct(summaries_[k - 1].begin(), summaries_[k - 1].end());
      std::sort(distinct.begin(), distinct.end());
      distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
      for (State s = 0; s < stateCount(); ++s)
        for (State d : distinct)
          if (good_[k][merge(s, d)]) {
            good_[k - 1][s] = 1;
            break;
          }
    }
  }

  // A state: bindings found and kept, each counted up to the number of
  // names needed, and which needed names each answers.
  State stateCount() const { return static_cast<State>((names_ + 1) * (names_ + 1)) << (2 * names_); }
  State encode(std::size_t found, std::size_t kept, State foundNames, State keptNames) const {
    return ((static_cast<State>(found * (names_ + 1) + kept) << names_ | foundNames) << names_) | keptNames;
  }
  std::size_t found(State s) const { return (s >> (2 * names_)) / (names_ + 1); }
  std::size_t kept(State s) const { return (s >> (2 * names_)) % (names_ + 1); }
  State foundNames(State s) const { return (s >> names_) & all(); }
  State keptNames(State s) const { return s & all(); }
  State all() const { return (State{1} << names_) - 1; }

  State add(State s, std::size_t f, State fn, std::size_t k, State kn) const {
    return encode(std::min(found(s) + f, names_), std::min(kept(s) + k, names_), foundNames(s) | fn,
                  keptNames(s) | kn);
  }
  State merge(State a, State b) const { return add(a, found(b), foundNames(b), kept(b), keptNames(b)); }
  bool passes(State s) const {
    return found(s) == names_ && kept(s) == names_ && foundNames(s) == all() && keptNames(s) == all();
  }
  // The needed names that some binding of the list answers.
  State answered(const std::vector<VarBinding>& bindings) const {
    State m = 0;
    for (std::size_t i = 0; i < names_; ++i)
      if (!isNotVarInAssoc(conditions_.required[i], bindings)) m |= State{1} << i;
    return m;
  }

  const RootPairings& pairings_;
  const ConditionSet& conditions_;
  std::size_t names_;
  std::vector<VarList> own_;                // the variables of each member
  std::vector<std::vector<State>> summaries_;  // by factor and record
  // by factor and record: the subtrees of the document nodes its roots matched
  std::vector<std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>>> spans_;
  std::vector<std::vector<char>> good_;
};

BigCount RootPairings::count() const {
  BigCount n(1);
  for (const auto& f : factors) n *= f->size();
  return n;
}

NodePos RootPairings::pairingAt(const std::vector<std::size_t>& choice) const {
  std::vector<const Tree*> parts(factors.size());
  int cost = 0;
  for (std::size_t k = 0; k < choice.size(); ++k) {
    const NodePos& r = (*factors[k])[choice[k]];
    cost += r.cost;
    parts[k] = &r.node;
  }
  return combinedRecord(cost, buildExternalTreeOf(op, parts));
}

void RootPairings::forEach(const std::function<void(const NodePos&)>& visit) const {
  eachChoice(factors, [&](const std::vector<std::size_t>& at) { visit(pairingAt(at)); });
}

AnswerList pairingRecords(const RootPairings& pairings) {
  AnswerList out;
  pairings.forEach([&](const NodePos& r) { out.push_back(r); });
  return out;
}

std::vector<std::size_t> decidingFactors(const RootPairings& pairings, const VarList& variables) {
  const std::size_t n = pairings.factors.size();
  // Without variables nothing is bound, whatever the records.
  if (variables.empty()) return {};
  if (!pairings.idRange) return allFactors(n);
  const std::optional<std::vector<VarList>> own = ownVariables(pairings, variables);
  if (!own) return allFactors(n);
  std::vector<std::size_t> deciding;
  for (std::size_t k = 0; k < n; ++k)
    if (!(*own)[k].empty() || !plainFactor(*pairings.factors[k])) deciding.push_back(k);
  return deciding;
}

// Which choices of the deciding factors pass. A choice is numbered in mixed
// radix, the first deciding factor most significant, so that choices in
// their order are numbers in theirs. Level d marks the prefixes of the first
// d + 1 deciding factors that some passing choice extends; the last level
// marks the passing choices themselves.
//
// Where the pairings' records can be judged one by one, the judge says it
// instead, for every factor at once.
struct PairedAnswers::Survivors {
  bool any = false;
  std::unique_ptr<PairingJudge> judge;    // or, where it cannot judge:
  std::vector<std::size_t> deciding;      // ascending
  std::vector<std::vector<bool>> alive;   // one level per deciding factor
  std::map<std::int64_t, std::uint64_t> costs;  // summed deciding cost -> passing choices
};

PairedAnswers::PairedAnswers(std::shared_ptr<const RootPairings> pairings, VarList variables,
                             index::DocumentNodes document, ConditionSet conditions, int code)
    : pairings_(std::move(pairings)),
      variables_(std::move(variables)),
      document_(std::move(document)),
      conditions_(std::move(conditions)),
      code_(code) {
  step_ = std::make_unique<AnswerStep>(variables_, document_, conditions_);
}

PairedAnswers::~PairedAnswers() = default;

const PairedAnswers::Survivors& PairedAnswers::survivors() const {
  if (survivors_) return *survivors_;
  auto s = std::make_unique<Survivors>();
  if (step_->rejectsAll()) {
  } else if (step_->decidesAlone()) {
    s->any = true;  // the one empty choice: every pairing passes
    s->costs[0] = 1;
  } else if ((s->judge = PairingJudge::make(*pairings_, variables_, conditions_))) {
    s->judge->summarize(document_, nullptr, positivePolarity);
    s->any = s->judge->good(0, PairingJudge::start);
  } else {
    const auto& factors = pairings_->factors;
    s->deciding = decidingFactors(*pairings_, variables_);
    std::vector<std::shared_ptr<const AnswerList>> lists;
    for (std::size_t k : s->deciding) lists.push_back(factors[k]);
    std::size_t total = 1;
    for (const auto& l : lists) {
      if (total > std::numeric_limits<std::size_t>::max() / l->size()) throw std::bad_alloc();
      total *= l->size();
    }
    std::vector<bool> passes(total, false);
    std::vector<std::size_t> full(factors.size(), 0);
    std::size_t number = 0;
    auto decide = [&](const std::vector<std::size_t>& at) {
      std::int64_t cost = 0;
      for (std::size_t d = 0; d < at.size(); ++d) {
        full[s->deciding[d]] = at[d];
        cost += (*lists[d])[at[d]].cost;
      }
      if (step_->apply(adjustRoot(pairings_->pairingAt(full)))) {
        passes[number] = true;
        ++s->costs[cost];
        s->any = true;
      }
      ++number;
    };
    if (lists.empty())
      decide({});
    else
      eachChoice(lists, decide);
    if (!lists.empty()) {
      s->alive.resize(lists.size());
      s->alive.back() = std::move(passes);
      for (std::size_t d = lists.size() - 1; d > 0; --d) {
        const std::size_t radix = lists[d]->size();
        const std::vector<bool>& below = s->alive[d];
        std::vector<bool> up(below.size() / radix, false);
        for (std::size_t i = 0; i < below.size(); ++i)
          if (below[i]) up[i / radix] = true;
        s->alive[d - 1] = std::move(up);
      }
    }
  }
  survivors_ = std::move(s);
  return *survivors_;
}

std::optional<BigCount> PairedAnswers::count(int threshold) const {
  const Survivors& s = survivors();
  if (!s.any) return std::nullopt;
  if (s.judge) return judgedCount(*s.judge, threshold);
  std::vector<std::size_t> free;
  std::size_t d = 0;
  for (std::size_t k = 0; k < pairings_->factors.size(); ++k) {
    if (d < s.deciding.size() && s.deciding[d] == k)
      ++d;
    else
      free.push_back(k);
  }
  if (threshold < 0) {
    BigCount n;
    for (const auto& [cost, m] : s.costs) n += BigCount(m);
    for (std::size_t k : free) n *= pairings_->factors[k]->size();
    return n;
  }
  const CostTable table = costTable(pairings_->factors, free, threshold);
  // At or below each sum of the free factors' costs.
  std::vector<std::pair<std::int64_t, BigCount>> upTo;
  BigCount running;
  for (const auto& [sum, m] : table) {
    running += m;
    upTo.emplace_back(sum, running);
  }
  BigCount n;
  for (const auto& [cost, m] : s.costs) {
    const std::int64_t room = std::int64_t{threshold} - cost;
    auto it = std::upper_bound(upTo.begin(), upTo.end(), room,
                               [](std::int64_t r, const auto& e) { return r < e.first; });
    if (it == upTo.begin()) continue;
    BigCount t = std::prev(it)->second;
    t *= m;
    n += t;
  }
  return n;
}

BigCount PairedAnswers::judgedCount(const PairingJudge& judge, int threshold) const {
  // How many choices of the factors so far reach each state, by summed cost
  // (all costs as one where no threshold is asked for).
  const auto& factors = pairings_->factors;
  bool negative = false;
  for (const auto& f : factors)
    for (const NodePos& r : *f) negative = negative || r.cost < 0;
  using Key = std::pair<PairingJudge::State, std::int64_t>;
  std::map<Key, BigCount> reach{{{PairingJudge::start, 0}, BigCount(1)}};
  for (std::size_t k = 0; k < factors.size(); ++k) {
    std::map<Key, std::uint64_t> own;  // (record's state step, cost) -> records
    for (std::size_t i = 0; i < factors[k]->size(); ++i)
      ++own[{judge.after(PairingJudge::start, k, i), threshold < 0 ? 0 : (*factors[k])[i].cost}];
    std::map<Key, BigCount> next;
    for (const auto& [at, n] : reach)
      for (const auto& [step, m] : own) {
        const std::int64_t cost = at.second + step.second;
        if (threshold >= 0 && !negative && cost > threshold) continue;
        const PairingJudge::State state = judge.after(at.first, step.first);
        if (!judge.good(k + 1, state)) continue;
        BigCount t = n;
        t *= m;
        next[{state, cost}] += t;
      }
    reach = std::move(next);
  }
  BigCount total;
  for (const auto& [at, n] : reach)
    if (threshold < 0 || at.second <= threshold) total += n;
  return total;
}

bool PairedAnswers::sharesSons() const { return step_->sharesSons(); }

void PairedAnswers::forEachPiece(const std::function<void(const NodePos&)>& visit) const {
  if (step_->rejectsAll()) return;
  for (const auto& factor : pairings_->factors) {
    for (const NodePos& r : *factor)
      if (std::optional<NodePos> p = step_->apply(pieceOf(pairings_->op, r))) visit(*p);
  }
}

void PairedAnswers::forEach(const std::function<void(const NodePos&)>& visit) const {
  if (step_->rejectsAll()) return;
  const Survivors& s = survivors();
  if (!s.any) return;
  const auto& factors = pairings_->factors;
  const std::size_t n = factors.size();
  auto emit = [&](const std::vector<std::size_t>& choice) {
    std::optional<NodePos> r = step_->apply(adjustRoot(pairings_->pairingAt(choice)));
    if (r && (code_ != 2 || r->cost == 0)) visit(*r);
  };
  if (s.judge) {
    const PairingJudge& judge = *s.judge;
    std::vector<std::size_t> choice(n, 0);
    std::vector<PairingJudge::State> state(n + 1, PairingJudge::start);
    // Moves factor k to its first record from `from` on after which some
    // choice of the later factors passes.
    auto seek = [&](std::size_t k, std::size_t from) {
      for (std::size_t i = from; i < factors[k]->size(); ++i) {
        const PairingJudge::State next = judge.after(state[k], k, i);
        if (!judge.good(k + 1, next)) continue;
        choice[k] = i;
        state[k + 1] = next;
        return true;
      }
      return false;
    };
    eachAdmittedChoice(n, choice, seek, emit);
    return;
  }
  std::vector<std::ptrdiff_t> ordinal(n, -1);
  for (std::size_t d = 0; d < s.deciding.size(); ++d) ordinal[s.deciding[d]] = static_cast<std::ptrdiff_t>(d);
  std::vector<std::size_t> choice(n, 0);
  std::vector<std::size_t> prefix(s.deciding.size(), 0);  // the number of the choice up to each deciding factor
  // Moves factor k to its first record from `from` on that some passing
  // pairing takes, given the factors before it.
  auto seek = [&](std::size_t k, std::size_t from) {
    if (from >= factors[k]->size()) return false;
    if (ordinal[k] < 0) {
      choice[k] = from;
      return true;
    }
    const auto d = static_cast<std::size_t>(ordinal[k]);
    const std::size_t base = (d == 0 ? 0 : prefix[d - 1]) * factors[k]->size();
    for (std::size_t c = from; c < factors[k]->size(); ++c)
      if (s.alive[d][base + c]) {
        choice[k] = c;
        prefix[d] = base + c;
        return true;
      }
    return false;
  };
  eachAdmittedChoice(n, choice, seek, emit);
}

// Taking a pairing away walks its sons from the document's root and then
// drops the root if it has nothing left; the sons are those of its records,
// so a pairing changes nothing when each of its records, taken away alone
// as a root over its own sons, changes nothing. Pairings are visited with
// the first factor outermost. When all the pairings that share the choices
// of the factors before k and record j of factor k have changed nothing,
// every record they hold changes nothing in the present marks; the block
// of record j + 1 holds the same records but that one, so if that record
// alone changes nothing, nor does the block. Over `and(name() x 16)` a
// document of four nodes meets 3^16 pairings, of which a few dozen are taken.
//
// With variables, a pairing is taken with the content bound to them only if
// its bindings pass the conditions (`takeOne` says whether they did); a
// block is passed over in this way only where k is not a deciding factor:
// the two blocks then hold the same choices of the deciding factors, the
// same outcomes, and the same pairings pass. Where none of them passed, the
// block is passed over without trying record j + 1.
//
// Where the judge can read a pairing's outcome off its records, a record
// after which no pairing of the block can pass is passed over too: such
// pairings take nothing away. The judge reads the records' bindings on the
// marks, so it reads them again whenever the marks have changed.
void takePairings(const RootPairings& pairings, const VarList& variables, const ConditionSet& conditions,
                  const index::DocumentNodes& document, RemovalMarks& marks,
                  const std::function<bool(const NodePos&)>& takeOne) {
  const auto& factors = pairings.factors;
  const std::size_t n = factors.size();
  const std::vector<std::size_t> deciding = decidingFactors(pairings, variables);
  const std::unique_ptr<PairingJudge> judge =
      variables.empty() ? nullptr : PairingJudge::make(pairings, variables, conditions);
  std::vector<PairingJudge::State> state(n + 1, PairingJudge::start);  // before each factor
  std::optional<std::uint64_t> judged;  // the changes the judge last read the marks at
  std::vector<std::int32_t> taken;      // the nodes taken away since then
  // The marks hear of the journal for as long as this call lasts, no longer.
  struct Journal {
    RemovalMarks& marks;
    ~Journal() { marks.journal(nullptr); }
  } const journal{marks};
  if (judge) marks.journal(&taken);
  // Whether some pairing that takes record j of factor k (and the records
  // before it) can pass; the state after it is then state[k + 1].
  auto viable = [&](std::size_t k, std::size_t j, const std::vector<std::size_t>& at) {
    if (judged != marks.changes()) {
      if (!judged) {
        judge->summarize(document, &marks, negativePolarity);
      } else {
        std::sort(taken.begin(), taken.end());
        judge->resummarize(document, &marks, negativePolarity, taken);
      }
      taken.clear();
      judged = marks.changes();
      for (std::size_t i = 0; i < k; ++i) state[i + 1] = judge->after(state[i], i, at[i]);
    }
    state[k + 1] = judge->after(state[k], k, j);
    return judge->good(k + 1, state[k + 1]);
  };
  std::vector<std::vector<Tree>> pieces(n);
  for (std::size_t k = 0; k < n; ++k)
    for (const NodePos& r : *factors[k]) pieces[k].push_back(pieceOf(pairings.op, r).node);
  std::vector<char> free(n, 1);  // its record decides nothing
  for (std::size_t k : deciding) free[k] = 0;
  std::vector<std::size_t> at(n, 0);
  std::vector<char> quiet(n, 0);               // the last block of this level changed nothing
  std::vector<char> passed(n, 0);              // and some of its pairings passed
  std::vector<std::uint64_t> blockStart(n, 0);  // changes when the current block began
  std::vector<std::uint64_t> passStart(n, 0);   // pairings passed when it began
  std::uint64_t passes = 0;
  std::size_t k = 0;
  bool entering = true;
  for (;;) {
    if (entering) {
      at[k] = 0;
      quiet[k] = 0;
    } else {
      quiet[k] = marks.changes() == blockStart[k] ? 1 : 0;
      passed[k] = passes != passStart[k] ? 1 : 0;
      ++at[k];
    }
    while (at[k] < factors[k]->size() &&
           ((quiet[k] && free[k] && (!passed[k] || !marks.wouldChange(pieces[k][at[k]]))) ||
            (judge && !viable(k, at[k], at))))
      ++at[k];
    if (at[k] == factors[k]->size()) {
      if (k == 0) return;
      --k;
      entering = false;
      continue;
    }
    blockStart[k] = marks.changes();
    passStart[k] = passes;
    if (k + 1 == n) {
      if (takeOne(adjustRoot(pairings.pairingAt(at)))) ++passes;
      entering = false;
      continue;
    }
    ++k;
    entering = true;
  }
}

}  // namespace vorn::query
