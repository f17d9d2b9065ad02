// The vorn program as a process: it opens its window and ends with status 0
// when the window is closed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs vorn with `env` in front of it; a run that hangs is stopped after 60
// seconds (status 124).
Outcome runGui(const std::string& env) {
  const fs::path tmp = fs::temp_directory_path() / ("vorn_gui_test_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  const std::string cmd = env + " timeout 60 '" + std::string(VORN_GUI_EXE) + "' > '" + (tmp / "out").string() +
                          "' 2> '" + (tmp / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.err = slurp(tmp / "err");
  fs::remove_all(tmp);
  return o;
}

TEST(GuiProcess, ClosingTheWindowEndsWithStatusZero) {
  if (std::string(VORN_GUI_EXE).empty()) GTEST_SKIP() << "vorn is not built";
  const Outcome o = runGui("VORN_TEST_CLOSE_AFTER_MS=300");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.find("vorn: "), std::string::npos) << o.err;
}

TEST(GuiProcess, WithoutADisplayItFails) {
  if (std::string(VORN_GUI_EXE).empty()) GTEST_SKIP() << "vorn is not built";
  const Outcome o = runGui("env -u DISPLAY -u WAYLAND_DISPLAY VORN_TEST_CLOSE_AFTER_MS=300");
  EXPECT_EQ(o.status, 1) << o.err;
}

}  // namespace
