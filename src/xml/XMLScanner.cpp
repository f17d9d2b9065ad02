// The XML scanner. Tests: tests/xml/XMLScannerTest.cpp
//
// The scanner is a set of modes, each turning the rest of the text into the
// rest of the token list and handing over to another mode where a construct
// ends. Here the modes are states of one pull loop over a cursor: next()
// runs the current mode until it gives one token, switching modes (and so
// producing nothing) as the text dictates. Nothing is scanned ahead of the
// token asked for, apart from the few characters a token's end needs, so a
// fatal construct ("<![" in a CDATA section) fires only when its token is
// asked for. Token texts are views of the source; only messages and the
// decoded character of a character reference are built.
//
// Handled: any text, valid UTF-8 or not (a byte that starts no valid
// sequence is one character). Not handled: hexadecimal character references
// in content (their "x" is not a digit, which fails when the character is
// read, as the reference rules say).
#include "xml/XMLScanner.hpp"

#include <array>
#include <cstring>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"
#include "xml/TextForm.hpp"

namespace vorn::xml {
namespace {

// Character-class bits of the ASCII characters.
enum : std::uint8_t {
  kSep = 1,        // isSEPCHAR
  kNm = 2,         // isNMCHAR
  kNameStart = 4,  // isNameStart
  kTextStop = 8,   // ends a content text run: '<' '&'
  kCommentStop = 16,  // ends a comment piece: LF '-'
  kCDataStop = 32,    // ends a CDATA-section piece: LF '<' ']'
};

// Only ASCII entries are set, so every byte from 0x80 to 0xFF has class 0. A byte-wise loop that
// stops on these bits therefore never stops inside a multi-byte UTF-8 sequence, because all of
// that sequence's bytes are 0x80 or more.
constexpr std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> t{};
  for (int c : {'\t', '\n', '\v', '\f', '\r', ' '}) t[c] |= kSep;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kNm | kNameStart;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kNm | kNameStart;
  // Digits also carry kNameStart, so a tag or declaration NAME may begin with a digit: "1a" scans
  // as one NAME.
  for (int c = '0'; c <= '9'; ++c) t[c] |= kNm | kNameStart;
  t['_'] |= kNm | kNameStart;
  t[':'] |= kNm | kNameStart;
  t['.'] |= kNm;
  t['-'] |= kNm;
  t['<'] |= kTextStop | kCDataStop;
  t['&'] |= kTextStop;
  // LF carries separate stop bits for comments and CDATA sections as well as kSep. Each mode tests
  // only its own bit, so one table serves every mode.
  t['\n'] |= kCommentStop | kCDataStop;
  t['-'] |= kCommentStop;
  t[']'] |= kCDataStop;
  return t;
}
constexpr std::array<std::uint8_t, 256> kClass = makeClasses();

// The cast keeps bytes at or above 0x80 at table indexes 128 to 255, not negative ones.
inline std::uint8_t cls(char c) { return kClass[static_cast<unsigned char>(c)]; }
inline bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// An ASCII character is answered from the table, reusing kNameStart minus '_' and ':'. Any other
// code point is left to text::isAlphaNum.
bool letterOrDigit(char32_t c) {
  if (c < 0x80) return (kClass[c] & kNameStart) && c != '_' && c != ':';
  return text::isAlphaNum(c);
}

// Length in bytes of the whitespace run at i (0 when none).
std::size_t sepRun(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size()) {
    const char c = s[j];
    // An ASCII byte counts only if it is in the whitespace class. A non-ASCII character counts
    // only if it decodes to U+00A0 and is skipped by its full byte length. For example, "\xC2\xA0
    // x" gives a run of 3.
    if (isAscii(c)) {
      if (!(cls(c) & kSep)) break;
      ++j;
    } else {
      const auto d = text::decodeAt(s, j);
      if (d.cp != 0xA0) break;
      j += d.len;
    }
  }
  return j - i;
}

// End of the run of name characters starting at i.
std::size_t nmRunEnd(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    const char c = s[i];
    // Name characters are the ASCII kNm class plus any non-ASCII letter or digit. For non-ASCII
    // characters, the index advances by the decoded length.
    if (isAscii(c)) {
      if (!(cls(c) & kNm)) break;
      ++i;
    } else {
      const auto d = text::decodeAt(s, i);
      if (!letterOrDigit(d.cp)) break;
      i += d.len;
    }
  }
  return i;
}

