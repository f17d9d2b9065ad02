/*
 * Tests the two condition dialogs by calling their event handlers directly and then reading
 * ended(), result() and the control states. MatchDialog gives a variable and a regular expression.
 * FuncDialog gives two operands and can fill either one from a nested function dialog that is
 * picked by an operator item. Nested dialogs are requested through Services::funcDialog: the Func
 * fixture answers them from a queue, while Scripted runs a real nested FuncDialog whose user is
 * scripted by title. composeOperand and operatorText, which join a nested result into one operand
 * text, are also tested on their own.
 */
#include "gui/ConditionDialogs.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/FakeServices.hpp"

namespace vorn::gui {
namespace {

using testing::FakeServices;
using Operands = std::optional<ConditionOperands>;

// ---- match condition

struct MatchCase {
  // Becomes the suffix of the generated test name through the lambda at the end of the
  // instantiation, so it may hold only letters, digits and underscores.
  const char* name;
  std::string var;
  std::string regexp;
  // std::nullopt where OK must give nothing.
  Operands result;
};

class MatchOk : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchOk, GivesBothTextsUntrimmedOrNothingWhenOneIsEmpty) {
  MatchDialog d;
  // The RegExp entry first: the order of typing does not matter.
  d.onRegexpText(GetParam().regexp);
  // Typed after the regular expression on purpose, so the result is shown to follow the field
  // order and not the order of typing.
  d.onVarText(GetParam().var);
  d.onOk();
  EXPECT_TRUE(d.ended());
  // Comparing optionals means a case that expects nothing fails if the dialog gives any operands,
  // even empty ones.
  EXPECT_EQ(d.result(), GetParam().result);
}

// A single blank counts as a filled entry ("BlankVar"), and & or a comma is passed through
// ("Unchecked"), although these characters also delimit conditions in the main window's condition
// text.
INSTANTIATE_TEST_SUITE_P(
    MatchDialog, MatchOk,
    ::testing::Values(MatchCase{"Both", "X", "a.*b", ConditionOperands{"X", "a.*b"}},
                      MatchCase{"VarOnly", "X", "", std::nullopt},
                      MatchCase{"RegexpOnly", "", "a", std::nullopt},
                      MatchCase{"Neither", "", "", std::nullopt},
                      MatchCase{"BlankVar", " ", "a", ConditionOperands{" ", "a"}},
                      MatchCase{"BlanksKept", " X ", "  a b ", ConditionOperands{" X ", "  a b "}},
                      MatchCase{"Unchecked", "x&,", "&,(", ConditionOperands{"x&,", "&,("}}),
    [](const auto& info) { return std::string(info.param.name); });

// Before any button both entries are empty, ended() is false and result() holds nothing.
TEST(MatchDialog, LabelsAndTitle) {
  MatchDialog d;
  EXPECT_STREQ(MatchDialog::title, "Function:   match");
  EXPECT_EQ(d.controls().varLabel.label, "Var:");
  EXPECT_EQ(d.controls().regexpLabel.label, "RegExp:");
  EXPECT_EQ(d.controls().ok.label, "OK");
  EXPECT_EQ(d.controls().canc.label, "Canc");
  EXPECT_EQ(d.controls().varEntry.text, "");
  EXPECT_EQ(d.controls().regexpEntry.text, "");
  EXPECT_FALSE(d.ended());
  EXPECT_FALSE(d.result());
}

// Canc discards what was typed, so result() is empty even though both entries were filled.
TEST(MatchDialog, CancGivesNothingAfterBothEntriesWereFilled) {
  MatchDialog d;
  d.onVarText("X");
  d.onRegexpText("a");
  d.onCanc();
  EXPECT_TRUE(d.ended());
  EXPECT_FALSE(d.result());
}

// Only the last text of each entry counts: the empty text typed in between leaves no trace, and OK
// gives "Y".
TEST(MatchDialog, OkReadsTheLatestTexts) {
  MatchDialog d;
  d.onVarText("X");
  d.onVarText("");
  d.onVarText("Y");
  d.onRegexpText("a");
  d.onOk();
  EXPECT_EQ(d.result(), (ConditionOperands{"Y", "a"}));
}

// ---- operands and their grouping

struct GroupCase {
  // Left operand, operator item label and right operand passed to composeOperand; text is the
  // expected result.
  std::string x;
  std::string item;
  std::string y;
  std::string text;
};

class Grouping : public ::testing::TestWithParam<GroupCase> {};

// composeOperand puts the operator text between the operands and brackets any operand that is not
// a bare token.
TEST_P(Grouping, InnerOperandsKeepTheirGrouping) {
  EXPECT_EQ(composeOperand(GetParam().x, GetParam().item, GetParam().y), GetParam().text);
}

// The rows show that operands made only of letters, digits, dots and underscores stay bare (X, 2,
// 2.5, a_b.c). Anything else is wrapped in parentheses, including a leading minus, surrounding
// blanks, or an operand that is already bracketed: "(X)" becomes "((X))". The append item is
// written as "++".
INSTANTIATE_TEST_SUITE_P(
    FuncDialog, Grouping,
    ::testing::Values(GroupCase{"X", "+", "2", "X + 2"},
                      GroupCase{"X + Y", "*", "3", "(X + Y) * 3"},
                      GroupCase{"3", "-", "X - Y", "3 - (X - Y)"},
                      GroupCase{"X * Y", "/", "Z / 2", "(X * Y) / (Z / 2)"},
                      GroupCase{"2.5", "*", "a_b.c", "2.5 * a_b.c"},
                      GroupCase{"X", "append", "Y", "X ++ Y"},
                      GroupCase{"X ++ Y", "append", "Z", "(X ++ Y) ++ Z"},
                      GroupCase{"-3", "+", "X", "(-3) + X"},
                      GroupCase{" X", "+", "Y ", "( X) + (Y )"},
                      GroupCase{"(X)", "*", "2", "((X)) * 2"},
                      GroupCase{"\xC3\xA8", "+", "1", "(\xC3\xA8) + 1"}));

// Only the append item is translated; the four arithmetic items are written as their own labels.
TEST(FuncDialog, AppendItemWritesTheConcatenationOperator) {
  EXPECT_EQ(operatorText("append"), "++");
  for (const char* op : {"+", "-", "*", "/"}) EXPECT_EQ(operatorText(op), op);
}

// ---- function condition

const int selfTag = 0;
// The address of selfTag is the handle of the dialog under test; only its identity is compared, so
// any distinct address serves.
const WindowHandle self = &selfTag;

// One request for a nested dialog: the window it opens over and the operator item name it was
// given.
struct NestedCall {
  WindowHandle parent;
  std::string name;
  // The defaulted equality lets EXPECT_EQ compare whole vectors of calls.
  friend bool operator==(const NestedCall&, const NestedCall&) = default;
};

// A function dialog whose nested dialogs answer the queued results in turn.
struct Func {
  // Declared before dialog because members are built in declaration order and the dialog's
  // constructor takes these services.
  FakeServices services;
  // Answers handed out first in, first out, one per nested dialog.
  std::vector<Operands> answers;
  std::vector<NestedCall> calls;
  FuncDialog dialog;

