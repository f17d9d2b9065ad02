// The windows of the condition dialogs, the nested-query picker and the
// result viewer, built over a frame with the real services.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gui/wx/ConditionDialogsView.hpp"
#include "gui/wx/NestingDialogView.hpp"
#include "gui/wx/ResultViewerView.hpp"
#include "gui/wx/WxServices.hpp"
#include "gui/wx/WxTestSupport.hpp"

namespace vorn::gui::wx {
namespace {

namespace fs = std::filesystem;
using testing::choose;

// ---- helpers

struct Frame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Vorn 1.0");
  Frame() { frame->Show(); }
  ~Frame() { frame->Destroy(); }
};

void press(wxButton* button) {
  wxCommandEvent e(wxEVT_BUTTON, button->GetId());
  e.SetEventObject(button);
  button->HandleWindowEvent(e);
}

void select(wxListBox* list, int index) {
  list->SetSelection(index);
  wxCommandEvent e(wxEVT_LISTBOX, list->GetId());
  e.SetEventObject(list);
  e.SetInt(index);
  list->HandleWindowEvent(e);
}

// Typing: the text control sends its text event as for the user's keys.
void type(wxTextCtrl* entry, const std::string& text) { entry->SetValue(toWx(text)); }

std::vector<std::string> itemsOf(const wxItemContainerImmutable& c) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < c.GetCount(); ++i) items.push_back(fromWx(c.GetString(i)));
  return items;
}

// The panel's controls in creation order (which is also the Tab order),
// without the boxes that the layout adds.
std::vector<wxWindow*> controlsOf(wxWindow* panel) {
  std::vector<wxWindow*> out;
  for (wxWindow* child : panel->GetChildren())
    if (!dynamic_cast<wxStaticBox*>(child)) out.push_back(child);
  return out;
}

// What every dialog of the family shares: its one panel, no resizable
// border, no default button and no standard OK or Cancel identifier.
void expectDialogFrame(wxDialog& dialog, wxWindow* frame, wxPanel* panel) {
  EXPECT_EQ(dialog.GetParent(), frame);
  EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(dialog.HasFlag(wxCAPTION));
  EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
  EXPECT_TRUE(dialog.HasFlag(wxSYSTEM_MENU));
  EXPECT_EQ(dialog.GetDefaultItem(), nullptr);
  std::vector<wxWindow*> windows;
  for (wxWindow* child : dialog.GetChildren()) windows.push_back(child);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], panel);
  for (wxWindow* child : panel->GetChildren()) {
    EXPECT_NE(child->GetId(), wxID_OK);
    EXPECT_NE(child->GetId(), wxID_CANCEL);
    EXPECT_TRUE(child->GetToolTipText().empty());
  }
}

// An expected modal dialog of type T that the test itself drives.
template <class T>
class Expect : public wxExpectModalBase<T, Expect<T>> {
 public:
  explicit Expect(std::function<int(T*)> script) : script_(std::move(script)) {}

 protected:
  int OnInvoked(T* dialog) const override { return script_(dialog); }

 private:
  std::function<int(T*)> script_;
};

// The "Attention" box over `parent` with `message`.
// `parent` points to where the test keeps the expected parent, which may be
// known only once earlier dialogs have opened.
Expect<wxMessageDialog> attention(wxWindow* const* parent, const std::string& message) {
  return Expect<wxMessageDialog>([parent, message](wxMessageDialog* box) {
    EXPECT_EQ(box->GetParent(), *parent);
    EXPECT_EQ(fromWx(box->GetCaption()), "Attention");
    EXPECT_EQ(fromWx(box->GetMessage()), message);
    EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_EXCLAMATION);
    EXPECT_TRUE(box->GetMessageDialogStyle() & wxOK);
    return wxID_OK;
  });
}

// Saves a picture of the whole display when VORN_SCREENSHOTS is set, so
// that a person can look at what a user sees: every shown dialog drawn
// first (the empty frame under them draws nothing of its own).
void screenshot(const std::string& name) {
  if (!std::getenv("VORN_SCREENSHOTS")) return;
  for (wxWindow* w : wxTopLevelWindows)
    if (dynamic_cast<wxDialog*>(w) && w->IsShown()) testing::drawn(*w);
  fs::create_directories(VORN_SCREENSHOT_DIR);
  const std::string file = std::string(VORN_SCREENSHOT_DIR) + "/" + name + ".png";
  const std::string command = "import -window root '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The newest modal dialog that is a T, or none.
template <class T>
T* newestModal() {
  T* found = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<T*>(w); d && d->IsModal()) found = d;
  return found;
}

