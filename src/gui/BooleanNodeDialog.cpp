// Boolean-node dialog; tested in tests/gui/BooleanNodeDialogTest.cpp.
//
// Variable permission travels down: a nested dialog gets the flag 1 only
// while this one may take a variable and has none, and a nested dialog that
// brings a variable switches "Var >>" off here. So one dialog together with
// everything nested in it takes at most one variable.
#include "gui/BooleanNodeDialog.hpp"

namespace vorn::gui {

BooleanNodeDialog::BooleanNodeDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                                     std::vector<std::string> declaredVars, int varFlag)
    : NodeDialogBase(services, self, std::move(tags), std::move(declaredVars)), varFlag_(varFlag) {
  controls.renamingRadio.enabled = false;
  controls.insertTagButton.enabled = false;
  verifyButtonVar(controls.insertVarButton, varFlag_);
  controls.okButton.enabled = false;
}

const std::string& BooleanNodeDialog::title() {
  static const std::string t = "Node insertion: And/Or/Xor";
  return t;
}

NodeDialogBase::VarRule BooleanNodeDialog::nestedVarRule() const {
  return [flag = varFlag_](std::size_t varCount) { return controlNumVar2(flag, varCount); };
}

void BooleanNodeDialog::onOk() {
  if (!controls.okButton.enabled) return;
  if (refuseLoneSon()) return;
  end(BooleanSons{sons, insertedTags, insertedVars});
}

void BooleanNodeDialog::onCancel() { end(std::nullopt); }

void BooleanNodeDialog::end(std::optional<BooleanSons> value) {
  result_ = std::move(value);
  ended_ = true;
}

}  // namespace vorn::gui
