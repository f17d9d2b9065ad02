/*
 * These tests cover the node dialogs (text or variable entry, boolean node, node insertion and
 * boolean kind) as wx views driven over their presenters. Each test builds a view under a parent
 * frame with FakeServices, sends it synthetic events through send, select, choose and click, and
 * then reads the widgets and presenter().result(). Nested questions are answered by the fake's
 * onAskText and onBooleanNodeDialog callbacks, and warnings are compared with services.warnings,
 * each tied to the dialog's handle. Later tests show the dialogs to check row visibility and
 * toolkit warnings; one runs the real WxServices modally, acting from inside the modal loop
 * through CallAfter.
 */
#include "gui/wx/NodeDialogViews.hpp"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <utility>

#include "gui/FakeServices.hpp"
#include "gui/wx/WxServices.hpp"
#include "gui/wx/WxTestSupport.hpp"
#include "index/ClassTable.hpp"

namespace vorn::gui::wx {
namespace {

using gui::testing::FakeServices;
using gui::testing::Warning;
using Strings = std::vector<std::string>;

// Parent for every dialog in a test; it is never shown, and it is destroyed when the fixture goes
// away.
struct Frame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "test");
  ~Frame() { frame->Destroy(); }
};

// Builds a command event carrying the window's id, the window and `index`, and processes it
// synchronously; buttons keep the default of -1.
void send(wxWindow* w, wxEventType type, int index = -1) {
  wxCommandEvent e(type, w->GetId());
  e.SetEventObject(w);
  e.SetInt(index);
  w->GetEventHandler()->ProcessEvent(e);
}
// A click on a row: the press, the selection, the release, and what the
// list does once the click is over.
void select(wxListBox* list, int index) {
  // The press comes before the selection, so handlers that watch the mouse see the click start.
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  press.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(press);
  // SetSelection emits no event, so the listbox event is sent by hand; with index -1,
  // SetSelection(wxNOT_FOUND) clears the selection.
  list->SetSelection(index);
  send(list, wxEVT_LISTBOX, index);
  wxMouseEvent release(wxEVT_LEFT_UP);
  release.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(release);
  // Runs anything the handlers queued, so the test sees the state after the click has finished.
  wxTheApp->ProcessPendingEvents();
}
// Sets the radio button and sends the event that a user's choice would send.
void choose(wxRadioBox* radio, int index) {
  radio->SetSelection(index);
  send(radio, wxEVT_RADIOBOX, index);
}
void click(wxButton* button) { send(button, wxEVT_BUTTON); }

// The labels of the rows, top to bottom, with duplicates kept.
Strings items(const wxListBox* list) {
  Strings out;
  for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(fromWx(list->GetString(i)));
  return out;
}
Strings items(const wxRadioBox* radio) {
  Strings out;
  for (unsigned i = 0; i < radio->GetCount(); ++i) out.push_back(fromWx(radio->GetString(i)));
  return out;
}
std::string tip(const wxWindow* w) { return fromWx(w->GetToolTipText()); }
std::string label(const wxWindow* w) { return fromWx(w->GetLabel()); }

// "1" or "0" per window, enabled or not.
std::string enabledSet(std::initializer_list<const wxWindow*> ws) {
  std::string out;
  // IsThisEnabled reads only the window's own flag, not its parents'.
  for (const wxWindow* w : ws) out += w->IsThisEnabled() ? '1' : '0';
  return out;
}
// The order is fixed: tag list, operator list, renaming radio, ">>", "Text >>", "Var >>", inserted
// list, OK, Cancel. For example, "110011101" means the two lists are on, radio and ">>" off, Text
// and Var on, inserted list on, OK off, Cancel on.
std::string enabledSet(const InsertionWidgets& w) {
  return enabledSet({w.tagList, w.booleanOpList, w.renamingRadio, w.insertTagButton, w.insertTextButton,
                     w.insertVarButton, w.insertedList, w.okButton, w.cancelButton});
}

