// The small dialog in which the user types one text: a text son or a
// variable name ("Add Text", "Add Var").
#pragma once

#include <optional>
#include <string>

#include "gui/ViewModel.hpp"

namespace vorn::gui {

class TextVarDialog {
 public:
  // `kind` names what is asked for ("Text" or "Var").
  explicit TextVarDialog(const std::string& kind);

  const std::string& title() const { return title_; }

  // Controls, in creation order.
  ControlState label;
  ControlState entry;
  ControlState okButton;
  ControlState cancelButton;

  // The user changed the entry's text.
  void onEntryChanged(const std::string& text);
  // "OK": the typed text, exactly as typed; an empty entry gives nothing.
  void onOk();
  // "Cancel": nothing.
  void onCancel();

  // Whether a handler ended the dialog, and with what. The result stays
  // empty until then, so a dialog closed any other way gives nothing.
  bool ended() const { return ended_; }
  const std::optional<std::string>& result() const { return result_; }

 private:
  void end(std::optional<std::string> value);

  std::string title_;
  bool ended_ = false;
  std::optional<std::string> result_;
};

}  // namespace vorn::gui