// The caller must have i < s.size(); there is no bounds check here.
bool nameStartAt(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (isAscii(c)) return cls(c) & kNameStart;
  return letterOrDigit(text::decodeAt(s, i).cp);
}

std::size_t charLen(std::string_view s, std::size_t i) { return text::decodeAt(s, i).len; }

// The subtraction is unsigned, so i must not exceed s.size().
bool startsAt(std::string_view s, std::size_t i, std::string_view w) {
  return s.size() - i >= w.size() && s.compare(i, w.size(), w) == 0;
}

constexpr std::string_view kGtWarning = "Warning: %%% SKIPPING UNESCAPED '>'";

// Hex letters of either case are accepted whatever the base, so charRefValue takes them as digits
// in base 10 too.
int digitValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- tokens

std::string_view kindName(DelimKind k) {
  // The array is indexed by the enum's numeric value, so it must list the names in DelimKind
  // order.
  static constexpr std::string_view kNames[] = {
      "WS",   "CDATA", "GEREF", "STAGO", "ETAGO", "MDO",  "MDOCOM", "MDODSO", "PIO",
      "PIC",  "LEXERR", "REST", "NAME",  "RNINAME", "PEREF", "LITERAL", "TAGC", "VI",
      "EETAGC", "MDC", "DSO",  "DSC",   "MSC",   "COM",  "GRPO",   "GRPC",   "AND",
      "OR",   "SEQ",   "OPT",   "REP",   "PLUS",  "MINUS", "PERO"};
  return kNames[static_cast<int>(k)];
}

bool hasText(DelimKind k) {
  switch (k) {
    case DelimKind::WS: case DelimKind::CDATA: case DelimKind::GEREF: case DelimKind::LEXERR:
    case DelimKind::REST: case DelimKind::NAME: case DelimKind::RNINAME: case DelimKind::PEREF:
    case DelimKind::LITERAL:
      return true;
    default:
      return false;
  }
}

// A character reference is decoded on first read into the mutable owned_ and cached there. An
// empty owned_ marks "not decoded yet", which setCharRef restores. Decoding always uses base 10.
std::string_view Delimiter::text() const {
  switch (form_) {
    case Form::None: return {};
    case Form::View: return view_;
    case Form::Owned: return owned_;
    case Form::CharRef:
      if (owned_.empty()) text::appendUtf8(owned_, charRefValue(10, view_));
      return owned_;
  }
  return {};
}

// Kinds without text are equal on kind alone. Texts are compared through text(), so a character
// reference compares by its decoded character and may throw. For example, charRef("65") equals
// tok::CDATA("A").
bool operator==(const Delimiter& a, const Delimiter& b) {
  if (a.kind_ != b.kind_) return false;
  if (!hasText(a.kind_)) return true;
  return a.text() == b.text();
}

// Text-less kinds print as the bare name and are never parenthesized. Only kinds with text pass
// prec to the textform helpers.
void showsPrec(std::string& out, int prec, const Delimiter& d) {
  if (!hasText(d.kind())) {
    out += kindName(d.kind());
    return;
  }
  textform::openParen(out, prec);
  out += kindName(d.kind());
  out.push_back(' ');
  textform::appendQuoted(out, d.text());
  textform::closeParen(out, prec);
}

std::string show(const Delimiter& d) {
  std::string out;
  showsPrec(out, 0, d);
  return out;
}

std::string showList(const std::vector<Delimiter>& ds) {
  std::string out;
  textform::appendSequence(out, ds, [](std::string& o, const Delimiter& d) { showsPrec(o, 0, d); });
  return out;
}

// ---------------------------------------------------------------- classes

bool isSEPCHAR(char32_t c) { return c < 0x80 ? (kClass[c] & kSep) != 0 : c == 0xA0; }
bool isNMCHAR(char32_t c) {
  return letterOrDigit(c) || c == '.' || c == '-' || c == '_' || c == ':';
}
bool isNameStart(char32_t c) { return letterOrDigit(c) || c == '_' || c == ':'; }
// One whole decoded character is dropped, so for "éa" the first two bytes go and "a" remains.
std::string_view dropFirst(std::string_view s) {
  return s.empty() ? s : s.substr(text::decodeAt(s, 0).len);
}

