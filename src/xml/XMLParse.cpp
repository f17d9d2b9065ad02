// The document event parser. Tests: tests/xml/XMLParseTest.cpp
//
// The grammar (prolog, then one event rule per construct) is LL(1): every
// choice is made on the first token. This file runs it as a hand-written
// loop over the pull scanner: it examines exactly the tokens the
// combinator form of the grammar examines, in the same order, and stops
// where that form fails, so the events, the end of the sequence and the
// moment a fatal scanner error fires are the same. The combinator form is
// built at the end of this file (parseDocumentWithCombinatorsForTesting)
// and checked against this loop in tests/xml/XMLParseReferenceTest.cpp.
//
// Handled: documents of any size and depth in constant stack; nothing is
// scanned beyond the last token of the event asked for. Not handled: any
// check that tags match or nest (the consumers decide).
#include "xml/XMLParse.hpp"

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "xml/TextForm.hpp"

namespace vorn::xml {

// ---------------------------------------------------------------- AttValue

AttValue::AttValue(std::string raw, bool lit) : raw_(std::move(raw)) {
  literal_ = lit && raw_.find('&') != std::string::npos;
}

std::string AttValue::value() const {
  if (!literal_) return raw_;
  return expandReferences(predefinedEntities(), raw_);
}

void AttValue::appendValue(std::string& out) const {
  if (!literal_) {
    out += raw_;
    return;
  }
  expandReferencesInto(out, predefinedEntities(), raw_);
}

// ---------------------------------------------------------------- helpers

std::pair<std::string, std::string> splitProcessingInstruction(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = text::decodeAt(s, i);
    if (!isNMCHAR(d.cp)) break;
    i += d.len;
  }
  std::size_t j = i;
  while (j < s.size()) {
    const auto d = text::decodeAt(s, j);
    if (!isSEPCHAR(d.cp)) break;
    j += d.len;
  }
  return {std::string(s.substr(0, i)), std::string(s.substr(j))};
}

// ---------------------------------------------------------------- text forms

namespace {
constexpr const char* kEventNames[] = {"StartEvent", "EmptyEvent",   "EndEvent",  "TextEvent",
                                       "PIEvent",    "GERefEvent",   "CommentEvent", "ErrorEvent"};

void appendAttributes(std::string& out, const EventAttributes& atts) {
  textform::appendSequence(out, atts, [](std::string& o, const EventAttribute& a) {
    o.push_back('(');
    textform::appendQuoted(o, a.name);
    o.push_back(',');
    textform::appendQuoted(o, a.value());
    o.push_back(')');
  });
}
}  // namespace

void showsPrec(std::string& out, int prec, const XMLEvent& e) {
  using textform::appendQuoted;
  textform::openParen(out, prec);
  out += kEventNames[e.index()];
  out.push_back(' ');
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, StartEvent> || std::is_same_v<T, EmptyEvent>) {
          appendQuoted(out, v.name);
          out.push_back(' ');
          appendAttributes(out, v.attributes);
        } else if constexpr (std::is_same_v<T, EndEvent> || std::is_same_v<T, GERefEvent>) {
          appendQuoted(out, v.name);
        } else if constexpr (std::is_same_v<T, TextEvent> || std::is_same_v<T, CommentEvent>) {
          appendQuoted(out, v.text);
        } else if constexpr (std::is_same_v<T, PIEvent>) {
          appendQuoted(out, v.target);
          out.push_back(' ');
          appendQuoted(out, v.data);
        } else {
          appendQuoted(out, v.message);
        }
      },
      e);
  textform::closeParen(out, prec);
}

std::string show(const XMLEvent& e) {
  std::string out;
  showsPrec(out, 0, e);
  return out;
}

std::string showList(const std::vector<XMLEvent>& es) {
  std::string out;
  textform::appendSequence(out, es, [](std::string& o, const XMLEvent& e) { showsPrec(o, 0, e); });
  return out;
}

void showsPrec(std::string& out, int prec, const UNPARSED& u) {
  textform::openParen(out, prec);
  out += "UNPARSED ";
  textform::appendQuoted(out, u.text);
  textform::closeParen(out, prec);
}

std::string show(const UNPARSED& u) {
  std::string out;
  showsPrec(out, 0, u);
  return out;
}

// ---------------------------------------------------------------- reader
//
// A small reader for the text forms: tokens are names (letters, digits,
// "_" and "'"), quoted texts with the text-form escapes, and the
// punctuation ( ) [ ] ,. Every reader gives all its readings; a value may
// stand in extra parentheses.

namespace {
enum class Lx { Name, Str, Punct };
struct Lexeme {
  Lx kind;
  std::string text;  // the name, the decoded text, or the punctuation
};

std::string_view skipSpace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = text::decodeAt(s, i);
    if (!text::isSpace(d.cp)) break;
    i += d.len;
  }
  return s.substr(i);
}