  // The default name "<=" gives the title "Function:   <="; the handler captures this, so a Func
  // must stay where it was built.
  explicit Func(std::string name = "<=") : dialog(services, self, std::move(name)) {
    services.onFuncDialog = [this](WindowHandle parent, const std::string& name) {
      calls.push_back({parent, name});
      // An extra nested dialog fails the test but still returns nothing, so the rest of the test
      // can go on running.
      if (answers.empty()) {
        ADD_FAILURE() << "no answer for the nested dialog";
        return Operands();
      }
      // Takes the oldest queued answer and removes it, so the second nested dialog gets the second
      // answer.
      Operands answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
  }
};

TEST(FuncDialog, TitleLabelsAndItems) {
  Func f;
  EXPECT_EQ(f.dialog.title(), "Function:   <=");
  EXPECT_EQ(FuncDialog::titleFor("append"), "Function:   append");
  const auto& c = f.dialog.controls();
  EXPECT_EQ(c.instruction.label, "Insert for each argument a variable a number or a function");
  EXPECT_EQ(c.arg1Label.label, "Arg1: ");
  EXPECT_EQ(c.arg2Label.label, "Arg2: ");
  // Index 0 is the "Add Function" placeholder; indexes 1 to 5 are append, +, -, * and /, which is
  // the numbering the operator tests pass to onArg1Operator and onArg2Operator.
  const std::vector<std::string> items{"Add Function", "append", "+", "-", "*", "/"};
  EXPECT_EQ(c.arg1Operator.items, items);
  EXPECT_EQ(c.arg2Operator.items, items);
  // Selection 0 means both combo boxes start on the placeholder.
  EXPECT_EQ(c.arg1Operator.selection, 0);
  EXPECT_EQ(c.arg2Operator.selection, 0);
  EXPECT_EQ(c.arg1Entry.text, "");
  EXPECT_EQ(c.arg2Entry.text, "");
  EXPECT_EQ(c.ok.label, "OK");
  EXPECT_EQ(c.canc.label, "Canc");
}

struct FuncOkCase {
  std::string a;
  std::string b;
  Operands result;
};

class FuncOk : public ::testing::TestWithParam<FuncOkCase> {};

// Arg2 is typed before Arg1, so the result is shown to follow row order, Arg1 first, whatever the
// order of typing.
TEST_P(FuncOk, GivesBothOperandsInRowOrderOrNothing) {
  Func f;
  f.dialog.onArg2Text(GetParam().b);
  f.dialog.onArg1Text(GetParam().a);
  f.dialog.onOk();
  EXPECT_TRUE(f.dialog.ended());
  EXPECT_EQ(f.dialog.result(), GetParam().result);
}

// As in the match dialog, a blank-only entry counts as filled, and an empty entry on either side
// makes OK give nothing.
INSTANTIATE_TEST_SUITE_P(FuncDialog, FuncOk,
                         ::testing::Values(FuncOkCase{"X", "3", ConditionOperands{"X", "3"}},
                                           FuncOkCase{"", "", std::nullopt},
                                           FuncOkCase{"X", "", std::nullopt},
                                           FuncOkCase{"", "3", std::nullopt},
                                           FuncOkCase{"  ", " 3", ConditionOperands{"  ", " 3"}},
                                           FuncOkCase{"a&b", "1,2", ConditionOperands{"a&b", "1,2"}}));

// Canc gives nothing even when both operands are filled, and it still ends the dialog.
TEST(FuncDialog, CancGivesNothingWhateverTheEntriesHold) {
  Func f;
  f.dialog.onArg1Text("X");
  f.dialog.onArg2Text("3");
  f.dialog.onCanc();
  EXPECT_TRUE(f.dialog.ended());
  EXPECT_FALSE(f.dialog.result());
}

// Index 2 is "+": the nested dialog opens over self, and its answer X, 2 is composed into "X + 2",
// which replaces the old entry text.
TEST(FuncDialog, OperatorOpensANestedDialogOverThisOneAndReplacesTheEntry) {
  Func f;
  f.dialog.onArg1Text("old");
  // Read after the typed text, so that only the write made by the composition is measured.
  const unsigned revision = f.dialog.controls().arg1Entry.textRevision;
  f.answers = {ConditionOperands{"X", "2"}};
  f.dialog.onArg1Operator(2);
  EXPECT_EQ(f.calls, (std::vector<NestedCall>{{self, "+"}}));
  const auto& c = f.dialog.controls();
  EXPECT_EQ(c.arg1Entry.text, "X + 2");
  // A changed revision tells the view that the text was written by the dialog and must be shown.
  EXPECT_NE(c.arg1Entry.textRevision, revision);  // the view must write it
  EXPECT_EQ(c.arg1Operator.selection, 2);          // the combo box keeps the item
  EXPECT_EQ(c.arg2Entry.text, "");
  EXPECT_EQ(c.arg2Operator.selection, 0);
  EXPECT_FALSE(f.dialog.ended());
  // The written text can still be edited before "OK".
  f.dialog.onArg1Text("X + 20");
  f.dialog.onArg2Text("Y");
  f.dialog.onOk();
  EXPECT_EQ(f.dialog.result(), (ConditionOperands{"X + 20", "Y"}));
}

// The nested dialog gets the item label as its name ("append", not "++"), while the entry gets the
// operator text.
TEST(FuncDialog, EachOperatorItemTitlesItsNestedDialogWithItsLabel) {
  struct Row {
    int index;
    std::string item;
    std::string text;
  };
  const std::vector<Row> rows{
      {1, "append", "X ++ Y"}, {2, "+", "X + Y"}, {3, "-", "X - Y"}, {4, "*", "X * Y"}, {5, "/", "X / Y"}};
  for (const auto& [index, item, text] : rows) {
    // A fresh fixture for each row, so calls holds exactly the one request that the row made.
    Func f;
    f.answers = {ConditionOperands{"X", "Y"}};
    f.dialog.onArg2Operator(index);
    EXPECT_EQ(f.calls, (std::vector<NestedCall>{{self, item}}));
    EXPECT_EQ(f.dialog.controls().arg2Entry.text, text);
    EXPECT_EQ(f.dialog.controls().arg2Operator.selection, index);
  }
}

// Index 4 ("*") composes "A * B". After that, the placeholder and the out-of-range indexes -1 and
// 6 open no dialog and leave the entry and its revision alone; only the placeholder moves the
// selection, back to 0.
TEST(FuncDialog, AddFunctionAndNoSelectionDoNothing) {
  Func f;
  f.dialog.onArg1Text("X");
  f.answers = {ConditionOperands{"A", "B"}};
  f.dialog.onArg1Operator(4);
  EXPECT_EQ(f.dialog.controls().arg1Entry.text, "A * B");
  const unsigned revision = f.dialog.controls().arg1Entry.textRevision;
  f.dialog.onArg1Operator(0);  // back to "Add Function": no dialog, entry kept
  f.dialog.onArg1Operator(-1);
  f.dialog.onArg1Operator(6);
  EXPECT_EQ(f.calls.size(), 1u);
  EXPECT_EQ(f.dialog.controls().arg1Entry.text, "A * B");
  EXPECT_EQ(f.dialog.controls().arg1Entry.textRevision, revision);
  EXPECT_EQ(f.dialog.controls().arg1Operator.selection, 0);
}

// A nested answer of nothing is a plain cancel: the entry keeps its text and revision, the combo
// box keeps item 5, and no warning is given.
TEST(FuncDialog, NestedDialogGivingNothingChangesOnlyTheComboBox) {
  Func f;
  f.dialog.onArg2Text("kept");
  const unsigned revision = f.dialog.controls().arg2Entry.textRevision;
  f.answers = {std::nullopt};
  f.dialog.onArg2Operator(5);
  EXPECT_EQ(f.dialog.controls().arg2Entry.text, "kept");
  EXPECT_EQ(f.dialog.controls().arg2Entry.textRevision, revision);
  EXPECT_EQ(f.dialog.controls().arg2Operator.selection, 5);
  EXPECT_TRUE(f.services.warnings.empty());
}

// Real nesting: every nested dialog is a FuncDialog whose user is scripted by
// the title it gets, so two levels run through the same code as one.
struct Scripted : FakeServices {
  // What the user does in the dialog with a given title.
  std::map<std::string, std::function<void(FuncDialog&)>> users;
  // Every nested request, across all levels, in the order they were made.
  std::vector<NestedCall> calls;
  // Each nested dialog gets a new heap int as its window; unique_ptr keeps each address fixed
  // while the vector grows, so recorded parents stay valid.
  std::vector<std::unique_ptr<int>> handles;  // one distinct window per dialog

