/*
 * Drives BooleanNodeDialog through its event handlers (tag and operator selection, the insert
 * buttons, OK and Cancel) and checks the state it keeps: the controls' items, selections and
 * enabled flags, and the sons, inserted tags and variables, and the result. The fixture supplies
 * the services and entry dialogs: `entries.answers` scripts what each text or variable prompt
 * returns and `entries.asked` records each prompt, `services.warnings` records warnings, and
 * `nested.scripts` drives in order each nested dialog an operator opens while `nested.runs`
 * records how it was opened. The flag given at opening decides whether "Var >>" is on; a dialog
 * that owns a variable, or whose nested dialog returned one, opens further nested dialogs with
 * flag 0.
 */
#include "gui/BooleanNodeDialog.hpp"

#include <gtest/gtest.h>

#include "gui/NodeDialogTesting.hpp"

namespace vorn::gui {
namespace {

// The node dialogs' test support (vorn::gui::testing, not GoogleTest's).
using namespace testing;
using Strings = std::vector<std::string>;

// The tag list holds "item" twice, so duplicates must be shown as given; `open` defaults to flag
// 1.
struct Fixture : testing::NodeDialogFixture {
  Strings tags{"item", "name", "price", "item"};
  BooleanNodeDialog open(int flag = 1) { return BooleanNodeDialog(services, self, tags, declared, flag); }
};

// Collects the nine enabled flags in a fixed order so one comparison checks all of them; the
// defaulted == compares member by member.
struct Enabled {
  bool tagList, booleanOpList, renamingRadio, insertTag, insertText, insertVar, insertedList, ok, cancel;
  friend bool operator==(const Enabled&, const Enabled&) = default;
};
Enabled enabled(const BooleanNodeDialog& d) {
  const auto& c = d.controls;
  return {c.tagList.enabled,         c.booleanOpList.enabled,  c.renamingRadio.enabled,
          c.insertTagButton.enabled, c.insertTextButton.enabled, c.insertVarButton.enabled,
          c.insertedList.enabled,    c.okButton.enabled,       c.cancelButton.enabled};
}

using BooleanNodeDialogTest = Fixture;

TEST_F(BooleanNodeDialogTest, OpensWithItsTitleListsAndFirstEnabledSet) {
  const BooleanNodeDialog d = open(1);
  EXPECT_EQ(BooleanNodeDialog::title(), "Node insertion: And/Or/Xor");
  EXPECT_EQ(d.controls.tagList.items, tags);
  EXPECT_EQ(d.controls.booleanOpList.items, (Strings{"and", "or", "xor"}));
  EXPECT_EQ(enabled(d), (Enabled{true, true, false, false, true, true, true, false, true}));
  EXPECT_EQ(d.controls.tagList.selection, -1);
  EXPECT_EQ(d.controls.booleanOpList.selection, -1);
  EXPECT_EQ(d.controls.renamingRadio.selection, 0);
  EXPECT_TRUE(d.controls.insertedList.items.empty());
  EXPECT_TRUE(d.sons.empty() && d.insertedTags.empty() && d.insertedVars.empty());
  EXPECT_FALSE(d.ended());
  EXPECT_EQ(enabled(open(0)), (Enabled{true, true, false, false, true, false, true, false, true}));
}

TEST_F(BooleanNodeDialogTest, TagSelectionEnablesRadioAndInsertOnlyForARealRow) {
  BooleanNodeDialog d = open();
  // -1 and 4 lie outside the four rows, indices 0 to 3.
  for (int bad : {-1, 4}) {
    d.onTagSelected(bad);
    EXPECT_FALSE(d.controls.renamingRadio.enabled);
    EXPECT_FALSE(d.controls.insertTagButton.enabled);
  }
  // Texts, variables and boolean nodes do not enable them either.
  insertText(d, "t");
  EXPECT_FALSE(d.controls.insertTagButton.enabled);
  d.onTagSelected(1);
  EXPECT_TRUE(d.controls.renamingRadio.enabled);
  EXPECT_TRUE(d.controls.insertTagButton.enabled);
  d.onTagSelected(1);
  d.onTagSelected(0);
  // Selecting a tag only enables controls: nothing is inserted, and OK is on because of the text
  // son.
  EXPECT_EQ(enabled(d), (Enabled{true, true, true, true, true, true, true, true, true}));
  EXPECT_EQ(d.insertedTags, Strings{});
}

TEST_F(BooleanNodeDialogTest, InsertTagWithAndWithoutRenaming) {
  BooleanNodeDialog d = open();
  insertTag(d, "item");
  EXPECT_EQ(d.controls.insertedList.items, Strings{"item()"});
  EXPECT_EQ(d.insertedTags, Strings{"item"});
  EXPECT_EQ(dump(d.sons), Strings{"item"});
  EXPECT_TRUE(d.controls.okButton.enabled);
  // With renaming choice 1 the tag is listed as "$item()" and its son is marked type=N.
  insertTag(d, "item", 1);
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"item()", "$item()"}));
  EXPECT_EQ(d.insertedTags, (Strings{"item", "item"}));
  EXPECT_EQ(dump(d.sons), (Strings{"item", "item[type=N]"}));
  // Pressed again without a new selection: the same tag and mode again.
  d.onInsertTag();
  EXPECT_EQ(dump(d.sons), (Strings{"item", "item[type=N]", "item[type=N]"}));
  EXPECT_TRUE(d.insertedVars.empty());
  EXPECT_TRUE(d.controls.insertVarButton.enabled);
  EXPECT_TRUE(d.controls.insertTextButton.enabled);
}

