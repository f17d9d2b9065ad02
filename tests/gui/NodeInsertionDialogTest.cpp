/*
 * Tests the node insertion dialog. The user picks an insertion point and then adds tags, texts,
 * one variable and boolean operator nodes; each operator runs a nested BooleanNodeDialog from the
 * fixture's next script. The dialog keeps the sons, the lines of the inserted list, insertedTags,
 * insertedVars and a varUsedFlag of "0" or "1". Which of the ten controls are enabled depends on
 * the choice, the point and whether a variable is used. A choice other than exactly "Single Node"
 * appends sons, while "Single Node" replaces them with a tag or text, and "Root" forbids a
 * variable. OK gives an InsertionResult holding the position, nodes, tags and variables.
 */
#include "gui/NodeInsertionDialog.hpp"

#include <gtest/gtest.h>

#include "gui/NodeDialogTesting.hpp"

namespace vorn::gui {
namespace {

// The node dialogs' test support (vorn::gui::testing, not GoogleTest's).
using namespace testing;
using Strings = std::vector<std::string>;

// One enabled flag per control. Printing writes ten 0/1 digits in field order, so atOpening shows
// as 1000000101 in a failure message.
struct Enabled {
  bool points, tagList, booleanOpList, renamingRadio, insertTag, insertText, insertVar, insertedList, ok, cancel;
  friend bool operator==(const Enabled&, const Enabled&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Enabled& e) {
    for (bool b : {e.points, e.tagList, e.booleanOpList, e.renamingRadio, e.insertTag, e.insertText, e.insertVar,
                   e.insertedList, e.ok, e.cancel})
      os << (b ? '1' : '0');
    return os;
  }
};
// The insertion point list is a member of the dialog itself, while the other nine controls sit in
// its shared controls.
Enabled enabled(const NodeInsertionDialog& d) {
  const auto& c = d.controls;
  return {d.insertionPointList.enabled, c.tagList.enabled,         c.booleanOpList.enabled,
          c.renamingRadio.enabled,      c.insertTagButton.enabled, c.insertTextButton.enabled,
          c.insertVarButton.enabled,    c.insertedList.enabled,    c.okButton.enabled,
          c.cancelButton.enabled};
}

// The points hold "item" twice and both "Root" and "root", so the tests can tell exact "Root" from
// an ordinary point and show duplicates are kept.
struct NodeInsertionDialogTest : testing::NodeDialogFixture {
  Strings tags{"item", "name", "price"};
  Strings points{"item", "Root", "root", "item"};
  // An empty `where` falls back to the fixture's four points, so a dialog with no points at all
  // cannot be opened this way.
  NodeInsertionDialog open(const std::string& choice, Strings where = {}) {
    return NodeInsertionDialog(services, self, tags, where.empty() ? points : where, declared, choice);
  }
  // A nested dialog that returns two texts (and the variable, if any).
  std::function<void(BooleanNodeDialog&)> returns(Strings texts, std::optional<std::string> var = {}) {
    // Captures texts and var by value, so the script stays usable after returns() has returned.
    // The variable is queued and inserted just as insertVar does.
    return [this, texts, var](BooleanNodeDialog& n) {
      for (const auto& t : texts) insertText(n, t);
      if (var) {
        entries.answers.push_back(*var);
        n.onInsertVar();
      }
      n.onOk();
    };
  }
};

// At opening only the points list, the inserted list and Cancel are enabled.
constexpr Enabled atOpening{true, false, false, false, false, false, false, true, false, true};

TEST_F(NodeInsertionDialogTest, TitleEndsWithTheChoice) {
  for (const std::string choice : {"and", "or", "xor", "Single Node"})
    EXPECT_EQ(open(choice).title(), "Node insertion: " + choice);
}

// A second dialog opened with {"Root"} lists only that point, so the points come from the
// argument, not the fixture.
TEST_F(NodeInsertionDialogTest, OpensWithListsInParameterOrderAndOnlyPointsInsertedAndCancelEnabled) {
  const NodeInsertionDialog d = open("and");
  EXPECT_EQ(d.insertionPointList.items, points);
  EXPECT_EQ(d.insertionPointList.tooltip, "Select the tag in which you want to insert the new node");
  EXPECT_EQ(d.controls.tagList.items, tags);
  EXPECT_EQ(d.controls.booleanOpList.items, (Strings{"and", "or", "xor"}));
  EXPECT_EQ(enabled(d), atOpening);
  EXPECT_EQ(d.insertionPointList.selection, -1);
  EXPECT_EQ(d.controls.tagList.selection, -1);
  EXPECT_EQ(d.controls.booleanOpList.selection, -1);
  EXPECT_EQ(d.controls.renamingRadio.selection, 0);
  EXPECT_TRUE(d.controls.insertedList.items.empty());
  EXPECT_EQ(d.varUsedFlag, "0");
  EXPECT_TRUE(d.sons.empty() && d.insertedTags.empty() && d.insertedVars.empty());
  EXPECT_EQ(open("Single Node", {"Root"}).insertionPointList.items, Strings{"Root"});
}

// Each selection recomputes the controls. Point 1 ("Root") turns Var off, point 2 ("root") turns
// it back on, and returning to point 1 turns it off again. The renaming radio and ">>" wait for a
// selected tag.
TEST_F(NodeInsertionDialogTest, InsertionPointDecidesVarByFlagAndExactRoot) {
  struct Case {
    int point;
    bool var;
  };
  // item, Root, root, item
  const Case cases[] = {{0, true}, {1, false}, {2, true}, {1, false}, {3, true}};
  NodeInsertionDialog d = open("and");
  for (const auto& c : cases) {
    d.onInsertionPointSelected(c.point);
    EXPECT_EQ(enabled(d), (Enabled{true, true, true, false, false, true, c.var, true, false, true})) << c.point;
  }
  d.onTagSelected(1);
  EXPECT_TRUE(d.controls.renamingRadio.enabled && d.controls.insertTagButton.enabled);
}

// -1 and 4 (past the four points) are ignored. A tag selection is ignored while the tag list is
// disabled, and operator -1 opens no nested dialog.
TEST_F(NodeInsertionDialogTest, SelectionEventsWithoutARowDoNothing) {
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(-1);
  d.onInsertionPointSelected(4);
  EXPECT_EQ(enabled(d), atOpening);
  d.onTagSelected(0);  // the tag list is still disabled
  EXPECT_EQ(enabled(d), atOpening);
  d.onInsertionPointSelected(0);
  d.onTagSelected(-1);
  EXPECT_FALSE(d.controls.insertTagButton.enabled);
  d.onOperatorSelected(-1);
  EXPECT_TRUE(nested.runs.empty());
}

// Once a variable is inserted the flag is "1", and no later point, even one that allows a
// variable, turns Var back on.
TEST_F(NodeInsertionDialogTest, VarStaysOffOnceUsedWhateverPointIsSelected) {
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  insertVar(d, "Z");
  EXPECT_EQ(d.varUsedFlag, "1");
  for (int p : {0, 2, 3}) {
    d.onInsertionPointSelected(p);
    EXPECT_FALSE(d.controls.insertVarButton.enabled);
  }
}

// Sons and lines survive a change of point. The position is the selected point's index plus one at
// the time of OK: point 0 gives 1, not 4.
TEST_F(NodeInsertionDialogTest, ChangingPointKeepsEverythingInserted) {
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(3);
  insertTag(d, "item");
  insertTag(d, "name", 1);
  d.onInsertionPointSelected(0);
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"item()", "$name()"}));
  EXPECT_TRUE(d.controls.okButton.enabled);
  EXPECT_TRUE(d.controls.insertTagButton.enabled);
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_EQ(d.result()->position, 1);
  EXPECT_EQ(dump(d.result()->nodes), (Strings{"item", "name[type=N]"}));
}