// ---------------------------------------------------------------- scanner

bool Scanner::next(Delimiter& tok) {
  // Steps in the current mode repeat until one gives a token or reaches the end. A mode may change
  // several times within one call.
  for (;;) {
    Step step;
    switch (mode_) {
      case Mode::Content: step = nextContent(tok); break;
      case Mode::Tag: step = nextTag(tok); break;
      case Mode::Markup: step = nextMarkup(tok); break;
      case Mode::Comment: step = nextComment(tok); break;
      case Mode::CommentDecl: step = nextCommentDecl(tok); break;
      case Mode::PI: step = nextPI(tok); break;
      case Mode::CDataSection: step = nextCData(tok); break;
      default: step = Step::End;
    }
    // A step that only switched to another mode leaves the token unset.
    if (step != Step::Again) return step == Step::Token;
  }
}

Scanner::Step Scanner::nextContent(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t n = s.size();
  if (pos_ >= n) return Step::End;
  const char c = s[pos_];
  if (c == '<') {
    const std::size_t p = pos_ + 1;
    // A '<' as the last character still gives STAGO and enters Tag mode. Tag mode then reports
    // End.
    if (p >= n) {
      tok.set(DelimKind::STAGO);
      pos_ = p;
      mode_ = Mode::Tag;
      return Step::Token;
    }
    switch (s[p]) {
      case '/':
        tok.set(DelimKind::ETAGO);
        pos_ = p + 1;
        mode_ = Mode::Tag;
        return Step::Token;
      case '?':
        tok.set(DelimKind::PIO);
        pos_ = p + 1;
        mode_ = Mode::PI;
        resume_ = Mode::Content;
        return Step::Token;
      case '!':
        pos_ = p + 1;
        return markupOpen(tok);
      // Exactly "<]]>" gives MSC and stays in Content. Any other "<]" falls through to STAGO with
      // pos_ on the ']', which Tag mode then reports as a one-character LEXERR.
      case ']':
        if (p + 2 < n && s[p + 1] == ']' && s[p + 2] == '>') {
          tok.set(DelimKind::MSC);
          pos_ = p + 3;
          return Step::Token;
        }
        [[fallthrough]];
      // Only the '<' is consumed. The following character is scanned in Tag mode.
      default:
        tok.set(DelimKind::STAGO);
        pos_ = p;
        mode_ = Mode::Tag;
        return Step::Token;
    }
  }
  if (c == '&') {
    pos_ += 1;
    return reference(tok);
  }
  // Only a '>' at the start of a token warns. A '>' later in a text run stays inside it, so "a>b"
  // is one CDATA.
  if (c == '>') {
    tok.setView(DelimKind::LEXERR, kGtWarning);
    pos_ += 1;
    return Step::Token;
  }
  // Whitespace is tried before a text run, so a run never starts with whitespace but may contain
  // it: "a b<" gives CDATA "a b".
  if (const std::size_t w = sepRun(s, pos_)) {
    tok.setView(DelimKind::WS, s.substr(pos_, w));
    pos_ += w;
    return Step::Token;
  }
  // A text run: up to the next '<' or '&'.
  const char* d = s.data();
  // The search starts one byte past pos_, because the byte at pos_ is known not to be '<' or '&'.
  // The '&' is searched for only before the '<'. For example, in "ab&c<" lt is 4, amp is 2, and
  // the token is CDATA "ab".
  const char* from = d + pos_ + 1;
  const char* end = d + n;
  const char* lt = static_cast<const char*>(std::memchr(from, '<', static_cast<std::size_t>(end - from)));
  if (!lt) lt = end;
  const char* amp = static_cast<const char*>(std::memchr(from, '&', static_cast<std::size_t>(lt - from)));
  const std::size_t j = static_cast<std::size_t>((amp ? amp : lt) - d);
  tok.setView(DelimKind::CDATA, s.substr(pos_, j - pos_));
  pos_ = j;
  return Step::Token;
}

