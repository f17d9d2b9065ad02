// Fuzz harness: the document index. Indexes the input as a document text,
// looks up every key of both indexes (both kinds), reads the mapping of every
// recorded number and reads the data tree; a FatalError is an expected outcome.
#include <cstddef>
#include <cstdint>
#include <string>

#include "index/MyParser.hpp"
#include "platform/FatalError.hpp"
#include "xml/XML.hpp"

namespace {

template <class F>
void expectingFatal(F&& f) {
  try {
    f();
  } catch (const vorn::FatalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorn::index;
  ParsedText parsed = parseText(std::string(reinterpret_cast<const char*>(data), size));
  expectingFatal([&] {
    for (const IndexEntry& e : parsed.elementIndex.entries()) {
      (void)getRef(parsed.elementIndex, e.key, "E");
      (void)getRef(parsed.elementIndex, e.key, "N");
    }
  });
  expectingFatal([&] {
    for (const IndexEntry& e : parsed.textIndex.entries()) {
      (void)getRef(parsed.textIndex, e.key, "E");
      (void)getRef(parsed.textIndex, e.key, "N");
    }
  });
  expectingFatal([&] {
    for (const auto& [pre, label] : parsed.mapping.pairs()) (void)getMapName(parsed.mapping, pre);
  });
  expectingFatal([&] { (void)vorn::xml::show(parsed.dataTree->get()); });
  return 0;
}
