/*
 * Tests for `TextVarDialog`. The kind string given to the constructor appears only in the title
 * and the label. `onEntryChanged` records the typed text, and `onOk` ends the dialog with that
 * text unless it is empty, in which case there is no result. `onCancel`, or never ending the
 * dialog, also gives no result.
 */
#include "gui/TextVarDialog.hpp"

#include <gtest/gtest.h>

namespace vorn::gui {
namespace {

// The buttons, their labels and the empty entry are the same for every kind.
TEST(TextVarDialog, KindNamesTitleAndLabelOnly) {
  const TextVarDialog var("Var");
  EXPECT_EQ(var.title(), "Add Var");
  EXPECT_EQ(var.label.label, "Enter Var");
  const TextVarDialog text("Text");
  EXPECT_EQ(text.title(), "Add Text");
  EXPECT_EQ(text.label.label, "Enter Text");
  EXPECT_EQ(text.okButton.label, "OK");
  EXPECT_EQ(text.cancelButton.label, "Cancel");
  EXPECT_EQ(text.entry.text, "");
  EXPECT_TRUE(text.okButton.enabled && text.cancelButton.enabled);
}

TEST(TextVarDialog, OkGivesTheEntryAsTyped) {
  struct Case {
    std::string typed;
    std::optional<std::string> result;
  };
  // Blanks and quotes come back exactly as typed, without trimming. Only an empty entry gives
  // `std::nullopt`.
  const Case cases[] = {{"abc", "abc"}, {"  ", "  "}, {"", std::nullopt}, {" a'b ", " a'b "}};
  for (const auto& c : cases) {
    TextVarDialog d("Text");
    d.onEntryChanged(c.typed);
    // Typing alone does not end the dialog; only a button handler does.
    EXPECT_FALSE(d.ended());
    d.onOk();
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), c.result) << '"' << c.typed << '"';
  }
}

TEST(TextVarDialog, CancelAndCloseGiveNothingWhateverWasTyped) {
  TextVarDialog cancelled("Var");
  cancelled.onEntryChanged("X");
  cancelled.onCancel();
  EXPECT_TRUE(cancelled.ended());
  EXPECT_EQ(cancelled.result(), std::nullopt);
  // Closed by its close box: no handler ran, the result slot is empty.
  TextVarDialog closed("Var");
  closed.onEntryChanged("X");
  EXPECT_FALSE(closed.ended());
  EXPECT_EQ(closed.result(), std::nullopt);
}

TEST(TextVarDialog, TypingDoesNotRewriteTheEntry) {
  TextVarDialog d("Text");
  // The revision is the same before and after, while `text` holds what was typed. The handler
  // stores the text without setting the entry again.
  const unsigned revision = d.entry.textRevision;
  d.onEntryChanged("ab");
  EXPECT_EQ(d.entry.textRevision, revision);
  EXPECT_EQ(d.entry.text, "ab");
}

}  // namespace
}  // namespace vorn::gui
