// The main window as it opens: title, pages, controls, layout and size, and
// a screenshot of it.
#include "gui/wx/MainFrame.hpp"

#include <gtest/gtest.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/FakeServices.hpp"
#include "gui/wx/WxServices.hpp"
#include "gui/wx/WxTestSupport.hpp"
#include "platform/FatalError.hpp"

namespace vorn::gui::wx {
namespace {

using gui::testing::FakeServices;

// Splits the text at each newline; since getline fails once the stream is used up, a trailing
// newline adds no empty last element and an empty text gives an empty vector, so "a\nb\n" and
// "a\nb" both give {"a", "b"}.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each test gets a fresh MainFrame over its own FakeServices, so warnings recorded in one test
// never show up in another.
class MainFrameTest : public ::testing::Test {
 protected:
  // The result of testing::drawn is ignored here; the tests that resize the frame check it
  // themselves with ASSERT_TRUE.
  MainFrameTest() : frame(new MainFrame(services)) { testing::drawn(*frame); }
  // The fixture holds the frame only as a raw pointer, and its teardown goes through
  // testing::destroyed; the destructor body runs while `services` is still alive.
  ~MainFrameTest() override { testing::destroyed(frame); }

  // Declared before `frame` so it is constructed first: the constructor's initializer list passes
  // it to MainFrame.
  FakeServices services;
  MainFrame* frame;
};

// The frame opens titled, with two tabs in the order "Build", "Load" and the first one selected,
// so only the build page is on screen; no warning is raised while the frame is built.
TEST_F(MainFrameTest, TitleAndPages) {
  EXPECT_EQ(fromWx(frame->GetTitle()), "Vorn 1.0");
  EXPECT_TRUE(frame->IsShown());
  ASSERT_EQ(frame->tabBook->GetPageCount(), 2u);
  EXPECT_EQ(fromWx(frame->tabBook->GetPageText(0)), "Build");
  EXPECT_EQ(fromWx(frame->tabBook->GetPageText(1)), "Load");
  EXPECT_EQ(frame->tabBook->GetPage(0), frame->buildPage);
  EXPECT_EQ(frame->tabBook->GetPage(1), frame->loadPage);
  EXPECT_EQ(frame->tabBook->GetSelection(), 0);
  EXPECT_TRUE(frame->buildPage->IsShownOnScreen());
  EXPECT_FALSE(frame->loadPage->IsShownOnScreen());
  EXPECT_EQ(frame->tabBook->GetParent(), frame->framePanel);
  EXPECT_EQ(frame->framePanel->GetParent(), frame);
  // HasFlag is true when any of the OR-ed bits is set, so this passes only if none of the three
  // placements is set, leaving the tabs on top.
  EXPECT_FALSE(frame->tabBook->HasFlag(wxNB_LEFT | wxNB_RIGHT | wxNB_BOTTOM));
  EXPECT_TRUE(services.warnings.empty());
}

// The rows must follow the order of controlWidgets() and mainWindowControls, because the loop
// below compares them by index.
TEST_F(MainFrameTest, ControlsHaveTheirClassesParentsAndStyles) {
  struct Row {
    wxWindow* widget;
    const char* className;
    wxWindow* parent;
  };
  MainFrame& f = *frame;
  const Row rows[] = {
      {f.loadQueryButton, "wxButton", f.loadPage},
      {f.queryList, "wxListBox", f.loadPage},
      {f.executeLoadedButton, "wxButton", f.loadPage},
      {f.quitLoadButton, "wxButton", f.loadPage},
      {f.loadXmlButton, "wxButton", f.genericInfoPanel},
      {f.xmlFileList, "wxListBox", f.genericInfoPanel},
      {f.addNestedButton, "wxButton", f.genericInfoPanel},
      {f.nestingEntry, "wxTextCtrl", f.genericInfoPanel},
      {f.deleteNestedButton, "wxButton", f.genericInfoPanel},
      {f.filterList, "wxListBox", f.genericInfoPanel},
      {f.filterTypeRadio, "wxRadioBox", f.genericInfoPanel},
      {f.resultTypeRadio, "wxRadioBox", f.genericInfoPanel},
      {f.maxCostLabel, "wxStaticText", f.genericInfoPanel},
      {f.maxCostEntry, "wxTextCtrl", f.genericInfoPanel},
      {f.insertChoiceList, "wxListBox", f.patternPanel},
      {f.patternDisplay, "wxTextCtrl", f.patternPanel},
      {f.patternUndoButton, "wxButton", f.patternPanel},
      {f.conditionCombo, "wxComboBox", f.conditionsPanel},
      {f.conditionUndoButton, "wxButton", f.conditionsPanel},
      {f.conditionDisplay, "wxTextCtrl", f.conditionsPanel},
      {f.discardButton, "wxButton", f.commandPanel},
      {f.saveQueryButton, "wxButton", f.commandPanel},
      {f.executeButton, "wxButton", f.commandPanel},
      {f.quitButton, "wxButton", f.commandPanel},
  };
  const auto widgets = f.controlWidgets();
  // Checked with ASSERT first so the loop cannot index past the end of `rows`.
  ASSERT_EQ(std::size(rows), widgets.size());
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    // The trace names the control by mainWindowControls[i], which is taken to share the order of
    // controlWidgets().
    SCOPED_TRACE(std::string(mainWindowControls[i].name));
    EXPECT_EQ(rows[i].widget, widgets[i]);
    // Asserted after the comparison with the table, so a null widget is still reported against its
    // row before the dereferences below stop the test.
    ASSERT_NE(widgets[i], nullptr);
    // GetClassInfo gives the most derived class registered with wx RTTI, so a subclass of wxButton
    // would fail to match "wxButton".
    EXPECT_EQ(fromWx(widgets[i]->GetClassInfo()->GetClassName()), rows[i].className);
    EXPECT_EQ(widgets[i]->GetParent(), rows[i].parent);
  }
  // The four groups of the "Build" page hang directly under buildPage.
  for (wxWindow* p : {f.genericInfoPanel, f.patternPanel, f.conditionsPanel, f.commandPanel})
    EXPECT_EQ(p->GetParent(), f.buildPage);

