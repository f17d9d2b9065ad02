// The fast numbering walk checked against a slow, direct reference: the walk
// written step by step over the event list with the recording operations,
// on generated small documents.
#include <gtest/gtest.h>

#include <random>

#include "index/MyParser.hpp"

using namespace vorn::index;
namespace xml = vorn::xml;

namespace {

using Events = std::vector<xml::XMLEvent>;

// Holds the recordings so far, the last number used, the trees built at this level, and the events
// left after the end that closed it.
struct RefResult {
  Recordings acc;
  std::int32_t counter;
  std::vector<xml::Tree> forest;
  Events rest;
};

// Each attribute as a start tag "@" + name, its value text, an end tag.
Events attrs(const xml::EventAttributes& as, Events rest) {
  Events out;
  for (const auto& a : as) {
    out.push_back(xml::StartEvent{"@" + a.name, {}});
    out.push_back(xml::TextEvent{a.value()});
    out.push_back(xml::EndEvent{a.name});
  }
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Only space, tab and newline count as blank, so a lone "\r" is kept as text.
bool blank(const std::string& t) { return t.find_first_not_of(" \t\n") == std::string::npos; }

// The walk, one event at a time, recursing for children and siblings.
RefResult build(Events evs, Recordings acc, std::int32_t counter, std::int32_t level) {
  if (evs.empty()) return {acc, counter, {}, {}};
  const xml::XMLEvent ev = evs.front();
  Events rest(evs.begin() + 1, evs.end());
  // An end event closes the current level and hands back the events after it for the parent's
  // siblings.
  if (std::holds_alternative<xml::EndEvent>(ev)) return {acc, counter, {}, rest};
  if (const auto* t = std::get_if<xml::TextEvent>(&ev)) {
    if (blank(t->text)) return build(rest, acc, counter, level);
    const std::int32_t p = counter + 1;
    acc = updateStructures(acc, t->text, NodePos{p, level, p, 0, 0, xml::txTree(t->text)}, p, 0);
    RefResult r = build(rest, acc, p, level);
    r.forest.insert(r.forest.begin(), xml::txTree(t->text + "^" + std::to_string(p)));
    return r;
  }
  std::string name;
  Events kids;
  if (const auto* s = std::get_if<xml::StartEvent>(&ev)) {
    name = s->name;
    kids = attrs(s->attributes, rest);
  } else {
    const auto& m = std::get<xml::EmptyEvent>(ev);
    name = m.name;
    // An empty element gets an end event of its own, so its children stop right after its
    // attributes.
    Events tail{xml::EndEvent{m.name}};
    tail.insert(tail.end(), rest.begin(), rest.end());
    kids = attrs(m.attributes, tail);
  }
  const std::int32_t p = counter + 1;
  RefResult c = build(kids, acc, p, level + 2);
  // The element is filed after its children, using the last number they reached as last, so the
  // children's keys come before the parent's.
  Recordings after = updateStructures(c.acc, name, NodePos{p, level, c.counter, 0, 0, xml::elTree(name)}, p, 1);
  // Siblings go on at the same level from the counter the children left.
  RefResult s = build(c.rest, after, c.counter, level);
  s.forest.insert(s.forest.begin(), xml::elTree(name + "^" + std::to_string(p), c.forest));
  return s;
}

std::string dump(const Index& idx) {
  std::string s;
  for (const auto& e : idx.entries()) {
    s += e.key + ":";
    for (const auto& r : e.exact)
      s += " " + std::to_string(r.pre) + "/" + std::to_string(r.level) + "/" + std::to_string(r.last) + "/" +
           std::to_string(r.renCost) + xml::show(r.node);
    s += " |";
    for (const auto& r : e.synonyms)
      s += " " + std::to_string(r.pre) + "/" + std::to_string(r.level) + "/" + std::to_string(r.last) + "/" +
           std::to_string(r.renCost) + xml::show(r.node);
    s += "\n";
  }
  return s;
}
std::string dump(const Mapping& m) {
  std::string s;
  for (const auto& [p, l] : m.pairs()) s += std::to_string(p) + "=" + l + " ";
  return s;
}

std::string randomDocument(std::mt19937& rng) {
  const char* names[] = {"site", "sito", "item", "articolo", "name", "nome", "text", "testo", "mail"};
  const char* attrNames[] = {"id", "codice", "item", "category"};
  const char* texts[] = {"pen", "lamp", "  x ", "@name", "pen", " ", "a\nb", "\r", "item"};
  std::string doc;
  std::vector<std::string> open;
  // A document has between 1 and 30 steps: about two in five open an element, one in five adds
  // text, and the rest close the most recent open tag.
  const int steps = 1 + static_cast<int>(rng() % 30);
  for (int i = 0; i < steps; ++i) {
    switch (rng() % 5) {
      case 0:
      case 1: {
        std::string n = names[rng() % 9];
        doc += "<" + n;
        for (unsigned k = rng() % 3; k > 0; --k) doc += std::string(" ") + attrNames[rng() % 4] + "=\"" + texts[rng() % 9] + "\"";
        // One element in four closes itself and is not pushed onto the open list.
        if (rng() % 4 == 0) {
          doc += "/>";
        } else {
          doc += ">";
          open.push_back(n);
        }
        break;
      }
      case 2:
        doc += texts[rng() % 9];
        break;
      default:
        if (!open.empty()) {
          doc += "</" + open.back() + ">";
          open.pop_back();
        }
    }
  }
  // Open tags are closed unless rng() % 3 is 0, so about a third of the documents keep unclosed
  // tags.
  if (rng() % 3) while (!open.empty()) doc += "</" + open.back() + ">", open.pop_back();
  return doc;
}

TEST(ReferenceWalk, FastWalkMatchesTheStepByStepWalk) {
  // A fixed seed makes the 300 generated documents the same on every run.
  std::mt19937 rng(12345);
  std::vector<std::string> docs = {"<item id=\"i1\"><name>pen</name></item>",
                                   "<site><item/><articolo/><item/></site>",
                                   "<site><item><item>x</item></item><codice>1</codice></site>",
                                   "junk<site id=\"a\">b</site>x<sito/>"};
  for (int i = 0; i < 300; ++i) docs.push_back(randomDocument(rng));
  int indexed = 0;
  for (const auto& doc : docs) {
    SCOPED_TRACE(doc);
    // The reference works on the events of the text after deleteBlanc, while parseText is given
    // the raw document.
    const std::string cleaned = deleteBlanc(doc);
    Events evs = xml::collectEvents(xml::parseDocument(cleaned));
    const RefResult ref = build(evs, Recordings{}, 0, 0);
    const ParsedText fast = parseText(doc);
    // A name outside the vocabulary (texts such as "@nameitem" make one)
    // fails both ways alike.
    auto outcome = [](auto&& f) {
      try {
        return f();
      } catch (const vorn::FatalError& e) {
        return "failure: " + e.report();
      }
    };
    const std::string got = outcome([&] { return dump(fast.elementIndex); });
    // The fast element index must equal the reference element index merged with its synonyms filed
    // into classes, and both must fail alike.
    EXPECT_EQ(got, outcome([&] { return dump(mergeIndex(ref.acc.elementIndex, fileSynonyms(ref.acc.synonymRecords))); }));
    // Counts the documents whose fast element index neither failed nor came out empty.
    indexed += got.rfind("failure: ", 0) != 0 && !fast.elementIndex.entries().empty();
    EXPECT_EQ(dump(fast.textIndex), dump(ref.acc.textIndex)) << doc;
    EXPECT_EQ(dump(fast.mapping), dump(ref.acc.mapping)) << doc;
    // No events at all gives the tree "empty". Events with no tree, as when the first event is an
    // end tag, make reading the tree throw. Otherwise the first tree built must match.
    if (ref.forest.empty() && evs.empty())
      EXPECT_EQ(xml::show(fast.dataTree->get()), "Tree (ELNode \"empty\" []) []");
    else if (ref.forest.empty())
      EXPECT_THROW((void)fast.dataTree->get(), vorn::FatalError);
    else
      EXPECT_EQ(xml::show(fast.dataTree->get()), xml::show(ref.forest.front())) << doc;
  }
  // More than 150 of the 304 documents must really index, so the comparison does not rest mostly
  // on failures or empty results.
  EXPECT_GT(indexed, 150);
}

}  // namespace
