// The evaluation driver. Tests: tests/query/ExternalQueryTest.cpp
//
// A run: check the filter type, index the document (each part on first
// use), evaluate the pattern (split into members when its root is an
// attribute-free "and", "or" or "xor" with children), apply variables and
// conditions, build the result tree.
//
// Order of failures matters and follows from laziness: the filter type is
// checked first; the pattern's root is examined before any sub-query needs
// the index; the document is parsed when the first sub-query needs it; the
// conditions are looked at only when there are answers. Sub-query results
// are lazy (answers, variables and last id separately), so an "and" fold
// whose accumulated answers are empty never evaluates its later members,
// and reading a member's last id only numbers it. A negative filter's count
// is known without evaluating anything: one record of cost 0.
#include "query/ExternalQuery.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <utility>
#include <variant>

#include "platform/FatalError.hpp"
#include "query/DeleteEmb.hpp"
#include "query/Embedding.hpp"
#include "query/Variables.hpp"

namespace vorn::query {

namespace {

using xml::ELNode;
using xml::TXNode;
using xml::Tree;

template <class T>
std::shared_ptr<const Lazy<T>> lazy(std::function<T()> f) {
  return std::make_shared<const Lazy<T>>(std::move(f));
}

// A numbering without deletion alternatives, in the shape of an extended one
// (its SumDelCost is empty).
ExtendedQuery plainNumbering(const Tree& pattern, int firstId) {
  VisitedQuery v = visitQuery(pattern, firstId);
  return ExtendedQuery{std::move(v.tree), std::move(v.mapping), {},
                       std::move(v.variables), std::move(v.searchTypes), v.lastId};
}

using Combinator = AnswerList (*)(const AnswerList&, const AnswerList&);

// The results of the accumulated result and of each further member, formed
// in order on first need: member k starts from the last id of member k - 1.
// A loop, so that however many members a root has, no stack grows with them.
class MemberChain {
 public:
  MemberChain(MemberEvaluator evaluator, SubQueryResult first, std::vector<Tree> members)
      : evaluator_(std::move(evaluator)), members_(std::move(members)) {
    results_.push_back(std::move(first));
  }
  std::size_t size() const { return members_.size() + 1; }
  const SubQueryResult& at(std::size_t k) const {
    while (results_.size() <= k) {
      const int firstId = results_.back().getLastId() + 1;
      SubQueryResult next = evaluator_(firstId, members_[results_.size() - 1]);
      results_.push_back(std::move(next));
    }
    return results_[k];
  }
  // The pattern node ids of result k: above the first number, up to the second.
  std::pair<int, int> idRange(std::size_t k) const {
    return {k == 0 ? std::numeric_limits<int>::min() : at(k - 1).getLastId(), at(k).getLastId()};
  }
  // The answers of result k, shared with it.
  std::shared_ptr<const AnswerList> answers(std::size_t k) const {
    const SubQueryResult& r = at(k);
    return std::shared_ptr<const AnswerList>(r.answers, &r.getAnswers());
  }

