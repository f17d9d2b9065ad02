// Compile and search speed of the regular-expression library: a lexer's
// token pattern and a match condition, over texts of 10 to 10,000
// characters; and the cost of a search whose threads meet again and again,
// and of a global substitution, as the text grows (both should be linear).
#include <benchmark/benchmark.h>

#include <string>

#include "regexp/RegexpEngine.hpp"

using namespace vorn::regexp;

namespace {

// A token pattern as a query lexer uses it, and a condition on a text.
const char* kLexerPattern = "^([a-zA-Z_][a-zA-Z0-9_]*|[0-9]+(\\.[0-9]+)?|\"[^\"]*\"|[(){},;=<>])";
const char* kConditionPattern = "[Aa]uction [0-9]+ (sold|closed)";

std::string filler(std::size_t n) {
  static const std::string words = "the quick brown fox jumps over a lazy dog and an item ";
  std::string s;
  while (s.size() < n) s += words;
  s.resize(n);
  return s;
}

void forceAll(const CompiledRegexp<char32_t>& c) {
  benchmark::DoNotOptimize(c.nfa->get());
  benchmark::DoNotOptimize(c.firstPos->get());
  benchmark::DoNotOptimize(c.intervals->get());
  benchmark::DoNotOptimize(c.anchored->get());
}

void BM_CompileLexerPattern(benchmark::State& state) {
  for (auto _ : state) {
    auto c = compileRegexpS(kLexerPattern, {}, {}, {});
    forceAll(*c);
  }
}
BENCHMARK(BM_CompileLexerPattern);

void BM_CompileCondition(benchmark::State& state) {
  for (auto _ : state) {
    auto c = compileRegexpS(kConditionPattern, {}, {}, {});
    forceAll(*c);
  }
}
BENCHMARK(BM_CompileCondition);

// A lexer takes the next token off the front of the remaining input.
void BM_SearchLexerToken(benchmark::State& state) {
  const std::string text = "identifier_42 " + filler(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(searchS(kLexerPattern, {}, text));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SearchLexerToken)->RangeMultiplier(10)->Range(10, 10000);

// A condition that matches only at the end of the text: every start tried.
void BM_SearchConditionAtEnd(benchmark::State& state) {
  const std::string text = filler(static_cast<std::size_t>(state.range(0))) + "Auction 17 sold";
  for (auto _ : state) benchmark::DoNotOptimize(searchS(kConditionPattern, {}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SearchConditionAtEnd)->RangeMultiplier(10)->Range(10, 10000);

// A whole-text condition, ".*" around a word, failing.
void BM_SearchWholeTextCondition(benchmark::State& state) {
  const std::string text = filler(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(searchS("^.*(closed|sold).*$", {}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SearchWholeTextCondition)->RangeMultiplier(10)->Range(10, 10000);

// "(a|aa)*c" over a run of "a"s without a "c": from every start the two
// alternatives reach each later position along many paths.
void BM_SearchAlternationRun(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(searchS("(a|aa)*c", {}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SearchAlternationRun)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

// Every word of the filler replaced, one match after another.
void BM_GlobalSubstitution(benchmark::State& state) {
  const std::string text = filler(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(substS("[a-z]+", "<${m}>", {MatcherFlag::Global_Match}, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GlobalSubstitution)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
