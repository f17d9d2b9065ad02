// Small helpers for the engine tests: trees over characters, built
// directly, and a search that gives plain strings.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "regexp/Assertions.hpp"
#include "regexp/ExecRE.hpp"
#include "regexp/MakeNFA.hpp"
#include "regexp/Regexp.hpp"

namespace vorn::regexp::testutil {

using T = Abstree<char32_t>;

// Each byte becomes one character, so multi-byte UTF-8 input is not decoded. narrow converts each
// char32_t back to a char.
inline std::u32string u32(const std::string& s) { return std::u32string(s.begin(), s.end()); }
inline std::string narrow(const std::vector<char32_t>& v) { return std::string(v.begin(), v.end()); }

// One character.
inline T ch(char c) {
  // The predicate compares each input element with c converted to char32_t.
  return mkEl<char32_t>(matchEls<char32_t>([c](char32_t x) { return x == static_cast<char32_t>(c); }));
}
// Any character but newline.
inline T dot() { return mkEl<char32_t>(matchAnyBut()); }
// A literal run as one multi-element element.
inline T word(const std::string& w) {
  // w must not be empty, since w[0] is read unconditionally. regseq chains the per-character
  // matchers into a single matcher held by one EL leaf.
  Matcher<char32_t> m = getElem(ch(w[0]));
  for (std::size_t i = 1; i < w.size(); ++i) m = regseq<char32_t>(m, getElem(ch(w[i])));
  return mkEl<char32_t>(m);
}
// A literal run as a concatenation of one-element elements.
inline T seq(const std::string& w) {
  // w must not be empty; unlike word, each character stays its own leaf under left-nested CON
  // nodes.
  T t = ch(w[0]);
  for (std::size_t i = 1; i < w.size(); ++i) t = mkCon(t, ch(w[i]));
  return t;
}
inline T assertion(Assertion<char32_t> a) { return mkEl<char32_t>(doAssert<char32_t>(std::move(a))); }
inline T bref(const std::string& name) { return mkBackref<char32_t>(name, matchBrefEq<char32_t>()); }

struct Found {
  std::string before, match, after;
  std::vector<std::pair<std::string, std::string>> subs;
};

// Compiles t + END and searches s.
inline std::optional<Found> find(const T& t, const std::string& s) {
  // Returns nullopt when execRegexp finds no match; otherwise each part is narrowed back to a
  // plain string.
  auto c = compileAbstree(addEnd(t));
  const std::u32string in = u32(s);
  auto rec = execRegexp(c, in.data(), in.size());
  if (!rec) return std::nullopt;
  Found f{narrow(rec->before), narrow(rec->match), narrow(rec->after), {}};
  // Sub-expressions keep the order in which rec->subexps yields them.
  for (const auto& [k, v] : rec->subexps) f.subs.emplace_back(k, narrow(v));
  return f;
}

// "before|match|after" or "-" for no match.
inline std::string show(const T& t, const std::string& s) {
  auto f = find(t, s);
  if (!f) return "-";
  // For example, ch('b') over "abc" gives "a|b|c", followed by " name=value" for each recorded
  // sub-expression.
  std::string out = f->before + "|" + f->match + "|" + f->after;
  for (const auto& [k, v] : f->subs) out += " " + k + "=" + v;
  return out;
}

// The automaton's actions as compact texts, for node dumps.
inline std::string setText(const OrdList& s) {
  std::string out = "[";
  // Positions are joined by commas: {1,3} gives "[1,3]", and an empty list gives "[]".
  for (std::size_t i = 0; i < s.size(); ++i) out += (i ? "," : "") + std::to_string(s[i]);
  return out + "]";
}

// The final else formats every alternative not tested above as MinEnd or NGMinEnd, so any other
// variant alternative would also be printed that way.
inline std::string actionText(const IntervalAction& a) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, IntStart>) return "IntStart " + std::to_string(x.label);
        else if constexpr (std::is_same_v<X, Reset>) return "Reset " + std::to_string(x.label);
        else if constexpr (std::is_same_v<X, IntContinue>) return "IntContinue " + setText(x.positions);
        else if constexpr (std::is_same_v<X, NGIntContinue>) return "NGIntContinue " + setText(x.positions);
        else if constexpr (std::is_same_v<X, IntEnd> || std::is_same_v<X, NGIntEnd>)
          return std::string(std::is_same_v<X, IntEnd> ? "IntEnd" : "NGIntEnd") + "(" + std::to_string(x.label) +
                 "," + std::to_string(x.min) + "," + std::to_string(x.max) + "," + setText(x.loop) + "," +
                 setText(x.exit) + ")";
        else
          return std::string(std::is_same_v<X, MinEnd> ? "MinEnd" : "NGMinEnd") + "(" + std::to_string(x.label) +
                 "," + std::to_string(x.min) + "," + setText(x.loop) + "," + setText(x.exit) + ")";
      },
      a);
}

// Anything that is neither Add nor Continue is read with std::get as NFASubEnd, which throws
// std::bad_variant_access if a's alternative is something else.
inline std::string subText(const SubexpAction& a) {
  if (auto* x = std::get_if<NFASubAdd>(&a)) return "Add " + x->name;
  if (auto* x = std::get_if<NFASubContinue>(&a)) return "Continue " + setText(x->positions);
  return "End " + std::get<NFASubEnd>(a).name;
}

}  // namespace vorn::regexp::testutil