 private:
  MemberEvaluator evaluator_;
  std::vector<Tree> members_;
  mutable std::deque<SubQueryResult> results_;
};

int leastCost(const AnswerList& list) {
  int least = list.front().cost;
  for (const NodePos& r : list) least = std::min(least, r.cost);
  return least;
}

void checkTrees(const AnswerList& list) {
  for (const NodePos& r : list) checkExternalTree(r.node);
}

// The earliest cheapest record of a list that has one.
const NodePos& cheapestOf(const AnswerList& list) { return list[cheapestIndex(list)]; }

std::shared_ptr<const AnswerList> shared(AnswerList list) {
  return std::make_shared<const AnswerList>(std::move(list));
}

// The fold of compute_ExtSum_all: the product of every member's answers,
// reading member k only when the members before it all have answers.
RootAnswers foldAndAll(const std::shared_ptr<const MemberChain>& owner) {
  const MemberChain& chain = *owner;
  std::vector<std::shared_ptr<const AnswerList>> factors{chain.answers(0)};
  if (factors.front()->empty()) return {};
  for (std::size_t k = 1; k < chain.size(); ++k) {
    std::shared_ptr<const AnswerList> a = chain.answers(k);
    if (a->empty()) return {};
    // The trees are checked where the pairs would be joined.
    if (k == 1) checkTrees(*factors.front());
    checkTrees(*a);
    factors.push_back(std::move(a));
  }
  auto p = std::make_shared<RootPairings>();
  p->op = "and";
  p->factors = std::move(factors);
  p->idRange = [owner](std::size_t k) { return owner->idRange(k); };
  return {{}, std::move(p)};
}

// The fold of compute_ExtMin_all: the running list is the tie group of one
// member, or the product of the tie groups of members of equal least costs
// (all of one cost, their sum).
RootAnswers foldOrAll(const std::shared_ptr<const MemberChain>& owner) {
  const MemberChain& chain = *owner;
  std::shared_ptr<const AnswerList> acc = chain.answers(0);
  std::size_t accMember = 0;  // the member the running list comes from
  std::vector<std::shared_ptr<const AnswerList>> factors;  // two or more once a product
  std::vector<std::size_t> memberOf;                       // of each factor
  int productCost = 0;
  for (std::size_t k = 1; k < chain.size(); ++k) {
    const std::shared_ptr<const AnswerList> a = chain.answers(k);
    const bool product = !factors.empty();
    const bool accEmpty = !product && acc->empty();
    if (accEmpty && a->empty()) {
      acc = shared({});
      continue;
    }
    if (accEmpty) {
      acc = shared(extTieGroup(*a));
      accMember = k;
      continue;
    }
    const int x = product ? productCost : leastCost(*acc);
    if (a->empty() || x < leastCost(*a)) {
      if (!product) acc = shared(extTieGroup(*acc));
      continue;
    }
    const int y = leastCost(*a);
    if (x > y) {
      factors.clear();
      memberOf.clear();
      acc = shared(extTieGroup(*a));
      accMember = k;
      continue;
    }
    std::shared_ptr<const AnswerList> right = shared(extTieGroup(*a));
    if (!product) {
      std::shared_ptr<const AnswerList> left = shared(extTieGroup(*acc));
      checkTrees(*left);
      factors.push_back(std::move(left));
      memberOf.push_back(accMember);
    }
    checkTrees(*right);
    factors.push_back(std::move(right));
    memberOf.push_back(k);
    productCost = x + y;
  }
  if (factors.empty()) return {*acc, nullptr};
  auto p = std::make_shared<RootPairings>();
  p->op = "or";
  p->factors = std::move(factors);
  p->idRange = [owner, memberOf](std::size_t k) { return owner->idRange(memberOf[k]); };
  return {{}, std::move(p)};
}

// The fold of compute_ExtSum_best: the earliest cheapest record of every
// member joined, the join formed once at the end (a join per member would
// copy the sons gathered so far each time).
RootAnswers foldAndBest(const MemberChain& chain) {
  std::vector<std::shared_ptr<const AnswerList>> lists{chain.answers(0)};
  if (lists.front()->empty()) return {};
  const NodePos& first = cheapestOf(*lists.front());
  std::vector<const Tree*> parts{&first.node};
  int cost = first.cost;
  for (std::size_t k = 1; k < chain.size(); ++k) {
    lists.push_back(chain.answers(k));
    const AnswerList& a = *lists.back();
    if (a.empty()) return {};
    const NodePos& y = cheapestOf(a);
    if (k == 1) checkExternalTree(*parts.front());
    checkExternalTree(y.node);
    parts.push_back(&y.node);
    cost += y.cost;
  }
  return {{combinedRecord(cost, buildExternalTreeOf("and", parts))}, nullptr};
}

// The fold of compute_ExtMin_best: the running record is the earliest
// cheapest record of one member, or the join of those of members of equal
// least costs (of their summed cost); the join formed once at the end.
RootAnswers foldOrBest(const MemberChain& chain) {
  std::vector<std::shared_ptr<const AnswerList>> lists{chain.answers(0)};
  std::vector<const Tree*> parts;  // none while the running list is empty
  int cost = 0;
  if (!lists.front()->empty()) {
    const NodePos& first = cheapestOf(*lists.front());
    parts.push_back(&first.node);
    cost = first.cost;
  }
  for (std::size_t k = 1; k < chain.size(); ++k) {
    lists.push_back(chain.answers(k));
    const AnswerList& a = *lists.back();
    if (a.empty()) continue;
    const NodePos& y = cheapestOf(a);
    if (parts.empty() || cost > y.cost) {
      parts.assign(1, &y.node);
      cost = y.cost;
      continue;
    }
    if (cost < y.cost) continue;
    if (parts.size() == 1) checkExternalTree(*parts.front());
    checkExternalTree(y.node);
    parts.push_back(&y.node);
    cost += y.cost;
  }
  if (parts.empty()) return {};
  return {{combinedRecord(cost, buildExternalTreeOf("or", parts))}, nullptr};
}

// The left fold of a combinator over the members' answers, as a loop.
RootAnswers foldList(const MemberChain& chain, Combinator combine) {
  AnswerList acc = chain.at(0).getAnswers();
  for (std::size_t k = 1; k < chain.size(); ++k) acc = combine(acc, chain.at(k).getAnswers());
  return {std::move(acc), nullptr};
}

enum class FoldKind { andAll, andBest, orAll, orBest, xorAll, xorBest };

// ---- Counted folds -----------------------------------------------------------
//
// A fold's answers depend on its members' answers only through their costs
// and their number (the trees are joined, never looked into), so the folds
// below give, from each member's answers counted by cost, the fold's answers
// counted by cost: the same members evaluated in the same order, the same
// ones left unevaluated, no answer listed.

// Member k's answers by cost; none where they must be listed.
std::optional<CostCounts> memberCosts(const MemberChain& chain, std::size_t k) {
  const SubQueryResult& r = chain.at(k);
  if (!r.costs) return std::nullopt;
  return r.costs();
}

std::int64_t leastOf(const CostCounts& c) { return c.begin()->first; }

// extTieGroup counted: the answers of least cost of a non-empty count.
CostCounts tiesOf(const CostCounts& c) { return CostCounts{*c.begin()}; }

// Every pairing of an answer of each side, by summed cost.
CostCounts pairedCosts(const CostCounts& left, const CostCounts& right) {
  CostCounts out;
  for (const auto& [x, n] : left)
    for (const auto& [y, m] : right) {
      BigCount t = n;
      t *= m;
      out[x + y] += t;
    }
  return out;
}

// foldAndAll counted.
std::optional<CostCounts> countAndAll(const MemberChain& chain) {
  std::optional<CostCounts> acc = memberCosts(chain, 0);
  if (!acc || acc->empty()) return acc;
  for (std::size_t k = 1; k < chain.size(); ++k) {
    const std::optional<CostCounts> a = memberCosts(chain, k);
    if (!a || a->empty()) return a;
    *acc = pairedCosts(*acc, *a);
  }
  return acc;
}

// foldAndBest counted: one answer, the sum of the members' least costs.
std::optional<CostCounts> countAndBest(const MemberChain& chain) {
  std::int64_t cost = 0;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const std::optional<CostCounts> a = memberCosts(chain, k);
    if (!a || a->empty()) return a;
    cost += leastOf(*a);
  }
  return CostCounts{{cost, BigCount(1)}};
}

// foldOrAll counted: the running tie group, or the product of the tie
// groups of members of equal least costs.
std::optional<CostCounts> countOrAll(const MemberChain& chain) {
  std::optional<CostCounts> acc = memberCosts(chain, 0);
  if (!acc) return acc;
  bool product = false;
  std::int64_t productCost = 0;
  BigCount pairings;  // of the product
  for (std::size_t k = 1; k < chain.size(); ++k) {
    const std::optional<CostCounts> a = memberCosts(chain, k);
    if (!a) return a;
    const bool accEmpty = !product && acc->empty();
    if (accEmpty) {
      if (!a->empty()) *acc = tiesOf(*a);
      continue;
    }
    const std::int64_t x = product ? productCost : leastOf(*acc);
    if (a->empty() || x < leastOf(*a)) {
      if (!product) *acc = tiesOf(*acc);
      continue;
    }
    const std::int64_t y = leastOf(*a);
    if (x > y) {
      product = false;
      *acc = tiesOf(*a);
      continue;
    }
    if (!product) pairings = acc->begin()->second;
    pairings *= a->begin()->second;
    product = true;
    productCost = x + y;
  }
  if (product) return CostCounts{{productCost, pairings}};
  return acc;
}

// foldOrBest counted: one answer, of the least cost of all members, or of
// the sum of the equal least costs.
std::optional<CostCounts> countOrBest(const MemberChain& chain) {
  bool any = false;
  std::int64_t cost = 0;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const std::optional<CostCounts> a = memberCosts(chain, k);
    if (!a) return a;
    if (a->empty()) continue;
    const std::int64_t y = leastOf(*a);
    if (!any || cost > y) {
      cost = y;
    } else if (cost == y) {
      cost += y;
    }
    any = true;
  }
  if (!any) return CostCounts{};
  return CostCounts{{cost, BigCount(1)}};
}

