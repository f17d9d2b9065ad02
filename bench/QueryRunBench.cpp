// Speed of the query parser on long queries and of whole query runs (parse,
// read, index, evaluate, print) over the XMark documents.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "language/Filter.hpp"
#include "language/FilterParser.hpp"

namespace {

using namespace vorn;

// A query with `n` conditions and a pattern group of `n` members.
std::string longQuery(int n) {
  // The group starts with one name() and the loop adds n more, so it has n + 1 members; for n = 2
  // the members are "item(name(), name(), name()" and the conditions "&X match a0&, &X match a1&".
  std::string members = "item(name()";
  std::string conds;
  for (int i = 0; i < n; ++i) {
    members += ", name()";
    conds += (i ? ", &X match a" : "&X match a") + std::to_string(i) + "&";
  }
  return "\nfilterAllBest " + members + ") in file 'auction.xml' where " + conds + " (P)";
}

// Times only the parser; bytes processed count the query's length per iteration.
void BM_FilterParser(benchmark::State& state) {
  const std::string q = longQuery(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    language::ParseResult r = language::filterParser(q);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(q.size()));
}
BENCHMARK(BM_FilterParser)->Arg(10)->Arg(1000)->Arg(10000);

// Changes the working directory of the whole process, so that the bare file name inside the query
// resolves; the change stays after the benchmark ends. Skips when the document is absent or the
// folder cannot be entered.
void runOn(benchmark::State& state, const std::string& file, const std::string& pattern) {
  const std::string dir = std::string(VORN_SHARED_DATA) + "/xmark";
  const std::filesystem::path path = std::filesystem::path(dir) / file;
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("XMark document absent");
    return;
  }
  if (chdir(dir.c_str()) != 0) {
    state.SkipWithError("cannot enter the XMark folder");
    return;
  }
  const std::string q = "\nfilterAllBest " + pattern + " in file '" + file + "' (P)";
  for (auto _ : state) {
    std::optional<std::string> text = language::filterXML2(q);
    benchmark::DoNotOptimize(text);
  }
  // The file size is read once, after the loop, and counted once per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_RunItemName_0_001(benchmark::State& state) { runOn(state, "auction_f0.001.xml", "item(name())"); }
void BM_RunItemName_0_01(benchmark::State& state) { runOn(state, "auction_f0.01.xml", "item(name())"); }
// Adds an "|" alternative inside the person pattern, over the same 0.01 document as the run above.
void BM_RunPersonOr_0_01(benchmark::State& state) {
  runOn(state, "auction_f0.01.xml", "person(name(), (emailaddress() | phone()))");
}
BENCHMARK(BM_RunItemName_0_001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunItemName_0_01)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunPersonOr_0_01)->Unit(benchmark::kMillisecond);

}  // namespace
