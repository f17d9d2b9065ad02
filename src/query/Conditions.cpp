// Match conditions and expression conditions over the bindings of one answer
// (tests: tests/query/ConditionsTest.cpp, ConditionLimitsTest.cpp,
// ExprConditionsReferenceTest.cpp).
//
// An expression condition holds or not for each combination of one bound
// value per variable (first variable slowest); a combination of values
// that repeats is decided once. Each value reaches the
// evaluator as one token, never as text to be lexed: a value that is one
// number word is bound as a number, anything else as a word, so document
// content cannot change the shape of the condition ("9 in let X=1" is just a
// word). A variable named several times in a condition is bound once.
// Values are read without the "^" decorations that a negative filter's
// bound trees carry, so both filter polarities see the same values.
#include "query/Conditions.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "query/DeleteEmb.hpp"
#include "query/Exp.hpp"
#include "regexp/Regexp.hpp"

namespace vorn::query {

namespace {

bool isTextNode(const Tree& t) { return std::holds_alternative<xml::TXNode>(t.label()); }

}  // namespace

// ---- Match conditions ---------------------------------------------------------

namespace {

bool passed(std::string_view pattern, std::optional<bool> whole) {
  // A pattern too large to search would otherwise read as one that does
  // not parse, and quietly let through the empty texts alone.
  if (!whole)
    throw FatalError("Attention: the regular expression of a match condition is too large to search (" +
                     std::to_string(pattern.size()) + " bytes, an automaton of more than " +
                     std::to_string(regexp::kMaxAutomatonSize) + " entries)");
  return *whole;
}

}  // namespace

bool passesWhole(std::string_view pattern, std::string_view text) {
  return passed(pattern, regexp::matchesWholeS(pattern, text));
}

std::string extractText(const Tree& tree) {
  std::string out;
  std::vector<const Tree*> stack{&tree};
  while (!stack.empty()) {
    const Tree* t = stack.back();
    stack.pop_back();
    if (isTextNode(*t)) {
      out += getLabelComponent(labelText(*t), 1);
      out += ' ';
      continue;
    }
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

std::vector<Tree> verifyMatch(std::string_view pattern, const std::vector<Tree>& trees, const KnownTexts& known) {
  std::vector<Tree> out;
  for (const Tree& t : trees) {
    if (isTextNode(t)) {
      if (passesWhole(pattern, getLabelComponent(labelText(t), 1))) out.push_back(t);
      continue;
    }
    if (const std::optional<KnownText> k = known ? known(t) : std::nullopt) {
      if (passed(pattern, regexp::matchesWholeDecodedS(pattern, k->decoded, k->exact)))
        out.push_back(xml::txTree(std::string(k->bytes)));
      continue;
    }
    std::string s = extractText(t);
    if (passesWhole(pattern, s)) out.push_back(xml::txTree(std::move(s)));
  }
  return out;
}

std::vector<VarBinding> verifyREaux(const MatchCondition& condition,
                                    const std::vector<VarBinding>& bindings, const KnownTexts& known) {
  std::vector<VarBinding> out;
  for (const VarBinding& b : bindings) {
    if (b.name != condition.variable) {
      out.push_back(b);
      continue;
    }
    std::vector<Tree> kept = verifyMatch(condition.pattern, b.trees, known);
    if (!kept.empty()) out.push_back({b.name, b.id, std::move(kept)});
  }
  return out;
}

std::vector<VarBinding> verifyRegExp(const std::vector<MatchCondition>& conditions,
                                     const std::vector<VarBinding>& bindings, const KnownTexts& known) {
  std::vector<VarBinding> cur = bindings;
  for (const MatchCondition& c : conditions) cur = verifyREaux(c, cur, known);
  return cur;
}

std::vector<VarBinding> verifyConditions(const std::vector<VarBinding>& bindings,
                                         const std::vector<MatchCondition>& matchConditions,
                                         const std::vector<ExprCondition>& exprConditions,
                                         const KnownTexts& known) {
  if (bindings.empty()) return {};
  return verifyOtherCond(exprConditions, verifyRegExp(matchConditions, bindings, known));
}

// ---- Expression conditions ----------------------------------------------------

std::string getLabel(const Tree& tree) {
  if (isTextNode(tree) || tree.isLeaf()) return getLabelComponent(labelText(tree), 1);
  return extractText(tree);
}

std::pair<std::vector<VarBinding>, std::vector<VarBinding>> extractVars(
    const std::vector<std::string>& names, const std::vector<VarBinding>& bindings) {
  std::vector<VarBinding> selected;
  std::vector<VarBinding> rest = bindings;
  std::unordered_set<std::string> seen;
  for (const std::string& n : names) {
    if (!seen.insert(n).second) continue;  // a repeated name shares its binding
    auto it = rest.begin();
    while (it != rest.end() && it->name != n) ++it;
    if (it == rest.end()) throw FatalError("Attention: variable " + n + "doesn't exists.");
    selected.push_back(std::move(*it));
    rest.erase(it);
  }
  return {std::move(selected), std::move(rest)};
}

std::vector<Combination> buildSingleElem(const VarBinding& binding) {
  std::vector<Combination> out;
  out.reserve(binding.trees.size());
  for (const Tree& t : binding.trees) out.push_back({BoundValue{binding.name, binding.id, getLabel(t), t}});
  return out;
}

std::vector<Combination> buildCouples(const std::vector<Combination>& left,
                                      const std::vector<Combination>& right) {
  if (right.empty()) return left;
  if (left.empty()) return {};
  std::vector<Combination> out;
  out.reserve(left.size() * right.size());
  for (const Combination& x : left) {
    for (const Combination& y : right) {
      Combination c = x;
      c.insert(c.end(), y.begin(), y.end());
      out.push_back(std::move(c));
    }
  }
  return out;
}

std::vector<Combination> organizeAssoc(const std::vector<VarBinding>& bindings) {
  std::vector<Combination> acc;
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) acc = buildCouples(buildSingleElem(*it), acc);
  return acc;
}

namespace {

bool isBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0xA0;
}

// The value without the blanks around it.
std::string_view trimBlanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    const text::Decoded d = text::decodeAt(s, b);
    if (!isBlank(d.cp)) break;
    b += d.len;
  }
  std::size_t e = s.size();
  while (e > b) {
    // Step back over one code point.
    std::size_t p = e - 1;
    while (p > b && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) --p;
    const text::Decoded d = text::decodeAt(s, p);
    if (p + d.len != e || !isBlank(d.cp)) break;
    e = p;
  }
  return s.substr(b, e - b);
}

