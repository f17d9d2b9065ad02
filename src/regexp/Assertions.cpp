// Character assertions; tests: tests/regexp/EngineMatchersTest.cpp.
#include "regexp/Assertions.hpp"

namespace vorn::regexp {

// True at the start of input or just after a newline; c.front() is taken as the character before
// the position.
bool bol(const Consumed<char32_t>& c, const Rest<char32_t>&) { return c.empty() || c.front() == U'\n'; }
bool eol(const Consumed<char32_t>&, const Rest<char32_t>& r) { return r.empty() || r.front() == U'\n'; }

bool wordBoundIs(bool b, const Consumed<char32_t>& c, const Rest<char32_t>& r) {
  const bool hasP = !c.empty();
  const bool hasN = !r.empty();
  // With empty input on both sides, both wordBound and notWordBound return false.
  if (!hasP && !hasN) return false;
  if (!hasP) return isWordChar(r.front()) == b;
  if (!hasN) return isWordChar(c.front()) == b;
  // Between two word characters, as in a|b, the sides agree, so only b == false yields true.
  return (isWordChar(c.front()) != isWordChar(r.front())) == b;
}
bool wordBound(const Consumed<char32_t>& c, const Rest<char32_t>& r) { return wordBoundIs(true, c, r); }
bool notWordBound(const Consumed<char32_t>& c, const Rest<char32_t>& r) { return wordBoundIs(false, c, r); }

}  // namespace vorn::regexp
