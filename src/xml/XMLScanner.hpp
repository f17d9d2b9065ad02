// The XML scanner: cuts a document text (content mode) or a declaration text
// (declaration mode) into Delimiter tokens, one token each time one is asked
// for, and expands the references of attribute-value literals.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/DTD.hpp"

namespace vorn::xml {

// The 34 token kinds, in their fixed order (numbers 0 to 33).
enum class DelimKind : std::uint8_t {
  WS,       // a whitespace run in content (text)
  CDATA,    // character data, a character reference, a body piece (text)
  GEREF,    // "&name;" in content (name)
  STAGO,    // "<" opening a start tag
  ETAGO,    // "</"
  MDO,      // "<!" opening a markup declaration
  MDOCOM,   // "<!--"
  MDODSO,   // never produced
  PIO,      // "<?"
  PIC,      // "?>"
  LEXERR,   // a lexical error or warning (message)
  REST,     // never produced (text)
  NAME,     // a name in a tag or a declaration (name)
  RNINAME,  // "#" and name characters in a declaration (text, "#" included)
  PEREF,    // "%name;" in a declaration (name)
  LITERAL,  // a quoted literal, quotes dropped, nothing decoded (text)
  TAGC,     // ">" closing a tag
  VI,       // "=" in a tag
  EETAGC,   // "/>"
  MDC,      // ">" closing a declaration or comment declaration
  DSO,      // "["
  DSC,      // "]"
  MSC,      // "<]]>" in content
  COM,      // "--" in a comment declaration
  GRPO,     // "("
  GRPC,     // ")"
  AND,      // "&" in a declaration
  OR,       // "|"
  SEQ,      // ","
  OPT,      // "?"
  REP,      // "*"
  PLUS,     // "+"
  MINUS,    // "-"
  PERO,     // "% " in a declaration
};

// The name of a kind ("WS", "STAGO", ...).
std::string_view kindName(DelimKind k);
// True for the nine kinds that carry a text.
bool hasText(DelimKind k);

// One token. Its text (for the kinds that carry one) is usually a view of the
// scanned source, so a token must not outlive the text it was scanned from.
// The CDATA token of a character reference keeps the digits and decodes its
// one character when the text is first read: a bad reference fails then
// (FatalError), not when the token is made.
class Delimiter {
 public:
  Delimiter() = default;
  explicit Delimiter(DelimKind k) : kind_(k) {}
  // A token owning its text (makers, messages).
  Delimiter(DelimKind k, std::string text) : kind_(k), form_(Form::Owned), owned_(std::move(text)) {}

  // A token whose text is a view of the source.
  static Delimiter view(DelimKind k, std::string_view v) {
    Delimiter d(k);
    d.form_ = Form::View;
    d.view_ = v;
    return d;
  }
  // The CDATA token of a decimal character reference with these digits.
  static Delimiter charRef(std::string_view digits) {
    Delimiter d(DelimKind::CDATA);
    d.form_ = Form::CharRef;
    d.view_ = digits;
    return d;
  }

  // In-place resets used by the scanner (no string is built).
  void set(DelimKind k) {
    kind_ = k;
    form_ = Form::None;
  }
  void setView(DelimKind k, std::string_view v) {
    kind_ = k;
    form_ = Form::View;
    view_ = v;
  }
  void setCharRef(std::string_view digits) {
    kind_ = DelimKind::CDATA;
    form_ = Form::CharRef;
    view_ = digits;
    owned_.clear();
  }
  void setOwned(DelimKind k, std::string text) {
    kind_ = k;
    form_ = Form::Owned;
    owned_ = std::move(text);
  }

  DelimKind kind() const { return kind_; }
  bool is(DelimKind k) const { return kind_ == k; }
  // The text of a kind with a field (empty for the others). Decodes a
  // character reference on first use; throws FatalError for a bad one.
  std::string_view text() const;
  // The text as written in the source, without decoding (the digits of a
  // character reference).
  std::string_view rawText() const { return form_ == Form::Owned ? std::string_view(owned_) : view_; }
  bool isCharRef() const { return form_ == Form::CharRef; }

  // Same kind and, for kinds with a text, equal texts.
  friend bool operator==(const Delimiter& a, const Delimiter& b);