// The tag list must show `tags` as given, duplicates included and unsorted.
void expectSharedControls(const InsertionWidgets& w, const Strings& tags) {
  EXPECT_EQ(items(w.tagList), tags);
  EXPECT_EQ(tip(w.tagList), "Select the tag(s) you want to insert");
  EXPECT_EQ(items(w.booleanOpList), (Strings{"and", "or", "xor"}));
  EXPECT_EQ(tip(w.booleanOpList), "Select if you want to insert a boolean operator");
  EXPECT_EQ(items(w.renamingRadio), (Strings{"Without renaming", "With renaming"}));
  EXPECT_EQ(tip(w.renamingRadio), "Select the search mode for the selected tag");
  EXPECT_EQ(w.renamingRadio->GetSelection(), 0);
  EXPECT_EQ(label(w.insertTagButton), ">>");
  EXPECT_EQ(label(w.insertTextButton), "Text >>");
  EXPECT_EQ(label(w.insertVarButton), "Var >>");
  EXPECT_EQ(tip(w.insertedList), "Displays the inserted nodes");
  EXPECT_EQ(w.insertedList->GetCount(), 0u);
  EXPECT_EQ(label(w.okButton), "OK");
  EXPECT_EQ(label(w.cancelButton), "Cancel");
  // None of the three lists starts with a row selected.
  for (const wxListBox* l : {w.tagList, w.booleanOpList, w.insertedList}) EXPECT_EQ(l->GetSelection(), wxNOT_FOUND);
}

// The buttons keep their own size, under the list or radio box that takes
// the spare height of their column.
void expectButtonsUnderTheirList(const InsertionWidgets& w) {
  // A button at its best size has not been stretched by the layout.
  for (const wxButton* b : {w.insertTagButton, w.insertTextButton, w.insertVarButton, w.okButton, w.cancelButton})
    EXPECT_EQ(b->GetSize(), b->GetBestSize()) << label(b);
  EXPECT_LE(w.renamingRadio->GetRect().GetBottom(), w.insertTagButton->GetPosition().y);
  EXPECT_LT(w.insertTagButton->GetPosition().y, w.insertTextButton->GetPosition().y);
  EXPECT_LT(w.insertTextButton->GetPosition().y, w.insertVarButton->GetPosition().y);
  EXPECT_LE(w.insertedList->GetRect().GetBottom(), w.okButton->GetPosition().y);
  EXPECT_LT(w.okButton->GetPosition().y, w.cancelButton->GetPosition().y);
  // The radio box and the inserted list are at least as wide as the buttons under them.
  EXPECT_GE(w.renamingRadio->GetSize().x, w.insertTextButton->GetSize().x);
  EXPECT_GE(w.insertedList->GetSize().x, w.cancelButton->GetSize().x);
  // The operator list stands under the "What to insert" box.
  EXPECT_LT(w.tagList->GetRect().GetBottom(), w.booleanOpList->GetPosition().y);
}

struct NodeDialogViewsTest : ::testing::Test {
  Frame f;
  FakeServices services;
  // "item" appears twice, to check that the lists keep duplicates.
  Strings tags{"item", "name", "item"};
};

TEST_F(NodeDialogViewsTest, TextEntryDialog) {
  // Taken by value, so each literal becomes a std::string for the concatenations below.
  for (const std::string kind : {"Text", "Var"}) {
    TextVarDialogView view(f.frame, services, kind);
    EXPECT_EQ(fromWx(view.GetTitle()), "Add " + kind);
    EXPECT_EQ(view.GetClientSize(), wxSize(240, 90));
    EXPECT_EQ(label(view.label), "Enter " + kind);
    EXPECT_EQ(fromWx(view.entry->GetValue()), "");
    EXPECT_EQ(label(view.okButton), "OK");
    EXPECT_EQ(label(view.cancelButton), "Cancel");
    EXPECT_EQ(enabledSet({view.label, view.entry, view.okButton, view.cancelButton}), "1111");
    // Cancel is left out of the tooltip check.
    for (const wxWindow* w : {(wxWindow*)view.label, (wxWindow*)view.entry, (wxWindow*)view.okButton})
      EXPECT_EQ(tip(w), "");
    EXPECT_LT(view.label->GetPosition().x, view.entry->GetPosition().x);
    EXPECT_LT(view.entry->GetRect().GetBottom(), view.okButton->GetPosition().y);
  }
}

