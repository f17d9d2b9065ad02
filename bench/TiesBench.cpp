// Roots in the all mode whose members tie at every answer: n members of
// three answers each give 3^n pairings. A count, a condition that rejects
// them all and a negative filter take time in the members, not in the
// pairings; a condition every member's variable passes tries every pairing,
// keeping one bit of each; a nested query reads the whole text of the
// pairings. Figures: bench/README.md.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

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

// "count 0": every pairing costs 0, 3^n of them.
std::string countQuery(int n) {
  return "\ncount 0 (filterAllBest and(" + members(n, "name()") + ")" + kThreeNames + " (P))";
}
// A condition on the first member that no answer passes.
std::string rejectedQuery(int n) {
  return "\nfilterAllBest and(" + members(n, "name(X)") + ")" + kThreeNames + " where &X match Z.*&";
}
// The same with "or".
std::string rejectedOrQuery(int n) {
  return "\nfilterAllBest or(" + members(n, "name(X)") + ")" + kThreeNames + " where &X match Z.*&";
}
// The negative filter: the pairings take the whole document away.
std::string negativeQuery(int n) {
  return "\nfilterAllBest and(" + members(n, "name()") + ")" + kThreeNames + " (N)";
}

// The same, a condition on the first member deciding which pairings are taken.
std::string negativeConditionQuery(int n) {
  return "\nfilterAllBest and(" + members(n, "name(X)") + ")" + kThreeNames + " where &X match a& (N)";
}

// Every member binds X and every pairing passes: each is tried.
std::string passingCountQuery(int n) {
  std::string m = "name(X)";
  for (int i = 1; i < n; ++i) m += ", name(X)";
  return "\ncount (filterAllBest and(" + m + ")" + kThreeNames + " where &X match .*& (P))";
}

// The console run of the query for n members; the result text is dropped.
void BM_Tied(benchmark::State& state, std::string (*query)(int)) {
  const std::string text = query(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ostringstream out;
    benchmark::DoNotOptimize(language::filterXML(text, out));
  }
}
BENCHMARK_CAPTURE(BM_Tied, Count, &countQuery)->Arg(13)->Arg(19)->Arg(41)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tied, Rejected, &rejectedQuery)->Arg(13)->Arg(14)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tied, RejectedOr, &rejectedOrQuery)->Arg(14)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tied, Negative, &negativeQuery)->Arg(13)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tied, NegativeCondition, &negativeConditionQuery)
    ->Arg(13)
    ->Arg(16)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond);

// The process's peak resident memory so far, in megabytes: run a row alone
// (--benchmark_filter) for the peak of that row.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_TiedPassing(benchmark::State& state) {
  std::string text = passingCountQuery(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ostringstream out;
    benchmark::DoNotOptimize(language::filterXML(text, out));
  }
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_TiedPassing)->Arg(11)->Arg(13)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two members over a wide document, 3,000 answers each: 9 million pairings,
// of which the condition on X passes none ("b") or those of one X ("a").
std::string wideParlists() {
  std::string doc = " in site(";
  for (int i = 0; i < 3000; ++i) doc += i ? ", parlist('a')" : "parlist('a')";
  return doc + ")";
}
void BM_WidePairings(benchmark::State& state, const char* filter, const char* pattern) {
  const std::string text = std::string("\nfilterAllBest and(parlist(X), parlist(Y))") + wideParlists() +
                           " where &X match " + pattern + "& (" + filter + ")";
  for (auto _ : state) {
    std::ostringstream out;
    benchmark::DoNotOptimize(language::filterXML(text, out));
  }
}
BENCHMARK_CAPTURE(BM_WidePairings, NegativeNonePass, "N", "b")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WidePairings, NegativeSomePass, "N", "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WidePairings, PositiveNonePass, "P", "b")->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_TiedNested)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