TEST_F(BooleanNodeDialogTest, TagsAndTextsKeepClickOrder) {
  BooleanNodeDialog d = open();
  insertTag(d, "item");
  insertTag(d, "name");
  insertText(d, "it's");
  insertTag(d, "price");
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"item()", "name()", "'it's'", "price()"}));
  EXPECT_EQ(dump(d.sons), (Strings{"item", "name", "'it's'", "price"}));
  EXPECT_EQ(d.insertedTags, (Strings{"item", "name", "price"}));
}

TEST_F(BooleanNodeDialogTest, TextSons) {
  BooleanNodeDialog d = open();
  // A prompt that returns nothing adds no son and changes no control.
  entries.answers = {std::nullopt};
  d.onInsertText();
  EXPECT_TRUE(d.sons.empty());
  EXPECT_TRUE(d.controls.insertedList.items.empty());
  EXPECT_FALSE(d.controls.okButton.enabled);
  insertText(d, " ");
  insertText(d, "abc");
  insertText(d, "abc");
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"' '", "'abc'", "'abc'"}));
  EXPECT_EQ(dump(d.sons), (Strings{"' '", "'abc'", "'abc'"}));
  EXPECT_TRUE(d.controls.okButton.enabled);
  EXPECT_TRUE(d.controls.insertTextButton.enabled);
  EXPECT_TRUE(d.insertedTags.empty() && d.insertedVars.empty());
  // Every prompt had this dialog as parent and "Text" as its label.
  for (const auto& a : entries.asked) EXPECT_EQ(a, (ScriptedEntries::Ask{self, "Text"}));
  EXPECT_TRUE(services.warnings.empty());
}

TEST_F(BooleanNodeDialogTest, VariableRefusedLeavesEverythingAsItWas) {
  // A fresh dialog per name, so one refusal cannot affect the next; each name gets one
  // invalidVariable warning and no change.
  for (const std::string name : {"XY", "x", "X", "7", "\xC3\x89", "P", "N"}) {
    BooleanNodeDialog d = open();
    services.warnings.clear();
    insertVar(d, name);
    EXPECT_EQ(services.warnings, (std::vector<Warning>{{self, invalidVariable}})) << name;
    EXPECT_TRUE(d.controls.insertedList.items.empty());
    EXPECT_TRUE(d.insertedVars.empty());
    EXPECT_FALSE(d.controls.okButton.enabled);
    EXPECT_TRUE(d.controls.insertVarButton.enabled);
  }
}

