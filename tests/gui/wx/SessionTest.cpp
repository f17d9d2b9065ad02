// A whole session in the real main window: loading and selecting a copy of
// the auction document, building a pattern and a condition, running the
// query, saving it twice, loading and running the stored queries, and a run
// whose document has gone. The user's clicks are real mouse clicks; only the
// modal boundary is scripted: the file dialogs, the node insertion dialog,
// the condition dialogs and the result viewer by a subclass of the real
// services, the "Attention" box through wx's dialog testing hook.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gui/wx/MainFrame.hpp"
#include "gui/wx/WxServices.hpp"
#include "gui/wx/WxTestSupport.hpp"
#include "pattern/Pattern.hpp"
#include "platform/FatalError.hpp"

namespace vorn::gui::wx {
namespace {

namespace fs = std::filesystem;
using testing::settle;
using Strings = std::vector<std::string>;

// The result that vorn-query gives for the session's query.
const std::string kResult =
    "<Results>\n   <Query Rank rank=\"0\"/>\n   <item>\n      <location>Italy</location>\n"
    "      <name>vintage camera</name>\n   </item>\n</Results>\n";

template <class T>
T nextOf(std::deque<T>& answers, const char* what) {
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected " << what;
    return T{};
  }
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

struct InsertionSeen {
  Strings tags, points, vars;
  std::string choice;
  WindowHandle parent;
};

// The real services with scripted answers at the modal boundary: files are
// read and appended, queries run and warnings shown for real.
class ScriptedServices : public WxServices {
 public:
  std::deque<std::optional<std::string>> openAnswers, saveAnswers;
  std::deque<std::optional<InsertionResult>> insertionAnswers;
  std::deque<std::optional<ConditionOperands>> matchAnswers;
  std::deque<std::optional<std::string>> nestingAnswers;
  std::vector<InsertionSeen> insertions;
  std::vector<std::string> dialogTitles;  // titles of the file dialogs, in order
  Strings viewed;                         // texts given to the result viewer

  std::optional<std::string> openFile(WindowHandle, const std::string& title, const std::string&) override {
    dialogTitles.push_back(title);
    return nextOf(openAnswers, "open dialog");
  }
  std::optional<std::string> saveFile(WindowHandle, const std::string& title, const std::string&) override {
    dialogTitles.push_back(title);
    return nextOf(saveAnswers, "save dialog");
  }
  std::optional<InsertionResult> nodeInsertionDialog(WindowHandle parent, const Strings& tags, const Strings& points,
                                                     const Strings& vars, const std::string& choice) override {
    insertions.push_back({tags, points, vars, choice, parent});
    return nextOf(insertionAnswers, "node insertion dialog");
  }
  std::optional<ConditionOperands> matchDialog(WindowHandle) override {
    return nextOf(matchAnswers, "match dialog");
  }
  std::optional<ConditionOperands> funcDialog(WindowHandle, const std::string&) override {
    ADD_FAILURE() << "unexpected function dialog";
    return std::nullopt;
  }
  std::optional<std::string> nestingDialog(WindowHandle) override {
    return nextOf(nestingAnswers, "nested-query picker");
  }
  void viewResult(WindowHandle, const std::string& text) override { viewed.push_back(text); }
};

// The "Attention" box: checks its message and parent, and answers OK.
class ExpectAttention : public wxExpectModalBase<wxMessageDialog, ExpectAttention> {
 public:
  ExpectAttention(std::string message, wxWindow* parent) : message_(std::move(message)), parent_(parent) {}

 protected:
  int OnInvoked(wxMessageDialog* d) const override {
    EXPECT_EQ(fromWx(d->GetCaption()), "Attention");
    EXPECT_EQ(fromWx(d->GetMessage()), message_);
    EXPECT_EQ(d->GetParent(), parent_);
    return wxID_OK;
  }

