// The same choice clicked again, as a person does: the main window over the
// auction document with its real node dialogs, every click a real mouse
// click, also those that close the dialogs. Each click on a choice must open
// its dialog, whether or not it was the choice made last.
#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "gui/wx/MainFrame.hpp"
#include "gui/wx/NodeDialogViews.hpp"
#include "gui/wx/WxServices.hpp"
#include "gui/wx/WxTestSupport.hpp"

namespace vorn::gui::wx {
namespace {

using testing::delivered;
using testing::screenPointOfRow;

// The real services; the file dialog answers with the auction document,
// and the node dialogs are counted as they open.
class CountingServices : public WxServices {
 public:
  int insertionDialogs = 0;
  int booleanDialogs = 0;

  std::optional<std::string> openFile(WindowHandle, const std::string&, const std::string&) override {
    return std::string(VORN_SOURCE_DIR) + "/examples/auction.xml";
  }
  std::optional<InsertionResult> nodeInsertionDialog(WindowHandle parent, const std::vector<std::string>& tags,
                                                     const std::vector<std::string>& points,
                                                     const std::vector<std::string>& vars,
                                                     const std::string& choice) override {
    ++insertionDialogs;
    return WxServices::nodeInsertionDialog(parent, tags, points, vars, choice);
  }
  std::optional<BooleanSons> booleanNodeDialog(WindowHandle parent, const std::vector<std::string>& tags,
                                               const std::vector<std::string>& vars, int flag) override {
    ++booleanDialogs;
    return WxServices::booleanNodeDialog(parent, tags, vars, flag);
  }
};

wxPoint centreOf(wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; }

// The modal dialog on top, if it is a T.
template <class T>
T* modalOnTop() {
  T* found = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<PresenterDialog*>(w); d && d->IsModal() && d->IsShownOnScreen())
      found = dynamic_cast<T*>(d);
  return found;
}

// What a user does inside modal dialogs, one step after the other, played
// by a timer (timers run in every event loop, the dialogs' own included).
// A step is asked again on every tick until it says it is over, so each
// one waits for what it needs, a dialog drawn or a click delivered, however
// slow the machine.
class UserScript : public wxTimer {
 public:
  using Step = std::function<bool()>;
  ~UserScript() override { Stop(); }
  void play(std::deque<Step> steps) {
    steps_ = std::move(steps);
    giveUpAt_ = std::chrono::steady_clock::now() + testing::hangLimit;
    Start(10);
  }
  bool done() const { return steps_.empty(); }
  void Notify() override {
    if (!steps_.empty() && steps_.front()()) steps_.pop_front();
    // A click the window swallowed leaves a dialog open for good: end the
    // dialogs, so that the test fails instead of waiting for ever.
    if (std::chrono::steady_clock::now() < giveUpAt_) return;
    if (!steps_.empty()) ADD_FAILURE() << steps_.size() << " steps of the script never happened";
    steps_.clear();
    if (auto* d = modalOnTop<PresenterDialog>()) d->EndModal(wxID_CANCEL);
  }

  // A real click on whatever `where` finds in the modal dialog T, once the
  // dialog is drawn; over when the click's release has been handled.
  template <class T>
  static Step click(std::function<wxPoint(T&)> where) {
    enum class Phase { FindDialog, AwaitDrawing, AwaitPointer, AwaitRelease };
    struct State {
      Phase phase = Phase::FindDialog;
      T* dialog = nullptr;
      wxPoint point;
      testing::DeliveredEvents::Mark since = 0;
    };
    return [where, s = State{}]() mutable {
      switch (s.phase) {
        case Phase::FindDialog:
          s.dialog = modalOnTop<T>();
          if (!s.dialog) return false;
          s.since = delivered().mark();
          s.dialog->Refresh();
          s.phase = Phase::AwaitDrawing;
          return false;
        case Phase::AwaitDrawing:
          if (modalOnTop<T>() != s.dialog) {
            s.phase = Phase::FindDialog;
            return false;
          }
          if (!delivered().paintedAfter(s.dialog, s.since)) return false;
          s.point = where(*s.dialog);
          if (s.point.y == -1) return false;
          wxUIActionSimulator().MouseMove(s.point);
          s.phase = Phase::AwaitPointer;
          return false;
        case Phase::AwaitPointer:
          // Asking the display where the pointer is also makes sure that it
          // has mapped the dialog.
          if (wxGetMousePosition() != s.point) return false;
          s.since = delivered().mark();
          wxUIActionSimulator().MouseClick();
          s.phase = Phase::AwaitRelease;
          return false;
        case Phase::AwaitRelease:
          return delivered().releasedAfter(s.since);
      }
      return false;
    };
  }
  // A person's pause before clicking the same row again: over once the
  // next click can no longer make a double click with the last one.
  static Step pause() {
    return [] { return std::chrono::steady_clock::now() >= testing::doubleClickOver(); };
  }
  template <class T>
  static Step clickButton(wxButton* InsertionWidgets::*button) {
    return click<T>([button](T& d) { return centreOf(d.w.*button); });
  }
  template <class T>
  static Step clickRow(wxListBox* InsertionWidgets::*list, int row) {
    return click<T>([list, row](T& d) { return screenPointOfRow(d.w.*list, row); });
  }