TEST_F(BooleanNodeDialogTest, VariableAcceptedOnceThenVarIsOff) {
  BooleanNodeDialog d = open();
  // The first prompt is dismissed, which warns nothing and leaves "Var >>" on; the accepted
  // variable "Z" is not a son.
  entries.answers = {std::nullopt};
  d.onInsertVar();
  EXPECT_TRUE(services.warnings.empty());
  EXPECT_TRUE(d.controls.insertVarButton.enabled);
  insertVar(d, "Z");
  EXPECT_EQ(entries.asked.back(), (ScriptedEntries::Ask{self, "Var"}));
  EXPECT_EQ(d.controls.insertedList.items, Strings{"Z"});
  EXPECT_EQ(d.insertedVars, Strings{"Z"});
  EXPECT_TRUE(d.controls.okButton.enabled);
  EXPECT_FALSE(d.controls.insertVarButton.enabled);
  EXPECT_TRUE(d.sons.empty());
  const std::size_t asked = entries.asked.size();
  // The button is off, so the handler must not prompt again.
  d.onInsertVar();  // a disabled button sends nothing
  EXPECT_EQ(entries.asked.size(), asked);
}

// A single son or a single variable is refused with onlyOneSon: "a" alone warns, "a" with "b" ends
// the dialog; "Z" alone warns, "Z" with the tag name ends it.
TEST_F(BooleanNodeDialogTest, OkRefusesExactlyOneSonOrVariable) {
  {
    BooleanNodeDialog d = open();
    insertText(d, "a");
    d.onOk();
    EXPECT_EQ(services.warnings, (std::vector<Warning>{{self, onlyOneSon}}));
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(d.controls.insertedList.items, Strings{"'a'"});
    insertText(d, "b");
    d.onOk();
    ASSERT_TRUE(d.ended());
    ASSERT_TRUE(d.result());
    EXPECT_EQ(dump(d.result()->sons), (Strings{"'a'", "'b'"}));
  }
  {
    services.warnings.clear();
    BooleanNodeDialog d = open();
    insertVar(d, "Z");
    d.onOk();
    EXPECT_EQ(services.warnings, (std::vector<Warning>{{self, onlyOneSon}}));
    EXPECT_FALSE(d.ended());
    insertTag(d, "name");
    d.onOk();
    ASSERT_TRUE(d.result());
    EXPECT_EQ(dump(d.result()->sons), Strings{"name"});
    EXPECT_EQ(d.result()->tagsIns, Strings{"name"});
    EXPECT_EQ(d.result()->varsIns, Strings{"Z"});
  }
  {
    services.warnings.clear();
    BooleanNodeDialog d = open();
    insertTag(d, "name");
    d.onOk();
    EXPECT_EQ(services.warnings.size(), 1u);
    EXPECT_FALSE(d.ended());
  }
}

// The second dialog gets neither OK nor Cancel, as if closed by its close box: it has not ended
// and has no result.
TEST_F(BooleanNodeDialogTest, CancelAndCloseGiveNothing) {
  BooleanNodeDialog cancelled = open();
  insertText(cancelled, "a");
  insertText(cancelled, "b");
  cancelled.onCancel();
  EXPECT_TRUE(cancelled.ended());
  EXPECT_EQ(cancelled.result(), std::nullopt);
  BooleanNodeDialog closed = open();
  insertText(closed, "a");
  insertText(closed, "b");
  EXPECT_FALSE(closed.ended());
  EXPECT_EQ(closed.result(), std::nullopt);
}