// One escape after the backslash; false when it is not one.
bool readEscape(std::string_view& s, std::string& out, bool& emptyEscape) {
  static const char* const kNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                       "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  emptyEscape = false;
  if (s.empty()) return false;
  const char c = s[0];
  switch (c) {
    case 'a': out.push_back('\a'); s.remove_prefix(1); return true;
    case 'b': out.push_back('\b'); s.remove_prefix(1); return true;
    case 'f': out.push_back('\f'); s.remove_prefix(1); return true;
    case 'n': out.push_back('\n'); s.remove_prefix(1); return true;
    case 'r': out.push_back('\r'); s.remove_prefix(1); return true;
    case 't': out.push_back('\t'); s.remove_prefix(1); return true;
    case 'v': out.push_back('\v'); s.remove_prefix(1); return true;
    case '\\': case '"': case '\'': out.push_back(c); s.remove_prefix(1); return true;
    case '&': emptyEscape = true; s.remove_prefix(1); return true;
    default: break;
  }
  if (c >= '0' && c <= '9') {
    std::uint32_t v = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + static_cast<std::uint32_t>(s[i] - '0');
      if (v > 0x10FFFF) return false;
      ++i;
    }
    text::appendUtf8(out, v);
    s.remove_prefix(i);
    return true;
  }
  if (s.substr(0, 3) == "DEL") {
    out.push_back('');
    s.remove_prefix(3);
    return true;
  }
  if (s.substr(0, 2) == "SP") {
    out.push_back(' ');
    s.remove_prefix(2);
    return true;
  }
  // Longest control name first ("SOH" before "SO").
  int best = -1;
  std::size_t bestLen = 0;
  for (int k = 0; k < 32; ++k) {
    const std::string_view n = kNames[k];
    if (s.substr(0, n.size()) == n && n.size() > bestLen) {
      best = k;
      bestLen = n.size();
    }
  }
  if (best < 0) return false;
  out.push_back(static_cast<char>(best));
  s.remove_prefix(bestLen);
  return true;
}

std::optional<std::pair<Lexeme, std::string_view>> lex(std::string_view s) {
  s = skipSpace(s);
  if (s.empty()) return std::nullopt;
  const char c = s[0];
  if (c == '(' || c == ')' || c == '[' || c == ']' || c == ',')
    return std::make_pair(Lexeme{Lx::Punct, std::string(1, c)}, s.substr(1));
  if (c == '"') {
    std::string out;
    std::string_view r = s.substr(1);
    while (!r.empty() && r[0] != '"') {
      if (r[0] == '\\') {
        r.remove_prefix(1);
        bool empty = false;
        if (!readEscape(r, out, empty)) return std::nullopt;
      } else {
        out.push_back(r[0]);
        r.remove_prefix(1);
      }
    }
    if (r.empty()) return std::nullopt;
    return std::make_pair(Lexeme{Lx::Str, std::move(out)}, r.substr(1));
  }
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = text::decodeAt(s, i);
    if (!(text::isAlphaNum(d.cp) || d.cp == '_' || d.cp == '\'')) break;
    i += d.len;
  }
  if (i == 0) return std::nullopt;
  return std::make_pair(Lexeme{Lx::Name, std::string(s.substr(0, i))}, s.substr(i));
}

bool expect(std::string_view& s, const char* punct) {
  auto l = lex(s);
  if (!l || l->first.kind != Lx::Punct || l->first.text != punct) return false;
  s = l->second;
  return true;
}

template <class T>
using Readings = std::vector<std::pair<T, std::string_view>>;

// The readings of bare(d, s), and of the value in parentheses at any d.
template <class T, class Bare>
Readings<T> withParens(int d, std::string_view s, Bare bare) {
  Readings<T> out = bare(d, s);
  std::string_view r = s;
  if (expect(r, "(")) {
    for (auto& [v, rest] : withParens<T>(0, r, bare)) {
      std::string_view after = rest;
      if (expect(after, ")")) out.emplace_back(std::move(v), after);
    }
  }
  return out;
}

Readings<std::string> readText(int d, std::string_view s) {
  return withParens<std::string>(d, s, [](int, std::string_view t) {
    Readings<std::string> out;
    if (auto l = lex(t); l && l->first.kind == Lx::Str) out.emplace_back(std::move(l->first.text), l->second);
    return out;
  });
}

template <class T, class Elem>
Readings<std::vector<T>> readSeq(int d, std::string_view s, Elem elem) {
  return withParens<std::vector<T>>(d, s, [&](int, std::string_view t) {
    Readings<std::vector<T>> out;
    if (!expect(t, "[")) return out;
    // Partial readings: the elements so far and the text after them.
    Readings<std::vector<T>> partial;
    {
      std::string_view r = t;
      if (expect(r, "]")) out.emplace_back(std::vector<T>{}, r);
    }
    for (auto& [v, rest] : elem(0, t)) partial.emplace_back(std::vector<T>{std::move(v)}, rest);
    while (!partial.empty()) {
      Readings<std::vector<T>> next;
      for (auto& [vs, rest] : partial) {
        std::string_view r = rest;
        if (expect(r, "]")) out.emplace_back(vs, r);
        r = rest;
        if (expect(r, ",")) {
          for (auto& [v, rest2] : elem(0, r)) {
            auto more = vs;
            more.push_back(std::move(v));
            next.emplace_back(std::move(more), rest2);
          }
        }
      }
      partial = std::move(next);
    }
    return out;
  });
}

