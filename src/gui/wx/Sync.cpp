/*
 * Copies presenter control states onto wx widgets. syncControl picks the widget's kind by
 * dynamic_cast, compares each property with what the widget shows and writes only what differs. It
 * then handles the tooltip and enabled state the same way for every kind. Item lists are compared
 * as UTF-8 texts, and a list that differs is replaced whole.
 */
#include "gui/wx/Sync.hpp"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

wxArrayString toWxItems(const std::vector<std::string>& items) {
  wxArrayString out;
  for (const auto& item : items) out.Add(toWx(item));
  return out;
}

namespace {

// A different count, or one differing text, makes the caller replace the whole item list.
bool sameItems(const wxItemContainerImmutable& c, const std::vector<std::string>& items) {
  if (c.GetCount() != items.size()) return false;
  for (unsigned i = 0; i < items.size(); ++i)
    if (fromWx(c.GetString(i)) != items[i]) return false;
  return true;
}

void syncList(wxListBox& list, const ControlState& now) {
  if (!sameItems(list, now.items)) list.Set(toWxItems(now.items));
  if (list.GetSelection() == now.selection) return;
  // A negative selection clears the list's selection through wxNOT_FOUND.
  if (now.selection < 0) list.SetSelection(wxNOT_FOUND);
  else list.SetSelection(now.selection);
}

void syncCombo(wxComboBox& combo, const ControlState& now) {
  if (!sameItems(combo, now.items)) combo.Set(toWxItems(now.items));
  // A negative selection leaves the combo box's current selection as it is.
  if (now.selection >= 0 && combo.GetSelection() != now.selection) combo.SetSelection(now.selection);
}

}  // namespace

void syncControl(wxWindow* widget, const ControlState& now, const ControlState* before) {
  if (auto* list = dynamic_cast<wxListBox*>(widget)) {
    syncList(*list, now);
  } else if (auto* combo = dynamic_cast<wxComboBox*>(widget)) {
    syncCombo(*combo, now);
  } else if (auto* radio = dynamic_cast<wxRadioBox*>(widget)) {
    if (now.selection >= 0 && radio->GetSelection() != now.selection) radio->SetSelection(now.selection);
  } else if (auto* text = dynamic_cast<wxTextCtrl*>(widget)) {
    if (!before || before->textRevision != now.textRevision) text->ChangeValue(toWx(now.text));
    if (text->IsEditable() != now.editable) text->SetEditable(now.editable);
  } else if (dynamic_cast<wxButton*>(widget) || dynamic_cast<wxStaticText*>(widget)) {
    // An empty label leaves the widget's label unchanged.
    if (!now.label.empty() && fromWx(widget->GetLabel()) != now.label) widget->SetLabel(toWx(now.label));
  }
  if (fromWx(widget->GetToolTipText()) != now.tooltip) {
    // An empty tooltip removes the tooltip instead of setting an empty one.
    if (now.tooltip.empty()) widget->UnsetToolTip();
    else widget->SetToolTip(toWx(now.tooltip));
  }
  // IsThisEnabled reads the widget's own state, not a state inherited from a disabled parent.
  if (widget->IsThisEnabled() != now.enabled) widget->Enable(now.enabled);
}

}  // namespace vorn::gui::wx
