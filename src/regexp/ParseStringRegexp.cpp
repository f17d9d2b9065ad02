// Grammar of the text dialect: productions for expressions, branches, pieces,
// groups, elements, bracket expressions, directives and assertions, written
// with the committed-choice combinators of Parsers.hpp. Covered by
// tests/regexp/SyntaxGrammarTest.cpp and tests/regexp/SyntaxSearchTest.cpp.
//
// The parse is one forward pass: a choice keeps the first alternative that
// succeeds and a repetition the longest run, and neither is revisited. So the
// order of the alternatives decides what a pattern means: 'ab*' is the literal
// run 'a' then the piece 'b*' (an element followed by a quantifier leaves the
// run), while 'a{0}' is the element 'a' then the literal text '{0}' (braces
// that form no count are ordinary characters).
//
// The settings ("case", "line") travel in the parser state, so a directive
// such as '(?Case_Insensitive)' governs all text after it, across '|' and ')'.
//
// Trees are recorded in a TreePlan while parsing and built only after the
// whole text has been accepted. A group without a quantifier is read twice
// by the piece production (once by the quantified-body alternative, which
// then fails, once by the group alternative); group results are remembered
// per position and settings so that this costs nothing per nesting level,
// and nesting beyond kMaxGroupNesting rejects the pattern.
#include "regexp/ParseStringRegexp.hpp"

#include <unordered_map>

#include "platform/Text.hpp"
#include "regexp/Assertions.hpp"

