// Evaluation speed of a few patterns over indexed XMark documents. The index
// is built once per document, outside the timed loop; each iteration runs
// evaluateQuery only. Bytes processed are the document's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "index/MyParser.hpp"
#include "platform/File.hpp"
#include "query/Embedding.hpp"

namespace {

using namespace vorn;

// Holds the parsed document and the length of its text in bytes; the byte count only feeds the
// bytes-processed figure of each benchmark.
struct Doc {
  index::ParsedText parsed;
  std::size_t bytes = 0;
};

// Loads each named XMark document under VORN_SHARED_DATA/xmark once per process. A missing file is
// cached as a null entry, so later calls return nullptr without checking the disk again, and
// callers must test for null.
const Doc* loadDoc(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Doc>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second.get();
  const std::string path = std::string(VORN_SHARED_DATA) + "/xmark/" + name;
  if (!std::filesystem::exists(path)) return cache.emplace(name, nullptr).first->second.get();
  auto doc = std::make_unique<Doc>();
  std::string text = platform::readTextFile(path);
  doc->bytes = text.size();
  doc->parsed = index::parseText(std::move(text));
  // Work the lazy index out now, so that the loop measures the search.
  index::getRef(doc->parsed.elementIndex, "site", "E");
  // Each lookup touches one lazy part (the text index, the mapping) so that no first-use cost
  // lands in the timed loop.
  index::getRef(doc->parsed.textIndex, "x", "E");
  doc->parsed.mapping.find(1);
  return cache.emplace(name, std::move(doc)).first->second.get();
}

// The pattern tree uses node ids as tags; mapping turns ids into element names, marks hold
// per-node search types, mode is a name later given to searchModeOf, and delCost is the deletion
// cost handed to evaluateQuery.
struct Pattern {
  xml::Tree tree;
  query::QueryMapping mapping;
  query::SearchTypes marks;
  std::string mode;
  int delCost;
};

// Builds an element whose tag is a node id, not an element name; the mapping of a Pattern names
// it.
xml::Tree n(const std::string& id, std::vector<xml::Tree> kids = {}) { return xml::elTree(id, std::move(kids)); }

// Passes query::infinito as the deletion cost, where the other patterns pass index::delcost.
Pattern twoLevelExact() {
  return {n("2", {n("3")}), {{"2", "person"}, {"3", "name"}}, {}, "best", query::infinito};
}
Pattern renamedTag() {
  // "persona" does not occur: it is searched through its synonym.
  return {n("2", {n("3")}), {{"2", "persona"}, {"3", "emailaddress"}}, {{"2", "N"}}, "best", index::delcost};
}
// Node 3 maps to "or", with reserve and privacy below it as its two alternatives.
Pattern orNode() {
  return {n("2", {n("3", {n("4"), n("5")})}),
          {{"2", "open_auction"}, {"3", "or"}, {"4", "reserve"}, {"5", "privacy"}},
          {},
          "all",
          index::delcost};
}
Pattern deepSkipping() {
  // keyword lies several levels below description (parlist, listitem, text).
  return {n("2", {n("3", {n("4", {n("5")})})}),
          {{"2", "regions"}, {"3", "item"}, {"4", "description"}, {"5", "keyword"}},
          {},
          "all",
          index::delcost};
}

// The root id "2" matches the top node of every pattern here. The answers counter keeps the size
// of the last iteration's list only, and bytes processed are the document size per iteration, not
// the work done.
void runPattern(benchmark::State& state, const std::string& file, Pattern (*make)()) {
  const Doc* doc = loadDoc(file);
  if (!doc) {
    state.SkipWithError("document not found");
    return;
  }
  const Pattern p = make();
  std::size_t answers = 0;
  for (auto _ : state) {
    query::AnswerList out = query::evaluateQuery(p.tree, p.mapping, {}, {}, "2", doc->parsed.elementIndex,
                                                 doc->parsed.textIndex, doc->parsed.mapping, p.delCost, p.marks,
                                                 query::searchModeOf(p.mode), query::searchTypeOf("E"));
    answers = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc->bytes));
  state.counters["answers"] = static_cast<double>(answers);
}

// Registers each pattern twice, over the smaller and larger XMark files, with the suffix in the
// benchmark name.
#define VORN_PATTERN_BENCH(pattern)                                                    \
  BENCHMARK_CAPTURE(runPattern, pattern##_1MB, "auction_f0.01.xml", &pattern)          \
      ->Unit(benchmark::kMillisecond);                                                 \
  BENCHMARK_CAPTURE(runPattern, pattern##_12MB, "auction_f0.1.xml", &pattern)->Unit(benchmark::kMillisecond)

VORN_PATTERN_BENCH(twoLevelExact);
VORN_PATTERN_BENCH(renamedTag);
VORN_PATTERN_BENCH(orNode);
VORN_PATTERN_BENCH(deepSkipping);

}  // namespace
