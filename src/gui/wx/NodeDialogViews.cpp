// Views of the node dialogs; tested in tests/gui/wx/NodeDialogViewsTest.cpp.
#include "gui/wx/NodeDialogViews.hpp"

#include <wx/sizer.h>

#include "gui/Guarded.hpp"
#include "gui/wx/ActionList.hpp"
#include "gui/wx/DialogFrame.hpp"
#include "gui/wx/Sync.hpp"
#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

namespace {

// Lists default to single selection, with a horizontal scrollbar shown only when needed. The
// boolean-kind dialog's tag list overrides this with plain single selection.
constexpr long listStyle = wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB;

// Each helper creates a widget and registers it with its control state. The state is kept by
// address, so it must outlive the widget's entry, which holds because the states are members of
// the view's presenter.
wxListBox* newList(wxWindow* panel, const ControlState& state, SyncedControls& synced, long style = listStyle) {
  auto* list = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, style);
  synced.add(list, &state);
  return list;
}

wxButton* newButton(wxWindow* panel, const ControlState& state, SyncedControls& synced) {
  // The label is read from the state at creation, and later changes arrive through syncAll.
  auto* button = new wxButton(panel, wxID_ANY, toWx(state.label));
  synced.add(button, &state);
  return button;
}

// A radio box without a title, its items in one column.
wxRadioBox* newRadio(wxWindow* panel, const ControlState& state, SyncedControls& synced) {
  const wxArrayString items = toWxItems(state.items);
  // A major dimension of 1 with wxRA_SPECIFY_COLS gives a single column. The items are fixed at
  // creation from the state's items.
  auto* radio = new wxRadioBox(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, items, 1, wxRA_SPECIFY_COLS);
  synced.add(radio, &state);
  return radio;
}

InsertionWidgets newInsertionWidgets(wxWindow* panel, const InsertionControls& c, SyncedControls& synced) {
  // Value-initialising sets every pointer to null before each one is filled, in the struct's
  // order.
  InsertionWidgets w{};
  w.tagList = newList(panel, c.tagList, synced);
  w.booleanOpList = newList(panel, c.booleanOpList, synced);
  w.renamingRadio = newRadio(panel, c.renamingRadio, synced);
  w.insertTagButton = newButton(panel, c.insertTagButton, synced);
  w.insertTextButton = newButton(panel, c.insertTextButton, synced);
  w.insertVarButton = newButton(panel, c.insertVarButton, synced);
  w.insertedList = newList(panel, c.insertedList, synced);
  w.okButton = newButton(panel, c.okButton, synced);
  w.cancelButton = newButton(panel, c.cancelButton, synced);
  return w;
}

// A column of `items` with `gap` pixels between them; `grow` gives each
// item's share of spare height (0: its own height, at the left).
wxBoxSizer* column(int gap, std::initializer_list<std::pair<wxWindow*, int>> items) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  bool first = true;
  for (const auto& [window, grow] : items) {
    // Spacers go only between items: three items with gap 5 give two spacers, 10 pixels in all.
    if (!first) col->AddSpacer(gap);
    first = false;
    // grow 0 adds the item with no flags, so it keeps its own size at the left. A nonzero grow
    // gives it that share of spare height, and wxEXPAND makes it fill the width.
    col->Add(window, grow, grow ? wxEXPAND : 0);
  }
  return col;
}

// A labelled box around one list, 5 pixels under the label.
wxStaticBoxSizer* labelledBox(wxWindow* panel, const std::string& label, wxWindow* inner) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, toWx(label));
  // The top border of 5 makes the gap under the label. Proportion 1 with wxEXPAND lets the list
  // fill the box.
  box->Add(inner, 1, wxEXPAND | wxTOP, 5);
  return box;
}

