// The node dialogs as window services: each call builds its dialog over the
// calling window and runs it modally.
#include "gui/wx/NodeDialogViews.hpp"
#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {

// Each service builds its view on the stack over the window behind `parent`, runs it modally and
// returns the presenter's result. The view is destroyed on return. Here `kind` also names the
// dialog, as in "Add " + kind.
std::optional<std::string> WxServices::askText(WindowHandle parent, const std::string& kind) {
  TextVarDialogView view(windowOf(parent), *this, kind);
  return view.run();
}

// The tags, declared variables and varFlag reach the presenter unchanged. The view adds only the
// window and the title.
std::optional<BooleanSons> WxServices::booleanNodeDialog(WindowHandle parent, const std::vector<std::string>& tags,
                                                         const std::vector<std::string>& declaredVars,
                                                         int varFlag) {
  BooleanNodeDialogView view(windowOf(parent), *this, tags, declaredVars, varFlag);
  return view.run();
}

// `choice` is passed to the presenter and also ends the title, as in "Node insertion: " + choice.
std::optional<InsertionResult> WxServices::nodeInsertionDialog(WindowHandle parent,
                                                               const std::vector<std::string>& tags,
                                                               const std::vector<std::string>& points,
                                                               const std::vector<std::string>& declaredVars,
                                                               const std::string& choice) {
  NodeInsertionDialogView view(windowOf(parent), *this, tags, points, declaredVars, choice);
  return view.run();
}

}  // namespace vorn::gui::wx