  Scripted() {
    onFuncDialog = [this](WindowHandle parent, const std::string& name) {
      calls.push_back({parent, name});
      handles.push_back(std::make_unique<int>(0));
      // The nested dialog is built on these same services, so an operator chosen inside it comes
      // back into this handler one level deeper.
      FuncDialog nested(*this, handles.back().get(), name);
      // Scripts are keyed by the full title, "Function:   " followed by the item name.
      auto it = users.find(nested.title());
      if (it == users.end()) {
        ADD_FAILURE() << "no user for " << nested.title();
        return Operands();
      }
      it->second(nested);
      // A script must end its dialog with OK or Canc before the result is read.
      EXPECT_TRUE(nested.ended());
      return nested.result();
    };
  }
};

// The top "+" item opens dialog "+". Its script types X and picks "*" for Arg2, which opens "*"
// over it; that dialog gives Y, 3, written as "Y * 3". The "+" dialog then gives X and "Y * 3",
// which are composed into "X + (Y * 3)" because the right operand holds blanks.
TEST(FuncDialog, TwoLevelsOfNestingKeepTheGrouping) {
  Scripted s;
  s.users["Function:   +"] = [](FuncDialog& d) {
    d.onArg1Text("X");
    d.onArg2Operator(4);  // "*"
    EXPECT_EQ(d.controls().arg2Entry.text, "Y * 3");
    d.onOk();
  };
  s.users["Function:   *"] = [](FuncDialog& d) {
    d.onArg1Text("Y");
    d.onArg2Text("3");
    d.onOk();
  };
  FuncDialog top(s, self, ">");
  top.onArg1Operator(2);  // "+"
  EXPECT_EQ(top.controls().arg1Entry.text, "X + (Y * 3)");
  ASSERT_EQ(s.calls.size(), 2u);
  EXPECT_EQ(s.calls[0], (NestedCall{self, "+"}));
  // The second request's parent is the window of the first nested dialog, not self.
  EXPECT_EQ(s.calls[1], (NestedCall{s.handles[0].get(), "*"}));  // over the nested dialog
  top.onArg2Text("3");
  top.onOk();
  EXPECT_EQ(top.result(), (ConditionOperands{"X + (Y * 3)", "3"}));
}

// The same grouping from the left side: "X + Y" from the inner dialog becomes "(X + Y) * 3".
TEST(FuncDialog, SumUnderAProductIsParenthesised) {
  Scripted s;
  s.users["Function:   *"] = [](FuncDialog& d) {
    d.onArg1Operator(2);  // "+"
    d.onArg2Text("3");
    d.onOk();
  };
  s.users["Function:   +"] = [](FuncDialog& d) {
    d.onArg1Text("X");
    d.onArg2Text("Y");
    d.onOk();
  };
  FuncDialog top(s, self, "=");
  top.onArg1Operator(4);  // "*"
  EXPECT_EQ(top.controls().arg1Entry.text, "(X + Y) * 3");
}

// The "-" script leaves Arg2 empty, so its OK gives nothing and the top entry keeps "before",
// while the combo box stays on item 3.
TEST(FuncDialog, NestedDialogWithAnEmptyEntryLeavesTheEntryBelow) {
  Scripted s;
  s.users["Function:   -"] = [](FuncDialog& d) {
    d.onArg1Text("X");
    d.onOk();
  };
  FuncDialog top(s, self, "<");
  top.onArg1Text("before");
  top.onArg1Operator(3);
  EXPECT_EQ(top.controls().arg1Entry.text, "before");
  EXPECT_EQ(top.controls().arg1Operator.selection, 3);
}

// An exception from the services call is caught inside the operator handler and becomes one
// warning over self carrying the exception text; the entry stays unchanged and the dialog stays
// open.
TEST(FuncDialog, ErrorOfANestedDialogIsWarnedOverThisOneWhichStaysOpen) {
  Func f;
  // The explicit return type lets a lambda that only throws convert to the handler's std::function
  // type.
  f.services.onFuncDialog = [](WindowHandle, const std::string&) -> Operands {
    throw std::runtime_error("cannot open the dialog");
  };
  f.dialog.onArg1Text("X");
  f.dialog.onArg1Operator(2);
  ASSERT_EQ(f.services.warnings.size(), 1u);
  EXPECT_EQ(f.services.warnings[0].parent, self);
  EXPECT_EQ(f.services.warnings[0].message, "cannot open the dialog");
  EXPECT_EQ(f.dialog.controls().arg1Entry.text, "X");
  EXPECT_FALSE(f.dialog.ended());
}

}  // namespace
}  // namespace vorn::gui
