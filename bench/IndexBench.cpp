// Indexing speed: parseText of an XMark document plus one lookup of every
// element-index key (which forces the whole walk and the synonym merge).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "index/MyParser.hpp"
#include "index/MyParserDetail.hpp"
#include "platform/File.hpp"

namespace {

void indexDocument(benchmark::State& state, const char* name) {
  const std::string path = std::string(VORN_SHARED_DATA) + "/xmark/" + name;
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("XMark document absent");
    return;
  }
  const std::string text = vorn::platform::readTextFile(path);
  std::size_t records = 0;
  for (auto _ : state) {
    vorn::index::ParsedText p = vorn::index::parseText(text);
    records = 0;
    // The keys straight from the index's records: listing its entries would
    // build every record list once more.
    (void)vorn::index::getRef(p.elementIndex, "", "N");
    const vorn::index::detail::CompactIndex& c = *p.elementIndex.compact();
    for (std::size_t k = 0; k < c.size(); ++k)
      records += vorn::index::getRef(p.elementIndex, c.key(k), "N").size();
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["records"] = static_cast<double>(records);
}

BENCHMARK_CAPTURE(indexDocument, auction_f0_1, "auction_f0.1.xml")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexDocument, auction_f0_01, "auction_f0.01.xml")->Unit(benchmark::kMillisecond);

}  // namespace
