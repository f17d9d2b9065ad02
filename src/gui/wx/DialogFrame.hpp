// What the dialogs of the window share: their style, their one panel, the
// margin around its layout, the run of one handler and the end of a run
// that a presenter asked for.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <utility>

#include "gui/Guarded.hpp"
#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

// Title bar, system menu and close box; no resizable border.
inline constexpr long dialogStyle = wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL | wxCLOSE_BOX | wxCLIP_CHILDREN;
inline constexpr long panelStyle = wxTAB_TRAVERSAL | wxCLIP_CHILDREN;
inline constexpr int dialogMargin = 5;

// Puts `content` inside the panel's 5-pixel margin and the panel into the
// dialog. With `fit` the dialog takes the least size the layout needs.
inline void attachLayout(wxDialog& dialog, wxPanel& panel, wxSizer* content, bool fit) {
  auto* margin = new wxBoxSizer(wxVERTICAL);
  margin->Add(content, 1, wxEXPAND | wxALL, dialogMargin);
  panel.SetSizer(margin);
  auto* whole = new wxBoxSizer(wxVERTICAL);
  whole->Add(&panel, 1, wxEXPAND);
  if (fit) dialog.SetSizerAndFit(whole);
  else dialog.SetSizer(whole);
}

// Ends the dialog's run once its presenter has ended: the modal loop when
// one runs, else (a dialog built without a run) it is only hidden.
inline void endWhen(wxDialog& dialog, bool ended) {
  if (!ended) return;
  if (dialog.IsModal()) dialog.EndModal(0);
  else dialog.Hide();
}

// Runs one handler of a presenter that gives its controls as one value: an
// error becomes one warning over the dialog; then `sync` gets the controls
// as they were before, to bring up to date the widgets whose state changed,
// and the dialog ends once the presenter has ended.
template <class Presenter, class Sync, class Handler>
void dispatchTo(wxDialog& dialog, Services& services, const Presenter& presenter, Sync&& sync, Handler&& handler) {
  const auto before = presenter.controls();
  guarded(services, handleOf(&dialog), std::forward<Handler>(handler));
  sync(&before);
  endWhen(dialog, presenter.ended());
}

}  // namespace vorn::gui::wx
