// The event stream checked against the combinator form of the grammar on
// many generated documents: same events, same end, same fatal errors at the
// same point.
#include <gtest/gtest.h>

#include <random>

#include "platform/FatalError.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::xml {
namespace {

std::string render(const XMLEvent& ev) {
  try {
    // Showing an event can throw a FatalError, for instance from an attribute value that fails to
    // expand; render turns it into text so that both forms compare the failure.
    return show(ev);
  } catch (const FatalError& e) {
    return "<value fails: " + e.text() + ">";
  }
}

std::string viaStream(const std::string& doc, bool prolog) {
  std::string out;
  try {
    // prolog chooses parseDocument, which reads a prolog first, over parseInstance.
    EventStream s = prolog ? parseDocument(doc) : parseInstance(doc);
    while (auto ev = s.next()) out += render(*ev) + "\n";
  } catch (const FatalError& e) {
    // A fatal error ends the output, after the events already taken.
    out += "FATAL " + e.text() + "\n";
  }
  return out;
}

std::string viaCombinators(const std::string& doc, bool prolog) {
  // The combinator form returns all its events at once, together with an optional fatal message.
  const auto r = parseDocumentWithCombinatorsForTesting(doc, prolog);
  std::string out;
  for (const auto& ev : r.events) out += render(ev) + "\n";
  if (r.fatal) out += "FATAL " + *r.fatal + "\n";
  return out;
}

TEST(EventStreamAgainstCombinators, GeneratedDocuments) {
  const std::vector<std::string> pieces = {
      "<a>", "</a>", "<b x='1'>", "<c y=\"&lt;\"/>", "<d z=v>", " ", "\n", "text", "&amp;", "&#65;",
      "&bad", "<!-- c -->", "<!---->", "<?p d?>", "<?xml version='1.0'?>", "<!DOCTYPE a>",
      "<!DOCTYPE a [", "]>", "<![CDATA[x<y]]>", "<![CDATA[", "]]>", ">", "<", "=", "'", "\"", "-",
      "--", "/", "/>", "<!", "<![IGNORE[", "&#x41;", "<]]>", "<!ELEMENT", "SYSTEM", "'s'", "PUBLIC",
      "?>", "<![CDATA[<![", "<e w='&q;'>", "<f", " g", "=h", "&", "#", "%", ";", "<?", "<!--", "-->",
      "\xC2\xA0", "\xC3\xA9"};
  // The fixed seed gives the same 20000 documents on every run.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> len(1, 9);
  for (int i = 0; i < 20000; ++i) {
    std::string doc;
    const int n = len(rng);
    for (int k = 0; k < n; ++k) doc += pieces[pick(rng)];
    // One document in four is parsed without a prolog.
    const bool prolog = i % 4 != 0;
    ASSERT_EQ(viaStream(doc, prolog), viaCombinators(doc, prolog)) << "document: " << doc;
  }
}

}  // namespace
}  // namespace vorn::xml
