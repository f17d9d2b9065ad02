// Boolean-kind dialog; tested in tests/gui/VarTextDialogTest.cpp.
#include "gui/VarTextDialog.hpp"

#include "gui/NodeDialogHelpers.hpp"

namespace vorn::gui {

VarTextDialog::VarTextDialog(const std::string& kind) : title_("Add New " + kind) {
  tagList.tooltip = "Select the tag in which you want to insert the " + kind;
  kindLabel.label = kind;
  operatorBox.items = {"And", "Or", "Xor"};
  operatorBox.tooltip = "...";
  // The toolkit selects a radio box's first item when it is created.
  operatorBox.selection = 0;
  insertButton.label = "Insert";
  cancelButton.label = "Cancel";
}

// If validRow rejects the index, the call is ignored and the tag row keeps its previous selection.
void VarTextDialog::onTagSelected(int index) {
  if (validRow(tagList, index)) tagList.selection = index;
}

void VarTextDialog::onOperatorChosen(int index) {
  if (validRow(operatorBox, index)) operatorBox.selection = index;
}

void VarTextDialog::onEntryChanged(const std::string& text) { entry.text = text; }

// Two cases give no result: an empty entry, or no operator row selected. Either one still ends the
// dialog. Otherwise the tag row is passed through as it stands, so it is -1 when no tag was
// chosen. For example, text "x" with no tag gives {"x", -1, op}, where op is the operator label
// that selectedItem returns.
void VarTextDialog::onInsert() {
  const std::string* op = selectedItem(operatorBox);
  if (entry.text.empty() || !op) {
    end(std::nullopt);
    return;
  }
  end(KindEntry{entry.text, tagList.selection, *op});
}

void VarTextDialog::onCancel() { end(std::nullopt); }

void VarTextDialog::end(std::optional<KindEntry> value) {
  result_ = std::move(value);
  ended_ = true;
}

}  // namespace vorn::gui