// foldList of compute_Extxor_all or compute_Extxor_best counted: the tie
// group (or first record) of the side with the lesser least cost, the
// left one on equal costs.
std::optional<CostCounts> countXor(const MemberChain& chain, bool all) {
  std::optional<CostCounts> acc = memberCosts(chain, 0);
  if (!acc) return acc;
  for (std::size_t k = 1; k < chain.size(); ++k) {
    const std::optional<CostCounts> a = memberCosts(chain, k);
    if (!a) return a;
    if (acc->empty() && a->empty()) continue;
    const bool left = a->empty() || (!acc->empty() && leastOf(*acc) <= leastOf(*a));
    *acc = tiesOf(left ? *acc : *a);
    if (!all) acc->begin()->second = BigCount(1);
  }
  return acc;
}

std::optional<CostCounts> countFold(FoldKind kind, const MemberChain& chain) {
  switch (kind) {
    case FoldKind::andAll:
      return countAndAll(chain);
    case FoldKind::andBest:
      return countAndBest(chain);
    case FoldKind::orAll:
      return countOrAll(chain);
    case FoldKind::orBest:
      return countOrBest(chain);
    case FoldKind::xorAll:
      return countXor(chain, true);
    case FoldKind::xorBest:
      break;
  }
  return countXor(chain, false);
}

