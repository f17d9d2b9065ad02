// UTF-8 texts as code points: the one decoding helper, encoding, and the
// Unicode classification and case mapping every module shares.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::text {

// One decoded code point and the number of bytes it took.
struct Decoded {
  char32_t cp;     // the code point
  std::size_t len; // bytes consumed, at least 1
};

// Decodes the code point starting at byte i of s (i < s.size()). A byte that
// does not start a valid UTF-8 sequence is read as the character with that
// byte's code and takes one byte.
inline Decoded decodeAt(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  auto c = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) return {((b0 & 0x1Fu) << 6) | c(1), 2};
  if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
    const char32_t cp = ((b0 & 0x0Fu) << 12) | (c(1) << 6) | c(2);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
  }
  if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
    const char32_t cp = ((b0 & 0x07u) << 18) | (c(1) << 12) | (c(2) << 6) | c(3);
    if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
  }
  return {b0, 1};
}

// Appends the UTF-8 encoding of cp (any value up to 0x10FFFF; surrogates are
// encoded as they stand so that every decoded value round-trips).
void appendUtf8(std::string& out, char32_t cp);
std::string encode(char32_t cp);
std::string encode(std::u32string_view cps);

// The code points of s, decoded with decodeAt.
std::u32string decode(std::string_view s);

// Number of code points in s.
std::size_t length(std::string_view s);

// Re-encodes s so that every byte that decodeAt reads as a lone byte becomes
// the proper encoding of that character; valid texts come back unchanged.
std::string sanitizeUtf8(std::string s);

// Unicode classification (utf8proc tables, never the C locale).
bool isLetter(char32_t c);       // general categories Lu, Ll, Lt, Lm, Lo
bool isNumber(char32_t c);       // general categories Nd, Nl, No
bool isDecimalDigit(char32_t c); // general category Nd
bool isAsciiDigit(char32_t c);   // '0'..'9' (only tests call it)
bool isAlphaNum(char32_t c);     // isLetter || isNumber
bool isUpper(char32_t c);        // Lu or Lt
bool isLower(char32_t c);        // Ll
// White space: the ASCII blanks (space, \t \n \v \f \r), U+0085, U+00A0 and
// the space separators (Zs).
bool isSpace(char32_t c);
char32_t toUpper(char32_t c);    // simple upper-case mapping
char32_t toLower(char32_t c);    // simple lower-case mapping

}  // namespace vorn::text
