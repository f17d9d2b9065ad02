// Roots in the all mode whose members tie at every answer: n members of
// three answers each give 3^n pairings. A count, a condition that rejects
// them all, a negative filter and a nested query that fails on their text
// take time in the members, not in the pairings. Figures: bench/README.md.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "language/Filter.hpp"
#include "platform/FatalError.hpp"

using namespace vorn;

namespace {

std::string members(int n, const std::string& first) {
  std::string m = first;
  for (int i = 1; i < n; ++i) m += ", name()";
  return m;
}

const std::string kThreeNames = " in site(name('a'), name('b'), name('c'))";

// The console run of a query text; the result text is dropped.
void runConsole(benchmark::State& state, const std::string& query) {
  for (auto _ : state) {
    std::ostringstream out;
    benchmark::DoNotOptimize(language::filterXML(query, out));
  }
}

// "count 0": every pairing costs 0, 3^n of them.
void BM_TiedCount(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  runConsole(state, "\ncount 0 (filterAllBest and(" + members(n, "name()") + ")" + kThreeNames + " (P))");
}
BENCHMARK(BM_TiedCount)->Arg(13)->Arg(19)->Arg(41)->Unit(benchmark::kMillisecond);

// A condition on the first member that no answer passes.
void BM_TiedRejected(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  runConsole(state, "\nfilterAllBest and(" + members(n, "name(X)") + ")" + kThreeNames + " where &X match Z.*&");
}
BENCHMARK(BM_TiedRejected)->Arg(13)->Arg(14)->Arg(30)->Unit(benchmark::kMillisecond);

// The same with "or".
void BM_TiedRejectedOr(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  runConsole(state, "\nfilterAllBest or(" + members(n, "name(X)") + ")" + kThreeNames + " where &X match Z.*&");
}
BENCHMARK(BM_TiedRejectedOr)->Arg(14)->Arg(30)->Unit(benchmark::kMillisecond);

// The negative filter: the pairings take the whole document away.
void BM_TiedNegative(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  runConsole(state, "\nfilterAllBest and(" + members(n, "name()") + ")" + kThreeNames + " (N)");
}
BENCHMARK(BM_TiedNegative)->Arg(13)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond);

// A query over the text of the pairings, which fails on the tag "and".
void BM_TiedNested(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string query = "\ncount (filterAllExact name() in (filterAllBest and(" + members(n, "name()") + ")" +
                            kThreeNames + " (P)) (P))";
  for (auto _ : state) {
    std::ostringstream out;
    try {
      language::filterXML(query, out);
      state.SkipWithError("the run did not fail");
    } catch (const FatalError& e) {
      benchmark::DoNotOptimize(e.report());
    }
  }
}
BENCHMARK(BM_TiedNested)->Arg(13)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