// The row of both node dialogs: where to insert (node insertion dialog
// only), what to insert, the insert buttons, and what was inserted. Only
// the first two groups take spare width; everything fills the height.
void layoutNodeDialog(wxDialog* dialog, wxPanel* panel, wxListBox* points, const InsertionWidgets& w) {
  // A list asks for the height of all its rows (up to ten): in a dialog of
  // fixed height the tag list would leave the operator list under it
  // nothing. Every list starts from the height of the operators' three rows
  // instead; the stretching lists share what is left and scroll.
  const int threeRows = w.booleanOpList->GetBestSize().y;
  // `points` is null for the boolean-node dialog and is skipped here. wxDefaultCoord leaves each
  // list's width to the sizer.
  for (wxListBox* list : {points, w.tagList, w.booleanOpList, w.insertedList})
    if (list) list->SetMinSize(wxSize(wxDefaultCoord, threeRows));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // Only the node insertion dialog has insertion points. With them, both groups take proportion 1
  // and split the spare width equally.
  if (points) {
    row->Add(labelledBox(panel, "Where to insert", points), 1, wxEXPAND);
    row->AddSpacer(5);
  }
  auto* what = new wxBoxSizer(wxVERTICAL);
  what->Add(labelledBox(panel, "What to insert", w.tagList), 1, wxEXPAND);
  what->AddSpacer(3);
  what->Add(w.booleanOpList, 1, wxEXPAND);
  row->Add(what, 1, wxEXPAND);
  row->AddSpacer(5);
  // This column and the next take proportion 0, so they keep their own width, while wxEXPAND lets
  // them fill the row's height. Inside the column, the radio box takes the spare height.
  row->Add(column(5, {{w.renamingRadio, 1}, {w.insertTagButton, 0}, {w.insertTextButton, 0},
                      {w.insertVarButton, 0}}),
           0, wxEXPAND);
  row->AddSpacer(5);
  row->Add(column(5, {{w.insertedList, 1}, {w.okButton, 0}, {w.cancelButton, 0}}), 0, wxEXPAND);
  attachLayout(*dialog, *panel, row, false);
  // A fixed client size is set after layout. The lists that stretch share it and scroll.
  dialog->SetClientSize(500, 250);
}

// Both node dialogs' presenters have the same handlers for the nine
// widgets; bound in the order the dialogs attach them, "OK" and "Cancel"
// last.
template <class Presenter>
void bindInsertionWidgets(PresenterDialog& view, const InsertionWidgets& w, Presenter& p) {
  // `p` is captured by reference. It is the view's own presenter member, so it lives as long as
  // the widgets that call it.
  view.onList(w.tagList, [&p](int i) { p.onTagSelected(i); });
  view.onList(w.booleanOpList, [&p](int i) { p.onOperatorSelected(i); });
  view.onButton(w.insertTagButton, [&p] { p.onInsertTag(); });
  view.onButton(w.insertTextButton, [&p] { p.onInsertText(); });
  view.onButton(w.insertVarButton, [&p] { p.onInsertVar(); });
  view.onRadio(w.renamingRadio, [&p](int i) { p.onRenamingChosen(i); });
  view.onList(w.insertedList, [&p](int i) { p.onInsertedSelected(i); });
  view.onButton(w.okButton, [&p] { p.onOk(); });
  view.onButton(w.cancelButton, [&p] { p.onCancel(); });
}

}  // namespace

// The last-written copy starts empty, so the first syncAll writes every state in full.
void SyncedControls::add(wxWindow* widget, const ControlState* state) { entries_.push_back({widget, state, {}}); }

void SyncedControls::syncAll() {
  for (Entry& e : entries_) {
    // Each widget is compared with the copy written last time, and then a new copy is stored. A
    // state that has not changed since the last call leaves nothing new to write.
    syncControl(e.widget, *e.state, e.last ? &*e.last : nullptr);
    e.last = *e.state;
  }
}