TEST_F(NodeDialogViewsTest, TextEntryOkGivesTheTextAsTypedAndCloseGivesNothing) {
  {
    TextVarDialogView view(f.frame, services, "Text");
    // OK must give back the text exactly as typed: spaces and the quote are kept, not trimmed.
    view.entry->SetValue("  a'b ");
    click(view.okButton);
    EXPECT_TRUE(view.presenter().ended());
    EXPECT_EQ(view.presenter().result(), std::optional<std::string>("  a'b "));
  }
  {
    TextVarDialogView view(f.frame, services, "Text");
    view.entry->SetValue("abc");
    // Closing does not end the presenter, and the typed text is dropped.
    view.Close();
    EXPECT_FALSE(view.presenter().ended());
    EXPECT_EQ(view.presenter().result(), std::nullopt);
  }
}

TEST_F(NodeDialogViewsTest, BooleanNodeDialogAsItOpens) {
  // The flag decides only whether "Var >>" starts enabled: "110011101" with 1, "110010101" with 0.
  for (int flag : {1, 0}) {
    BooleanNodeDialogView view(f.frame, services, tags, {"X"}, flag);
    EXPECT_EQ(fromWx(view.GetTitle()), "Node insertion: And/Or/Xor");
    EXPECT_EQ(view.GetClientSize(), wxSize(500, 250));
    expectSharedControls(view.w, tags);
    EXPECT_EQ(enabledSet(view.w), flag ? "110011101" : "110010101");
    expectButtonsUnderTheirList(view.w);
    // The "What to insert" column takes the spare width.
    EXPECT_GT(view.w.tagList->GetSize().x, view.w.insertedList->GetSize().x);
  }
}

TEST_F(NodeDialogViewsTest, BooleanNodeDialogCollectsAndEnds) {
  BooleanNodeDialogView view(f.frame, services, tags, {"X"}, 1);
  const WindowHandle self = handleOf(&view);
  // Row 1 is "name"; picking it turns on the renaming radio and ">>".
  select(view.w.tagList, 1);
  EXPECT_EQ(enabledSet(view.w), "111111101");
  choose(view.w.renamingRadio, 1);
  click(view.w.insertTagButton);
  // Set only after the ">>" click, so that click needs no answer from the services.
  services.onAskText = [&](WindowHandle parent, const std::string& kind) -> std::optional<std::string> {
    EXPECT_EQ(parent, self);
    return kind == "Text" ? "t" : "x";
  };
  click(view.w.insertTextButton);
  click(view.w.insertVarButton);  // "x" is refused
  EXPECT_EQ(services.warnings, (std::vector<Warning>{{self, "The variable inserted is not valid"}}));
  services.onBooleanNodeDialog = [&](WindowHandle parent, const Strings& t, const Strings& v,
                                     int flag) -> std::optional<BooleanSons> {
    EXPECT_EQ(parent, self);
    EXPECT_EQ(t, tags);
    EXPECT_EQ(v, Strings{"X"});
    EXPECT_EQ(flag, 1);
    return BooleanSons{{xml::elTree("item"), xml::txTree("u")}, {"item"}, {}};
  };
  // Row 2 is "xor"; the dialog asks onBooleanNodeDialog for its sons, passing its own tags,
  // variables and flag.
  select(view.w.booleanOpList, 2);
  // The operator row is deselected once it has been handled.
  EXPECT_EQ(view.w.booleanOpList->GetSelection(), wxNOT_FOUND);
  // "$name()" comes from the tag inserted with renaming; compare "item()" inserted without
  // renaming in the node-insertion test.
  EXPECT_EQ(items(view.w.insertedList), (Strings{"$name()", "'t'", "xor ..."}));
  // Inserting does not reset the renaming choice or the tag selection.
  EXPECT_EQ(view.w.renamingRadio->GetSelection(), 1);
  EXPECT_EQ(view.w.tagList->GetSelection(), 1);
  EXPECT_TRUE(view.IsShown() || !view.presenter().ended());
  click(view.w.okButton);
  ASSERT_TRUE(view.presenter().result());
  EXPECT_EQ(view.presenter().result()->sons.size(), 3u);
  // "name" from the ">>" click, then "item" from the nested dialog's tags, in the order they were
  // inserted.
  EXPECT_EQ(view.presenter().result()->tagsIns, (Strings{"name", "item"}));
}

