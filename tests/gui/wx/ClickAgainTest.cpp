// The same choice clicked again, as a person does: the main window over the
// auction document with its real node dialogs, every click a real mouse
// click, also those that close the dialogs. Each click on a choice must open
// its dialog, whether or not it was the choice made last.
#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <deque>
#include <functional>
#include <string>

#include "gui/wx/MainFrame.hpp"
#include "gui/wx/NodeDialogViews.hpp"
#include "gui/wx/WxServices.hpp"
#include "gui/wx/WxTestSupport.hpp"

namespace vorn::gui::wx {
namespace {

using testing::pump;
using testing::pumpUntil;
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

void clickAt(wxPoint p) {
  wxUIActionSimulator sim;
  sim.MouseMove(p);
  sim.MouseClick();
}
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

// What a user does inside modal dialogs, one step per tick of a timer
// (timers tick in every event loop, the dialogs' own included). A step
// gives false while what it needs has not shown up yet.
class UserScript : public wxTimer {
 public:
  using Step = std::function<bool()>;
  ~UserScript() override { Stop(); }
  void play(std::deque<Step> steps) {
    steps_ = std::move(steps);
    ticksLeft_ = 60;
    Start(150);
  }
  bool done() const { return steps_.empty(); }
  void Notify() override {
    if (!steps_.empty() && steps_.front()()) steps_.pop_front();
    // A click the window swallowed leaves a dialog open for good: end the
    // dialogs, so that the test fails instead of waiting for ever.
    if (--ticksLeft_ > 0) return;
    if (!steps_.empty()) ADD_FAILURE() << steps_.size() << " steps of the script never happened";
    steps_.clear();
    if (auto* d = modalOnTop<PresenterDialog>()) d->EndModal(wxID_CANCEL);
  }

  // Clicks whatever `where` finds in the modal dialog T once it shows.
  template <class T>
  static Step click(std::function<wxPoint(T&)> where) {
    return [where] {
      T* d = modalOnTop<T>();
      if (!d) return false;
      const wxPoint p = where(*d);
      if (p.y == -1) return false;
      clickAt(p);
      return true;
    };
  }
  // Lets about `ticks` ticks pass: a second click on a row within GTK's
  // double-click time would be a double click.
  static Step wait(int ticks) {
    return [left = ticks]() mutable { return --left <= 0; };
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
  int ticksLeft_ = 0;
};

using Insertion = NodeInsertionDialogView;
using Boolean = BooleanNodeDialogView;

class ClickAgainTest : public ::testing::Test {
 protected:
  ClickAgainTest() {
    frame = new MainFrame(services);
    frame->Raise();
    pump();
    clickAt(centreOf(frame->loadXmlButton));
    pump();
    clickRow(frame->xmlFileList, 0);
  }
  ~ClickAgainTest() override {
    frame->Destroy();
    pump(20);
  }

  void clickRow(wxListBox* list, int row) {
    const wxPoint p = screenPointOfRow(list, row);
    ASSERT_NE(p.y, -1) << "row " << row << " is not visible";
    clickAt(p);
    pump();
  }
  // Clicks `row` of `list` while `script` plays in the dialogs it opens, and
  // waits until the script has ended and the dialogs are closed.
  void clickRowWith(wxListBox* list, int row, std::deque<UserScript::Step> steps) {
    script.play(std::move(steps));
    clickRow(list, row);
    EXPECT_TRUE(pumpUntil([&] { return script.done() && !modalOnTop<PresenterDialog>(); }, 8000))
        << "the script did not end";
    script.Stop();
    // Past GTK's double-click time: the next click on the row is a click
    // of its own.
    pump(600);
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
                UserScript::wait(4),
                chooseAnd,
                UserScript::clickRow<Boolean>(&InsertionWidgets::tagList, 0),
                UserScript::clickButton<Boolean>(&InsertionWidgets::insertTagButton),
                UserScript::clickRow<Boolean>(&InsertionWidgets::tagList, 1),
                UserScript::clickButton<Boolean>(&InsertionWidgets::insertTagButton),
                UserScript::clickButton<Boolean>(&InsertionWidgets::okButton),
                UserScript::wait(4),
                chooseAnd,
                UserScript::clickButton<Boolean>(&InsertionWidgets::cancelButton),
                cancelInsertion});
  EXPECT_EQ(services.insertionDialogs, 1);
  EXPECT_EQ(services.booleanDialogs, 3);
}

}  // namespace
}  // namespace vorn::gui::wx
