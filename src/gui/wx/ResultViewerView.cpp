// The result viewer's window. Tests: tests/gui/wx/DialogViewsTest.cpp
#include "gui/wx/ResultViewerView.hpp"

#include <wx/statbox.h>

#include "gui/wx/DialogFrame.hpp"
#include "gui/wx/Sync.hpp"
#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

// Builds every widget from the presenter's initial controls, lays them out, binds the buttons and
// runs one sync; the presenter is given this dialog's handle, so the dialog can serve as the
// parent of the presenter's service calls.
ResultViewerView::ResultViewerView(wxWindow* parent, Services& services, const std::string& text)
    : wxDialog(parent, wxID_ANY, ResultViewer::title, wxDefaultPosition, wxDefaultSize, dialogStyle),
      services_(services),
      presenter_(services, handleOf(this), text) {
  const ResultViewer::Controls& c = presenter_.controls();
  panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, panelStyle);
  // Long lines wrap at the box's edge: no horizontal scroll bar.
  resultText = new wxTextCtrl(panel, wxID_ANY, toWx(c.resultText.text), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_CHARWRAP);
  resultText->SetEditable(c.resultText.editable);
  resultText->SetMinSize(wxSize(ResultViewer::textMinWidth, ResultViewer::textMinHeight));
  quit = new wxButton(panel, wxID_ANY, toWx(c.quit.label));
  saveXml = new wxButton(panel, wxID_ANY, toWx(c.saveXml.label));

  // Two rows and one column, 5 pixels apart; because row 0 and column 0 grow, all spare space goes
  // to the text box and the button row keeps its height.
  auto* column = new wxFlexGridSizer(2, 1, 5, 0);
  column->AddGrowableCol(0);
  column->AddGrowableRow(0);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, ResultViewer::boxLabel);
  box->Add(resultText, 1, wxEXPAND);
  column->Add(box, 0, wxEXPAND);
  // "Save XML" stands left of "Quit", which was created first.
  auto* buttons = new wxFlexGridSizer(1, 2, 0, 5);
  buttons->Add(saveXml);
  buttons->Add(quit);
  column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
  attachLayout(*this, *panel, column, true);

  // Each click goes through handle, which passes dispatchTo the presenter call and a callback that
  // syncs the widgets from an earlier controls state.
  saveXml->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onSaveXml(); }); });
  quit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onQuit(); }); });
  // With no earlier state, the text control is compared with its own current state, so its
  // revision matches and the text set at creation is not written again; labels, tooltips and
  // enabled states are still applied.
  sync(nullptr);
}

void ResultViewerView::run() { ShowModal(); }

template <class Handler>
void ResultViewerView::handle(Handler&& handler) {
  dispatchTo(*this, services_, presenter_, [this](const ResultViewer::Controls* before) { sync(before); }, handler);
}

void ResultViewerView::sync(const ResultViewer::Controls* before) {
  const ResultViewer::Controls& now = presenter_.controls();
  // The text was given at creation; it is written again only if it changes.
  const ResultViewer::Controls& last = before ? *before : now;
  syncControl(resultText, now.resultText, &last.resultText);
  syncControl(quit, now.quit, before ? &before->quit : nullptr);
  syncControl(saveXml, now.saveXml, before ? &before->saveXml : nullptr);
}

// The dialog lives on the stack and is destroyed when its modal run ends.
void WxServices::viewResult(WindowHandle parent, const std::string& text) {
  ResultViewerView view(windowOf(parent), *this, text);
  view.run();
}

}  // namespace vorn::gui::wx
