// The windows of the match and function condition dialogs.
// Tests: tests/gui/wx/DialogViewsTest.cpp
#include "gui/wx/ConditionDialogsView.hpp"

#include <wx/sizer.h>

#include <tuple>

#include "gui/wx/DialogFrame.hpp"
#include "gui/wx/Sync.hpp"
#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

namespace {

// Left-aligned and vertically centred. This is used for the labels and also for the controls that
// keep their natural size: the RegExp entry, the operator combos and the button row.
constexpr int labelFlags = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;

// Builds a read-only combo from the presenter's items, with the selected item as its initial text,
// then selects that same row by index. state.selection indexes items directly, so it must name an
// existing row when the combo is made.
wxComboBox* operatorCombo(wxWindow* parent, const ControlState& state) {
  const wxArrayString items = toWxItems(state.items);
  auto* combo = new wxComboBox(parent, wxID_ANY, items[state.selection], wxDefaultPosition, wxDefaultSize, items,
                               wxCB_READONLY);
  combo->SetSelection(state.selection);
  return combo;
}

}  // namespace

// ---- match condition

MatchDialogView::MatchDialogView(wxWindow* parent, Services& services)
    : wxDialog(parent, wxID_ANY, MatchDialog::title, wxDefaultPosition, wxDefaultSize, dialogStyle),
      services_(services) {
  // The presenter is default-built here, and the widgets start from its initial control states.
  const MatchDialog::Controls& c = presenter_.controls();
  panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, panelStyle);
  varLabel = new wxStaticText(panel, wxID_ANY, toWx(c.varLabel.label));
  regexpLabel = new wxStaticText(panel, wxID_ANY, toWx(c.regexpLabel.label));
  varEntry = new wxTextCtrl(panel, wxID_ANY, toWx(c.varEntry.text));
  regexpEntry = new wxTextCtrl(panel, wxID_ANY, toWx(c.regexpEntry.text));
  ok = new wxButton(panel, wxID_ANY, toWx(c.ok.label));
  canc = new wxButton(panel, wxID_ANY, toWx(c.canc.label));

  // The arguments are rows, columns, vertical gap and horizontal gap: one column of three rows, 5
  // pixels apart. The growable column lets each row fill the dialog's width.
  auto* column = new wxFlexGridSizer(3, 1, 5, 0);
  column->AddGrowableCol(0);
  // The Var entry starts 15 pixels right of its label and reaches the right
  // edge of the widest row.
  auto* varRow = new wxFlexGridSizer(1, 3, 0, 5);
  varRow->AddGrowableCol(2);
  varRow->Add(varLabel, 0, labelFlags);
  // The entry's offset from its label is 5 + varSpacerWidth + 5 pixels, because the row's column
  // gap falls on both sides of this spacer.
  varRow->Add(MatchDialog::varSpacerWidth, 0);
  varRow->Add(varEntry, 0, wxEXPAND);
  column->Add(varRow, 0, wxEXPAND);
  // The RegExp entry keeps its natural width.
  auto* regexpRow = new wxFlexGridSizer(1, 2, 0, 5);
  regexpRow->Add(regexpLabel, 0, labelFlags);
  // This entry is not expanded, so it keeps its default width even when the Var row makes the
  // dialog wider.
  regexpRow->Add(regexpEntry, 0, labelFlags);
  column->Add(regexpRow, 0, wxEXPAND);
  auto* buttons = new wxFlexGridSizer(1, 2, 0, 5);
  buttons->Add(ok);
  buttons->Add(canc);
  column->Add(buttons, 0, labelFlags);
  // true fits the dialog to the least size this layout needs.
  attachLayout(*this, *panel, column, true);

  // Each edit reaches the presenter through handle(). handle() snapshots the controls first, so
  // sync can compare against them afterwards.
  varEntry->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    handle([&] { presenter_.onVarText(fromWx(varEntry->GetValue())); });
  });
  regexpEntry->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    handle([&] { presenter_.onRegexpText(fromWx(regexpEntry->GetValue())); });
  });
  // OK and Cancel close the window only once the presenter reports ended(); endWhen then ends the
  // modal loop.
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onOk(); }); });
  canc->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onCanc(); }); });
  // This runs after the bindings. Passing nullptr means no earlier state is given for any control.
  sync(nullptr);
}

// ShowModal returns once endWhen calls EndModal or the window is closed. The result is then read
// from the presenter, not from ShowModal's return code.
std::optional<ConditionOperands> MatchDialogView::run() {
  ShowModal();
  return presenter_.result();
}

template <class Handler>
void MatchDialogView::handle(Handler&& handler) {
  // sync receives the controls as they were before the handler ran.
  dispatchTo(*this, services_, presenter_, [this](const MatchDialog::Controls* before) { sync(before); }, handler);
}

// When before is given, each widget gets its previous state as well as its current one. before is
// null only for the constructor's first sync.
void MatchDialogView::sync(const MatchDialog::Controls* before) {
  const MatchDialog::Controls& now = presenter_.controls();
  syncControl(varLabel, now.varLabel, before ? &before->varLabel : nullptr);
  syncControl(regexpLabel, now.regexpLabel, before ? &before->regexpLabel : nullptr);
  syncControl(varEntry, now.varEntry, before ? &before->varEntry : nullptr);
  syncControl(regexpEntry, now.regexpEntry, before ? &before->regexpEntry : nullptr);
  syncControl(ok, now.ok, before ? &before->ok : nullptr);
  syncControl(canc, now.canc, before ? &before->canc : nullptr);
}