// Operators.

TEST_F(NodeInsertionDialogTest, CancelledOperatorChangesNothing) {
  // The nested dialog is cancelled; the dialog's state, including the operator list's selection,
  // must be as before.
  nested.scripts = {[](BooleanNodeDialog& n) { n.onCancel(); }};
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  insertText(d, "t");
  const Enabled before = enabled(d);
  d.onOperatorSelected(0);
  EXPECT_EQ(enabled(d), before);
  EXPECT_EQ(dump(d.sons), Strings{"'t'"});
  EXPECT_EQ(d.controls.insertedList.items, Strings{"'t'"});
  EXPECT_TRUE(d.insertedTags.empty() && d.insertedVars.empty());
  EXPECT_EQ(d.varUsedFlag, "0");
  EXPECT_EQ(d.controls.booleanOpList.selection, -1);
}

// The nested dialog gets flag 1 only when the point allows a variable and none is used yet. After
// it returns, Var is off and the flag is "1" if a variable came back or the point is "Root". In
// either case a single boolean node never changes whether OK is enabled.
TEST_F(NodeInsertionDialogTest, OperatorPermissionAndWhatFollows) {
  struct Case {
    int point;                       // item, Root, root, item
    bool ownVariable;                // "Var >>" used before the operator
    std::optional<std::string> var;  // the nested dialog's variable
    int permission;
    bool varAfter;
    std::string flagAfter;
  };
  const Case cases[] = {
      {0, false, std::nullopt, 1, true, "0"},
      {0, false, "Z", 1, false, "1"},
      {1, false, std::nullopt, 0, false, "1"},  // "Root": no variable came back, still off
      {2, false, std::nullopt, 1, true, "0"},   // "root" is an ordinary point
      {0, true, std::nullopt, 0, false, "1"},
  };
  for (const auto& c : cases) {
    // Clearing the runs lets each case's nested dialog take script 0, as a dialog takes the script
    // whose index equals the runs already recorded.
    nested.runs.clear();
    nested.scripts = {returns({"a", "b"}, c.var)};
    NodeInsertionDialog d = open("and");
    d.onInsertionPointSelected(c.point);
    if (c.ownVariable) insertVar(d, "Y");
    const bool okBefore = d.controls.okButton.enabled;
    d.onOperatorSelected(1);
    ASSERT_EQ(nested.runs.size(), 1u);
    EXPECT_EQ(nested.runs[0].parent, self);
    EXPECT_EQ(nested.runs[0].tags, tags);
    EXPECT_EQ(nested.runs[0].declaredVars, declared);
    EXPECT_EQ(nested.runs[0].flag, c.permission) << c.point;
    EXPECT_EQ(d.controls.insertVarButton.enabled, c.varAfter) << c.point;
    EXPECT_EQ(d.varUsedFlag, c.flagAfter) << c.point;
    EXPECT_EQ(d.controls.okButton.enabled, okBefore);
    EXPECT_EQ(dump(d.sons), Strings{"or('a','b')"});
    EXPECT_EQ(d.controls.insertedList.items.back(), "or ...");
    if (c.var) {
      EXPECT_EQ(d.insertedVars, Strings{*c.var});
    }
  }
}

