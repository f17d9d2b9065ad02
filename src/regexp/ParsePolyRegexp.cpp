// Grammar of the element-list dialects, independent of the element type.
// Covered by tests/regexp/PolyDialectTest.cpp.
//
// regex       = branch ("|" branch)*
// branch      = "^"? piece+ "$"?
// piece       = ref* repetition ref*          ref = "(?=" n ")"
// repetition  = primary (quantifier "?"?)?
// primary     = "(" regex ")" | " " name "@(" regex ")" | "${" name "}" | atom
// atom        = "<<" n ">>" | "." | class | literal
// class       = "[" "^"? (range+ | literal+)+ "]"   (basic: "[" "^"? literal+ "]")
// literal     = "<" (any but ">" "\" | "\" any)* ">"
//
// Every choice is committed and every repetition greedy, as in the text
// dialect, but nothing is merged: each atom is a piece of its own, and a
// brace or blank that does not fit the grammar is refused. "<<5>>" with fewer
// than five user matchers is the literal "<5" followed by a stray ">", so the
// pattern is refused.
#include "regexp/ParsePolyRegexp.hpp"

#include "platform/Text.hpp"
#include "regexp/ParseStringRegexp.hpp"

namespace vorn::regexp {

namespace detail {
// Trims spaces, tabs, newlines and carriage returns at both ends, then requires std::from_chars to
// consume the whole remainder. For example, " -12 \n" gives -12, while "12x" gives nothing.
std::optional<long long> readDecimal(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t i = 0, j = text.size();
  while (i < j && blank(text[i])) ++i;
  while (j > i && blank(text[j - 1])) --j;
  const std::string_view body = text.substr(i, j - i);
  long long v = 0;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  // An empty body, a value outside the range of long long (reported through ec), or trailing
  // characters all give nothing.
  if (body.empty() || ec != std::errc() || p != body.data() + body.size()) return std::nullopt;
  return v;
}
}  // namespace detail

namespace {

using Quant = TreePlan<char32_t>::Quantifier;
using QOp = TreePlan<char32_t>::Op;
using Settings = SettingsList<MatcherFlag>;
using St = ParserState<char32_t, Settings>;
using Id = std::int32_t;

// Nesting of groups beyond which a pattern is refused, so that parsing never
// exhausts the stack.
constexpr int kMaxNesting = kMaxGroupNesting;

// Shared by every production during one parse. Parsers receive it as const, so the recorded
// output, the depth count and the flag are mutable. Steps recorded by an alternative that later
// fails stay in out; polyToPlan builds only the steps reachable from the root.
struct Env {
  std::size_t matcherCount = 0;
  std::size_t assertionCount = 0;
  bool basic = false;
  mutable PolyParse out;
  mutable int depth = 0;
  mutable bool tooDeep = false;

