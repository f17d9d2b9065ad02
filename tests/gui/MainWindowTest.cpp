// The main window's presenter as it starts: every control's first state and
// the empty window state.
#include "gui/MainWindow.hpp"

#include <gtest/gtest.h>

#include <set>

#include "gui/FakeServices.hpp"

namespace vorn::gui {
namespace {

using Items = std::vector<std::string>;

// Expected first state of one control, compared field by field with the ControlState the presenter
// builds. A selection of -1 is used for controls with no chosen item. The filter list, the two
// radios and the condition combo start at index 0 instead.
struct FirstState {
  std::string_view control;
  bool enabled;
  bool editable;
  std::string label;
  std::string tooltip;
  Items items;
  int selection;
  std::string text;
};

// Item lists shared by the filter list and condition combo rows, kept apart because the rows would
// be too long to read.
const Items kFilters = {"Filter the best one", "Filter all the best", "Filter the best exact", "Filter all exact"};
const Items kConditions = {"Add Function", "match", "=", "<", "<=", ">", ">="};

// One row per control, in creation order.
const FirstState kFirst[] = {
    {"loadQueryButton", true, true, "Load Query", "", {}, -1, ""},
    {"queryList", true, true, "", "", {}, -1, ""},
    {"executeLoadedButton", false, true, "Execute Query", "Execute the selected query", {}, -1, ""},
    {"quitLoadButton", true, true, "Quit", "", {}, -1, ""},
    {"loadXmlButton", true, true, "Load Xml", "Load an XML-file", {}, -1, ""},
    {"xmlFileList", true, true, "", "", {}, -1, ""},
    {"addNestedButton", true, true, "Add Nested Query", "Select a query ...", {}, -1, ""},
    {"nestingEntry", true, false, "", "", {}, -1, "No Nesting"},
    {"deleteNestedButton", true, true, "Delete Nested Query", "", {}, -1, ""},
    {"filterList", true, true, "", "", kFilters, 0, ""},
    {"filterTypeRadio", true, true, "", "Filter Type\nP->Positive\nN->Negative", {"P", "N"}, 0, ""},
    {"resultTypeRadio", true, true, "",
     "For the choice \"Number of embeddings\"\nyou have to specify the maximum cost",
     {"Embeddings", "Number of embeddings"}, 0, ""},
    {"maxCostLabel", true, true, "Maximum cost:", "", {}, -1, ""},
    {"maxCostEntry", false, true, "", "", {}, -1, ""},
    {"insertChoiceList", false, true, "", "Select a choice to insert\nelements in the pattern",
     {"and", "or", "xor", "Single Node"}, -1, ""},
    {"patternDisplay", true, true, "", "", {}, -1, ""},
    {"patternUndoButton", true, true, "Undo", "", {}, -1, ""},
    {"conditionCombo", true, true, "", "", kConditions, 0, ""},
    {"conditionUndoButton", true, true, "Undo", "", {}, -1, ""},
    {"conditionDisplay", true, false, "", "", {}, -1, ""},
    {"discardButton", true, true, "Discard Query", "", {}, -1, ""},
    {"saveQueryButton", false, true, "Save Query", "", {}, -1, ""},
    {"executeButton", true, true, "Execute Query", "", {}, -1, ""},
    {"quitButton", true, true, "Quit", "", {}, -1, ""},
};

// Compares kFirst row i with mainWindowControls entry i, so both tables must list the controls in
// the same order. The ASSERT_EQ on their sizes stops the test before kFirst[i] could be read past
// its end.
TEST(MainWindow, EveryControlStartsInItsFirstState) {
  testing::FakeServices services;
  // A null frame handle is enough here; the next test checks that a real handle is stored.
  const MainWindow window(services, nullptr);
  ASSERT_EQ(std::size(kFirst), mainWindowControls.size());
  for (std::size_t i = 0; i < mainWindowControls.size(); ++i) {
    const FirstState& want = kFirst[i];
    const MainWindowControl& control = mainWindowControls[i];
    // Puts the control's name into every failure message from this iteration.
    SCOPED_TRACE(std::string(want.control));
    EXPECT_EQ(control.name, want.control);
    // control.member is a pointer to a ControlState member of the view-model; ".*" applied to
    // window.view picks out that control's state.
    const ControlState& got = window.view.*control.member;
    EXPECT_EQ(got.enabled, want.enabled);
    EXPECT_EQ(got.editable, want.editable);
    EXPECT_EQ(got.label, want.label);
    EXPECT_EQ(got.tooltip, want.tooltip);
    EXPECT_EQ(got.items, want.items);
    EXPECT_EQ(got.selection, want.selection);
    EXPECT_EQ(got.text, want.text);
  }
  // Building the window must not raise any warning through the services.
  EXPECT_TRUE(services.warnings.empty());
}

// Both sets drop duplicates, so a size of 24 proves the table has 24 distinct names and points at
// 24 distinct view-model members.
TEST(MainWindow, TheControlTableNamesEachControlOnce) {
  const MainWindowViewModel view;
  std::set<std::string_view> names;
  std::set<const ControlState*> members;
  for (const auto& c : mainWindowControls) {
    names.insert(c.name);
    // Applying each pointer-to-member to one default view-model gives member addresses, which
    // differ only if the members differ.
    members.insert(&(view.*c.member));
  }
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(members.size(), 24u);
  // The view-model has no control the table misses.
  EXPECT_EQ(sizeof(MainWindowViewModel), 24 * sizeof(ControlState));
}

// Checks that every container in the window state starts empty and that the frame and services are
// kept as given.
TEST(MainWindow, EveryStateValueStartsEmpty) {
  testing::FakeServices services;
  // Only the address of frameTag matters: it serves as an opaque window handle compared by
  // identity below.
  const int frameTag = 0;
  const MainWindow window(services, &frameTag);
  const MainWindowState& s = window.state;
  // Pairs each member's name with its emptiness, so a failing row reports which member was not
  // empty.
  struct Row {
    const char* name;
    bool empty;
  };
  const Row rows[] = {
      {"selectedXmlPath", s.selectedXmlPath.empty()},
      {"prevConditionText", s.prevConditionText.empty()},
      {"conditionText", s.conditionText.empty()},
      {"prevDeclaredVars", s.prevDeclaredVars.empty()},
      {"declaredVars", s.declaredVars.empty()},
      {"tagVocabulary", s.tagVocabulary.empty()},
      {"prevOpenTags", s.prevOpenTags.empty()},
      {"openTags", s.openTags.empty()},
      {"nestedQueryText", s.nestedQueryText.empty()},
      {"prevPattern", s.prevPattern.empty()},
      {"currentPattern", s.currentPattern.empty()},
  };
  for (const Row& r : rows) EXPECT_TRUE(r.empty) << r.name;
  EXPECT_EQ(window.frame, &frameTag);
  // Equal addresses show the window refers to the very services object it was given.
  EXPECT_EQ(&window.services, &services);
}

}  // namespace
}  // namespace vorn::gui
