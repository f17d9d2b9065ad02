// Shared rules of the node dialogs; tested in tests/gui/NodeDialogHelpersTest.cpp.
#include "gui/NodeDialogHelpers.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/Text.hpp"

namespace vorn::gui {

std::vector<std::string> booleanOperators() { return {"and", "or", "xor"}; }

bool controlVars(const std::vector<std::string>& declaredVars, std::string_view text) {
  if (text::length(text) >= 2) return false;
  if (std::find(declaredVars.begin(), declaredVars.end(), text) != declaredVars.end()) return false;
  // Variables are A to Z only: the query lexer reads no other letter as one.
  // P and N are not variables to it either: in a pattern, "(P)" and "(N)"
  // read as the filter type, so such a query could never be written.
  if (text == "P" || text == "N") return false;
  return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
}

InsertedNode controlSon(const std::string& tag, std::string_view label) {
  if (label == withRenaming) return {"$" + tag + "()", xml::elTree(tag, {}, {{"type", "N"}})};
  if (label == withoutRenaming) return {tag + "()", xml::elTree(tag)};
  throw std::invalid_argument("unknown search mode \"" + std::string(label) + "\"");
}

int controlNumVar(std::size_t varCount, std::string_view point) {
  if (varCount > 0) return 0;
  if (point == "Root") return 0;
  return 1;
}

int controlNumVar2(int flag, std::size_t varCount) {
  if (flag == 0) return 0;
  if (varCount > 0) return 0;
  return 1;
}

void addItems(ControlState& list, const std::vector<std::string>& texts) {
  list.items.insert(list.items.end(), texts.begin(), texts.end());
}

void verifyButtonVar(ControlState& control, int flag) {
  if (flag == 0) control.enabled = false;
}

std::string textLine(const std::string& text) { return "'" + text + "'"; }

std::string booleanLine(const std::string& op) { return op + " ..."; }

xml::Tree booleanNode(const std::string& op, std::vector<xml::Tree> sons) {
  return xml::elTree(op, std::move(sons));
}

bool validRow(const ControlState& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.items.size();
}

const std::string* selectedItem(const ControlState& list) {
  if (!validRow(list, list.selection)) return nullptr;
  return &list.items[static_cast<std::size_t>(list.selection)];
}

namespace {
ControlState list(std::string tooltip, std::vector<std::string> items = {}) {
  ControlState c;
  c.tooltip = std::move(tooltip);
  c.items = std::move(items);
  return c;
}
ControlState button(std::string label) {
  ControlState c;
  c.label = std::move(label);
  return c;
}
}  // namespace

InsertionControls::InsertionControls(const std::vector<std::string>& tags)
    : tagList(list("Select the tag(s) you want to insert")),
      booleanOpList(list("Select if you want to insert a boolean operator", booleanOperators())),
      renamingRadio(list("Select the search mode for the selected tag",
                         {std::string(withoutRenaming), std::string(withRenaming)})),
      insertTagButton(button(">>")),
      insertTextButton(button("Text >>")),
      insertVarButton(button("Var >>")),
      insertedList(list("Displays the inserted nodes")),
      okButton(button("OK")),
      cancelButton(button("Cancel")) {
  addItems(tagList, tags);
  // The toolkit selects a radio box's first item when it is created.
  renamingRadio.selection = 0;
}

}  // namespace vorn::gui
