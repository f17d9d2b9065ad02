// The main window "Vorn 1.0": its frame, the "Build" and "Load" pages, the
// 24 controls and their layout. A thin view over the MainWindow presenter:
// it builds the widgets from the presenter's first control states, and after
// each handler copies the control states back onto the widgets.
#pragma once

#include <array>
#include <functional>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/MainWindow.hpp"
#include "gui/Services.hpp"

namespace vorn::gui::wx {

class MainFrame : public wxFrame {
 public:
  // Builds and shows the whole window. `services` must outlive the frame.
  explicit MainFrame(Services& services);

  MainWindow& presenter() { return presenter_; }
  const MainWindow& presenter() const { return presenter_; }

  // Runs a handler of the presenter for an event: first the texts typed and
  // the choices made since the last handler are copied into the presenter's
  // control states, then `handler` runs under `guarded` (an error becomes a
  // warning over the frame), then every widget is brought to the control
  // states. Event bindings call handlers only through here.
  void dispatch(const std::function<void()>& handler);

  // Copies every control state onto its widget (only what changed).
  void syncAll();
  // Copies what the user changed on the widgets (texts of editable text
  // controls, selections) into the presenter's control states.
  void readBack();

  // The window objects, named as the controls of the presenter's view-model.
  wxPanel* framePanel = nullptr;
  wxNotebook* tabBook = nullptr;
  wxPanel* buildPage = nullptr;
  wxPanel* loadPage = nullptr;
  wxButton* loadQueryButton = nullptr;
  wxListBox* queryList = nullptr;
  wxButton* executeLoadedButton = nullptr;
  wxButton* quitLoadButton = nullptr;
  wxPanel* genericInfoPanel = nullptr;
  wxPanel* patternPanel = nullptr;
  wxPanel* conditionsPanel = nullptr;
  wxPanel* commandPanel = nullptr;
  wxButton* loadXmlButton = nullptr;
  wxListBox* xmlFileList = nullptr;
  wxButton* addNestedButton = nullptr;
  wxTextCtrl* nestingEntry = nullptr;
  wxButton* deleteNestedButton = nullptr;
  wxListBox* filterList = nullptr;
  wxRadioBox* filterTypeRadio = nullptr;
  wxRadioBox* resultTypeRadio = nullptr;
  wxStaticText* maxCostLabel = nullptr;
  wxTextCtrl* maxCostEntry = nullptr;
  wxListBox* insertChoiceList = nullptr;
  wxTextCtrl* patternDisplay = nullptr;
  wxButton* patternUndoButton = nullptr;
  wxComboBox* conditionCombo = nullptr;
  wxButton* conditionUndoButton = nullptr;
  wxTextCtrl* conditionDisplay = nullptr;
  wxButton* discardButton = nullptr;
  wxButton* saveQueryButton = nullptr;
  wxButton* executeButton = nullptr;
  wxButton* quitButton = nullptr;

  // The widget of each control, in the order of `mainWindowControls`.
  std::array<wxWindow*, 24> controlWidgets() const;

 private:
  void createPanels();
  void createLoadPage();
  void createBuildPage();
  void applyLayout();
  // The handlers, attached last, in the window's handler order.
  void bindHandlers();

  MainWindow presenter_;
  // The control states the widgets were last brought to.
  MainWindowViewModel synced_;
};

}  // namespace vorn::gui::wx
