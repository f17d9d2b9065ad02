// Whole query runs (read, index, evaluate, print) over wide documents: the
// persons of the 12 MB XMark document repeated, 2,550 to 40,800 of them side
// by side under one people element, for each query class. The argument is
// the number of persons; items/s counts persons, so a flat figure across
// sizes means a cost linear in the width.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "BenchFiles.hpp"
#include "language/Filter.hpp"

namespace {

using namespace vorn;
namespace fs = std::filesystem;

// The wide document of `persons` persons, written once per process.
std::string wideFile(int persons) {
  const fs::path src = fs::path(VORN_SHARED_DATA) / "xmark" / "auction_f0.1.xml";
  if (!fs::exists(src)) return {};
  return bench::writtenOnce("vorn_wide_" + std::to_string(persons) + ".xml", [&](std::ostream& o) {
    std::ifstream in(src, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t from = text.find("<people>");
    const std::size_t to = text.find("</people>");
    const std::string body = text.substr(from + 8, to - from - 8);
    o << "<?xml version=\"1.0\" standalone=\"yes\"?>\n<site>\n<people>";
    for (int n = 0; n < persons; n += 2550) o << body;
    o << "</people>\n</site>\n";
  });
}

void runWide(benchmark::State& state, const std::string& before, const std::string& after) {
  const int persons = static_cast<int>(state.range(0));
  const std::string file = wideFile(persons);
  if (file.empty()) {
    state.SkipWithError("XMark document absent");
    return;
  }
  const std::string q = "\n" + before + " in file '" + file + "' " + after;
  // The console's path: the result written to a stream as it is made.
  for (auto _ : state) {
    std::ostringstream out;
    language::filterXML(q, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * persons);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
}

void BM_WidePlain(benchmark::State& s) { runWide(s, "filterAllBest person(name())", "(P)"); }
void BM_WideVariable(benchmark::State& s) {
  runWide(s, "filterAllBest person(name(X))", "where &X match M.*& (P)");
}
void BM_WideExpression(benchmark::State& s) {
  runWide(s, "filterAllBest person(profile(age(X)))", "where &X > 40& (P)");
}
void BM_WideNegative(benchmark::State& s) { runWide(s, "filterAllBest person(phone())", "(N)"); }
void BM_WideCount(benchmark::State& s) { runWide(s, "count (filterAllExact person(phone())", "(P))"); }

#define WIDE(b) BENCHMARK(b)->Arg(2550)->Arg(5100)->Arg(10200)->Arg(20400)->Arg(40800)->Unit(benchmark::kMillisecond)
WIDE(BM_WidePlain);
WIDE(BM_WideVariable);
WIDE(BM_WideExpression);
WIDE(BM_WideNegative);
WIDE(BM_WideCount);

}  // namespace