Readings<EventAttribute> readAttribute(int d, std::string_view s) {
  return withParens<EventAttribute>(d, s, [](int, std::string_view t) {
    Readings<EventAttribute> out;
    if (!expect(t, "(")) return out;
    for (auto& [k, r1] : readText(0, t)) {
      std::string_view r = r1;
      if (!expect(r, ",")) continue;
      for (auto& [v, r2] : readText(0, r)) {
        std::string_view after = r2;
        if (expect(after, ")")) out.emplace_back(EventAttribute{k, AttValue::plain(v)}, after);
      }
    }
    return out;
  });
}

Readings<XMLEvent> readEventBare(int d, std::string_view s) {
  Readings<XMLEvent> out;
  if (d > 10) return out;
  auto l = lex(s);
  if (!l || l->first.kind != Lx::Name) return out;
  const std::string& name = l->first.text;
  std::string_view r = l->second;
  int which = -1;
  for (int k = 0; k < 8; ++k)
    if (name == kEventNames[k]) which = k;
  if (which < 0) return out;
  auto oneText = [&](auto make) {
    for (auto& [t, rest] : readText(11, r)) out.emplace_back(make(std::move(t)), rest);
  };
  auto twoTexts = [&](auto make) {
    for (auto& [a, r1] : readText(11, r))
      for (auto& [b, r2] : readText(11, r1)) out.emplace_back(make(a, std::move(b)), r2);
  };
  auto tag = [&](auto make) {
    for (auto& [n, r1] : readText(11, r))
      for (auto& [atts, r2] : readSeq<EventAttribute>(11, r1, readAttribute)) out.emplace_back(make(n, std::move(atts)), r2);
  };
  switch (which) {
    case 0: tag([](std::string n, EventAttributes a) { return XMLEvent(StartEvent{std::move(n), std::move(a)}); }); break;
    case 1: tag([](std::string n, EventAttributes a) { return XMLEvent(EmptyEvent{std::move(n), std::move(a)}); }); break;
    case 2: oneText([](std::string t) { return XMLEvent(EndEvent{std::move(t)}); }); break;
    case 3: oneText([](std::string t) { return XMLEvent(TextEvent{std::move(t)}); }); break;
    case 4: twoTexts([](std::string a, std::string b) { return XMLEvent(PIEvent{std::move(a), std::move(b)}); }); break;
    case 5: oneText([](std::string t) { return XMLEvent(GERefEvent{std::move(t)}); }); break;
    case 6: oneText([](std::string t) { return XMLEvent(CommentEvent{std::move(t)}); }); break;
    default: oneText([](std::string t) { return XMLEvent(ErrorEvent{std::move(t)}); }); break;
  }
  return out;
}
}  // namespace

std::vector<std::pair<XMLEvent, std::string_view>> readsPrecEvent(int d, std::string_view text) {
  return withParens<XMLEvent>(d, text, readEventBare);
}

std::vector<std::pair<std::vector<XMLEvent>, std::string_view>> readEventList(std::string_view text) {
  return readSeq<XMLEvent>(0, text, [](int d, std::string_view s) { return readsPrecEvent(d, s); });
}

// ---------------------------------------------------------------- stream

struct EventStream::State {
  State(std::string_view text, bool withProlog, std::unique_ptr<std::string> own)
      : owned(std::move(own)), scanner(Scanner::pcdataMode(text)), prologPending(withProlog) {}

  std::unique_ptr<std::string> owned;  // the text, when the stream keeps it
  Scanner scanner;
  Delimiter la;          // the examined, not yet consumed token
  bool haveLa = false;
  bool atEnd = false;    // the scanner has no further token
  bool done = false;     // the event sequence has ended
  bool prologPending;

  // Examines the next token (scanning it if needed); false at the end.
  bool peek() {
    if (haveLa) return true;
    if (atEnd) return false;
    if (scanner.next(la)) {
      haveLa = true;
      return true;
    }
    atEnd = true;
    return false;
  }
  bool peekIs(DelimKind k) { return peek() && la.kind() == k; }
  void consume() { haveLa = false; }
  static bool isText(const Delimiter& d) {
    return d.kind() == DelimKind::WS || d.kind() == DelimKind::CDATA;
  }

  bool prolog();
  bool event(std::optional<XMLEvent>& out);
  bool eventView(EventView& out);
  bool attributes(EventAttributes& atts);
  bool attributeViews(std::vector<EventView::Attribute>& atts);
};

// skipWhitespace, pMaybe processingInstruction, skipWhitespace,
// pMaybe doctypeDecl. False when the prolog fails.
bool EventStream::State::prolog() {
  while (peekIs(DelimKind::WS)) consume();
  if (peekIs(DelimKind::PIO)) {
    consume();
    while (peek() && isText(la)) consume();
    if (!peekIs(DelimKind::PIC)) return false;
    consume();
  }
  while (peekIs(DelimKind::WS)) consume();
  if (peekIs(DelimKind::MDO)) {
    consume();
    if (!(peekIs(DelimKind::NAME) && la.text() == "DOCTYPE")) return false;
    consume();
    if (!peekIs(DelimKind::NAME)) return false;
    consume();
    if (peekIs(DelimKind::NAME) && la.text() == "SYSTEM") {
      consume();
      if (peekIs(DelimKind::LITERAL)) consume();
    } else if (peekIs(DelimKind::NAME) && la.text() == "PUBLIC") {
      consume();
      if (!peekIs(DelimKind::LITERAL)) return false;
      consume();
      if (peekIs(DelimKind::LITERAL)) consume();
    }
    if (!peekIs(DelimKind::MDC)) return false;
    consume();
  }
  return true;
}

