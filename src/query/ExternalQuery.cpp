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

#include <utility>

#include "platform/FatalError.hpp"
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

bool isAllMode(const std::string& mode) {
  return mode == "all" || mode == "allEx" || mode == "neg";
}

// A numbering without deletion alternatives, in the shape of an extended one
// (its SumDelCost is empty).
ExtendedQuery plainNumbering(const Tree& pattern, int firstId) {
  VisitedQuery v = visitQuery(pattern, firstId);
  return ExtendedQuery{std::move(v.tree), std::move(v.mapping), {},
                       std::move(v.variables), std::move(v.searchTypes), v.lastId};
}

using Combinator = AnswerList (*)(const AnswerList&, const AnswerList&);

// The fold shared by manageANDSons and manageOrSons.
SubQueryResult foldMembers(Combinator combine, bool readsFirstOnly,
                           const MemberEvaluator& evaluator, const SubQueryResult& accumulated,
                           const std::vector<Tree>& members) {
  SubQueryResult acc = accumulated;
  for (const Tree& member : members) {
    const SubQueryResult prev = acc;
    // The member is evaluated (or numbered) only when one of its parts is read.
    auto next = std::make_shared<const Lazy<SubQueryResult>>(
        [evaluator, prev, member] { return evaluator(prev.getLastId() + 1, member); });
    acc.answers = lazy<AnswerList>([combine, readsFirstOnly, prev, next] {
      const AnswerList& a = prev.getAnswers();
      if (readsFirstOnly && a.empty()) return AnswerList{};
      return combine(a, next->get().getAnswers());
    });
    acc.variables = lazy<VarList>([prev, next] {
      VarList v = prev.getVariables();
      const VarList& w = next->get().getVariables();
      v.insert(v.end(), w.begin(), w.end());
      return v;
    });
    acc.lastId = lazy<int>([next] { return next->get().getLastId(); });
  }
  return acc;
}

[[noreturn]] void unhandled(const char* where) { throw FatalError::unhandled(where); }

const Tree& emptyResult() {
  static const Tree t = xml::elTree("Empty Result");
  return t;
}

}  // namespace

// ---- Sub-queries -------------------------------------------------------

SubQueryResult evalSimpleQuery(const std::string& searchMode, const std::string& searchType,
                               const index::IndexEL& elementIndex,
                               const index::IndexTX& textIndex, const index::Mapping& mapping,
                               const std::shared_ptr<const Lazy<xml::Tree>>& /*dataTree*/,
                               int firstId, const xml::Tree& pattern) {
  // The row of the search mode: numbering, leaf deletion cost, evaluator
  // mode, search type; the extended row also passes its SumDelCost and marks.
  bool extended = false;
  int leafDelCost = index::delcost;
  std::string evalMode;
  std::string evalType = "E";
  if (searchMode == "allEx") {
    leafDelCost = infinito;
    evalMode = "all";
  } else if (searchMode == "bestEx") {
    leafDelCost = infinito;
    evalMode = "best";
  } else if (searchMode == "neg") {
    evalMode = "all";
  } else {
    extended = true;
    evalMode = searchMode;
    evalType = searchType;
  }

  auto numbering = std::make_shared<const Lazy<ExtendedQuery>>([extended, pattern, firstId] {
    return extended ? extendQuery(pattern, firstId) : plainNumbering(pattern, firstId);
  });

  SubQueryResult r;
  r.answers = lazy<AnswerList>([=] {
    const ExtendedQuery& q = numbering->get();
    const SearchTypes noMarks;
    return evaluateQuery(q.tree, q.mapping, q.sumDelCost, AnswerList{}, std::to_string(firstId),
                         elementIndex, textIndex, mapping, leafDelCost,
                         extended ? q.searchTypes : noMarks, evalMode, evalType);
  });
  r.variables = lazy<VarList>([numbering] { return numbering->get().variables; });
  r.lastId = lazy<int>([numbering] { return numbering->get().lastId; });
  return r;
}