// The fold shared by manageANDSons and manageOrSons.
SubQueryResult foldMembers(FoldKind kind, const MemberEvaluator& evaluator, const SubQueryResult& accumulated,
                           const std::vector<Tree>& members) {
  auto chain = std::make_shared<const MemberChain>(evaluator, accumulated, members);
  SubQueryResult acc;
  acc.rootAnswers = lazy<RootAnswers>([chain, kind] {
    switch (kind) {
      case FoldKind::andAll:
        return foldAndAll(chain);
      case FoldKind::andBest:
        return foldAndBest(*chain);
      case FoldKind::orAll:
        return foldOrAll(chain);
      case FoldKind::orBest:
        return foldOrBest(*chain);
      case FoldKind::xorAll:
        return foldList(*chain, &compute_Extxor_all);
      case FoldKind::xorBest:
        break;
    }
    return foldList(*chain, &compute_Extxor_best);
  });
  acc.answers = lazy<AnswerList>([root = acc.rootAnswers] {
    const RootAnswers& r = root->get();
    return r.pairings ? pairingRecords(*r.pairings) : r.list;
  });
  acc.variables = lazy<VarList>([chain] {
    VarList v;
    for (std::size_t k = 0; k < chain->size(); ++k) {
      const VarList& w = chain->at(k).getVariables();
      v.insert(v.end(), w.begin(), w.end());
    }
    return v;
  });
  acc.lastId = lazy<int>([chain] { return chain->at(chain->size() - 1).getLastId(); });
  acc.costs = [chain, kind] { return countFold(kind, *chain); };
  return acc;
}

[[noreturn]] void unhandled(const char* where) { throw FatalError::unhandled(where); }

const Tree& emptyResult() {
  static const Tree t = xml::elTree("Empty Result");
  return t;
}

}  // namespace

// ---- Sub-queries -------------------------------------------------------

SubQueryResult evalSimpleQuery(SearchMode searchMode, SearchType searchType,
                               const index::IndexEL& elementIndex,
                               const index::IndexTX& textIndex, const index::Mapping& mapping,
                               const std::shared_ptr<const Lazy<xml::Tree>>& /*dataTree*/,
                               int firstId, const xml::Tree& pattern) {
  // The row of the search mode: numbering, leaf deletion cost, evaluator
  // mode, search type; the extended row also passes its SumDelCost and marks.
  bool extended = false;
  int leafDelCost = index::delcost;
  SearchMode evalMode = searchMode;
  SearchType evalType = SearchType::Exact;
  if (searchMode == SearchMode::AllEx) {
    leafDelCost = infinito;
    evalMode = SearchMode::All;
  } else if (searchMode == SearchMode::BestEx) {
    leafDelCost = infinito;
    evalMode = SearchMode::Best;
  } else if (searchMode == SearchMode::Neg) {
    evalMode = SearchMode::All;
  } else {
    extended = true;
    evalMode = searchMode;
    evalType = searchType;
  }

  // The extended numbering keeps its pattern as flat arrays: the evaluator
  // reads nothing else, and a tree of millions of nodes costs seconds.
  using Numbering = std::variant<ExtendedQuery, FlatExtendedQuery>;
  auto numbering = std::make_shared<const Lazy<Numbering>>([extended, pattern, firstId]() -> Numbering {
    if (extended) return extendQueryFlat(pattern, firstId);
    return plainNumbering(pattern, firstId);
  });

  SubQueryResult r;
  r.answers = lazy<AnswerList>([=] {
    const SearchTypes noMarks;
    const Numbering& n = numbering->get();
    if (const auto* q = std::get_if<FlatExtendedQuery>(&n))
      return evaluateQuery(q->pattern, AnswerList{}, std::to_string(firstId), elementIndex, textIndex, mapping,
                           leafDelCost, extended ? q->searchTypes : noMarks, evalMode, evalType);
    const auto& q = std::get<ExtendedQuery>(n);
    return evaluateQuery(q.tree, q.mapping, q.sumDelCost, AnswerList{}, std::to_string(firstId),
                         elementIndex, textIndex, mapping, leafDelCost,
                         extended ? q.searchTypes : noMarks, evalMode, evalType);
  });
  r.counted = [=](int threshold) {
    const SearchTypes noMarks;
    const Numbering& n = numbering->get();
    if (const auto* q = std::get_if<FlatExtendedQuery>(&n))
      return countQuery(q->pattern, AnswerList{}, std::to_string(firstId), elementIndex, textIndex, mapping,
                        leafDelCost, extended ? q->searchTypes : noMarks, evalMode, evalType, threshold);
    const auto& q = std::get<ExtendedQuery>(n);
    return countQuery(q.tree, q.mapping, q.sumDelCost, AnswerList{}, std::to_string(firstId), elementIndex,
                      textIndex, mapping, leafDelCost, extended ? q.searchTypes : noMarks, evalMode, evalType,
                      threshold);
  };
  r.costs = [numbering, counted = r.counted]() -> std::optional<CostCounts> {
    const Numbering& n = numbering->get();
    // The bindings of variables can take answers away: those are listed.
    if (!std::visit([](const auto& q) { return q.variables.empty(); }, n)) return std::nullopt;
    return counted(-1).byCost;
  };
  r.variables = lazy<VarList>([numbering] {
    return std::visit([](const auto& q) { return q.variables; }, numbering->get());
  });
  r.lastId = lazy<int>([numbering] {
    return std::visit([](const auto& q) { return q.lastId; }, numbering->get());
  });
  return r;
}