// Two operators add their nodes in the order opened, and the nested tags join insertedTags in that
// order. Z from the second nested dialog becomes the variable.
TEST_F(NodeInsertionDialogTest, TwoOperatorsInOrderAndNestedVariableInFront) {
  nested.scripts = {[&](BooleanNodeDialog& n) {
                      insertTag(n, "name");
                      insertTag(n, "price");
                      n.onOk();
                    },
                    [&](BooleanNodeDialog& n) {
                      insertTag(n, "item");
                      insertVar(n, "Z");
                      n.onOk();
                    }};
  NodeInsertionDialog d = open("xor");
  d.onInsertionPointSelected(0);
  d.onOperatorSelected(1);
  EXPECT_FALSE(d.controls.okButton.enabled);  // only boolean nodes so far
  d.onOperatorSelected(0);
  EXPECT_EQ(dump(d.sons), (Strings{"or(name,price)", "and(item)"}));
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"or ...", "and ..."}));
  EXPECT_EQ(d.insertedTags, (Strings{"name", "price", "item"}));
  EXPECT_EQ(d.insertedVars, Strings{"Z"});
  EXPECT_FALSE(d.controls.okButton.enabled);
}

// Under "Single Node" an operator node is appended, not replaced, and leaves every control but OK
// enabled.
TEST_F(NodeInsertionDialogTest, OperatorUnderSingleNodeAppendsAndDisablesNothingElse) {
  nested.scripts = {returns({"a", "b"}), returns({"c", "d"})};
  NodeInsertionDialog d = open("Single Node");
  d.onInsertionPointSelected(0);
  d.onTagSelected(0);
  d.onOperatorSelected(0);
  d.onOperatorSelected(2);
  EXPECT_EQ(dump(d.sons), (Strings{"and('a','b')", "xor('c','d')"}));
  EXPECT_EQ(enabled(d), (Enabled{true, true, true, true, true, true, true, true, false, true}));
}

