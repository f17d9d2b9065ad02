// Entry of the window tests: starts wx without a main loop, makes every wx
// assertion fail the running test, records the events that the tests' waits
// ask about, and records every warning of the
// toolkit (GTK and GLib write them through GLib's log) for the tests to
// check, still writing it to the error output.
#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>

#include "gui/wx/WxTestSupport.hpp"

namespace {

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "wx assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
      << msg.utf8_str().data();
}

const char* field(const GLogField* fields, gsize count, const char* key) {
  for (gsize i = 0; i < count; ++i)
    if (std::strcmp(fields[i].key, key) == 0 && fields[i].length < 0) return static_cast<const char*>(fields[i].value);
  return "";
}

GLogWriterOutput recordWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
    vorn::gui::wx::testing::toolkitWarnings().push_back(std::string(field(fields, count, "GLIB_DOMAIN")) + ": " +
                                                        field(fields, count, "MESSAGE"));
  return g_log_writer_default(level, fields, count, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  g_log_set_writer_func(recordWarnings, nullptr, nullptr);
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) {
    fprintf(stderr, "cannot start wx (is there a display?)\n");
    return 1;
  }
  wxSetAssertHandler(failOnAssert);
  wxEvtHandler::AddFilter(&vorn::gui::wx::testing::delivered());
  int status = RUN_ALL_TESTS();
  wxEvtHandler::RemoveFilter(&vorn::gui::wx::testing::delivered());
  wxEntryCleanup();
  // A warning of the toolkit is a fault of the window, whichever test met it.
  if (const auto& warnings = vorn::gui::wx::testing::toolkitWarnings(); !warnings.empty()) {
    fprintf(stderr, "%zu toolkit warnings, the first: %s\n", warnings.size(), warnings.front().c_str());
    status = 1;
  }
  return status;
}
