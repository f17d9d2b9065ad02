// Boolean-node dialog; tested in tests/gui/BooleanNodeDialogTest.cpp.
//
// Variable permission travels down: a nested dialog gets the flag 1 only
// while this one may take a variable and has none, and a nested dialog that
// brings a variable switches "Var >>" off here. So one dialog together with
// everything nested in it takes at most one variable.
#include "gui/BooleanNodeDialog.hpp"

namespace vorn::gui {

namespace {
constexpr const char* invalidVariable = "The variable inserted is not valid";
constexpr const char* onlyOneSon = "You have inserted only one son under a boolean node";
}  // namespace

BooleanNodeDialog::BooleanNodeDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                                     std::vector<std::string> declaredVars, int varFlag)
    : controls(tags),
      services_(services),
      self_(self),
      tags_(std::move(tags)),
      declaredVars_(std::move(declaredVars)),
      varFlag_(varFlag) {
  controls.renamingRadio.enabled = false;
  controls.insertTagButton.enabled = false;
  verifyButtonVar(controls.insertVarButton, varFlag_);
  controls.okButton.enabled = false;
}

const std::string& BooleanNodeDialog::title() {
  static const std::string t = "Node insertion: And/Or/Xor";
  return t;
}

void BooleanNodeDialog::onTagSelected(int index) {
  if (!controls.tagList.enabled || !validRow(controls.tagList, index)) return;
  controls.tagList.selection = index;
  controls.renamingRadio.enabled = true;
  controls.insertTagButton.enabled = true;
}

void BooleanNodeDialog::onRenamingChosen(int index) {
  if (validRow(controls.renamingRadio, index)) controls.renamingRadio.selection = index;
}

void BooleanNodeDialog::onInsertedSelected(int index) {
  if (validRow(controls.insertedList, index)) controls.insertedList.selection = index;
}

void BooleanNodeDialog::onOperatorSelected(int index) {
  if (!controls.booleanOpList.enabled || !validRow(controls.booleanOpList, index)) return;
  controls.booleanOpList.selection = index;
  const ClearSelection clear{controls.booleanOpList};
  const std::string op = *selectedItem(controls.booleanOpList);
  const std::vector<std::string> previousVars = insertedVars;
  const int nestedFlag = controlNumVar2(varFlag_, previousVars.size());
  std::optional<BooleanSons> nested = services_.booleanNodeDialog(self_, tags_, declaredVars_, nestedFlag);
  if (!nested) return;

  std::vector<std::string> vars = nested->varsIns;
  vars.insert(vars.end(), previousVars.begin(), previousVars.end());
  std::vector<std::string> tagsAfter = insertedTags;
  tagsAfter.insert(tagsAfter.end(), nested->tagsIns.begin(), nested->tagsIns.end());
  std::vector<xml::Tree> sonsAfter = sons;
  sonsAfter.push_back(booleanNode(op, std::move(nested->sons)));
  const bool varsExhausted = controlNumVar2(varFlag_, nested->varsIns.size()) == 0;

  insertedVars = std::move(vars);
  insertedTags = std::move(tagsAfter);
  sons = std::move(sonsAfter);
  controls.insertedList.items.push_back(booleanLine(op));
  if (varsExhausted) controls.insertVarButton.enabled = false;
}

void BooleanNodeDialog::onInsertTag() {
  if (!controls.insertTagButton.enabled) return;
  const std::string* tag = selectedItem(controls.tagList);
  const std::string* mode = selectedItem(controls.renamingRadio);
  if (!tag || !mode) return;
  InsertedNode son = controlSon(*tag, *mode);
  insertedTags.push_back(*tag);
  controls.insertedList.items.push_back(std::move(son.line));
  controls.okButton.enabled = true;
  sons.push_back(std::move(son.node));
}

void BooleanNodeDialog::onInsertText() {
  if (!controls.insertTextButton.enabled) return;
  const std::optional<std::string> text = services_.askText(self_, "Text");
  if (!text) return;
  controls.insertedList.items.push_back(textLine(*text));
  controls.okButton.enabled = true;
  sons.push_back(xml::txTree(*text));
}

void BooleanNodeDialog::onInsertVar() {
  if (!controls.insertVarButton.enabled) return;
  const std::optional<std::string> name = services_.askText(self_, "Var");
  if (!name) return;
  if (!controlVars(declaredVars_, *name)) {
    services_.warn(self_, invalidVariable);
    return;
  }
  controls.insertedList.items.push_back(*name);
  insertedVars.insert(insertedVars.begin(), *name);
  controls.okButton.enabled = true;
  controls.insertVarButton.enabled = false;
}

void BooleanNodeDialog::onOk() {
  if (!controls.okButton.enabled) return;
  if (sons.size() + insertedVars.size() == 1) {
    services_.warn(self_, onlyOneSon);
    return;
  }
  end(BooleanSons{sons, insertedTags, insertedVars});
}

void BooleanNodeDialog::onCancel() { end(std::nullopt); }

void BooleanNodeDialog::end(std::optional<BooleanSons> value) {
  result_ = std::move(value);
  ended_ = true;
}

}  // namespace vorn::gui