  // Within each panel the controls come in creation order (the Tab order),
  // before the boxes that the layout made.
  std::map<wxWindow*, std::vector<wxWindow*>> created;
  // Groups the expected controls by parent in table order; the map orders panels by pointer, which
  // does not matter since each panel is checked on its own.
  for (const Row& r : rows) created[r.parent].push_back(r.widget);
  for (const auto& [panel, controls] : created) {
    std::vector<wxWindow*> children;
    // Static boxes are skipped, so for example loadPage must have exactly its four table rows as
    // children, in that order.
    for (wxWindow* child : panel->GetChildren())
      if (!dynamic_cast<wxStaticBox*>(child)) children.push_back(child);
    EXPECT_EQ(children, controls);
  }

  for (wxListBox* list : {f.queryList, f.xmlFileList, f.filterList, f.insertChoiceList}) {
    // Single selection and a vertical scroll bar only when needed are the
    // defaults (no flag); the horizontal one is asked for.
    EXPECT_TRUE(list->HasFlag(wxHSCROLL));
    // Fails if any one of these list styles is set.
    EXPECT_FALSE(list->HasFlag(wxLB_MULTIPLE | wxLB_EXTENDED | wxLB_SORT | wxLB_ALWAYS_SB | wxLB_NO_SB));
  }
  // Without wxTE_PROCESS_ENTER, pressing Enter in these one-line entries produces no text-enter
  // event.
  for (wxTextCtrl* one : {f.nestingEntry, f.maxCostEntry}) {
    EXPECT_FALSE(one->IsMultiLine());
    EXPECT_FALSE(one->HasFlag(wxTE_PROCESS_ENTER));
  }
  // The two displays wrap at any character and have no horizontal scrolling.
  for (wxTextCtrl* wrapped : {f.patternDisplay, f.conditionDisplay}) {
    EXPECT_TRUE(wrapped->IsMultiLine());
    EXPECT_TRUE(wrapped->HasFlag(wxTE_CHARWRAP));
    EXPECT_FALSE(wrapped->HasFlag(wxHSCROLL | wxTE_DONTWRAP));
  }
  // Read-only: only the combo's listed choices can be picked.
  EXPECT_TRUE(f.conditionCombo->HasFlag(wxCB_READONLY));
  EXPECT_TRUE(f.filterTypeRadio->HasFlag(wxRA_SPECIFY_ROWS));
  EXPECT_TRUE(f.resultTypeRadio->HasFlag(wxRA_SPECIFY_COLS));
  // "P" beside "N"; "Embeddings" above "Number of embeddings".
  EXPECT_GT(f.filterTypeRadio->GetSize().x, f.filterTypeRadio->GetSize().y);
  EXPECT_GT(f.resultTypeRadio->GetSize().y, f.filterTypeRadio->GetSize().y);
  // Both radio boxes carry no label of their own.
  EXPECT_EQ(fromWx(f.filterTypeRadio->GetLabel()), "");
  EXPECT_EQ(fromWx(f.resultTypeRadio->GetLabel()), "");
}

// Each widget must show the ControlState that the presenter's view holds for the same index; the
// fields checked depend on the widget's class.
TEST_F(MainFrameTest, ControlsShowTheirFirstState) {
  MainFrame& f = *frame;
  const auto widgets = f.controlWidgets();
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    // The member pointer in mainWindowControls[i] is applied to the view with .* to reach that
    // control's state.
    const ControlState& want = f.presenter().view.*mainWindowControls[i].member;
    wxWindow* w = widgets[i];
    SCOPED_TRACE(std::string(mainWindowControls[i].name));
    EXPECT_EQ(fromWx(w->GetToolTipText()), want.tooltip);
    if (dynamic_cast<wxButton*>(w) || dynamic_cast<wxStaticText*>(w)) {
      EXPECT_EQ(fromWx(w->GetLabel()), want.label);
    }
    // One branch covers list boxes, radio boxes and the combo, since all of them derive from
    // wxItemContainerImmutable.
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(w)) {
      std::vector<std::string> got;
      for (unsigned k = 0; k < items->GetCount(); ++k) got.push_back(fromWx(items->GetString(k)));
      EXPECT_EQ(got, want.items);
      // GetSelection gives wxNOT_FOUND (-1) when nothing is selected, so -1 in the state stands
      // for no selection.
      EXPECT_EQ(items->GetSelection(), want.selection);
    }
    if (auto* text = dynamic_cast<wxTextCtrl*>(w)) {
      EXPECT_EQ(fromWx(text->GetValue()), want.text);
    }
  }
  // What the user sees, spelled out for the controls people look at first.
  EXPECT_EQ(fromWx(f.conditionCombo->GetValue()), "Add Function");
  EXPECT_EQ(fromWx(f.nestingEntry->GetValue()), "No Nesting");
  EXPECT_EQ(fromWx(f.filterList->GetStringSelection()), "Filter the best one");
  EXPECT_EQ(fromWx(f.filterTypeRadio->GetStringSelection()), "P");
  EXPECT_EQ(fromWx(f.resultTypeRadio->GetStringSelection()), "Embeddings");
  // Compared through lines(), so a trailing newline in the tooltip does not matter.
  EXPECT_EQ(lines(fromWx(f.filterTypeRadio->GetToolTipText())),
            (std::vector<std::string>{"Filter Type", "P->Positive", "N->Negative"}));
  EXPECT_EQ(lines(fromWx(f.resultTypeRadio->GetToolTipText())),
            (std::vector<std::string>{"For the choice \"Number of embeddings\"", "you have to specify the maximum cost"}));
  // Only the line count of this tooltip is checked.
  EXPECT_EQ(lines(fromWx(f.insertChoiceList->GetToolTipText())).size(), 2u);
}

