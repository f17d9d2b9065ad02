/*
 * Trims trailing line feeds off error reports shown in warning boxes.
 */
#include "gui/Guarded.hpp"

namespace vorn::gui {

std::string warningText(const std::string& report) {
  std::string text = report;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace vorn::gui
