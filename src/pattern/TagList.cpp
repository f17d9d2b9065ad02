// Document tag list (tests: tests/pattern/TagListTest.cpp).
//
// The event stream is walked once; names go into an ordered set, so the
// list is sorted by code point (UTF-8 byte order) without duplicates however
// many names the document holds. Attribute values are never read: an
// undefined entity in one would end the run, and values never become tags.
#include "pattern/TagList.hpp"

#include <set>
#include <variant>

#include "language/Filter.hpp"
#include "platform/FatalError.hpp"
#include "platform/File.hpp"
#include "xml/XMLParse.hpp"

namespace vorn::pattern {
namespace {

template <class Tag>
void addNames(std::set<std::string>& names, const Tag& tag) {
  names.insert(tag.name);
  for (const xml::EventAttribute& a : tag.attributes) names.insert(a.name);
}

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
  throw FatalError(path + ": not a supported document (" + what + ")");
}

}  // namespace

std::vector<std::string> extractTagsFromText(const std::string& path, std::string_view fileText) {
  // The document as a run reads it, so what the window offers and what a
  // run refuses never disagree.
  const std::string_view text = language::fileDocument(path, fileText);
  std::set<std::string> names;
  xml::EventStream events = xml::parseDocument(text);
  while (std::optional<xml::XMLEvent> ev = events.next()) {
    if (const auto* s = std::get_if<xml::StartEvent>(&*ev)) {
      addNames(names, *s);
    } else if (const auto* e = std::get_if<xml::EmptyEvent>(&*ev)) {
      addNames(names, *e);
    } else if (std::holds_alternative<xml::PIEvent>(*ev)) {
      refuse(path, "processing instruction");
    } else if (std::holds_alternative<xml::GERefEvent>(*ev)) {
      refuse(path, "entity reference");
    } else if (std::holds_alternative<xml::CommentEvent>(*ev)) {
      refuse(path, "comment");
    } else if (const auto* err = std::get_if<xml::ErrorEvent>(&*ev)) {
      refuse(path, err->message);
    }
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> extractTags(const std::string& path) {
  return extractTagsFromText(path, platform::readTextFile(path));
}

}  // namespace vorn::pattern