// Calls `act` from within the modal loop of the next modal dialog that is
// a T, once that dialog is drawn (a timer that watches for it ticks in
// every event loop).
template <class T>
class WhenDrawn : public wxTimer {
 public:
  explicit WhenDrawn(std::function<void(T&)> act) : act_(std::move(act)), running_(newestModal<T>()) {
    Start(10);
  }
  ~WhenDrawn() override { Stop(); }
  bool acted() const { return acted_; }
  void Notify() override {
    T* d = newestModal<T>();
    if (d == running_) return;
    if (d != dialog_) {
      // A new dialog: ask for its drawing and watch for it.
      dialog_ = d;
      since_ = testing::delivered().mark();
      if (d) d->Refresh();
      return;
    }
    if (!d || !testing::delivered().paintedAfter(d, since_)) return;
    Stop();
    testing::roundTrip();
    acted_ = true;
    act_(*d);
  }

 private:
  std::function<void(T&)> act_;
  T* const running_;  // the modal dialog already there, not the next one
  T* dialog_ = nullptr;
  testing::DeliveredEvents::Mark since_ = 0;
  bool acted_ = false;
};

// Runs `run`, which shows a dialog modally for real: once the dialog is on
// screen, `script` runs inside its modal loop (and should end it); a guard
// ends every modal run that hangs.
void runModal(const std::function<void()>& run, const std::function<void()>& script) {
  WhenDrawn<wxDialog> start([&](wxDialog&) { script(); });
  bool hung = false;
  wxTimer guard;
  guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    hung = true;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) d->EndModal(0);
  });
  guard.StartOnce(static_cast<int>(std::chrono::milliseconds(testing::hangLimit).count()));
  run();
  start.Stop();
  EXPECT_TRUE(start.acted()) << "the modal dialog was never drawn";
  EXPECT_FALSE(hung) << "a modal run did not end";
}

// The newest child of `parent` that is a T.
template <class T>
T* newestChild(wxWindow* parent) {
  const wxWindowList& children = parent->GetChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto* t = dynamic_cast<T*>(*it)) return t;
  return nullptr;
}

