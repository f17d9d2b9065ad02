// Node insertion dialog; tested in tests/gui/NodeInsertionDialogTest.cpp.
//
// Under "Single Node" a tag or a text takes the place of everything
// collected before, and the tags collected follow it: the main window turns
// the tags into open tags of the pattern, so a tag whose node was dropped
// must not stay among them.
#include "gui/NodeInsertionDialog.hpp"

namespace vorn::gui {

namespace {
constexpr const char* invalidVariable = "The variable inserted is not valid";
constexpr const char* onlyOneSon = "You have inserted only one son under a boolean node";
}  // namespace

NodeInsertionDialog::NodeInsertionDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                                         std::vector<std::string> points, std::vector<std::string> declaredVars,
                                         std::string choice)
    : controls(tags),
      services_(services),
      self_(self),
      tags_(std::move(tags)),
      declaredVars_(std::move(declaredVars)),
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

void NodeInsertionDialog::onTagSelected(int index) {
  if (!controls.tagList.enabled || !validRow(controls.tagList, index)) return;
  controls.tagList.selection = index;
  controls.renamingRadio.enabled = true;
  controls.insertTagButton.enabled = true;
}

void NodeInsertionDialog::onRenamingChosen(int index) {
  if (validRow(controls.renamingRadio, index)) controls.renamingRadio.selection = index;
}

void NodeInsertionDialog::onInsertedSelected(int index) {
  if (validRow(controls.insertedList, index)) controls.insertedList.selection = index;
}

void NodeInsertionDialog::onOperatorSelected(int index) {
  if (!controls.booleanOpList.enabled || !validRow(controls.booleanOpList, index)) return;
  controls.booleanOpList.selection = index;
  const ClearSelection clear{controls.booleanOpList};
  const std::string op = *selectedItem(controls.booleanOpList);
  const std::vector<std::string> previousVars = insertedVars;
  const std::string* pointText = selectedItem(insertionPointList);
  if (!pointText) return;
  const std::string point = *pointText;
  const int permission = controlNumVar(previousVars.size(), point);
  std::optional<BooleanSons> nested = services_.booleanNodeDialog(self_, tags_, declaredVars_, permission);
  if (!nested) return;

  std::vector<std::string> vars = nested->varsIns;
  vars.insert(vars.end(), previousVars.begin(), previousVars.end());
  const int remaining = controlNumVar(nested->varsIns.size(), point);
  std::vector<std::string> tagsAfter = insertedTags;
  tagsAfter.insert(tagsAfter.end(), nested->tagsIns.begin(), nested->tagsIns.end());
  std::vector<xml::Tree> sonsAfter = sons;
  sonsAfter.push_back(booleanNode(op, std::move(nested->sons)));

  insertedVars = std::move(vars);
  insertedTags = std::move(tagsAfter);
  sons = std::move(sonsAfter);
  controls.insertedList.items.push_back(booleanLine(op));
  if (remaining == 0) {
    controls.insertVarButton.enabled = false;
    varUsedFlag = "1";
  }
}

void NodeInsertionDialog::onInsertTag() {
  if (!controls.insertTagButton.enabled) return;
  const std::string* tag = selectedItem(controls.tagList);
  const std::string* mode = selectedItem(controls.renamingRadio);
  if (!tag || !mode) return;
  InsertedNode son = controlSon(*tag, *mode);
  const std::string name = *tag;
  controls.insertedList.items.push_back(std::move(son.line));
  controls.okButton.enabled = true;
  if (singleNode()) {
    sons = {std::move(son.node)};
    insertedTags = {name};
    closeChoices();
    controls.insertTagButton.enabled = false;
  } else {
    insertedTags.push_back(name);
    sons.push_back(std::move(son.node));
  }
}

void NodeInsertionDialog::onInsertText() {
  if (!controls.insertTextButton.enabled) return;
  const std::optional<std::string> text = services_.askText(self_, "Text");
  if (!text) return;
  controls.insertedList.items.push_back(textLine(*text));
  controls.okButton.enabled = true;
  if (singleNode()) {
    sons = {xml::txTree(*text)};
    insertedTags.clear();
    closeChoices();
  } else {
    sons.push_back(xml::txTree(*text));
  }
}

void NodeInsertionDialog::onInsertVar() {
  if (!controls.insertVarButton.enabled) return;
  const std::optional<std::string> name = services_.askText(self_, "Var");
  if (!name) return;
  if (!controlVars(declaredVars_, *name)) {
    services_.warn(self_, invalidVariable);
    return;
  }
  controls.insertedList.items.push_back(*name);
  insertedVars.insert(insertedVars.begin(), *name);
  varUsedFlag = "1";
  controls.okButton.enabled = true;
  controls.insertVarButton.enabled = false;
  if (singleNode()) closeChoices();
}

void NodeInsertionDialog::onOk() {
  if (!controls.okButton.enabled) return;
  const int point = insertionPointList.selection;
  if (!validRow(insertionPointList, point)) return;
  if (!singleNode() && sons.size() + insertedVars.size() == 1) {
    services_.warn(self_, onlyOneSon);
    return;
  }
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
