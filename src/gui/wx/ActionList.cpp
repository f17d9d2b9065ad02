// Action lists: selections count only after the user pressed a mouse button
// or a key on the list. Tests: tests/gui/wx/ActionListTest.cpp
//
// Order of events under GTK (measured): a click on a list that has no focus
// gives mouse-down, then the selection, then focus-in; focus given by Tab or
// SetFocus gives focus-in, then the selection of row 0. So the press arms
// the list before its selection arrives, and the focus-in records what to
// restore before a selection made by focus alone.
#include "gui/wx/ActionList.hpp"

#include <memory>

namespace vorn::gui::wx {

namespace {

struct ActionListState {
  std::function<void(int)> action;
  bool armed = false;            // a press on the list came before the next selection
  int selectionAtFocus = wxNOT_FOUND;
};

}  // namespace

void bindActionList(wxListBox* list, std::function<void(int index)> action) {
  auto state = std::make_shared<ActionListState>();
  state->action = std::move(action);
  state->selectionAtFocus = list->GetSelection();

  auto arm = [state](wxEvent& e) {
    state->armed = true;
    e.Skip();
  };
  list->Bind(wxEVT_LEFT_DOWN, arm);
  list->Bind(wxEVT_LEFT_DCLICK, arm);
  list->Bind(wxEVT_KEY_DOWN, arm);
  list->Bind(wxEVT_SET_FOCUS, [state, list](wxFocusEvent& e) {
    state->selectionAtFocus = list->GetSelection();
    e.Skip();
  });
  list->Bind(wxEVT_KILL_FOCUS, [state](wxFocusEvent& e) {
    state->armed = false;
    e.Skip();
  });
  list->Bind(wxEVT_LISTBOX, [state, list](wxCommandEvent& e) {
    if (!state->armed) {
      // Selected by focus alone: nobody chose this row.
      const int before = state->selectionAtFocus;
      if (before >= 0 && static_cast<unsigned>(before) < list->GetCount()) list->SetSelection(before);
      else list->SetSelection(wxNOT_FOUND);
      return;
    }
    state->armed = false;
    state->selectionAtFocus = e.GetSelection();
    state->action(e.GetSelection());
  });
}

}  // namespace vorn::gui::wx
