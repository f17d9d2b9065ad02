// Match conditions over long and deep texts, as whole query runs (parse,
// read, index, evaluate, print) and as the whole-text test alone:
// ".*b" over every level of a chain of nested elements (the texts add up
// to the square of the depth), ".*" over one long name that passes, and
// star groups over a long name that fails. Figures in bench/README.md.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "language/Filter.hpp"
#include "platform/Text.hpp"
#include "regexp/Regexp.hpp"

namespace {

using namespace vorn;

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Writes the document once per shape and size; gives its path.
std::string document(const std::string& name, const std::string& content) {
  const std::filesystem::path p = std::filesystem::temp_directory_path() / ("vorn_bench_" + name + ".xml");
  if (!std::filesystem::exists(p) || std::filesystem::file_size(p) != content.size()) {
    std::ofstream out(p, std::ios::binary);
    out << content;
  }
  return p.string();
}

std::string deepChain(std::size_t depth) {
  return "<site>" + repeat("<parlist>a", depth) + repeat("</parlist>", depth) + "</site>";
}
std::string oneName(const std::string& text) { return "<site><person><name>" + text + "</name></person></site>"; }

void run(benchmark::State& state, const std::string& query) {
  for (auto _ : state) {
    std::optional<std::string> out = language::filterXML2(query);
    benchmark::DoNotOptimize(out);
  }
}

// count (filterAllExact parlist(X) ... where &X match .*b& (P)): every
// level's text ("a " once per level below it) fails.
void BM_QueryDeepChainDotStarB(benchmark::State& state) {
  const std::size_t depth = static_cast<std::size_t>(state.range(0));
  const std::string path = document("chain" + std::to_string(depth), deepChain(depth));
  run(state, "\ncount (filterAllExact parlist(X) in file '" + path + "' where &X match .*b& (P))");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * depth * (depth + 1)));  // characters tested
}
BENCHMARK(BM_QueryDeepChainDotStarB)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// count (filterAllBest person(name(X)) ... where &X match .*& (P)): one
// name of n "a"s, which passes.
void BM_QueryLongNameDotStar(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::string path = document("name_a" + std::to_string(n), oneName(std::string(n, 'a')));
  run(state, "\ncount (filterAllBest person(name(X)) in file '" + path + "' where &X match .*& (P))");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_QueryLongNameDotStar)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

const char* kStarGroups = "((ab)*(ab)*(ab)*)*((ab)*(ab)*(ab)*)*c";

// filterAllBest person(name(X)) ... where &X match (star groups)c& (P):
// one name of n "ab"s, which fails.
void BM_QueryLongNameStarGroups(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::string path = document("name_ab" + std::to_string(n), oneName(repeat("ab", n)));
  run(state, "\nfilterAllBest person(name(X)) in file '" + path + "' where &X match " + std::string(kStarGroups) +
                 "& (P)");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * n));
}
BENCHMARK(BM_QueryLongNameStarGroups)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

// The whole-text test alone, on the texts of the rows above.
void BM_WholeText(benchmark::State& state, const char* pattern, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(regexp::matchesWholeS(pattern, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_WholeText, DotStarB_20000, ".*b", repeat("a ", 10000))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeText, DotStar_1M, ".*", std::string(1000000, 'a') + " ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeText, StarGroups_1M, kStarGroups, repeat("ab", 500000) + " ")
    ->Unit(benchmark::kMillisecond);
// Counted repetition and a named sub-expression over a long text: the
// steps that the table cannot keep.
BENCHMARK_CAPTURE(BM_WholeText, NamedGroup_100k, " x@(a*)(b|a)*", std::string(100000, 'a'))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeText, Counted_100k, "(ab|a){2,5}.*b", repeat("ab", 50000) + "a")
    ->Unit(benchmark::kMillisecond);

}  // namespace