TEST_F(NodeDialogViewsTest, BooleanNodeDialogClosedGivesNothing) {
  BooleanNodeDialogView view(f.frame, services, tags, {}, 1);
  // Every text request is answered with "a", so the dialog ends up holding content before it is
  // closed.
  services.onAskText = [](WindowHandle, const std::string&) -> std::optional<std::string> { return "a"; };
  click(view.w.insertTextButton);
  click(view.w.insertTextButton);
  view.Close();
  EXPECT_FALSE(view.presenter().ended());
  // Content inserted before Close is dropped: there is no result.
  EXPECT_EQ(view.presenter().result(), std::nullopt);
}

TEST_F(NodeDialogViewsTest, NodeInsertionDialogAsItOpens) {
  for (const std::string choice : {"and", "or", "xor", "Single Node"}) {
    // The insertion points, with the duplicate "a", are listed as given; there are no variables
    // here.
    NodeInsertionDialogView view(f.frame, services, tags, {"a", "Root", "a"}, {}, choice);
    EXPECT_EQ(fromWx(view.GetTitle()), "Node insertion: " + choice);
    EXPECT_EQ(view.GetClientSize(), wxSize(500, 250));
    EXPECT_EQ(items(view.insertionPointList), (Strings{"a", "Root", "a"}));
    EXPECT_EQ(tip(view.insertionPointList), "Select the tag in which you want to insert the new node");
    EXPECT_EQ(view.insertionPointList->GetSelection(), wxNOT_FOUND);
    expectSharedControls(view.w, tags);
    // Until an insertion point is picked, everything is off except the point list, the inserted
    // list and Cancel.
    EXPECT_EQ(enabledSet({view.insertionPointList}) + enabledSet(view.w), "1000000101");
    expectButtonsUnderTheirList(view.w);
    // The two boxes share the spare width; the two button columns do not grow.
    EXPECT_NEAR(view.insertionPointList->GetSize().x, view.w.tagList->GetSize().x, 2);
    EXPECT_LT(view.insertionPointList->GetRect().GetRight(), view.w.tagList->GetPosition().x);
  }
}

TEST_F(NodeDialogViewsTest, NodeInsertionDialogSelectsInsertsAndEnds) {
  NodeInsertionDialogView view(f.frame, services, tags, {"a", "Root"}, {}, "Single Node");
  const WindowHandle self = handleOf(&view);
  // Row 1 is "Root": the two lists and "Text >>" turn on, while "Var >>" stays off.
  select(view.insertionPointList, 1);
  EXPECT_EQ(enabledSet({view.insertionPointList}) + enabledSet(view.w), "1110010101");
  select(view.insertionPointList, 0);
  // With row 0, "a", "Var >>" is enabled as well.
  EXPECT_EQ(enabledSet({view.insertionPointList}) + enabledSet(view.w), "1110011101");
  select(view.w.tagList, 2);
  services.onAskText = [&](WindowHandle parent, const std::string& kind) -> std::optional<std::string> {
    EXPECT_EQ(parent, self);
    EXPECT_EQ(kind, "Text");
    return "t";
  };
  click(view.w.insertTextButton);
  // After one text, the point list, the tag list, the operator list, the radio box and Text and
  // Var turn off; ">>", the inserted list, OK and Cancel stay on.
  EXPECT_EQ(enabledSet({view.insertionPointList}) + enabledSet(view.w), "0000100111");
  click(view.w.insertTagButton);
  // The tag insertion turns ">>" off as well.
  EXPECT_EQ(enabledSet({view.insertionPointList}) + enabledSet(view.w), "0000000111");
  EXPECT_EQ(items(view.w.insertedList), (Strings{"'t'", "item()"}));
  click(view.w.okButton);
  ASSERT_TRUE(view.presenter().result());
  EXPECT_EQ(view.presenter().result()->position, 1);
  // The text "'t'" shows in the inserted list but does not appear in the result's tags.
  EXPECT_EQ(view.presenter().result()->tags, Strings{"item"});
  EXPECT_FALSE(view.IsShown());
}

TEST_F(NodeDialogViewsTest, NodeInsertionDialogWarnsOverItselfAndCloseGivesNothing) {
  NodeInsertionDialogView view(f.frame, services, tags, {"a"}, {}, "and");
  select(view.insertionPointList, 0);
  select(view.w.tagList, 0);
  click(view.w.insertTagButton);
  click(view.w.okButton);
  EXPECT_EQ(services.warnings,
            (std::vector<Warning>{{handleOf(&view), "You have inserted only one son under a boolean node"}}));
  // select(-1) clears the selection and sends index -1.
  select(view.insertionPointList, -1);  // an event without a row changes nothing
  EXPECT_TRUE(view.w.tagList->IsThisEnabled());
  view.Close();
  EXPECT_FALSE(view.presenter().ended());
  EXPECT_EQ(view.presenter().result(), std::nullopt);
}