// Without an insertion point the operator is ignored: no nested dialog opens and the list keeps no
// selection.
TEST_F(NodeInsertionDialogTest, OperatorWithoutAnInsertionPointOpensNothing) {
  NodeInsertionDialog d = open("and");
  d.controls.booleanOpList.enabled = true;  // cannot happen through the controls
  d.onOperatorSelected(0);
  EXPECT_TRUE(nested.runs.empty());
  EXPECT_EQ(d.controls.booleanOpList.selection, -1);
}

// Tags.

TEST_F(NodeInsertionDialogTest, TagsUnderABooleanChoice) {
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  insertTag(d, "price");
  insertTag(d, "price", 1);
  d.onInsertTag();
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"price()", "$price()", "$price()"}));
  EXPECT_EQ(dump(d.sons), (Strings{"price", "price[type=N]", "price[type=N]"}));
  EXPECT_EQ(d.insertedTags, (Strings{"price", "price", "price"}));
  EXPECT_EQ(enabled(d), (Enabled{true, true, true, true, true, true, true, true, true, true}));
  EXPECT_TRUE(d.insertedVars.empty());
  EXPECT_EQ(d.varUsedFlag, "0");
}

// A tag under "Single Node" disables seven controls (points, tag list, operators, renaming, ">>",
// Text, Var) and leaves the inserted list, OK and Cancel.
TEST_F(NodeInsertionDialogTest, SingleNodeTagClosesSevenControls) {
  NodeInsertionDialog d = open("Single Node");
  d.onInsertionPointSelected(0);
  insertTag(d, "name", 1);
  EXPECT_EQ(enabled(d), (Enabled{false, false, false, false, false, false, false, true, true, true}));
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_EQ(d.result()->position, 1);
  EXPECT_EQ(dump(d.result()->nodes), Strings{"name[type=N]"});
  EXPECT_EQ(d.result()->tags, Strings{"name"});
  EXPECT_TRUE(d.result()->vars.empty());
}

// After the text only ">>" stays on, because a tag was already selected. The tag then replaces the
// text among the sons, while the inserted list keeps both lines.
TEST_F(NodeInsertionDialogTest, SingleNodeTagAfterTextReplacesIt) {
  NodeInsertionDialog d = open("Single Node");
  d.onInsertionPointSelected(0);
  d.onTagSelected(2);
  insertText(d, "t");
  EXPECT_EQ(enabled(d), (Enabled{false, false, false, false, true, false, false, true, true, true}));
  d.onInsertTag();
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"'t'", "price()"}));
  EXPECT_EQ(enabled(d), (Enabled{false, false, false, false, false, false, false, true, true, true}));
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_EQ(dump(d.result()->nodes), Strings{"price"});
  EXPECT_EQ(d.result()->tags, Strings{"price"});
}

// The variable is kept in vars when the tag then replaces the sons.
TEST_F(NodeInsertionDialogTest, SingleNodeTagAfterVariableKeepsBoth) {
  NodeInsertionDialog d = open("Single Node");
  d.onInsertionPointSelected(0);
  d.onTagSelected(1);
  insertVar(d, "Z");
  EXPECT_EQ(enabled(d), (Enabled{false, false, false, false, true, false, false, true, true, true}));
  d.onInsertTag();
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_EQ(dump(d.result()->nodes), Strings{"name"});
  EXPECT_EQ(d.result()->tags, Strings{"name"});
  EXPECT_EQ(d.result()->vars, Strings{"Z"});
}

