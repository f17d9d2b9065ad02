// The windows of the match and function condition dialogs.
#pragma once

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>

#include "gui/ConditionDialogs.hpp"

namespace vorn::gui::wx {

// A modal window for the match condition. Its widgets mirror MatchDialog's controls, and every
// event goes through the presenter.
class MatchDialogView : public wxDialog {
 public:
  MatchDialogView(wxWindow* parent, Services& services);

  // Runs the dialog modally; (variable, regular expression) or nothing.
  std::optional<ConditionOperands> run();

  const MatchDialog& presenter() const { return presenter_; }

  // These are null until the constructor creates them. Each one is a child of the panel, which wx
  // destroys along with the dialog.
  wxPanel* panel = nullptr;
  wxStaticText* varLabel = nullptr;
  wxStaticText* regexpLabel = nullptr;
  wxTextCtrl* varEntry = nullptr;
  wxTextCtrl* regexpEntry = nullptr;
  wxButton* ok = nullptr;
  wxButton* canc = nullptr;

 private:
  template <class Handler>
  void handle(Handler&& handler);
  void sync(const MatchDialog::Controls* before);

  // Held by reference, so the Services passed in must outlive the view.
  Services& services_;
  // Owned by value. run() reads its result once the modal loop has ended.
  MatchDialog presenter_;
};

class FuncDialogView : public wxDialog {
 public:
  // name goes both to FuncDialog::titleFor, which gives the window title, and to the presenter.
  FuncDialogView(wxWindow* parent, Services& services, const std::string& name);

  // Runs the dialog modally; (first, second operand) or nothing.
  std::optional<ConditionOperands> run();

  const FuncDialog& presenter() const { return presenter_; }

  wxPanel* panel = nullptr;
  wxStaticText* instruction = nullptr;
  wxStaticText* arg1Label = nullptr;
  wxStaticText* arg2Label = nullptr;
  wxTextCtrl* arg1Entry = nullptr;
  wxTextCtrl* arg2Entry = nullptr;
  // Read-only combos filled from the presenter's operator items.
  wxComboBox* arg1Operator = nullptr;
  wxComboBox* arg2Operator = nullptr;
  wxButton* ok = nullptr;
  wxButton* canc = nullptr;

 private:
  template <class Handler>
  void handle(Handler&& handler);
  void sync(const FuncDialog::Controls* before);

  Services& services_;
  // Built in the initializer list with the services, this window's handle and the name.
  FuncDialog presenter_;
};

}  // namespace vorn::gui::wx
