// Action lists: selections count only after the user pressed a mouse button
// or a key on the list, and a click runs its action once it is over. Tests:
// tests/gui/wx/ActionListTest.cpp
//
// Order of events under GTK (measured): a click on a list that has no focus
// gives mouse-down, then the selection, then focus-in, then mouse-up; focus
// given by Tab or SetFocus gives focus-in, then the selection of row 0. So
// the press arms the list before its selection arrives, and the focus-in
// records what to restore before a selection made by focus alone.
#include "gui/wx/ActionList.hpp"

#include <memory>
#include <utility>

namespace vorn::gui::wx {

namespace {

struct ActionListState {
  std::function<void(int)> action;
  enum class Armed { No, ByMouse, ByKey };
  Armed armed = Armed::No;        // a press on the list came before the next selection
  int pressedRow = wxNOT_FOUND;   // the row under the mouse press of the click going on
  int chosenRow = wxNOT_FOUND;    // the row the press selected, acted on at the release
  bool pressSelected = false;     // the press of the click going on changed the selection
  int selectionAtFocus = wxNOT_FOUND;
};

// Runs the action for `row` once the event being handled is over.
void actLater(wxListBox* list, const std::shared_ptr<ActionListState>& state, int row) {
  list->CallAfter([state, row] { state->action(row); });
}

}  // namespace

void bindActionList(wxListBox* list, std::function<void(int index)> action) {
  using Armed = ActionListState::Armed;
  auto state = std::make_shared<ActionListState>();
  state->action = std::move(action);
  state->selectionAtFocus = list->GetSelection();

  // A double click's second press is a press like the first.
  auto press = [state, list](wxMouseEvent& e) {
    state->armed = Armed::ByMouse;
    state->pressedRow = list->HitTest(e.GetPosition());
    state->chosenRow = wxNOT_FOUND;
    state->pressSelected = false;
    e.Skip();
  };
  list->Bind(wxEVT_LEFT_DOWN, press);
  list->Bind(wxEVT_LEFT_DCLICK, press);
  list->Bind(wxEVT_LEFT_UP, [state, list](wxMouseEvent& e) {
    e.Skip();
    const int pressed = std::exchange(state->pressedRow, wxNOT_FOUND);
    if (const int chosen = std::exchange(state->chosenRow, wxNOT_FOUND); chosen != wxNOT_FOUND) {
      actLater(list, state, chosen);
    } else if (!state->pressSelected && pressed != wxNOT_FOUND && pressed == list->GetSelection() &&
               list->HitTest(e.GetPosition()) == pressed) {
      // A click on the row already selected: GTK says nothing of it.
      state->armed = Armed::No;
      actLater(list, state, pressed);
    }
  });
  list->Bind(wxEVT_KEY_DOWN, [state](wxKeyEvent& e) {
    state->armed = Armed::ByKey;
    e.Skip();
  });
  list->Bind(wxEVT_SET_FOCUS, [state, list](wxFocusEvent& e) {
    state->selectionAtFocus = list->GetSelection();
    e.Skip();
  });
  list->Bind(wxEVT_KILL_FOCUS, [state](wxFocusEvent& e) {
    state->armed = Armed::No;
    e.Skip();
  });
  list->Bind(wxEVT_LISTBOX, [state, list](wxCommandEvent& e) {
    const Armed armed = std::exchange(state->armed, Armed::No);
    if (armed == Armed::No) {
      // Selected by focus alone: nobody chose this row.
      const int before = state->selectionAtFocus;
      if (before >= 0 && static_cast<unsigned>(before) < list->GetCount()) list->SetSelection(before);
      else list->SetSelection(wxNOT_FOUND);
      return;
    }
    state->selectionAtFocus = e.GetSelection();
    if (armed == Armed::ByKey) {
      actLater(list, state, e.GetSelection());
    } else {
      state->pressSelected = true;
      state->chosenRow = e.GetSelection();
    }
  });
}

}  // namespace vorn::gui::wx