// A variable alone disables the seven controls. OK then accepts a result with no nodes and one
// variable.
TEST_F(NodeInsertionDialogTest, SingleNodeVariableWithoutTagLeavesNothingToInsert) {
  NodeInsertionDialog d = open("Single Node");
  d.onInsertionPointSelected(0);
  insertVar(d, "Z");
  EXPECT_EQ(enabled(d), (Enabled{false, false, false, false, false, false, false, true, true, true}));
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_TRUE(d.result()->nodes.empty());
  EXPECT_EQ(d.result()->vars, Strings{"Z"});
}

// Former fault: a replacement kept the nested dialog's tags, which the main
// window then listed as open tags of nodes not in the pattern.
TEST_F(NodeInsertionDialogTest, SingleNodeReplacementTakesTheTagsOfTheNewSons) {
  // The tag "price" replaces the nested node, so the result's tags are only "price", not the
  // nested dialog's "item" and "name".
  nested.scripts = {[&](BooleanNodeDialog& n) {
    insertTag(n, "item");
    insertTag(n, "name");
    n.onOk();
  }};
  {
    NodeInsertionDialog d = open("Single Node");
    d.onInsertionPointSelected(0);
    d.onOperatorSelected(1);
    EXPECT_EQ(d.insertedTags, (Strings{"item", "name"}));
    insertTag(d, "price");
    d.onOk();
    ASSERT_TRUE(d.result());
    EXPECT_EQ(dump(d.result()->nodes), Strings{"price"});
    EXPECT_EQ(d.result()->tags, Strings{"price"});
    EXPECT_EQ(d.controls.insertedList.items, (Strings{"or ...", "price()"}));
  }
  // Clearing the runs makes the second block's nested dialog use script 0 again.
  nested.runs.clear();
  {
    NodeInsertionDialog d = open("Single Node");
    d.onInsertionPointSelected(0);
    d.onOperatorSelected(1);
    insertText(d, "t");
    d.onOk();
    ASSERT_TRUE(d.result());
    EXPECT_EQ(dump(d.result()->nodes), Strings{"'t'"});
    EXPECT_TRUE(d.result()->tags.empty());
  }
}

// Only the exact text "Single Node" replaces. Lower case and a trailing space append, and Text
// stays on.
TEST_F(NodeInsertionDialogTest, AnyChoiceButExactlySingleNodeAppends) {
  for (const std::string choice : {"and", "single node", "Single Node "}) {
    NodeInsertionDialog d = open(choice);
    d.onInsertionPointSelected(0);
    insertText(d, "a");
    insertTag(d, "item");
    EXPECT_EQ(dump(d.sons), (Strings{"'a'", "item"})) << choice;
    EXPECT_TRUE(d.controls.insertTextButton.enabled);
  }
}

// Texts and variables.

TEST_F(NodeInsertionDialogTest, TextsAsTyped) {
  // A cancelled entry adds nothing. Texts are kept as typed, spaces and apostrophe included, and
  // each is asked with kind "Text" over the dialog's own window.
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  entries.answers = {std::nullopt};
  d.onInsertText();
  EXPECT_TRUE(d.controls.insertedList.items.empty());
  EXPECT_FALSE(d.controls.okButton.enabled);
  insertText(d, "  ");
  insertText(d, "it's");
  insertText(d, "c");
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"'  '", "'it's'", "'c'"}));
  EXPECT_EQ(dump(d.sons), (Strings{"'  '", "'it's'", "'c'"}));
  EXPECT_TRUE(d.controls.insertTextButton.enabled);
  EXPECT_TRUE(d.insertedTags.empty() && d.insertedVars.empty());
  EXPECT_EQ(d.varUsedFlag, "0");
  for (const auto& a : entries.asked) EXPECT_EQ(a, (ScriptedEntries::Ask{self, "Text"}));
  EXPECT_TRUE(services.warnings.empty());
}

// The text replaces the boolean son but the "and ..." line stays in the inserted list.
TEST_F(NodeInsertionDialogTest, SingleNodeTextReplacesSonsButKeepsLines) {
  nested.scripts = {returns({"a", "b"})};
  NodeInsertionDialog d = open("Single Node");
  d.onInsertionPointSelected(0);
  d.onOperatorSelected(0);
  insertText(d, "t");
  EXPECT_EQ(dump(d.sons), Strings{"'t'"});
  EXPECT_EQ(d.controls.insertedList.items, (Strings{"and ...", "'t'"}));
  EXPECT_EQ(enabled(d), (Enabled{false, false, false, false, false, false, false, true, true, true}));
}

