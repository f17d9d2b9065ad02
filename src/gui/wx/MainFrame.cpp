// The main window: frame, pages, controls and layout, built in one pass.
// Tests: tests/gui/wx/MainFrameTest.cpp
//
// Construction order matters to what the user sees: the frame is shown
// before anything is put in it, the "Load" page is filled before the
// "Build" page, each control gets its items, selection, tooltip and disabled
// state right after it is made, the layout comes after the last control,
// then the client size, and the handlers come last, so no handler runs for
// a selection made while building.
#include "gui/wx/MainFrame.hpp"

#include <wx/settings.h>

#include <type_traits>

#include "gui/Guarded.hpp"
#include "gui/wx/ActionList.hpp"
#include "gui/wx/SizerLayout.hpp"
#include "gui/wx/Sync.hpp"
#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

namespace {

constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxCLIP_CHILDREN;
constexpr long kListStyle = wxLB_SINGLE | wxLB_NEEDED_SB | wxHSCROLL;
constexpr long kWrappedTextStyle = wxTE_MULTILINE | wxTE_CHARWRAP;

wxPanel* newPanel(wxWindow* parent) {
  auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle);
  panel->SetFocus();
  return panel;
}

wxButton* newButton(wxWindow* parent, const ControlState& c) {
  return new wxButton(parent, wxID_ANY, toWx(c.label), wxDefaultPosition, wxDefaultSize, 0);
}

wxListBox* newList(wxWindow* parent) {
  return new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, kListStyle);
}

// GTK sizes a list for the rows of its font alone, which leaves the last
// of a few fixed rows half hidden; a list whose rows never change gets a
// minimum height that shows them all.
void showAllRows(wxListBox* list) {
  const int rows = static_cast<int>(list->GetCount());
  list->SetMinSize(wxSize(-1, rows * (list->GetCharHeight() + 8) + 6));
}

wxTextCtrl* newEntry(wxWindow* parent, const ControlState& c, long style) {
  return new wxTextCtrl(parent, wxID_ANY, toWx(c.text), wxDefaultPosition, wxDefaultSize, style);
}

wxRadioBox* newRadio(wxWindow* parent, const ControlState& c, long style) {
  wxArrayString choices;
  for (const auto& item : c.items) choices.Add(toWx(item));
  return new wxRadioBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, choices, 1, style);
}

// What follows a control's creation, in this order: its items (a radio box
// gets its choices at creation and keeps the first one selected), its
// selection, its tooltip, and whether it is disabled.
template <class W>
W* withFirstState(W* widget, const ControlState& c) {
  if constexpr (std::is_base_of_v<wxItemContainer, W>) {
    widget->Clear();
    for (const auto& item : c.items) widget->Append(toWx(item));
    if (c.selection >= 0) widget->SetSelection(c.selection);
  }
  if (!c.tooltip.empty()) widget->SetToolTip(toWx(c.tooltip));
  if (!c.enabled) widget->Disable();
  return widget;
}

}  // namespace

MainFrame::MainFrame(Services& services) : presenter_(services, handleOf(this)), synced_(presenter_.view) {
  Create(nullptr, wxID_ANY, "Vorn 1.0", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN);
  Show();
  Raise();
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE));
  createPanels();
  createLoadPage();
  createBuildPage();
  applyLayout();
  SetClientSize(650, 500);
  // GTK scrolled the filter list to its selection while the list was still
  // at its default size, which leaves its first row half hidden.
  filterList->SetFirstItem(0);
  bindHandlers();
  synced_ = presenter_.view;
}