TEST_F(BooleanNodeDialogTest, OperatorAddsOneBooleanSonOverTheNestedSons) {
  // This script drives the one nested dialog that choosing an operator opens.
  nested.scripts = {[&](BooleanNodeDialog& n) {
    insertTag(n, "item");
    insertText(n, "x");
    n.onOk();
  }};
  BooleanNodeDialog d = open();
  // Index 1 is "or"; the nested dialog gets this dialog as parent and the same flag, tags and
  // declared variables.
  d.onOperatorSelected(1);
  ASSERT_EQ(nested.runs.size(), 1u);
  EXPECT_EQ(nested.runs[0].parent, self);
  EXPECT_EQ(nested.runs[0].flag, 1);
  EXPECT_EQ(nested.runs[0].tags, tags);
  EXPECT_EQ(nested.runs[0].declaredVars, declared);
  // The nested dialog's sons become one boolean son, listed as "or ...", and its tags join
  // insertedTags; the operator selection returns to -1.
  EXPECT_EQ(dump(d.sons), Strings{"or(item,'x')"});
  EXPECT_EQ(d.controls.insertedList.items, Strings{"or ..."});
  EXPECT_EQ(d.insertedTags, Strings{"item"});
  EXPECT_EQ(d.controls.booleanOpList.selection, -1);
  // Only a tag, text or variable son enables "OK".
  EXPECT_FALSE(d.controls.okButton.enabled);
  EXPECT_TRUE(d.controls.insertVarButton.enabled);
}

TEST_F(BooleanNodeDialogTest, CancelledOperatorChangesNothing) {
  // One nested run is cancelled and one is left without OK; both must leave this dialog as it was.
  nested.scripts = {[](BooleanNodeDialog& n) { n.onCancel(); },
                    [&](BooleanNodeDialog& n) { insertText(n, "a"); /* then the close box */ }};
  BooleanNodeDialog d = open();
  insertText(d, "t");
  for (int i = 0; i < 2; ++i) {
    d.onOperatorSelected(0);
    EXPECT_EQ(dump(d.sons), Strings{"'t'"});
    EXPECT_EQ(d.controls.insertedList.items, Strings{"'t'"});
    EXPECT_TRUE(d.insertedTags.empty() && d.insertedVars.empty());
    EXPECT_TRUE(d.controls.insertVarButton.enabled);
    EXPECT_TRUE(d.controls.okButton.enabled);
    // Cleared so that "and" can be chosen again.
    EXPECT_EQ(d.controls.booleanOpList.selection, -1);
  }
  EXPECT_EQ(nested.runs.size(), 2u);
  // Out-of-range operator indices open no nested dialog.
  d.onOperatorSelected(-1);
  d.onOperatorSelected(3);
  EXPECT_EQ(nested.runs.size(), 2u);
}

TEST_F(BooleanNodeDialogTest, NestedTagsComeAsOneBlockAndVariablesInFront) {
  nested.scripts = {[&](BooleanNodeDialog& n) {
    insertTag(n, "name");
    insertTag(n, "price");
    n.onOk();
  }};
  BooleanNodeDialog d = open();
  insertTag(d, "item");
  d.onOperatorSelected(2);
  insertTag(d, "item", 1);
  EXPECT_EQ(d.insertedTags, (Strings{"item", "name", "price", "item"}));
  // The nested tags sit in insertedTags at the place where the operator was chosen, between the
  // two "item" tags.
  EXPECT_EQ(dump(d.sons), (Strings{"item", "xor(name,price)", "item[type=N]"}));
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"item()", "xor ...", "$item()"}));
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_EQ(dump(d.result()->sons), (Strings{"item", "xor(name,price)", "item[type=N]"}));
}