// Each bad name warns over the dialog and changes nothing, leaving Var enabled. A cancelled Var
// entry warns nothing. "Z" adds one line, sets the flag to "1", enables OK, disables Var and adds
// no son.
TEST_F(NodeInsertionDialogTest, VariableChecks) {
  for (const std::string name : {"x", "XY", "7", " X", "X"}) {
    services.warnings.clear();
    NodeInsertionDialog d = open("and");
    d.onInsertionPointSelected(0);
    insertVar(d, name);
    EXPECT_EQ(services.warnings, (std::vector<Warning>{{self, invalidVariable}})) << name;
    EXPECT_TRUE(d.controls.insertedList.items.empty());
    EXPECT_TRUE(d.insertedVars.empty());
    EXPECT_EQ(d.varUsedFlag, "0");
    EXPECT_FALSE(d.controls.okButton.enabled);
    EXPECT_TRUE(d.controls.insertVarButton.enabled);
  }
  services.warnings.clear();
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  entries.answers = {std::nullopt};
  d.onInsertVar();
  EXPECT_TRUE(services.warnings.empty());
  insertVar(d, "Z");
  EXPECT_EQ(entries.asked.back(), (ScriptedEntries::Ask{self, "Var"}));
  EXPECT_EQ(d.controls.insertedList.items, Strings{"Z"});
  EXPECT_EQ(d.insertedVars, Strings{"Z"});
  EXPECT_EQ(d.varUsedFlag, "1");
  EXPECT_TRUE(d.controls.okButton.enabled);
  EXPECT_FALSE(d.controls.insertVarButton.enabled);
  EXPECT_TRUE(d.sons.empty());
  EXPECT_TRUE(d.controls.tagList.enabled);
}

// P and N are refused with the same warning, and the enabled state stays as before. Q is then
// accepted as usual.
TEST_F(NodeInsertionDialogTest, FilterTypeLettersAreRefusedAtOnceAndTheDialogKeepsItsState) {
  NodeInsertionDialog d = open("Single Node");
  d.onInsertionPointSelected(0);
  d.onTagSelected(1);
  const Enabled before = enabled(d);
  for (const std::string name : {"P", "N"}) {
    services.warnings.clear();
    insertVar(d, name);
    EXPECT_EQ(services.warnings, (std::vector<Warning>{{self, invalidVariable}})) << name;
    EXPECT_TRUE(d.controls.insertedList.items.empty());
    EXPECT_TRUE(d.insertedVars.empty());
    EXPECT_EQ(enabled(d), before);
  }
  insertVar(d, "Q");
  d.onInsertTag();
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_EQ(dump(d.result()->nodes), Strings{"name"});
  EXPECT_EQ(d.result()->vars, Strings{"Q"});
}

// Confirmation.

TEST_F(NodeInsertionDialogTest, OkRefusesOneSonUnderABooleanChoice) {
  // Each OK with a single son under "and" warns and keeps the dialog open; a second son lets it
  // end.
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  insertTag(d, "item");
  for (int i = 0; i < 2; ++i) {
    d.onOk();
    EXPECT_FALSE(d.ended());
  }
  EXPECT_EQ(services.warnings, (std::vector<Warning>{{self, onlyOneSon}, {self, onlyOneSon}}));
  EXPECT_EQ(d.controls.insertedList.items, Strings{"item()"});
  insertTag(d, "name");
  d.onOk();
  ASSERT_TRUE(d.ended());
  ASSERT_TRUE(d.result());
  EXPECT_EQ(dump(d.result()->nodes), (Strings{"item", "name"}));
  EXPECT_EQ(d.result()->tags, (Strings{"item", "name"}));
}

