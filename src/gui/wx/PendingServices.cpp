// Services whose dialogs are not built yet; each moves to its dialog's
// source file when that dialog exists.
#include "gui/wx/WxServices.hpp"
#include "platform/FatalError.hpp"

namespace vorn::gui::wx {

namespace {
[[noreturn]] void notBuilt(const char* what) { throw FatalError(std::string(what) + " is not available"); }
}  // namespace

std::optional<std::string> WxServices::askText(WindowHandle, const std::string&) { notBuilt("askText"); }

std::optional<BooleanSons> WxServices::booleanNodeDialog(WindowHandle, const std::vector<std::string>&,
                                                         const std::vector<std::string>&, int) {
  notBuilt("booleanNodeDialog");
}

std::optional<InsertionResult> WxServices::nodeInsertionDialog(WindowHandle, const std::vector<std::string>&,
                                                               const std::vector<std::string>&,
                                                               const std::vector<std::string>&,
                                                               const std::string&) {
  notBuilt("nodeInsertionDialog");
}

}  // namespace vorn::gui::wx
