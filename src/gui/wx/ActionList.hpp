// Lists whose selection starts an action (load a file, open a dialog).
//
// Three things of GTK's lists stand in the way of a list that acts on a
// click:
// - GTK selects row 0 of a single-selection list that has nothing selected
//   as soon as the list gets the keyboard focus (by Tab or SetFocus), and
//   sends a selection event for it, before the user has chosen anything. A
//   list bound here runs its action only for a selection that follows a
//   mouse press or a key press on that list; a selection that arrives
//   without one is put back to what the list held when it got the focus.
// - GTK sends nothing for a click on the row already selected. A press and
//   release on that row run the action for it, as any other click does.
// - The list selects on the mouse press, in the middle of GTK's handling of
//   the click. An action that runs a modal dialog there takes the release
//   away from the list, which then swallows the user's next click. So a
//   click's action runs once the button is released and the toolkit has
//   finished with the click; a key's action runs once the key press is
//   handled.
#pragma once

#include <functional>

#include <wx/listbox.h>

namespace vorn::gui::wx {

// Binds `action` to the user's selections in `list`; it gets the selected
// index. The binding lives as long as the list. `action` must not throw
// (wrap it in `guarded`): no exception may unwind through the toolkit. The
// action runs from the event queue, after the event that chose the row.
void bindActionList(wxListBox* list, std::function<void(int index)> action);

}  // namespace vorn::gui::wx
