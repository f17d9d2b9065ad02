// Handlers the node dialogs share; tested through both dialogs in
// tests/gui/BooleanNodeDialogTest.cpp and tests/gui/NodeInsertionDialogTest.cpp.
#include "gui/NodeDialogBase.hpp"

#include <optional>

namespace vorn::gui {

namespace {
constexpr const char* invalidVariable = "The variable inserted is not valid";
constexpr const char* onlyOneSon = "You have inserted only one son under a boolean node";
}  // namespace

// The controls are built from `tags` before `tags_` takes it over; this works only because
// `controls` is declared before `tags_`.
NodeDialogBase::NodeDialogBase(Services& services, WindowHandle self, std::vector<std::string> tags,
                               std::vector<std::string> declaredVars)
    : controls(tags),
      services_(services),
      self_(self),
      tags_(std::move(tags)),
      declaredVars_(std::move(declaredVars)) {}

void NodeDialogBase::onTagSelected(int index) {
  // A disabled list ignores events; the insertion dialog keeps this list off until an insertion
  // point is chosen.
  if (!controls.tagList.enabled || !validRow(controls.tagList, index)) return;
  controls.tagList.selection = index;
  controls.renamingRadio.enabled = true;
  controls.insertTagButton.enabled = true;
}

void NodeDialogBase::onRenamingChosen(int index) {
  if (validRow(controls.renamingRadio, index)) controls.renamingRadio.selection = index;
}

void NodeDialogBase::onInsertedSelected(int index) {
  if (validRow(controls.insertedList, index)) controls.insertedList.selection = index;
}

void NodeDialogBase::onOperatorSelected(int index) {
  if (!controls.booleanOpList.enabled || !validRow(controls.booleanOpList, index)) return;
  controls.booleanOpList.selection = index;
  // Every return path below clears the operator's selection, including the early ones.
  const ClearSelection clear{controls.booleanOpList};
  const std::string op = *selectedItem(controls.booleanOpList);
  const std::vector<std::string> previousVars = insertedVars;
  // An empty rule means no nested dialog may open now, for example when the insertion dialog has
  // no insertion point selected.
  const VarRule rule = nestedVarRule();
  if (!rule) return;
  std::optional<BooleanSons> nested =
      services_.booleanNodeDialog(self_, tags_, declaredVars_, rule(previousVars.size()));
  if (!nested) return;

  // The nested dialog's variables go in front, which keeps the newest first.
  std::vector<std::string> vars = nested->varsIns;
  vars.insert(vars.end(), previousVars.begin(), previousVars.end());
  std::vector<std::string> tagsAfter = insertedTags;
  tagsAfter.insert(tagsAfter.end(), nested->tagsIns.begin(), nested->tagsIns.end());
  // The new state is built in copies and then moved in together.
  std::vector<xml::Tree> sonsAfter = sons;
  sonsAfter.push_back(booleanNode(op, std::move(nested->sons)));
  // Traced through the insertion dialog: at point "x", a nested dialog that brought "A" gives
  // controlNumVar(1, "x") = 0, so the variables are exhausted; with no variables it gives 1. At
  // "Root" the rule always gives 0.
  const bool varsExhausted = rule(nested->varsIns.size()) == 0;

  insertedVars = std::move(vars);
  insertedTags = std::move(tagsAfter);
  sons = std::move(sonsAfter);
  controls.insertedList.items.push_back(booleanLine(op));
  if (varsExhausted) {
    controls.insertVarButton.enabled = false;
    nestedVarsExhausted();
  }
}

void NodeDialogBase::onInsertTag() {
  if (!controls.insertTagButton.enabled) return;
  const std::string* tag = selectedItem(controls.tagList);
  const std::string* mode = selectedItem(controls.renamingRadio);
  // The radio box has row 0 selected from creation, so in practice this waits for a tag row.
  if (!tag || !mode) return;
  InsertedNode son = controlSon(*tag, *mode);
  const std::string name = *tag;
  controls.insertedList.items.push_back(std::move(son.line));
  controls.okButton.enabled = true;
  // The subclass hook runs after the list line and OK are updated, so under "Single Node" it can
  // replace what was collected.
  addTagSon(name, std::move(son.node));
}

void NodeDialogBase::onInsertText() {
  if (!controls.insertTextButton.enabled) return;
  const std::optional<std::string> text = services_.askText(self_, "Text");
  if (!text) return;
  controls.insertedList.items.push_back(textLine(*text));
  controls.okButton.enabled = true;
  addTextSon(xml::txTree(*text));
}

void NodeDialogBase::onInsertVar() {
  if (!controls.insertVarButton.enabled) return;
  const std::optional<std::string> name = services_.askText(self_, "Var");
  if (!name) return;
  // A refused name only warns and leaves everything unchanged.
  if (!controlVars(declaredVars_, *name)) {
    services_.warn(self_, invalidVariable);
    return;
  }
  controls.insertedList.items.push_back(*name);
  // The name is inserted at the front, because variables are kept newest first.
  insertedVars.insert(insertedVars.begin(), *name);
  controls.okButton.enabled = true;
  // Only one variable is accepted per dialog.
  controls.insertVarButton.enabled = false;
  varInserted();
}

void NodeDialogBase::addTagSon(const std::string& tag, xml::Tree node) {
  insertedTags.push_back(tag);
  sons.push_back(std::move(node));
}

void NodeDialogBase::addTextSon(xml::Tree node) { sons.push_back(std::move(node)); }

bool NodeDialogBase::refuseLoneSon() {
  // One son and no variables give 1, which warns. Two sons give 2, which is accepted. Nothing
  // collected gives 0, which passes without a warning.
  if (sons.size() + insertedVars.size() != 1) return false;
  services_.warn(self_, onlyOneSon);
  return true;
}

}  // namespace vorn::gui
