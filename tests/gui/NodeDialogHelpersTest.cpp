/*
 * Table tests for the free helpers the node dialogs share. They cover the check of a typed
 * variable name and the pattern line and node built for a tag in each search mode. They also cover
 * the variable flags taken from the insertion point, appending list items and disabling the Var
 * button by flag. The remaining tests check the text and boolean line formats, the nine insertion
 * controls' first state and reading the selected item of a list. Trees are compared through the
 * compact dump from the test support.
 */
#include "gui/NodeDialogHelpers.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/NodeDialogTesting.hpp"

namespace vorn::gui {
namespace {

using testing::dump;
using Strings = std::vector<std::string>;

// Accepts exactly one character from A to Z that is not yet declared and is neither P nor N. Lower
// case, digits, neighbours of the range such as "@" and "[", padding and two characters are
// refused. A two-byte UTF-8 letter counts as one character and is still refused.
TEST(ControlVars, AcceptsOneUndeclaredLetterAToZOtherThanTheFilterTypes) {
  struct Case {
    Strings declared;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {{}, "X", true},       {{}, "A", true},      {{}, "Z", true},      {{}, "x", false},
      {{}, "7", false},      {{}, " ", false},     {{}, "XY", false},    {{}, "", false},
      {{"X", "Y"}, "Y", false}, {{"X", "Y"}, "Z", true}, {{"X", "Y"}, "YZ", false},
      {{"X"}, "x", false},   // case-sensitive: refused as lower case, not as declared
      {{}, "\xC3\x89", false},    // É: one code point, not A to Z
      {{}, "\xC3\x89X", false},   // two code points
      {{}, "@", false},      {{}, "[", false},     {{}, " X", false},    {{}, "X ", false},
      {{}, "\xC3", false},   // a stray byte is one character, not a letter
      {{}, "P", false},      {{}, "N", false},     // read as the filter type in a pattern
      {{}, "O", true},       {{}, "Q", true},      {{}, "M", true},
  };
  for (const auto& c : cases) EXPECT_EQ(controlVars(c.declared, c.text), c.ok) << '"' << c.text << '"';
}

// "With renaming" puts "$" in front of the line and gives the node a type=N attribute. "Without
// renaming" gives the bare tag both as the line and as a leaf node.
TEST(ControlSon, BuildsLineAndNodeForEachSearchMode) {
  const InsertedNode renamed = controlSon("name", "With renaming");
  EXPECT_EQ(renamed.line, "$name()");
  EXPECT_EQ(dump(renamed.node), "name[type=N]");
  const InsertedNode plain = controlSon("name", "Without renaming");
  EXPECT_EQ(plain.line, "name()");
  EXPECT_EQ(dump(plain.node), "name");
  EXPECT_TRUE(plain.node.children().empty());
}

// The tag is not checked or escaped: a space stays, and "$x" with renaming gets a second "$" in
// its line.
TEST(ControlSon, UsesTheTagUnchanged) {
  EXPECT_EQ(controlSon("a b", "Without renaming").line, "a b()");
  EXPECT_EQ(dump(controlSon("a b", "Without renaming").node), "a b");
  EXPECT_EQ(controlSon("$x", "With renaming").line, "$$x()");
  EXPECT_EQ(dump(controlSon("$x", "With renaming").node), "$x[type=N]");
}

// The mode must match a radio item exactly; a different case or a trailing space throws
// std::invalid_argument.
TEST(ControlSon, RefusesALabelThatIsNotARadioItem) {
  EXPECT_THROW(controlSon("a", "with renaming"), std::invalid_argument);
  EXPECT_THROW(controlSon("a", "Without renaming "), std::invalid_argument);
}

// Returns 0 when a variable is already counted or the point is exactly "Root", else 1. For example
// (0, "root") and (0, "Root ") give 1, since the match is case-sensitive and untrimmed.
TEST(ControlNumVar, NoVariableAtRootOrAfterOne) {
  struct Case {
    std::size_t count;
    std::string point;
    int flag;
  };
  const Case cases[] = {{1, "a", 0}, {2, "Root", 0}, {0, "Root", 0}, {0, "a", 1}, {0, "root", 1}, {0, "ROOT", 1},
                        {0, "Root ", 1}};
  for (const auto& c : cases) EXPECT_EQ(controlNumVar(c.count, c.point), c.flag) << c.count << " " << c.point;
}

// Returns 1 only for the arguments (1, 0); every other pair tried here gives 0.
TEST(ControlNumVar2, OneOnlyForFlagOneAndNoVariable) {
  EXPECT_EQ(controlNumVar2(0, 0), 0);
  EXPECT_EQ(controlNumVar2(0, 1), 0);
  EXPECT_EQ(controlNumVar2(0, 2), 0);
  EXPECT_EQ(controlNumVar2(1, 0), 1);
  EXPECT_EQ(controlNumVar2(1, 1), 0);
  EXPECT_EQ(controlNumVar2(1, 2), 0);
}

// Appends the given items in order and keeps duplicates. An empty list adds nothing, and the
// selection stays at its -1 default.
TEST(AddItems, AppendsInOrderWithDuplicates) {
  ControlState list;
  addItems(list, {"b", "a", "b"});
  EXPECT_EQ(list.items, (Strings{"b", "a", "b"}));
  addItems(list, {"c"});
  EXPECT_EQ(list.items, (Strings{"b", "a", "b", "c"}));
  addItems(list, {});
  EXPECT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.selection, -1);
}

// Flag 1 leaves the button as it was, whether enabled or not; flag 0 always disables it.
TEST(VerifyButtonVar, FlagZeroDisablesFlagOneLeavesAlone) {
  for (bool before : {false, true}) {
    ControlState c;
    c.enabled = before;
    verifyButtonVar(c, 1);
    EXPECT_EQ(c.enabled, before);
    verifyButtonVar(c, 0);
    EXPECT_FALSE(c.enabled);
  }
}

// Text lines are wrapped in apostrophes with nothing escaped, so "it's" gives 'it's'. A boolean
// line is the operator followed by " ...", and a boolean node holds the given sons in order.
TEST(NodeDialogLines, TextBetweenApostrophesUnescapedAndBooleanWithDots) {
  EXPECT_EQ(textLine("abc"), "'abc'");
  EXPECT_EQ(textLine("it's"), "'it's'");
  EXPECT_EQ(textLine(" "), "' '");
  EXPECT_EQ(booleanLine("xor"), "xor ...");
  EXPECT_EQ(dump(booleanNode("or", {xml::elTree("a"), xml::txTree("x")})), "or(a,'x')");
}

// The tag list copies the given vocabulary with its duplicates. The renaming radio starts on its
// first item, while the three lists start with no selection.
TEST(InsertionControls, TextsItemsAndTooltipsOfTheNineControls) {
  const InsertionControls c({"b", "a", "b"});
  EXPECT_EQ(c.tagList.items, (Strings{"b", "a", "b"}));
  EXPECT_EQ(c.tagList.tooltip, "Select the tag(s) you want to insert");
  EXPECT_EQ(c.booleanOpList.items, (Strings{"and", "or", "xor"}));
  EXPECT_EQ(c.booleanOpList.tooltip, "Select if you want to insert a boolean operator");
  EXPECT_EQ(c.renamingRadio.items, (Strings{"Without renaming", "With renaming"}));
  EXPECT_EQ(c.renamingRadio.tooltip, "Select the search mode for the selected tag");
  EXPECT_EQ(c.renamingRadio.selection, 0);
  EXPECT_EQ(c.insertTagButton.label, ">>");
  EXPECT_EQ(c.insertTextButton.label, "Text >>");
  EXPECT_EQ(c.insertVarButton.label, "Var >>");
  EXPECT_EQ(c.insertedList.tooltip, "Displays the inserted nodes");
  EXPECT_TRUE(c.insertedList.items.empty());
  EXPECT_EQ(c.okButton.label, "OK");
  EXPECT_EQ(c.cancelButton.label, "Cancel");
  for (const ControlState* l : {&c.tagList, &c.booleanOpList, &c.insertedList}) EXPECT_EQ(l->selection, -1);
}

// Returns null for selection -1 and for an index past the end (2 with two items); otherwise it
// points at that item.
TEST(SelectedItem, NothingForNoOrStaleSelection) {
  ControlState list;
  list.items = {"a", "b"};
  EXPECT_EQ(selectedItem(list), nullptr);
  list.selection = 1;
  ASSERT_NE(selectedItem(list), nullptr);
  EXPECT_EQ(*selectedItem(list), "b");
  list.selection = 2;
  EXPECT_EQ(selectedItem(list), nullptr);
}

}  // namespace
}  // namespace vorn::gui
