// Fuzz harness: the XML scanner and event parser. Pulls every event and
// reads every attribute value; a FatalError is an expected outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/FatalError.hpp"
#include "xml/XMLParse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto events = vorn::xml::parseDocument(std::string_view(text));
    while (auto ev = events.next()) {
      auto readAll = [](const vorn::xml::EventAttributes& atts) {
        for (const auto& a : atts) {
          try {
            (void)a.value();
          } catch (const vorn::FatalError&) {
          }
        }
      };
      if (auto* s = std::get_if<vorn::xml::StartEvent>(&*ev)) readAll(s->attributes);
      if (auto* e = std::get_if<vorn::xml::EmptyEvent>(&*ev)) readAll(e->attributes);
      (void)vorn::xml::show(*ev);
    }
  } catch (const vorn::FatalError&) {
  }
  return 0;
}
