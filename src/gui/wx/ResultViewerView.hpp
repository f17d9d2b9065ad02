// The result viewer's window.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <string>

#include "gui/ResultViewer.hpp"

namespace vorn::gui::wx {

class ResultViewerView : public wxDialog {
 public:
  ResultViewerView(wxWindow* parent, Services& services, const std::string& text);

  // Runs the dialog modally until "Quit" or the close box.
  void run();

  const ResultViewer& presenter() const { return presenter_; }

  wxPanel* panel = nullptr;
  wxTextCtrl* resultText = nullptr;
  wxButton* quit = nullptr;
  wxButton* saveXml = nullptr;

 private:
  template <class Handler>
  void handle(Handler&& handler);
  void sync(const ResultViewer::Controls* before);

  Services& services_;
  ResultViewer presenter_;
};

}  // namespace vorn::gui::wx