bool isNumberWord(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return true;
}

}  // namespace

namespace {

// A bound value as one token: a number word is bound as a number, anything
// else as a word.
exp::BoundToken boundToken(std::string_view value) {
  const std::string_view v = trimBlanks(value);
  return exp::BoundToken(exp::Token{isNumberWord(v) ? exp::TokenKind::TokenFloat : exp::TokenKind::TokenString,
                                    std::string(v)});
}

bool holdsFor(const Combination& combination, const exp::PreparedCondition& condition) {
  std::vector<exp::BoundToken> tokens;
  tokens.reserve(combination.size());
  std::vector<std::string_view> names;
  std::vector<const exp::BoundToken*> values;
  for (const BoundValue& bv : combination) {
    tokens.push_back(boundToken(bv.value));
    names.push_back(bv.name);
  }
  for (const exp::BoundToken& t : tokens) values.push_back(&t);
  return condition.holds(names, values);
}

}  // namespace

const exp::PreparedCondition& PreparedText::get(std::string_view text) {
  if (!prepared_ || text_ != text) {
    prepared_.emplace(text);
    text_ = std::string(text);
  }
  return *prepared_;
}

bool evalAssoc(const Combination& combination, std::string_view text) {
  return holdsFor(combination, exp::PreparedCondition(text));
}

std::vector<Combination> evalCond(const std::vector<Combination>& combinations, std::string_view text) {
  std::vector<Combination> out;
  if (combinations.empty()) return out;
  // The condition's own tokens do not depend on the values: lex them once.
  const exp::PreparedCondition condition(text);
  for (const Combination& c : combinations)
    if (holdsFor(c, condition)) out.push_back(c);
  return out;
}

