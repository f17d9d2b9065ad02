// Helpers shared by the window tests: letting the toolkit run for a while,
// finding a list row on the screen and saving what a user sees.
#pragma once

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorn::gui::wx::testing {

// Every warning and critical message the toolkit logged since the tests
// started ("<domain>: <message>"), in order.
inline std::vector<std::string>& toolkitWarnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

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

// Saves the screen area of `window` (shown, raised and drawn beforehand) as
// VORN_SCREENSHOT_DIR/<name>.png; nothing when ImageMagick is missing or
// the capture failed.
inline std::optional<Screenshot> saveScreenshot(wxWindow& window, const std::string& name) {
  if (std::system("command -v import >/dev/null 2>&1") != 0) return std::nullopt;
  window.Raise();
  window.Refresh();
  window.Update();
  pump(400);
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