TEST_F(MainFrameTest, ExactlyFourControlsStartDisabled) {
  MainFrame& f = *frame;
  const std::set<wxWindow*> disabled = {f.executeLoadedButton, f.maxCostEntry, f.insertChoiceList, f.saveQueryButton};
  // IsThisEnabled reads the control's own flag and ignores its parents; the test passes only if
  // exactly the four controls in the set are off.
  for (wxWindow* w : f.controlWidgets()) EXPECT_EQ(w->IsThisEnabled(), !disabled.count(w)) << fromWx(w->GetName());
  // IsEnabled also requires every ancestor to be enabled, so this checks the whole chain above the
  // execute button.
  EXPECT_TRUE(f.executeButton->IsEnabled());
  for (wxWindow* w : {static_cast<wxWindow*>(f.framePanel), static_cast<wxWindow*>(f.tabBook)})
    EXPECT_TRUE(w->IsEnabled());
}

TEST_F(MainFrameTest, OnlyThePatternAreaAndTheCostEntryAcceptTyping) {
  // The nesting entry and the condition display are read-only, so the user cannot type into them.
  EXPECT_FALSE(frame->nestingEntry->IsEditable());
  EXPECT_FALSE(frame->conditionDisplay->IsEditable());
  EXPECT_TRUE(frame->patternDisplay->IsEditable());
  EXPECT_TRUE(frame->maxCostEntry->IsEditable());
}

// The frame cannot be smaller than its layout, so the height is 500 only
// where the layout's minimum allows it.
TEST_F(MainFrameTest, ClientSizeIs650WideAndAtLeast500High) {
  // For example, a layout minimum 540 high gives a client height of 540, while a minimum of 430
  // gives 500.
  const wxSize minimum = frame->GetSizer()->GetMinSize();
  const wxSize client = frame->GetClientSize();
  EXPECT_LE(minimum.x, 650);
  EXPECT_EQ(client.x, 650);
  EXPECT_EQ(client.y, std::max(500, minimum.y));
  // A request below the layout's minimum is clamped, so each side stays at least the minimum.
  frame->SetClientSize(100, 100);
  EXPECT_GE(frame->GetClientSize().x, minimum.x);
  EXPECT_GE(frame->GetClientSize().y, minimum.y);
}

