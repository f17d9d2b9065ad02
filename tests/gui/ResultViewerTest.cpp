/*
 * Tests for `ResultViewer`, built over `FakeServices`. Its save dialog takes answers in turn from
 * a queue, and its appends write to disk through `platform::appendTextFile`. Each save therefore
 * reaches real files in a scratch folder for each test, and the tests read those files back. The
 * tests cover the initial controls, appending across repeated saves, the warnings on a cancelled
 * or failing save, and quitting.
 */
#include "gui/ResultViewer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gui/FakeServices.hpp"
#include "gui/ScriptedAnswers.hpp"
#include "platform/File.hpp"

namespace vorn::gui {
namespace {

namespace fs = std::filesystem;
using testing::FakeServices;
using testing::Warning;

// Only the address matters: it gives a distinct handle, so the tests can check that the dialog and
// the warnings are parented to the viewer.
const int selfTag = 0;
const WindowHandle self = &selfTag;

// It has no trailing line feed, so two appends join directly, as the test at 157 expects.
const std::string resultText = "<Results>\n   <person>\n      Ann\n   </person>\n</Results>";

// The file is read in binary mode so that "\r\n" comes back exactly as written, and the comparison
// is byte for byte.
std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch folder, removed with what the test left in it.
struct Scratch {
  fs::path dir;
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name joins the test name and the process id so that separate runs do not share a folder.
    // The removal that follows clears anything an earlier run left behind.
    dir = fs::temp_directory_path() / (std::string("vorn_viewer_") + info->name() + "_" +
                                       std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
};

// The save dialog answers the queued paths in turn; appends go to disk.
struct Viewer {
  FakeServices services;
  // `nextAnswer` takes these from the front, one per dialog call. `std::nullopt` stands for a
  // cancelled dialog.
  std::vector<std::optional<std::string>> answers;
  // Members are initialised in declaration order, so `services` and `answers` exist before the
  // viewer is built from them.
  ResultViewer viewer{services, self, resultText};

  Viewer() {
    // Every dialog call checks its parent, title and wildcard. A call with no queued answer fails
    // the test inside `nextAnswer`.
    services.onSaveFile = [this](WindowHandle parent, const std::string& title, const std::string& wildcard) {
      EXPECT_EQ(parent, self);
      EXPECT_EQ(title, "Save Result");
      EXPECT_EQ(wildcard, "XML File|*.xml");
      return testing::nextAnswer(answers, "the save dialog");
    };
    services.onAppendFile = [](const std::string& path, const std::string& text) {
      platform::appendTextFile(path, text);
    };
  }
  // Queuing exactly one answer before the handler runs ties each save to the path given here.
  void save(std::optional<std::string> path) {
    answers.push_back(std::move(path));
    viewer.onSaveXml();
  }
};

TEST(ResultViewer, ShowsTheTextReadOnly) {
  Viewer v;
  const auto& c = v.viewer.controls();
  EXPECT_EQ(c.resultText.text, resultText);
  EXPECT_FALSE(c.resultText.editable);
  EXPECT_EQ(c.quit.label, "Quit");
  EXPECT_EQ(c.saveXml.label, "Save XML");
  EXPECT_FALSE(v.viewer.ended());
}

// The file already holds "old\r\n". Two saves must leave that content followed by `resultText`
// twice, which shows appending rather than overwriting.
TEST(ResultViewer, EverySaveAppendsTheGivenTextAfterTheOldContent) {
  Scratch s;
  const fs::path file = s.dir / "out.xml";
  {
    std::ofstream(file, std::ios::binary) << "old\r\n";
  }
  Viewer v;
  v.save(file.string());
  v.save(file.string());
  EXPECT_EQ(contentOf(file), "old\r\n" + resultText + resultText);
  EXPECT_FALSE(v.viewer.ended());
  EXPECT_TRUE(v.services.warnings.empty());
}

TEST(ResultViewer, SavesToAMissingFileAndToTwoFilesInTurn) {
  Scratch s;
  Viewer v;
  v.save((s.dir / "a.xml").string());
  v.save((s.dir / "b.xml").string());
  EXPECT_EQ(contentOf(s.dir / "a.xml"), resultText);
  EXPECT_EQ(contentOf(s.dir / "b.xml"), resultText);
  EXPECT_FALSE(v.viewer.ended());
}

// The cancelled save must warn, keep the viewer open and leave the folder empty. A later save must
// still work.
TEST(ResultViewer, CancelledSaveWarnsOverTheViewerAndTheNextSaveWorks) {
  Scratch s;
  Viewer v;
  v.save(std::nullopt);
  EXPECT_EQ(v.services.warnings, (std::vector<Warning>{{self, "The path specified does not exist!"}}));
  EXPECT_FALSE(v.viewer.ended());
  EXPECT_TRUE(fs::is_empty(s.dir));
  v.save((s.dir / "a.xml").string());
  EXPECT_EQ(contentOf(s.dir / "a.xml"), resultText);
  // The count stays at one, so the successful save adds no warning.
  EXPECT_EQ(v.services.warnings.size(), 1u);
}

TEST(ResultViewer, FailingAppendWarnsOverTheViewerWhichStaysOpen) {
  Scratch s;
  Viewer v;
  const ResultViewer::Controls before = v.viewer.controls();
  // Giving the folder's own path makes the append fail. The expected message names that path and
  // the reason.
  v.save(s.dir.string());  // a folder cannot be appended to
  ASSERT_EQ(v.services.warnings.size(), 1u);
  EXPECT_EQ(v.services.warnings[0].parent, self);
  EXPECT_EQ(v.services.warnings[0].message, "cannot append to '" + s.dir.string() + "': Is a directory");
  EXPECT_FALSE(v.viewer.ended());
  // Comparing with the earlier snapshot shows that the failure changed none of the controls.
  EXPECT_EQ(v.viewer.controls(), before);
  v.save((s.dir / "a.xml").string());
  EXPECT_EQ(contentOf(s.dir / "a.xml"), resultText);
}

// `onQuit` alone is enough to end the run.
TEST(ResultViewer, QuitEndsTheRun) {
  Viewer v;
  v.viewer.onQuit();
  EXPECT_TRUE(v.viewer.ended());
}

}  // namespace
}  // namespace vorn::gui