SubQueryResult manageExtQuery(SearchMode searchMode, SearchType searchType,
                              const index::IndexEL& elementIndex,
                              const index::IndexTX& textIndex, const index::Mapping& mapping,
                              int firstId, const xml::Tree& pattern) {
  if (const auto* el = std::get_if<ELNode>(&pattern.label())) {
    const bool splits = el->attributes.empty() && !pattern.children().empty();
    const bool isAnd = el->name == "and";
    const bool isOr = !isAnd && el->name == "or";
    const bool isXor = !isAnd && !isOr && el->name == "xor";
    if (splits && (isAnd || isOr || isXor)) {
      MemberEvaluator evaluator = [=](int id, const Tree& member) {
        return manageExtQuery(searchMode, searchType, elementIndex, textIndex, mapping, id, member);
      };
      const auto& kids = pattern.children();
      const Tree first = kids.front();
      auto firstResult = std::make_shared<const Lazy<SubQueryResult>>(
          [evaluator, firstId, first] { return evaluator(firstId, first); });
      // The first member is itself evaluated on demand.
      SubQueryResult acc;
      acc.answers = lazy<AnswerList>([firstResult] { return firstResult->get().getAnswers(); });
      acc.variables = lazy<VarList>([firstResult] { return firstResult->get().getVariables(); });
      acc.lastId = lazy<int>([firstResult] { return firstResult->get().getLastId(); });
      acc.costs = [firstResult]() -> std::optional<CostCounts> {
        const SubQueryResult& r = firstResult->get();
        if (!r.costs) return std::nullopt;
        return r.costs();
      };
      const std::vector<Tree> rest(kids.begin() + 1, kids.end());
      if (isAnd) return manageANDSons(searchMode, evaluator, acc, rest);
      return manageOrSons(isOr ? "or" : "xor", searchMode, evaluator, acc, rest);
    }
    return evalSimpleQuery(searchMode, searchType, elementIndex, textIndex, mapping, nullptr,
                           firstId, pattern);
  }
  if (std::holds_alternative<TXNode>(pattern.label()) && pattern.children().empty())
    return evalSimpleQuery(searchMode, searchType, elementIndex, textIndex, mapping, nullptr,
                           firstId, pattern);
  unhandled("./ExternalQuery:(60,0)-(75,77)|function manageExtQuery");
}

SubQueryResult manageANDSons(SearchMode searchMode, const MemberEvaluator& evaluator,
                             const SubQueryResult& accumulated,
                             const std::vector<xml::Tree>& members) {
  if (members.empty()) return accumulated;
  return foldMembers(keepsAllAnswers(searchMode) ? FoldKind::andAll : FoldKind::andBest, evaluator, accumulated,
                     members);
}

SubQueryResult manageOrSons(const std::string& op, SearchMode searchMode,
                            const MemberEvaluator& evaluator, const SubQueryResult& accumulated,
                            const std::vector<xml::Tree>& members) {
  if (members.empty()) return accumulated;
  const bool all = keepsAllAnswers(searchMode);
  if (op == "or") return foldMembers(all ? FoldKind::orAll : FoldKind::orBest, evaluator, accumulated, members);
  if (op == "xor") return foldMembers(all ? FoldKind::xorAll : FoldKind::xorBest, evaluator, accumulated, members);
  unhandled("./ExternalQuery:(95,0)-(105,62)|function manageOrSons");
}

// ---- Variables and conditions ------------------------------------------