TEST_F(MainFrameTest, FixedListsShowAllTheirRowsAtOpeningSize) {
  // Scrolled to the top, with nothing under the bottom pixel row: every row
  // is whole.
  for (wxListBox* list : {frame->filterList, frame->insertChoiceList}) {
    // A hit at y 1 giving row 0 means the list is scrolled to the top; wxNOT_FOUND at the last
    // pixel row means the last row ends above it.
    const int bottom = list->GetClientSize().y - 1;
    EXPECT_EQ(list->HitTest(wxPoint(10, 1)), 0);
    EXPECT_EQ(list->HitTest(wxPoint(10, bottom)), wxNOT_FOUND)
        << fromWx(list->GetString(list->GetCount() - 1)) << " is cut off";
  }
}

// After 200 more pixels of height, the controls in `grow` must get strictly taller and those in
// `keep` must keep the exact height they had.
TEST_F(MainFrameTest, ExtraHeightGoesToListsComboAndTextAreas) {
  MainFrame& f = *frame;
  const std::vector<wxWindow*> grow = {f.xmlFileList, f.loadXmlButton, f.insertChoiceList, f.conditionCombo,
                                       f.patternDisplay, f.conditionDisplay};
  const std::vector<wxWindow*> keep = {f.patternUndoButton, f.conditionUndoButton, f.discardButton,
                                       f.saveQueryButton,   f.executeButton,       f.quitButton,
                                       f.nestingEntry,      f.addNestedButton,     f.deleteNestedButton,
                                       f.filterList,        f.filterTypeRadio,     f.resultTypeRadio};
  std::map<wxWindow*, wxRect> before;
  for (wxWindow* w : grow) before[w] = w->GetRect();
  for (wxWindow* w : keep) before[w] = w->GetRect();
  const wxSize client = f.GetClientSize();
  // Layout runs explicitly so the sizers have placed everything before sizes are read.
  f.SetClientSize(client.x, client.y + 200);
  f.Layout();
  ASSERT_TRUE(testing::drawn(f));
  for (wxWindow* w : grow)
    EXPECT_GT(w->GetSize().y, before[w].height) << fromWx(w->GetClassInfo()->GetClassName());
  for (wxWindow* w : keep)
    EXPECT_EQ(w->GetSize().y, before[w].height) << fromWx(w->GetClassInfo()->GetClassName());
  // The command buttons stay at the top left of their panel, 10 pixels apart.
  EXPECT_EQ(f.discardButton->GetPosition(), wxPoint(0, 0));
  // GetRight is the last pixel inside the rectangle, hence the + 1: a discard button at x 0 and 80
  // wide ends at 79, so "Save" must start at 90.
  EXPECT_EQ(f.saveQueryButton->GetPosition().x, f.discardButton->GetRect().GetRight() + 1 + 10);
}

// The same check as for height, with 200 more pixels of width.
TEST_F(MainFrameTest, ExtraWidthGoesToTheWideControls) {
  MainFrame& f = *frame;
  const std::vector<wxWindow*> grow = {f.xmlFileList, f.nestingEntry, f.patternDisplay, f.conditionDisplay};
  const std::vector<wxWindow*> keep = {f.loadXmlButton,    f.addNestedButton, f.deleteNestedButton, f.filterList,
                                       f.insertChoiceList, f.conditionCombo,  f.maxCostEntry,      f.resultTypeRadio};
  std::map<wxWindow*, int> before;
  for (wxWindow* w : grow) before[w] = w->GetSize().x;
  for (wxWindow* w : keep) before[w] = w->GetSize().x;
  const wxSize client = f.GetClientSize();
  f.SetClientSize(client.x + 200, client.y);
  f.Layout();
  ASSERT_TRUE(testing::drawn(f));
  for (wxWindow* w : grow) EXPECT_GT(w->GetSize().x, before[w]) << fromWx(w->GetClassInfo()->GetClassName());
  for (wxWindow* w : keep) EXPECT_EQ(w->GetSize().x, before[w]) << fromWx(w->GetClassInfo()->GetClassName());
}

