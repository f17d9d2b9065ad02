// Whole query runs (parse, read, index, evaluate, print) whose work grows
// with a depth while the answer stays a few lines: answers nested in each
// other, each bound to all that lies below it; a chain of negative queries,
// each the document of the next; an inline document nested in the query
// text. The argument is the depth; items/s counts levels, so a flat figure
// across depths means a cost linear in the depth.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "language/Filter.hpp"

namespace {

using namespace vorn;
namespace fs = std::filesystem;

// `levels` nested parlist elements (a text "b" in each with `texts`), written
// once per process.
std::string deepFile(int levels, bool texts) {
  static std::map<std::pair<int, bool>, std::string> made;
  if (auto it = made.find({levels, texts}); it != made.end()) return it->second;
  const fs::path out =
      fs::temp_directory_path() / ("vorn_deep_" + std::to_string(levels) + (texts ? "_b" : "") + ".xml");
  std::ofstream o(out, std::ios::binary);
  o << "<site>";
  for (int i = 0; i < levels; ++i) o << (texts ? "<parlist>b" : "<parlist>");
  for (int i = 0; i < levels; ++i) o << "</parlist>";
  o << "</site>\n";
  return made[{levels, texts}] = out.string();
}

void runQuery(benchmark::State& state, const std::string& query) {
  for (auto _ : state) {
    std::ostringstream out;
    language::filterXML(query, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_NestedAnswers(benchmark::State& s) {
  runQuery(s, "\ncount (filterAllExact parlist(X) in file '" + deepFile(static_cast<int>(s.range(0)), false) +
                  "' (P))");
}

void BM_NestedAnswersMatched(benchmark::State& s) {
  runQuery(s, "\ncount (filterAllExact parlist(X) in file '" + deepFile(static_cast<int>(s.range(0)), true) +
                  "' where &X match b& (P))");
}

void BM_NestedNegativeSources(benchmark::State& s) {
  std::string q = "filterAllBest item() in site(regions(item(), item()), people(person(name()))) (N)";
  for (int64_t i = 1; i < s.range(0); ++i) q = "filterAllBest item() in (" + q + ") (N)";
  runQuery(s, "\n" + q);
}

void BM_NestedInlineDocument(benchmark::State& s) {
  const auto levels = static_cast<std::size_t>(s.range(0));
  std::string q = "\ncount (filterAllBest item() in ";
  for (std::size_t i = 0; i < levels; ++i) q += "to(";
  q += "item()" + std::string(levels, ')') + " (P))";
  runQuery(s, q);
}

BENCHMARK(BM_NestedAnswers)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedAnswersMatched)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedNegativeSources)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedInlineDocument)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