// For a boolean choice sons and variables are counted together and fewer than two are refused:
// "or" with just Z fails, "xor" with a text and Z passes. "Single Node" accepts one of either.
TEST_F(NodeInsertionDialogTest, OkCountsSonsAndVariablesTogether) {
  struct Case {
    std::string choice;
    bool text;
    bool var;
    bool refused;
  };
  const Case cases[] = {{"or", false, true, true},          {"xor", true, true, false},
                        {"and", true, false, true},         {"Single Node", true, false, false},
                        {"Single Node", false, true, false}};
  for (const auto& c : cases) {
    services.warnings.clear();
    NodeInsertionDialog d = open(c.choice);
    d.onInsertionPointSelected(0);
    if (c.text) insertText(d, "t");
    if (c.var) insertVar(d, "Z");
    d.onOk();
    EXPECT_EQ(services.warnings.size(), c.refused ? 1u : 0u) << c.choice;
    EXPECT_EQ(d.ended(), !c.refused) << c.choice;
    if (!c.refused) {
      ASSERT_TRUE(d.result());
      EXPECT_EQ(d.result()->nodes.size(), c.text ? 1u : 0u);
      EXPECT_EQ(d.result()->vars, c.var ? Strings{"Z"} : Strings{});
    }
  }
}

// The only point is "Root", so the nested dialog gets flag 0 and disables Var. The flag becomes
// "1" though no variable exists, and the position is 1 for point 0.
TEST_F(NodeInsertionDialogTest, OkWithABooleanNodeAndATextGivesAFullResult) {
  nested.scripts = {[&](BooleanNodeDialog& n) {
    EXPECT_FALSE(n.controls.insertVarButton.enabled);
    insertTag(n, "item");
    insertText(n, "u");
    n.onOk();
  }};
  NodeInsertionDialog d = open("and", {"Root"});
  d.onInsertionPointSelected(0);
  insertText(d, "t");
  d.onOperatorSelected(2);
  EXPECT_EQ(nested.runs.at(0).flag, 0);  // "Root"
  d.onOk();
  ASSERT_TRUE(d.result());
  const InsertionResult& r = *d.result();
  EXPECT_EQ(r.position, 1);
  EXPECT_EQ(dump(r.nodes), (Strings{"'t'", "xor(item,'u')"}));
  EXPECT_EQ(r.tags, Strings{"item"});
  EXPECT_TRUE(r.vars.empty());
  EXPECT_EQ(d.varUsedFlag, "1");
}

// Point 3 gives position 4. Tags follow insertion order across levels: item, then the nested name,
// then price.
TEST_F(NodeInsertionDialogTest, ResultListsTagsInOrderAndNewestVariableFirst) {
  nested.scripts = {[&](BooleanNodeDialog& n) {
    insertTag(n, "name");
    insertVar(n, "Z");
    n.onOk();
  }};
  NodeInsertionDialog d = open("or");
  d.onInsertionPointSelected(3);
  insertTag(d, "item");
  d.onOperatorSelected(0);
  insertTag(d, "price");
  d.onOk();
  ASSERT_TRUE(d.result());
  EXPECT_EQ(d.result()->position, 4);
  EXPECT_EQ(dump(d.result()->nodes), (Strings{"item", "and(name)", "price"}));
  EXPECT_EQ(d.result()->tags, (Strings{"item", "name", "price"}));
  EXPECT_EQ(d.result()->vars, Strings{"Z"});
}

// Forcing OK on without a point does nothing: the dialog stays open and gives no warning.
TEST_F(NodeInsertionDialogTest, OkWithoutAnInsertionPointDoesNothing) {
  NodeInsertionDialog d = open("Single Node");
  d.controls.okButton.enabled = true;  // cannot happen through the controls
  d.onOk();
  EXPECT_FALSE(d.ended());
  EXPECT_TRUE(services.warnings.empty());
}

// The result stays empty both before the dialog ends and after Cancel ends it.
TEST_F(NodeInsertionDialogTest, CancelAndCloseGiveNothing) {
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  insertText(d, "a");
  insertText(d, "b");
  EXPECT_FALSE(d.ended());
  EXPECT_EQ(d.result(), std::nullopt);
  d.onCancel();
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(d.result(), std::nullopt);
}

