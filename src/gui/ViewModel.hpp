// The state of one control as a presenter holds it; a view copies it onto
// its widget after every handler.
#pragma once

#include <string>
#include <vector>

namespace vorn::gui {

struct ControlState {
  bool enabled = true;
  bool editable = true;            // text controls
  std::string label;               // buttons, static texts, box titles
  std::string tooltip;
  std::vector<std::string> items;  // list boxes, combo boxes, radio boxes
  int selection = -1;              // -1: nothing selected
  std::string text;                // text controls
  // Bumped whenever the presenter sets `text`, so a view writes a text
  // control only then and never overwrites what the user typed.
  unsigned textRevision = 0;

  void setText(std::string t) {
    text = std::move(t);
    ++textRevision;
  }
  friend bool operator==(const ControlState&, const ControlState&) = default;
};

}  // namespace vorn::gui
