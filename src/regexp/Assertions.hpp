// Zero-width tests of (consumed text, rest): start and end of input, start
// and end of line, word boundaries. Tests: tests/regexp/EngineMatchersTest.cpp.
#pragma once

#include "regexp/Matchers.hpp"

namespace vorn::regexp {

// The consumed text is empty: the start of the whole input.
template <class E> bool prefix(const Consumed<E>& c, const Rest<E>&) { return c.empty(); }
// The rest is empty.
template <class E> bool suffix(const Consumed<E>&, const Rest<E>& r) { return r.empty(); }

template <class E> Assertion<E> prefixA() { return [](const Consumed<E>& c, const Rest<E>& r) { return prefix(c, r); }; }
template <class E> Assertion<E> suffixA() { return [](const Consumed<E>& c, const Rest<E>& r) { return suffix(c, r); }; }

bool bol(const Consumed<char32_t>& c, const Rest<char32_t>& r);
bool eol(const Consumed<char32_t>& c, const Rest<char32_t>& r);
// Boundary test with expected truth b; false on an empty input either way.
bool wordBoundIs(bool b, const Consumed<char32_t>& c, const Rest<char32_t>& r);
bool wordBound(const Consumed<char32_t>& c, const Rest<char32_t>& r);
bool notWordBound(const Consumed<char32_t>& c, const Rest<char32_t>& r);

}  // namespace vorn::regexp
