// Match conditions and expression conditions over the bindings of one answer
// (tests: tests/query/ConditionsTest.cpp).
//
// An expression condition is evaluated once per combination of one bound
// value per variable (first variable slowest). Each value reaches the
// evaluator as one token, never as text to be lexed: a value that is one
// number word is bound as a number, anything else as a word, so document
// content cannot change the shape of the condition ("9 in let X=1" is just a
// word). A variable named several times in a condition is bound once.
// Values are read without the "^" decorations that a negative filter's
// bound trees carry, so both filter polarities see the same values.
#include "query/Conditions.hpp"

#include <cstdint>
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

}  // namespace

std::vector<VarBinding> verifyCondAux(const ExprCondition& condition,
                                      const std::vector<VarBinding>& bindings) {
  if (bindings.empty()) return {};
  auto [selected, rest] = extractVars(condition.names, bindings);
  std::vector<VarBinding> out;
  const std::size_t n = combinedBindings(selected);
  if (n > 0) {
    // The combinations, first variable slowest, are visited one at a time
    // (an odometer over the bound lists); only the survivors' positions are
    // kept, never the product.
    std::vector<std::vector<exp::BoundToken>> values(n);
    std::vector<std::string_view> names(n);
    for (std::size_t j = 0; j < n; ++j) {
      names[j] = selected[j].name;
      values[j].reserve(selected[j].trees.size());
      for (const Tree& t : selected[j].trees) values[j].push_back(boundToken(getLabel(t)));
    }
    const exp::PreparedCondition& prepared = condition.prepared->get(condition.text);
    std::vector<std::size_t> at(n, 0);
    std::vector<const exp::BoundToken*> current(n);
    for (std::size_t j = 0; j < n; ++j) current[j] = &values[j][0];
    std::vector<std::uint32_t> survivors;  // n positions per surviving combination
    for (;;) {
      if (prepared.holds(names, current))
        for (std::size_t j = 0; j < n; ++j) survivors.push_back(static_cast<std::uint32_t>(at[j]));
      // The next combination: the last variable moves fastest.
      std::size_t j = n;
      while (j > 0 && ++at[j - 1] == values[j - 1].size()) at[--j] = 0;
      if (j == 0) break;
      for (std::size_t k = j - 1; k < n; ++k) current[k] = &values[k][at[k]];
    }
    if (!survivors.empty()) {
      const std::size_t count = survivors.size() / n;
      for (std::size_t j = 0; j < n; ++j) {
        VarBinding b{selected[j].name, selected[j].id, {}};
        b.trees.reserve(count);
        for (std::size_t s = 0; s < count; ++s) b.trees.push_back(survivorTree(selected[j].trees[survivors[s * n + j]]));
        out.push_back(std::move(b));
      }
    }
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
