// Fuzz harness: the query-language lexer and parser on the input text. A
// parse failure is a value; a FatalError is an expected outcome too.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "language/FilterParser.hpp"
#include "platform/FatalError.hpp"
#include "xml/XML.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto r = vorn::language::filterParser(text);
    if (auto* ok = std::get_if<vorn::language::ParseOk>(&r)) (void)vorn::xml::show(ok->value);
  } catch (const vorn::FatalError&) {
  }
  return 0;
}
