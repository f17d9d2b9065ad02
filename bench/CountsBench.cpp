// Counts of answers over wide documents and wide groups, through the
// console's path: a group's sons multiplying their answers, an approximate
// "|" group under a wide element, and a count over a million answers. The
// argument is the width; items/s counts it, so a flat figure across sizes
// means a cost linear in the width.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "BenchFiles.hpp"
#include "language/Filter.hpp"

namespace {

using namespace vorn;
namespace fs = std::filesystem;

// <site> over `width` empty <to/> elements, written once per process.
std::string toFile(int width) {
  return bench::writtenOnce("vorn_counts_" + std::to_string(width) + ".xml", [width](std::ostream& o) {
    o << "<site>";
    for (int n = 0; n < width; ++n) o << "<to/>";
    o << "</site>\n";
  });
}

void run(benchmark::State& state, const std::string& q, int items) {
  for (auto _ : state) {
    std::ostringstream out;
    language::filterXML(q, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}

// count (filterAllExact site(name(), ... width times) in site(name('a'), name('b'), name('c')) (P)):
// 3^width answers.
void BM_CountGroupMembers(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  std::string members;
  for (int k = 0; k < width; ++k) members += k == 0 ? "name()" : ", name()";
  run(state, "\ncount (filterAllExact site(" + members + ") in site(name('a'), name('b'), name('c')) (P))", width);
}
BENCHMARK(BM_CountGroupMembers)->Arg(12)->Arg(100)->Arg(900)->Unit(benchmark::kMillisecond);

// count (filterAllBest site(to() | item()) over a site of `width` to elements.
void BM_CountApproximateBar(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  run(state, "\ncount (filterAllBest site(to() | item()) in file '" + toFile(width) + "' (P))", width);
}
BENCHMARK(BM_CountApproximateBar)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same answers printed.
void BM_ListApproximateBar(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  run(state, "\nfilterAllBest site(to() | item()) in file '" + toFile(width) + "' (P)", width);
}
BENCHMARK(BM_ListApproximateBar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// count (filterAllBest site(to())): one answer per to element.
void BM_CountWideChild(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  run(state, "\ncount (filterAllBest site(to()) in file '" + toFile(width) + "' (P))", width);
}
BENCHMARK(BM_CountWideChild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Roots of members, counted from the members' answers counted by cost:
// count (filterAllBest and(site(to()), site(to()))): width^2 pairings.
void BM_CountRootAnd(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  run(state, "\ncount (filterAllBest and(site(to()), site(to())) in file '" + toFile(width) + "' (P))", width);
}
BENCHMARK(BM_CountRootAnd)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// count 0 (filterAllExact or(site(to()), name())).
void BM_CountRootOr(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  run(state, "\ncount 0 (filterAllExact or(site(to()), name()) in file '" + toFile(width) + "' (P))", width);
}
BENCHMARK(BM_CountRootOr)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// count (filterAllBest xor(site(to() | item()), to())).
void BM_CountRootXor(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  run(state, "\ncount (filterAllBest xor(site(to() | item()), to()) in file '" + toFile(width) + "' (P))", width);
}
BENCHMARK(BM_CountRootXor)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// count (filterAllExact and(name(), ... width times) in site(name('a'), name('b'), name('c')) (P)):
// 3^width pairings of members.
void BM_CountRootMembers(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  std::string members;
  for (int k = 0; k < width; ++k) members += k == 0 ? "name()" : ", name()";
  run(state, "\ncount (filterAllExact and(" + members + ") in site(name('a'), name('b'), name('c')) (P))", width);
}
BENCHMARK(BM_CountRootMembers)->Arg(12)->Arg(100)->Arg(900)->Unit(benchmark::kMillisecond);

}  // namespace