TEST_F(NodeDialogViewsTest, NodeInsertionDialogWithEmptyVocabulary) {
  // An empty vocabulary: once a point is picked, the tag list is still empty and ">>" stays off.
  NodeInsertionDialogView view(f.frame, services, {}, {"Root"}, {}, "and");
  select(view.insertionPointList, 0);
  EXPECT_EQ(view.w.tagList->GetCount(), 0u);
  EXPECT_FALSE(view.w.insertTagButton->IsThisEnabled());
}

TEST_F(NodeDialogViewsTest, BooleanKindDialog) {
  {
    // The kind "Tag" appears in the title, the label and the end of the tag list's tooltip.
    VarTextDialogView view(f.frame, services, "Tag");
    EXPECT_EQ(fromWx(view.GetTitle()), "Add New Tag");
    EXPECT_EQ(view.GetClientSize(), wxSize(240, 70));
    EXPECT_EQ(view.tagList->GetCount(), 0u);
    EXPECT_EQ(tip(view.tagList), "Select the tag in which you want to insert the Tag");
    EXPECT_EQ(label(view.kindLabel), "Tag");
    EXPECT_EQ(items(view.operatorBox), (Strings{"And", "Or", "Xor"}));
    EXPECT_EQ(tip(view.operatorBox), "...");
    EXPECT_EQ(view.operatorBox->GetSelection(), 0);
    EXPECT_EQ(label(view.insertButton), "Insert");
    EXPECT_EQ(label(view.cancelButton), "Cancel");
    EXPECT_EQ(enabledSet({view.tagList, view.kindLabel, view.entry, view.operatorBox, view.insertButton,
                          view.cancelButton}),
              "111111");
    EXPECT_LT(view.insertButton->GetPosition().y, view.cancelButton->GetPosition().y);
    view.entry->SetValue("abc");
    choose(view.operatorBox, 2);
    click(view.insertButton);
    // The result carries the typed text and the name of the chosen operator.
    EXPECT_EQ(view.presenter().result(), (std::optional<KindEntry>(KindEntry{"abc", -1, "Xor"})));
  }
  {
    // With an empty kind the text is still appended, leaving "Add New " with its trailing space.
    VarTextDialogView view(f.frame, services, "");
    EXPECT_EQ(fromWx(view.GetTitle()), "Add New ");
    EXPECT_EQ(tip(view.tagList), "Select the tag in which you want to insert the ");
    view.entry->SetValue("abc");
    view.Close();
    EXPECT_EQ(view.presenter().result(), std::nullopt);
  }
}

// The real services run the dialogs modally; the close box ends each run
// with nothing, and "OK" of the entry dialog with the text.
template <class Act>
void whileModal(Act act) {
  // Queued with CallAfter so that the action runs inside the modal loop of the service call that
  // follows; it must therefore be queued before that blocking call. The lambda holds its own copy
  // of `act`.
  wxTheApp->CallAfter([act] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<PresenterDialog*>(w); d && d->IsModal()) {
        act(*d);
        return;
      }
    ADD_FAILURE() << "no modal dialog";
  });
}

TEST_F(NodeDialogViewsTest, ModalRunsEndWithWhatTheHandlersStored) {
  // The real services, not the fake, so each call blocks until the dialog's modal run ends.
  WxServices real;
  const WindowHandle parent = handleOf(f.frame);
  whileModal([](PresenterDialog& d) { d.Close(); });
  EXPECT_EQ(real.askText(parent, "Text"), std::nullopt);
  whileModal([](PresenterDialog& d) {
    auto& view = dynamic_cast<TextVarDialogView&>(d);
    // Each modal run opens a new dialog, so the entry starts empty.
    EXPECT_EQ(fromWx(view.entry->GetValue()), "");
    view.entry->SetValue(" x ");
    click(view.okButton);
  });
  EXPECT_EQ(real.askText(parent, "Text"), std::optional<std::string>(" x "));
  whileModal([](PresenterDialog& d) { d.Close(); });
  EXPECT_EQ(real.booleanNodeDialog(parent, {"a"}, {}, 1), std::nullopt);
  whileModal([](PresenterDialog& d) { d.Close(); });
  EXPECT_EQ(real.nodeInsertionDialog(parent, {"a"}, {"Root"}, {}, "and"), std::nullopt);
}