namespace {
// Whether adjustRoot marks the record's root; fails as adjustRoot does.
bool takesRootMark(const NodePos& record) {
  const xml::XMLNode& root = record.node.label();
  if (const auto* el = std::get_if<ELNode>(&root); el && el->attributes.empty()) return isCombinedAnswer(record.node);
  if (std::holds_alternative<TXNode>(root) && record.node.children().empty()) return false;
  unhandled("./ExternalQuery:(130,0)-(134,58)|function adjustRoot");
}

// The answers with their roots adjusted. Most lists have no root to mark and
// are used as they stand; otherwise the adjusted list is made in `changed`.
const AnswerList& adjustedAnswers(const AnswerList& answers, AnswerList& changed) {
  std::size_t i = 0;
  while (i < answers.size() && !takesRootMark(answers[i])) ++i;
  if (i == answers.size()) return answers;
  changed.reserve(answers.size());
  changed.assign(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(i));
  for (; i < answers.size(); ++i) changed.push_back(adjustRoot(answers[i]));
  return changed;
}

// The same, once the filter flag is known good.
const AnswerList& adjustedAnswers(const AnswerList& answers, int filterFlag, AnswerList& changed) {
  if (filterFlag != 0 && filterFlag != 1)
    unhandled("./ExternalQuery:(110,0)-(118,80)|function mangeVarsAndConds");
  return adjustedAnswers(answers, changed);
}
}  // namespace

AnswerList mangeVarsAndConds(const std::shared_ptr<const Lazy<xml::Tree>>& dataTree,
                             const ConditionSet& conditions, const AnswerList& answers,
                             const VarList& variables, int filterFlag) {
  AnswerList changed;
  const AnswerList& adjusted = adjustedAnswers(answers, filterFlag, changed);

  if (filterFlag == 1) {
    // With no answer neither the document nor the conditions are looked at.
    if (adjusted.empty()) return {};
    return manageVariables(adjusted, variables, dataTree->get(), conditions, positivePolarity);
  }
  const Tree& document = dataTree->get();
  const AnswerList remaining =
      manageVariables(adjusted, variables, document, conditions, negativePolarity);
  const Tree& left = remaining.empty() ? document : remaining.front().node;
  NodePos record;
  record.node = adjust_attributes(buildNewEmbedd({}, left).first);
  return {std::move(record)};
}

AnswerList mangeVarsAndConds(const Lazy<index::DocumentNodes>& document, const ConditionSet& conditions,
                             const AnswerList& answers, const VarList& variables, int filterFlag) {
  AnswerList changed;
  const AnswerList& adjusted = adjustedAnswers(answers, filterFlag, changed);

  if (filterFlag == 1) {
    if (adjusted.empty()) return {};
    return manageVariables(adjusted, variables, document.get(), conditions, positivePolarity);
  }
  NodePos record;
  record.node = remainingDocument(adjusted, variables, document.get(), conditions);
  return {std::move(record)};
}

// ---- Answers and the result tree ---------------------------------------

bool isCombinedAnswer(const xml::Tree& tree) {
  const auto* el = std::get_if<ELNode>(&tree.label());
  return el && (el->name == "and" || el->name == "or" || el->name == "xor");
}

NodePos adjustRoot(const NodePos& record) {
  if (!takesRootMark(record)) return record;
  NodePos r = record;
  r.node = setLabel(record.node, "1^0");
  return r;
}

std::vector<xml::Tree> exctractTree(int code, const AnswerList& answers) {
  std::vector<Tree> out;
  SharedAttributeRestorer restorer;
  for (const NodePos& a : answers) {
    if (code == 1) {
      out.push_back(xml::elTree("Query Rank", {}, {{"rank", std::to_string(a.cost)}}));
      out.push_back(restorer.restore(a.node));
    } else if (code == 0) {
      out.push_back(restorer.restore(a.node));
    } else if (code == 2) {
      if (a.cost == 0) out.push_back(restorer.restore(a.node));
    } else {
      unhandled("./ExternalQuery:(140,0)-(146,60)|function exctractTree");
    }
  }
  return out;
}

std::uint64_t countAux(const AnswerList& answers, int threshold, std::uint64_t start) {
  for (const NodePos& a : answers)
    if (a.cost <= threshold) ++start;
  return start;
}

xml::Tree countEmbedding(const AnswerList& records, int countThreshold) {
  if (records.empty()) return emptyResult();
  const std::uint64_t n = countThreshold >= 0 ? countAux(records, countThreshold, 0)
                                              : static_cast<std::uint64_t>(records.size());
  return xml::elTree("0000", {}, {{"Embedding Num", std::to_string(n)}});
}

xml::Tree buildUniqueTree(const AnswerList& records, int code) {
  if (records.empty()) return emptyResult();
  std::vector<Tree> items = exctractTree(code, records);
  if (code == 2 && items.empty()) return emptyResult();
  return xml::elTree("0000", std::move(items));
}

xml::Tree buildQueryResult(const AnswerList& records, SearchMode searchMode,
                           int filterFlag, int nestingLevel, int countThreshold) {
  if (records.empty()) return emptyResult();
  if (countThreshold >= 0 || countThreshold == -2) return countEmbedding(records, countThreshold);
  if (filterFlag == 1 && isExactMode(searchMode))
    return buildUniqueTree(records, 2);
  if (filterFlag == 1) return buildUniqueTree(records, nestingLevel);
  if (filterFlag == 0) {
    if (records.size() != 1) unhandled("./ExternalQuery:(160,0)-(170,44)|function buildQueryResult");
    return xml::elTree("0000", {records.front().node});
  }
  unhandled("./ExternalQuery:(160,0)-(170,44)|function buildQueryResult");
}

