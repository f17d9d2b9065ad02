// Copies a presenter's control states onto wx widgets.
#pragma once

#include <wx/arrstr.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "gui/ViewModel.hpp"

namespace vorn::gui::wx {

// Brings `widget` to `now`. `before` is the state the widget was last
// brought to (nullptr the first time); a text control's text is written
// only when the presenter set it since (`textRevision`), with ChangeValue,
// so no event is sent and typed text survives. Lists, combo boxes and radio
// boxes get their items and selection; buttons and static texts their
// label. Only what differs from the widget is touched.
void syncControl(wxWindow* widget, const ControlState& now, const ControlState* before);

// The items of a list, combo box or radio box as wx texts, in order.
wxArrayString toWxItems(const std::vector<std::string>& items);

}  // namespace vorn::gui::wx
