// The boolean-node dialog ("Node insertion: And/Or/Xor"): collects the sons
// of one "and", "or" or "xor" node, with nested dialogs for boolean sons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/NodeDialogBase.hpp"

namespace vorn::gui {

class BooleanNodeDialog : public NodeDialogBase {
 public:
  // `self` is this dialog's own window: the parent of its warnings, entry
  // dialogs and nested dialogs. `varFlag` 0 forbids a variable here and in
  // every dialog nested in this one.
  BooleanNodeDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                    std::vector<std::string> declaredVars, int varFlag);

  static const std::string& title();

  // The handlers of the controls that insert come from NodeDialogBase.

  // "OK": ends with what was collected, unless sons and variables number
  // exactly one.
  void onOk();
  // "Cancel": ends with nothing.
  void onCancel();

  bool ended() const { return ended_; }
  const std::optional<BooleanSons>& result() const { return result_; }

 private:
  VarRule nestedVarRule() const override;
  void end(std::optional<BooleanSons> value);

  int varFlag_;
  bool ended_ = false;
  std::optional<BooleanSons> result_;
};

}  // namespace vorn::gui
