// Fuzz harness: the whole runner. Input: a query text, a NUL byte, then a
// document text. The query is parsed as filterXML2 parses it; every file the
// query names (its own and those of nested queries) is replaced by the
// document given in memory, and the query then runs and prints as in
// filterXML2. A parse failure or a FatalError is an expected outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "language/Filter.hpp"
#include "language/FilterParser.hpp"
#include "platform/FatalError.hpp"
#include "xml/XML.hpp"

namespace {

bool isElement(const vorn::xml::Tree& t, std::string_view name) {
  const auto* el = std::get_if<vorn::xml::ELNode>(&t.label());
  return el && el->name == name;
}

// The rule tree with each file source replaced by the in-memory document.
// Nesting is bounded by the input length, a few hundred levels at most.
vorn::xml::Tree inMemory(const vorn::xml::Tree& rule, const std::string& document) {
  std::vector<vorn::xml::Tree> children = rule.children();
  if (children.size() == 6) {
    vorn::xml::Tree& source = children[2];
    if (isElement(source, "file"))
      source = vorn::xml::elTree("xml", {vorn::xml::txTree(document)});
    else if (isElement(source, "rule"))
      source = inMemory(source, document);
  }
  return vorn::xml::Tree(rule.label(), std::move(children));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view query = input.substr(0, nul);
  const std::string document(nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1));
  try {
    auto r = vorn::language::filterParser(query);
    const auto* ok = std::get_if<vorn::language::ParseOk>(&r);
    if (!ok || !isElement(ok->value, "rule")) return 0;
    const vorn::xml::Tree rule = inMemory(ok->value, document);
    (void)vorn::language::showFormattedXML(0, 1, vorn::language::extractElem(rule.children(), 1));
  } catch (const vorn::FatalError&) {
  }
  return 0;
}
