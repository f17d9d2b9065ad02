// Text-form helpers. Tests: tests/xml/XMLNodeTest.cpp (quoting); the text
// forms built on them in tests/xml/EventTextFormTest.cpp and DTDTest.cpp.
#include "xml/TextForm.hpp"

#include "platform/Text.hpp"

namespace vorn::xml::textform {
namespace {

// Indexed by code point, so a character below 32 picks its escape name directly.
constexpr const char* kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",  "t",  "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

// Reads s as code points through text::decodeAt. An escape followed by a character that would
// extend it gets "\&": 233 then '1' gives "\233\&1", and SO then 'H' gives "\SO\&H".
void appendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  // What the previous escape needs protected from the next character.
  enum class Pending { None, Numeric, SO } pending = Pending::None;
  for (std::size_t i = 0; i < s.size();) {
    const auto d = text::decodeAt(s, i);
    i += d.len;
    const char32_t c = d.cp;
    if (pending == Pending::Numeric && c >= '0' && c <= '9') out += "\\&";
    if (pending == Pending::SO && c == 'H') out += "\\&";
    // Reset on every character, so the protection covers only the character right after an escape.
    pending = Pending::None;
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 32) {
      out.push_back('\\');
      out += kControlNames[c];
      // SO is the only control name that is the prefix of another (SOH), hence the only one
      // marked.
      if (c == 14) pending = Pending::SO;
    } else if (c == 127) {
      out += "\\DEL";
    } else if (c > 127) {
      out.push_back('\\');
      out += std::to_string(static_cast<unsigned long>(c));
      pending = Pending::Numeric;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

std::string quoted(std::string_view s) {
  std::string out;
  appendQuoted(out, s);
  return out;
}

}  // namespace vorn::xml::textform
