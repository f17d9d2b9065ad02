// Inputs of a few kilobytes that once took seconds, minutes or gigabytes:
// a condition over four variables of fifty values each, long runs of
// nullable pieces in a pattern, "(.*a)" twenty times before a missing
// letter, long condition texts read for many answers, and named groups
// under a repetition; a pattern group of thousands of members, a chain of
// nested elements in the best mode (whose extension doubles at each level)
// and a document nested thousands deep. Figures and the before/after table:
// bench/README.md.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "index/MyParser.hpp"
#include "platform/FatalError.hpp"
#include "query/Conditions.hpp"
#include "query/Embedding.hpp"
#include "query/Exp.hpp"
#include "query/ExtendQuery.hpp"
#include "regexp/RegexpEngine.hpp"
#include "xml/XML.hpp"

using namespace vorn;

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One binding of fifty numbers per variable.
std::vector<query::VarBinding> fourBindings(int values) {
  std::vector<query::VarBinding> bs;
  const char* names[] = {"W", "X", "Y", "Z"};
  for (int v = 0; v < 4; ++v) {
    query::VarBinding b{names[v], std::to_string(v + 2), {}};
    for (int i = 0; i < values; ++i) b.trees.push_back(xml::txTree(std::to_string(100 * v + i)));
    bs.push_back(std::move(b));
  }
  return bs;
}

// every combination of four bound lists is evaluated; none survives.
void BM_FourVariables(benchmark::State& state) {
  const int values = static_cast<int>(state.range(0));
  const std::vector<query::VarBinding> bs = fourBindings(values);
  const query::ExprCondition cond{{"Z", "Y", "X", "W"}, "W + X + Y + Z < 0"};
  for (auto _ : state) benchmark::DoNotOptimize(query::verifyCondAux(cond, bs));
  state.SetItemsProcessed(state.iterations() * values * values * values * values);
}
BENCHMARK(BM_FourVariables)->Arg(10)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);

// compiling "a*" n times then "b" (refused as too large past the limit).
void BM_CompileNullableRun(benchmark::State& state) {
  const std::string pattern = repeat("a*", static_cast<int>(state.range(0))) + "b";
  for (auto _ : state) {
    auto c = regexp::compileRegexpS(pattern, {}, {}, {});
    try {
      benchmark::DoNotOptimize(c->nfa->get());
    } catch (const FatalError&) {
    }
  }
}
BENCHMARK(BM_CompileNullableRun)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

