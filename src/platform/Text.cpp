// UTF-8 encoding and Unicode classification. Tests: tests/platform/PlatformTest.cpp
#include "platform/Text.hpp"

#include <utf8proc.h>

#include <cstdint>
#include <cstring>

namespace vorn::text {

// Picks the sequence length from the range of cp: one byte below 0x80, two below 0x800, three
// below 0x10000, four otherwise. Example: U+00E9 (233) gives 0xC0 | (233 >> 6) = 0xC3, then 0x80 |
// (233 & 0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // The lead byte keeps only three bits of cp >> 18, so the four-byte pattern 11110xxx is kept
    // for every input.
    out.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(char32_t cp) {
  std::string s;
  appendUtf8(s, cp);
  return s;
}

std::string encode(std::u32string_view cps) {
  std::string s;
  // Each code point takes at least one byte, so the size of cps is a lower bound for the result.
  s.reserve(cps.size());
  for (char32_t c : cps) appendUtf8(s, c);
  return s;
}

std::u32string decode(std::string_view s) {
  std::u32string out;
  // Each code point consumes at least one byte of s, so s.size() is an upper bound for the result.
  out.reserve(s.size());
  // decodeAt always returns a length of at least 1, so the loop ends; a byte that starts no valid
  // sequence comes out as the code point with that byte's value.
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decodeAt(s, i);
    out.push_back(d.cp);
    i += d.len;
  }
  return out;
}

std::size_t length(std::string_view s) {
  std::size_t n = 0;
  // Counts decodeAt steps, so a lone byte counts as one character just as a valid sequence does:
  // C3 A9 counts 1, a lone C3 also counts 1.
  for (std::size_t i = 0; i < s.size(); ++n) i += decodeAt(s, i).len;
  return n;
}

// Works in two phases. It first looks for the first lone byte of 0x80 or more. If there is none,
// the argument is returned as it is. Otherwise the valid prefix is copied, and only the rest is
// re-encoded.
std::string sanitizeUtf8(std::string s) {
  std::size_t i = 0;
  // Fast path: find the first byte that decodes as a lone non-ASCII byte,
  // stepping over ASCII eight bytes at a time.
  while (i < s.size()) {
    if (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      // The mask picks out the high bit of each of the eight bytes. If all of them are clear, all
      // eight bytes are ASCII, and none can start or continue a multi-byte sequence.
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const Decoded d = decodeAt(s, i);
    // A one-byte result of 0x80 or more means decodeAt found no valid sequence there. One-byte
    // ASCII results are valid and are stepped over.
    if (d.len == 1 && d.cp >= 0x80) break;
    i += d.len;
  }
  if (i == s.size()) return s;
  std::string out(s, 0, i);
  // Each lone byte from 0x80 to 0xFF grows from one byte to two, so the output is at least as long
  // as the input.
  out.reserve(s.size() + 16);
  while (i < s.size()) {
    const Decoded d = decodeAt(s, i);
    // A length of 1 is either ASCII, which appendUtf8 writes back unchanged, or a lone byte, which
    // becomes two bytes: 0xE9 becomes C3 A9. Valid multi-byte sequences are copied byte for byte.
    if (d.len == 1) appendUtf8(out, d.cp);
    else out.append(s, i, d.len);
    i += d.len;
  }
  return out;
}

namespace {
utf8proc_category_t category(char32_t c) {
  // Values above the Unicode range are classed as unassigned (Cn), so they never reach utf8proc.
  if (c > 0x10FFFF) return UTF8PROC_CATEGORY_CN;
  return utf8proc_category(static_cast<utf8proc_int32_t>(c));
}
}  // namespace

bool isLetter(char32_t c) {
  // Setting bit 0x20 folds ASCII upper case onto lower case: 'A' (0x41) becomes 'a' (0x61).
  // Neighbours such as '@' and '[' land on '`' and '{', which are outside a..z.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  switch (category(c)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool isNumber(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  switch (category(c)) {
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

bool isDecimalDigit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return category(c) == UTF8PROC_CATEGORY_ND;
}

bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool isAlphaNum(char32_t c) { return isLetter(c) || isNumber(c); }

bool isUpper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  const auto cat = category(c);
  return cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LT;
}

bool isLower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return category(c) == UTF8PROC_CATEGORY_LL;
}

bool isSpace(char32_t c) {
  // The range \t..\r covers tab, LF, VT, FF and CR. U+0085 is a control character, so the Zs test
  // below would not catch it; that is why it is listed here.
  if (c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0) return true;
  if (c < 0x80) return false;
  return category(c) == UTF8PROC_CATEGORY_ZS;
}

char32_t toUpper(char32_t c) {
  // 32 is the distance from 'a' to 'A' in ASCII. Values above 0x10FFFF are returned unchanged
  // instead of being passed to utf8proc.
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t toLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

}  // namespace vorn::text
