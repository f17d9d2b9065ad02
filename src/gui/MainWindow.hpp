// The main window's presenter: the window state that its handlers share and
// the state of each of its 24 controls, without any toolkit header. The wx
// view (gui/wx/MainFrame) builds the widgets from the first control states,
// calls the handlers with what each event carries and copies the control
// states back onto the widgets afterwards.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Services.hpp"
#include "gui/ViewModel.hpp"
#include "xml/XML.hpp"

namespace vorn::gui {

// The pattern being built: no tree, or one root tree. Stands in for the
// pattern library's own alias until the window links that library.
using PatternTree = std::vector<xml::Tree>;

// The values the handlers share, in the order they are made. Each starts
// empty and is replaced whole by the handler that writes it.
struct MainWindowState {
  std::string selectedXmlPath;               // path of the selected XML file, backslashes doubled
  std::string prevConditionText;             // conditionText before the last accepted condition
  std::string conditionText;                 // the conditions of the query being built
  std::vector<std::string> prevDeclaredVars; // declaredVars before the last insertion
  std::vector<std::string> declaredVars;     // variables bound in the pattern, in insertion order
  std::vector<std::string> tagVocabulary;    // element and attribute names of the selected file
  std::vector<std::string> prevOpenTags;     // openTags before the last insertion
  std::vector<std::string> openTags;         // leaves that may still get children, pattern order
  std::string nestedQueryText;               // query used as the document source; empty for none
  PatternTree prevPattern;                   // currentPattern before the last insertion
  PatternTree currentPattern;                // the pattern being built
};

// One state per control, in the order the controls are created: the "Load"
// page first, then the "Build" page group by group.
struct MainWindowViewModel {
  // "Load" page.
  ControlState loadQueryButton;      // "Load Query"
  ControlState queryList;            // the stored queries of the loaded file
  ControlState executeLoadedButton;  // "Execute Query" for the selected stored query
  ControlState quitLoadButton;       // "Quit"
  // "Build" page, "Generic Info".
  ControlState loadXmlButton;        // "Load Xml"
  ControlState xmlFileList;          // paths of the loaded XML files
  ControlState addNestedButton;      // "Add Nested Query"
  ControlState nestingEntry;         // the nested query, or "No Nesting"; read-only
  ControlState deleteNestedButton;   // "Delete Nested Query"
  ControlState filterList;           // the four filters
  ControlState filterTypeRadio;      // "P" or "N"
  ControlState resultTypeRadio;      // embeddings or their number
  ControlState maxCostLabel;         // "Maximum cost:"
  ControlState maxCostEntry;         // the cost bound of a count; enabled for a count
  // "Pattern".
  ControlState insertChoiceList;     // "and", "or", "xor", "Single Node"
  ControlState patternDisplay;       // the pattern's text; editable, never read
  ControlState patternUndoButton;    // "Undo"
  // "Conditions".
  ControlState conditionCombo;       // "Add Function" and the condition kinds
  ControlState conditionUndoButton;  // "Undo"
  ControlState conditionDisplay;     // the condition text; read-only
  // Bottom row of the "Build" page.
  ControlState discardButton;        // "Discard Query"
  ControlState saveQueryButton;      // "Save Query"
  ControlState executeButton;        // "Execute Query"
  ControlState quitButton;           // "Quit"

  friend bool operator==(const MainWindowViewModel&, const MainWindowViewModel&) = default;
};

// Every control's name with its member, in creation order; views and tests
// walk the controls through it.
struct MainWindowControl {
  std::string_view name;
  ControlState MainWindowViewModel::*member;
};
extern const std::array<MainWindowControl, 24> mainWindowControls;

// The controls as the window first shows them.
MainWindowViewModel firstMainWindowViewModel();

// The presenter. Handlers are methods that take what their event carries
// (an index, a text), read the other controls from `view`, reach the world
// through `services` with `frame` as the parent of their dialogs and
// warnings, and change `state` and `view` only once nothing can fail.
class MainWindow {
 public:
  MainWindow(Services& services, WindowHandle frame);

  MainWindowState state;
  MainWindowViewModel view;

  Services& services;
  WindowHandle frame;  // the main frame
};

}  // namespace vorn::gui