// pList attribute: NAME VI (LITERAL | NAME). False on a hard failure.
bool EventStream::State::attributes(EventAttributes& atts) {
  while (peekIs(DelimKind::NAME)) {
    EventAttribute a;
    a.name.assign(la.text());
    consume();
    if (!peekIs(DelimKind::VI)) return false;
    consume();
    if (!peek()) return false;
    if (la.kind() == DelimKind::LITERAL) {
      a.lazyValue = AttValue::literal(std::string(la.text()));
    } else if (la.kind() == DelimKind::NAME) {
      a.lazyValue = AttValue::plain(std::string(la.text()));
    } else {
      return false;
    }
    consume();
    atts.push_back(std::move(a));
  }
  return true;
}

// attributes, as views.
bool EventStream::State::attributeViews(std::vector<EventView::Attribute>& atts) {
  while (peekIs(DelimKind::NAME)) {
    EventView::Attribute a;
    a.name = la.text();
    consume();
    if (!peekIs(DelimKind::VI)) return false;
    consume();
    if (!peek()) return false;
    if (la.kind() == DelimKind::LITERAL) {
      a.raw = la.text();
      a.expand = a.raw.find('&') != std::string_view::npos;
    } else if (la.kind() == DelimKind::NAME) {
      a.raw = la.text();
    } else {
      return false;
    }
    consume();
    atts.push_back(a);
  }
  return true;
}

// event, in place: tags and texts as views, the rest whole.
bool EventStream::State::eventView(EventView& out) {
  if (!peek()) return false;
  switch (la.kind()) {
    case DelimKind::STAGO: {
      consume();
      if (!peekIs(DelimKind::NAME)) return false;
      out.name = la.text();
      consume();
      out.attributes.clear();
      if (!attributeViews(out.attributes)) return false;
      if (!peek()) return false;
      if (la.kind() == DelimKind::TAGC || la.kind() == DelimKind::EETAGC) {
        out.kind = la.kind() == DelimKind::TAGC ? EventView::Kind::Start : EventView::Kind::Empty;
        consume();
        return true;
      }
      return false;
    }
    case DelimKind::ETAGO: {
      consume();
      if (!peekIs(DelimKind::NAME)) return false;
      out.name = la.text();
      consume();
      if (!peekIs(DelimKind::TAGC)) return false;
      consume();
      out.kind = EventView::Kind::End;
      return true;
    }
    case DelimKind::WS:
    case DelimKind::CDATA: {
      out.text = la.text();
      out.kind = EventView::Kind::Text;
      consume();
      return true;
    }
    default:
      out.kind = EventView::Kind::Other;
      out.other.reset();
      return event(out.other);
  }
}

void EventView::appendExpanded(std::string& out, std::string_view raw) {
  expandReferencesInto(out, predefinedEntities(), raw);
}

// The next event into out; false when the sequence ends here.
bool EventStream::State::event(std::optional<XMLEvent>& out) {
  if (!peek()) return false;
  switch (la.kind()) {
    case DelimKind::STAGO: {
      consume();
      if (!peekIs(DelimKind::NAME)) return false;
      std::string name(la.text());
      consume();
      EventAttributes atts;
      if (!attributes(atts)) return false;
      if (!peek()) return false;
      if (la.kind() == DelimKind::TAGC) {
        consume();
        out.emplace(StartEvent{std::move(name), std::move(atts)});
        return true;
      }
      if (la.kind() == DelimKind::EETAGC) {
        consume();
        out.emplace(EmptyEvent{std::move(name), std::move(atts)});
        return true;
      }
      return false;
    }
    case DelimKind::ETAGO: {
      consume();
      if (!peekIs(DelimKind::NAME)) return false;
      std::string name(la.text());
      consume();
      if (!peekIs(DelimKind::TAGC)) return false;
      consume();
      out.emplace(EndEvent{std::move(name)});
      return true;
    }
    case DelimKind::WS:
    case DelimKind::CDATA: {
      out.emplace(TextEvent{std::string(la.text())});
      consume();
      return true;
    }
    case DelimKind::GEREF: {
      out.emplace(GERefEvent{std::string(la.text())});
      consume();
      return true;
    }
    case DelimKind::PIO: {
      consume();
      std::string body;
      while (peek() && isText(la)) {
        body.append(la.text());
        consume();
      }
      if (!peekIs(DelimKind::PIC)) return false;
      consume();
      auto [target, data] = splitProcessingInstruction(body);
      out.emplace(PIEvent{std::move(target), std::move(data)});
      return true;
    }
    case DelimKind::MDOCOM: {
      consume();
      std::string body;
      while (peek() && isText(la)) {
        body.append(la.text());
        consume();
      }
      if (!peekIs(DelimKind::COM)) return false;
      consume();
      if (!peekIs(DelimKind::MDC)) return false;
      consume();
      out.emplace(CommentEvent{std::move(body)});
      return true;
    }
    default:
      return false;
  }
}

EventStream::EventStream(std::unique_ptr<State> s) : state_(std::move(s)) {}
EventStream::EventStream(EventStream&&) noexcept = default;
EventStream& EventStream::operator=(EventStream&&) noexcept = default;
EventStream::~EventStream() = default;

