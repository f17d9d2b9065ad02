/*
 * Tests the nesting dialog presenter, which lists the queries of a chosen file and returns the one
 * picked. A Picker drives it by queuing an answer for a faked open dialog and calling onLoadQuery.
 * The dialog then asks that dialog with its own handle and reads the path through a fake that
 * records each read. A read that throws FatalError turns into a warning over the dialog's own
 * window. Each line of the file becomes a "Query: " row, and selecting a row enables OK. OK ends
 * the dialog with the row minus its first seven characters, while Cancel ends it with no result.
 */
#include "gui/NestingDialog.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/FakeServices.hpp"
#include "gui/ScriptedAnswers.hpp"
#include "platform/FatalError.hpp"

namespace vorn::gui {
namespace {

using testing::FakeServices;
using testing::Warning;
using Items = std::vector<std::string>;

// The address of selfTag serves as the dialog's own window handle. The open dialog fake checks it
// as the parent, and warnings must carry it.
const int selfTag = 0;
const WindowHandle self = &selfTag;

// Files by path; the open dialog answers the queued paths in turn.
struct Picker {
  // Declared before the dialog, so services is built first and the dialog is constructed with it;
  // the constructor body then installs the fakes before any test calls load.
  FakeServices services;
  std::map<std::string, std::string> files;
  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> opened;
  NestingDialog dialog{services, self};

