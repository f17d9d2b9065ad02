// The boolean-node dialog ("Node insertion: And/Or/Xor"): collects the sons
// of one "and", "or" or "xor" node, with nested dialogs for boolean sons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/NodeDialogHelpers.hpp"
#include "gui/Services.hpp"

namespace vorn::gui {

class BooleanNodeDialog {
 public:
  // `self` is this dialog's own window: the parent of its warnings, entry
  // dialogs and nested dialogs. `varFlag` 0 forbids a variable here and in
  // every dialog nested in this one.
  BooleanNodeDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                    std::vector<std::string> declaredVars, int varFlag);

  static const std::string& title();

  // Controls, in creation order.
  InsertionControls controls;

  // What was collected: sons and tags in insertion order, variables newest
  // first.
  std::vector<xml::Tree> sons;
  std::vector<std::string> insertedTags;
  std::vector<std::string> insertedVars;

  // A row of the tag list was selected: enables the radio box and ">>".
  void onTagSelected(int index);
  // The user chose a search mode (no behaviour of its own; ">>" reads it).
  void onRenamingChosen(int index);
  // The user selected a row of the inserted-nodes list (display only).
  void onInsertedSelected(int index);
  // An operator was chosen: a nested dialog collects the new node's sons.
  // The operator's selection is cleared afterwards so that the same
  // operator can be chosen again.
  void onOperatorSelected(int index);
  // ">>": the selected tag becomes a son, with the chosen search mode.
  void onInsertTag();
  // "Text >>": a typed text becomes a son.
  void onInsertText();
  // "Var >>": a typed, valid variable name is recorded.
  void onInsertVar();
  // "OK": ends with what was collected, unless sons and variables number
  // exactly one.
  void onOk();
  // "Cancel": ends with nothing.
  void onCancel();

  bool ended() const { return ended_; }
  const std::optional<BooleanSons>& result() const { return result_; }

 private:
  void end(std::optional<BooleanSons> value);

  Services& services_;
  WindowHandle self_;
  std::vector<std::string> tags_;
  std::vector<std::string> declaredVars_;
  int varFlag_;
  bool ended_ = false;
  std::optional<BooleanSons> result_;
};

}  // namespace vorn::gui