// A boolean son alone does not enable OK, but once a text son has, it counts toward the two sons
// OK needs: "and('a','b')" with "c" gives no warning.
TEST_F(BooleanNodeDialogTest, BooleanSonCountsOnceOkIsEnabled) {
  auto twoTexts = [&](BooleanNodeDialog& n) {
    insertText(n, "a");
    insertText(n, "b");
    n.onOk();
  };
  nested.scripts = {twoTexts};
  BooleanNodeDialog d = open();
  d.onOperatorSelected(0);
  insertText(d, "c");
  d.onOk();
  EXPECT_TRUE(services.warnings.empty());
  ASSERT_TRUE(d.result());
  EXPECT_EQ(dump(d.result()->sons), (Strings{"and('a','b')", "'c'"}));
}

TEST_F(BooleanNodeDialogTest, NestedVariableGoesInFrontAndSwitchesVarOff) {
  nested.scripts = {[&](BooleanNodeDialog& n) {
                      insertText(n, "a");
                      insertText(n, "b");
                      n.onOk();
                    },
                    [&](BooleanNodeDialog& n) {
                      EXPECT_TRUE(n.controls.insertVarButton.enabled);
                      insertText(n, "c");
                      insertVar(n, "Z");
                      n.onOk();
                    },
                    [&](BooleanNodeDialog& n) {
                      EXPECT_FALSE(n.controls.insertVarButton.enabled);
                      insertText(n, "d");
                      insertText(n, "e");
                      n.onOk();
                    }};
  // The first nested run returns no variable, the second returns Z, so the third is opened with
  // flag 0.
  BooleanNodeDialog d = open(1);
  d.onOperatorSelected(0);  // returns no variable: "Var >>" stays on
  EXPECT_TRUE(d.controls.insertVarButton.enabled);
  d.onOperatorSelected(1);  // returns Z
  EXPECT_FALSE(d.controls.insertVarButton.enabled);
  EXPECT_EQ(d.insertedVars, Strings{"Z"});
  d.onOperatorSelected(2);  // opened with 0 now
  EXPECT_EQ(nested.runs[0].flag, 1);
  EXPECT_EQ(nested.runs[1].flag, 1);
  EXPECT_EQ(nested.runs[2].flag, 0);
  EXPECT_EQ(dump(d.sons), (Strings{"and('a','b')", "or('c')", "xor('d','e')"}));
  // The variable is not attached to the boolean node.
  EXPECT_EQ(dump(d.sons[1]), "or('c')");
}

TEST_F(BooleanNodeDialogTest, OwnVariableGivesNestedDialogsFlagZero) {
  nested.scripts = {[&](BooleanNodeDialog& n) {
    EXPECT_FALSE(n.controls.insertVarButton.enabled);
    n.onCancel();
  }};
  // The dialog's own variable makes every nested dialog open with flag 0 and "Var >>" off.
  BooleanNodeDialog d = open(1);
  insertVar(d, "Z");
  d.onOperatorSelected(0);
  EXPECT_EQ(nested.runs.at(0).flag, 0);
}

TEST_F(BooleanNodeDialogTest, FlagZeroPassesZeroDownAndVarStaysOff) {
  nested.scripts = {[&](BooleanNodeDialog& n) {
    insertText(n, "a");
    insertText(n, "b");
    n.onOk();
  }};
  // Flag 0 is passed down unchanged and "Var >>" stays off.
  BooleanNodeDialog d = open(0);
  d.onOperatorSelected(0);
  EXPECT_EQ(nested.runs.at(0).flag, 0);
  EXPECT_FALSE(d.controls.insertVarButton.enabled);
  // With the button off no prompt is made, so the two prompts recorded are the nested dialog's
  // texts.
  d.onInsertVar();
  EXPECT_TRUE(entries.asked.size() == 2u);  // only the nested dialog's texts
}

