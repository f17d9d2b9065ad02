// Parse speed of the regular-expression front ends alone (no automaton): the
// condition lexer's and the query lexer's token patterns in the text dialect,
// a deeply grouped pattern, and an element-list pattern. Items are patterns
// parsed per second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Text.hpp"
#include "regexp/ParsePolyRegexp.hpp"
#include "regexp/ParseStringRegexp.hpp"

using namespace vorn::regexp;

namespace {

const char* kConditionLexer = "let|in|[a-zA-Z0-9\\.\\_]*|\\(|\\)|\\++|\\=|\\<=|\\<|\\>=|\\>|\\+|\\-|\\*|\\/";
const char* kQueryLexer =
    "count|filterAllExact|filterBestExact|filterOneBest|filterAllBest|in|where|match|[a-zA-Z0-9\\[\\]\\_]*|"
    "['][a-zA-Z0-9\\\\\\:\\/\\s\\.\\_]*[']|\\$|\\||\\?|\\->|\\(N\\)|\\(P\\)|\\(|\\)|\\,|\\&|\\<|\\>|\\=|\\*";

void parseText(benchmark::State& state, const std::string& pattern) {
  const std::u32string u = vorn::text::decode(pattern);
  for (auto _ : state) {
    auto r = mkAbstreeS(u, {}, {}, {});
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ParseNumberPattern(benchmark::State& state) { parseText(state, "[0-9]+"); }
BENCHMARK(BM_ParseNumberPattern);

void BM_ParseConditionLexer(benchmark::State& state) { parseText(state, kConditionLexer); }
BENCHMARK(BM_ParseConditionLexer);

void BM_ParseQueryLexer(benchmark::State& state) { parseText(state, kQueryLexer); }
BENCHMARK(BM_ParseQueryLexer);

// Unquantified groups nested n deep: linear in n, as each group's reading is
// remembered.
void BM_ParseNestedGroups(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  parseText(state, std::string(n, '(') + "ab" + std::string(n, ')'));
}
BENCHMARK(BM_ParseNestedGroups)->Arg(10)->Arg(50)->Arg(100);

void BM_ParseElementList(benchmark::State& state) {
  const std::string pattern = " x@(<1>|<2>)+[<3>-<9><0>]*${x}(<10>{2,3})?";
  for (auto _ : state) {
    auto r = mkAbstreeP<int>(pattern, {}, {});
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseElementList);

}  // namespace