// A new dialog starts from scratch, so what the earlier one inserted does not carry over.
TEST_F(NodeInsertionDialogTest, ASecondDialogStartsAfresh) {
  {
    NodeInsertionDialog d = open("and");
    d.onInsertionPointSelected(0);
    insertVar(d, "Z");
    insertText(d, "a");
    d.onOk();
  }
  const NodeInsertionDialog again = open("and");
  EXPECT_EQ(again.varUsedFlag, "0");
  EXPECT_TRUE(again.sons.empty() && again.insertedTags.empty() && again.insertedVars.empty());
  EXPECT_EQ(enabled(again), atOpening);
}

// With no tags, index 0 lies past the end of the empty list, so the selection is ignored and ">>"
// stays off.
TEST_F(NodeInsertionDialogTest, EmptyVocabularyNeverEnablesInsertTag) {
  tags.clear();
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  d.onTagSelected(0);
  EXPECT_FALSE(d.controls.insertTagButton.enabled);
  EXPECT_TRUE(d.controls.tagList.items.empty());
}

// Nesting three deep from the node insertion dialog: the flags go down,
// and at most one variable comes back up across all levels.
TEST_F(NodeInsertionDialogTest, ThreeLevelsDeepCarryOneVariable) {
  // Scripts run in the order the dialogs open: level 1, level 2, then level 2's two level-3
  // dialogs. The first level-3 dialog inserts Z, so the second is opened with flag 0. Once Z has
  // come back, level 2, level 1 and the main dialog all have Var off.
  nested.scripts = {
      [&](BooleanNodeDialog& l1) {
        insertTag(l1, "item");
        l1.onOperatorSelected(0);  // level 2
        EXPECT_FALSE(l1.controls.insertVarButton.enabled);
        l1.onOk();
      },
      [&](BooleanNodeDialog& l2) {
        insertTag(l2, "name");
        l2.onOperatorSelected(1);  // level 3
        EXPECT_FALSE(l2.controls.insertVarButton.enabled);
        l2.onOperatorSelected(2);  // level 3 again, now with flag 0
        l2.onOk();
      },
      [&](BooleanNodeDialog& l3) {
        EXPECT_TRUE(l3.controls.insertVarButton.enabled);
        insertTag(l3, "price");
        insertVar(l3, "Z");
        l3.onOk();
      },
      [&](BooleanNodeDialog& l3) {
        EXPECT_FALSE(l3.controls.insertVarButton.enabled);
        insertText(l3, "p");
        insertText(l3, "q");
        l3.onOk();
      },
  };
  NodeInsertionDialog d = open("and");
  d.onInsertionPointSelected(0);
  insertText(d, "t");
  d.onOperatorSelected(1);
  // Four runs, each recording its parent. Level 2's parent is level 1's handle and both level-3
  // dialogs have level 2 as parent, so handles nest the way the scripts did.
  ASSERT_EQ(nested.runs.size(), 4u);
  EXPECT_EQ(nested.runs[0].parent, self);
  EXPECT_EQ(nested.runs[1].parent, nested.runs[0].self);
  EXPECT_EQ(nested.runs[2].parent, nested.runs[1].self);
  EXPECT_EQ(nested.runs[3].parent, nested.runs[1].self);
  EXPECT_EQ(nested.runs[0].flag, 1);
  EXPECT_EQ(nested.runs[1].flag, 1);
  EXPECT_EQ(nested.runs[2].flag, 1);
  EXPECT_EQ(nested.runs[3].flag, 0);
  EXPECT_FALSE(d.controls.insertVarButton.enabled);
  EXPECT_EQ(d.varUsedFlag, "1");
  d.onOk();
  ASSERT_TRUE(d.result());
  // The nested dialogs' nodes nest in the same way: level 1's "or" holds level 2's "and", which
  // holds the two level-3 nodes in order.
  EXPECT_EQ(dump(d.result()->nodes), (Strings{"'t'", "or(item,and(name,or(price),xor('p','q')))"}));
  EXPECT_EQ(d.result()->tags, (Strings{"item", "name", "price"}));
  EXPECT_EQ(d.result()->vars, Strings{"Z"});
}

}  // namespace
}  // namespace vorn::gui