void MainFrame::createPanels() {
  framePanel = newPanel(this);
  tabBook = new wxNotebook(framePanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
  buildPage = newPanel(tabBook);
  loadPage = newPanel(tabBook);
}

void MainFrame::createLoadPage() {
  const MainWindowViewModel& v = presenter_.view;
  loadQueryButton = withFirstState(newButton(loadPage, v.loadQueryButton), v.loadQueryButton);
  queryList = withFirstState(newList(loadPage), v.queryList);
  executeLoadedButton = withFirstState(newButton(loadPage, v.executeLoadedButton), v.executeLoadedButton);
  quitLoadButton = withFirstState(newButton(loadPage, v.quitLoadButton), v.quitLoadButton);
}

void MainFrame::createBuildPage() {
  const MainWindowViewModel& v = presenter_.view;
  genericInfoPanel = newPanel(buildPage);
  patternPanel = newPanel(buildPage);
  conditionsPanel = newPanel(buildPage);
  commandPanel = newPanel(buildPage);

  wxPanel* p = genericInfoPanel;
  loadXmlButton = withFirstState(newButton(p, v.loadXmlButton), v.loadXmlButton);
  xmlFileList = withFirstState(newList(p), v.xmlFileList);
  addNestedButton = withFirstState(newButton(p, v.addNestedButton), v.addNestedButton);
  nestingEntry = withFirstState(newEntry(p, v.nestingEntry, 0), v.nestingEntry);
  deleteNestedButton = withFirstState(newButton(p, v.deleteNestedButton), v.deleteNestedButton);
  nestingEntry->SetEditable(v.nestingEntry.editable);
  filterList = withFirstState(newList(p), v.filterList);
  showAllRows(filterList);
  filterTypeRadio = withFirstState(newRadio(p, v.filterTypeRadio, wxRA_SPECIFY_ROWS), v.filterTypeRadio);
  resultTypeRadio = withFirstState(newRadio(p, v.resultTypeRadio, wxRA_SPECIFY_COLS), v.resultTypeRadio);
  maxCostLabel = withFirstState(new wxStaticText(p, wxID_ANY, toWx(v.maxCostLabel.label)), v.maxCostLabel);
  maxCostEntry = withFirstState(newEntry(p, v.maxCostEntry, 0), v.maxCostEntry);

  p = patternPanel;
  insertChoiceList = withFirstState(newList(p), v.insertChoiceList);
  showAllRows(insertChoiceList);
  patternDisplay = withFirstState(newEntry(p, v.patternDisplay, kWrappedTextStyle), v.patternDisplay);
  patternDisplay->SetEditable(v.patternDisplay.editable);
  patternUndoButton = withFirstState(newButton(p, v.patternUndoButton), v.patternUndoButton);

  p = conditionsPanel;
  conditionCombo = withFirstState(
      new wxComboBox(p, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY),
      v.conditionCombo);
  conditionUndoButton = withFirstState(newButton(p, v.conditionUndoButton), v.conditionUndoButton);
  conditionDisplay = withFirstState(newEntry(p, v.conditionDisplay, kWrappedTextStyle), v.conditionDisplay);
  conditionDisplay->SetEditable(v.conditionDisplay.editable);

  p = commandPanel;
  discardButton = withFirstState(newButton(p, v.discardButton), v.discardButton);
  saveQueryButton = withFirstState(newButton(p, v.saveQueryButton), v.saveQueryButton);
  executeButton = withFirstState(newButton(p, v.executeButton), v.executeButton);
  quitButton = withFirstState(newButton(p, v.quitButton), v.quitButton);
}

void MainFrame::applyLayout() {
  using namespace layout;
  const Item xmlRow = stretchBoth(row(5, {
      stretchDown(floatLeft(control(loadXmlButton))),
      stretchBoth(control(xmlFileList)),
  }));
  const Item nestingRow = stretchBoth(row(5, {
      stretchDown(floatLeft(control(addNestedButton))),
      stretchAcross(control(nestingEntry)),
      control(deleteNestedButton),
  }));
  const Item queryType = box("Query type", column(3, {control(filterList), control(filterTypeRadio)}));
  const Item costRow = stretchBoth(row(3, {control(maxCostLabel), stretchAcross(control(maxCostEntry))}));
  const Item resultType = stretchBoth(box("Result type", column(3, {control(resultTypeRadio), costRow})));
  const Item typesRow = floatLeft(stretchBoth(row(5, {queryType, resultType})));
  const Item genericInfo = stretchBoth(box("Generic Info", stretchBoth(column(5, {xmlRow, nestingRow, typesRow}))));

  const Item pattern = stretchBoth(box("Pattern", stretchBoth(row(10, {
      column(5, {stretchBoth(control(insertChoiceList)), control(patternUndoButton)}),
      stretchBoth(control(patternDisplay)),
  }))));
  const Item conditions = stretchBoth(box("Conditions", stretchBoth(row(10, {
      column(5, {stretchDown(control(conditionCombo)), control(conditionUndoButton)}),
      stretchBoth(control(conditionDisplay)),
  }))));
  const Item commands = stretchBoth(row(10, {
      control(discardButton), control(saveQueryButton), control(executeButton), control(quitButton),
  }));
  const Item build = margin(5, stretchBoth(column(5, {
      panel(genericInfoPanel, genericInfo),
      panel(patternPanel, pattern),
      panel(conditionsPanel, conditions),
      panel(commandPanel, commands),
  })));

  const Item load = margin(5, stretchBoth(column(5, {
      floatLeft(control(loadQueryButton)),
      floatLeft(stretchBoth(box("Queries", stretchBoth(control(queryList))))),
      floatLeft(row(10, {control(executeLoadedButton), control(quitLoadButton)})),
  })));

  apply(this, panel(framePanel, notebook(tabBook, {page("Build", buildPage, build), page("Load", loadPage, load)})));
}

void MainFrame::bindHandlers() {
  // The handlers in the window's order; each is the only handler of its
  // event. The lists whose selection starts an action (XML files, stored
  // queries, insert choices) are bound with bindActionList(), so a
  // selection made by the focus alone runs nothing. The frame's close box
  // keeps wx's default closing.
  auto onButton = [this](wxButton* button, void (MainWindow::*handler)()) {
    button->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) {
      dispatch([this, handler] { (presenter_.*handler)(); });
    });
  };
  auto onList = [this](wxListBox* list, void (MainWindow::*handler)(int)) {
    bindActionList(list, [this, handler](int index) {
      dispatch([this, handler, index] { (presenter_.*handler)(index); });
    });
  };

  onButton(quitButton, &MainWindow::quit);
  onButton(quitLoadButton, &MainWindow::quit);
  onButton(loadXmlButton, &MainWindow::loadXml);
  onButton(loadQueryButton, &MainWindow::loadQuery);
  onList(xmlFileList, &MainWindow::selectXmlFile);
  onList(queryList, &MainWindow::selectStoredQuery);
  resultTypeRadio->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& e) {
    dispatch([this, i = e.GetInt()] { presenter_.chooseResultType(i); });
  });

  onButton(addNestedButton, &MainWindow::addNestedQuery);
  onButton(deleteNestedButton, &MainWindow::deleteNestedQuery);
  onButton(discardButton, &MainWindow::discardQuery);
  onButton(patternUndoButton, &MainWindow::undoPattern);
  onButton(conditionUndoButton, &MainWindow::undoConditions);

  onList(insertChoiceList, &MainWindow::chooseInsertion);
  conditionCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
    dispatch([this, i = e.GetInt()] { presenter_.chooseCondition(i); });
  });

  onButton(saveQueryButton, &MainWindow::saveQuery);
  onButton(executeButton, &MainWindow::executeQuery);
  onButton(executeLoadedButton, &MainWindow::executeStoredQuery);
}