PresenterDialog::PresenterDialog(wxWindow* parent, Services& services, const std::string& title)
    : wxDialog(parent, wxID_ANY, toWx(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      services_(services) {}

void PresenterDialog::dispatch(const std::function<void()>& handler) {
  // The sync and the end check run after guarded returns, including after a handler error that
  // guarded turned into a warning.
  guarded(services_, handleOf(this), handler);
  synced_.syncAll();
  endWhen(*this, presenterEnded());
}

void PresenterDialog::onButton(wxButton* button, std::function<void()> handler) {
  // The handler is moved into the binding, and each click runs it through dispatch.
  button->Bind(wxEVT_BUTTON, [this, handler = std::move(handler)](wxCommandEvent&) { dispatch(handler); });
}

void PresenterDialog::onList(wxListBox* list, std::function<void(int)> handler) {
  // The inner lambda captures `index` by reference. That is sound here because dispatch runs it
  // before this call returns.
  bindActionList(list, [this, handler = std::move(handler)](int index) { dispatch([&] { handler(index); }); });
}

void PresenterDialog::onRadio(wxRadioBox* radio, std::function<void(int)> handler) {
  radio->Bind(wxEVT_RADIOBOX, [this, handler = std::move(handler)](wxCommandEvent& e) {
    // The index is read from the event before dispatch, and the handler receives it by reference
    // inside the call.
    const int index = e.GetSelection();
    dispatch([&] { handler(index); });
  });
}

// Text and variable entry dialog.

TextVarDialogView::TextVarDialogView(wxWindow* parent, Services& services, const std::string& kind)
    : PresenterDialog(parent, services, "Add " + kind), presenter_(kind) {
  // The label and the entry have no helper, so they are registered by hand, in the same way the
  // helpers do it.
  panel = new wxPanel(this);
  label = new wxStaticText(panel, wxID_ANY, toWx(presenter_.label.label));
  synced_.add(label, &presenter_.label);
  entry = new wxTextCtrl(panel, wxID_ANY);
  synced_.add(entry, &presenter_.entry);
  okButton = newButton(panel, presenter_.okButton, synced_);
  cancelButton = newButton(panel, presenter_.cancelButton, synced_);
  // The first syncAll writes every state before layout, so the sizers measure the widgets with
  // their state's content.
  synced_.syncAll();

  auto* first = new wxBoxSizer(wxHORIZONTAL);
  first->Add(label);
  first->AddSpacer(5);
  first->Add(entry, 1, wxEXPAND);
  auto* second = new wxBoxSizer(wxHORIZONTAL);
  second->Add(okButton);
  second->AddSpacer(5);
  second->Add(cancelButton);
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(first);
  col->AddSpacer(5);
  col->Add(second);
  attachLayout(*this, *panel, col, false);
  // A fixed client size is set after the sizers are attached.
  SetClientSize(240, 90);

  // Each text change goes straight to the presenter rather than through dispatch, so no sync and
  // no end check follow a keystroke.
  entry->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { presenter_.onEntryChanged(fromWx(entry->GetValue())); });
  onButton(okButton, [this] {
    // The entry is read again before onOk, so the presenter judges the text exactly as the widget
    // shows it.
    presenter_.onEntryChanged(fromWx(entry->GetValue()));
    presenter_.onOk();
  });
  onButton(cancelButton, [this] { presenter_.onCancel(); });
}

std::optional<std::string> TextVarDialogView::run() {
  ShowModal();
  return presenter_.result();
}

// Boolean-node dialog.

BooleanNodeDialogView::BooleanNodeDialogView(wxWindow* parent, Services& services,
                                             const std::vector<std::string>& tags,
                                             const std::vector<std::string>& declaredVars, int varFlag)
    : PresenterDialog(parent, services, BooleanNodeDialog::title()),
      presenter_(services, handleOf(this), tags, declaredVars, varFlag) {
  panel = new wxPanel(this);
  w = newInsertionWidgets(panel, presenter_.controls, synced_);
  // Syncing before layout matters here. layoutNodeDialog takes its row height from the operator
  // list's best size, which depends on the items this sync writes.
  synced_.syncAll();
  layoutNodeDialog(this, panel, nullptr, w);
  // The handlers are bound only after the widgets exist and are laid out.
  bindInsertionWidgets(*this, w, presenter_);
}

std::optional<BooleanSons> BooleanNodeDialogView::run() {
  ShowModal();
  return presenter_.result();
}

// Node insertion dialog.

NodeInsertionDialogView::NodeInsertionDialogView(wxWindow* parent, Services& services,
                                                 const std::vector<std::string>& tags,
                                                 const std::vector<std::string>& points,
                                                 const std::vector<std::string>& declaredVars,
                                                 const std::string& choice)
    : PresenterDialog(parent, services, "Node insertion: " + choice),
      presenter_(services, handleOf(this), tags, points, declaredVars, choice) {
  panel = new wxPanel(this);
  // The insertion point list is registered before the shared widgets, so syncAll writes it first.
  insertionPointList = newList(panel, presenter_.insertionPointList, synced_);
  w = newInsertionWidgets(panel, presenter_.controls, synced_);
  synced_.syncAll();
  layoutNodeDialog(this, panel, insertionPointList, w);
  // The insertion point handler is bound before the shared widgets' handlers.
  onList(insertionPointList, [this](int i) { presenter_.onInsertionPointSelected(i); });
  bindInsertionWidgets(*this, w, presenter_);
}

std::optional<InsertionResult> NodeInsertionDialogView::run() {
  ShowModal();
  return presenter_.result();
}

// Boolean-kind dialog.

VarTextDialogView::VarTextDialogView(wxWindow* parent, Services& services, const std::string& kind)
    : PresenterDialog(parent, services, "Add New " + kind), presenter_(kind) {
  panel = new wxPanel(this);
  tagList = newList(panel, presenter_.tagList, synced_, wxLB_SINGLE);
  kindLabel = new wxStaticText(panel, wxID_ANY, toWx(presenter_.kindLabel.label));
  synced_.add(kindLabel, &presenter_.kindLabel);
  entry = new wxTextCtrl(panel, wxID_ANY);
  synced_.add(entry, &presenter_.entry);
  operatorBox = newRadio(panel, presenter_.operatorBox, synced_);
  insertButton = newButton(panel, presenter_.insertButton, synced_);
  cancelButton = newButton(panel, presenter_.cancelButton, synced_);
  synced_.syncAll();

  auto* text = new wxBoxSizer(wxHORIZONTAL);
  text->Add(kindLabel);
  text->AddSpacer(5);
  // Proportion 1 lets the entry take the spare width of its row, but the row itself keeps its
  // natural width in the column.
  text->Add(entry, 1);
  auto* choose = new wxBoxSizer(wxHORIZONTAL);
  choose->Add(operatorBox);
  choose->AddSpacer(5);
  choose->Add(column(3, {{insertButton, 0}, {cancelButton, 0}}));
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(text);
  col->AddSpacer(5);
  col->Add(choose);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(tagList, 1, wxEXPAND);
  row->AddSpacer(5);
  row->Add(col);
  attachLayout(*this, *panel, row, false);
  // The client size is fixed after layout, as in the other dialogs.
  SetClientSize(240, 70);

  onList(tagList, [this](int i) { presenter_.onTagSelected(i); });
  onRadio(operatorBox, [this](int i) { presenter_.onOperatorChosen(i); });
  // As in the text and variable entry dialog, keystrokes bypass dispatch, and insert reads the
  // entry once more before onInsert.
  entry->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { presenter_.onEntryChanged(fromWx(entry->GetValue())); });
  onButton(insertButton, [this] {
    presenter_.onEntryChanged(fromWx(entry->GetValue()));
    presenter_.onInsert();
  });
  onButton(cancelButton, [this] { presenter_.onCancel(); });
}

std::optional<KindEntry> VarTextDialogView::run() {
  ShowModal();
  return presenter_.result();
}

std::optional<KindEntry> varTextDialog(wxWindow* parent, const std::string& kind) {
  // The services object exists only for this call. The view keeps a reference to it, and the view
  // is destroyed first, when the function returns.
  WxServices services;
  VarTextDialogView view(parent, services, kind);
  return view.run();
}

}  // namespace vorn::gui::wx
