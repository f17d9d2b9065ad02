// Throughput of the XML scanner and of the document event parser over an
// XMark document (bytes processed per second).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "xml/XMLParse.hpp"
#include "xml/XMLScanner.hpp"

namespace {

const std::string& document() {
  // The file is read once, on the first call, and every benchmark below shares it; a missing or
  // unreadable file leaves the string empty, because the stream gets no characters.
  static const std::string doc = [] {
    std::ifstream in(std::string(VORN_SHARED_DATA) + "/xmark/auction_f0.1.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return doc;
}

void BM_Scanner(benchmark::State& state) {
  const std::string& doc = document();
  // An empty document means the file could not be read, so the row is skipped instead of timing a
  // pass over nothing.
  if (doc.empty()) {
    state.SkipWithError("auction_f0.1.xml not found");
    return;
  }
  for (auto _ : state) {
    // A new scanner each iteration, so every pass covers the whole document; only the count of
    // delimiters is kept, which keeps the loop from being optimized away.
    auto s = vorn::xml::Scanner::pcdataMode(doc);
    vorn::xml::Delimiter d;
    std::size_t n = 0;
    while (s.next(d)) ++n;
    benchmark::DoNotOptimize(n);
  }
  // Bytes per second come from iterations times document size: 10 iterations over a 1,000-byte
  // text count as 10,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Scanner)->Unit(benchmark::kMillisecond);

void BM_ParseDocument(benchmark::State& state) {
  const std::string& doc = document();
  if (doc.empty()) {
    state.SkipWithError("auction_f0.1.xml not found");
    return;
  }
  for (auto _ : state) {
    std::size_t n = 0;
    auto events = vorn::xml::parseDocument(std::string_view(doc));
    while (auto ev = events.next()) {
      ++n;
      // Each event goes through DoNotOptimize, so building it is timed, not only the count.
      benchmark::DoNotOptimize(*ev);
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// The event parser with every attribute value read, as the document index does.
void BM_ParseDocumentReadingValues(benchmark::State& state) {
  const std::string& doc = document();
  if (doc.empty()) {
    state.SkipWithError("auction_f0.1.xml not found");
    return;
  }
  for (auto _ : state) {
    std::size_t bytes = 0;
    auto events = vorn::xml::parseDocument(std::string_view(doc));
    // Only start events have their attribute values read; empty-element events pass without it.
    while (auto ev = events.next()) {
      if (auto* s = std::get_if<vorn::xml::StartEvent>(&*ev))
        for (const auto& a : s->attributes) bytes += a.value().size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ParseDocumentReadingValues)->Unit(benchmark::kMillisecond);

}  // namespace
