// The compiler entry of the text dialect: runs the grammar and hands an
// accepted tree to the automaton construction. Covered by
// tests/regexp/SyntaxSearchTest.cpp.
#include "regexp/CompileRES.hpp"

#include "platform/Text.hpp"
#include "regexp/AugmentTree.hpp"
#include "regexp/ParseStringRegexp.hpp"

namespace vorn::regexp {

namespace {

// Whether every match must begin at the start of the input: the leftmost
// leaves of every alternative are start-anchored elements. A leftmost back
// reference (or END) is not anchored, so a search whose first attempt fails
// goes on one character later instead of asking a leaf that has no answer.
bool startAnchored(const Abstree<char32_t>& t) {
  std::vector<const Abstree<char32_t>*> stack{&t};
  while (!stack.empty()) {
    const Abstree<char32_t>* u = stack.back();
    stack.pop_back();
    switch (u->kind()) {
      case AbsKind::EL:
        if (!u->node().prefix) return false;
        break;
      case AbsKind::BACKREF:
      case AbsKind::END: return false;
      case AbsKind::CON: stack.push_back(&u->node().a); break;
      case AbsKind::ALT:
        stack.push_back(&u->node().b);
        stack.push_back(&u->node().a);
        break;
      default: stack.push_back(&u->node().a); break;  // the unary kinds
    }
  }
  return true;
}

}  // namespace

std::optional<CompiledRegexp<char32_t>> compileRegexpS(std::string_view expression,
                                                       const std::vector<MatcherFlag>& flags,
                                                       const std::vector<UserMatcher<char32_t>>& matchers,
                                                       const std::vector<Assertion<char32_t>>& assertions) {
  const std::u32string pattern = text::decode(expression);
  auto parsed = mkAbstreeS(pattern, matchers, assertions, flags);
  if (!parsed) return std::nullopt;
  // The pattern is accepted; an interval that cannot be built shows only
  // when the compiled expression is first used.
  if (parsed->failsToBuild()) return compileFailing<char32_t>("Invalid interval in Regular Expression");
  Abstree<char32_t> tree = parsed->tree();
  CompiledRegexp<char32_t> c = compileAbstree<char32_t>(tree);
  c.anchored = std::make_shared<const Lazy<bool>>([tree] { return startAnchored(tree); });
  return c;
}

std::optional<Abstree<char32_t>> makeit(std::string_view pattern) {
  const std::u32string text32 = text::decode(pattern);
  auto parsed = mkAbstreeS(text32, {}, {}, {});
  if (!parsed) return std::nullopt;
  return augmentT<char32_t>(parsed->tree()).first;
}

}  // namespace vorn::regexp
