// The nested-query picker: loads a query file, lists its items and gives the
// query text of the one selected at "OK".
#pragma once

#include <optional>
#include <string>

#include "gui/Services.hpp"
#include "gui/ViewModel.hpp"

namespace vorn::gui {

class NestingDialog {
 public:
  static constexpr const char* title = "Nesting query";
  static constexpr int clientWidth = 400;
  static constexpr int clientHeight = 200;
  static constexpr const char* fileTitle = "Query File";
  static constexpr const char* fileWildcard = "Query file (*.vorn)|*.vorn";

  struct Controls {
    ControlState loadQuery;   // "Load Query"
    ControlState pickerList;  // the items of the file loaded last
    ControlState ok;          // disabled until the first selection
    ControlState cancel;      // "Cancel"
    friend bool operator==(const Controls&, const Controls&) = default;
  };

  // `self` is the dialog's own window: the parent of its open dialog and of
  // its warnings.
  NestingDialog(Services& services, WindowHandle self);

  // An item was selected (index -1: the toolkit's "none", ignored).
  void onSelect(int index);
  // Loads a query file chosen in an open dialog; its items replace the
  // list's and nothing stays selected. A cancelled open dialog changes
  // nothing; a file that cannot be read is reported and changes nothing.
  void onLoadQuery();
  // Ends the run with the selected item's query text; does nothing while no
  // item is selected.
  void onOk();
  // Ends the run with nothing.
  void onCancel();

  const Controls& controls() const { return controls_; }
  bool ended() const { return ended_; }
  // Nothing until "OK" gave a text.
  const std::optional<std::string>& result() const { return result_; }

 private:
  Services& services_;
  WindowHandle self_;
  Controls controls_;
  bool ended_ = false;
  std::optional<std::string> result_;
};

}  // namespace vorn::gui
