// vorn: the desktop program. Starts wx, builds the main window and runs the
// event loop until the window is closed (tests: tests/gui/wx/GuiProcessTest.cpp).
//
// An error that escapes the window's construction or the event loop ends
// the program as every fatal error does: "vorn: <message>" on the error
// output and status 1. Handlers report their own errors in the window.
//
// VORN_TEST_CLOSE_AFTER_MS (test-only): when set to a number of
// milliseconds, the window is closed that long after the event loop starts,
// as its close box would close it.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "gui/wx/MainFrame.hpp"
#include "gui/wx/WxServices.hpp"
#include "platform/FatalError.hpp"
#include "platform/ProcessEntry.hpp"

namespace {

using vorn::FatalError;

// The error that ended the program, kept beyond the application object,
// which wxEntry destroys before it returns.
std::exception_ptr failure;

// The error as the process entry reports it: a FatalError or an
// out-of-memory as they are, any other error by its description.
[[noreturn]] void rethrowForReport(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const FatalError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw FatalError(e.what());
  } catch (...) {
    throw FatalError("unknown error");
  }
}

// Milliseconds of VORN_TEST_CLOSE_AFTER_MS, or 0 when it is not a number.
int testCloseAfterMs() {
  const char* value = std::getenv("VORN_TEST_CLOSE_AFTER_MS");
  if (!value) return 0;
  int ms = 0;
  const char* end = value + std::strlen(value);
  const auto [ptr, ec] = std::from_chars(value, end, ms);
  if (ec != std::errc() || ptr != end || ms <= 0) return 0;
  return ms;
}

class VornApp : public wxApp {
 public:
  bool OnInit() override {
    // wx's own command-line options are not offered: the base OnInit is not
    // called, and the program reads no argument itself.
    try {
      // The toolkit is up: its own messages may show in the window again.
      delete wxLog::SetActiveTarget(nullptr);
      wxInitAllImageHandlers();
      frame_ = new vorn::gui::wx::MainFrame(services_);
      if (const int ms = testCloseAfterMs()) {
        closeTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
          if (frame_ && !frame_->IsBeingDeleted()) frame_->Close(false);
        });
        closeTimer_.StartOnce(ms);
      }
      frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame_) frame_ = nullptr;
        e.Skip();
      });
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  }

  // An error that left an event handler ends the program at once, without
  // handling another event.
  bool OnExceptionInMainLoop() override {
    failure = std::current_exception();
    std::_Exit(vorn::platform::runProcess(argv0_.c_str(), []() -> int { rethrowForReport(failure); }));
  }

  void OnUnhandledException() override {
    failure = std::current_exception();
  }

  void setProgramName(std::string argv0) { argv0_ = std::move(argv0); }

 private:
  vorn::gui::wx::WxServices services_;
  vorn::gui::wx::MainFrame* frame_ = nullptr;
  wxTimer closeTimer_;
  std::string argv0_ = "vorn";
};

}  // namespace

int main(int argc, char** argv) {
  return vorn::platform::runProcess(argv[0], [&]() -> int {
    auto* app = new VornApp();  // owned by wx from here on
    app->setProgramName(argv[0]);
    wxApp::SetInstance(app);
    // Until the toolkit is up, its messages go to the error output: a
    // message box there, when no display could be opened, would crash.
    wxLog::SetActiveTarget(new wxLogStderr());
    // Not 0 when wx could not start (no display) or the window was not built.
    const int status = wxEntry(argc, argv);
    if (failure) rethrowForReport(failure);
    return status == 0 ? 0 : 1;
  });
}