// The tags of examples/auction.xml.
Strings auctionTags() {
  // 28 names in alphabetical order.
  return {"address",  "asia",     "city",     "country",      "current",       "description", "emailaddress",
          "europe",   "id",       "initial",  "item",         "itemref",       "listitem",    "location",
          "name",     "open_auction", "open_auctions", "parlist", "payment",   "people",      "person",
          "phone",    "quantity", "regions",  "seller",       "site",          "street",      "text"};
}

// The rows that `list` shows from top to bottom, each with the number of
// pixel lines of it that are visible.
std::vector<std::pair<int, int>> visibleRows(wxListBox* list) {
  // Scans each pixel row at x 5 and counts runs of the same list row; pixels outside every row are
  // skipped. For example, rows 20 pixels high in a list 50 high give (0,20), (1,20), (2,10).
  std::vector<std::pair<int, int>> rows;
  const wxSize size = list->GetClientSize();
  for (int y = 0; y < size.y; ++y) {
    const int row = list->HitTest(wxPoint(5, y));
    if (row == wxNOT_FOUND) continue;
    if (rows.empty() || rows.back().first != row) rows.push_back({row, 0});
    ++rows.back().second;
  }
  return rows;
}

// Rows 0 to count - 1 of `list` are visible one under the other, each
// whole: as high as the others (a row cut by the list's edge is lower).
// The hit test of GTK's lists is a pixel or two off at the rows' edges.
void expectWholeRows(wxListBox* list, int count, const std::string& what) {
  // With a tallest run of 24, a row must cover at least 22 pixel lines; the floor of 12 stops a
  // list of tiny cut rows from passing.
  constexpr int slack = 2;
  const std::vector<std::pair<int, int>> rows = visibleRows(list);
  ASSERT_GE(rows.size(), static_cast<std::size_t>(count)) << what << ": " << rows.size() << " rows visible";
  int height = 0;
  for (const auto& [row, lines] : rows) height = std::max(height, lines);
  for (int i = 0; i < count; ++i) {
    // Row i must come i-th, so the list has to be scrolled to the top.
    EXPECT_EQ(rows[static_cast<std::size_t>(i)].first, i) << what;
    EXPECT_GE(rows[static_cast<std::size_t>(i)].second, std::max(height - slack, 12))
        << what << ": row " << i << " is cut";
  }
}

void expectNoEmptyWindow(wxWindow* parent, const std::string& what) {
  // Checks direct children only, not their descendants.
  for (wxWindow* child : parent->GetChildren()) {
    const wxSize size = child->GetSize();
    EXPECT_TRUE(size.x > 0 && size.y > 0) << what << ": " << fromWx(child->GetClassInfo()->GetClassName()) << " "
                                          << fromWx(child->GetLabel()) << " is " << size.x << " by " << size.y;
  }
}

// Shown at its opening size: the operator list keeps its three rows whole
// however many tags there are (the tag list scrolls and still shows three),
// nothing is squeezed to nothing, and the toolkit has nothing to complain of.
void expectNodeDialogLayout(wxDialog& dialog, wxWindow* panel, const InsertionWidgets& w, const std::string& what) {
  // Only the warnings added after this point count; earlier tests may have left some behind.
  const std::size_t warningsBefore = testing::toolkitWarnings().size();
  dialog.Move(20, 20);
  dialog.Show();
  ASSERT_TRUE(testing::drawn(dialog)) << what;
  EXPECT_EQ(dialog.GetClientSize(), wxSize(500, 250)) << what;
  expectWholeRows(w.booleanOpList, 3, what + ", operators");
  // min gives 0 rows for no tags and 1 row for one tag.
  expectWholeRows(w.tagList, std::min(3, static_cast<int>(w.tagList->GetCount())), what + ", tags");
  expectNoEmptyWindow(panel, what);
  // The two lists share the column's height: neither takes it all.
  EXPECT_LT(std::abs(w.tagList->GetSize().y - w.booleanOpList->GetSize().y), 60) << what;
  dialog.Hide();
  // Lets the toolkit finish its work before its warnings are read.
  testing::settle();
  const std::vector<std::string> warnings(testing::toolkitWarnings().begin() + warningsBefore,
                                          testing::toolkitWarnings().end());
  EXPECT_EQ(warnings, Strings{}) << what;
}

