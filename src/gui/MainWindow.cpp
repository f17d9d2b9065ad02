// The main window's state and first control states.
// Tests: tests/gui/MainWindowTest.cpp
#include "gui/MainWindow.hpp"

namespace vorn::gui {

namespace {

// Every field but the label and the tooltip keeps its default, so the control starts enabled.
ControlState labelled(std::string label, std::string tooltip = {}) {
  ControlState c;
  c.label = std::move(label);
  c.tooltip = std::move(tooltip);
  return c;
}

// A selection of -1 means no row is chosen, which the empty lists use because they have no row 0.
ControlState choices(std::vector<std::string> items, int selection, std::string tooltip = {}) {
  ControlState c;
  c.items = std::move(items);
  c.selection = selection;
  c.tooltip = std::move(tooltip);
  return c;
}

// The `editable` flag set to false makes a display that the user cannot type into.
ControlState entry(std::string text, bool editable) {
  ControlState c;
  c.text = std::move(text);
  c.editable = editable;
  return c;
}

// Takes its control by value, so it can wrap the result of any other helper.
ControlState disabled(ControlState c) {
  c.enabled = false;
  return c;
}

}  // namespace

// The entries follow the creation order of MainWindowViewModel's members. More than 24
// initializers would not compile; fewer would leave the trailing entries with an empty name and a
// null member.
const std::array<MainWindowControl, 24> mainWindowControls = {{
    {"loadQueryButton", &MainWindowViewModel::loadQueryButton},
    {"queryList", &MainWindowViewModel::queryList},
    {"executeLoadedButton", &MainWindowViewModel::executeLoadedButton},
    {"quitLoadButton", &MainWindowViewModel::quitLoadButton},
    {"loadXmlButton", &MainWindowViewModel::loadXmlButton},
    {"xmlFileList", &MainWindowViewModel::xmlFileList},
    {"addNestedButton", &MainWindowViewModel::addNestedButton},
    {"nestingEntry", &MainWindowViewModel::nestingEntry},
    {"deleteNestedButton", &MainWindowViewModel::deleteNestedButton},
    {"filterList", &MainWindowViewModel::filterList},
    {"filterTypeRadio", &MainWindowViewModel::filterTypeRadio},
    {"resultTypeRadio", &MainWindowViewModel::resultTypeRadio},
    {"maxCostLabel", &MainWindowViewModel::maxCostLabel},
    {"maxCostEntry", &MainWindowViewModel::maxCostEntry},
    {"insertChoiceList", &MainWindowViewModel::insertChoiceList},
    {"patternDisplay", &MainWindowViewModel::patternDisplay},
    {"patternUndoButton", &MainWindowViewModel::patternUndoButton},
    {"conditionCombo", &MainWindowViewModel::conditionCombo},
    {"conditionUndoButton", &MainWindowViewModel::conditionUndoButton},
    {"conditionDisplay", &MainWindowViewModel::conditionDisplay},
    {"discardButton", &MainWindowViewModel::discardButton},
    {"saveQueryButton", &MainWindowViewModel::saveQueryButton},
    {"executeButton", &MainWindowViewModel::executeButton},
    {"quitButton", &MainWindowViewModel::quitButton},
}};

// Selection 0 of resultTypeRadio is "Embeddings", so maxCostEntry starts disabled, which matches
// the rule in chooseResultType. Insertion and saving stay disabled until selectXmlFile accepts a
// file, and executing a stored query stays disabled until selectStoredQuery picks one.
MainWindowViewModel firstMainWindowViewModel() {
  MainWindowViewModel v;
  v.loadQueryButton = labelled("Load Query");
  v.queryList = choices({}, -1);
  v.executeLoadedButton = disabled(labelled("Execute Query", "Execute the selected query"));
  v.quitLoadButton = labelled("Quit");

  v.loadXmlButton = labelled("Load Xml", "Load an XML-file");
  v.xmlFileList = choices({}, -1);
  v.addNestedButton = labelled("Add Nested Query", "Select a query ...");
  // This is the same text that deleteNestedQuery and discardQuery put back.
  v.nestingEntry = entry("No Nesting", false);
  v.deleteNestedButton = labelled("Delete Nested Query");
  v.filterList = choices({"Filter the best one", "Filter all the best", "Filter the best exact", "Filter all exact"}, 0);
  v.filterTypeRadio = choices({"P", "N"}, 0, "Filter Type\nP->Positive\nN->Negative");
  v.resultTypeRadio = choices({"Embeddings", "Number of embeddings"}, 0,
                              "For the choice \"Number of embeddings\"\nyou have to specify the maximum cost");
  v.maxCostLabel = labelled("Maximum cost:");
  v.maxCostEntry = disabled(entry("", true));

  v.insertChoiceList =
      disabled(choices({"and", "or", "xor", "Single Node"}, -1, "Select a choice to insert\nelements in the pattern"));
  v.patternDisplay = entry("", true);
  v.patternUndoButton = labelled("Undo");

  // The handlers rely on this order: index 0 opens nothing, index 1 is the match dialog
  // (kMatchCondition), and each later label is passed to the function dialog as the comparison.
  v.conditionCombo = choices({"Add Function", "match", "=", "<", "<=", ">", ">="}, 0);
  v.conditionUndoButton = labelled("Undo");
  v.conditionDisplay = entry("", false);

  v.discardButton = labelled("Discard Query");
  v.saveQueryButton = disabled(labelled("Save Query"));
  v.executeButton = labelled("Execute Query");
  v.quitButton = labelled("Quit");
  return v;
}

// `state` starts with every field empty; only `view` gets first values.
MainWindow::MainWindow(Services& services, WindowHandle frame)
    : view(firstMainWindowViewModel()), services(services), frame(frame) {}

}  // namespace vorn::gui
