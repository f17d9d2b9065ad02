// The document event parser: a document text becomes the sequence of
// XMLEvent values, one per construct, produced one at a time as the
// consumer asks for them.
//
// Reading a document:
//
//   std::string text = platform::readTextFile(path);
//   EventStream events = parseDocument(text);      // text must outlive `events`
//   while (auto ev = events.next()) {
//     if (auto* s = std::get_if<StartEvent>(&*ev)) {
//       for (const EventAttribute& a : s->attributes)
//         use(a.name, a.value());                    // value() expands "&lt;" etc.
//     } else if (auto* t = std::get_if<TextEvent>(&*ev)) {
//       use(t->text);
//     }
//   }
//
// or `for (const XMLEvent& ev : parseDocument(text)) ...`.
//
// Events own their texts: they stay valid after the stream and the text
// are gone. The parser is lenient: it checks only the local shape of each construct
// (never that tags match or nest), ends the sequence quietly at the first
// construct it cannot read, and gives the single event
// ErrorEvent{"Error parsing prolog"} for a prolog it cannot read.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xml/LLParsing.hpp"
#include "xml/XMLScanner.hpp"

namespace vorn::xml {

// An attribute value as written in its tag, expanded only when read.
//
// A quoted value keeps its literal text; value() expands its references with
// the five predefined entities (lt, gt, amp, apos, quot) and the decimal and
// "&#X" hexadecimal character references. A reference to any other entity
// makes value() throw FatalError("entity <name> not defined") each time it
// is called; a value that nobody reads never fails. An unquoted value (a
// name) is its own value.
class AttValue {
 public:
  AttValue() = default;
  // A quoted value: its raw literal text, references not yet expanded.
  static AttValue literal(std::string raw) { return AttValue(std::move(raw), true); }
  // A value that needs no expansion (an unquoted name, or a value already
  // expanded).
  static AttValue plain(std::string v) { return AttValue(std::move(v), false); }

  // The expanded value. Throws FatalError for an undefined entity.
  std::string value() const;
  // Appends the expanded value to out; on failure the characters before the
  // bad reference have been appended when the FatalError is thrown.
  void appendValue(std::string& out) const;
  // The text as written (inside the quotes), references unexpanded.
  const std::string& raw() const { return raw_; }
  // True for a quoted value holding "&" (value() differs from raw()).
  bool needsExpansion() const { return literal_; }

 private:
  AttValue(std::string raw, bool lit);
  std::string raw_;
  bool literal_ = false;  // a literal that holds "&" and so needs expanding
};

// One attribute of a start or empty-element tag.
struct EventAttribute {
  std::string name;    // attribute name
  AttValue lazyValue;  // the value as written; read it with value()
  // The expanded value (see AttValue::value: may throw FatalError).
  std::string value() const { return lazyValue.value(); }
};
// Attributes in document order, duplicates kept.
using EventAttributes = std::vector<EventAttribute>;

// The eight events, in their fixed order (variant index 0 to 7).
struct StartEvent {
  std::string name;            // element name
  EventAttributes attributes;  // in document order
};
struct EmptyEvent {
  std::string name;            // element name
  EventAttributes attributes;  // in document order
};
struct EndEvent {
  std::string name;            // element name
};
// One text token: a whitespace run, a run of other character data, the
// character of a character reference, or a piece of a CDATA section.
// Adjacent text tokens are never joined. A bad character reference (a
// non-digit or a code outside the character range) throws FatalError when
// its TextEvent is taken from the stream.
struct TextEvent {
  std::string text;
};
struct PIEvent {
  std::string target;          // leading run of name characters
  std::string data;            // the rest after the whitespace that follows
};
struct GERefEvent {
  std::string name;            // entity name, not expanded
};
struct CommentEvent {
  std::string text;            // the comment's text
};
struct ErrorEvent {
  std::string message;         // only "Error parsing prolog"
};

using XMLEvent = std::variant<StartEvent, EmptyEvent, EndEvent, TextEvent, PIEvent,
                              GERefEvent, CommentEvent, ErrorEvent>;

// A wrapper around one text whose only operation is its text form.
struct UNPARSED {
  std::string text;
};

// One event as EventStream::nextView gives it: names, texts and attribute
// values as views into the document (a character reference's text into the
// stream), valid until the next call; events of other kinds whole, in
// `other`. For readers that copy what they keep, so that no event needs
// texts of its own.
struct EventView {
  enum class Kind : std::uint8_t { Start, Empty, End, Text, Other };
  struct Attribute {
    std::string_view name;
    std::string_view raw;  // the value as written (inside the quotes)
    bool expand = false;   // a quoted value holding "&": read it with appendExpanded
  };
  Kind kind = Kind::Other;
  std::string_view name;              // Start, Empty, End
  std::string_view text;              // Text
  std::vector<Attribute> attributes;  // Start, Empty: in document order
  std::optional<XMLEvent> other;      // Other