TEST_F(BooleanNodeDialogTest, ThreeLevelsDeepWithFlagsAndOneVariableInAll) {
  // Level 0 (flag 1) opens "and"; level 1 opens "or" before it has a
  // variable, level 2 takes the variable; back in level 1 "Var >>" is off and
  // a further nested "xor" gets the flag 0.
  nested.scripts = {
      [&](BooleanNodeDialog& l1) {
        EXPECT_TRUE(l1.controls.insertVarButton.enabled);
        insertTag(l1, "item");
        l1.onOperatorSelected(1);
        EXPECT_FALSE(l1.controls.insertVarButton.enabled);
        l1.onOperatorSelected(2);
        l1.onOk();
      },
      [&](BooleanNodeDialog& l2) {
        EXPECT_TRUE(l2.controls.insertVarButton.enabled);
        insertTag(l2, "name", 1);
        insertVar(l2, "Z");
        l2.onOk();
      },
      [&](BooleanNodeDialog& l3) {
        EXPECT_FALSE(l3.controls.insertVarButton.enabled);
        insertText(l3, "p");
        insertTag(l3, "price");
        l3.onOk();
      },
  };
  BooleanNodeDialog d = open(1);
  insertTag(d, "item");
  d.onOperatorSelected(0);
  ASSERT_EQ(nested.runs.size(), 3u);
  EXPECT_EQ(nested.runs[0].parent, self);
  // Levels 2 and 3 are opened from level 1, so their parent is level 1's window.
  EXPECT_EQ(nested.runs[1].parent, nested.runs[0].self);
  EXPECT_EQ(nested.runs[2].parent, nested.runs[0].self);
  EXPECT_EQ(nested.runs[0].flag, 1);
  EXPECT_EQ(nested.runs[1].flag, 1);
  EXPECT_EQ(nested.runs[2].flag, 0);
  for (const auto& r : nested.runs) EXPECT_EQ(r.declaredVars, declared);
  // Level 3 gets flag 0 because level 2 already returned Z to level 1; the whole tree becomes one
  // son of the top dialog, and all its tags and its one variable reach the top.
  EXPECT_EQ(dump(d.sons), (Strings{"item", "and(item,or(name[type=N]),xor('p',price))"}));
  EXPECT_EQ(d.insertedTags, (Strings{"item", "item", "name", "price"}));
  EXPECT_EQ(d.insertedVars, Strings{"Z"});
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"item()", "and ..."}));
  EXPECT_FALSE(d.controls.insertVarButton.enabled);
  // Entry dialogs had the dialog that asked as parent.
  EXPECT_EQ(entries.asked.at(0), (ScriptedEntries::Ask{nested.runs[1].self, "Var"}));
  EXPECT_EQ(entries.asked.at(1), (ScriptedEntries::Ask{nested.runs[2].self, "Text"}));
}

TEST_F(BooleanNodeDialogTest, WarningsInANestedDialogHaveItAsParent) {
  // OK with a single son warns and keeps the dialog open, so the refused variable and the cancel
  // still apply to it.
  nested.scripts = {[&](BooleanNodeDialog& n) {
    insertText(n, "a");
    n.onOk();
    insertVar(n, "x");
    n.onCancel();
  }};
  BooleanNodeDialog d = open();
  d.onOperatorSelected(0);
  const WindowHandle inner = nested.runs.at(0).self;
  // Both warnings go to the nested window, not to the dialog that opened it.
  EXPECT_EQ(services.warnings, (std::vector<Warning>{{inner, onlyOneSon}, {inner, invalidVariable}}));
}

TEST_F(BooleanNodeDialogTest, EmptyVocabularyLeavesInsertOff) {
  tags.clear();
  BooleanNodeDialog d = open();
  EXPECT_TRUE(d.controls.tagList.items.empty());
  // With no tags, index 0 is no row, so "Insert tag" stays off and pressing it adds nothing.
  d.onTagSelected(0);
  EXPECT_FALSE(d.controls.insertTagButton.enabled);
  d.onInsertTag();
  EXPECT_TRUE(d.sons.empty());
}

}  // namespace
}  // namespace vorn::gui