SubQueryResult manageExtQuery(const std::string& searchMode, const std::string& searchType,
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

SubQueryResult manageANDSons(const std::string& searchMode, const MemberEvaluator& evaluator,
                             const SubQueryResult& accumulated,
                             const std::vector<xml::Tree>& members) {
  if (members.empty()) return accumulated;
  const Combinator c = isAllMode(searchMode) ? &compute_ExtSum_all : &compute_ExtSum_best;
  return foldMembers(c, true, evaluator, accumulated, members);
}

SubQueryResult manageOrSons(const std::string& op, const std::string& searchMode,
                            const MemberEvaluator& evaluator, const SubQueryResult& accumulated,
                            const std::vector<xml::Tree>& members) {
  if (members.empty()) return accumulated;
  const bool all = isAllMode(searchMode);
  Combinator c = nullptr;
  if (op == "or")
    c = all ? &compute_ExtMin_all : &compute_ExtMin_best;
  else if (op == "xor")
    c = all ? &compute_Extxor_all : &compute_Extxor_best;
  else
    unhandled("./ExternalQuery:(95,0)-(105,62)|function manageOrSons");
  return foldMembers(c, false, evaluator, accumulated, members);
}

// ---- Variables and conditions ------------------------------------------

namespace {
// The answers with their roots adjusted, once the filter flag is known good.
AnswerList adjustedAnswers(const AnswerList& answers, int filterFlag) {
  if (filterFlag != 0 && filterFlag != 1)
    unhandled("./ExternalQuery:(110,0)-(118,80)|function mangeVarsAndConds");
  AnswerList adjusted;
  adjusted.reserve(answers.size());
  for (const NodePos& a : answers) adjusted.push_back(adjustRoot(a));
  return adjusted;
}
}  // namespace

AnswerList mangeVarsAndConds(const std::shared_ptr<const Lazy<xml::Tree>>& dataTree,
                             const ConditionSet& conditions, const AnswerList& answers,
                             const VarList& variables, int filterFlag) {
  const AnswerList adjusted = adjustedAnswers(answers, filterFlag);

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
  const AnswerList adjusted = adjustedAnswers(answers, filterFlag);

  if (filterFlag == 1) {
    if (adjusted.empty()) return {};
    return manageVariables(adjusted, variables, document.get(), conditions, positivePolarity);
  }
  NodePos record;
  record.node = remainingDocument(adjusted, variables, document.get(), conditions);
  return {std::move(record)};
}

// ---- Answers and the result tree ---------------------------------------

NodePos adjustRoot(const NodePos& record) {
  const xml::XMLNode& root = record.node.label();
  if (const auto* el = std::get_if<ELNode>(&root); el && el->attributes.empty()) {
    if (el->name != "and" && el->name != "or" && el->name != "xor") return record;
    NodePos r = record;
    r.node = setLabel(record.node, "1^0");
    return r;
  }
  if (std::holds_alternative<TXNode>(root) && record.node.children().empty()) return record;
  unhandled("./ExternalQuery:(130,0)-(134,58)|function adjustRoot");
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

xml::Tree buildQueryResult(const AnswerList& records, const std::string& searchMode,
                           int filterFlag, int nestingLevel, int countThreshold) {
  if (records.empty()) return emptyResult();
  if (countThreshold >= 0 || countThreshold == -2) return countEmbedding(records, countThreshold);
  if (filterFlag == 1 && (searchMode == "allEx" || searchMode == "bestEx"))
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

// The run; `index` gives the document index when the run first needs it.
template <class MakeIndex>
QueryOutcome runExternalQuery(const std::string& searchMode, const std::string& searchType,
                              const MakeIndex& makeIndex, const ConditionSet& conditions,
                              const std::string& filterType, int nestingLevel,
                              const xml::Tree& pattern, int countThreshold, bool unbuilt) {
  int flag = 0;
  if (filterType == "P")
    flag = 1;
  else if (filterType != "N")
    unhandled("./ExternalQuery:(20,0)-(37,62)|function evalExternalQuery");

  const bool counting = countThreshold >= 0 || countThreshold == -2;
  if (flag == 0 && counting) {
    // One record of cost 0 whose tree is never read: the document is not
    // parsed and the pattern not evaluated.
    return {buildQueryResult({NodePos{}}, "neg", 0, nestingLevel, countThreshold), nullptr};
  }

  const index::ParsedText doc = makeIndex();
  const std::string mode = flag == 1 ? searchMode : "neg";
  const std::string type = flag == 1 ? searchType : "E";
  const SubQueryResult sub =
      manageExtQuery(mode, type, doc.elementIndex, doc.textIndex, doc.mapping, 2, pattern);
  const AnswerList& answers = sub.getAnswers();
  // The variables are read only when there are answers.
  const VarList noVariables;
  const VarList& variables = answers.empty() ? noVariables : sub.getVariables();
  // The document is read by preorder number from the index's own arrays:
  // no numbered data tree is built.
  if (flag == 0 && unbuilt) {
    AnswerList adjusted;
    adjusted.reserve(answers.size());
    for (const NodePos& a : answers) adjusted.push_back(adjustRoot(a));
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
    const int code = mode == "allEx" || mode == "bestEx" ? 2 : nestingLevel;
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
