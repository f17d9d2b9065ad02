// The boolean-kind dialog ("Add New <kind>"): one text of a named kind with
// a choice of "And", "Or" or "Xor". No window of the program opens it.
#pragma once

#include <optional>
#include <string>

#include "gui/ViewModel.hpp"

namespace vorn::gui {

// What "Insert" gives: the text as typed, the tag list's selected row (-1
// when none) and the operator's label as shown ("And", "Or", "Xor").
struct KindEntry {
  std::string text;
  int tagIndex = -1;
  std::string op;
  friend bool operator==(const KindEntry&, const KindEntry&) = default;
};

class VarTextDialog {
 public:
  explicit VarTextDialog(const std::string& kind);

  const std::string& title() const { return title_; }

  // Controls, in creation order.
  ControlState tagList;
  ControlState kindLabel;
  ControlState entry;
  ControlState operatorBox;
  ControlState insertButton;
  ControlState cancelButton;

  // What the user did to the controls that have no handler of their own.
  void onTagSelected(int index);
  void onOperatorChosen(int index);
  void onEntryChanged(const std::string& text);

  // "Insert": the entry, the tag row and the operator; nothing when the
  // entry is empty.
  void onInsert();
  // "Cancel": nothing.
  void onCancel();

  bool ended() const { return ended_; }
  const std::optional<KindEntry>& result() const { return result_; }

 private:
  void end(std::optional<KindEntry> value);

  std::string title_;
  bool ended_ = false;
  std::optional<KindEntry> result_;
};

}  // namespace vorn::gui
