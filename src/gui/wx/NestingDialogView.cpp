// The nested-query picker's window. Tests: tests/gui/wx/DialogViewsTest.cpp
#include "gui/wx/NestingDialogView.hpp"

#include <wx/statbox.h>

#include "gui/wx/DialogFrame.hpp"
#include "gui/wx/Sync.hpp"
#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

// The presenter gets this dialog's handle along with the services, and every widget takes its
// first label from the presenter's control states before any sync runs.
NestingDialogView::NestingDialogView(wxWindow* parent, Services& services)
    : wxDialog(parent, wxID_ANY, NestingDialog::title, wxDefaultPosition, wxDefaultSize, dialogStyle),
      services_(services),
      presenter_(services, handleOf(this)) {
  const NestingDialog::Controls& c = presenter_.controls();
  panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, panelStyle);
  loadQuery = new wxButton(panel, wxID_ANY, toWx(c.loadQuery.label));
  pickerList = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxLB_SINGLE | wxHSCROLL | wxLB_NEEDED_SB);
  ok = new wxButton(panel, wxID_ANY, toWx(c.ok.label));
  cancel = new wxButton(panel, wxID_ANY, toWx(c.cancel.label));

  // Three cells sharing the spare height; the list fills its box.
  auto* column = new wxFlexGridSizer(3, 1, 5, 0);
  // The single column is growable, so every cell spans the panel's width. All three rows grow with
  // proportion 1, so each row gets a third of the spare height, but only the box, added with
  // wxEXPAND, fills its cell.
  column->AddGrowableCol(0);
  for (int row = 0; row < 3; ++row) column->AddGrowableRow(row, 1);
  column->Add(loadQuery, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, "Queries");
  box->Add(pickerList, 1, wxEXPAND);
  column->Add(box, 0, wxEXPAND);
  auto* buttons = new wxFlexGridSizer(1, 2, 0, 10);
  buttons->Add(ok);
  buttons->Add(cancel);
  column->Add(buttons, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  attachLayout(*this, *panel, column, false);
  // The client area is set to the presenter's fixed size after the sizers are attached.
  SetClientSize(NestingDialog::clientWidth, NestingDialog::clientHeight);

  // Every event goes through handle, so the presenter runs and the widgets are then synced. The
  // list's handler passes on the index carried by the event.
  pickerList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { handle([&] { presenter_.onSelect(e.GetSelection()); }); });
  loadQuery->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onLoadQuery(); }); });
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onOk(); }); });
  cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onCancel(); }); });
  // With no earlier control states, sync writes every control in full once, before any event
  // arrives.
  sync(nullptr);
}

// ShowModal blocks until the dialog ends. Its return code is ignored, and the answer is whatever
// the presenter's handlers left as the result.
std::optional<std::string> NestingDialogView::run() {
  ShowModal();
  return presenter_.result();
}

template <class Handler>
void NestingDialogView::handle(Handler&& handler) {
  // dispatchTo gets a callback that syncs against a given set of earlier control states, so
  // syncControl can compare each control with what it was.
  dispatchTo(*this, services_, presenter_, [this](const NestingDialog::Controls* before) { sync(before); }, handler);
}

void NestingDialogView::sync(const NestingDialog::Controls* before) {
  const NestingDialog::Controls& now = presenter_.controls();
  syncControl(loadQuery, now.loadQuery, before ? &before->loadQuery : nullptr);
  syncControl(pickerList, now.pickerList, before ? &before->pickerList : nullptr);
  syncControl(ok, now.ok, before ? &before->ok : nullptr);
  syncControl(cancel, now.cancel, before ? &before->cancel : nullptr);
}

// The view lives on the stack over the window behind `parent` and is destroyed when the call
// returns.
std::optional<std::string> WxServices::nestingDialog(WindowHandle parent) {
  NestingDialogView view(windowOf(parent), *this);
  return view.run();
}

}  // namespace vorn::gui::wx
