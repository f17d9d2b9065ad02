// Node insertion dialog; tested in tests/gui/NodeInsertionDialogTest.cpp.
//
// Under "Single Node" a tag or a text takes the place of everything
// collected before, and the tags collected follow it: the main window turns
// the tags into open tags of the pattern, so a tag whose node was dropped
// must not stay among them.
#include "gui/NodeInsertionDialog.hpp"

namespace vorn::gui {

NodeInsertionDialog::NodeInsertionDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                                         std::vector<std::string> points, std::vector<std::string> declaredVars,
                                         std::string choice)
    : NodeDialogBase(services, self, std::move(tags), std::move(declaredVars)),
      choice_(std::move(choice)),
      title_("Node insertion: " + choice_) {
  insertionPointList.tooltip = "Select the tag in which you want to insert the new node";
  addItems(insertionPointList, points);
  // Nothing inserts before an insertion point is chosen.
  for (ControlState* c : {&controls.tagList, &controls.booleanOpList, &controls.renamingRadio,
                          &controls.insertTagButton, &controls.insertTextButton, &controls.insertVarButton,
                          &controls.okButton})
    c->enabled = false;
}

void NodeInsertionDialog::onInsertionPointSelected(int index) {
  if (!insertionPointList.enabled || !validRow(insertionPointList, index)) return;
  insertionPointList.selection = index;
  controls.tagList.enabled = true;
  controls.booleanOpList.enabled = true;
  controls.insertTextButton.enabled = true;
  controls.insertVarButton.enabled = varUsedFlag != "1" && *selectedItem(insertionPointList) != "Root";
}

NodeDialogBase::VarRule NodeInsertionDialog::nestedVarRule() const {
  const std::string* point = selectedItem(insertionPointList);
  if (!point) return {};
  return [point = *point](std::size_t varCount) { return controlNumVar(varCount, point); };
}

void NodeInsertionDialog::nestedVarsExhausted() { varUsedFlag = "1"; }

void NodeInsertionDialog::addTagSon(const std::string& tag, xml::Tree node) {
  if (!singleNode()) {
    NodeDialogBase::addTagSon(tag, std::move(node));
    return;
  }
  sons = {std::move(node)};
  insertedTags = {tag};
  closeChoices();
  controls.insertTagButton.enabled = false;
}

void NodeInsertionDialog::addTextSon(xml::Tree node) {
  if (!singleNode()) {
    NodeDialogBase::addTextSon(std::move(node));
    return;
  }
  sons = {std::move(node)};
  insertedTags.clear();
  closeChoices();
}

void NodeInsertionDialog::varInserted() {
  varUsedFlag = "1";
  if (singleNode()) closeChoices();
}

void NodeInsertionDialog::onOk() {
  if (!controls.okButton.enabled) return;
  const int point = insertionPointList.selection;
  if (!validRow(insertionPointList, point)) return;
  if (!singleNode() && refuseLoneSon()) return;
  end(InsertionResult{point + 1, sons, insertedTags, insertedVars});
}

void NodeInsertionDialog::onCancel() { end(std::nullopt); }

void NodeInsertionDialog::closeChoices() {
  for (ControlState* c : {&controls.tagList, &controls.booleanOpList, &controls.insertTextButton,
                          &controls.insertVarButton, &insertionPointList, &controls.renamingRadio})
    c->enabled = false;
}

void NodeInsertionDialog::end(std::optional<InsertionResult> value) {
  result_ = std::move(value);
  ended_ = true;
}

}  // namespace vorn::gui