  // The returned index is the Id that later steps use as an operand. Operands are always Ids
  // returned earlier, so each has a lower index than the step that uses it.
  Id step(PolyStep s) const {
    out.steps.push_back(std::move(s));
    return static_cast<Id>(out.steps.size() - 1);
  }
  // Appends the description first, then a Leaf step whose extra indexes it.
  Id leaf(PolyLeaf l) const {
    out.leaves.push_back(std::move(l));
    PolyStep s;
    s.op = PolyStep::Op::Leaf;
    s.extra = static_cast<Id>(out.leaves.size() - 1);
    return step(s);
  }
  Id binary(PolyStep::Op op, Id a, Id b) const {
    PolyStep s;
    s.op = op;
    s.a = a;
    s.b = b;
    return step(s);
  }
  // Sub and Backref keep their name in names. Backref passes -1 as its operand, so the
  // reachability walk in polyToPlan has nothing to follow from it.
  Id named(PolyStep::Op op, std::string name, Id a) const {
    out.names.push_back(std::move(name));
    PolyStep s;
    s.op = op;
    s.a = a;
    s.extra = static_cast<Id>(out.names.size() - 1);
    return step(s);
  }
};

template <class V>
using P = Parser<Env, St, V>;

// Value mapping that records steps: f(env, value).
template <class Q, class F>
auto mapE(Q q, F f) {
  // f runs only when q succeeds, and it gets env so that it can record steps. The decltype is
  // unevaluated, so a is not dereferenced when q fails.
  return [q = std::move(q), f = std::move(f)](const Env& env, const St& st) {
    auto a = q(env, st);
    using W = std::decay_t<decltype(f(env, std::move(a->first)))>;
    using R = Result<W, St>;
    if (!a) return R{};
    return R{std::in_place, f(env, std::move(a->first)), std::move(a->second)};
  };
}

// A parser that succeeds when the test on the environment and value holds.
template <class Q, class T>
auto guard(Q q, T test) {
  // A parsed value that fails the test becomes a failure, which lets an enclosing alt fall through
  // to its next alternative.
  return [q = std::move(q), test = std::move(test)](const Env& env, const St& st) {
    auto a = q(env, st);
    if (a && !test(env, a->first)) a.reset();
    return a;
  };
}

// Encodes the collected code points back to UTF-8, the form in which element texts are stored.
std::string utf8(const std::vector<char32_t>& cs) {
  std::string s;
  for (char32_t c : cs) text::appendUtf8(s, c);
  return s;
}

// "<", then any character but ">" and backslash, or a backslash followed by any character, then
// ">". For example, "<a\>b>" gives the text "a>b", and "<>" gives an empty text.
P<std::string> literalP() {
  auto ch = alt(butC(std::vector<char32_t>{U'>', U'\\'}), right(lit(U'\\'), anyC()));
  return mapv(right(lit(U'<'), left(star(ch), lit(U'>'))), utf8);
}

P<std::string> nameP() {
  return mapv(plus(satisfy([](char32_t c) { return isWordChar(c); })), utf8);
}

P<Id> classP() {
  auto literal = literalP();
  auto range = both(literal, right(lit(U'-'), literal));
  using Item = std::pair<std::vector<std::pair<std::string, std::string>>, std::vector<std::string>>;
  // Ranges are tried before members because alt commits. A run of ranges stops at the first
  // literal not followed by "-", and that literal then starts a member group: "[<1>-<5><7>]" gives
  // one range and one member.
  P<Item> rangeGroup = mapv(plus(range), [](auto rs) { return Item{std::move(rs), {}}; });
  P<Item> memberGroup = mapv(plus(literal), [](std::vector<std::string> ms) { return Item{{}, std::move(ms)}; });
  P<Item> fullItem = alt(rangeGroup, memberGroup);
  // v.first is the optional "^" and v.second holds the groups. Ranges and members are flattened,
  // each keeping its written order.
  auto build = [](const Env& env, auto v) {
    PolyLeaf l;
    l.kind = PolyLeaf::Kind::Class;
    l.negated = v.first.has_value();
    for (auto& item : v.second) {
      for (auto& r : item.first) l.ranges.push_back(std::move(r));
      for (auto& m : item.second) l.members.push_back(std::move(m));
    }
    return env.leaf(std::move(l));
  };
  P<Id> full = mapE(both(right(lit(U'['), opt(lit(U'^'))), left(plus(fullItem), lit(U']'))), build);
  P<Id> basic = mapE(both(right(lit(U'['), opt(lit(U'^'))), left(plus(memberGroup), lit(U']'))), build);
  // The dialect is chosen on each call from env.basic, so one static grammar serves both dialects.
  return [full, basic](const Env& env, const St& st) { return env.basic ? basic(env, st) : full(env, st); };
}

// The user-matcher form comes first because "<<" also begins a literal. A "<<n>>" whose n is out
// of range falls through to the literal reading.
P<Id> atomP() {
  P<Id> user = mapE(guard(right(lit(U'<'), right(lit(U'<'), left(left(anyPos(), lit(U'>')), lit(U'>')))),
                          [](const Env& env, std::int32_t n) {
                            // n must lie in 1..matcherCount, which polyToPlan relies on when it
                            // indexes matchers[n - 1].
                            return n >= 1 && static_cast<std::size_t>(n) <= env.matcherCount;
                          }),
                    [](const Env& env, std::int32_t n) {
                      PolyLeaf l;
                      l.kind = PolyLeaf::Kind::User;
                      l.number = n;
                      return env.leaf(std::move(l));
                    });
  P<Id> any = mapE(lit(U'.'), [](const Env& env, char32_t) {
    PolyLeaf l;
    l.kind = PolyLeaf::Kind::Any;
    return env.leaf(std::move(l));
  });
  P<Id> literal = mapE(literalP(), [](const Env& env, std::string t) {
    PolyLeaf l;
    l.kind = PolyLeaf::Kind::Literal;
    l.text = std::move(t);
    return env.leaf(std::move(l));
  });
  return alt(user, any, classP(), literal);
}

// exact precedes counted, so "{3}" is Exact 3..3. "{2,}" is Min with m set to 0. "{5,2}" becomes
// BadInterval and is not refused here.
P<Quant> quantifierP() {
  auto fixed = [](char32_t c, QOp op) { return mapv(lit(c), [op](char32_t) { return Quant{op}; }); };
  auto exact = mapv(right(lit(U'{'), left(anyPos(), lit(U'}'))), [](std::int32_t n) { return Quant{QOp::Exact, n, n}; });
  auto helpminmax = [](std::int32_t n, std::optional<std::int32_t> m) {
    if (!m) return Quant{QOp::Min, n, 0};
    if (n <= *m) return Quant{QOp::MinMax, n, *m};
    return Quant{QOp::BadInterval, n, *m};
  };
  auto counted = mapv2(both(right(lit(U'{'), anyInt()), left(right(lit(U','), opt(anyInt())), lit(U'}'))),
                       helpminmax);
  return alt(fixed(U'*', QOp::Star), fixed(U'+', QOp::Plus), fixed(U'?', QOp::Opt), exact, counted);
}

struct Grammar {
  P<Id> piece, primary, alternation, branch;
};

// The productions refer to each other through g, and each lambda reads its target only when
// called, so assignment order in grammar() does not matter.
P<Id> makePrimary(const Grammar* g) {
  P<Id> regex = [g](const Env& env, const St& st) -> Result<Id, St> {
    // Once the nesting limit is reached, tooDeep is set and this group fails. parsePolyPattern
    // then refuses the whole pattern, even if another alternative succeeded afterwards.
    if (env.depth >= kMaxNesting) {
      env.tooDeep = true;
      return std::nullopt;
    }
    ++env.depth;
    auto r = g->alternation(env, st);
    --env.depth;
    return r;
  };
  P<Id> inParens = right(lit(U'('), left(regex, lit(U')')));
  // A blank, a word, "@", then a parenthesised regex. For example, " x@(<1>)" records "x" in names
  // and a Sub step over the inner tree.
  P<Id> named = mapE(both(right(lit(U' '), left(nameP(), lit(U'@'))), inParens), [](const Env& env, auto v) {
    return env.named(PolyStep::Op::Sub, std::move(v.first), v.second);
  });
  P<Id> backref = mapE(right(lit(U'$'), right(lit(U'{'), left(nameP(), lit(U'}')))),
                       [](const Env& env, std::string name) { return env.named(PolyStep::Op::Backref, std::move(name), -1); });
  return alt(inParens, named, backref, atomP());
}

P<Id> makePiece(const Grammar* g) {
  P<Id> primary = [g](const Env& env, const St& st) { return g->primary(env, st); };
  // An optional quantifier wraps the primary in Apply. A following "?" wraps that Apply again in
  // Ng.
  P<Id> repetition = mapE(both(primary, opt(both(quantifierP(), opt(lit(U'?'))))), [](const Env& env, auto v) {
    Id t = v.first;
    if (!v.second) return t;
    PolyStep s;
    s.op = PolyStep::Op::Apply;
    s.a = t;
    s.q = v.second->first;
    t = env.step(s);
    if (v.second->second) {
      PolyStep ng;
      ng.op = PolyStep::Op::Ng;
      ng.a = t;
      t = env.step(ng);
    }
    return t;
  });
  // "(?=n)" with n in 1..assertionCount, so that assertions[n - 1] exists later.
  P<std::int32_t> ref = guard(right(lit(U'('), right(lit(U'?'), right(lit(U'='), left(anyPos(), lit(U')'))))),
                              [](const Env& env, std::int32_t n) {
                                return n >= 1 && static_cast<std::size_t>(n) <= env.assertionCount;
                              });
  // A run of references becomes one Asserts leaf holding the numbers in written order; an empty
  // run gives no leaf.
  P<std::optional<Id>> refs = mapE(star(ref), [](const Env& env, std::vector<std::int32_t> ns) -> std::optional<Id> {
    if (ns.empty()) return std::nullopt;
    PolyLeaf l;
    l.kind = PolyLeaf::Kind::Asserts;
    l.numbers = std::move(ns);
    return env.leaf(std::move(l));
  });
  // v.first holds the leading references, v.second.first the repetition and v.second.second the
  // trailing references. For example, "(?=1)<a>(?=2)" gives Con(Asserts[1], Con(a, Asserts[2])).
  return mapE(both(refs, both(repetition, refs)), [](const Env& env, auto v) {
    Id m = v.second.first;
    if (v.second.second) m = env.binary(PolyStep::Op::Con, m, *v.second.second);
    if (v.first) m = env.binary(PolyStep::Op::Con, *v.first, m);
    return m;
  });
}

P<Id> makeBranch(const Grammar* g) {
  P<Id> piece = [g](const Env& env, const St& st) { return g->piece(env, st); };
  // plus guarantees that pieces has at least one entry, so pieces[0] exists. For example,
  // "^<a><b>$" builds Con(Start, Con(Con(a, b), End)).
  return mapE(both(opt(lit(U'^')), both(plus(piece), opt(lit(U'$')))), [](const Env& env, auto v) {
    const auto& pieces = v.second.first;
    Id body = pieces[0];
    for (std::size_t i = 1; i < pieces.size(); ++i) body = env.binary(PolyStep::Op::Con, body, pieces[i]);
    if (v.second.second) {
      PolyLeaf e;
      e.kind = PolyLeaf::Kind::End;
      body = env.binary(PolyStep::Op::Con, body, env.leaf(std::move(e)));
    }
    if (v.first) {
      PolyLeaf s;
      s.kind = PolyLeaf::Kind::Start;
      body = env.binary(PolyStep::Op::Con, env.leaf(std::move(s)), body);
    }
    return body;
  });
}

P<Id> makeAlternation(const Grammar* g) {
  P<Id> branch = [g](const Env& env, const St& st) { return g->branch(env, st); };
  // Branches nest to the left: "a|b|c" gives Alt(Alt(a, b), c).
  return mapE(both(branch, star(right(lit(U'|'), branch))), [](const Env& env, auto v) {
    Id t = v.first;
    for (Id b : v.second) t = env.binary(PolyStep::Op::Alt, t, b);
    return t;
  });
}

const Grammar& grammar() {
  // The Grammar is built on the first call, under the language's guarantee for initialising
  // function-local statics, and is kept for the rest of the run.
  static const Grammar* const g = [] {
    auto* gr = new Grammar;
    gr->piece = makePiece(gr);
    gr->primary = makePrimary(gr);
    gr->alternation = makeAlternation(gr);
    gr->branch = makeBranch(gr);
    return gr;
  }();
  return *g;
}

}  // namespace

std::optional<PolyParse> parsePolyPattern(std::string_view pattern, std::size_t matcherCount,
                                          std::size_t assertionCount, bool basic) {
  // The empty pattern skips the grammar and returns steps with root -1.
  if (pattern.empty()) return PolyParse{};
  // The text is decoded to code points, so every parser step reads one character.
  const std::u32string text32 = text::decode(pattern);
  Env env;
  env.matcherCount = matcherCount;
  env.assertionCount = assertionCount;
  env.basic = basic;
  auto r = initParser(grammar().alternation, std::span<const char32_t>(text32.data(), text32.size()), env,
                      Settings{});
  // The pattern is refused when the grammar fails, when text is left over, or when nesting
  // exceeded the limit anywhere during the parse.
  if (!r || !r->second.empty() || env.tooDeep) return std::nullopt;
  PolyParse out = std::move(env.out);
  // The root Id is set after env.out has been moved, because the parser result lives outside env.
  out.root = r->first;
  return out;
}

}  // namespace vorn::regexp