std::optional<XMLEvent> EventStream::next() {
  State& st = *state_;
  std::optional<XMLEvent> ev;
  if (st.done) return ev;
  // The sequence counts as ended unless a step completes: a FatalError
  // thrown by the scanner leaves it ended.
  st.done = true;
  if (st.prologPending) {
    st.prologPending = false;
    if (!st.prolog()) {
      ev.emplace(ErrorEvent{"Error parsing prolog"});
      return ev;
    }
  }
  if (st.event(ev)) st.done = false;
  return ev;
}

bool EventStream::nextView(EventView& out) {
  State& st = *state_;
  if (st.done) return false;
  st.done = true;
  if (st.prologPending) {
    st.prologPending = false;
    if (!st.prolog()) {
      out.kind = EventView::Kind::Other;
      out.other.emplace(ErrorEvent{"Error parsing prolog"});
      return true;
    }
  }
  if (st.eventView(out)) st.done = false;
  return !st.done;
}

EventStream makeEventStream(std::unique_ptr<EventStream::State> s) { return EventStream(std::move(s)); }

namespace {
EventStream open(std::string_view text, bool prolog) {
  return makeEventStream(std::make_unique<EventStream::State>(text, prolog, nullptr));
}
EventStream openOwned(std::string&& text, bool prolog) {
  auto own = std::make_unique<std::string>(std::move(text));
  const std::string_view v = *own;
  return makeEventStream(std::make_unique<EventStream::State>(v, prolog, std::move(own)));
}
}  // namespace

EventStream parseDocument(std::string_view text) { return open(text, true); }
EventStream parseDocument(std::string&& text) { return openOwned(std::move(text), true); }
EventStream parseDocument(const char* text) { return open(text, true); }
EventStream parseInstance(std::string_view text) { return open(text, false); }
EventStream parseInstance(std::string&& text) { return openOwned(std::move(text), false); }
EventStream parseInstance(const char* text) { return open(text, false); }

std::vector<XMLEvent> collectEvents(EventStream& events) {
  std::vector<XMLEvent> out;
  while (auto ev = events.next()) out.push_back(std::move(*ev));
  return out;
}
std::vector<XMLEvent> collectEvents(EventStream&& events) { return collectEvents(events); }

// ---------------------------------------------------------------- grammar

std::string expandPredefined(std::string_view text) { return expandReferences(predefinedEntities(), text); }

namespace grammar {
namespace {
bool isTextTok(const Delimiter& d) { return d.kind() == DelimKind::WS || d.kind() == DelimKind::CDATA; }
Parser<std::string> textOf(DelimKind k) {
  return pCheck<TP>([k](const Delimiter& d) {
    return d.kind() == k ? std::optional<std::string>(std::string(d.text())) : std::nullopt;
  });
}
}  // namespace

Parser<std::string> textToken() {
  return pCheck<TP>([](const Delimiter& d) {
    return isTextTok(d) ? std::optional<std::string>(std::string(d.text())) : std::nullopt;
  });
}
Parser<std::string> literalToken() { return textOf(DelimKind::LITERAL); }
Parser<std::string> nameToken() { return textOf(DelimKind::NAME); }
Parser<std::string> entityRefToken() { return textOf(DelimKind::GEREF); }

Parser<std::monostate> skipWhitespace() {
  return pConst(std::monostate{}, pList(pTest<TP>([](const Delimiter& d) { return d.kind() == DelimKind::WS; })));
}

Parser<Delimiter> keyword(std::string k) {
  return pTest<TP>([k](const Delimiter& d) { return d.kind() == DelimKind::NAME && d.text() == k; });
}

Parser<Delimiter> delim(const Delimiter& d) { return pSym<TP>(d); }

Parser<std::pair<std::string, std::string>> processingInstruction() {
  auto body = pList(textToken());
  return pMap(
      [](std::vector<std::string> parts) {
        std::string s;
        for (const auto& p : parts) s += p;
        return splitProcessingInstruction(s);
      },
      pLeft(pRight(delim(tok::PIO), body), delim(tok::PIC)));
}

Parser<std::string> comment() {
  auto body = pFoldr([](std::string x, std::string acc) { return x + acc; }, std::string(), textToken());
  return pLeft(pLeft(pRight(delim(tok::MDOCOM), body), delim(tok::COM)), delim(tok::MDC));
}

Parser<ExternalId> externalId() {
  using Opt = std::optional<std::string>;
  auto system = pMap([](Opt sys) { return ExternalId{std::nullopt, std::move(sys)}; },
                     pRight(keyword("SYSTEM"), pMaybe(literalToken())));
  auto publicId = pMap(
      [](std::pair<std::string, Opt> p) { return ExternalId{Opt(std::move(p.first)), std::move(p.second)}; },
      pRight(keyword("PUBLIC"), pPair(literalToken(), pMaybe(literalToken()))));
  return system | publicId | pSucceed<TP>(ExternalId{});
}

Parser<std::monostate> doctypeDecl() {
  auto p = pRight(pRight(pRight(pRight(delim(tok::MDO), keyword("DOCTYPE")), nameToken()), externalId()),
                  delim(tok::MDC));
  return pConst(std::monostate{}, p);
}

Parser<AttValue> expandedLiteral() {
  return pMap([](std::string raw) { return AttValue::literal(std::move(raw)); }, literalToken());
}

Parser<AttValue> attributeValue() {
  return expandedLiteral() | pMap([](std::string n) { return AttValue::plain(std::move(n)); }, nameToken());
}

Parser<EventAttribute> attribute() {
  return pMap([](std::pair<std::string, AttValue> p) { return EventAttribute{std::move(p.first), std::move(p.second)}; },
              pPair(pLeft(nameToken(), delim(tok::VI)), attributeValue()));
}

Parser<std::pair<std::optional<std::pair<std::string, std::string>>, std::optional<std::monostate>>> prolog() {
  auto first = pRight(skipWhitespace(), pMaybe(processingInstruction()));
  auto second = pRight(skipWhitespace(), pMaybe(doctypeDecl()));
  return pPair(first, second);
}

Parser<XMLEvent> event() {
  using Ctor = std::function<XMLEvent(std::pair<std::string, EventAttributes>)>;
  const Ctor start = [](std::pair<std::string, EventAttributes> p) {
    return XMLEvent(StartEvent{std::move(p.first), std::move(p.second)});
  };
  const Ctor empty = [](std::pair<std::string, EventAttributes> p) {
    return XMLEvent(EmptyEvent{std::move(p.first), std::move(p.second)});
  };
  auto startForm = pRight(delim(tok::STAGO),
                          pApRev(pPair(nameToken(), pList(attribute())),
                                 pConst(start, delim(tok::TAGC)) | pConst(empty, delim(tok::EETAGC))));
  auto endForm = pMap([](std::string n) { return XMLEvent(EndEvent{std::move(n)}); },
                      pLeft(pRight(delim(tok::ETAGO), nameToken()), delim(tok::TAGC)));
  auto text = pMap([](std::string t) { return XMLEvent(TextEvent{std::move(t)}); }, textToken());
  auto ref = pMap([](std::string n) { return XMLEvent(GERefEvent{std::move(n)}); }, entityRefToken());
  auto pi = pMap([](std::pair<std::string, std::string> p) { return XMLEvent(PIEvent{std::move(p.first), std::move(p.second)}); },
                 processingInstruction());
  auto com = pMap([](std::string t) { return XMLEvent(CommentEvent{std::move(t)}); }, comment());
  return startForm | endForm | text | ref | pi | com;
}
}  // namespace grammar