 private:
  std::deque<Step> steps_;
  std::chrono::steady_clock::time_point giveUpAt_;
};

using Insertion = NodeInsertionDialogView;
using Boolean = BooleanNodeDialogView;

class ClickAgainTest : public ::testing::Test {
 protected:
  ClickAgainTest() {
    frame = new MainFrame(services);
    frame->Raise();
    testing::drawn(*frame);
    testing::click(centreOf(frame->loadXmlButton));
    clickRow(frame->xmlFileList, 0);
  }
  ~ClickAgainTest() override { testing::destroyed(frame); }

  // A real click on `row` once the list shows it; what it causes has
  // happened when this returns.
  void clickRow(wxListBox* list, int row) {
    const wxPoint p = testing::shownRow(list, row);
    ASSERT_NE(p.y, -1) << "row " << row << " is not visible";
    ASSERT_TRUE(testing::click(p));
  }
  // Clicks `row` of `list` while `script` plays in the dialogs it opens, and
  // waits until the script has ended and the dialogs are closed.
  void clickRowWith(wxListBox* list, int row, std::deque<UserScript::Step> steps) {
    script.play(std::move(steps));
    clickRow(list, row);
    EXPECT_TRUE(testing::waitUntil([&] { return script.done() && !modalOnTop<PresenterDialog>(); },
                                   "the script to end"));
    script.Stop();
    // Past GTK's double-click time: the next click on the row is a click
    // of its own.
    testing::pauseAfterClick();
  }

  CountingServices services;
  MainFrame* frame = nullptr;
  UserScript script;
};

constexpr int singleNode = 3;
const UserScript::Step cancelInsertion = UserScript::clickButton<Insertion>(&InsertionWidgets::cancelButton);

TEST_F(ClickAgainTest, TheSameInsertChoiceOpensItsDialogEachTime) {
  ASSERT_TRUE(frame->insertChoiceList->IsEnabled());
  clickRowWith(frame->insertChoiceList, singleNode, {cancelInsertion});
  EXPECT_EQ(services.insertionDialogs, 1);

  // Root, the tag "asia", ">>", "OK".
  clickRowWith(frame->insertChoiceList, singleNode,
               {UserScript::click<Insertion>([](Insertion& d) { return screenPointOfRow(d.insertionPointList, 0); }),
                UserScript::clickRow<Insertion>(&InsertionWidgets::tagList, 1),
                UserScript::clickButton<Insertion>(&InsertionWidgets::insertTagButton),
                UserScript::clickButton<Insertion>(&InsertionWidgets::okButton)});
  EXPECT_EQ(services.insertionDialogs, 2);
  EXPECT_EQ(fromWx(frame->patternDisplay->GetValue()), "asia()\n");

  clickRowWith(frame->insertChoiceList, singleNode, {cancelInsertion});
  EXPECT_EQ(services.insertionDialogs, 3);
  EXPECT_EQ(fromWx(frame->patternDisplay->GetValue()), "asia()\n");
}

TEST_F(ClickAgainTest, TheSameOperatorOpensItsDialogEachTime) {
  const int andOperator = 0;
  const auto chooseAnd = UserScript::clickRow<Insertion>(&InsertionWidgets::booleanOpList, andOperator);
  // Cancel; then the tags "address" and "asia" and OK; then Cancel.
  clickRowWith(frame->insertChoiceList, singleNode,
               {UserScript::click<Insertion>([](Insertion& d) { return screenPointOfRow(d.insertionPointList, 0); }),
                chooseAnd,
                UserScript::clickButton<Boolean>(&InsertionWidgets::cancelButton),
                UserScript::pause(),
                chooseAnd,
                UserScript::clickRow<Boolean>(&InsertionWidgets::tagList, 0),
                UserScript::clickButton<Boolean>(&InsertionWidgets::insertTagButton),
                UserScript::clickRow<Boolean>(&InsertionWidgets::tagList, 1),
                UserScript::clickButton<Boolean>(&InsertionWidgets::insertTagButton),
                UserScript::clickButton<Boolean>(&InsertionWidgets::okButton),
                UserScript::pause(),
                chooseAnd,
                UserScript::clickButton<Boolean>(&InsertionWidgets::cancelButton),
                cancelInsertion});
  EXPECT_EQ(services.insertionDialogs, 1);
  EXPECT_EQ(services.booleanDialogs, 3);
}

}  // namespace
}  // namespace vorn::gui::wx