 private:
  enum class Form : std::uint8_t { None, View, Owned, CharRef };
  DelimKind kind_ = DelimKind::WS;
  Form form_ = Form::None;
  std::string_view view_;
  mutable std::string owned_;
};

// Token makers, one per kind with a field, and the field-less constants.
namespace tok {
inline Delimiter WS(std::string t) { return {DelimKind::WS, std::move(t)}; }
inline Delimiter CDATA(std::string t) { return {DelimKind::CDATA, std::move(t)}; }
inline Delimiter GEREF(std::string t) { return {DelimKind::GEREF, std::move(t)}; }
inline Delimiter LEXERR(std::string t) { return {DelimKind::LEXERR, std::move(t)}; }
inline Delimiter REST(std::string t) { return {DelimKind::REST, std::move(t)}; }
inline Delimiter NAME(std::string t) { return {DelimKind::NAME, std::move(t)}; }
inline Delimiter RNINAME(std::string t) { return {DelimKind::RNINAME, std::move(t)}; }
inline Delimiter PEREF(std::string t) { return {DelimKind::PEREF, std::move(t)}; }
inline Delimiter LITERAL(std::string t) { return {DelimKind::LITERAL, std::move(t)}; }
inline const Delimiter STAGO{DelimKind::STAGO};
inline const Delimiter ETAGO{DelimKind::ETAGO};
inline const Delimiter MDO{DelimKind::MDO};
inline const Delimiter MDOCOM{DelimKind::MDOCOM};
inline const Delimiter MDODSO{DelimKind::MDODSO};
inline const Delimiter PIO{DelimKind::PIO};
inline const Delimiter PIC{DelimKind::PIC};
inline const Delimiter TAGC{DelimKind::TAGC};
inline const Delimiter VI{DelimKind::VI};
inline const Delimiter EETAGC{DelimKind::EETAGC};
inline const Delimiter MDC{DelimKind::MDC};
inline const Delimiter DSO{DelimKind::DSO};
inline const Delimiter DSC{DelimKind::DSC};
inline const Delimiter MSC{DelimKind::MSC};
inline const Delimiter COM{DelimKind::COM};
inline const Delimiter GRPO{DelimKind::GRPO};
inline const Delimiter GRPC{DelimKind::GRPC};
inline const Delimiter AND{DelimKind::AND};
inline const Delimiter OR{DelimKind::OR};
inline const Delimiter SEQ{DelimKind::SEQ};
inline const Delimiter OPT{DelimKind::OPT};
inline const Delimiter REP{DelimKind::REP};
inline const Delimiter PLUS{DelimKind::PLUS};
inline const Delimiter MINUS{DelimKind::MINUS};
inline const Delimiter PERO{DelimKind::PERO};
}  // namespace tok

// Text form of a token: the kind's name, then for a kind with a text one
// blank and the quoted text; in parentheses at precedence 11 or more.
void showsPrec(std::string& out, int prec, const Delimiter& d);
std::string show(const Delimiter& d);
std::string showList(const std::vector<Delimiter>& ds);

// Character classes.
// Whitespace: tab, LF, VT, FF, CR, space and no-break space (U+00A0).
bool isSEPCHAR(char32_t c);
// Letter or digit, or one of ".-_:".
bool isNMCHAR(char32_t c);
// Letter or digit, or one of "_:".
bool isNameStart(char32_t c);
// The text without its first character (the empty text stays empty). Only
// the scanner's tests call it.
std::string_view dropFirst(std::string_view s);

// A pull scanner over one text. The text must outlive the scanner and the
// tokens it gives. Each call of next() scans only as far as the token it
// gives needs; a fatal construct ("<![" inside a CDATA section) throws
// FatalError("Nested <![ in marked section") when its token is asked for.
class Scanner {
 public:
  enum class Mode : std::uint8_t {
    Content,      // pcdataMode
    Tag,          // tagMode
    Markup,       // markupMode
    Comment,      // commentMode
    CommentDecl,  // commentDeclMode
    PI,           // piMode
    CDataSection  // cdataSectionMode
  };

  // Content mode over the whole text (pcdataMode).
  static Scanner pcdataMode(std::string_view text) { return Scanner(text, Mode::Content); }
  // Declaration mode over the whole text (markupMode).
  static Scanner markupMode(std::string_view text) { return Scanner(text, Mode::Markup); }

  // The next token into tok; false at the end of the text.
  bool next(Delimiter& tok);
  std::optional<Delimiter> next() {
    Delimiter d;
    if (next(d)) return d;
    return std::nullopt;
  }
  // Bytes of the text consumed so far.
  std::size_t offset() const { return pos_; }

 private:
  // What one step of a mode gives: the end of the text, a token in tok, or
  // only a change of mode (next() then steps again in the new mode).
  enum class Step : std::uint8_t { End, Token, Again };

  Scanner(std::string_view text, Mode m) : src_(text), mode_(m) {}
  Step nextContent(Delimiter& tok);
  Step nextTag(Delimiter& tok);
  Step nextMarkup(Delimiter& tok);
  Step nextComment(Delimiter& tok);
  Step nextCommentDecl(Delimiter& tok);
  Step nextPI(Delimiter& tok);
  Step nextCData(Delimiter& tok);
  Step markupOpen(Delimiter& tok);
  Step reference(Delimiter& tok);

  std::string_view src_;
  std::size_t pos_ = 0;
  Mode mode_;
  // The mode that comments and processing instructions return to
  // (Content or Markup).
  Mode resume_ = Mode::Content;
};

// Every token of a content-mode or declaration-mode scan, in order (for
// tests and small texts).
std::vector<Delimiter> scanAll(Scanner s);

// A token sequence for the parser combinators: an immutable position in a
// token list that is scanned on demand and shared by every position taken
// from it. Looking at a position (empty(), front()) scans the token there
// if it has not been scanned yet.
class Tokens {
 public:
  using value_type = Delimiter;
  explicit Tokens(Scanner s);
  // A fixed list of tokens (tests).
  explicit Tokens(std::vector<Delimiter> toks);

  bool empty() const;
  const Delimiter& front() const;   // requires !empty()
  Tokens rest() const;              // requires !empty()
  std::size_t position() const { return pos_; }

 private:
  struct Shared {
    std::optional<Scanner> scanner;
    std::vector<Delimiter> toks;
    bool ended = false;
  };
  Tokens(std::shared_ptr<Shared> s, std::size_t pos) : shared_(std::move(s)), pos_(pos) {}
  bool fill() const;
  std::shared_ptr<Shared> shared_;
  std::size_t pos_ = 0;
};

// The text with its references replaced: "&#X" hex digits ";", "&#" decimal
// digits ";" (the letters a-f count as digits too, the value wraps at 32
// bits), and "&name;" replaced by the entity's replacement text in the
// table (not scanned again). An undefined entity throws
// FatalError("entity <name> not defined"); a bad character reference throws
// too. The characters before the failing reference are appended to out
// first.
void expandReferencesInto(std::string& out, const EntityTable& table, std::string_view text);
std::string expandReferences(const EntityTable& table, std::string_view text);

// The character of a character reference: the digits in the given base.
// Throws FatalError for a non-digit or a code outside 0..0x10FFFF.
char32_t charRefValue(int base, std::string_view digits);

}  // namespace vorn::xml