  // Appends the value of a quoted attribute value that needs expanding;
  // throws as AttValue::value does.
  static void appendExpanded(std::string& out, std::string_view raw);
};

// The event sequence of a document, produced on demand. Each next() scans
// the text only as far as the event it gives needs, so a fatal construct
// after the last event taken never fires. Not copyable; movable.
class EventStream {
 public:
  EventStream(EventStream&&) noexcept;
  EventStream& operator=(EventStream&&) noexcept;
  ~EventStream();

  // The next event, or no value at the end of the sequence.
  std::optional<XMLEvent> next();
  // The same event read in place into `out`; false at the end of the
  // sequence. The same events, failures and moments as next().
  bool nextView(EventView& out);

  // Input range over the remaining events (single pass).
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = XMLEvent;
    using difference_type = std::ptrdiff_t;
    using pointer = const XMLEvent*;
    using reference = const XMLEvent&;
    iterator() = default;
    explicit iterator(EventStream* s) : s_(s) { ++*this; }
    reference operator*() const { return *cur_; }
    pointer operator->() const { return &*cur_; }
    iterator& operator++() {
      cur_ = s_->next();
      if (!cur_) s_ = nullptr;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.s_ == b.s_; }
   private:
    EventStream* s_ = nullptr;
    std::optional<XMLEvent> cur_;
  };
  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

  struct State;  // parser state (XMLParse.cpp)

 private:
  friend EventStream makeEventStream(std::unique_ptr<State>);
  explicit EventStream(std::unique_ptr<State> s);
  std::unique_ptr<State> state_;
};

// The whole document, prolog first. The text must outlive the stream.
EventStream parseDocument(std::string_view text);
// The same, the stream keeping the text.
EventStream parseDocument(std::string&& text);
EventStream parseDocument(const char* text);
// Content only, no prolog; never gives an ErrorEvent.
EventStream parseInstance(std::string_view text);
EventStream parseInstance(std::string&& text);
EventStream parseInstance(const char* text);

// Every event of a stream, in order.
std::vector<XMLEvent> collectEvents(EventStream&& events);
std::vector<XMLEvent> collectEvents(EventStream& events);

// Text forms (one-line debugging texts): "StartEvent \"a\" [(\"k\",\"v\")]",
// in parentheses at precedence 11 or more. Attribute values print expanded.
void showsPrec(std::string& out, int prec, const XMLEvent& e);
std::string show(const XMLEvent& e);
std::string showList(const std::vector<XMLEvent>& es);
void showsPrec(std::string& out, int prec, const UNPARSED& u);
std::string show(const UNPARSED& u);

// Reader of the event text form: every reading of one event at the front of
// the text at context precedence d, each with the text that remains. The
// event may stand in any number of parentheses; bare, it needs d <= 10.
// White space may stand before every token. No reading: an empty result.
std::vector<std::pair<XMLEvent, std::string_view>> readsPrecEvent(int d, std::string_view text);
// Every reading of a sequence of events in the sequence form.
std::vector<std::pair<std::vector<XMLEvent>, std::string_view>> readEventList(std::string_view text);