TEST_F(NodeDialogViewsTest, ListsShareTheirColumnWhateverTheVocabulary) {
  const std::pair<std::string, Strings> vocabularies[] = {
      {"no tags", {}}, {"one tag", {"item"}}, {"28 tags", auctionTags()}, {"114 tags", index::vocabulary()}};
  for (const auto& [name, vocabulary] : vocabularies) {
    {
      NodeInsertionDialogView view(f.frame, services, vocabulary, {"Root"}, {}, "Single Node");
      expectNodeDialogLayout(view, view.panel, view.w, "node insertion dialog, " + name);
      expectWholeRows(view.insertionPointList, 1, "insertion points, " + name);
    }
    {
      BooleanNodeDialogView view(f.frame, services, vocabulary, {}, 1);
      expectNodeDialogLayout(view, view.panel, view.w, "boolean-node dialog, " + name);
    }
  }
}

// GTK selects row 0 of a list that gets the focus with nothing selected:
// no tag is chosen by that, and ">>" stays off until the user picks one.
TEST_F(NodeDialogViewsTest, FocusAloneChoosesNoTag) {
  // The operator list gets the focus first, then the tag list, with settling after each, so the
  // last focus goes to the tag list.
  BooleanNodeDialogView view(f.frame, services, auctionTags(), {}, 1);
  view.Show();
  testing::drawn(view);
  for (wxListBox* list : {view.w.booleanOpList, view.w.tagList}) {
    list->SetFocus();
    testing::settle();
  }
  EXPECT_EQ(wxWindow::FindFocus(), view.w.tagList);
  EXPECT_EQ(view.w.tagList->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(view.w.booleanOpList->GetSelection(), wxNOT_FOUND);
  // ">>" and the renaming radio stay off, so no insertion has been armed.
  EXPECT_FALSE(view.w.insertTagButton->IsThisEnabled());
  EXPECT_FALSE(view.w.renamingRadio->IsThisEnabled());  // an opened dialog would be an unexpected call
  view.Hide();
}

// Saves what the user sees of `dialog` under the screenshot folder and
// checks that it is not blank.
void screenshot(wxDialog& dialog, const std::string& name) {
  // Placed at a fixed position before it is shown.
  dialog.Move(20, 20);
  dialog.Show();
  const std::optional<testing::Screenshot> shot = testing::saveScreenshot(dialog, name);
  dialog.Hide();
  // Hidden before the skip; GTEST_SKIP returns only from this helper, so the calling test goes on
  // with its next dialog.
  if (!shot) GTEST_SKIP() << "ImageMagick's import is missing";
  EXPECT_GE(shot->width, dialog.GetClientSize().x);
  EXPECT_GT(shot->colours, 16) << "a blank or nearly blank dialog";
}

// Each node dialog is captured after one tag insertion, once with the auction tags and once with
// the full vocabulary under a "-114" suffix.
TEST_F(NodeDialogViewsTest, Screenshots) {
  for (const auto& [suffix, vocabulary] : {std::pair<std::string, Strings>{"", auctionTags()},
                                           std::pair<std::string, Strings>{"-114", index::vocabulary()}}) {
    {
      NodeInsertionDialogView view(f.frame, services, vocabulary, {"Root"}, {}, "Single Node");
      select(view.insertionPointList, 0);
      select(view.w.tagList, 1);
      click(view.w.insertTagButton);
      screenshot(view, "node-insertion" + suffix);
    }
    {
      BooleanNodeDialogView view(f.frame, services, vocabulary, {}, 1);
      select(view.w.tagList, 0);
      click(view.w.insertTagButton);
      screenshot(view, "boolean-node" + suffix);
    }
  }
  {
    // The entry dialogs are captured as they open, empty.
    TextVarDialogView view(f.frame, services, "Text");
    screenshot(view, "text-entry");
  }
  {
    VarTextDialogView view(f.frame, services, "Tag");
    screenshot(view, "boolean-kind");
  }
}

}  // namespace
}  // namespace vorn::gui::wx
