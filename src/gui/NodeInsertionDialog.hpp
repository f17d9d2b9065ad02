// The node insertion dialog ("Node insertion: <choice>"): picks the open tag
// where new nodes go and collects the tags, texts, variable and boolean
// nodes to insert there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/NodeDialogHelpers.hpp"
#include "gui/Services.hpp"

namespace vorn::gui {

class NodeInsertionDialog {
 public:
  // `points` are the open tags of the pattern, or "Root" alone while it is
  // empty; `choice` is "and", "or", "xor" or "Single Node". `self` is this
  // dialog's own window: the parent of its warnings and nested dialogs.
  NodeInsertionDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                      std::vector<std::string> points, std::vector<std::string> declaredVars, std::string choice);

  const std::string& title() const { return title_; }

  // Controls, in creation order: the insertion points first, then the nine
  // shared with the boolean-node dialog.
  ControlState insertionPointList;
  InsertionControls controls;

  // "1" once a variable is inserted, or a nested dialog closed with "OK" at
  // a point that allows none; "Var >>" then stays off.
  std::string varUsedFlag = "0";
  // What was collected: nodes and tags in insertion order, variables newest
  // first.
  std::vector<xml::Tree> sons;
  std::vector<std::string> insertedTags;
  std::vector<std::string> insertedVars;

  // An insertion point was selected: enables the lists that insert and
  // "Text >>", and "Var >>" where a variable may go.
  void onInsertionPointSelected(int index);
  // A row of the tag list was selected: enables the radio box and ">>".
  void onTagSelected(int index);
  // The user chose a search mode (no behaviour of its own; ">>" reads it).
  void onRenamingChosen(int index);
  // The user selected a row of the inserted-nodes list (display only).
  void onInsertedSelected(int index);
  // An operator was chosen: a boolean-node dialog collects the new node's
  // sons. The operator's selection is cleared afterwards so that the same
  // operator can be chosen again.
  void onOperatorSelected(int index);
  // ">>": the selected tag becomes a node (the only one under "Single Node").
  void onInsertTag();
  // "Text >>": a typed text becomes a node (the only one under "Single Node").
  void onInsertText();
  // "Var >>": a typed, valid variable name is recorded.
  void onInsertVar();
  // "OK": ends with the 1-based insertion point and what was collected,
  // unless a boolean insertion holds exactly one son or variable.
  void onOk();
  // "Cancel": ends with nothing.
  void onCancel();

  bool ended() const { return ended_; }
  const std::optional<InsertionResult>& result() const { return result_; }

 private:
  bool singleNode() const { return choice_ == "Single Node"; }
  // Under "Single Node" one insertion closes the choice of where and what.
  void closeChoices();
  void end(std::optional<InsertionResult> value);

  Services& services_;
  WindowHandle self_;
  std::vector<std::string> tags_;
  std::vector<std::string> declaredVars_;
  std::string choice_;
  std::string title_;
  bool ended_ = false;
  std::optional<InsertionResult> result_;
};

}  // namespace vorn::gui
