// The result viewer: shows a run's result text read-only and appends it to
// chosen files.
#pragma once

#include <string>

#include "gui/Services.hpp"
#include "gui/ViewModel.hpp"

namespace vorn::gui {

class ResultViewer {
 public:
  static constexpr const char* title = "Result";
  static constexpr const char* boxLabel = "Query Result";
  static constexpr int textMinWidth = 300;
  static constexpr int textMinHeight = 150;
  static constexpr const char* saveTitle = "Save Result";
  static constexpr const char* saveWildcard = "XML File|*.xml";
  static constexpr const char* noPathMessage = "The path specified does not exist!";

  struct Controls {
    ControlState resultText;  // the text, read-only
    ControlState quit;        // "Quit"
    ControlState saveXml;     // "Save XML"
    friend bool operator==(const Controls&, const Controls&) = default;
  };

  ResultViewer(Services& services, WindowHandle self, std::string text);

  // Appends the text the viewer was given to a file chosen in a save dialog;
  // the viewer stays open whatever happens. A cancelled save dialog and a
  // failed append are reported over the viewer.
  void onSaveXml();
  void onQuit();

  const Controls& controls() const { return controls_; }
  bool ended() const { return ended_; }

 private:
  Services& services_;
  WindowHandle self_;
  const std::string text_;
  Controls controls_;
  bool ended_ = false;
};

}  // namespace vorn::gui
