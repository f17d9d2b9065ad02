// The real services at their modal boundary: the "Attention" box and the
// file dialogs, answered through wx's dialog testing hook.
#include "gui/wx/WxServices.hpp"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include <functional>
#include <string>

#include "gui/wx/WxTestSupport.hpp"

namespace vorn::gui::wx {
namespace {

// What a dialog looked like when it was shown, and the answer to give.
template <class Dialog>
class Expect : public wxExpectModalBase<Dialog, Expect<Dialog>> {
 public:
  // Wraps a lambda as the answer for wxTEST_DIALOG: the hook hands the shown dialog to OnInvoked
  // instead of running it modally, and the lambda's return value becomes the dialog's result code.
  Expect(std::function<int(Dialog*)> answer) : answer_(std::move(answer)) {}

 protected:
  int OnInvoked(Dialog* dialog) const override { return answer_(dialog); }

 private:
  std::function<int(Dialog*)> answer_;
};

// Each field is filled by recordFileDialog, with directory and filename read before any path is
// set, so they show how the dialog started.
struct FileDialogSeen {
  wxWindow* parent = nullptr;
  long style = 0;
  std::string title, directory, filename, wildcard;
};

// Returns an answer that records the dialog into seen and then returns id. seen is captured by
// reference, so it must outlive the wxTEST_DIALOG call, while path and id are copied. Only with
// wxID_OK is the path set and waited for, so the service reads that path back; with wxID_CANCEL
// the path is ignored, which is why the cancel test passes an empty one.
std::function<int(wxFileDialog*)> recordFileDialog(FileDialogSeen& seen, const std::string& path, int id) {
  return [&seen, path, id](wxFileDialog* d) {
    seen.parent = d->GetParent();
    seen.style = d->GetWindowStyleFlag();
    seen.title = fromWx(d->GetMessage());
    seen.directory = fromWx(d->GetDirectory());
    seen.filename = fromWx(d->GetFilename());
    seen.wildcard = fromWx(d->GetWildcard());
    if (id == wxID_OK) {
      // The GTK chooser takes a path set from code once it has run its own
      // events.
      d->SetPath(toWx(path));
      testing::waitUntil([&] { return fromWx(d->GetPath()) == path; }, "the file dialog to take the path");
    }
    return id;
  };
}

class WxServicesTest : public ::testing::Test {
 protected:
  // Shown: wx gives a modal dialog no parent that is not on the screen.
  WxServicesTest() { frame->Show(); }
  // Destroy rather than delete lets wx delete this top-level window once its pending events are
  // handled.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner");
  WxServices services;
  ~WxServicesTest() override { frame->Destroy(); }
};

TEST_F(WxServicesTest, WarningIsAnAttentionBoxOverItsWindow) {
  std::string caption, message;
  long style = 0;
  wxWindow* parent = nullptr;
  // wxTEST_DIALOG runs the call and expects a wxMessageDialog to be shown during it; the lambda
  // copies what the box showed into locals that are checked after the macro.
  wxTEST_DIALOG(services.warn(handleOf(frame), "You have forgotten to specify the pattern"),
                Expect<wxMessageDialog>([&](wxMessageDialog* d) {
                  caption = fromWx(d->GetCaption());
                  message = fromWx(d->GetMessage());
                  style = d->GetMessageDialogStyle();
                  parent = d->GetParent();
                  return wxID_OK;
                }));
  EXPECT_EQ(caption, "Attention");
  EXPECT_EQ(message, "You have forgotten to specify the pattern");
  // Only the button and icon bits are compared, so other style flags the box may carry don't fail
  // the check: an OK-only box with an exclamation icon.
  EXPECT_EQ(style & (wxOK | wxCANCEL | wxYES_NO | wxICON_MASK), wxOK | wxICON_EXCLAMATION);
  EXPECT_EQ(parent, frame);
}

TEST_F(WxServicesTest, OpenDialogAcceptsOnlyAnExistingFile) {
  const std::string path = std::string(VORN_SOURCE_DIR) + "/examples/auction.xml";
  FileDialogSeen seen;
  std::optional<std::string> chosen;
  wxTEST_DIALOG(chosen = services.openFile(handleOf(frame), "Load Xml", "XML Files|*.xml"),
                Expect<wxFileDialog>(recordFileDialog(seen, path, wxID_OK)));
  EXPECT_EQ(chosen, path);
  EXPECT_EQ(seen.parent, frame);
  EXPECT_EQ(seen.title, "Load Xml");
  EXPECT_EQ(seen.wildcard, "XML Files|*.xml");
  EXPECT_EQ(seen.filename, "");
  EXPECT_TRUE(seen.style & wxFD_OPEN);
  EXPECT_TRUE(seen.style & wxFD_FILE_MUST_EXIST);
  // An open dialog must set none of the save, overwrite-prompt, directory-change or
  // multiple-selection flags.
  EXPECT_FALSE(seen.style & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR | wxFD_MULTIPLE));
}

TEST_F(WxServicesTest, SaveDialogStartsInTheHomeFolderWithoutOverwritePrompt) {
  const std::string home = fromWx(wxGetHomeDir());
  const std::string path = home + "/new-queries.vorn";
  FileDialogSeen seen;
  std::optional<std::string> chosen;
  wxTEST_DIALOG(chosen = services.saveFile(handleOf(frame), "Save Query", "Vorn Files|*.vorn"),
                Expect<wxFileDialog>(recordFileDialog(seen, path, wxID_OK)));
  EXPECT_EQ(chosen, path);
  EXPECT_EQ(seen.parent, frame);
  EXPECT_EQ(seen.title, "Save Query");
  EXPECT_EQ(seen.wildcard, "Vorn Files|*.vorn");
  // The directory is read before SetPath, so this checks where the dialog starts, not the folder
  // of the answered path.
  EXPECT_EQ(seen.directory, home);
  EXPECT_EQ(seen.filename, "");
  EXPECT_TRUE(seen.style & wxFD_SAVE);
  EXPECT_FALSE(seen.style & (wxFD_OPEN | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR | wxFD_FILE_MUST_EXIST));
}

TEST_F(WxServicesTest, CancelledFileDialogsGiveNothing) {
  FileDialogSeen seen;
  // Both start non-empty, so the nullopt checks show that the call assigned its result instead of
  // leaving the variable as it was.
  std::optional<std::string> opened = "unchanged", saved = "unchanged";
  wxTEST_DIALOG(opened = services.openFile(handleOf(frame), "Load Query", "Vorn Files|*.vorn"),
                Expect<wxFileDialog>(recordFileDialog(seen, "", wxID_CANCEL)));
  EXPECT_EQ(opened, std::nullopt);
  wxTEST_DIALOG(saved = services.saveFile(handleOf(frame), "Save XML", "XML File|*.xml"),
                Expect<wxFileDialog>(recordFileDialog(seen, "", wxID_CANCEL)));
  EXPECT_EQ(saved, std::nullopt);
}

}  // namespace
}  // namespace vorn::gui::wx
