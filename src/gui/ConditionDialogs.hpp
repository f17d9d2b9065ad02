// The two condition dialogs: the match condition (a variable and a regular
// expression) and the function condition (two operands, each typed or built
// in nested function dialogs).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Services.hpp"
#include "gui/ViewModel.hpp"

namespace vorn::gui {

class MatchDialog {
 public:
  static constexpr const char* title = "Function:   match";
  // Empty space between the "Var:" label and its entry.
  static constexpr int varSpacerWidth = 5;

  struct Controls {
    ControlState varLabel;     // "Var:"
    ControlState regexpLabel;  // "RegExp:"
    ControlState varEntry;
    ControlState regexpEntry;
    ControlState ok;    // "OK"
    ControlState canc;  // "Canc"
    friend bool operator==(const Controls&, const Controls&) = default;
  };

  MatchDialog();

  // The user's typing: the entries' whole texts.
  void onVarText(std::string text);
  void onRegexpText(std::string text);
  // Ends the run with (variable, regular expression), untrimmed; with
  // nothing when either entry is empty.
  void onOk();
  void onCanc();

  const Controls& controls() const { return controls_; }
  bool ended() const { return ended_; }
  const std::optional<ConditionOperands>& result() const { return result_; }

 private:
  Controls controls_;
  bool ended_ = false;
  std::optional<ConditionOperands> result_;
};

// What an operator item writes between two operands: "append" concatenates,
// which the expression language writes "++"; the others write themselves.
std::string operatorText(std::string_view item);

// The entry text that operator item `item` makes of a nested dialog's
// operands: x, a blank, the operator, a blank, y. An operand that is more
// than one word of the expression lexer (ASCII letters, digits, "." and "_")
// is put in parentheses, so that "X + Y" under "*" keeps its grouping.
std::string composeOperand(std::string_view x, std::string_view item, std::string_view y);

class FuncDialog {
 public:
  static constexpr const char* instruction = "Insert for each argument a variable a number or a function";
  // The operator combo boxes' items; item 0 does nothing.
  static const std::vector<std::string>& operatorItems();
  // "Function:   " (three blanks) and the operator name.
  static std::string titleFor(std::string_view name);

  struct Controls {
    ControlState instruction;
    ControlState arg1Label;  // "Arg1: "
    ControlState arg2Label;  // "Arg2: "
    ControlState arg1Entry;
    ControlState arg2Entry;
    ControlState arg1Operator;  // read-only combo box
    ControlState arg2Operator;
    ControlState ok;    // "OK"
    ControlState canc;  // "Canc"
    friend bool operator==(const Controls&, const Controls&) = default;
  };

  // `self` is the dialog's own window: the parent of its nested dialogs.
  FuncDialog(Services& services, WindowHandle self, std::string name);

  const std::string& title() const { return title_; }

  // The user's typing: the entries' whole texts.
  void onArg1Text(std::string text);
  void onArg2Text(std::string text);
  // An operator item was chosen (index -1: the toolkit's "none", ignored).
  // Any item but 0 opens a nested function dialog over this one; a pair it
  // gives replaces the row's entry. The combo box keeps showing the item.
  void onArg1Operator(int index);
  void onArg2Operator(int index);
  // Ends the run with (first, second operand), untrimmed; with nothing when
  // either entry is empty.
  void onOk();
  void onCanc();

  const Controls& controls() const { return controls_; }
  bool ended() const { return ended_; }
  const std::optional<ConditionOperands>& result() const { return result_; }

 private:
  void chooseOperator(ControlState& combo, ControlState& entry, int index);

  Services& services_;
  WindowHandle self_;
  std::string title_;
  Controls controls_;
  bool ended_ = false;
  std::optional<ConditionOperands> result_;
};

}  // namespace vorn::gui
