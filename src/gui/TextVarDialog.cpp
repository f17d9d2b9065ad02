// Text and variable entry dialog; tested in tests/gui/TextVarDialogTest.cpp.
#include "gui/TextVarDialog.hpp"

namespace vorn::gui {

TextVarDialog::TextVarDialog(const std::string& kind) : title_("Add " + kind) {
  label.label = "Enter " + kind;
  okButton.label = "OK";
  cancelButton.label = "Cancel";
}

void TextVarDialog::onEntryChanged(const std::string& text) { entry.text = text; }

void TextVarDialog::onOk() {
  // An empty entry ends the dialog just as Cancel does, with no result; any other text is returned
  // unchanged, spaces included.
  if (entry.text.empty()) end(std::nullopt);
  else end(entry.text);
}

void TextVarDialog::onCancel() { end(std::nullopt); }

// Every closing handler passes through here, so by the time ended() is true, result_ has already
// been set.
void TextVarDialog::end(std::optional<std::string> value) {
  result_ = std::move(value);
  ended_ = true;
}

}  // namespace vorn::gui