// The view lives on the stack for a single modal run, and its result is returned by value before
// the dialog is destroyed.
std::optional<ConditionOperands> WxServices::matchDialog(WindowHandle parent) {
  MatchDialogView view(windowOf(parent), *this);
  return view.run();
}

// ---- function condition

FuncDialogView::FuncDialogView(wxWindow* parent, Services& services, const std::string& name)
    : wxDialog(parent, wxID_ANY, toWx(FuncDialog::titleFor(name)), wxDefaultPosition, wxDefaultSize, dialogStyle),
      services_(services),
      presenter_(services, handleOf(this), name) {
  // Unlike the match dialog, this presenter is built with the services, this window's handle and
  // the function name.
  const FuncDialog::Controls& c = presenter_.controls();
  panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, panelStyle);
  instruction = new wxStaticText(panel, wxID_ANY, toWx(c.instruction.label));
  arg1Label = new wxStaticText(panel, wxID_ANY, toWx(c.arg1Label.label));
  arg2Label = new wxStaticText(panel, wxID_ANY, toWx(c.arg2Label.label));
  arg1Entry = new wxTextCtrl(panel, wxID_ANY, toWx(c.arg1Entry.text));
  arg2Entry = new wxTextCtrl(panel, wxID_ANY, toWx(c.arg2Entry.text));
  // Both operator combos need the presenter to hold a valid selection at this point.
  arg1Operator = operatorCombo(panel, c.arg1Operator);
  arg2Operator = operatorCombo(panel, c.arg2Operator);
  ok = new wxButton(panel, wxID_ANY, toWx(c.ok.label));
  canc = new wxButton(panel, wxID_ANY, toWx(c.canc.label));

  auto* column = new wxFlexGridSizer(4, 1, 5, 0);
  column->AddGrowableCol(0);
  column->Add(instruction, 0, labelFlags);
  // Both argument rows are built the same way: the label, then the entry taking the spare width
  // (growable column 1), then the combo at its natural size.
  for (auto [label, entry, combo] : {std::tuple{arg1Label, arg1Entry, arg1Operator},
                                     std::tuple{arg2Label, arg2Entry, arg2Operator}}) {
    auto* row = new wxFlexGridSizer(1, 3, 0, 5);
    row->AddGrowableCol(1);
    row->Add(label, 0, labelFlags);
    row->Add(entry, 0, wxEXPAND);
    row->Add(combo, 0, labelFlags);
    column->Add(row, 0, wxEXPAND);
  }
  auto* buttons = new wxFlexGridSizer(1, 2, 0, 5);
  buttons->Add(ok);
  buttons->Add(canc);
  column->Add(buttons, 0, labelFlags);
  attachLayout(*this, *panel, column, true);

  // The chosen row index goes to the presenter. Which operator it stands for is up to the
  // presenter.
  arg1Operator->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
    handle([&] { presenter_.onArg1Operator(e.GetSelection()); });
  });
  arg2Operator->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
    handle([&] { presenter_.onArg2Operator(e.GetSelection()); });
  });
  arg1Entry->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    handle([&] { presenter_.onArg1Text(fromWx(arg1Entry->GetValue())); });
  });
  arg2Entry->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    handle([&] { presenter_.onArg2Text(fromWx(arg2Entry->GetValue())); });
  });
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onOk(); }); });
  canc->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([&] { presenter_.onCanc(); }); });
  sync(nullptr);
}

// This returns the same way as the match dialog: after the modal loop ends, the presenter's result
// is read.
std::optional<ConditionOperands> FuncDialogView::run() {
  ShowModal();
  return presenter_.result();
}

template <class Handler>
void FuncDialogView::handle(Handler&& handler) {
  dispatchTo(*this, services_, presenter_, [this](const FuncDialog::Controls* before) { sync(before); }, handler);
}

// The same order as creation; each widget is paired with its presenter control by name.
void FuncDialogView::sync(const FuncDialog::Controls* before) {
  const FuncDialog::Controls& now = presenter_.controls();
  syncControl(instruction, now.instruction, before ? &before->instruction : nullptr);
  syncControl(arg1Label, now.arg1Label, before ? &before->arg1Label : nullptr);
  syncControl(arg2Label, now.arg2Label, before ? &before->arg2Label : nullptr);
  syncControl(arg1Entry, now.arg1Entry, before ? &before->arg1Entry : nullptr);
  syncControl(arg2Entry, now.arg2Entry, before ? &before->arg2Entry : nullptr);
  syncControl(arg1Operator, now.arg1Operator, before ? &before->arg1Operator : nullptr);
  syncControl(arg2Operator, now.arg2Operator, before ? &before->arg2Operator : nullptr);
  syncControl(ok, now.ok, before ? &before->ok : nullptr);
  syncControl(canc, now.canc, before ? &before->canc : nullptr);
}

// The name comes from the caller and sets both the title and the presenter's state.
std::optional<ConditionOperands> WxServices::funcDialog(WindowHandle parent, const std::string& name) {
  FuncDialogView view(windowOf(parent), *this, name);
  return view.run();
}

}  // namespace vorn::gui::wx