// ---------------------------------------------------------------- DTD grammar
//
// The rules below follow the declaration grammar's combinator forms; a
// rule is built once and shared. Content models nest through one
// self-referring rule, whose depth is capped so that an absurdly deep model
// fails the parse instead of exhausting the stack.

namespace dtdgrammar {
namespace {
using grammar::delim;
using grammar::keyword;
using grammar::nameToken;
using grammar::TP;
using CEFun = std::function<ContentModel(ContentModel)>;

constexpr int kMaxModelDepth = 256;
int modelDepth = 0;

Parser<Delimiter> rniKeyword(std::string k) {
  return pTest<TP>([k](const Delimiter& d) { return d.kind() == DelimKind::RNINAME && d.text() == k; });
}

NameGroup prepend(std::string x, NameGroup xs) {
  xs.insert(xs.begin(), std::move(x));
  return xs;
}

std::string concat(std::string a, std::string b) { return a + b; }

template <class A>
Parser<A> constOf(A a, const Delimiter& d) { return pConst(std::move(a), delim(d)); }
template <class A>
Parser<A> constKw(A a, const char* k) { return pConst(std::move(a), keyword(k)); }

Parser<ContentModel> buildContentParticle() {
  static PRule<TP, ContentModel> rule;
  const Parser<ContentModel> self = rule.parser();
  // The recursive reference, with the nesting depth counted.
  const Parser<ContentModel> nested([self](const TP& s) {
    if (modelDepth >= kMaxModelDepth) return PResult<TP, ContentModel>::hard(s);
    struct Guard {
      Guard() { ++modelDepth; }
      ~Guard() { --modelDepth; }
    } guard;
    return self.run(s);
  });
  const CEFun identity = [](ContentModel c) { return c; };
  auto indicator = constOf(CEFun(Plus<PrimitiveToken>), tok::PLUS) | constOf(CEFun(Rep<PrimitiveToken>), tok::REP) |
                   constOf(CEFun(Opt<PrimitiveToken>), tok::OPT) | pSucceed<TP>(identity);
  auto n = pMap([](std::string name) { return Prim(ELEMENT(std::move(name))); }, nameToken());
  auto d = pConst(Prim(PCDATA()), rniKeyword("#PCDATA"));
  auto tail = [&](const Delimiter& conn, ContentModel (*mk)(std::vector<ContentModel>)) {
    return pMap(
        [mk](std::vector<ContentModel> rest) {
          return CEFun([mk, rest](ContentModel first) {
            std::vector<ContentModel> all;
            all.reserve(rest.size() + 1);
            all.push_back(std::move(first));
            all.insert(all.end(), rest.begin(), rest.end());
            return mk(std::move(all));
          });
        },
        pSome(pRight(delim(conn), nested)));
  };
  auto c = tail(tok::SEQ, &Seq<PrimitiveToken>) | tail(tok::AND, &And<PrimitiveToken>) |
           tail(tok::OR, &Or<PrimitiveToken>) | pSucceed<TP>(identity);
  auto g = pLeft(pApRev(pRight(delim(tok::GRPO), nested), c), delim(tok::GRPC));
  rule.define(pApRev(n | d | g, indicator));
  return rule.parser();
}

Parser<NameGroup> buildNameGroup() {
  auto tail = [](const Delimiter& conn) {
    return pMap([](std::pair<std::string, NameGroup> p) { return prepend(std::move(p.first), std::move(p.second)); },
                pRight(delim(conn), pPair(nameToken(), pList(pRight(delim(conn), nameToken())))));
  };
  auto t = tail(tok::SEQ) | tail(tok::OR) | tail(tok::AND) | pSucceed<TP>(NameGroup{});
  return pLeft(pMap([](std::pair<std::string, NameGroup> p) { return prepend(std::move(p.first), std::move(p.second)); },
                    pRight(delim(tok::GRPO), pPair(nameToken(), t))),
               delim(tok::GRPC));
}

ATT_TYPE att(ATT_TYPE::Kind k) { return ATT_TYPE{k, {}}; }
ATT_DV dv(ATT_DV::Kind k) { return ATT_DV{k, {}}; }
AttDefault toDefault(const AttValue& v) { return AttDefault(v.raw(), v.needsExpansion()); }
}  // namespace

Parser<std::string> paramEntityRefToken() {
  return pCheck<TP>([](const Delimiter& d) {
    return d.kind() == DelimKind::PEREF ? std::optional<std::string>(std::string(d.text())) : std::nullopt;
  });
}

Parser<NameGroup> nameGroup() {
  static const Parser<NameGroup> p = buildNameGroup();
  return p;
}

Parser<NameGroup> nameOrGroup() {
  return pMap([](std::string n) { return NameGroup{std::move(n)}; }, nameToken()) | nameGroup();
}

Parser<std::string> dtdComment() {
  auto t = pFoldr(concat, std::string(), grammar::textToken());
  auto first = pRight(delim(tok::MDOCOM), pLeft(t, delim(tok::COM)));
  auto more = pFoldr(concat, std::string(), pLeft(pRight(delim(tok::COM), t), delim(tok::COM)));
  return pLeft(pSeqWith(first, more, concat), delim(tok::MDC));
}

Parser<ContentModel> contentParticle() {
  static const Parser<ContentModel> p = buildContentParticle();
  return p;
}

Parser<CONTYPE> declaredContent() {
  return constKw(DC_EMPTY(), "EMPTY") | constKw(DC_ANY(), "ANY") | pMap(DC_MODELGRP, contentParticle());
}

Parser<std::pair<bool, bool>> tagOmission() {
  auto flag = constKw(true, "O") | constOf(false, tok::MINUS);
  return pOpt(pPair(flag, flag), std::make_pair(false, false));
}

Parser<std::pair<NameGroup, NameGroup>> exceptionGroups() {
  auto x = pOpt(pRight(delim(tok::MINUS), nameGroup()), NameGroup{});
  auto i = pOpt(pRight(delim(tok::PLUS), nameGroup()), NameGroup{});
  return pSeqWith(x, i, [](NameGroup excl, NameGroup incl) { return std::make_pair(std::move(incl), std::move(excl)); });
}

Parser<DTDUpdate> elementDecl() {
  auto head = pPair(pPair(nameOrGroup(), tagOmission()), pPair(declaredContent(), exceptionGroups()));
  return pMap(
      [](std::pair<std::pair<NameGroup, std::pair<bool, bool>>, std::pair<CONTYPE, std::pair<NameGroup, NameGroup>>> v) {
        return DTDUpdate([v = std::move(v)](DTD d) {
          return declareElements(v.first.first, v.first.second, v.second.first, v.second.second, std::move(d));
        });
      },
      head);
}

Parser<DTDUpdate> notationDecl() {
  return pMap(
      [](std::pair<std::string, ExternalId> v) {
        return DTDUpdate([v = std::move(v)](DTD d) { return declareNotation(v.first, v.second, std::move(d)); });
      },
      pPair(nameToken(), grammar::externalId()));
}

Parser<ATT_TYPE> declaredValue() {
  using K = ATT_TYPE::Kind;
  auto notation = pMap([](NameGroup ns) { return ATT_TYPE{K::ATnotation, std::move(ns)}; },
                       pRight(keyword("NOTATION"), nameGroup()));
  auto enumerated = pMap([](NameGroup ns) { return ATT_TYPE{K::ATenumerated, std::move(ns)}; }, nameGroup());
  return constKw(att(K::ATcdata), "CDATA") | constKw(att(K::ATid), "ID") | constKw(att(K::ATidref), "IDREF") |
         constKw(att(K::ATidrefs), "IDREFS") | constKw(att(K::ATentity), "ENTITY") |
         constKw(att(K::ATentities), "ENTITIES") | constKw(att(K::ATnmtoken), "NMTOKEN") |
         constKw(att(K::ATnmtokens), "NMTOKENS") | notation | enumerated | constKw(att(K::ATnmtoken), "NAME") |
         constKw(att(K::ATnmtoken), "NUMBER") | constKw(att(K::ATnmtoken), "NUTOKEN") |
         constKw(att(K::ATnmtokens), "NAMES") | constKw(att(K::ATnmtokens), "NUMBERS") |
         constKw(att(K::ATnmtokens), "NUTOKENS");
}

Parser<ATT_DV> defaultValue() {
  using K = ATT_DV::Kind;
  auto rni = [](const char* k, K kind) { return pConst(dv(kind), rniKeyword(k)); };
  auto fixed = pMap([](AttValue v) { return ATT_DV{K::ADVfixed, toDefault(v)}; },
                    pRight(rniKeyword("#FIXED"), grammar::attributeValue()));
  auto deflt = pMap([](AttValue v) { return ATT_DV{K::ADVdefault, toDefault(v)}; }, grammar::attributeValue());
  return rni("#IMPLIED", K::ADVimplied) | rni("#REQUIRED", K::ADVrequired) | fixed | deflt |
         rni("#CURRENT", K::ADVcurrent) | rni("#CONREF", K::ADVconref);
}

Parser<ATTDEF> attributeDefinition() {
  return pMap(
      [](std::pair<std::string, std::pair<ATT_TYPE, ATT_DV>> v) {
        return ATTDEF{std::move(v.first), std::move(v.second.first), std::move(v.second.second)};
      },
      pPair(nameToken(), pPair(declaredValue(), defaultValue())));
}

Parser<DTDUpdate> attlistDecl() {
  return pMap(
      [](std::pair<NameGroup, std::vector<ATTDEF>> v) {
        return DTDUpdate([v = std::move(v)](DTD d) { return declareAttlist(v.first, v.second, std::move(d)); });
      },
      pPair(nameOrGroup(), pList(attributeDefinition())));
}

Parser<EntityText> entityDefinition() {
  auto dataAttribute = pPair(pLeft(nameToken(), delim(tok::VI)), grammar::attributeValue());
  auto dataAttributes = pLeft(pRight(delim(tok::DSO), pList(dataAttribute)), delim(tok::DSC));
  auto typeKw = constKw(ENTTYPE::ETcdata, "CDATA") | constKw(ENTTYPE::ETsdata, "SDATA") |
                constKw(ENTTYPE::ETndata, "NDATA");
  auto externalType = constKw(ENTTYPE::ETsubdoc, "SUBDOC") | pLeft(pLeft(typeKw, nameToken()), dataAttributes);
  auto internal = pMap([](std::string t) { return EntityText{EN_INTERNAL{std::move(t)}}; }, grammar::literalToken());
  auto external = pLeft(pMap([](ExternalId id) { return EntityText{EN_EXTERNAL{std::move(id)}}; }, grammar::externalId()),
                        externalType);
  return internal | external;
}

Parser<DTDUpdate> entityDecl() {
  using V = std::pair<std::string, EntityText>;
  auto parameter = pMap(
      [](V v) {
        return DTDUpdate([v = std::move(v)](DTD d) { return declareParameterEntity(v.first, v.second, std::move(d)); });
      },
      pRight(delim(tok::PERO), pPair(nameToken(), entityDefinition())));
  auto general = pMap(
      [](V v) {
        return DTDUpdate([v = std::move(v)](DTD d) { return declareGeneralEntity(v.first, v.second, std::move(d)); });
      },
      pPair(nameToken(), entityDefinition()));
  return parameter | general;
}

Parser<DTDUpdate> markupDeclaration() {
  auto k = pRight(keyword("ELEMENT"), elementDecl()) | pRight(keyword("ATTLIST"), attlistDecl()) |
           pRight(keyword("ENTITY"), entityDecl()) | pRight(keyword("NOTATION"), notationDecl());
  return pLeft(pRight(delim(tok::MDO), k), delim(tok::MDC));
}

Parser<DTDUpdate> dtdItem() {
  static const Parser<DTDUpdate> p = [] {
    const DTDUpdate identity = [](DTD d) { return d; };
    return markupDeclaration() | pConst(identity, grammar::processingInstruction()) |
           pConst(identity, dtdComment()) | pConst(identity, paramEntityRefToken());
  }();
  return p;
}
}  // namespace dtdgrammar

DTD parseDTD(std::string_view text) {
  DTD dtd = emptyDTD();
  Tokens toks(Scanner::markupMode(text));
  const auto item = dtdgrammar::dtdItem();
  while (auto r = pRun(item, toks)) {
    dtd = r->first(std::move(dtd));
    toks = r->second;
  }
  return dtd;
}

CombinatorParseForTesting parseDocumentWithCombinatorsForTesting(std::string_view text, bool withProlog) {
  CombinatorParseForTesting out;
  try {
    Tokens toks(Scanner::pcdataMode(text));
    if (withProlog) {
      auto pr = pRun(grammar::prolog(), toks);
      if (!pr) {
        out.events.emplace_back(ErrorEvent{"Error parsing prolog"});
        return out;
      }
      toks = pr->second;
    }
    const auto ev = grammar::event();
    while (auto r = pRun(ev, toks)) {
      out.events.push_back(std::move(r->first));
      toks = r->second;
    }
  } catch (const FatalError& e) {
    out.fatal = e.text();
  }
  return out;
}

}  // namespace vorn::xml