  Picker() {
    // Checks that the dialog asks over its own window with this title and wildcard, then hands
    // back the next queued path, or nullopt for a cancelled dialog.
    services.onOpenFile = [this](WindowHandle parent, const std::string& title, const std::string& wildcard) {
      EXPECT_EQ(parent, self);
      EXPECT_EQ(title, "Query File");
      EXPECT_EQ(wildcard, "Query file (*.vorn)|*.vorn");
      return testing::nextAnswer(answers, "the open dialog");
    };
    // Records every path read so tests can count reads. A path missing from the map throws
    // FatalError with the message the warning test expects.
    services.onReadFile = [this](const std::string& path) {
      opened.push_back(path);
      auto it = files.find(path);
      if (it == files.end()) throw FatalError("cannot read '" + path + "': No such file or directory");
      return it->second;
    };
  }
  // Queues the open dialog's answer, then presses "Load Query"; nullopt stands for the user
  // cancelling the open dialog.
  void load(std::optional<std::string> path) {
    answers.push_back(std::move(path));
    dialog.onLoadQuery();
  }
  const ControlState& list() const { return dialog.controls().pickerList; }
};

// A fresh dialog has an empty list, no selection, OK disabled and not ended.
TEST(NestingDialog, StartsEmptyWithOkDisabled) {
  Picker p;
  const auto& c = p.dialog.controls();
  EXPECT_EQ(c.loadQuery.label, "Load Query");
  EXPECT_EQ(c.ok.label, "OK");
  EXPECT_EQ(c.cancel.label, "Cancel");
  EXPECT_TRUE(c.pickerList.items.empty());
  EXPECT_EQ(c.pickerList.selection, -1);
  EXPECT_FALSE(c.ok.enabled);
  EXPECT_TRUE(c.loadQuery.enabled);
  EXPECT_TRUE(c.cancel.enabled);
  EXPECT_FALSE(p.dialog.ended());
}

// "\nA\nB" splits into three lines, the first empty, giving rows "Query: ", "Query: A" and "Query:
// B". Loading selects nothing and leaves OK off. Selecting row 2 enables OK, and OK returns "B",
// row 2 with its "Query: " prefix dropped.
TEST(NestingDialog, LoadListsTheFileAndSelectionEnablesOk) {
  Picker p;
  p.files["C:\\q\\a.vorn"] = "\nA\nB";
  p.load("C:\\q\\a.vorn");
  EXPECT_EQ(p.opened, Items{"C:\\q\\a.vorn"});  // the path as chosen, backslashes single
  EXPECT_EQ(p.list().items, (Items{"Query: ", "Query: A", "Query: B"}));
  EXPECT_EQ(p.list().selection, -1);
  EXPECT_FALSE(p.dialog.controls().ok.enabled);
  p.dialog.onSelect(2);
  EXPECT_EQ(p.list().selection, 2);
  EXPECT_TRUE(p.dialog.controls().ok.enabled);
  p.dialog.onOk();
  EXPECT_TRUE(p.dialog.ended());
  EXPECT_EQ(p.dialog.result(), "B");
  EXPECT_TRUE(p.services.warnings.empty());
}

// A reload replaces the rows and clears the selection but leaves OK enabled. OK with no row
// selected neither ends the dialog nor sets a result, and the next selection makes it work again.
TEST(NestingDialog, ReloadReplacesItemsClearsSelectionAndKeepsOkEnabled) {
  Picker p;
  p.files["a.vorn"] = "\nA\nB";
  p.files["b.vorn"] = "C";
  p.load("a.vorn");
  p.dialog.onSelect(1);
  p.load("b.vorn");
  EXPECT_EQ(p.list().items, Items{"Query: C"});
  EXPECT_EQ(p.list().selection, -1);
  EXPECT_TRUE(p.dialog.controls().ok.enabled);
  // "OK" with nothing selected does nothing.
  p.dialog.onOk();
  EXPECT_FALSE(p.dialog.ended());
  EXPECT_FALSE(p.dialog.result());
  p.dialog.onSelect(0);
  p.dialog.onOk();
  EXPECT_EQ(p.dialog.result(), "C");
}

// The selection is cleared even when the reloaded rows are identical.
TEST(NestingDialog, ReloadOfTheSameFileStillClearsTheSelection) {
  Picker p;
  p.files["a.vorn"] = "A\nB";
  p.load("a.vorn");
  p.dialog.onSelect(1);
  p.load("a.vorn");
  EXPECT_EQ(p.list().items, (Items{"Query: A", "Query: B"}));
  EXPECT_EQ(p.list().selection, -1);
}

// With the open dialog cancelled, the controls compare equal to the saved copy and no second read
// happens (opened stays at one path).
TEST(NestingDialog, CancelledOpenDialogChangesNothing) {
  Picker p;
  p.files["a.vorn"] = "A\nB";
  p.load("a.vorn");
  p.dialog.onSelect(1);
  const NestingDialog::Controls before = p.dialog.controls();
  p.load(std::nullopt);
  EXPECT_EQ(p.dialog.controls(), before);
  EXPECT_EQ(p.opened.size(), 1u);
  EXPECT_TRUE(p.services.warnings.empty());
}

// The FatalError message becomes the warning text, shown over the dialog's handle. The earlier
// rows and selection survive, so OK still returns "A" from row 0.
TEST(NestingDialog, UnreadableFileWarnsOverThePickerAndKeepsItsState) {
  Picker p;
  p.files["a.vorn"] = "A\nB";
  p.load("a.vorn");
  p.dialog.onSelect(0);
  const NestingDialog::Controls before = p.dialog.controls();
  p.load("gone.vorn");
  EXPECT_EQ(p.services.warnings,
            (std::vector<Warning>{{self, "cannot read 'gone.vorn': No such file or directory"}}));
  EXPECT_EQ(p.dialog.controls(), before);
  EXPECT_FALSE(p.dialog.ended());
  p.dialog.onOk();
  EXPECT_EQ(p.dialog.result(), "A");
}

// One file content, the row to select and the query OK must return.
struct PickCase {
  std::string file;
  int index;
  std::string query;
};

class Pick : public ::testing::TestWithParam<PickCase> {};

// The returned query is the selected row with its first seven characters removed, "Query: " being
// seven characters long.
TEST_P(Pick, OkGivesTheItemWithoutItsFirstSevenCharacters) {
  Picker p;
  p.files["f.vorn"] = GetParam().file;
  p.load("f.vorn");
  p.dialog.onSelect(GetParam().index);
  p.dialog.onOk();
  ASSERT_TRUE(p.dialog.result());
  EXPECT_EQ(*p.dialog.result(), GetParam().query);
}

// "\nA" row 0 is "Query: ", leaving "". Per the inline notes, a trailing empty line and an empty
// file give an "Empty File" row, and dropping its first seven characters leaves "ile". The last
// case shows inner and outer spaces are kept.
INSTANTIATE_TEST_SUITE_P(NestingDialog, Pick,
                         ::testing::Values(PickCase{"\nA", 0, ""},            // first item of a saved file
                                           PickCase{"A\n", 1, "ile"},         // "Empty File"
                                           PickCase{"", 0, "ile"},            // an empty file
                                           PickCase{"  A b  \nB", 0, "  A b  "}));

// With one row, -1 and 1 (one past the end) are both ignored: no selection is made and OK stays
// off.
TEST(NestingDialog, SelectionOfNoItemOrOutsideTheListDoesNothing) {
  Picker p;
  p.files["a.vorn"] = "A";
  p.load("a.vorn");
  p.dialog.onSelect(-1);
  p.dialog.onSelect(1);
  EXPECT_FALSE(p.dialog.controls().ok.enabled);
  EXPECT_EQ(p.list().selection, -1);
}

// Cancel ends the dialog without a result even though a row was selected.
TEST(NestingDialog, CancelGivesNothingAlsoAfterASelection) {
  Picker p;
  p.files["a.vorn"] = "A";
  p.load("a.vorn");
  p.dialog.onSelect(0);
  p.dialog.onCancel();
  EXPECT_TRUE(p.dialog.ended());
  EXPECT_FALSE(p.dialog.result());
}

}  // namespace
}  // namespace vorn::gui
