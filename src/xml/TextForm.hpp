// Helpers for the one-line debugging text forms of values: quoted texts,
// sequences, pairs and optional values at a context precedence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::xml::textform {

// The precedence at which the fields of a variant are written.
inline constexpr int kFieldPrec = 11;

// Appends s as a quoted text: double quotes around it, '"' and '\' escaped
// with a backslash, control characters, DEL and characters above 127 as
// backslash escapes ("\n", "\SOH", "\DEL", "\233"), with "\&" inserted
// where a following character would otherwise extend an escape.
void appendQuoted(std::string& out, std::string_view s);
std::string quoted(std::string_view s);

// Appends "(" when prec >= 11, for values that print as a variant with fields.
inline void openParen(std::string& out, int prec) { if (prec >= kFieldPrec) out.push_back('('); }
inline void closeParen(std::string& out, int prec) { if (prec >= kFieldPrec) out.push_back(')'); }

// "[e1,e2,...]" with each element written by show(out, element) at precedence 0.
template <class T, class F>
void appendSequence(std::string& out, const std::vector<T>& xs, F show) {
  out.push_back('[');
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i) out.push_back(',');
    show(out, xs[i]);
  }
  out.push_back(']');
}

// "True" / "False".
inline void appendBool(std::string& out, bool b) { out += b ? "True" : "False"; }

}  // namespace vorn::xml::textform
