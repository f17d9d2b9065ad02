/*
 * Tests syncControl, which copies a ControlState onto a wx control. When the previous state is
 * passed, text is written only after a new setText, so text the user typed survives a sync that
 * only changes another field such as enabled. With nullptr everything is written, and a selection
 * of -1 clears the list's selection. Each test's controls are children of a frame that the Frame
 * helper destroys.
 */
#include "gui/wx/Sync.hpp"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx {
namespace {

// Parent for the controls under test; destroying the frame takes its child controls with it, so
// the tests never delete them.
struct Frame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "test");
  ~Frame() { frame->Destroy(); }
};

TEST(Sync, TextIsWrittenOnlyWhenThePresenterSetIt) {
  Frame f;
  auto* text = new wxTextCtrl(f.frame, wxID_ANY);
  ControlState state;
  state.setText("a(b())");
  syncControl(text, state, nullptr);
  EXPECT_EQ(fromWx(text->GetValue()), "a(b())");
  text->ChangeValue("typed by the user");
  // The previous state is what was last synced; the next sync compares against it to decide
  // whether the text must be written again.
  ControlState before = state;
  state.enabled = false;
  syncControl(text, state, &before);
  EXPECT_EQ(fromWx(text->GetValue()), "typed by the user");
  EXPECT_FALSE(text->IsThisEnabled());
  before = state;
  state.setText("");
  syncControl(text, state, &before);
  EXPECT_EQ(fromWx(text->GetValue()), "");
}

TEST(Sync, ListGetsItemsAndSelection) {
  Frame f;
  auto* list = new wxListBox(f.frame, wxID_ANY);
  ControlState state;
  state.items = {"and", "or", "xor"};
  state.selection = 1;
  state.tooltip = "Select";
  syncControl(list, state, nullptr);
  EXPECT_EQ(list->GetCount(), 3u);
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(fromWx(list->GetToolTipText()), "Select");
  state.selection = -1;
  syncControl(list, state, nullptr);
  EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
}

}  // namespace
}  // namespace vorn::gui::wx
