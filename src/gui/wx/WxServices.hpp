// The window's services with real wx dialogs, files and query runs.
#pragma once

#include <wx/window.h>

#include "gui/Services.hpp"

namespace vorn::gui::wx {

// The handle carries the window's address, and windowOf can turn back only handles made here.
inline WindowHandle handleOf(const wxWindow* w) { return w; }
// Restores the non-const window that wx dialogs take as their parent; a null handle gives a null
// parent.
inline wxWindow* windowOf(WindowHandle h) { return const_cast<wxWindow*>(static_cast<const wxWindow*>(h)); }

// Each dialog family defines its members beside its view (NodeDialogServices,
// ConditionDialogsView, NestingDialogView, ResultViewerView).
class WxServices : public Services {
 public:
  // Shows an OK-only warning box titled "Attention" over the parent.
  void warn(WindowHandle parent, const std::string& message) override;
  std::optional<std::string> openFile(WindowHandle parent, const std::string& title,
                                      const std::string& wildcard) override;
  // std::nullopt when the dialog is not closed with OK; otherwise the chosen path in UTF-8.
  std::optional<std::string> saveFile(WindowHandle parent, const std::string& title,
                                      const std::string& wildcard) override;
  std::string readFile(const std::string& path) override;
  void appendFile(const std::string& path, const std::string& text) override;

  std::optional<std::string> askText(WindowHandle parent, const std::string& kind) override;
  std::optional<BooleanSons> booleanNodeDialog(WindowHandle parent, const std::vector<std::string>& tags,
                                               const std::vector<std::string>& declaredVars, int varFlag) override;
  std::optional<InsertionResult> nodeInsertionDialog(WindowHandle parent, const std::vector<std::string>& tags,
                                                     const std::vector<std::string>& points,
                                                     const std::vector<std::string>& declaredVars,
                                                     const std::string& choice) override;

  std::optional<ConditionOperands> matchDialog(WindowHandle parent) override;
  std::optional<ConditionOperands> funcDialog(WindowHandle parent, const std::string& name) override;
  std::optional<std::string> nestingDialog(WindowHandle parent) override;
  // Runs a ResultViewerView on the text modally and returns only after it closes.
  void viewResult(WindowHandle parent, const std::string& text) override;

  // On a parse failure the outcome holds no result and the trimmed parser message.
  QueryOutcome runQuery(const std::string& text) override;
};

// Texts cross into wx as UTF-8 and come back as UTF-8.
inline wxString toWx(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }
// The UTF-8 buffer is copied with its length, so embedded null bytes are kept.
inline std::string fromWx(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

}  // namespace vorn::gui::wx