TEST_F(MainFrameTest, PagesAndBoxesKeepTheirMargins) {
  MainFrame& f = *frame;
  // 5 pixels between each page's edges and its contents.
  EXPECT_EQ(f.genericInfoPanel->GetPosition(), wxPoint(5, 5));
  EXPECT_EQ(f.loadQueryButton->GetPosition().x, 5);
  const wxRect command = f.commandPanel->GetRect();
  // The last pixel column plus one, plus a 5-pixel margin, equals the page's client width; the
  // next line checks the same against the height.
  EXPECT_EQ(command.GetRight() + 1 + 5, f.buildPage->GetClientSize().x);
  EXPECT_EQ(command.GetBottom() + 1 + 5, f.buildPage->GetClientSize().y);
  // 5 pixels between neighbouring groups of the "Build" page.
  EXPECT_EQ(f.patternPanel->GetPosition().y, f.genericInfoPanel->GetRect().GetBottom() + 1 + 5);
  // The XML row: "Load Xml", 5 pixels, the list.
  EXPECT_EQ(f.xmlFileList->GetPosition().x, f.loadXmlButton->GetRect().GetRight() + 1 + 5);
  // The pattern row: the choice column, 10 pixels, the pattern area.
  EXPECT_EQ(f.patternDisplay->GetPosition().x,
            std::max(f.insertChoiceList->GetRect().GetRight(), f.patternUndoButton->GetRect().GetRight()) + 1 + 10);
}

// Each pass builds its own frame over its own FakeServices, apart from the fixture's frame, once
// for each of the two quit buttons.
TEST_F(MainFrameTest, QuitButtonsCloseTheFrame) {
  for (int which = 0; which < 2; ++which) {
    FakeServices local;
    auto* f = new MainFrame(local);
    bool destroyed = false;
    f->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
      // Only the frame's own destroy event counts, not those of its children; Skip lets other
      // handlers see the event too.
      if (e.GetEventObject() == f) destroyed = true;
      e.Skip();
    });
    wxButton* quit = which == 0 ? f->quitButton : f->quitLoadButton;
    wxCommandEvent click(wxEVT_BUTTON, quit->GetId());
    click.SetEventObject(quit);
    // The handlers run synchronously, but the frame may close later, so waitUntil polls for the
    // destroy event.
    quit->GetEventHandler()->ProcessEvent(click);
    testing::waitUntil([&] { return destroyed; }, "the frame to close");
    EXPECT_TRUE(destroyed) << which;
    // A frame that never closed is destroyed here so that it does not outlive the pass and its
    // `local` services.
    if (!destroyed) f->Destroy();
  }
}

// The values set through the widgets must be in the presenter's view when the callback runs; the
// view's changes must reach the widgets even though the callback throws; the FatalError must come
// back as a single warning parented on the frame.
TEST_F(MainFrameTest, DispatchKeepsTypedTextAndTurnsErrorsIntoWarnings) {
  MainFrame& f = *frame;
  // ChangeValue sends no text event, unlike SetValue, so only dispatch itself can copy these
  // values into the view.
  f.patternDisplay->ChangeValue("typed");
  // The cost entry starts disabled, so it is enabled before a value is put into it.
  f.maxCostEntry->Enable();
  f.maxCostEntry->ChangeValue("7");
  f.filterList->SetSelection(2);
  std::string costSeen;
  int filterSeen = -1;
  f.dispatch([&] {
    costSeen = f.presenter().view.maxCostEntry.text;
    filterSeen = f.presenter().view.filterList.selection;
    f.presenter().view.conditionDisplay.setText("&X match a&");
    throw FatalError("cannot read 'gone.xml'");
  });
  EXPECT_EQ(costSeen, "7");
  EXPECT_EQ(filterSeen, 2);
  EXPECT_EQ(fromWx(f.patternDisplay->GetValue()), "typed");
  EXPECT_EQ(fromWx(f.conditionDisplay->GetValue()), "&X match a&");
  ASSERT_EQ(services.warnings.size(), 1u);
  EXPECT_EQ(services.warnings[0].parent, handleOf(frame));
  EXPECT_EQ(services.warnings[0].message, "cannot read 'gone.xml'");
}

// Skipped when no screenshot can be taken; more than 16 colours tells a drawn window from an empty
// one.
TEST_F(MainFrameTest, Screenshot) {
  const std::optional<testing::Screenshot> shot = testing::saveScreenshot(*frame, "main-window");
  if (!shot) GTEST_SKIP() << "ImageMagick's import is missing";
  EXPECT_GE(shot->width, 650);
  EXPECT_GE(shot->height, 500);
  EXPECT_GT(shot->colours, 16) << "a blank or nearly blank window";
}

}  // namespace
}  // namespace vorn::gui::wx