std::array<wxWindow*, 24> MainFrame::controlWidgets() const {
  return {loadQueryButton,  queryList,         executeLoadedButton, quitLoadButton,    loadXmlButton,
          xmlFileList,      addNestedButton,   nestingEntry,        deleteNestedButton, filterList,
          filterTypeRadio,  resultTypeRadio,   maxCostLabel,        maxCostEntry,      insertChoiceList,
          patternDisplay,   patternUndoButton, conditionCombo,      conditionUndoButton, conditionDisplay,
          discardButton,    saveQueryButton,   executeButton,       quitButton};
}

void MainFrame::dispatch(const std::function<void()>& handler) {
  readBack();
  guarded(presenter_.services, presenter_.frame, handler);
  syncAll();
  // "Quit" closes by force: nothing may veto the end of the program.
  if (presenter_.quitRequested && !IsBeingDeleted()) Close(true);
}

void MainFrame::readBack() {
  const auto widgets = controlWidgets();
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    ControlState& now = presenter_.view.*mainWindowControls[i].member;
    ControlState& was = synced_.*mainWindowControls[i].member;
    if (auto* choice = dynamic_cast<wxItemContainerImmutable*>(widgets[i])) {
      now.selection = was.selection = choice->GetSelection();
    } else if (auto* text = dynamic_cast<wxTextCtrl*>(widgets[i]); text && text->IsEditable()) {
      // The user's text, without counting as a change by the presenter.
      now.text = was.text = fromWx(text->GetValue());
    }
  }
}

void MainFrame::syncAll() {
  const auto widgets = controlWidgets();
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    const auto member = mainWindowControls[i].member;
    syncControl(widgets[i], presenter_.view.*member, &(synced_.*member));
  }
  synced_ = presenter_.view;
}

}  // namespace vorn::gui::wx
