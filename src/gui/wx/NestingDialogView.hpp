// The nested-query picker's window.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/panel.h>

#include <optional>
#include <string>

#include "gui/NestingDialog.hpp"

namespace vorn::gui::wx {

class NestingDialogView : public wxDialog {
 public:
  NestingDialogView(wxWindow* parent, Services& services);

  // Runs the dialog modally; the query text chosen, or nothing.
  std::optional<std::string> run();

  const NestingDialog& presenter() const { return presenter_; }

  wxPanel* panel = nullptr;
  wxButton* loadQuery = nullptr;
  wxListBox* pickerList = nullptr;
  wxButton* ok = nullptr;
  wxButton* cancel = nullptr;

 private:
  template <class Handler>
  void handle(Handler&& handler);
  void sync(const NestingDialog::Controls* before);

  Services& services_;
  NestingDialog presenter_;
};

}  // namespace vorn::gui::wx
