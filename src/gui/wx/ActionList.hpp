// Lists whose selection starts an action (load a file, open a dialog).
//
// GTK selects row 0 of a single-selection list that has nothing selected as
// soon as the list gets the keyboard focus (by Tab or SetFocus), and sends a
// selection event for it, before the user has chosen anything. A list bound
// here runs its action only for a selection that follows a mouse press or a
// key press on that list; a selection that arrives without one is put back
// to what the list held when it got the focus.
#pragma once

#include <functional>

#include <wx/listbox.h>

namespace vorn::gui::wx {

// Binds `action` to the user's selections in `list`; it gets the selected
// index. The binding lives as long as the list. `action` must not throw
// (wrap it in `guarded`): no exception may unwind through the toolkit.
void bindActionList(wxListBox* list, std::function<void(int index)> action);

}  // namespace vorn::gui::wx
