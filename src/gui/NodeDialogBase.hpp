// What the node insertion dialog and the boolean-node dialog do alike: the
// nine controls that insert, what was collected, and the handlers behind
// them. Each dialog keeps its own rules through the hooks below: which
// variable flag a nested dialog gets, and what a tag, a text or a variable
// does to what was collected before.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "gui/NodeDialogHelpers.hpp"
#include "gui/Services.hpp"

namespace vorn::gui {

class NodeDialogBase {
 public:
  virtual ~NodeDialogBase() = default;

  // The controls both dialogs have, in creation order.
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
  // An operator was chosen: a nested boolean-node dialog collects the new
  // node's sons. The operator's selection is cleared afterwards so that the
  // same operator can be chosen again.
  void onOperatorSelected(int index);
  // ">>": the selected tag becomes a son, with the chosen search mode.
  void onInsertTag();
  // "Text >>": a typed text becomes a son.
  void onInsertText();
  // "Var >>": a typed, valid variable name is recorded.
  void onInsertVar();

 protected:
  // `self` is the dialog's own window: the parent of its warnings, entry
  // dialogs and nested dialogs.
  NodeDialogBase(Services& services, WindowHandle self, std::vector<std::string> tags,
                 std::vector<std::string> declaredVars);

  // The variable flag of a nested dialog as a function of how many
  // variables are there; empty when no nested dialog may open now.
  using VarRule = std::function<int(std::size_t varCount)>;
  virtual VarRule nestedVarRule() const = 0;
  // A nested dialog brought variables and the rule allows no more: "Var >>"
  // is already off.
  virtual void nestedVarsExhausted() {}
  // A tag or a text son was made; by default it joins what was collected.
  virtual void addTagSon(const std::string& tag, xml::Tree node);
  virtual void addTextSon(xml::Tree node);
  // A variable was recorded and "Var >>" switched off.
  virtual void varInserted() {}

  // Warns and answers true when sons and variables number exactly one: a
  // boolean node needs two.
  bool refuseLoneSon();

  Services& services_;
  WindowHandle self_;

 private:
  std::vector<std::string> tags_;
  std::vector<std::string> declaredVars_;
};

}  // namespace vorn::gui
