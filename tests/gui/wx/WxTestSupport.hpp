// Helpers shared by the window tests: letting the toolkit run for a while
// and finding a list row on the screen.
#pragma once

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/utils.h>

namespace vorn::gui::wx::testing {

// Handles pending events for about `ms` milliseconds (no main loop runs in
// the window tests).
inline void pump(int ms = 150) {
  for (int waited = 0; waited < ms; waited += 10) {
    wxYield();
    wxMilliSleep(10);
  }
  wxYield();
  if (wxTheApp) wxTheApp->ProcessIdle();
}

// Handles pending events until `done()` holds or about `ms` milliseconds
// have passed; gives done().
template <class Done>
bool pumpUntil(Done done, int ms = 3000) {
  for (int waited = 0; waited < ms && !done(); waited += 10) {
    wxYield();
    wxMilliSleep(10);
  }
  wxYield();
  return done();
}

// A screen point inside row `n` of `list`, or (-1, -1) when the row is not
// visible.
inline wxPoint screenPointOfRow(wxListBox* list, int n) {
  const wxSize size = list->GetClientSize();
  for (int y = 1; y < size.y; ++y) {
    if (list->HitTest(wxPoint(10, y)) == n) return list->ClientToScreen(wxPoint(10, y + 3));
  }
  return wxPoint(-1, -1);
}

}  // namespace vorn::gui::wx::testing
