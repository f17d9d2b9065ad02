// Runs a handler's body so that an error never ends the window: the error's
// report goes to the "Attention" box over the window whose handler failed.
#pragma once

#include <exception>
#include <string>

#include "gui/Services.hpp"
#include "platform/FatalError.hpp"

namespace vorn::gui {

// The report without its final line feeds (an unhandled-case report ends
// with one, which would show as an empty line in the box).
std::string warningText(const std::string& report);

// Runs body(); a FatalError or any other std::exception becomes one warning
// over `parent`. Gives whether the body ran to its end. Handlers compute
// before they commit, so a failed body has changed nothing.
template <class Body>
bool guarded(Services& services, WindowHandle parent, Body&& body) {
  std::string message;
  try {
    body();
    return true;
  } catch (const FatalError& e) {
    message = warningText(e.report());
  } catch (const std::exception& e) {
    message = warningText(e.what());
  }
  services.warn(parent, message);
  return false;
}

}  // namespace vorn::gui