// ---- The entry ------------------------------------------------------------

namespace {

// The rest of a run whose pattern answers are pairings (never none): each
// pairing is formed when it is needed and dropped after, so that the run
// holds the members' answers and the document, never every pairing.
QueryOutcome runPairings(const std::shared_ptr<const RootPairings>& pairings, const SubQueryResult& sub,
                         const index::ParsedText& doc, const ConditionSet& conditions, int flag,
                         SearchMode mode, int nestingLevel, int countThreshold, bool unbuilt) {
  const VarList& variables = sub.getVariables();
  if (flag == 0) {
    const AnswerSource adjusted = [&](const std::function<void(const NodePos&)>& visit) {
      pairings->forEach([&](const NodePos& p) { visit(adjustRoot(p)); });
    };
    const index::DocumentNodes& document = doc.documentNodes->get();
    // Without variables, conditions take nothing away.
    const bool none = variables.empty() && !AnswerStep(variables, document, conditions).decidesAlone();
    const RemainingDocument::Removal remove = [&](RemovalMarks& marks) {
      takePairings(*pairings, variables, conditions, document, marks,
                   [&](const NodePos& a) { return takeAway(marks, document, variables, conditions, a); });
    };
    auto remaining = none ? std::make_shared<const RemainingDocument>(adjusted, variables, document, conditions)
                          : std::make_shared<const RemainingDocument>(remove, document);
    if (unbuilt && remaining->whole()) {
      remaining->check();
      return {Tree(), std::move(remaining)};
    }
    NodePos record;
    record.node = remaining->build();
    return {buildQueryResult({std::move(record)}, mode, flag, nestingLevel, countThreshold), nullptr};
  }
  const index::DocumentNodes& document = doc.documentNodes->get();
  const bool counting = countThreshold >= 0 || countThreshold == -2;
  if (counting) {
    // Counted as products of the factors' sizes and costs, never pairing by pairing.
    const std::optional<BigCount> n = PairedAnswers(pairings, variables, document, conditions, 0).count(countThreshold);
    if (!n) return {emptyResult(), nullptr};
    return {xml::elTree("0000", {}, {{"Embedding Num", n->decimal()}}), nullptr};
  }
  const int code = isExactMode(mode) ? 2 : nestingLevel;
  if (!unbuilt || code < 0 || code > 2) {
    AnswerList results;
    PairedAnswers(pairings, variables, document, conditions, 0).forEach([&](const NodePos& r) { results.push_back(r); });
    return {buildQueryResult(results, mode, flag, nestingLevel, countThreshold), nullptr};
  }
  auto paired = std::make_shared<const PairedAnswers>(pairings, variables, document, conditions, code);
  // The number of result items decides the form; where conditions are
  // evaluated this pass is also where they fail, before anything is written.
  const std::uint64_t perRecord = code == 1 ? 2 : 1;
  std::uint64_t items = 0;
  if (const std::optional<BigCount> n = paired->count(code == 2 ? 0 : -1); n && !n->isZero())
    items = *n == BigCount(1) ? perRecord : 2;
  if (items > 1) return {Tree(), nullptr, nullptr, code, std::move(paired)};
  AnswerList kept;
  if (items == 1) paired->forEach([&](const NodePos& r) { kept.push_back(r); });
  if (kept.empty()) return {emptyResult(), nullptr};
  return {buildUniqueTree(kept, code), nullptr};
}

// The run; `index` gives the document index when the run first needs it.
template <class MakeIndex>
QueryOutcome runExternalQuery(const std::string& searchMode, const std::string& searchType,
                              const MakeIndex& makeIndex, const ConditionSet& conditions,
                              const std::string& filterType, int nestingLevel,
                              const xml::Tree& pattern, int countThreshold, bool unbuilt) {
  const int flag = filterTypeOf(filterType) == FilterType::Positive ? 1 : 0;

  const bool counting = countThreshold >= 0 || countThreshold == -2;
  if (flag == 0 && counting) {
    // One record of cost 0 whose tree is never read: the document is not
    // parsed and the pattern not evaluated.
    return {buildQueryResult({NodePos{}}, SearchMode::Neg, 0, nestingLevel, countThreshold), nullptr};
  }

  const index::ParsedText doc = makeIndex();
  // A negative filter's search ignores the mode and type it is given.
  const SearchMode mode = flag == 1 ? searchModeOf(searchMode) : SearchMode::Neg;
  const SearchType type = flag == 1 ? searchTypeOf(searchType) : SearchType::Exact;
  const SubQueryResult sub =
      manageExtQuery(mode, type, doc.elementIndex, doc.textIndex, doc.mapping, 2, pattern);
  if (counting && flag == 1 && sub.rootAnswers && sub.costs && conditions == ConditionSet{}) {
    // The members are counted, not listed, as far as no variable is met;
    // where one is, the answers are listed from the start (those counted
    // so far fail nowhere when listed).
    if (const std::optional<CostCounts> c = sub.costs()) {
      if (c->empty()) return {emptyResult(), nullptr};
      // Both listing paths read the document once the answers are known.
      (void)doc.documentNodes->get();
      BigCount n;
      for (const auto& [cost, m] : *c)
        if (countThreshold < 0 || cost <= countThreshold) n += m;
      return {xml::elTree("0000", {}, {{"Embedding Num", n.decimal()}}), nullptr};
    }
  }
  if (sub.rootAnswers) {
    const RootAnswers& root = sub.rootAnswers->get();
    if (root.pairings)
      return runPairings(root.pairings, sub, doc, conditions, flag, mode, nestingLevel, countThreshold, unbuilt);
  }
  if (counting && flag == 1 && sub.counted && !sub.rootAnswers) {
    // Numbering the pattern is the first step of evaluating it, so its
    // variables can be read before the answers without moving a failure.
    // Without variables and conditions every answer is kept as it is, and
    // the answers are counted, not listed.
    const ConditionSet none;
    if (sub.getVariables().empty() && conditions == none) {
      const AnswerCount n = sub.counted(countThreshold);
      if (!n.any) return {emptyResult(), nullptr};
      // The listing path reads the document here, and fails where it does.
      (void)doc.documentNodes->get();
      return {xml::elTree("0000", {}, {{"Embedding Num", n.count.decimal()}}), nullptr};
    }
  }
  const AnswerList& answers = sub.getAnswers();
  // The variables are read only when there are answers.
  const VarList noVariables;
  const VarList& variables = answers.empty() ? noVariables : sub.getVariables();
  // The document is read by preorder number from the index's own arrays:
  // no numbered data tree is built.
  if (flag == 0 && unbuilt) {
    AnswerList changed;
    const AnswerList& adjusted = adjustedAnswers(answers, changed);
    auto remaining = std::make_shared<const RemainingDocument>(adjusted, variables, doc.documentNodes->get(), conditions);
    if (remaining->whole()) {
      remaining->check();
      return {Tree(), std::move(remaining)};
    }
    NodePos record;
    record.node = remaining->build();
    return {buildQueryResult({std::move(record)}, mode, flag, nestingLevel, countThreshold), nullptr};
  }
  AnswerList results = mangeVarsAndConds(*doc.documentNodes, conditions, answers, variables, flag);
  if (unbuilt && flag == 1 && !counting && !results.empty()) {
    // The list buildUniqueTree would make, left as records.
    const int code = isExactMode(mode) ? 2 : nestingLevel;
    std::size_t items = 0;
    if (code == 1) items = 2 * results.size();
    if (code == 0) items = results.size();
    if (code == 2)
      for (const NodePos& a : results) items += a.cost == 0 ? 1 : 0;
    if (items > 1) return {Tree(), nullptr, std::make_shared<const AnswerList>(std::move(results)), code};
  }
  return {buildQueryResult(results, mode, flag, nestingLevel, countThreshold), nullptr};
}

}  // namespace

