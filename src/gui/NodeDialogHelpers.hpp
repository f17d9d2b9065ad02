// The rules and control set that the node insertion dialog and the
// boolean-node dialog share: variable names, tag sons, the variable flag of
// a nested dialog, list filling and the nine controls that insert.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/ViewModel.hpp"
#include "xml/XML.hpp"

namespace vorn::gui {

// One chosen tag: the line the inserted-nodes list shows and the pattern node.
struct InsertedNode {
  std::string line;  // "t()" or "$t()"
  xml::Tree node;    // childless element t, with ("type", "N") when renamed
};

// The two items of the search-mode radio box, in their order.
inline constexpr std::string_view withoutRenaming = "Without renaming";
inline constexpr std::string_view withRenaming = "With renaming";

// The operator list's items, in their order.
std::vector<std::string> booleanOperators();

// True when `text` may be declared as a new variable: one upper-case letter
// A to Z, other than P and N (the filter types), not among `declaredVars`.
// A text of two or more code points is refused before the list is looked
// at; the empty text is refused.
bool controlVars(const std::vector<std::string>& declaredVars, std::string_view text);

// The son a tag gives with the chosen search-mode label. Any label other
// than the radio box's two items is a programming error
// (std::invalid_argument).
InsertedNode controlSon(const std::string& tag, std::string_view label);

// Variable flag of a boolean-node dialog opened from the node insertion
// dialog: 0 once a variable is there or at "Root", else 1.
int controlNumVar(std::size_t varCount, std::string_view point);

// Variable flag of a boolean-node dialog opened from another one: 1 only
// when the opener may take a variable and has none yet.
int controlNumVar2(int flag, std::size_t varCount);

// Appends the texts to the list's items, in order, duplicates kept.
void addItems(ControlState& list, const std::vector<std::string>& texts);

// Disables the control when the flag forbids a variable; leaves it as it
// is otherwise.
void verifyButtonVar(ControlState& control, int flag);

// The inserted-nodes lines of a text son and of a boolean son.
std::string textLine(const std::string& text);
std::string booleanLine(const std::string& op);

// The boolean son built over the sons a nested dialog returned.
xml::Tree booleanNode(const std::string& op, std::vector<xml::Tree> sons);

// Whether `index` names a row of the list (an event may carry -1).
bool validRow(const ControlState& list, int index);

// The text at the selected row of a list or radio box, or nullptr when
// nothing (or nothing valid) is selected.
const std::string* selectedItem(const ControlState& list);

// Clears a list's selection when it goes out of scope: an operator list
// starts an action, and GTK sends nothing for a click on the selected row,
// so the row must not stay selected.
struct ClearSelection {
  ControlState& list;
  ~ClearSelection() { list.selection = -1; }
};

// The nine controls both node dialogs have, in creation order, with their
// texts, items and tooltips; every one enabled, nothing selected but the
// radio box's first item.
struct InsertionControls {
  ControlState tagList;
  ControlState booleanOpList;
  ControlState renamingRadio;
  ControlState insertTagButton;
  ControlState insertTextButton;
  ControlState insertVarButton;
  ControlState insertedList;
  ControlState okButton;
  ControlState cancelButton;

  explicit InsertionControls(const std::vector<std::string>& tags);
};

}  // namespace vorn::gui
