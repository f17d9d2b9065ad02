/*
 * Implements the window services with modal wx dialogs, the platform file helpers and the filter
 * parser. Each file dialog yields std::nullopt when it closes with anything but OK.
 */
#include "gui/wx/WxServices.hpp"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <variant>

#include "language/Filter.hpp"
#include "language/FilterParser.hpp"
#include "platform/File.hpp"

namespace vorn::gui::wx {

void WxServices::warn(WindowHandle parent, const std::string& message) {
  wxMessageBox(toWx(message), "Attention", wxOK | wxICON_EXCLAMATION, windowOf(parent));
}

std::optional<std::string> WxServices::openFile(WindowHandle parent, const std::string& title,
                                                const std::string& wildcard) {
  // Opening requires an existing file and is given no starting folder; saving starts in the user's
  // home folder.
  wxFileDialog dialog(windowOf(parent), toWx(title), "", "", toWx(wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return fromWx(dialog.GetPath());
}

std::optional<std::string> WxServices::saveFile(WindowHandle parent, const std::string& title,
                                                const std::string& wildcard) {
  wxFileDialog dialog(windowOf(parent), toWx(title), wxGetHomeDir(), "", toWx(wildcard), wxFD_SAVE);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return fromWx(dialog.GetPath());
}

std::string WxServices::readFile(const std::string& path) { return platform::readTextFile(path); }

void WxServices::appendFile(const std::string& path, const std::string& text) {
  platform::appendTextFile(path, text);
}

// A parse failure gives no result and the parser's message with trailing newlines removed, so
// "bad\n\n" becomes "bad"; otherwise filterXML2 runs the text and the message is empty.
QueryOutcome WxServices::runQuery(const std::string& text) {
  // The runner drops the parser's message; parse first to keep it.
  const language::ParseResult parsed = language::filterParser(text);
  if (const auto* fail = std::get_if<language::ParseFail>(&parsed)) {
    std::string message = fail->message;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return QueryOutcome{std::nullopt, message};
  }
  return QueryOutcome{language::filterXML2(text), ""};
}

}  // namespace vorn::gui::wx