namespace vorn::regexp {

// ---------------------------------------------------------------------------
// Character predicates

namespace {

constexpr char32_t kA = U'A', kZ = U'Z', ka = U'a', kz = U'z';

char32_t asciiUpper(char32_t c) { return (c >= ka && c <= kz) ? c - 32 : c; }
char32_t asciiLower(char32_t c) { return (c >= kA && c <= kZ) ? c + 32 : c; }
bool between(char32_t lo, char32_t x, char32_t hi) { return lo <= x && x <= hi; }

}  // namespace

CharPred handlecase(MatcherFlag caseValue, char32_t c) {
  if (caseValue == MatcherFlag::Case_Insensitive) {
    if (text::isLower(c)) {
      const char32_t u = text::toUpper(c);
      return [c, u](char32_t x) { return x == c || x == u; };
    }
    if (text::isUpper(c)) {
      const char32_t l = text::toLower(c);
      return [c, l](char32_t x) { return x == c || x == l; };
    }
  }
  return [c](char32_t x) { return x == c; };
}

bool inrange(std::pair<char32_t, char32_t> range, char32_t x) { return range.first <= x && x <= range.second; }

CharPred inrangenocase(std::pair<char32_t, char32_t> range) {
  const char32_t lo = range.first, hi = range.second;
  auto R = [lo, hi](char32_t x) { return between(lo, x, hi); };
  // Row 1: every ASCII letter in the range, or none.
  if ((lo <= kA && hi >= kz) || hi < kA || lo > kz || (lo > kZ && hi < ka)) return R;
  if (lo <= kA && hi >= ka) return [lo](char32_t x) { return between(lo, x, kz); };
  if (lo <= kA && hi < kZ) {
    const char32_t lh = asciiLower(hi);
    return [R, lh](char32_t x) { return R(x) || between(ka, x, lh); };
  }
  if (lo <= kA) return [R](char32_t x) { return R(x) || text::isLower(x); };
  if (hi >= kz && lo <= kZ) return [hi](char32_t x) { return between(kA, x, hi); };
  if (hi >= kz && lo > ka) {
    const char32_t ul = asciiUpper(lo);
    return [R, ul](char32_t x) { return R(x) || between(ul, x, kZ); };
  }
  if (hi >= kz) return [R](char32_t x) { return R(x) || text::isUpper(x); };
  if (lo <= kZ && hi <= kZ) {
    const char32_t ll = asciiLower(lo), lh = asciiLower(hi);
    return [R, ll, lh](char32_t x) { return R(x) || between(ll, x, lh); };
  }
  if (lo <= kZ && hi < ka) {
    const char32_t ll = asciiLower(lo);
    return [R, ll](char32_t x) { return R(x) || between(ll, x, kz); };
  }
  if (lo <= kZ && asciiLower(lo) <= hi) return [](char32_t x) { return between(kA, x, kz); };
  if (lo <= kZ) {
    const char32_t uh = asciiUpper(hi), ll = asciiLower(lo);
    return [R, uh, ll](char32_t x) { return R(x) || between(kA, x, uh) || between(ll, x, kz); };
  }
  if (lo > ka) {
    const char32_t ul = asciiUpper(lo), uh = asciiUpper(hi);
    return [R, ul, uh](char32_t x) { return R(x) || between(ul, x, uh); };
  }
  const char32_t uh = asciiUpper(hi);
  return [R, uh](char32_t x) { return R(x) || between(kA, x, uh); };
}

bool orpred(const CharPred& p, const CharPred& q, char32_t x) { return p(x) || q(x); }

CharPred handleclass(bool negated, std::vector<CharPred> items) {
  // The union asks the items in written order and stops at the first that
  // accepts, as the right-nested orpred chain does, without nesting.
  return [negated, items = std::move(items)](char32_t x) {
    bool any = false;
    for (const auto& p : items)
      if (p(x)) {
        any = true;
        break;
      }
    return any != negated;
  };
}

CharPred handleelems(MatcherFlag caseValue, std::vector<char32_t> chars) {
  if (caseValue == MatcherFlag::Case_Insensitive) {
    for (char32_t& c : chars) c = text::toUpper(c);
    return [chars = std::move(chars)](char32_t x) {
      const char32_t u = text::toUpper(x);
      for (char32_t c : chars)
        if (c == u) return true;
      return false;
    };
  }
  return [chars = std::move(chars)](char32_t x) {
    for (char32_t c : chars)
      if (c == x) return true;
    return false;
  };
}

CharPred handlerange(MatcherFlag caseValue, std::vector<std::pair<char32_t, char32_t>> ranges) {
  if (caseValue == MatcherFlag::Case_Insensitive) {
    std::vector<CharPred> preds;
    preds.reserve(ranges.size());
    for (const auto& r : ranges) preds.push_back(inrangenocase(r));
    return handleclass(false, std::move(preds));
  }
  return [ranges = std::move(ranges)](char32_t x) {
    for (const auto& r : ranges)
      if (inrange(r, x)) return true;
    return false;
  };
}

// ---------------------------------------------------------------------------
// The grammar

namespace {

using Plan = TreePlan<char32_t>;
using Id = Plan::Id;
using CMatcher = Matcher<char32_t>;
using Settings = SettingsList<MatcherFlag>;
using St = ParserState<char32_t, Settings>;

constexpr std::string_view kCase = "case";
constexpr std::string_view kLine = "line";

// Everything one parse shares: the user lists, the plan the trees are
// recorded in, and the memo and depth count of the group production.
struct Env {
  std::span<const UserMatcher<char32_t>> matchers;
  std::span<const Assertion<char32_t>> assertions;
  mutable Plan plan;
  struct Memo {
    Settings settings;
    Result<Id, St> result;
  };
  mutable std::unordered_map<const char32_t*, std::vector<Memo>> groupMemo;
  mutable int depth = 0;
  mutable bool tooDeep = false;
  // A well-formed count whose number does not fit in 32 bits was read.
  mutable bool countTooLarge = false;
};

using Prod = Parser<Env, St, Id>;

// Value mapping that may record tree steps: f(env, value).
template <class P, class F>
auto mapE(P p, F f) {
  return [p = std::move(p), f = std::move(f)](const Env& env, const St& st) {
    auto a = p(env, st);
    using W = std::decay_t<decltype(f(env, std::move(a->first)))>;
    using R = Result<W, St>;
    if (!a) return R{};
    return R{std::in_place, f(env, std::move(a->first)), std::move(a->second)};
  };
}

std::vector<char32_t> chars(std::u32string_view s) { return {s.begin(), s.end()}; }

bool oneOf(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

std::string utf8(const std::vector<char32_t>& cs) {
  std::string out;
  for (char32_t c : cs) text::appendUtf8(out, c);
  return out;
}

// Joins matchers in order; the same as folding regseq from the left, held as
// a balanced tree so that a long literal run nests only logarithmically.
CMatcher seqAll(const std::vector<CMatcher>& ms, std::size_t lo, std::size_t hi) {
  if (hi - lo == 1) return ms[lo];
  const std::size_t mid = lo + (hi - lo) / 2;
  return regseq<char32_t>(seqAll(ms, lo, mid), seqAll(ms, mid, hi));
}
CMatcher seqAll(const std::vector<CMatcher>& ms) { return seqAll(ms, 0, ms.size()); }

bool isSpaceClass(char32_t x) {
  return x == 9 || x == 10 || x == 11 || x == 12 || x == 13 || x == 32 || x == 160;
}

// ---- character level ----

// "(", "?", one or more flag words each with an optional ",", ")"; the
// updates run after the ")" in text order.
Parser<Env, St, std::vector<MatcherFlag>> directiveP() {
  auto word = [](std::u32string_view w, MatcherFlag f) {
    return mapv(isWord(chars(w)), [f](auto&&) { return f; });
  };
  auto entry = left(alt(word(U"Case_Insensitive", MatcherFlag::Case_Insensitive),
                        word(U"Case_Sensitive", MatcherFlag::Case_Sensitive),
                        word(U"Default_Line", MatcherFlag::Default_Line),
                        word(U"Multi_Line", MatcherFlag::Multi_Line),
                        word(U"Single_Line", MatcherFlag::Single_Line)),
                    opt(lit(U',')));
  auto body = right(lit(U'('), right(lit(U'?'), left(plus(entry), lit(U')'))));
  return [body](const Env& env, const St& st) -> Result<std::vector<MatcherFlag>, St> {
    auto r = body(env, st);
    if (!r) return std::nullopt;
    Settings s = r->second.settings;
    for (MatcherFlag f : r->first) {
      const bool isCase = f == MatcherFlag::Case_Insensitive || f == MatcherFlag::Case_Sensitive;
      s = s.updated(isCase ? kCase : kLine, f);
    }
    return Result<std::vector<MatcherFlag>, St>{std::in_place, std::move(r->first), St{s, r->second.rest}};
  };
}

Parser<Env, St, char32_t> literalCharP() {
  return alt(butC(chars(U"$.*+?@|()^[]\\")),
             right(lit(U'\\'), satisfy([](char32_t c) { return !oneOf(c, U"wWsSdDbBAZ0123456789"); })));
}

Parser<Env, St, char32_t> bracketCharP() {
  return alt(butC(chars(U"]\\")), right(lit(U'\\'), satisfy([](char32_t c) { return !oneOf(c, U"wWsSdD"); })));
}

CharPred classPred(char32_t letter) {
  switch (letter) {
    case U'w': return [](char32_t x) { return isWordChar(x); };
    case U'W': return [](char32_t x) { return !isWordChar(x); };
    case U's': return isSpaceClass;
    case U'S': return [](char32_t x) { return !isSpaceClass(x); };
    case U'd': return [](char32_t x) { return text::isDecimalDigit(x); };
    default: return [](char32_t x) { return !text::isDecimalDigit(x); };
  }
}

Parser<Env, St, CharPred> classEscapeP() {
  return mapv(right(lit(U'\\'), oneofC(chars(U"wWsSdD"))), classPred);
}

// One blank, word characters, "@"; gives the name.
Parser<Env, St, std::string> namePrefixP() {
  return mapv(right(lit(U' '), left(plus(satisfy([](char32_t c) { return isWordChar(c); })), lit(U'@'))),
              [](std::vector<char32_t> cs) { return utf8(cs); });
}

// "(?=n)" (user assertion n) or "\b" / "\B"; gives a matcher consuming nothing.
Parser<Env, St, CMatcher> assertionP() {
  auto user = then_Px(right(lit(U'('), right(lit(U'?'), right(lit(U'='), left(anyPos(), lit(U')'))))),
                      [](std::int32_t n) {
                        return mapv(lookupAs(n), [](const Assertion<char32_t>& a) { return doAssert<char32_t>(a); });
                      });
  auto wb = mapv(right(lit(U'\\'), alt(lit(U'b'), lit(U'B'))), [](char32_t c) -> CMatcher {
    return c == U'b' ? doAssert<char32_t>(wordBound) : doAssert<char32_t>(notWordBound);
  });
  return alt(user, wb);
}

// ---- elements ----

Parser<Env, St, CMatcher> bracketP(MatcherFlag k) {
  auto bc = bracketCharP();
  auto range = both(bc, right(lit(U'-'), bc));
  auto item = alt(classEscapeP(), mapv(plus(range), [k](auto rs) { return handlerange(k, std::move(rs)); }),
                  mapv(plus(bc), [k](std::vector<char32_t> cs) { return handleelems(k, std::move(cs)); }));
  return mapv(both(right(lit(U'['), opt(lit(U'^'))), left(plus(item), lit(U']'))), [](auto v) -> CMatcher {
    return matchEls<char32_t>(handleclass(v.first.has_value(), std::move(v.second)));
  });
}

// Alternatives 3 to 5 of the element for one case value.
Parser<Env, St, CMatcher> caseElementP(MatcherFlag k) {
  return alt(bracketP(k), mapv(classEscapeP(), [](CharPred p) { return matchEls<char32_t>(std::move(p)); }),
             mapv(literalCharP(), [k](char32_t c) { return matchEls<char32_t>(handlecase(k, c)); }));
}

// Element: directives, one of five forms, directives. Gives its matcher; the
// piece makes the leaf where it needs one.
Parser<Env, St, CMatcher> elementP() {
  Parser<Env, St, std::vector<std::vector<MatcherFlag>>> directives = star(directiveP());
  auto userMatcher = then_Px(right(lit(U'<'), right(lit(U'<'), left(left(anyPos(), lit(U'>')), lit(U'>')))),
                             [](std::int32_t n) {
                               return mapv(lookupFn(n), [](const UserMatcher<char32_t>& m) {
                                 return wrapMatcher<char32_t>(m);
                               });
                             });
  auto any = mapv(both(lookupEnv<MatcherFlag>(kLine), lit(U'.')), [](auto v) -> CMatcher {
    return v.first == MatcherFlag::Single_Line ? matchAny<char32_t>() : matchAnyBut();
  });
  using CaseP = Parser<Env, St, CMatcher>;
  auto byCase = std::make_shared<const std::pair<CaseP, CaseP>>(caseElementP(MatcherFlag::Case_Sensitive),
                                                                caseElementP(MatcherFlag::Case_Insensitive));
  auto cased = then_Px(lookupEnv<MatcherFlag>(kCase), [byCase](MatcherFlag k) {
    const CaseP* p = k == MatcherFlag::Case_Insensitive ? &byCase->second : &byCase->first;
    return [p](const Env& env, const St& st) { return (*p)(env, st); };
  });
  return right(directives, left(alt(userMatcher, any, cased), directives));
}

// ---- the four productions ----

struct Grammar {
  Prod piece, group, expression, branch;
};

const Grammar& grammar();

Parser<Env, St, Plan::Quantifier> quantifierP() {
  using Q = Plan::Quantifier;
  using Op = Plan::Op;
  auto fixed = [](char32_t c, Op op) { return mapv(lit(c), [op](char32_t) { return Q{op}; }); };
  auto exact = mapv(right(lit(U'{'), left(anyPos(), lit(U'}'))), [](std::int32_t n) { return Q{Op::Exact, n, n}; });
  auto helpminmax = [](std::int32_t n, std::optional<std::int32_t> m) {
    if (!m) return Q{Op::Min, n, 0};
    if (n <= *m) return Q{Op::MinMax, n, *m};
    return Q{Op::BadInterval, n, *m};
  };
  auto counted = mapv2(both(right(lit(U'{'), anyInt()), left(right(lit(U','), opt(anyInt())), lit(U'}'))),
                       helpminmax);
  // "{n}", "{n,}" or "{n,m}" that fails above only because a number does not
  // fit in 32 bits. Read as literal text it would silently change the
  // pattern's meaning, so the whole pattern is refused instead.
  auto oversized = [](const Env& env, const St& st) -> Result<Q, St> {
    const auto r = st.rest;
    std::size_t i = 1;
    bool tooLarge = false;
    auto digitRun = [&](bool nonZeroFirst) {
      const std::size_t start = i;
      std::uint64_t value = 0;
      while (i < r.size() && r[i] >= U'0' && r[i] <= U'9') {
        if (value <= INT32_MAX) value = value * 10 + (r[i] - U'0');
        ++i;
      }
      if (value > INT32_MAX) tooLarge = true;
      return i > start && !(nonZeroFirst && r[start] == U'0');
    };
    if (r.empty() || r[0] != U'{') return std::nullopt;
    bool wellFormed = false;
    if (digitRun(false)) {
      if (i < r.size() && r[i] == U'}') {
        wellFormed = r[1] != U'0';
      } else if (i < r.size() && r[i] == U',') {
        ++i;
        (void)digitRun(false);
        wellFormed = i < r.size() && r[i] == U'}';
      }
    }
    if (!wellFormed || !tooLarge) return std::nullopt;
    env.countTooLarge = true;
    return Result<Q, St>{std::in_place, Q{Op::Exact, 0, 0}, St{st.settings, r.subspan(i + 1)}};
  };
  return alt(fixed(U'*', Op::Star), fixed(U'+', Op::Plus), fixed(U'?', Op::Opt), exact, counted,
             Parser<Env, St, Q>(oversized));
}

// A run of assertions as one leaf matcher, or none.
Parser<Env, St, std::optional<CMatcher>> assertionRunP() {
  return mapv(star(assertionP()), [](std::vector<CMatcher> ms) -> std::optional<CMatcher> {
    if (ms.empty()) return std::nullopt;
    return seqAll(ms);
  });
}

Prod makePiece(const Grammar* g) {
  auto group = [g](const Env& env, const St& st) { return g->group(env, st); };
  auto element = elementP();
  auto asLeaf = [](const Env& env, CMatcher m) { return env.plan.leaf(std::move(m)); };
  auto quantified = mapE(both(alt(group, mapE(element, asLeaf)), both(quantifierP(), opt(lit(U'?')))),
                         [](const Env& env, auto v) {
                           Id t = env.plan.apply(v.second.first, v.first);
                           return v.second.second ? env.plan.ng(t) : t;
                         });
  auto stop = alt(mapv(namePrefixP(), [](auto&&) { return 0; }),
                  mapv(oneofC(chars(U"*+?{")), [](auto&&) { return 0; }));
  auto literalRun = mapE(plus(notFollowedBy(element, stop)),
                         [](const Env& env, std::vector<CMatcher> ms) { return env.plan.leaf(seqAll(ms)); });
  Parser<Env, St, Id> body = alt(Parser<Env, St, Id>(quantified), Parser<Env, St, Id>(group),
                                 Parser<Env, St, Id>(literalRun), Parser<Env, St, Id>(mapE(element, asLeaf)));
  Parser<Env, St, std::vector<std::vector<MatcherFlag>>> directives = star(directiveP());
  auto run = assertionRunP();
  return mapE(right(directives, both(run, both(body, left(run, directives)))), [](const Env& env, auto v) {
    Id b = v.second.first;
    if (v.second.second) b = env.plan.con(b, env.plan.leaf(std::move(*v.second.second)));
    if (v.first) b = env.plan.con(env.plan.leaf(std::move(*v.first)), b);
    return b;
  });
}

Prod makeGroup(const Grammar* g) {
  // The expression between parentheses: the one place where the grammar
  // recurses, so the nesting guard sits here.
  auto expression = [g](const Env& env, const St& st) -> Result<Id, St> {
    if (env.depth >= kMaxGroupNesting) {
      env.tooDeep = true;
      return std::nullopt;
    }
    ++env.depth;
    auto r = g->expression(env, st);
    --env.depth;
    return r;
  };
  auto inParens = right(lit(U'('), left(expression, lit(U')')));
  auto named = mapE(both(namePrefixP(), inParens),
                    [](const Env& env, auto v) { return env.plan.sub(std::move(v.first), v.second); });
  auto backref = mapE(both(lookupEnv<MatcherFlag>(kCase),
                           right(lit(U'$'), right(lit(U'{'), left(plus(satisfy([](char32_t c) {
                                                                    return isWordChar(c);
                                                                  })),
                                                                  lit(U'}'))))),
                      [](const Env& env, auto v) {
                        BrefMatcher<char32_t> m = v.first == MatcherFlag::Case_Insensitive ? matchIBref()
                                                                                            : matchBrefEq<char32_t>();
                        return env.plan.backref(utf8(v.second), std::move(m));
                      });
  Parser<Env, St, std::vector<std::vector<MatcherFlag>>> directives = star(directiveP());
  Parser<Env, St, Id> production = right(directives, left(alt(inParens, named, backref), directives));
  return [production](const Env& env, const St& st) -> Result<Id, St> {
    const char32_t* at = st.rest.data();
    auto& entries = env.groupMemo[at];
    for (const auto& e : entries)
      if (e.settings == st.settings) return e.result;
    Result<Id, St> r = production(env, st);
    env.groupMemo[at].push_back({st.settings, r});
    return r;
  };
}

Prod makeExpression(const Grammar* g) {
  auto branch = [g](const Env& env, const St& st) { return g->branch(env, st); };
  return mapE(both(branch, star(right(lit(U'|'), branch))), [](const Env& env, auto v) {
    Id t = v.first;
    for (Id b : v.second) t = env.plan.alt(t, b);
    return t;
  });
}

Prod makeBranch(const Grammar* g) {
  auto piece = [g](const Env& env, const St& st) { return g->piece(env, st); };
  Parser<Env, St, std::vector<std::vector<MatcherFlag>>> directives = star(directiveP());
  auto start = both(lookupEnv<MatcherFlag>(kLine), alt(lit(U'^'), right(lit(U'\\'), lit(U'A'))));
  auto end = both(lookupEnv<MatcherFlag>(kLine), alt(lit(U'$'), right(lit(U'\\'), lit(U'Z'))));
  return mapE(right(directives, both(opt(start), both(plus(piece), left(opt(end), directives)))),
              [](const Env& env, auto v) {
                Plan& plan = env.plan;
                const auto& pieces = v.second.first;
                Id body = pieces[0];
                for (std::size_t i = 1; i < pieces.size(); ++i) body = plan.con(body, pieces[i]);
                if (const auto& e = v.second.second) {
                  const bool eol = e->second == U'$' && e->first == MatcherFlag::Multi_Line;
                  body = plan.con(body, plan.leaf(doAssert<char32_t>(eol ? Assertion<char32_t>(regexp::eol)
                                                                         : Assertion<char32_t>(regexp::suffix<char32_t>))));
                }
                if (const auto& s = v.first) {
                  if (s->second == U'^' && s->first == MatcherFlag::Multi_Line)
                    body = plan.con(plan.leaf(doAssert<char32_t>(regexp::bol)), body);
                  else
                    body = plan.con(plan.leaf(doAssert<char32_t>(prefix<char32_t>), true), body);
                }
                return body;
              });
}

const Grammar& grammar() {
  static const Grammar* const g = [] {
    auto* gr = new Grammar;
    gr->piece = makePiece(gr);
    gr->group = makeGroup(gr);
    gr->expression = makeExpression(gr);
    gr->branch = makeBranch(gr);
    return gr;
  }();
  return *g;
}

}  // namespace

std::optional<ParsedRegexp<char32_t>> mkAbstreeS(std::u32string_view pattern,
                                                 std::span<const UserMatcher<char32_t>> matchers,
                                                 std::span<const Assertion<char32_t>> assertions,
                                                 const std::vector<MatcherFlag>& flags) {
  auto plan = std::make_shared<Plan>();
  if (pattern.empty()) return ParsedRegexp<char32_t>{std::move(plan), -1};
  Env env;
  env.matchers = matchers;
  env.assertions = assertions;
  Settings settings;
  for (const auto& [name, value] : initFlags(flags))
    settings = settings.updated(name == kCase ? kCase : kLine, value);
  const Grammar& g = grammar();
  auto r = initParser(g.expression, std::span<const char32_t>(pattern.data(), pattern.size()), env, settings);
  if (!r || !r->second.empty() || env.tooDeep || env.countTooLarge) return std::nullopt;
  *plan = std::move(env.plan);
  return ParsedRegexp<char32_t>{std::move(plan), r->first};
}

}  // namespace vorn::regexp
