// Helpers shared by the window tests: waiting for what the toolkit
// delivers, real clicks, finding a list row on the screen and saving what a
// user sees.
//
// No wait here counts time or ticks: each one handles events until what it
// waits for has happened (a window drawn, a click delivered, no event left),
// so a slow machine only makes the tests slower. The one ceiling, hangLimit,
// is there for real hangs and fails the test when reached.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn::gui::wx::testing {

// Every warning and critical message the toolkit logged since the tests
// started ("<domain>: <message>"), in order.
inline std::vector<std::string>& toolkitWarnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

// The longest that any wait of the window tests may last. Only a hang gets
// there: on a loaded machine what a test waits for still comes, later.
inline constexpr std::chrono::seconds hangLimit{60};

// The events that the waits ask about, as wx handles them: when each window
// was last drawn, and the last release of the left mouse button. WxTestMain
// installs it before the first test.
class DeliveredEvents : public wxEventFilter {
 public:
  // A place in the order of the recorded events.
  using Mark = std::uint64_t;

  Mark mark() const { return count_; }
  // `window`, or a window inside it, was drawn after `since` (a mark taken
  // while `window` existed: a window that had its address before it does
  // not count).
  bool paintedAfter(const wxWindow* window, Mark since) const {
    const auto it = painted_.find(window);
    return it != painted_.end() && it->second > since;
  }
  // A left button went up after `since`.
  bool releasedAfter(Mark since) const { return lastRelease_ > since; }
  // When the last left-button release was handled.
  std::chrono::steady_clock::time_point lastReleaseTime() const { return lastReleaseTime_; }

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_PAINT && type != wxEVT_LEFT_UP) return Event_Skip;
    ++count_;
    if (type == wxEVT_PAINT) {
      for (auto* w = wxDynamicCast(event.GetEventObject(), wxWindow); w; w = w->IsTopLevel() ? nullptr : w->GetParent())
        painted_[w] = count_;
    } else {
      lastRelease_ = count_;
      lastReleaseTime_ = std::chrono::steady_clock::now();
    }
    return Event_Skip;
  }

 private:
  Mark count_ = 0;
  std::unordered_map<const wxWindow*, Mark> painted_;
  Mark lastRelease_ = 0;
  std::chrono::steady_clock::time_point lastReleaseTime_;
};

inline DeliveredEvents& delivered() {
  static DeliveredEvents events;
  return events;
}

// Handles events until `done()` holds, and gives true; gives false and
// fails the test when the hang limit passes first. `what` names what was
// awaited.
template <class Done>
bool waitUntil(Done done, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + hangLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "waited " << hangLimit.count() << " s in vain for " << what;
      return false;
    }
    const bool pending = wxTheApp->EventsPending() || wxTheApp->HasPendingEvents();
    wxTheApp->Yield(true);
    // Nothing to do yet: leave the processor to the display server.
    if (!pending) wxMilliSleep(1);
  }
  return true;
}

// Handles events until none is left, neither the toolkit's nor wx's own:
// whatever the input given so far causes has then happened (what the
// toolkit puts off by a delay of its own aside).
inline bool settle() {
  return waitUntil([] { return !wxTheApp->EventsPending() && !wxTheApp->HasPendingEvents(); }, "the events to end");
}

// A question to the display: its answer comes after every request sent
// before it (mapping and drawing included) has been carried out.
inline void roundTrip() { wxGetMousePosition(); }

// "<label> (<class>)", for messages.
inline std::string nameOf(const wxWindow& window) {
  const wxString className = window.GetClassInfo()->GetClassName();
  return std::string(window.GetLabel().utf8_str()) + " (" + std::string(className.utf8_str()) + ")";
}

// Has `window` drawn anew and waits until it was and the display shows it:
// a shown window is then on the screen, laid out at its size, and what the
// display said of it up to then (its focus included) has been handled.
inline bool drawn(wxWindow& window) {
  const DeliveredEvents::Mark since = delivered().mark();
  window.Refresh();
  if (!waitUntil([&] { return delivered().paintedAfter(&window, since); }, "the drawing of " + nameOf(window)))
    return false;
  roundTrip();
  return settle();
}

// Destroys the top-level `window` and waits until it is gone.
inline bool destroyed(wxWindow* window) {
  window->Destroy();
  return waitUntil([window] { return !wxTopLevelWindows.Find(window); }, "a closed window to go");
}

// When a click after the last one is no longer a double click: GTK's
// double-click time after the last release (which came after its press).
inline std::chrono::steady_clock::time_point doubleClickOver() {
  const int ms = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500);
  return delivered().lastReleaseTime() + std::chrono::milliseconds(ms + 100);
}

// As a person pauses before clicking the same spot again: waits until the
// next click can no longer be taken as the second half of a double click.
inline bool pauseAfterClick() {
  const auto over = doubleClickOver();
  return waitUntil([over] { return std::chrono::steady_clock::now() >= over; }, "the double-click time to pass");
}

// A real click at the screen point `p`: the pointer goes there, then the
// left button goes down and up. Waits until the release was handled and
// what it caused has happened, modal runs it opened included.
inline bool click(wxPoint p) {
  wxUIActionSimulator sim;
  sim.MouseMove(p);
  if (!waitUntil([p] { return wxGetMousePosition() == p; }, "the pointer to reach the click's point")) return false;
  const DeliveredEvents::Mark since = delivered().mark();
  sim.MouseClick();
  return waitUntil([since] { return delivered().releasedAfter(since); }, "the click's release") && settle();
}

// Picks item `index` of a combo box as GTK reports a choice from its pop-up.
inline void choose(wxComboBox* combo, int index) {
  combo->SetSelection(index);
  wxCommandEvent e(wxEVT_COMBOBOX, combo->GetId());
  e.SetEventObject(combo);
  e.SetInt(index);
  e.SetString(combo->GetString(index));
  combo->HandleWindowEvent(e);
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

// The screen point of row `n` of `list` once the list shows that row; the
// list may lay out rows it was just given only at its next frame.
// (-1, -1), and a failed test, when it never does.
inline wxPoint shownRow(wxListBox* list, int n) {
  wxPoint p;
  waitUntil(
      [&] {
        p = screenPointOfRow(list, n);
        return p.y != -1;
      },
      "row " + std::to_string(n) + " of a list to show");
  return p;
}

// What a command wrote on its standard output.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// A saved screenshot: its size and how many colours it holds.
struct Screenshot {
  int width = 0;
  int height = 0;
  int colours = 0;
};

// Saves the screen area of the shown `window`, raised and drawn first, as
// VORN_SCREENSHOT_DIR/<name>.png; nothing when ImageMagick is missing or
// the capture failed.
inline std::optional<Screenshot> saveScreenshot(wxWindow& window, const std::string& name) {
  if (std::system("command -v import >/dev/null 2>&1") != 0) return std::nullopt;
  window.Raise();
  if (!drawn(window)) return std::nullopt;
  const std::filesystem::path dir = VORN_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  const std::string png = (dir / (name + ".png")).string();
  std::filesystem::remove(png);
  const wxRect r = window.GetScreenRect();
  const std::string crop = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
                           "+" + std::to_string(r.y);
  if (std::system(("import -window root -crop " + crop + " +repage '" + png + "'").c_str()) != 0) return std::nullopt;
  Screenshot shot;
  std::istringstream(commandOutput("identify -format '%w %h %k' '" + png + "'")) >> shot.width >> shot.height >>
      shot.colours;
  return shot;
}

}  // namespace vorn::gui::wx::testing