// After "<!" in content; pos_ is just after it.
Scanner::Step Scanner::markupOpen(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t p = pos_;
  if (p < s.size() && s[p] == '[') {
    // A marked section: only "<![CDATA[" is accepted.
    const std::size_t q = p + 1;
    if (startsAt(s, q, "CDATA[")) {
      pos_ = q + 6;
      mode_ = Mode::CDataSection;
      return Step::Again;
    }
    // For "<![FOO[x", q is at F and k at the second '['. The message is "Illegal marked section
    // [FOO", and pos_ moves past that '[' so "x" is scanned as content. Without a second '[', the
    // message takes the rest of the text.
    std::size_t k = s.find('[', q);
    if (k == std::string_view::npos) k = s.size();
    std::string msg = "Illegal marked section [";
    msg.append(s.substr(q, k - q));
    tok.setOwned(DelimKind::LEXERR, std::move(msg));
    pos_ = k < s.size() ? k + 1 : k;
    mode_ = Mode::Content;
    return Step::Token;
  }
  if (p + 1 < s.size() && s[p] == '-' && s[p + 1] == '-') {
    tok.set(DelimKind::MDOCOM);
    pos_ = p + 2;
    mode_ = Mode::Comment;
    resume_ = Mode::Content;
    return Step::Token;
  }
  // pos_ stays just after "<!", and Markup mode scans the declaration from there.
  tok.set(DelimKind::MDO);
  mode_ = Mode::Markup;
  return Step::Token;
}

// After "&" in content; pos_ is just after it.
Scanner::Step Scanner::reference(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t p = pos_;
  // The digits run to the next ';' wherever it lies, or to the end of the text. They are not
  // checked here; a bad reference fails only when the token's text is read.
  if (p < s.size() && s[p] == '#') {
    std::size_t k = s.find(';', p + 1);
    if (k == std::string_view::npos) {
      tok.setCharRef(s.substr(p + 1));
      pos_ = s.size();
    } else {
      tok.setCharRef(s.substr(p + 1, k - p - 1));
      pos_ = k + 1;
    }
    return Step::Token;
  }
  const std::size_t e = nmRunEnd(s, p);
  if (e < s.size() && s[e] == ';') {
    tok.setView(DelimKind::GEREF, s.substr(p, e - p));
    pos_ = e + 1;
    return Step::Token;
  }
  // For "&a b", the result is LEXERR "Bad entity reference a" with pos_ on the blank. The '&' was
  // already consumed, so progress is made even when the name is empty.
  std::string msg = "Bad entity reference ";
  msg.append(s.substr(p, e - p));
  tok.setOwned(DelimKind::LEXERR, std::move(msg));
  pos_ = e;
  return Step::Token;
}

// A quoted literal at pos_ (tag and declaration modes).
static void literalAt(std::string_view s, std::size_t& pos, Delimiter& tok) {
  // The caller guarantees s[pos] is a quote. Only the same quote closes the literal, so the other
  // quote kind is ordinary text inside it. An unclosed literal takes the rest of the text.
  const char q = s[pos];
  const std::size_t k = s.find(q, pos + 1);
  if (k == std::string_view::npos) {
    tok.setView(DelimKind::LITERAL, s.substr(pos + 1));
    pos = s.size();
  } else {
    tok.setView(DelimKind::LITERAL, s.substr(pos + 1, k - pos - 1));
    pos = k + 1;
  }
}

// The whole decoded character is taken, so an invalid or multi-byte character yields one error
// token, not one per byte.
static void oneCharError(std::string_view s, std::size_t& pos, Delimiter& tok) {
  const std::size_t len = charLen(s, pos);
  tok.setView(DelimKind::LEXERR, s.substr(pos, len));
  pos += len;
}

