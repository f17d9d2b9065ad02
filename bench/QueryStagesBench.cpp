// The whole query path over the 12 MB XMark document, stage by stage: read
// the file, drop line feeds and tabs, parse the events, walk and index,
// evaluate item(name()) (index included), print the result, and the whole
// run from the query text. Each stage gets its input ready-made, so the
// figures add up to about the whole run (see bench/README.md).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "index/MyParser.hpp"
#include "language/Filter.hpp"
#include "platform/File.hpp"
#include "query/ExternalQuery.hpp"
#include "xml/XML.hpp"
#include "xml/XMLParse.hpp"

namespace {

using namespace vorn;

const char* const kDocument = "auction_f0.1.xml";

std::string documentPath() { return std::string(VORN_SHARED_DATA) + "/xmark/" + kDocument; }

bool present(benchmark::State& state) {
  if (std::filesystem::exists(documentPath())) return true;
  state.SkipWithError("XMark document absent");
  return false;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(documentPath())));
}

// The pattern item(name()) as the query parser gives it.
xml::Tree itemName() { return xml::elTree("item", {xml::elTree("name")}); }

void BM_Read(benchmark::State& state) {
  if (!present(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(platform::readTextFile(documentPath()));
  setBytes(state);
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_Clean(benchmark::State& state) {
  if (!present(state)) return;
  const std::string text = platform::readTextFile(documentPath());
  for (auto _ : state) benchmark::DoNotOptimize(index::deleteBlanc(text));
  setBytes(state);
}
BENCHMARK(BM_Clean)->Unit(benchmark::kMillisecond);

// Scans the cleaned document once per iteration; `count` reads the stream
// to its end and gives the number of events.
template <class Count>
void parseEvents(benchmark::State& state, Count count) {
  if (!present(state)) return;
  const std::string cleaned = index::deleteBlanc(platform::readTextFile(documentPath()));
  std::size_t events = 0;
  for (auto _ : state) {
    xml::EventStream s = xml::parseDocument(std::string_view(cleaned));
    events = count(s);
    benchmark::DoNotOptimize(events);
  }
  setBytes(state);
  state.counters["events"] = static_cast<double>(events);
}

void BM_ParseEvents(benchmark::State& state) {
  parseEvents(state, [](xml::EventStream& s) {
    std::size_t n = 0;
    while (auto ev = s.next()) ++n;
    return n;
  });
}
BENCHMARK(BM_ParseEvents)->Unit(benchmark::kMillisecond);

// The same events read in place, as the index walk reads them.
void BM_ParseEventViews(benchmark::State& state) {
  parseEvents(state, [](xml::EventStream& s) {
    std::size_t n = 0;
    xml::EventView ev;
    while (s.nextView(ev)) ++n;
    return n;
  });
}
BENCHMARK(BM_ParseEventViews)->Unit(benchmark::kMillisecond);

// Clean, parse and walk: the first element-index lookup forces all three.
void BM_Index(benchmark::State& state) {
  if (!present(state)) return;
  const std::string text = platform::readTextFile(documentPath());
  for (auto _ : state) {
    index::ParsedText p = index::parseTextNow(text);
    benchmark::DoNotOptimize(index::getRef(p.elementIndex, "item", "E"));
  }
  setBytes(state);
}
BENCHMARK(BM_Index)->Unit(benchmark::kMillisecond);

// Index, evaluate, answers to the result tree.
void BM_Evaluate(benchmark::State& state) {
  if (!present(state)) return;
  const std::string text = platform::readTextFile(documentPath());
  const xml::Tree pattern = itemName();
  for (auto _ : state)
    benchmark::DoNotOptimize(query::evalExternalQuery("all", "E", text, {}, "P", 1, pattern, -1));
  setBytes(state);
}
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMillisecond);

void BM_Print(benchmark::State& state) {
  if (!present(state)) return;
  const std::string text = platform::readTextFile(documentPath());
  const xml::Tree result = query::evalExternalQuery("all", "E", text, {}, "P", 1, itemName(), -1);
  for (auto _ : state) benchmark::DoNotOptimize(language::showFormattedXML(0, 1, result));
  setBytes(state);
}
BENCHMARK(BM_Print)->Unit(benchmark::kMillisecond);

void BM_WholeRun(benchmark::State& state) {
  if (!present(state)) return;
  const std::string q = "\nfilterAllBest item(name()) in file '" + documentPath() + "' (P)";
  for (auto _ : state) benchmark::DoNotOptimize(language::filterXML2(q));
  setBytes(state);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond);

}  // namespace