xml::Tree evalExternalQuery(const std::string& searchMode, const std::string& searchType,
                            const std::string& documentText, const ConditionSet& conditions,
                            const std::string& filterType, int nestingLevel,
                            const xml::Tree& pattern, int countThreshold) {
  return runExternalQuery(searchMode, searchType, [&] { return index::parseTextNow(documentText); },
                          conditions, filterType, nestingLevel, pattern, countThreshold, false)
      .tree;
}

xml::Tree evalExternalQuery(const std::string& searchMode, const std::string& searchType,
                            std::string&& documentText, const ConditionSet& conditions,
                            const std::string& filterType, int nestingLevel,
                            const xml::Tree& pattern, int countThreshold) {
  return runExternalQuery(searchMode, searchType,
                          [&] { return index::parseTextNow(std::move(documentText)); }, conditions,
                          filterType, nestingLevel, pattern, countThreshold, false)
      .tree;
}

QueryOutcome evalExternalQueryOutcome(const std::string& searchMode, const std::string& searchType,
                                      std::string&& documentText, const ConditionSet& conditions,
                                      const std::string& filterType, int nestingLevel,
                                      const xml::Tree& pattern, int countThreshold) {
  return runExternalQuery(searchMode, searchType,
                          [&] { return index::parseTextNow(std::move(documentText)); }, conditions,
                          filterType, nestingLevel, pattern, countThreshold, true);
}

}  // namespace vorn::query