// Whitespace inside a tag is skipped and yields no token. The loop continues only after skipping
// whitespace; every other path returns.
Scanner::Step Scanner::nextTag(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t n = s.size();
  for (;;) {
    if (pos_ >= n) return Step::End;
    const char c = s[pos_];
    switch (c) {
      case '"':
      case '\'':
        literalAt(s, pos_, tok);
        return Step::Token;
      case '/':
        if (pos_ + 1 < n && s[pos_ + 1] == '>') {
          tok.set(DelimKind::EETAGC);
          pos_ += 2;
          mode_ = Mode::Content;
          return Step::Token;
        }
        tok.setView(DelimKind::LEXERR, s.substr(pos_, 1));
        pos_ += 1;
        return Step::Token;
      // A '<' inside a tag gives STAGO or ETAGO but leaves the scanner in Tag mode.
      case '<':
        if (pos_ + 1 < n && s[pos_ + 1] == '/') {
          tok.set(DelimKind::ETAGO);
          pos_ += 2;
        } else {
          tok.set(DelimKind::STAGO);
          pos_ += 1;
        }
        return Step::Token;
      case '=':
        tok.set(DelimKind::VI);
        pos_ += 1;
        return Step::Token;
      case '>':
        tok.set(DelimKind::TAGC);
        pos_ += 1;
        mode_ = Mode::Content;
        return Step::Token;
      default:
        break;
    }
    if (const std::size_t w = sepRun(s, pos_)) {
      pos_ += w;
      continue;
    }
    if (nameStartAt(s, pos_)) {
      const std::size_t e = nmRunEnd(s, pos_);
      tok.setView(DelimKind::NAME, s.substr(pos_, e - pos_));
      pos_ = e;
      return Step::Token;
    }
    oneCharError(s, pos_, tok);
    return Step::Token;
  }
}

Scanner::Step Scanner::nextMarkup(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t n = s.size();
  for (;;) {
    if (pos_ >= n) return Step::End;
    const char c = s[pos_];
    switch (c) {
      case '"':
      case '\'':
        literalAt(s, pos_, tok);
        return Step::Token;
      case '#': {
        // When no name characters follow, the token is RNINAME "#". The text always keeps the '#'.
        const std::size_t e = nmRunEnd(s, pos_ + 1);
        tok.setView(DelimKind::RNINAME, s.substr(pos_, e - pos_));
        pos_ = e;
        return Step::Token;
      }
      case '%': {
        const std::size_t r = pos_ + 1;
        const std::size_t e = nmRunEnd(s, r);
        // There are three outcomes. "% x" gives PERO and consumes the blank. "%a;" gives PEREF "a"
        // and consumes the ';'. "%a " gives LEXERR "Bad parameter entity reference %a" with pos_
        // left on the blank.
        if (e == r && e < n && s[e] == ' ') {
          tok.set(DelimKind::PERO);
          pos_ = e + 1;
        } else if (e < n && s[e] == ';') {
          tok.setView(DelimKind::PEREF, s.substr(r, e - r));
          pos_ = e + 1;
        } else {
          std::string msg = "Bad parameter entity reference %";
          msg.append(s.substr(r, e - r));
          tok.setOwned(DelimKind::LEXERR, std::move(msg));
          pos_ = e;
        }
        return Step::Token;
      }
      case '-':
        if (pos_ + 1 < n && s[pos_ + 1] == '-') {
          // A comment inside a declaration: dropped up to the next "--".
          const std::size_t k = s.find("--", pos_ + 2);
          pos_ = k == std::string_view::npos ? n : k + 2;
          continue;
        }
        tok.set(DelimKind::MINUS);
        pos_ += 1;
        return Step::Token;
      // "<?" and "<!--" open nested constructs whose close returns here through resume_. A plain
      // "<!" gives MDO and stays in Markup.
      case '<':
        if (pos_ + 1 < n && s[pos_ + 1] == '?') {
          tok.set(DelimKind::PIO);
          pos_ += 2;
          mode_ = Mode::PI;
          resume_ = Mode::Markup;
          return Step::Token;
        }
        if (pos_ + 1 < n && s[pos_ + 1] == '!') {
          if (startsAt(s, pos_ + 2, "--")) {
            tok.set(DelimKind::MDOCOM);
            pos_ += 4;
            mode_ = Mode::Comment;
            resume_ = Mode::Markup;
            return Step::Token;
          }
          tok.set(DelimKind::MDO);
          pos_ += 2;
          return Step::Token;
        }
        // Any other '<' is left unconsumed and rescanned in Content, so the declaration ends
        // without an MDC token.
        mode_ = Mode::Content;
        return Step::Again;
      case '>': tok.set(DelimKind::MDC); pos_ += 1; return Step::Token;
      case '&': tok.set(DelimKind::AND); pos_ += 1; return Step::Token;
      case '(': tok.set(DelimKind::GRPO); pos_ += 1; return Step::Token;
      case ')': tok.set(DelimKind::GRPC); pos_ += 1; return Step::Token;
      case '*': tok.set(DelimKind::REP); pos_ += 1; return Step::Token;
      case '+': tok.set(DelimKind::PLUS); pos_ += 1; return Step::Token;
      case ',': tok.set(DelimKind::SEQ); pos_ += 1; return Step::Token;
      case '?': tok.set(DelimKind::OPT); pos_ += 1; return Step::Token;
      case '[': tok.set(DelimKind::DSO); pos_ += 1; return Step::Token;
      case ']': tok.set(DelimKind::DSC); pos_ += 1; return Step::Token;
      case '|': tok.set(DelimKind::OR); pos_ += 1; return Step::Token;
      default:
        break;
    }
    if (const std::size_t w = sepRun(s, pos_)) {
      pos_ += w;
      continue;
    }
    if (nameStartAt(s, pos_)) {
      const std::size_t e = nmRunEnd(s, pos_);
      tok.setView(DelimKind::NAME, s.substr(pos_, e - pos_));
      pos_ = e;
      return Step::Token;
    }
    oneCharError(s, pos_, tok);
    return Step::Token;
  }
}

