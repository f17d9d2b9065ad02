// Element-list dialects of regular expressions: patterns over lists of any
// element type, each element written between angle brackets ("<12>") and
// read with the element type's reader. Covered by
// tests/regexp/PolyDialectTest.cpp and tests/regexp/PolySearchTest.cpp.
//
// The grammar itself does not depend on the element type: parsePolyPattern
// reads the text once and records the tree as steps whose leaves describe
// what they match (a literal's text, a class's members and ranges, a user
// matcher's number). The element type enters afterwards, when those
// descriptions become matchers. The dialect with element ranges and the basic
// dialect (classes of single members only) share the grammar; a switch
// restricts the class body.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "regexp/AbsTreeDefs.hpp"
#include "regexp/Assertions.hpp"
#include "regexp/Matchers.hpp"
#include "regexp/Parsers.hpp"

namespace vorn::regexp {

// ---------------------------------------------------------------------------
// Element types

// What the element-list dialects need of an element type: a reader of element
// texts, an equality and (for ranges, in the dialect with ranges only) an
// order. Integers (decimal, optional sign, blanks around) and texts (the text
// as written) are provided; other types specialise PolyElement, or rely on
// ElementReader, whose failure ends the run.
template <class E>
struct PolyElement {
  // The element written as `text`; nothing when the text is not one.
  static std::optional<E> read(std::string_view text) { return readElement<E>(text); }
  static bool equal(const E& a, const E& b) { return a == b; }
  static bool greaterEq(const E& a, const E& b) { return a >= b; }
  static bool lessEq(const E& a, const E& b) { return a <= b; }
};

namespace detail {
// The decimal integer written in `text` with blanks around it, if it fits
// in a long long.
std::optional<long long> readDecimal(std::string_view text);
}  // namespace detail

template <class E>
  requires std::is_integral_v<E>
struct PolyElement<E> {
  static std::optional<E> read(std::string_view text) {
    auto v = detail::readDecimal(text);
    if (!v) return std::nullopt;
    if constexpr (std::is_signed_v<E>) {
      if (*v < static_cast<long long>(std::numeric_limits<E>::min()) ||
          *v > static_cast<long long>(std::numeric_limits<E>::max()))
        return std::nullopt;
    } else {
      if (*v < 0 || static_cast<unsigned long long>(*v) > std::numeric_limits<E>::max()) return std::nullopt;
    }
    return static_cast<E>(*v);
  }
  static bool equal(const E& a, const E& b) { return a == b; }
  static bool greaterEq(const E& a, const E& b) { return a >= b; }
  static bool lessEq(const E& a, const E& b) { return a <= b; }
};

template <>
struct PolyElement<std::string> {
  static std::optional<std::string> read(std::string_view text) { return std::string(text); }
  static bool equal(const std::string& a, const std::string& b) { return a == b; }
  static bool greaterEq(const std::string& a, const std::string& b) { return a >= b; }
  static bool lessEq(const std::string& a, const std::string& b) { return a <= b; }
};

// ---------------------------------------------------------------------------
// The parse, independent of the element type

// What one leaf matches, before the element type is known.
struct PolyLeaf {
  enum class Kind {
    User,     // user matcher `number`
    Any,      // any one element
    Literal,  // the element written as `text`
    Class,    // one element of the class (`negated`, `ranges`, `members`)
    Start,    // start of the list (start-anchored)
    End,      // end of the list
    Asserts,  // the user assertions `numbers`, tested in order
  };
  Kind kind = Kind::Any;
  std::int32_t number = 0;                                  // User
  std::string text;                                         // Literal
  bool negated = false;                                     // Class
  std::vector<std::pair<std::string, std::string>> ranges;  // Class: range group, written order
  std::vector<std::string> members;                         // Class: member group, written order
  std::vector<std::int32_t> numbers;                        // Asserts, from 1
};

// One recorded construction step; operands are earlier steps.
struct PolyStep {
  enum class Op { Leaf, Backref, Sub, Con, Alt, Apply, Ng };
  Op op = Op::Leaf;
  std::int32_t a = -1, b = -1;             // operands
  TreePlan<char32_t>::Quantifier q{};      // Apply
  std::int32_t extra = -1;                 // Leaf: index into leaves; Backref, Sub: into names
};

struct PolyParse {
  std::vector<PolyStep> steps;
  std::vector<PolyLeaf> leaves;
  std::vector<std::string> names;
  std::int32_t root = -1;  // -1 for the empty pattern
};

// Reads a whole pattern text (UTF-8). Nothing when it does not parse as a
// whole. `matcherCount` and `assertionCount` are the lengths of the user
// lists, which decide whether "<<n>>" and "(?=n)" name an entry. `basic`
// selects the basic dialect, whose classes hold one run of members and no
// range.
std::optional<PolyParse> parsePolyPattern(std::string_view pattern, std::size_t matcherCount,
                                          std::size_t assertionCount, bool basic);

// ---------------------------------------------------------------------------
// Turning the parse into a tree of one element type

namespace detail {

// Every element text of the accepted tree is read here, once; a text that
// the element type does not read refuses the whole pattern (nothing).
template <class E>
std::optional<ParsedRegexp<E>> polyToPlan(const PolyParse& p, const std::vector<UserMatcher<E>>& matchers,
                                          const std::vector<Assertion<E>>& assertions) {
  using Ops = PolyElement<E>;
  using Plan = TreePlan<E>;
  auto plan = std::make_shared<Plan>();
  if (p.root < 0) return ParsedRegexp<E>{std::move(plan), -1};

  // Only the steps of the accepted tree are read and built; steps of dropped
  // alternatives get a placeholder so that step numbers stay the same.
  std::vector<bool> used(p.steps.size(), false);
  std::vector<std::int32_t> stack{p.root};
  while (!stack.empty()) {
    const std::int32_t i = stack.back();
    stack.pop_back();
    if (used[static_cast<std::size_t>(i)]) continue;
    used[static_cast<std::size_t>(i)] = true;
    const PolyStep& s = p.steps[static_cast<std::size_t>(i)];
    if (s.a >= 0) stack.push_back(s.a);
    if (s.b >= 0) stack.push_back(s.b);
  }

  auto leafMatcher = [&](const PolyLeaf& l) -> std::optional<Matcher<E>> {
    switch (l.kind) {
      case PolyLeaf::Kind::User: return wrapMatcher<E>(matchers[static_cast<std::size_t>(l.number) - 1]);
      case PolyLeaf::Kind::Any: return matchAny<E>();
      case PolyLeaf::Kind::Literal: {
        auto v = Ops::read(l.text);
        if (!v) return std::nullopt;
        return matchEls<E>([v = std::move(*v)](const E& y) { return Ops::equal(v, y); });
      }
      case PolyLeaf::Kind::Class: {
        std::vector<std::pair<E, E>> ranges;
        std::vector<E> members;
        for (const auto& [lo, hi] : l.ranges) {
          auto a = Ops::read(lo);
          auto b = Ops::read(hi);
          if (!a || !b) return std::nullopt;
          ranges.emplace_back(std::move(*a), std::move(*b));
        }
        for (const auto& m : l.members) {
          auto v = Ops::read(m);
          if (!v) return std::nullopt;
          members.push_back(std::move(*v));
        }
        const bool negated = l.negated;
        return matchEls<E>([ranges = std::move(ranges), members = std::move(members), negated](const E& e) {
          bool in = false;
          for (const auto& [lo, hi] : ranges)
            if (Ops::greaterEq(e, lo) && Ops::lessEq(e, hi)) {
              in = true;
              break;
            }
          if (!in)
            for (const auto& m : members)
              if (Ops::equal(e, m)) {
                in = true;
                break;
              }
          return in != negated;
        });
      }
      case PolyLeaf::Kind::Start: return doAssert<E>(prefixA<E>());
      case PolyLeaf::Kind::End: return doAssert<E>(suffixA<E>());
      case PolyLeaf::Kind::Asserts: {
        // The matchers of the assertions joined in written order.
        std::vector<Assertion<E>> as;
        for (std::int32_t n : l.numbers) as.push_back(assertions[static_cast<std::size_t>(n) - 1]);
        return doAssert<E>([as = std::move(as)](const Consumed<E>& c, const Rest<E>& r) {
          for (const auto& a : as)
            if (!a(c, r)) return false;
          return true;
        });
      }
    }
    return std::nullopt;
  };

  for (std::size_t i = 0; i < p.steps.size(); ++i) {
    const PolyStep& s = p.steps[i];
    switch (s.op) {
      case PolyStep::Op::Leaf: {
        const PolyLeaf& l = p.leaves[static_cast<std::size_t>(s.extra)];
        if (!used[i]) {
          plan->leaf(matchAny<E>());
          break;
        }
        auto m = leafMatcher(l);
        if (!m) return std::nullopt;
        plan->leaf(std::move(*m), l.kind == PolyLeaf::Kind::Start);
        break;
      }
      case PolyStep::Op::Backref:
        plan->backref(p.names[static_cast<std::size_t>(s.extra)], matchBref<E>(&Ops::equal));
        break;
      case PolyStep::Op::Sub: plan->sub(p.names[static_cast<std::size_t>(s.extra)], s.a); break;
      case PolyStep::Op::Con: plan->con(s.a, s.b); break;
      case PolyStep::Op::Alt: plan->alt(s.a, s.b); break;
      case PolyStep::Op::Apply: {
        typename Plan::Quantifier q{static_cast<typename Plan::Op>(static_cast<int>(s.q.op)), s.q.n, s.q.m};
        plan->apply(q, s.a);
        break;
      }
      case PolyStep::Op::Ng: plan->ng(s.a); break;
    }
  }
  return ParsedRegexp<E>{std::move(plan), p.root};
}

}  // namespace detail

// The parser entry of the element-list dialect with ranges: nothing when the
// pattern is refused (it does not parse as a whole, or an element text does
// not read as an element), else the accepted parse, whose tree() is
// CON(tree, END), or END alone for the empty pattern.
template <class E>
std::optional<ParsedRegexp<E>> mkAbstreeP(std::string_view pattern, const std::vector<UserMatcher<E>>& matchers,
                                          const std::vector<Assertion<E>>& assertions) {
  auto p = parsePolyPattern(pattern, matchers.size(), assertions.size(), false);
  if (!p) return std::nullopt;
  return detail::polyToPlan<E>(*p, matchers, assertions);
}

}  // namespace vorn::regexp