// searching with the largest such pattern still accepted.
void BM_SearchNullableRun(benchmark::State& state) {
  const std::string pattern = repeat("a*", 300) + "b";
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(regexp::searchS(pattern, {}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SearchNullableRun)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// "(.*a)" twenty times and "Z", over a run of "a"s.
void BM_GreedyGroups(benchmark::State& state) {
  const std::string pattern = repeat("(.*a)", 20) + "Z";
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(regexp::searchS(pattern, {}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GreedyGroups)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

std::string longCondition(std::size_t bytes) {
  std::string text = "X < 0";
  while (text.size() < bytes) text += " + 1";
  return text;
}

// lexing a condition text.
void BM_LexCondition(benchmark::State& state) {
  const std::string text = longCondition(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(query::exp::tokenList(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LexCondition)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// one condition of 10 KB applied to the bindings of 100 answers.
void BM_ConditionForManyAnswers(benchmark::State& state) {
  const query::ExprCondition cond{{"X"}, longCondition(10000)};
  const std::vector<query::VarBinding> bs{{"X", "2", {xml::txTree("3000"), xml::txTree("2000")}}};
  for (auto _ : state)
    for (int answer = 0; answer < 100; ++answer) benchmark::DoNotOptimize(query::verifyCondAux(cond, bs));
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ConditionForManyAnswers)->Unit(benchmark::kMillisecond);

// named groups under a repetition, no back reference, over "b"s.
void BM_NamedGroups(benchmark::State& state) {
  const std::string pattern = " s@(\\w+x| t@(\\w+.))+}";
  const std::string text(static_cast<std::size_t>(state.range(0)), 'b');
  for (auto _ : state) benchmark::DoNotOptimize(regexp::searchS(pattern, {}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NamedGroups)->Arg(60)->Arg(80)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Two groups of one name and a back reference to the second (found by
// fuzzing): the first group's text is started afresh before any read.
void BM_BackReferenceGroups(benchmark::State& state) {
  const std::string pattern = " x@([a-z]+) x@([a-z]+)\\d${x}";
  const std::string text(static_cast<std::size_t>(state.range(0)), 'c');
  for (auto _ : state) benchmark::DoNotOptimize(regexp::searchS(pattern, {}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BackReferenceGroups)->Arg(250)->Arg(500)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// ---- Patterns and documents ------------------------------------------------

const char* const kPeople =
    "<site><people>"
    "<person id=\"p0\"><name>Anna Rossi</name><city>Rome</city><age>34</age></person>"
    "<person id=\"p1\"><name>Kenji Sato</name><age>51</age></person>"
    "<persona id=\"p2\"><name>Luca Bianchi</name><city>Milan</city></persona>"
    "</people></site>";

// Extends the pattern (as the best and all modes of a run do: as flat
// arrays) and evaluates it.
std::size_t runExtended(const xml::Tree& pattern, const index::ParsedText& doc, const std::string& mode) {
  const query::FlatExtendedQuery q = query::extendQueryFlat(pattern, 2);
  return query::evaluateQuery(q.pattern, {}, "2", doc.elementIndex, doc.textIndex, doc.mapping, index::delcost,
                              q.searchTypes, query::searchModeOf(mode), query::searchTypeOf("E"))
      .size();
}

// person over a group of n "name" members, joined by "and" (",") or "or" ("|").
void wideGroup(benchmark::State& state, const char* op) {
  const int n = static_cast<int>(state.range(0));
  const index::ParsedText doc = index::parseText(kPeople);
  std::vector<xml::Tree> members(static_cast<std::size_t>(n), xml::elTree("name"));
  const xml::Tree pattern = xml::elTree("person", {xml::elTree(op, std::move(members))});
  for (auto _ : state) benchmark::DoNotOptimize(runExtended(pattern, doc, "best"));
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_WideAndGroup(benchmark::State& state) { wideGroup(state, "and"); }
void BM_WideOrGroup(benchmark::State& state) { wideGroup(state, "or"); }
BENCHMARK(BM_WideAndGroup)->Arg(1000)->Arg(5000)->Arg(22800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideOrGroup)->Arg(1000)->Arg(5000)->Arg(22800)->Unit(benchmark::kMillisecond);

// person(person(...person()...)) n deep in the all mode: the extended
// pattern has 3 * 2^(n-2) nodes.
void BM_NestedChainAllMode(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const index::ParsedText doc = index::parseText(kPeople);
  xml::Tree pattern = xml::elTree("person");
  for (int i = 1; i < n; ++i) pattern = xml::elTree("person", {pattern});
  for (auto _ : state) benchmark::DoNotOptimize(runExtended(pattern, doc, "all"));
  state.SetItemsProcessed(state.iterations() * 3 * (std::int64_t{1} << (n - 2)));
}
BENCHMARK(BM_NestedChainAllMode)->Arg(12)->Arg(14)->Arg(17)->Arg(21)->Unit(benchmark::kMillisecond);

// item(item()) in the best mode over a chain of d nested items (the index
// built once, outside the timing).
void BM_DeepChainJoin(benchmark::State& state) {
  const int d = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < d; ++i) text += "<item>";
  for (int i = 0; i < d; ++i) text += "</item>";
  const index::ParsedText doc = index::parseText(text);
  const xml::Tree pattern = xml::elTree("item", {xml::elTree("item")});
  (void)index::getRef(doc.elementIndex, "item", "E");
  for (auto _ : state) benchmark::DoNotOptimize(runExtended(pattern, doc, "best"));
  state.SetItemsProcessed(state.iterations() * d);
}
BENCHMARK(BM_DeepChainJoin)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