 private:
  std::string message_;
  wxWindow* parent_;
};

std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Strings itemsOf(const wxListBox& list) {
  Strings items;
  for (unsigned i = 0; i < list.GetCount(); ++i) items.push_back(fromWx(list.GetString(i)));
  return items;
}

xml::Tree E(std::string name, std::vector<xml::Tree> children = {}) {
  return xml::elTree(std::move(name), std::move(children));
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    dir = fs::temp_directory_path() / ("vorn_session_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    xmlPath = (dir / "auction.xml").string();
    fs::copy_file(fs::path(VORN_SOURCE_DIR) / "examples" / "auction.xml", xmlPath);
    frame = new MainFrame(services);
    frame->Raise();
    testing::drawn(*frame);
  }
  ~SessionTest() override {
    testing::destroyed(frame);
    fs::remove_all(dir);
  }

  // A real click; what it causes has happened when this returns.
  void clickAt(wxPoint p) { EXPECT_TRUE(testing::click(p)) << "a click at " << p.x << "," << p.y; }
  void click(wxWindow* w) {
    ASSERT_TRUE(w->IsShownOnScreen());
    clickAt(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
  }
  void clickRow(wxListBox* list, int row) {
    const wxPoint p = testing::shownRow(list, row);
    ASSERT_NE(p.y, -1) << "row " << row << " is not visible";
    clickAt(p);
  }
  void showPage(int page) {
    frame->tabBook->SetSelection(page);
    testing::drawn(*frame->tabBook->GetPage(page));
  }
  // The combo box as GTK reports a choice from its pop-up.
  void chooseCondition(int index) {
    testing::choose(frame->conditionCombo, index);
    settle();
  }
  // One insertion through the insert-choice list.
  void insert(int row, InsertionResult answer) {
    const std::size_t before = services.insertions.size();
    services.insertionAnswers.push_back(std::move(answer));
    clickRow(frame->insertChoiceList, row);
    // The scripted dialog answers at once; a second click on the same row
    // within GTK's double-click time would be taken as a double click.
    testing::pauseAfterClick();
    ASSERT_EQ(services.insertions.size(), before + 1) << "the insertion dialog did not open";
    // The choice stays selected; a click on it chooses it again.
    EXPECT_EQ(frame->insertChoiceList->GetSelection(), row);
    const MainWindowState& s = frame->presenter().state;
    EXPECT_EQ(s.openTags, pattern::openLeafNames(s.currentPattern));
  }
  void screenshot(const std::string& name) {
    const std::optional<testing::Screenshot> shot = testing::saveScreenshot(*frame, name);
    if (shot) {
      EXPECT_GT(shot->colours, 16) << "a blank or nearly blank window";
    }
  }

  fs::path dir;
  std::string xmlPath;
  ScriptedServices services;
  MainFrame* frame = nullptr;
};

TEST_F(SessionTest, BuildRunSaveLoadAndRunAgain) {
  MainFrame& f = *frame;
  const MainWindowState& state = f.presenter().state;

  // Load and select the document.
  services.openAnswers.push_back(xmlPath);
  click(f.loadXmlButton);
  ASSERT_EQ(itemsOf(*f.xmlFileList), Strings({xmlPath}));
  clickRow(f.xmlFileList, 0);
  EXPECT_EQ(state.selectedXmlPath, xmlPath);
  EXPECT_TRUE(f.insertChoiceList->IsEnabled());
  EXPECT_TRUE(f.saveQueryButton->IsEnabled());

  // item at Root; "and" of location and name at item; the text Italy at
  // location; the variable X at name. "Single Node" is chosen three times.
  insert(3, InsertionResult{1, {E("item")}, {"item"}, {}});
  insert(0, InsertionResult{1, {E("location"), E("name")}, {"location", "name"}, {}});
  insert(3, InsertionResult{1, {xml::txTree("Italy")}, {}, {}});
  insert(3, InsertionResult{1, {}, {}, {"X"}});
  ASSERT_EQ(services.insertions.size(), 4u);
  EXPECT_EQ(services.insertions[0].points, Strings({"Root"}));
  EXPECT_EQ(services.insertions[0].tags, pattern::extractTags(xmlPath));
  EXPECT_EQ(services.insertions[0].choice, "Single Node");
  EXPECT_EQ(services.insertions[0].parent, handleOf(frame));
  EXPECT_EQ(services.insertions[1].choice, "and");
  EXPECT_EQ(services.insertions[1].points, Strings({"item"}));
  EXPECT_EQ(services.insertions[2].points, Strings({"location", "name"}));
  EXPECT_EQ(services.insertions[3].points, Strings({"name"}));
  EXPECT_EQ(state.declaredVars, Strings({"X"}));
  const std::string shownPattern = "item(\n   location('Italy') ,\n   name(X)\n)\n";
  EXPECT_EQ(fromWx(f.patternDisplay->GetValue()), shownPattern);

  // The condition X match vintage.*
  services.matchAnswers.push_back(ConditionOperands{"X", "vintage.*"});
  chooseCondition(1);
  EXPECT_EQ(f.conditionCombo->GetSelection(), 0);
  EXPECT_EQ(fromWx(f.conditionDisplay->GetValue()), "&X match vintage.*&");

  click(f.executeButton);
  EXPECT_EQ(services.viewed, Strings({kResult}));

  // Saved twice into a new file.
  const fs::path queries = dir / "session.vorn";
  services.saveAnswers.push_back(queries.string());
  services.saveAnswers.push_back(queries.string());
  click(f.saveQueryButton);
  click(f.saveQueryButton);
  const std::string record = "\nfilterOneBest item(location('Italy'),name(X)) in file '" + xmlPath +
                             "' where &X match vintage.*& (P)";
  EXPECT_EQ(contentOf(queries), record + record);

  screenshot("session");

  // Loaded on the "Load" page and run from there.
  showPage(1);
  services.openAnswers.push_back(queries.string());
  click(f.loadQueryButton);
  ASSERT_EQ(itemsOf(*f.queryList), Strings({"Query: ", "Query: " + record.substr(1), "Query: " + record.substr(1)}));
  EXPECT_FALSE(f.executeLoadedButton->IsEnabled());
  clickRow(f.queryList, 0);
  EXPECT_TRUE(f.executeLoadedButton->IsEnabled());
  wxTEST_DIALOG(click(f.executeLoadedButton), ExpectAttention("Parse error at line 1", frame));
  clickRow(f.queryList, 1);
  click(f.executeLoadedButton);
  EXPECT_EQ(services.viewed, Strings({kResult, kResult}));
  EXPECT_EQ(services.dialogTitles, Strings({"XML File", "Save Query", "Save Query", "Query File"}));

  // The document has gone: the run's error shows, and the window stays as
  // it was, typed text in the pattern area included.
  showPage(0);
  fs::remove(xmlPath);
  f.patternDisplay->ChangeValue("typed");
  wxTEST_DIALOG(click(f.executeButton),
                ExpectAttention("cannot read '" + xmlPath + "': No such file or directory", frame));
  EXPECT_EQ(fromWx(f.patternDisplay->GetValue()), "typed");
  EXPECT_EQ(services.viewed.size(), 2u);
  EXPECT_EQ(state.declaredVars, Strings({"X"}));
  EXPECT_TRUE(f.IsShown());
}

TEST_F(SessionTest, ABuiltQueryThatDoesNotParseShowsLineTwo) {
  MainFrame& f = *frame;
  services.openAnswers.push_back(xmlPath);
  click(f.loadXmlButton);
  clickRow(f.xmlFileList, 0);
  insert(3, InsertionResult{1, {E("item")}, {"item"}, {}});
  // A cost in letters is no count bound.
  f.resultTypeRadio->SetSelection(1);
  wxCommandEvent e(wxEVT_RADIOBOX, f.resultTypeRadio->GetId());
  e.SetEventObject(f.resultTypeRadio);
  e.SetInt(1);
  f.resultTypeRadio->HandleWindowEvent(e);
  settle();
  ASSERT_TRUE(f.maxCostEntry->IsEnabled());
  f.maxCostEntry->ChangeValue("abc");
  wxTEST_DIALOG(click(f.executeButton), ExpectAttention("Parse error at line 2", frame));
  EXPECT_TRUE(services.viewed.empty());
}

TEST_F(SessionTest, AnUnwritableInsertionIsRefusedInTheWindow) {
  MainFrame& f = *frame;
  services.openAnswers.push_back(xmlPath);
  click(f.loadXmlButton);
  clickRow(f.xmlFileList, 0);
  insert(3, InsertionResult{1, {E("person")}, {"person"}, {}});
  // A node and a variable at one leaf would be written person(name(X)).
  services.insertionAnswers.push_back(InsertionResult{1, {E("name")}, {"name"}, {"X"}});
  wxTEST_DIALOG(clickRow(f.insertChoiceList, 3),
                ExpectAttention("This insertion cannot be written as a query,\nthe pattern is unchanged", frame));
  EXPECT_EQ(fromWx(f.patternDisplay->GetValue()), "person()\n");
  EXPECT_EQ(f.presenter().state.openTags, Strings({"person"}));
  EXPECT_TRUE(f.presenter().state.declaredVars.empty());
}

TEST_F(SessionTest, UndoDiscardAndNestingButtons) {
  MainFrame& f = *frame;
  services.openAnswers.push_back(xmlPath);
  click(f.loadXmlButton);
  clickRow(f.xmlFileList, 0);
  insert(3, InsertionResult{1, {E("name")}, {"name"}, {}});
  insert(3, InsertionResult{1, {}, {}, {"X"}});
  EXPECT_EQ(fromWx(f.patternDisplay->GetValue()), "name(X)\n");
  services.matchAnswers.push_back(ConditionOperands{"X", "a"});
  chooseCondition(1);
  services.nestingAnswers.push_back("filterAllBest name() in file 'n.xml' (P)");
  click(f.addNestedButton);
  EXPECT_EQ(fromWx(f.nestingEntry->GetValue()), "filterAllBest name() in file 'n.xml' (P)");

  click(f.patternUndoButton);
  EXPECT_EQ(fromWx(f.patternDisplay->GetValue()), "name()\n");
  click(f.conditionUndoButton);
  EXPECT_EQ(fromWx(f.conditionDisplay->GetValue()), "");
  click(f.deleteNestedButton);
  EXPECT_EQ(fromWx(f.nestingEntry->GetValue()), "No Nesting");
  EXPECT_EQ(f.presenter().state.nestedQueryText, "");

  services.nestingAnswers.push_back("filterAllBest name() in file 'n.xml' (P)");
  click(f.addNestedButton);
  services.matchAnswers.push_back(ConditionOperands{"Y", "a"});
  wxTEST_DIALOG(chooseCondition(1), ExpectAttention("The variable Y does not occur in the pattern", frame));
  click(f.discardButton);
  EXPECT_EQ(fromWx(f.patternDisplay->GetValue()), "");
  EXPECT_EQ(fromWx(f.conditionDisplay->GetValue()), "");
  EXPECT_EQ(fromWx(f.nestingEntry->GetValue()), "No Nesting");
  EXPECT_TRUE(f.insertChoiceList->IsEnabled());
  EXPECT_TRUE(f.saveQueryButton->IsEnabled());
  EXPECT_TRUE(f.presenter().state.currentPattern.empty());
}

// The real query run behind both "Execute Query" buttons.
TEST(WxServicesRun, ResultParseMessageOrTheRunsError) {
  WxServices services;
  const std::string doc = std::string(VORN_SOURCE_DIR) + "/examples/auction.xml";
  const QueryOutcome ok = services.runQuery("\nfilterOneBest item(location('Italy'),name(X)) in file '" + doc +
                                            "' where &X match vintage.*& (P)");
  EXPECT_EQ(ok.result, kResult);
  EXPECT_EQ(ok.parseError, "");
  const QueryOutcome built = services.runQuery("\nfilterOneBest item( in file '" + doc + "' (P)");
  EXPECT_EQ(built.result, std::nullopt);
  EXPECT_EQ(built.parseError, "Parse error at line 2");
  const QueryOutcome stored = services.runQuery("ile");
  EXPECT_EQ(stored.parseError, "Parse error at line 1");
  EXPECT_THROW(services.runQuery("filterOneBest item() in file '/nonexistent/a.xml' (P)"), FatalError);
}

}  // namespace
}  // namespace vorn::gui::wx
