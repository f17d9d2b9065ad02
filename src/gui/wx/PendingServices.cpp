// Services whose dialogs are not built yet; each moves to its dialog's
// source file when that dialog exists.
#include "gui/wx/WxServices.hpp"
#include "platform/FatalError.hpp"

namespace vorn::gui::wx {

namespace {
[[noreturn]] void notBuilt(const char* what) { throw FatalError(std::string(what) + " is not available"); }
}  // namespace

std::optional<ConditionOperands> WxServices::matchDialog(WindowHandle) { notBuilt("matchDialog"); }

std::optional<ConditionOperands> WxServices::funcDialog(WindowHandle, const std::string&) {
  notBuilt("funcDialog");
}

std::optional<std::string> WxServices::nestingDialog(WindowHandle) { notBuilt("nestingDialog"); }

void WxServices::viewResult(WindowHandle, const std::string&) { notBuilt("viewResult"); }

}  // namespace vorn::gui::wx