std::vector<VarBinding> reOrganize(const std::vector<Combination>& survivors) {
  std::vector<VarBinding> out;
  if (survivors.empty()) return out;
  const Combination& first = survivors.front();
  for (std::size_t j = 0; j < first.size(); ++j) {
    VarBinding b{first[j].name, first[j].id, {}};
    for (const Combination& s : survivors) {
      const BoundValue& bv = s[j];
      // A text leaf comes back as it was; an element as a text leaf of its
      // value, except one with content, which comes back whole.
      if (isTextNode(bv.tree)) {
        b.trees.push_back(bv.tree);
      } else if (bv.tree.isLeaf()) {
        b.trees.push_back(xml::txTree(labelText(bv.tree)));
      } else {
        b.trees.push_back(bv.tree);
      }
    }
    out.push_back(std::move(b));
  }
  return out;
}

namespace {

// How many of the selected bindings the combinations run over, as
// organizeAssoc builds them from the last binding backwards: a binding
// without trees empties the product, and an empty product takes the next
// binding in front of it as a product of its own.
std::size_t combinedBindings(const std::vector<VarBinding>& selected) {
  bool empty = true;
  std::size_t end = 0;
  for (std::size_t k = selected.size(); k-- > 0;) {
    if (empty) {
      end = k + 1;
      empty = selected[k].trees.empty();
    } else if (selected[k].trees.empty()) {
      empty = true;
    }
  }
  return empty ? 0 : end;
}

// A tree as a survivor's binding holds it (as reOrganize rebuilds it).
Tree survivorTree(const Tree& t) {
  if (!isTextNode(t) && t.isLeaf()) return xml::txTree(labelText(t));
  return t;
}

// The values of one variable's bound trees: each distinct value once, in
// the order of the first tree that has it, and for every tree the number of
// its value. Two values are one when the evaluator holds the same for them:
// the same kind and the same stored text (007, 7 and 7.0 all hold 7.0; a
// word holds itself). Nothing else of a value reaches the condition.
struct PositionValues {
  std::vector<exp::BoundToken> distinct;  // in the order of first appearance
  std::vector<std::uint32_t> of;          // per bound tree, its index in `distinct`
  std::vector<std::vector<std::uint32_t>> trees;  // per distinct value, its trees' positions, ascending
};

PositionValues positionValues(const std::vector<Tree>& trees) {
  PositionValues pv;
  pv.of.reserve(trees.size());
  std::unordered_map<std::string, std::uint32_t> byText;  // value without blanks around it -> index
  std::unordered_map<std::string, std::uint32_t> held;    // kind and stored text -> index
  for (const Tree& t : trees) {
    const std::string label = getLabel(t);
    const auto [it, fresh] = byText.try_emplace(std::string(trimBlanks(label)), 0);
    if (fresh) {
      exp::BoundToken token = boundToken(it->first);
      std::string key(1, static_cast<char>(token.token().kind));
      key += token.stored();
      const auto [h, first] = held.try_emplace(std::move(key), static_cast<std::uint32_t>(pv.distinct.size()));
      if (first) {
        pv.distinct.push_back(std::move(token));
        pv.trees.emplace_back();
      }
      it->second = h->second;
    }
    pv.trees[it->second].push_back(static_cast<std::uint32_t>(pv.of.size()));
    pv.of.push_back(it->second);
  }
  return pv;
}

// Above this many combinations of distinct values, their table of outcomes
// is not built (2^30 bits, 128 MiB): every combination is evaluated in turn.
constexpr std::uint64_t kMaxDistinctCombinations = std::uint64_t{1} << 30;

// Beyond this many survivors the rebuilt bindings grow as they fill: a
// number this large comes from products that no memory would hold anyway.
constexpr std::uint64_t kMaxReservedSurvivors = std::uint64_t{1} << 26;

// The product of the sizes, or nothing when it passes `limit`.
template <class Size>
std::optional<std::uint64_t> productUpTo(const std::vector<PositionValues>& pos, Size size, std::uint64_t limit) {
  std::uint64_t p = 1;
  for (const PositionValues& v : pos) {
    const std::uint64_t s = size(v);
    if (s != 0 && p > limit / s) return std::nullopt;
    p *= s;
  }
  return p;
}

// Every combination of one tree per variable, first variable slowest, each
// evaluated in turn; `keep` gets the tree positions of each survivor.
template <class Keep>
void everyCombination(const exp::PreparedCondition& prepared, std::span<const std::string_view> names,
                      const std::vector<PositionValues>& pos, Keep&& keep) {
  const std::size_t n = pos.size();
  std::vector<std::size_t> at(n, 0);
  std::vector<const exp::BoundToken*> current(n);
  for (std::size_t j = 0; j < n; ++j) current[j] = &pos[j].distinct[pos[j].of[0]];
  for (;;) {
    if (prepared.holds(names, current)) keep(at);
    // The next combination: the last variable moves fastest.
    std::size_t j = n;
    while (j > 0 && ++at[j - 1] == pos[j - 1].of.size()) at[--j] = 0;
    if (j == 0) break;
    for (std::size_t k = j - 1; k < n; ++k) current[k] = &pos[k].distinct[pos[k].of[at[k]]];
  }
}

// The same survivors, in the same order, deciding each combination of
// distinct values once. Those combinations are evaluated in the order of
// their first appearance among all combinations (each variable's distinct
// values in the order of their first tree), so the first one that fails is
// the one every combination in turn would fail at, with the same message.
// The survivors are then read off a table of outcomes; a variable position
// whose value leaves no survivor below it is never entered.
//
// Pays when values repeat: after "A < B" over 200 numbers each variable
// holds 19,900 trees of 200 values, and "A + B < 0" then decides 40,000
// combinations instead of 396 million. With no repeated value it would
// evaluate as many and is not used. `expect` learns the number of
// survivors (at most UINT64_MAX) before `keep` gets the first of them.
template <class Expect, class Keep>
bool distinctCombinations(const exp::PreparedCondition& prepared, std::span<const std::string_view> names,
                          const std::vector<PositionValues>& pos, Expect&& expect, Keep&& keep) {
  const std::size_t n = pos.size();
  const std::optional<std::uint64_t> total =
      productUpTo(pos, [](const PositionValues& v) { return v.distinct.size(); }, kMaxDistinctCombinations);
  if (!total) return false;
  const std::optional<std::uint64_t> all =
      productUpTo(pos, [](const PositionValues& v) { return v.of.size(); }, UINT64_MAX);
  if (all && *all == *total) return false;

  // alive[n] holds the outcome of every combination of distinct values, in
  // mixed radix (last variable fastest); alive[k] tells for each choice of
  // the first k values whether any combination that extends it survives.
  std::vector<std::vector<bool>> alive(n + 1);
  alive[n].resize(*total);
  std::uint64_t survivors = 0;
  {
    // Each combination of values stands for as many combinations of trees
    // as the product of the values' tree counts.
    auto saturatingProduct = [](std::uint64_t a, std::uint64_t b) {
      return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
    };
    std::vector<std::size_t> d(n, 0);
    std::vector<const exp::BoundToken*> current(n);
    std::vector<std::uint64_t> weight(n + 1, 1);  // weight[k]: product of the counts of the first k values
    for (std::size_t j = 0; j < n; ++j) {
      current[j] = &pos[j].distinct[0];
      weight[j + 1] = saturatingProduct(weight[j], pos[j].trees[0].size());
    }
    for (std::uint64_t index = 0;; ++index) {
      if (prepared.holds(names, current)) {
        alive[n][index] = true;
        survivors = survivors > UINT64_MAX - weight[n] ? UINT64_MAX : survivors + weight[n];
      }
      std::size_t j = n;
      while (j > 0 && ++d[j - 1] == pos[j - 1].distinct.size()) d[--j] = 0;
      if (j == 0) break;
      for (std::size_t k = j - 1; k < n; ++k) {
        current[k] = &pos[k].distinct[d[k]];
        weight[k + 1] = saturatingProduct(weight[k], pos[k].trees[d[k]].size());
      }
    }
  }
  for (std::size_t k = n; k-- > 0;) {
    const std::size_t width = pos[k].distinct.size();
    alive[k].resize(alive[k + 1].size() / width);
    for (std::size_t p = 0; p < alive[k].size(); ++p) {
      bool any = false;
      for (std::size_t v = 0; v < width && !any; ++v) any = alive[k + 1][p * width + v];
      alive[k][p] = any;
    }
  }
  if (!alive[0][0]) return true;
  expect(survivors);

  // For a choice of the first k values, the trees of variable k that keep a
  // survivor below them; built once per choice, since many tree positions
  // share one choice.
  std::vector<std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>> kids(n);
  auto kidsOf = [&](std::size_t k, std::uint64_t prefix) -> const std::vector<std::uint32_t>* {
    const auto [it, fresh] = kids[k].try_emplace(prefix);
    if (!fresh) return &it->second;
    const PositionValues& v = pos[k];
    const std::uint64_t base = prefix * v.distinct.size();
    std::vector<std::uint32_t>& out = it->second;
    std::size_t count = 0;
    for (std::size_t d = 0; d < v.distinct.size(); ++d)
      if (alive[k + 1][base + d]) count += v.trees[d].size();
    if (count * 8 < v.of.size()) {
      // Few trees: gathered by value and put back in tree order.
      for (std::size_t d = 0; d < v.distinct.size(); ++d)
        if (alive[k + 1][base + d]) out.insert(out.end(), v.trees[d].begin(), v.trees[d].end());
      std::sort(out.begin(), out.end());
    } else {
      out.reserve(count);
      for (std::size_t i = 0; i < v.of.size(); ++i)
        if (alive[k + 1][base + v.of[i]]) out.push_back(static_cast<std::uint32_t>(i));
    }
    return &out;
  };
  // Depth-first over tree positions in combination order; one frame per
  // variable.
  struct Frame {
    const std::vector<std::uint32_t>* kids;  // the trees of this variable to visit
    std::size_t next;                        // the next of them
    std::uint64_t prefix;                    // the choice of values in front of it
  };
  std::vector<std::size_t> at(n, 0);
  std::vector<Frame> stack;
  stack.reserve(n);
  stack.push_back({kidsOf(0, 0), 0, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::size_t k = stack.size() - 1;
    if (f.next == f.kids->size()) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t i = (*f.kids)[f.next++];
    at[k] = i;
    if (k + 1 == n) {
      keep(at);
      continue;
    }
    const std::uint64_t prefix = f.prefix * pos[k].distinct.size() + pos[k].of[i];
    const std::vector<std::uint32_t>* below = kidsOf(k + 1, prefix);
    stack.push_back({below, 0, prefix});
  }
  return true;
}

}  // namespace

std::vector<VarBinding> verifyCondAux(const ExprCondition& condition,
                                      const std::vector<VarBinding>& bindings) {
  if (bindings.empty()) return {};
  auto extracted = extractVars(condition.names, bindings);
  const std::vector<VarBinding>& selected = extracted.first;
  std::vector<VarBinding>& rest = extracted.second;
  std::vector<VarBinding> out;
  const std::size_t n = combinedBindings(selected);
  if (n > 0) {
    // The combinations, first variable slowest; only the survivors' trees
    // are kept, never the product.
    std::vector<PositionValues> pos;
    pos.reserve(n);
    std::vector<std::string_view> names(n);
    for (std::size_t j = 0; j < n; ++j) {
      names[j] = selected[j].name;
      pos.push_back(positionValues(selected[j].trees));
    }
    const exp::PreparedCondition& prepared = condition.prepared->get(condition.text);
    std::vector<std::vector<Tree>> kept(n);
    auto keep = [&](const std::vector<std::size_t>& at) {
      for (std::size_t j = 0; j < n; ++j) kept[j].push_back(survivorTree(selected[j].trees[at[j]]));
    };
    // Room for the survivors where their number is known and can be held.
    auto expect = [&](std::uint64_t count) {
      if (count > kMaxReservedSurvivors) return;
      for (std::vector<Tree>& k : kept) k.reserve(static_cast<std::size_t>(count));
    };
    if (!distinctCombinations(prepared, names, pos, expect, keep)) everyCombination(prepared, names, pos, keep);
    if (!kept[0].empty())
      for (std::size_t j = 0; j < n; ++j) out.push_back({selected[j].name, selected[j].id, std::move(kept[j])});
  }
  for (auto& r : rest) out.push_back(std::move(r));
  return out;
}

std::vector<VarBinding> verifyOtherCond(const std::vector<ExprCondition>& conditions,
                                        const std::vector<VarBinding>& bindings) {
  std::vector<VarBinding> cur = bindings;
  for (const ExprCondition& c : conditions) cur = verifyCondAux(c, cur);
  return cur;
}

}  // namespace vorn::query