// Comment text comes in pieces split before each LF and each '-'. For example, "a-b--" gives CDATA
// "a", CDATA "-b", then COM.
Scanner::Step Scanner::nextComment(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t n = s.size();
  if (pos_ >= n) return Step::End;
  if (startsAt(s, pos_, "--")) {
    tok.set(DelimKind::COM);
    pos_ += 2;
    mode_ = Mode::CommentDecl;
    return Step::Token;
  }
  // j starts one past pos_, so every piece holds at least one byte, even when it begins with the
  // '-' or LF that ended the previous piece.
  std::size_t j = pos_ + 1;
  while (j < n && !(cls(s[j]) & kCommentStop)) ++j;
  tok.setView(DelimKind::CDATA, s.substr(pos_, j - pos_));
  pos_ = j;
  return Step::Token;
}

// Between comments in one comment declaration, only whitespace is allowed. Each other character is
// a one-character LEXERR. A '>' returns to resume_, and "--" opens another comment.
Scanner::Step Scanner::nextCommentDecl(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t n = s.size();
  for (;;) {
    if (pos_ >= n) return Step::End;
    if (s[pos_] == '>') {
      tok.set(DelimKind::MDC);
      pos_ += 1;
      mode_ = resume_;
      return Step::Token;
    }
    if (startsAt(s, pos_, "--")) {
      tok.set(DelimKind::COM);
      pos_ += 2;
      mode_ = Mode::Comment;
      return Step::Token;
    }
    if (const std::size_t w = sepRun(s, pos_)) {
      pos_ += w;
      continue;
    }
    oneCharError(s, pos_, tok);
    return Step::Token;
  }
}

// Instruction text is split before each '?'. For example, "a?b?>" gives CDATA "a", CDATA "?b",
// then PIC.
Scanner::Step Scanner::nextPI(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t n = s.size();
  if (pos_ >= n) return Step::End;
  if (startsAt(s, pos_, "?>")) {
    tok.set(DelimKind::PIC);
    pos_ += 2;
    mode_ = resume_;
    return Step::Token;
  }
  std::size_t j = s.find('?', pos_ + 1);
  if (j == std::string_view::npos) j = n;
  tok.setView(DelimKind::CDATA, s.substr(pos_, j - pos_));
  pos_ = j;
  return Step::Token;
}

// "]]>" ends the section without any token, so next() goes straight on in Content.
Scanner::Step Scanner::nextCData(Delimiter& tok) {
  const std::string_view s = src_;
  const std::size_t n = s.size();
  if (pos_ >= n) return Step::End;
  if (startsAt(s, pos_, "]]>")) {
    pos_ += 3;
    mode_ = Mode::Content;
    return Step::Again;
  }
  // A '<' is a piece stop, so every '<' in the section begins a piece and any "<![" is caught here
  // when its piece is reached.
  if (startsAt(s, pos_, "<![")) throw FatalError("Nested <![ in marked section");
  std::size_t j = pos_ + 1;
  while (j < n && !(cls(s[j]) & kCDataStop)) ++j;
  tok.setView(DelimKind::CDATA, s.substr(pos_, j - pos_));
  pos_ = j;
  return Step::Token;
}


