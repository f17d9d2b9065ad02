// Expression conditions whose variables are bound to many trees: the whole
// run `count (filterAllExact site(people(A), people(B)) in file 'V' where
// &A + B < 0&, &A < B& (P))` over one list of n numbers, and the two
// conditions alone on the bindings it makes. The first condition leaves
// each variable n (n - 1) / 2 trees of at most n values, so the second has
// about n^4 / 4 combinations of trees but only n^2 of distinct values. Also
// the same over n distinct values with no repeat (every combination is
// evaluated), and over words. Figures: bench/README.md.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchFiles.hpp"
#include "language/Filter.hpp"
#include "query/Conditions.hpp"
#include "xml/XML.hpp"

namespace {

using namespace vorn;
namespace fs = std::filesystem;

// <site><people> with n <to> elements holding 0 .. n - 1 </people></site>,
// written once per process.
std::string listFile(int n) {
  return bench::writtenOnce("vorn_list_" + std::to_string(n) + ".xml", [n](std::ostream& o) {
    o << "<site><people>";
    for (int i = 0; i < n; ++i) o << "<to>" << i << "</to>";
    o << "</people></site>";
  });
}

void BM_TwoConditionsOverOneListRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string q = "\ncount (filterAllExact site(people(A), people(B)) in file '" + listFile(n) +
                        "' where &A + B < 0&, &A < B& (P))";
  for (auto _ : state) {
    std::ostringstream out;
    language::filterXML(q, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TwoConditionsOverOneListRun)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

std::vector<query::VarBinding> twoLists(int n, const std::string& prefix) {
  query::VarBinding a{"A", "3", {}};
  query::VarBinding b{"B", "4", {}};
  for (int i = 0; i < n; ++i) {
    a.trees.push_back(xml::txTree(prefix + std::to_string(i)));
    b.trees.push_back(xml::txTree(prefix + std::to_string(i)));
  }
  return {a, b};
}

query::ExprCondition condition(std::string text) {
  std::vector<std::string> names;
  for (auto it = text.rbegin(); it != text.rend(); ++it)
    if (*it >= 'A' && *it <= 'Z') names.emplace_back(1, *it);
  return {names, std::move(text)};
}

// The conditions of the run on their own ("A < B" then "A + B < 0").
void BM_TwoConditionsOverOneList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<query::VarBinding> bs = twoLists(n, "");
  const std::vector<query::ExprCondition> cs{condition("A < B"), condition("A + B < 0")};
  for (auto _ : state) benchmark::DoNotOptimize(query::verifyOtherCond(cs, bs));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TwoConditionsOverOneList)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The same over words, "x0" .. ("A < B" compares texts, "A = B ++ A" never
// holds).
void BM_TwoWordConditionsOverOneList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<query::VarBinding> bs = twoLists(n, "x");
  const std::vector<query::ExprCondition> cs{condition("A < B"), condition("A = B ++ A")};
  for (auto _ : state) benchmark::DoNotOptimize(query::verifyOtherCond(cs, bs));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TwoWordConditionsOverOneList)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// One condition over n distinct values per variable: nothing repeats, so
// every one of the n^2 combinations is evaluated.
void BM_OneConditionDistinctValues(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<query::VarBinding> bs = twoLists(n, "");
  const query::ExprCondition c = condition("A + B < 0");
  for (auto _ : state) benchmark::DoNotOptimize(query::verifyCondAux(c, bs));
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_OneConditionDistinctValues)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
