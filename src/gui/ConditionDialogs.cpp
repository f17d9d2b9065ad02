// Match and function condition dialogs. Tests: tests/gui/ConditionDialogsTest.cpp
#include "gui/ConditionDialogs.hpp"

#include "gui/Guarded.hpp"

namespace vorn::gui {

namespace {

// Only the empty string is refused: blanks count as text, so an entry holding "  " still gives an
// operand.
std::optional<ConditionOperands> operandsOf(const ControlState& first, const ControlState& second) {
  if (first.text.empty() || second.text.empty()) return std::nullopt;
  return ConditionOperands{first.text, second.text};
}

// ASCII only: any other byte, such as part of a UTF-8 letter, is not a word character, so its
// operand gets parentheses.
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// One token of the expression lexer needs no parentheses; anything else,
// blanks included, might regroup with the operator around it.
bool isOneWord(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isWordChar(c)) return false;
  return true;
}

// For example "X" stays "X" and "X + Y" becomes "(X + Y)"; an empty operand becomes "()", because
// isOneWord refuses the empty string.
std::string grouped(std::string_view operand) {
  if (isOneWord(operand)) return std::string(operand);
  return "(" + std::string(operand) + ")";
}

}  // namespace

// ---- match condition

MatchDialog::MatchDialog() {
  controls_.varLabel.label = "Var:";
  controls_.regexpLabel.label = "RegExp:";
  controls_.ok.label = "OK";
  controls_.canc.label = "Canc";
}

void MatchDialog::onVarText(std::string text) { controls_.varEntry.text = std::move(text); }

void MatchDialog::onRegexpText(std::string text) { controls_.regexpEntry.text = std::move(text); }

void MatchDialog::onOk() {
  // An empty entry ends the dialog with no result, which the caller sees the same way as Canc.
  result_ = operandsOf(controls_.varEntry, controls_.regexpEntry);
  ended_ = true;
}

// Clears any earlier result, so ended() with no result is all that a cancelled run leaves.
void MatchDialog::onCanc() {
  result_.reset();
  ended_ = true;
}

// ---- function condition

std::string operatorText(std::string_view item) {
  if (item == "append") return "++";
  return std::string(item);
}

// Example: ("X + Y", "*", "2") gives "(X + Y) * 2", and ("a", "append", "b") gives "a ++ b".
std::string composeOperand(std::string_view x, std::string_view item, std::string_view y) {
  return grouped(x) + " " + operatorText(item) + " " + grouped(y);
}

// The order is fixed: chooseOperator treats index 0 as the item that opens no dialog.
const std::vector<std::string>& FuncDialog::operatorItems() {
  static const std::vector<std::string> items{"Add Function", "append", "+", "-", "*", "/"};
  return items;
}

std::string FuncDialog::titleFor(std::string_view name) { return "Function:   " + std::string(name); }

FuncDialog::FuncDialog(Services& services, WindowHandle self, std::string name)
    : services_(services), self_(self), title_(titleFor(name)) {
  controls_.instruction.label = instruction;
  controls_.arg1Label.label = "Arg1: ";
  controls_.arg2Label.label = "Arg2: ";
  // Both rows get their own copy of the items and start on item 0.
  for (ControlState* combo : {&controls_.arg1Operator, &controls_.arg2Operator}) {
    combo->items = operatorItems();
    combo->selection = 0;
  }
  controls_.ok.label = "OK";
  controls_.canc.label = "Canc";
}

void FuncDialog::onArg1Text(std::string text) { controls_.arg1Entry.text = std::move(text); }

void FuncDialog::onArg2Text(std::string text) { controls_.arg2Entry.text = std::move(text); }

void FuncDialog::onArg1Operator(int index) { chooseOperator(controls_.arg1Operator, controls_.arg1Entry, index); }

void FuncDialog::onArg2Operator(int index) { chooseOperator(controls_.arg2Operator, controls_.arg2Entry, index); }

void FuncDialog::chooseOperator(ControlState& combo, ControlState& entry, int index) {
  // An out-of-range index, -1 included, leaves even the selection unchanged.
  if (index < 0 || index >= static_cast<int>(combo.items.size())) return;
  // The combo box shows what the user chose, whatever the nested dialog gives.
  combo.selection = index;
  // Item 0 only moves the selection; the entry keeps its text.
  if (index == 0) return;
  const std::string item = combo.items[index];
  // An error in the nested dialog becomes a warning over this dialog; because setText comes last,
  // the entry stays as it was.
  guarded(services_, self_, [&] {
    const std::optional<ConditionOperands> operands = services_.funcDialog(self_, item);
    if (!operands) return;
    // The whole entry text is replaced, so anything typed in this row before is lost.
    entry.setText(composeOperand(operands->first, item, operands->second));
  });
}

void FuncDialog::onOk() {
  result_ = operandsOf(controls_.arg1Entry, controls_.arg2Entry);
  ended_ = true;
}

void FuncDialog::onCanc() {
  result_.reset();
  ended_ = true;
}

}  // namespace vorn::gui