// The scanner is taken by copy. The tokens still hold views into the original text.
std::vector<Delimiter> scanAll(Scanner s) {
  std::vector<Delimiter> out;
  Delimiter d;
  while (s.next(d)) out.push_back(d);
  return out;
}

// ---------------------------------------------------------------- Tokens

Tokens::Tokens(Scanner s) : shared_(std::make_shared<Shared>()) { shared_->scanner.emplace(s); }

// The list is marked ended and the optional scanner is left empty, so fill() never calls it.
Tokens::Tokens(std::vector<Delimiter> toks) : shared_(std::make_shared<Shared>()) {
  shared_->toks = std::move(toks);
  shared_->ended = true;
}

// Tokens are scanned until the shared list has an entry at pos_. Every position sharing the list
// sees them. Once the scanner reports its end, ended stops further calls. A FatalError from next()
// passes out of empty() or front().
bool Tokens::fill() const {
  Shared& sh = *shared_;
  while (sh.toks.size() <= pos_) {
    if (sh.ended) return false;
    Delimiter d;
    if (!sh.scanner->next(d)) {
      sh.ended = true;
      return false;
    }
    sh.toks.push_back(std::move(d));
  }
  return true;
}

bool Tokens::empty() const { return !fill(); }
// fill()'s result is ignored here, so the index is valid only when the caller has checked
// !empty().
const Delimiter& Tokens::front() const {
  fill();
  return shared_->toks[pos_];
}
// Nothing is scanned for the new position until it is looked at.
Tokens Tokens::rest() const { return Tokens(shared_, pos_ + 1); }

// ---------------------------------------------------------------- references

char32_t charRefValue(int base, std::string_view digits) {
  // The value wraps modulo 2^32 and is then read as a signed 32-bit number. Codes of 2^31 and up
  // come out negative and are rejected along with those above 0x10FFFF; for example, "1114112"
  // (0x110000) throws.
  std::uint32_t v = 0;  // wraps modulo 2^32
  for (std::size_t i = 0; i < digits.size();) {
    const auto d = text::decodeAt(digits, i);
    const int dv = digitValue(d.cp);
    if (dv < 0) {
      std::string msg = "Character reference: not a digit '";
      // The message shows the whole decoded character, not a single byte of it.
      msg.append(digits.substr(i, d.len));
      msg.push_back('\'');
      throw FatalError(msg);
    }
    v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(dv);
    i += d.len;
  }
  const auto code = static_cast<std::int32_t>(v);
  if (code < 0 || code > 0x10FFFF)
    throw FatalError("Character reference: bad argument, character code " + std::to_string(code));
  return static_cast<char32_t>(code);
}

void expandReferencesInto(std::string& out, const EntityTable& table, std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t a = s.find('&', i);
    if (a == std::string_view::npos) {
      out.append(s.substr(i));
      return;
    }
    out.append(s.substr(i, a - i));
    // Only an uppercase 'X' selects base 16. For example, "&#X41;" gives 65, appended as "A". With
    // a lowercase x, the x is taken as a digit and fails.
    if (a + 1 < n && s[a + 1] == '#') {
      std::size_t start = a + 2;
      int base = 10;
      if (start < n && s[start] == 'X') {
        base = 16;
        ++start;
      }
      std::size_t k = s.find(';', start);
      // Without a ';', the digits run to the end of the text, and scanning ends there.
      if (k == std::string_view::npos) k = n;
      text::appendUtf8(out, charRefValue(base, s.substr(start, k - start)));
      i = k < n ? k + 1 : n;
      continue;
    }
    // The name is whatever lies between '&' and the next ';', with no name-character check. So "&a
    // b;" looks up "a b", and a missing ';' takes the rest of the text.
    std::size_t k = s.find(';', a + 1);
    if (k == std::string_view::npos) k = n;
    const std::string_view name = s.substr(a + 1, k - a - 1);
    const std::string* rep = findInternalEntity(table, name);
    if (!rep) throw FatalError("entity " + std::string(name) + " not defined");
    // The replacement text is appended as it is; references inside it are not expanded.
    out.append(*rep);
    i = k < n ? k + 1 : n;
  }
}

std::string expandReferences(const EntityTable& table, std::string_view text) {
  std::string out;
  expandReferencesInto(out, table, text);
  return out;
}

}  // namespace vorn::xml