// Splits the joined text of a processing instruction into (target, data).
std::pair<std::string, std::string> splitProcessingInstruction(std::string_view s);

// The token-level grammar rules, as parser combinators over scanner tokens.
// The declaration parser reuses them; the document grammar built from them
// (prolog, event) is what the event stream above runs as a loop.
namespace grammar {
using TP = Tokens;
template <class A>
using Parser = P<TP, A>;

// One WS or CDATA token: its text.
Parser<std::string> textToken();
// One LITERAL token: its text, not expanded.
Parser<std::string> literalToken();
// One NAME token: its text.
Parser<std::string> nameToken();
// One GEREF token: the entity name.
Parser<std::string> entityRefToken();
// Any number of WS tokens.
Parser<std::monostate> skipWhitespace();
// One NAME token whose text is exactly k: the token.
Parser<Delimiter> keyword(std::string k);
// One token equal to the field-less token d.
Parser<Delimiter> delim(const Delimiter& d);
// PIO, text tokens, PIC: (target, data).
Parser<std::pair<std::string, std::string>> processingInstruction();
// MDOCOM, text tokens joined, COM, MDC: the comment text.
Parser<std::string> comment();
// "SYSTEM" [literal] | "PUBLIC" literal [literal] | nothing.
Parser<ExternalId> externalId();
// MDO "DOCTYPE" name externalId MDC.
Parser<std::monostate> doctypeDecl();
// A literal, expanded with the predefined entities when its value is read.
Parser<AttValue> expandedLiteral();
// expandedLiteral <|> a name (taken unchanged).
Parser<AttValue> attributeValue();
// name VI attributeValue.
Parser<EventAttribute> attribute();
// skipWhitespace, [processing instruction], skipWhitespace, [doctype].
Parser<std::pair<std::optional<std::pair<std::string, std::string>>, std::optional<std::monostate>>> prolog();
// One event: a tag, a text token, a reference, an instruction, a comment.
Parser<XMLEvent> event();
}  // namespace grammar

// The declarations of a DTD text (a sequence of markup declarations, as an
// external DTD file holds them), applied in text order to emptyDTD(). The
// parse stops quietly at the first item it cannot read and keeps what was
// declared before it; nothing after that item is scanned.
DTD parseDTD(std::string_view text);

// The rules that read the inside of declarations (exposed for tests).
namespace dtdgrammar {
using grammar::Parser;
using NameGroup = std::vector<std::string>;
Parser<std::string> paramEntityRefToken();
Parser<NameGroup> nameGroup();
Parser<NameGroup> nameOrGroup();
Parser<std::string> dtdComment();
Parser<ContentModel> contentParticle();
Parser<CONTYPE> declaredContent();
Parser<std::pair<bool, bool>> tagOmission();
Parser<std::pair<NameGroup, NameGroup>> exceptionGroups();
Parser<DTDUpdate> elementDecl();
Parser<DTDUpdate> notationDecl();
Parser<ATT_TYPE> declaredValue();
Parser<ATT_DV> defaultValue();
Parser<ATTDEF> attributeDefinition();
Parser<DTDUpdate> attlistDecl();
Parser<EntityText> entityDefinition();
Parser<DTDUpdate> entityDecl();
Parser<DTDUpdate> markupDeclaration();
Parser<DTDUpdate> dtdItem();
}  // namespace dtdgrammar

// expandReferences with the five predefined entities.
std::string expandPredefined(std::string_view text);

// The events of a document as the combinator grammar gives them, taken one
// at a time; a FatalError raised while taking an event ends the list and is
// reported in `fatal`. For checking the event stream in tests.
struct CombinatorParseForTesting {
  std::vector<XMLEvent> events;
  std::optional<std::string> fatal;
};
CombinatorParseForTesting parseDocumentWithCombinatorsForTesting(std::string_view text, bool withProlog = true);

}  // namespace vorn::xml