// A scratch folder, removed with what the test left in it.
struct Scratch {
  fs::path dir;
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          (std::string("vorn_views_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(dir / name, std::ios::binary) << content;
    return (dir / name).string();
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// What a user's choice in a file dialog leaves behind. The GTK chooser takes
// a path set from code only once it has run its own events.
void choosePath(wxFileDialog& dialog, const std::string& path) {
  dialog.SetPath(toWx(path));
  testing::waitUntil([&] { return fromWx(dialog.GetPath()) == path; }, "the file dialog to take the path");
  EXPECT_EQ(fromWx(dialog.GetPath()), path);
}

// ---- nested-query picker

// The picker's open dialog, answered with `path` (or cancelled).
Expect<wxFileDialog> queryFileDialog(wxWindow* const* parent, const std::string& path, int answer = wxID_OK) {
  return Expect<wxFileDialog>([parent, path, answer](wxFileDialog* d) {
    EXPECT_EQ(d->GetParent(), *parent);
    EXPECT_EQ(fromWx(d->GetMessage()), "Query File");
    EXPECT_EQ(fromWx(d->GetWildcard()), "Query file (*.vorn)|*.vorn");
    EXPECT_TRUE(d->HasFlag(wxFD_OPEN));
    EXPECT_TRUE(d->HasFlag(wxFD_FILE_MUST_EXIST));
    EXPECT_FALSE(d->HasFlag(wxFD_CHANGE_DIR));
    if (answer == wxID_OK) choosePath(*d, path);
    return answer;
  });
}

TEST(NestingDialogView, TitleControlsAndLayoutBeforeAnyLoad) {
  Frame f;
  WxServices services;
  NestingDialogView view(f.frame, services);
  EXPECT_EQ(fromWx(view.GetTitle()), "Nesting query");
  EXPECT_EQ(view.GetClientSize(), wxSize(400, 200));
  expectDialogFrame(view, f.frame, view.panel);
  EXPECT_EQ(controlsOf(view.panel),
            (std::vector<wxWindow*>{view.loadQuery, view.pickerList, view.ok, view.cancel}));
  EXPECT_EQ(fromWx(view.loadQuery->GetLabel()), "Load Query");
  EXPECT_EQ(fromWx(view.ok->GetLabel()), "OK");
  EXPECT_EQ(fromWx(view.cancel->GetLabel()), "Cancel");
  EXPECT_EQ(view.pickerList->GetCount(), 0u);
  EXPECT_TRUE(view.pickerList->HasFlag(wxLB_SINGLE));
  EXPECT_TRUE(view.pickerList->HasFlag(wxHSCROLL));
  EXPECT_FALSE(view.ok->IsThisEnabled());
  EXPECT_TRUE(view.loadQuery->IsThisEnabled());
  EXPECT_TRUE(view.cancel->IsThisEnabled());
  // The cells share the height: the list's box lies between the button and
  // the row of "OK" and "Cancel", each inside the 5-pixel margin.
  EXPECT_EQ(view.loadQuery->GetPosition(), wxPoint(5, view.loadQuery->GetPosition().y));
  EXPECT_LT(view.loadQuery->GetRect().GetBottom(), view.pickerList->GetPosition().y);
  EXPECT_LT(view.pickerList->GetRect().GetBottom(), view.ok->GetPosition().y);
  EXPECT_EQ(view.ok->GetPosition().x, 5);
  EXPECT_EQ(view.cancel->GetPosition().x, view.ok->GetRect().GetRight() + 1 + 10);
  EXPECT_EQ(view.ok->GetPosition().y, view.cancel->GetPosition().y);
}

TEST(NestingDialogView, LoadsThroughTheRealOpenDialogAndFileRead) {
  Frame f;
  Scratch s;
  const std::string first = s.write("a.vorn", "\r\nA\r\nB");
  const std::string second = s.write("b.vorn", "C\n");
  WxServices services;
  NestingDialogView view(f.frame, services);
  wxWindow* self = &view;
  view.Show();
  wxTEST_DIALOG(press(view.loadQuery), queryFileDialog(&self, first));
  EXPECT_EQ(itemsOf(*view.pickerList), (std::vector<std::string>{"Query: ", "Query: A", "Query: B"}));
  EXPECT_EQ(view.pickerList->GetSelection(), wxNOT_FOUND);
  select(view.pickerList, 1);
  EXPECT_TRUE(view.ok->IsThisEnabled());
  screenshot("nesting_dialog");

  // A cancelled open dialog keeps the items and the selection.
  wxTEST_DIALOG(press(view.loadQuery), queryFileDialog(&self, "", wxID_CANCEL));
  EXPECT_EQ(view.pickerList->GetCount(), 3u);
  EXPECT_EQ(view.pickerList->GetSelection(), 1);

  // A reload replaces the items and leaves nothing selected; "OK" stays
  // enabled and does nothing until an item is selected.
  wxTEST_DIALOG(press(view.loadQuery), queryFileDialog(&self, second));
  EXPECT_EQ(itemsOf(*view.pickerList), (std::vector<std::string>{"Query: C", "Empty File"}));
  EXPECT_EQ(view.pickerList->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(view.ok->IsThisEnabled());
  press(view.ok);
  EXPECT_FALSE(view.presenter().ended());
  EXPECT_TRUE(view.IsShown());

  select(view.pickerList, 1);
  press(view.ok);
  EXPECT_TRUE(view.presenter().ended());
  EXPECT_EQ(view.presenter().result(), "ile");
  EXPECT_FALSE(view.IsShown());
}

TEST(NestingDialogView, UnreadableFileIsReportedOverThePickerWhichKeepsItsItems) {
  Frame f;
  Scratch s;
  const std::string file = s.write("a.vorn", "A\nB");
  WxServices services;
  NestingDialogView view(f.frame, services);
  wxWindow* self = &view;
  view.Show();
  wxTEST_DIALOG(press(view.loadQuery), queryFileDialog(&self, file));
  select(view.pickerList, 0);
  // The file goes away between its choice and its reading.
  const std::string gone = s.write("gone.vorn", "");
  auto chooseThenRemove = Expect<wxFileDialog>([&](wxFileDialog* d) {
    choosePath(*d, gone);
    fs::remove(gone);
    return wxID_OK;
  });
  wxTEST_DIALOG(press(view.loadQuery), chooseThenRemove,
                attention(&self, "cannot read '" + gone + "': No such file or directory"));
  EXPECT_EQ(itemsOf(*view.pickerList), (std::vector<std::string>{"Query: A", "Query: B"}));
  EXPECT_EQ(view.pickerList->GetSelection(), 0);
  EXPECT_FALSE(view.presenter().ended());
}

TEST(NestingDialogView, ServiceRunsThePickerModallyAndGivesTheQueryText) {
  Frame f;
  Scratch s;
  const std::string file = s.write("q.vorn", "\nfilterOneBest site in file 'a.xml' (P)");
  WxServices services;
  std::optional<std::string> result;
  wxWindow* picker = nullptr;
  // Nested modal runs: the picker, and inside it the open dialog.
  wxTEST_DIALOG(result = services.nestingDialog(handleOf(f.frame)),
                Expect<NestingDialogView>([&](NestingDialogView* view) {
                  EXPECT_EQ(view->GetParent(), f.frame);
                  picker = view;
                  view->Show();  // as the modal run would
                  press(view->loadQuery);
                  select(view->pickerList, 1);
                  press(view->ok);
                  return wxID_OK;
                }),
                queryFileDialog(&picker, file));
  EXPECT_EQ(result, "filterOneBest site in file 'a.xml' (P)");
}

TEST(NestingDialogView, RealModalRunEndsWithCancelAndGivesNothing) {
  Frame f;
  WxServices services;
  NestingDialogView view(f.frame, services);
  std::optional<std::string> result = "unset";
  runModal([&] { result = view.run(); }, [&] {
    EXPECT_TRUE(view.IsModal());
    screenshot("nesting_dialog_modal");
    press(view.cancel);
  });
  EXPECT_FALSE(result);
}

// ---- result viewer

const std::string resultText =
    "Results\n   person\n      name\n         Ann Very Long Name That Does Not Fit Into The Box Of The Viewer At "
    "All And Must Wrap\n";

Expect<wxFileDialog> resultSaveDialog(wxWindow* const* parent, const std::string& path, int answer = wxID_OK) {
  return Expect<wxFileDialog>([parent, path, answer](wxFileDialog* d) {
    EXPECT_EQ(d->GetParent(), *parent);
    EXPECT_EQ(fromWx(d->GetMessage()), "Save Result");
    EXPECT_EQ(fromWx(d->GetWildcard()), "XML File|*.xml");
    EXPECT_TRUE(d->HasFlag(wxFD_SAVE));
    EXPECT_FALSE(d->HasFlag(wxFD_OVERWRITE_PROMPT));
    EXPECT_FALSE(d->HasFlag(wxFD_CHANGE_DIR));
    if (answer == wxID_OK) choosePath(*d, path);
    return answer;
  });
}

TEST(ResultViewerView, ShowsTheTextReadOnlyWithSaveLeftOfQuit) {
  Frame f;
  WxServices services;
  ResultViewerView view(f.frame, services, resultText);
  EXPECT_EQ(fromWx(view.GetTitle()), "Result");
  expectDialogFrame(view, f.frame, view.panel);
  EXPECT_EQ(controlsOf(view.panel), (std::vector<wxWindow*>{view.resultText, view.quit, view.saveXml}));
  EXPECT_EQ(fromWx(view.resultText->GetValue()), resultText);
  EXPECT_FALSE(view.resultText->IsEditable());
  EXPECT_TRUE(view.resultText->IsMultiLine());
  EXPECT_TRUE(view.resultText->HasFlag(wxTE_CHARWRAP));
  EXPECT_FALSE(view.resultText->HasFlag(wxHSCROLL));
  EXPECT_GE(view.resultText->GetSize().x, 300);
  EXPECT_GE(view.resultText->GetSize().y, 150);
  EXPECT_EQ(fromWx(view.quit->GetLabel()), "Quit");
  EXPECT_EQ(fromWx(view.saveXml->GetLabel()), "Save XML");
  EXPECT_EQ(view.quit->GetPosition().x, view.saveXml->GetRect().GetRight() + 1 + 5);
  EXPECT_EQ(view.quit->GetPosition().y, view.saveXml->GetPosition().y);
  EXPECT_LT(view.resultText->GetRect().GetBottom(), view.saveXml->GetPosition().y);
  // The dialog has the size its layout needs.
  EXPECT_EQ(view.GetClientSize(), view.GetSizer()->GetMinSize());
}

TEST(ResultViewerView, SavesThroughTheRealSaveDialogAndAppend) {
  Frame f;
  Scratch s;
  const std::string file = s.write("out.xml", "old\n");
  WxServices services;
  ResultViewerView view(f.frame, services, resultText);
  wxWindow* self = &view;
  view.Show();
  screenshot("result_viewer");
  // A user's edit of the box (were it possible) is not what gets saved.
  view.resultText->ChangeValue("shown");
  wxTEST_DIALOG(press(view.saveXml), resultSaveDialog(&self, file));
  wxTEST_DIALOG(press(view.saveXml), resultSaveDialog(&self, file));
  EXPECT_EQ(s.read("out.xml"), "old\n" + resultText + resultText);
  EXPECT_TRUE(view.IsShown());
  EXPECT_FALSE(view.presenter().ended());
}

TEST(ResultViewerView, CancelledSaveAndFailedAppendAreReportedOverTheViewer) {
  Frame f;
  Scratch s;
  WxServices services;
  ResultViewerView view(f.frame, services, resultText);
  wxWindow* self = &view;
  view.Show();
  wxTEST_DIALOG(press(view.saveXml), resultSaveDialog(&self, "", wxID_CANCEL),
                attention(&self, "The path specified does not exist!"));
  wxTEST_DIALOG(press(view.saveXml), resultSaveDialog(&self, s.dir.string()),
                attention(&self, "cannot append to '" + s.dir.string() + "': Is a directory"));
  EXPECT_TRUE(view.IsShown());
  EXPECT_FALSE(view.presenter().ended());
  EXPECT_TRUE(fs::is_empty(s.dir));
}

TEST(ResultViewerView, QuitEndsTheRealModalRun) {
  Frame f;
  WxServices services;
  ResultViewerView view(f.frame, services, resultText);
  runModal([&] { view.run(); }, [&] {
    EXPECT_TRUE(view.IsModal());
    screenshot("result_viewer_modal");
    press(view.quit);
  });
  EXPECT_TRUE(f.frame->IsShown());
}

// ---- match condition

TEST(MatchDialogView, TitleControlsAndLayout) {
  Frame f;
  WxServices services;
  MatchDialogView view(f.frame, services);
  EXPECT_EQ(fromWx(view.GetTitle()), "Function:   match");
  expectDialogFrame(view, f.frame, view.panel);
  EXPECT_EQ(controlsOf(view.panel), (std::vector<wxWindow*>{view.varLabel, view.regexpLabel, view.varEntry,
                                                            view.regexpEntry, view.ok, view.canc}));
  EXPECT_EQ(fromWx(view.varLabel->GetLabel()), "Var:");
  EXPECT_EQ(fromWx(view.regexpLabel->GetLabel()), "RegExp:");
  EXPECT_EQ(fromWx(view.ok->GetLabel()), "OK");
  EXPECT_EQ(fromWx(view.canc->GetLabel()), "Canc");
  EXPECT_TRUE(view.varEntry->GetValue().empty());
  EXPECT_TRUE(view.regexpEntry->GetValue().empty());
  // The Var entry: gap, 5-pixel space, gap after its label, to the right
  // edge of the rows; the RegExp entry at its natural width.
  EXPECT_EQ(view.varEntry->GetPosition().x, view.varLabel->GetRect().GetRight() + 1 + 15);
  EXPECT_EQ(view.regexpEntry->GetPosition().x, view.regexpLabel->GetRect().GetRight() + 1 + 5);
  EXPECT_EQ(view.regexpEntry->GetSize().x, view.regexpEntry->GetBestSize().x);
  EXPECT_EQ(view.varEntry->GetRect().GetRight() + 1, view.panel->GetClientSize().x - 5);
  EXPECT_EQ(view.ok->GetPosition().x, 5);
  EXPECT_EQ(view.canc->GetPosition().x, view.ok->GetRect().GetRight() + 1 + 5);
  EXPECT_EQ(view.GetClientSize(), view.GetSizer()->GetMinSize());
}

TEST(MatchDialogView, OkGivesTheTypedTextsUntrimmed) {
  Frame f;
  WxServices services;
  MatchDialogView view(f.frame, services);
  view.Show();
  type(view.regexpEntry, " a.*b ");
  type(view.varEntry, "X ");
  screenshot("match_dialog");
  press(view.ok);
  EXPECT_EQ(view.presenter().result(), (ConditionOperands{"X ", " a.*b "}));
  EXPECT_FALSE(view.IsShown());
}

TEST(MatchDialogView, OkWithAnEmptyEntryClosesWithNothingAndNoMessage) {
  Frame f;
  WxServices services;
  MatchDialogView view(f.frame, services);
  view.Show();
  type(view.varEntry, "X");
  press(view.ok);  // an unexpected message box would fail the test
  EXPECT_TRUE(view.presenter().ended());
  EXPECT_FALSE(view.presenter().result());
}

TEST(MatchDialogView, ServiceRunsTheDialogModally) {
  Frame f;
  WxServices services;
  std::optional<ConditionOperands> result;
  runModal([&] { result = services.matchDialog(handleOf(f.frame)); }, [&] {
    auto* view = newestChild<MatchDialogView>(f.frame);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsModal());
    type(view->varEntry, "X");
    type(view->regexpEntry, "[0-9]+");
    screenshot("match_dialog_modal");
    press(view->ok);
  });
  EXPECT_EQ(result, (ConditionOperands{"X", "[0-9]+"}));
}

// ---- function condition

TEST(FuncDialogView, TitleControlsAndLayout) {
  Frame f;
  WxServices services;
  FuncDialogView view(f.frame, services, "<=");
  EXPECT_EQ(fromWx(view.GetTitle()), "Function:   <=");
  expectDialogFrame(view, f.frame, view.panel);
  EXPECT_EQ(controlsOf(view.panel),
            (std::vector<wxWindow*>{view.instruction, view.arg1Label, view.arg2Label, view.arg1Entry, view.arg2Entry,
                                    view.arg1Operator, view.arg2Operator, view.ok, view.canc}));
  EXPECT_EQ(fromWx(view.instruction->GetLabel()), "Insert for each argument a variable a number or a function");
  EXPECT_EQ(fromWx(view.arg1Label->GetLabel()), "Arg1: ");
  EXPECT_EQ(fromWx(view.arg2Label->GetLabel()), "Arg2: ");
  EXPECT_EQ(fromWx(view.ok->GetLabel()), "OK");
  EXPECT_EQ(fromWx(view.canc->GetLabel()), "Canc");
  const std::vector<std::string> items{"Add Function", "append", "+", "-", "*", "/"};
  for (wxComboBox* combo : {view.arg1Operator, view.arg2Operator}) {
    EXPECT_EQ(itemsOf(*combo), items);
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(fromWx(combo->GetValue()), "Add Function");
    EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
  }
  // Rows: label, entry stretching across, combo box; entries end where
  // their combo boxes begin, less the gap.
  EXPECT_EQ(view.arg1Entry->GetPosition().x, view.arg1Label->GetRect().GetRight() + 1 + 5);
  EXPECT_EQ(view.arg1Operator->GetPosition().x, view.arg1Entry->GetRect().GetRight() + 1 + 5);
  EXPECT_EQ(view.arg2Operator->GetPosition().x, view.arg2Entry->GetRect().GetRight() + 1 + 5);
  EXPECT_LT(view.arg1Entry->GetRect().GetBottom(), view.arg2Entry->GetPosition().y);
  EXPECT_EQ(view.ok->GetPosition().x, 5);
  EXPECT_EQ(view.GetClientSize(), view.GetSizer()->GetMinSize());
}

// A nested function dialog over `parent`, titled for `name`, in which the
// user does `script` and presses "OK".
Expect<FuncDialogView> nestedFunc(wxWindow* const* parent, const std::string& name,
                                  std::function<void(FuncDialogView&)> script) {
  return Expect<FuncDialogView>([parent, name, script](FuncDialogView* view) {
    EXPECT_EQ(view->GetParent(), *parent);
    EXPECT_EQ(fromWx(view->GetTitle()), "Function:   " + name);
    script(*view);
    return wxID_OK;
  });
}

TEST(FuncDialogView, OperatorOpensANestedDialogWhoseOperandsReplaceTheEntry) {
  Frame f;
  WxServices services;
  FuncDialogView view(f.frame, services, ">");
  view.Show();
  wxWindow* self = &view;
  type(view.arg1Entry, "old");
  wxTEST_DIALOG(choose(view.arg1Operator, 2), nestedFunc(&self, "+", [](FuncDialogView& d) {
                  type(d.arg1Entry, "X");
                  type(d.arg2Entry, "2");
                  press(d.ok);
                }));
  EXPECT_EQ(fromWx(view.arg1Entry->GetValue()), "X + 2");
  EXPECT_EQ(view.arg1Operator->GetSelection(), 2);
  EXPECT_EQ(fromWx(view.arg1Operator->GetValue()), "+");
  screenshot("func_dialog");
  // "Add Function" does nothing: no dialog, entry kept.
  choose(view.arg1Operator, 0);
  EXPECT_EQ(fromWx(view.arg1Entry->GetValue()), "X + 2");
  // The written text can be edited before "OK".
  type(view.arg1Entry, "X + 20");
  type(view.arg2Entry, "Y");
  press(view.ok);
  EXPECT_EQ(view.presenter().result(), (ConditionOperands{"X + 20", "Y"}));
}

TEST(FuncDialogView, TwoLevelsOfNestingKeepTheGrouping) {
  Frame f;
  WxServices services;
  FuncDialogView view(f.frame, services, "=");
  view.Show();
  wxWindow* self = &view;
  wxWindow* middle = nullptr;
  wxTEST_DIALOG(choose(view.arg1Operator, 4),
                nestedFunc(&self, "*",
                           [&middle](FuncDialogView& d) {
                             middle = &d;
                             choose(d.arg1Operator, 2);
                             EXPECT_EQ(fromWx(d.arg1Entry->GetValue()), "X + Y");
                             EXPECT_EQ(d.arg1Operator->GetSelection(), 2);
                             type(d.arg2Entry, "3");
                             press(d.ok);
                           }),
                nestedFunc(&middle, "+", [](FuncDialogView& d) {
                  type(d.arg1Entry, "X");
                  type(d.arg2Entry, "Y");
                  press(d.ok);
                }));
  EXPECT_EQ(fromWx(view.arg1Entry->GetValue()), "(X + Y) * 3");
  EXPECT_EQ(view.arg1Operator->GetSelection(), 4);
}

TEST(FuncDialogView, NestedDialogThatGivesNothingLeavesTheEntryAndTheChosenItem) {
  Frame f;
  WxServices services;
  FuncDialogView view(f.frame, services, "<");
  view.Show();
  wxWindow* self = &view;
  type(view.arg2Entry, "kept");
  wxTEST_DIALOG(choose(view.arg2Operator, 1), nestedFunc(&self, "append", [](FuncDialogView& d) {
                  type(d.arg1Entry, "X");
                  press(d.canc);
                }));
  EXPECT_EQ(fromWx(view.arg2Entry->GetValue()), "kept");
  EXPECT_EQ(fromWx(view.arg2Operator->GetValue()), "append");
  EXPECT_FALSE(view.presenter().ended());
}

TEST(FuncDialogView, RealModalRunsNestOverEachOther) {
  Frame f;
  WxServices services;
  std::optional<ConditionOperands> result;
  runModal([&] { result = services.funcDialog(handleOf(f.frame), ">="); }, [&] {
    auto* top = newestChild<FuncDialogView>(f.frame);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->IsModal());
    // The nested dialog runs its own modal loop; a timer inside it acts.
    WhenDrawn<FuncDialogView> inner([&](FuncDialogView& nested) {
      EXPECT_EQ(nested.GetParent(), top);
      EXPECT_EQ(&nested, newestChild<FuncDialogView>(top));
      EXPECT_TRUE(nested.IsModal());
      EXPECT_EQ(fromWx(nested.GetTitle()), "Function:   append");
      type(nested.arg1Entry, "X");
      type(nested.arg2Entry, "Y");
      screenshot("func_dialog_nested_modal");
      press(nested.ok);
    });
    choose(top->arg1Operator, 1);
    inner.Stop();
    EXPECT_TRUE(inner.acted()) << "the nested dialog was never drawn";
    EXPECT_EQ(fromWx(top->arg1Entry->GetValue()), "X ++ Y");
    type(top->arg2Entry, "Z");
    press(top->ok);
  });
  EXPECT_EQ(result, (ConditionOperands{"X ++ Y", "Z"}));
}

}  // namespace
}  // namespace vorn::gui::wx
