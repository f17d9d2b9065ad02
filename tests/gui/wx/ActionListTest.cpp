// Action lists: only a click or a key press on the list runs its action,
// also a click on the row already selected; a selection made by giving the
// list the focus is undone.
#include "gui/wx/ActionList.hpp"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

#include "gui/wx/WxTestSupport.hpp"

namespace vorn::gui::wx {
namespace {

using testing::settle;
using testing::waitUntil;

class ActionListTest : public ::testing::Test {
 protected:
  ActionListTest() {
    frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(400, 300));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    other = new wxListBox(frame, wxID_ANY);
    other->Append("x");
    list = new wxListBox(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    for (const char* item : {"and", "or", "xor", "Single Node"}) list->Append(item);
    sizer->Add(other, 1, wxEXPAND);
    sizer->Add(list, 1, wxEXPAND);
    frame->SetSizer(sizer);
    bindActionList(list, [this](int index) { actions.push_back(index); });
    frame->Show();
    frame->Layout();
    testing::drawn(*frame);
  }
  ~ActionListTest() override { testing::destroyed(frame); }

  // A real click on `row`; waits until the list has acted `actionsAfter`
  // times in all and the click is over.
  void clickRow(int row, std::size_t actionsAfter) {
    const wxPoint p = testing::shownRow(list, row);
    ASSERT_NE(p.y, -1);
    ASSERT_TRUE(testing::click(p));
    waitUntil([&] { return actions.size() >= actionsAfter; }, "the list's action");
    settle();
  }

  wxFrame* frame;
  wxListBox* other;
  wxListBox* list;
  std::vector<int> actions;
};

TEST_F(ActionListTest, FocusOnAFreshListChoosesNothing) {
  // Bound after the helper, so it sees each selection event first.
  int events = 0;
  list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& e) {
    ++events;
    e.Skip();
  });
  other->SetFocus();
  settle();
  list->SetFocus();
  waitUntil([&] { return events > 0; }, "the selection that the focus makes");
  settle();
  EXPECT_EQ(wxWindow::FindFocus(), list);
  // GTK selected row 0 for the focus alone and said so.
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
}

TEST_F(ActionListTest, ClickAndKeyPressRunTheActionOncePerSelection) {
  clickRow(1, 1);
  EXPECT_EQ(actions, std::vector<int>({1}));
  EXPECT_EQ(list->GetSelection(), 1);

  wxUIActionSimulator sim;
  sim.Char(WXK_DOWN);
  waitUntil([&] { return actions.size() >= 2; }, "the list's action");
  settle();
  EXPECT_EQ(actions, std::vector<int>({1, 2}));
  EXPECT_EQ(list->GetSelection(), 2);
}

TEST_F(ActionListTest, ClickAfterAnUndoneFocusSelectionChoosesTheRow) {
  list->SetFocus();
  settle();
  ASSERT_EQ(list->GetSelection(), wxNOT_FOUND);
  clickRow(0, 1);
  EXPECT_EQ(actions, std::vector<int>({0}));
  EXPECT_EQ(list->GetSelection(), 0);
}

TEST_F(ActionListTest, ClickOnTheRowAlreadySelectedChoosesItAgain) {
  for (std::size_t clicks = 1; clicks <= 3; ++clicks) {
    clickRow(2, clicks);
    // Past GTK's double-click time.
    testing::pauseAfterClick();
  }
  EXPECT_EQ(actions, std::vector<int>({2, 2, 2}));
  EXPECT_EQ(list->GetSelection(), 2);
}

// The same rules with events sent directly, so they hold whatever the
// toolkit does with focus: a selection event without a press is put back to
// the selection the list held when it got the focus, and a click acts once
// it is released.
TEST_F(ActionListTest, SelectionWithoutPressIsPutBack) {
  auto send = [this](wxEvent& e) {
    e.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(e);
  };
  auto selected = [&](int index) {
    list->SetSelection(index);
    wxCommandEvent e(wxEVT_LISTBOX, list->GetId());
    e.SetInt(index);
    send(e);
  };
  // Sends the event and runs what it left for later.
  auto sendAndSettle = [&](wxEvent& e) {
    send(e);
    wxTheApp->ProcessPendingEvents();
  };
  list->SetSelection(2);
  wxFocusEvent focus(wxEVT_SET_FOCUS, list->GetId());
  send(focus);
  selected(0);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(list->GetSelection(), 2);

  // The selection a press made acts when the button is released, not before.
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  wxMouseEvent up(wxEVT_LEFT_UP);
  send(down);
  selected(3);
  wxTheApp->ProcessPendingEvents();
  EXPECT_TRUE(actions.empty());
  sendAndSettle(up);
  EXPECT_EQ(actions, std::vector<int>({3}));
  // One press, one action: a second selection without a press is put back
  // to the row the user chose.
  selected(1);
  sendAndSettle(up);
  EXPECT_EQ(actions, std::vector<int>({3}));
  EXPECT_EQ(list->GetSelection(), 3);

  // A press followed by the focus leaving arms nothing.
  send(down);
  wxFocusEvent away(wxEVT_KILL_FOCUS, list->GetId());
  send(away);
  selected(0);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(actions, std::vector<int>({3}));

  wxKeyEvent key(wxEVT_KEY_DOWN);
  send(key);
  selected(0);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(actions, std::vector<int>({3, 0}));
}

}  // namespace
}  // namespace vorn::gui::wx
