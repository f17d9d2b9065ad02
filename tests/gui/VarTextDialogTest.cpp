/*
 * Tests for `VarTextDialog`. The kind string is placed as it is into the title, the kind label and
 * the tag list tooltip, even when it is empty. The operator box starts at "And". `onInsert` ends
 * the dialog with a `KindEntry` holding the typed text, -1 for the tag row and the operator label,
 * or with nothing when the text is empty.
 */
#include "gui/VarTextDialog.hpp"

#include <gtest/gtest.h>

namespace vorn::gui {
namespace {

using Strings = std::vector<std::string>;

TEST(VarTextDialog, KindInTitleLabelAndTooltip) {
  const VarTextDialog d("Tag");
  EXPECT_EQ(d.title(), "Add New Tag");
  EXPECT_EQ(d.kindLabel.label, "Tag");
  EXPECT_EQ(d.tagList.tooltip, "Select the tag in which you want to insert the Tag");
  EXPECT_TRUE(d.tagList.items.empty());
  EXPECT_EQ(d.operatorBox.items, (Strings{"And", "Or", "Xor"}));
  EXPECT_EQ(d.operatorBox.tooltip, "...");
  EXPECT_EQ(d.operatorBox.selection, 0);
  EXPECT_EQ(d.insertButton.label, "Insert");
  EXPECT_EQ(d.cancelButton.label, "Cancel");
  // An empty kind is not filled in, so the title and the tooltip keep their trailing blank.
  const VarTextDialog empty("");
  EXPECT_EQ(empty.title(), "Add New ");
  EXPECT_EQ(empty.kindLabel.label, "");
  EXPECT_EQ(empty.tagList.tooltip, "Select the tag in which you want to insert the ");
}

TEST(VarTextDialog, InsertGivesTextTagRowAndOperatorLabel) {
  struct Case {
    std::string typed;
    // -1 leaves the initial selection, index 0, which is "And".
    int op;  // -1: untouched
    std::optional<KindEntry> result;
  };
  // Worked trace: "abc" with `op` 2 picks `operatorBox.items[2]`, so the operator label is "Xor".
  // The tag row is -1 in every case.
  const Case cases[] = {
      {"abc", -1, KindEntry{"abc", -1, "And"}},
      {"abc", 2, KindEntry{"abc", -1, "Xor"}},
      {"   ", 1, KindEntry{"   ", -1, "Or"}},
      {"", 2, std::nullopt},
      {"", -1, std::nullopt},
  };
  for (const auto& c : cases) {
    VarTextDialog d("Var");
    d.onEntryChanged(c.typed);
    // The operator is chosen only for cases with `op` 0 or above.
    if (c.op >= 0) d.onOperatorChosen(c.op);
    d.onInsert();
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), c.result) << '"' << c.typed << "\" " << c.op;
  }
}

TEST(VarTextDialog, CancelAndCloseGiveNothing) {
  VarTextDialog d("Var");
  d.onEntryChanged("abc");
  d.onOperatorChosen(1);
  // Before any handler runs, the result is empty even though text and an operator were set.
  EXPECT_EQ(d.result(), std::nullopt);  // closed by the close box
  // Cancelling after typing still gives no result.
  d.onCancel();
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(d.result(), std::nullopt);
}

}  // namespace
}  // namespace vorn::gui
