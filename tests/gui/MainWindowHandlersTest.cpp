// The main window's handlers driven through the presenter with scripted
// services: one table per group of handlers, one row per case, each row on
// a fresh window. Rows marked "mend" hold behaviour that is sounder than the
// letter of the window's first description (errors shown in the window,
// parse errors shown, unwritable patterns refused, unchecked selections).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "gui/ConditionDialogs.hpp"
#include "gui/FakeServices.hpp"
#include "gui/MainWindow.hpp"
#include "language/FilterParser.hpp"
#include "pattern/Pattern.hpp"
#include "pattern/PatternTestSupport.hpp"
#include "platform/FatalError.hpp"

namespace vorn::gui {
namespace {

using pattern::testing::dumpAll;
using pattern::testing::E;
using pattern::testing::T;
using pattern::testing::V;
using Strings = std::vector<std::string>;

// Key of the one XML file present in every fresh harness.
constexpr const char* kAuction = "docs/auction.xml";
constexpr const char* kAuctionText =
    "<site><item id=\"i0\"><location>Italy</location><name>vintage camera</name></item></site>";
// Expected vocabulary of kAuctionText: the element names together with the attribute name id, in
// sorted order.
const Strings kAuctionTags = {"id", "item", "location", "name", "site"};

// Warning texts that the window's handlers give, compared verbatim, line feeds included.
constexpr const char* kNoPattern = "You have forgotten to specify the pattern";
constexpr const char* kFull = "No other insertions are allowed,\nthe pattern is full";
constexpr const char* kUnwritable = "This insertion cannot be written as a query,\nthe pattern is unchanged";
constexpr const char* kNoPath = "The path specified does not exist!";

// Joins with "|". The separator is added only once the output is non-empty, so leading empty items
// leave no trace: {"", "a"} gives "a".
std::string joined(const Strings& s) {
  std::string out;
  for (const auto& x : s) out += (out.empty() ? "" : "|") + x;
  return out;
}

// Everything a handler can change, one line per value and per control, so
// that a failed comparison names what changed.
Strings snapshot(const MainWindow& w) {
  // State values come first, then one line for each control of mainWindowControls.
  const MainWindowState& s = w.state;
  Strings out = {
      "selectedXmlPath=" + s.selectedXmlPath,
      "prevConditionText=" + s.prevConditionText,
      "conditionText=" + s.conditionText,
      "prevDeclaredVars=" + joined(s.prevDeclaredVars),
      "declaredVars=" + joined(s.declaredVars),
      "tagVocabulary=" + joined(s.tagVocabulary),
      "prevOpenTags=" + joined(s.prevOpenTags),
      "openTags=" + joined(s.openTags),
      "nestedQueryText=" + s.nestedQueryText,
      "prevPattern=" + dumpAll(s.prevPattern),
      "currentPattern=" + dumpAll(s.currentPattern),
      "quitRequested=" + std::to_string(w.quitRequested),
  };
  for (const MainWindowControl& c : mainWindowControls) {
    // The pointer to member picks each control's ControlState out of the view. Its name starts the
    // line, and tests find lines by that prefix or cut it at the first '=' or ':'.
    const ControlState& v = w.view.*c.member;
    // The revision is included, so writing the same text again still counts as a change.
    out.push_back(std::string(c.name) + ": enabled=" + std::to_string(v.enabled) + " items=" + joined(v.items) +
                  " selection=" + std::to_string(v.selection) + " text=" + v.text +
                  " revision=" + std::to_string(v.textRevision));
  }
  return out;
}

// Builds the node dialog's reply: a 1-based position among the offered insertion points, the new
// nodes, the tag names they add as open tags, and any variables bound at that point.
InsertionResult answer(int position, std::vector<xml::Tree> nodes, Strings tags, Strings vars = {}) {
  return InsertionResult{position, std::move(nodes), std::move(tags), std::move(vars)};
}

struct InsertionCall {
  Strings tags, points, vars;
  std::string choice;
  WindowHandle parent;
};

struct OpenCall {
  std::string title, wildcard;
};

// A fresh window over scripted services: files live in `files`, a query
// run parses its text (giving the parser's message) and otherwise answers
// "result of <text>"; every dialog has to be scripted by the row.
struct Harness {
  // Declared before w, since w is built on these services.
  testing::FakeServices services;
  const int frameTag = 0;
  // The address of frameTag serves as the main window's handle, and every dialog and warning is
  // checked to open over it.
  MainWindow w{services, &frameTag};

  // The fake file system that reads, appends and query runs go through.
  std::map<std::string, std::string> files;
  // Every path read, including reads that fail.
  Strings reads;
  Strings runs;
  Strings shown;       // texts given to the result viewer
  Strings appended;    // "path <- text"
  std::vector<OpenCall> opens;
  std::vector<InsertionCall> insertions;
  Strings funcNames;   // names given to the function condition dialog
  int matchDialogs = 0;

  Harness() {
    services.onReadFile = [this](const std::string& path) {
      reads.push_back(path);
      const auto it = files.find(path);
      // A missing file throws FatalError, whose text the rows then expect to see as a warning.
      if (it == files.end()) throw FatalError("cannot read '" + path + "': No such file or directory");
      return it->second;
    };
    services.onAppendFile = [this](const std::string& path, const std::string& text) {
      appended.push_back(path + " <- " + text);
      // Appending to an absent path creates it, because map's operator[] inserts an empty string
      // first.
      files[path] += text;
    };
    services.onRunQuery = [this](const std::string& text) {
      runs.push_back(text);
      // The real filter parser decides whether a query is valid; only a successful parse is
      // answered with a made-up result text.
      const language::ParseResult parsed = language::filterParser(text);
      if (const auto* fail = std::get_if<language::ParseFail>(&parsed)) {
        std::string message = fail->message;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        // The result is left empty and the error text is set, which the window shows as a warning
        // and not in the viewer.
        return QueryOutcome{std::nullopt, message};
      }
      return QueryOutcome{"result of " + text, ""};
    };
    services.onViewResult = [this](WindowHandle parent, const std::string& text) {
      EXPECT_EQ(parent, frame());
      shown.push_back(text);
    };
    files[kAuction] = kAuctionText;
  }

  WindowHandle frame() const { return &frameTag; }

  // Gives the warning texts in order and checks along the way that each one was shown over the
  // frame.
  Strings warnings() const {
    Strings out;
    for (const auto& warning : services.warnings) {
      EXPECT_EQ(warning.parent, frame()) << warning.message;
      out.push_back(warning.message);
    }
    return out;
  }

  // The handler stays set until cleared, so callers that want one use reset it themselves.
  void answerOpen(std::optional<std::string> path) {
    services.onOpenFile = [this, path](WindowHandle parent, const std::string& title, const std::string& wildcard) {
      EXPECT_EQ(parent, frame());
      opens.push_back({title, wildcard});
      return path;
    };
  }

  // "Load Xml" answered with `path`, then its row selected.
  void loadXml(const std::string& path) {
    answerOpen(path);
    w.loadXml();
    // Cleared so that any later open dialog that a row does not script fails the row.
    services.onOpenFile = nullptr;
  }
  void loadAndSelect(const std::string& path = kAuction) {
    loadXml(path);
    // Load Xml appends its row, so the last row is the file just loaded.
    w.selectXmlFile(static_cast<int>(w.view.xmlFileList.items.size()) - 1);
  }

  void loadQueryFile(const std::string& path) {
    answerOpen(path);
    w.loadQuery();
    services.onOpenFile = nullptr;
  }

  // Finds a row by its label, so rows do not depend on item order; a missing label fails the row
  // and gives -1, which the handlers treat as no selection.
  static int rowOf(const ControlState& c, const std::string& item) {
    for (std::size_t i = 0; i < c.items.size(); ++i)
      if (c.items[i] == item) return static_cast<int>(i);
    ADD_FAILURE() << "no item " << item;
    return -1;
  }

  // One use of the insert-choice list; the node dialog gives `result`.
  void insert(const std::string& choice, std::optional<InsertionResult> result) {
    services.onNodeInsertionDialog = [this, result](WindowHandle parent, const Strings& tags, const Strings& points,
                                                    const Strings& vars, const std::string& c) {
      insertions.push_back({tags, points, vars, c, parent});
      return result;
    };
    w.chooseInsertion(rowOf(w.view.insertChoiceList, choice));
    services.onNodeInsertionDialog = nullptr;
  }

  // One use of the conditions combo box; its dialog gives `operands`.
  void condition(const std::string& item, std::optional<ConditionOperands> operands) {
    services.onMatchDialog = [this, operands](WindowHandle parent) {
      EXPECT_EQ(parent, frame());
      EXPECT_EQ(w.view.conditionCombo.selection, 0) << "the combo box goes back before the dialog opens";
      ++matchDialogs;
      return operands;
    };
    services.onFuncDialog = [this, operands](WindowHandle parent, const std::string& name) {
      EXPECT_EQ(parent, frame());
      EXPECT_EQ(w.view.conditionCombo.selection, 0) << "the combo box goes back before the dialog opens";
      funcNames.push_back(name);
      return operands;
    };
    w.chooseCondition(rowOf(w.view.conditionCombo, item));
    services.onMatchDialog = nullptr;
    services.onFuncDialog = nullptr;
  }
  void match(const std::string& var, const std::string& regexp) { condition("match", ConditionOperands{var, regexp}); }

  // The pattern item(location('Italy'), name(X)) built as a user builds it.
  void buildItemPattern() {
    insert("Single Node", answer(1, {E("item")}, {"item"}));
    insert("and", answer(1, {E("location"), E("name")}, {"location", "name"}));
    insert("Single Node", answer(1, {T("Italy")}, {}));
    insert("Single Node", answer(1, {}, {}, {"X"}));
  }

  // A pattern of one tag, ready to run.
  void buildItem() { insert("Single Node", answer(1, {E("item")}, {"item"})); }

  void addNested(std::optional<std::string> text) {
    services.onNestingDialog = [this, text](WindowHandle parent) {
      EXPECT_EQ(parent, frame());
      return text;
    };
    w.addNestedQuery();
    services.onNestingDialog = nullptr;
  }

  // "Save Query" answered with `path`.
  void save(std::optional<std::string> path) {
    services.onSaveFile = [this, path](WindowHandle parent, const std::string& title, const std::string& wildcard) {
      EXPECT_EQ(parent, frame());
      EXPECT_EQ(title, "Save Query");
      EXPECT_EQ(wildcard, "Vorn Files|*.vorn");
      return path;
    };
    w.saveQuery();
    services.onSaveFile = nullptr;
  }
};

struct Row {
  const char* name;
  std::function<void(Harness&)> check;
};

// Each row gets a fresh Harness, and SCOPED_TRACE puts the row's name on every failure inside it.
void runRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    row.check(h);
  }
}

const std::string kItemQuery = "\nfilterOneBest item() in file 'docs/auction.xml' (P)";

// ---- Executing and saving ----

TEST(MainWindowHandlers, ExecutingAndSaving) {
  runRows({
      {"no pattern: Execute and Save warn, open no dialog and run nothing",
       [](Harness& h) {
         h.loadAndSelect();
         h.w.view.maxCostEntry.setText("5");
         // The filter list is set directly, without a handler, the way the view would leave it.
         h.w.view.filterList.selection = 2;
         // Row 0 is Add Function, which opens no dialog; none is scripted.
         h.w.chooseCondition(0);
         const Strings before = snapshot(h.w);
         h.w.executeQuery();
         // Save warns before any dialog, and none is scripted, so opening one would fail the row.
         h.w.saveQuery();  // no save dialog is scripted: opening one fails the row
         EXPECT_EQ(h.warnings(), Strings({kNoPattern, kNoPattern}));
         EXPECT_TRUE(h.runs.empty());
         EXPECT_EQ(snapshot(h.w), before);
       }},
      {"Embeddings: the text of the disabled cost entry is read and left out",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         h.w.view.maxCostEntry.setText("7");
         // Result type 0 keeps the cost entry disabled, and its text does not enter the query.
         ASSERT_FALSE(h.w.view.maxCostEntry.enabled);
         h.w.executeQuery();
         EXPECT_EQ(h.runs, Strings({kItemQuery}));
         EXPECT_EQ(h.shown, Strings({"result of " + kItemQuery}));
       }},
      {"Number of embeddings with an empty cost counts all embeddings",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         // Result type 1 wraps the query in "count (...)"; an empty cost adds no number.
         h.w.chooseResultType(1);
         h.w.executeQuery();
         EXPECT_EQ(h.runs, Strings({"\ncount (filterOneBest item() in file 'docs/auction.xml' (P))"}));
         EXPECT_EQ(h.shown.size(), 1u);
       }},
      {"Number of embeddings with 3 counts those of cost at most 3",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         h.w.chooseResultType(1);
         h.w.view.maxCostEntry.setText("3");
         h.w.executeQuery();
         EXPECT_EQ(h.runs, Strings({"\ncount 3 (filterOneBest item() in file 'docs/auction.xml' (P))"}));
       }},
      {"mend: a cost in letters shows the parse error of line 2 on Execute, and Save stores it all the same",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         h.w.chooseResultType(1);
         h.w.view.maxCostEntry.setText("abc");
         h.w.executeQuery();
         EXPECT_TRUE(h.shown.empty());
         EXPECT_EQ(h.warnings(), Strings({"Parse error at line 2"}));
         h.save("q.vorn");
         EXPECT_EQ(h.files["q.vorn"], "\ncount abc (filterOneBest item() in file 'docs/auction.xml' (P))");
       }},
      {"every choice goes into the record: filter row, N, result type and cost",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         // Filter row 3 and filter type 1 show up in the query as filterAllExact and (N).
         h.w.view.filterList.selection = 3;
         h.w.view.filterTypeRadio.selection = 1;
         h.w.chooseResultType(1);
         h.w.view.maxCostEntry.setText("0");
         h.w.executeQuery();
         EXPECT_EQ(h.runs, Strings({"\ncount 0 (filterAllExact item() in file 'docs/auction.xml' (N))"}));
       }},
      {"a text leaf holding blanks keeps them inside its quotes",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         // A text leaf is written in single quotes with its blanks kept, here two in a row.
         h.insert("Single Node", answer(1, {T("red  car")}, {}));
         h.w.executeQuery();
         EXPECT_EQ(h.runs, Strings({"\nfilterOneBest item('red  car') in file 'docs/auction.xml' (P)"}));
       }},
      {"text typed into the pattern area never reaches a query",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         // Writing the display text directly simulates typing; the query is composed from the
         // current pattern, never from the display.
         h.w.view.patternDisplay.text = "person(";
         h.w.executeQuery();
         h.save("q.vorn");
         EXPECT_EQ(h.runs, Strings({kItemQuery}));
         EXPECT_EQ(h.files["q.vorn"], kItemQuery);
       }},
      {"two saves into a new file hold two records; loading it lists Query: and one item per record",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItemPattern();
         h.match("X", "vintage.*");
         // Each save appends one record, which begins with a line feed.
         h.save("new.vorn");
         h.save("new.vorn");
         const std::string record =
             "\nfilterOneBest item(location('Italy'),name(X)) in file 'docs/auction.xml' where &X match vintage.*& (P)";
         EXPECT_EQ(h.files["new.vorn"], record + record);
         EXPECT_EQ(h.appended, Strings({"new.vorn <- " + record, "new.vorn <- " + record}));
         h.loadQueryFile("new.vorn");
         // Split at line feeds, the file gives the empty text before the first record and then one
         // item per record, each prefixed "Query: ".
         const std::string item = "Query: " + record.substr(1);
         EXPECT_EQ(h.w.view.queryList.items, Strings({"Query: ", item, item}));
         EXPECT_TRUE(h.warnings().empty());
       }},
      {"mend: running Query: runs the empty text and Empty File runs ile, both showing the parse error of line 1",
       [](Harness& h) {
         // An empty file lists "Empty File"; "Query: " is then pushed in front of it by hand.
         h.files["e.vorn"] = "";
         h.loadQueryFile("e.vorn");
         h.w.view.queryList.items.insert(h.w.view.queryList.items.begin(), "Query: ");
         h.w.selectStoredQuery(0);
         h.w.executeStoredQuery();
         h.w.selectStoredQuery(1);
         h.w.executeStoredQuery();
         // Running a stored query drops the first 7 characters of its item. "Query: " has exactly
         // 7, leaving "", and "Empty File" loses "Empty F", leaving "ile".
         EXPECT_EQ(h.runs, Strings({"", "ile"}));
         EXPECT_TRUE(h.shown.empty());
         EXPECT_EQ(h.warnings(), Strings({"Parse error at line 1", "Parse error at line 1"}));
       }},
      {"a stored query runs without its first 7 characters, untrimmed",
       [](Harness& h) {
         // The trailing blank stays in the run text; nothing is trimmed.
         h.files["q.vorn"] = "\nfilterOneBest item() in file 'a.xml' (P) ";
         h.loadQueryFile("q.vorn");
         h.w.selectStoredQuery(1);
         h.w.executeStoredQuery();
         EXPECT_EQ(h.runs, Strings({"filterOneBest item() in file 'a.xml' (P) "}));
         EXPECT_EQ(h.shown, Strings({"result of filterOneBest item() in file 'a.xml' (P) "}));
       }},
      {"a cancelled save dialog warns and writes nothing",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         // A cancelled save dialog gives kNoPath, and nothing is appended.
         h.save(std::nullopt);
         EXPECT_EQ(h.warnings(), Strings({kNoPath}));
         EXPECT_TRUE(h.appended.empty());
       }},
      {"saving into a file that holds other text appends after it, without adding an extension",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         // The record is appended after whatever text the chosen file already holds.
         h.files["old"] = "other text";
         h.save("old");
         EXPECT_EQ(h.files["old"], "other text" + kItemQuery);
         EXPECT_EQ(h.files.count("old.vorn"), 0u);
       }},
      {"with a nested query, the run and the record read from it and leave the XML file out",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         // The nested query takes the place of the file clause, in parentheses.
         h.addNested("filterAllBest item() in file 'x.xml' (P)");
         h.w.executeQuery();
         h.save("q.vorn");
         const std::string text = "\nfilterOneBest item() in (filterAllBest item() in file 'x.xml' (P)) (P)";
         EXPECT_EQ(h.runs, Strings({text}));
         EXPECT_EQ(h.files["q.vorn"], text);
       }},
      {"Execute and Save change nothing in the window",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItemPattern();
         h.match("X", "v.*");
         // Execute and Save only read the window; the snapshot taken before must match after both.
         const Strings before = snapshot(h.w);
         h.w.executeQuery();
         h.save("q.vorn");
         EXPECT_EQ(snapshot(h.w), before);
       }},
  });
}

// ---- Conditions ----

// A window whose pattern declares X.
void withX(Harness& h) {
  h.loadAndSelect();
  h.insert("Single Node", answer(1, {E("name")}, {"name"}));
  h.insert("Single Node", answer(1, {}, {}, {"X"}));
  ASSERT_EQ(h.w.state.declaredVars, Strings({"X"}));
}

TEST(MainWindowHandlers, ConditionEntry) {
  runRows({
      {"Add Function does nothing at all",
       [](Harness& h) {
         withX(h);
         const Strings before = snapshot(h.w);
         // No dialog is scripted, so Add Function must open none.
         h.w.chooseCondition(0);  // no dialog is scripted
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_TRUE(h.warnings().empty());
       }},
      {"the first condition stands alone, also after Discard and after an Undo back to empty",
       [](Harness& h) {
         // Each case writes a condition with no separator: the first ever, the one after Discard,
         // and the one after an Undo that left the text empty.
         withX(h);
         h.match("X", "a.*");
         EXPECT_EQ(h.w.state.conditionText, "&X match a.*&");
         EXPECT_EQ(h.w.view.conditionDisplay.text, "&X match a.*&");
         h.w.discardQuery();
         h.condition("=", ConditionOperands{"X", "3"});
         EXPECT_EQ(h.w.state.conditionText, "&X = 3&");
         h.w.undoConditions();
         EXPECT_EQ(h.w.state.conditionText, "");
         h.condition(">", ConditionOperands{"Y", "1"});
         EXPECT_EQ(h.w.state.conditionText, "&Y > 1&");
         EXPECT_EQ(h.w.view.conditionDisplay.text, "&Y > 1&");
       }},
      {"further conditions follow after a comma and a blank, the earlier ones unchanged",
       [](Harness& h) {
         withX(h);
         h.match("X", "a b");
         // Conditions are joined by ", ". prevConditionText keeps the text as it was before the
         // last accepted condition.
         h.condition(">=", ConditionOperands{"X", "2"});
         h.match("X", "c");
         EXPECT_EQ(h.w.state.conditionText, "&X match a b&, &X >= 2&, &X match c&");
         EXPECT_EQ(h.w.view.conditionDisplay.text, h.w.state.conditionText);
         EXPECT_EQ(h.w.state.prevConditionText, "&X match a b&, &X >= 2&");
       }},
      {"after any dialog the combo box shows Add Function, and the same item opens its dialog again",
       [](Harness& h) {
         withX(h);
         // The combo box returns to 0 before each dialog, so choosing the same item again is a new
         // selection and opens its dialog again.
         h.condition("match", std::nullopt);
         EXPECT_EQ(h.w.view.conditionCombo.selection, 0);
         h.condition("match", ConditionOperands{"X", "v"});
         EXPECT_EQ(h.w.view.conditionCombo.selection, 0);
         h.condition("<", std::nullopt);
         h.condition("<", ConditionOperands{"X", "9"});
         EXPECT_EQ(h.w.view.conditionCombo.selection, 0);
         EXPECT_EQ(h.matchDialogs, 2);
         EXPECT_EQ(h.funcNames, Strings({"<", "<"}));
         EXPECT_EQ(h.w.state.conditionText, "&X match v&, &X < 9&");
       }},
      {"a cancelled dialog changes nothing but the combo box",
       [](Harness& h) {
         withX(h);
         h.match("X", "a");
         const Strings before = snapshot(h.w);
         h.condition("match", std::nullopt);
         h.condition("=", std::nullopt);
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.matchDialogs, 2);
       }},
      {"<= writes its own text between the operands and names the dialog",
       [](Harness& h) {
         // No variable is declared here: function conditions are accepted without one, and the
         // operator is written as its item label.
         h.condition("<=", ConditionOperands{"X", "10"});
         EXPECT_EQ(h.funcNames, Strings({"<="}));
         EXPECT_EQ(h.w.state.conditionText, "&X <= 10&");
       }},
      {"a match is accepted only for the declared name exactly; another case or a blank is refused",
       [](Harness& h) {
         withX(h);
         // The name must match a declared variable exactly; case and blanks count.
         h.match("x", "a");
         h.match(" X", "a");
         h.match("X ", "a");
         EXPECT_EQ(h.warnings(), Strings({"The variable x does not occur in the pattern",
                                          "The variable  X does not occur in the pattern",
                                          "The variable X  does not occur in the pattern"}));
         EXPECT_EQ(h.w.state.conditionText, "");
         // Revision 0 means the condition area was never written.
         EXPECT_EQ(h.w.view.conditionDisplay.textRevision, 0u);
         h.match("X", "a");
         EXPECT_EQ(h.w.state.conditionText, "&X match a&");
       }},
      {"a refused match has replaced the undo copy: Undo keeps the text as it was before the refusal",
       [](Harness& h) {
         // The refused Z condition still copied the text into prevConditionText first, so Undo
         // returns to the text as it stood before the refusal.
         withX(h);
         h.match("X", "a");
         h.match("X", "b");
         h.match("Z", "c");
         EXPECT_EQ(h.w.state.prevConditionText, "&X match a&, &X match b&");
         h.w.undoConditions();
         EXPECT_EQ(h.w.state.conditionText, "&X match a&, &X match b&");
         EXPECT_EQ(h.w.view.conditionDisplay.text, "&X match a&, &X match b&");
       }},
      {"function conditions are accepted on any operands, also undeclared variables",
       [](Harness& h) {
         withX(h);
         h.condition(">", ConditionOperands{"Y", "Z"});
         EXPECT_EQ(h.w.state.conditionText, "&Y > Z&");
         EXPECT_TRUE(h.warnings().empty());
       }},
      {"an & or a comma and blank inside an operand or a regular expression is written unchanged",
       [](Harness& h) {
         withX(h);
         // & and ", " inside operands are written verbatim, with no quoting.
         h.match("X", "a&, b");
         h.condition("=", ConditionOperands{"p & q", "r, s"});
         EXPECT_EQ(h.w.state.conditionText, "&X match a&, b&, &p & q = r, s&");
       }},
      {"operands that the function dialog's operators wrote are copied as they stand, their parentheses kept",
       [](Harness& h) {
         // left is "X + (3 * Y)" and right is "(Z ++ W) ++ V"; the window adds no parentheses of
         // its own.
         const std::string left = composeOperand("X", "+", composeOperand("3", "*", "Y"));
         const std::string right = composeOperand(composeOperand("Z", "append", "W"), "append", "V");
         h.condition("<", ConditionOperands{left, right});
         EXPECT_EQ(h.w.state.conditionText, "&X + (3 * Y) < (Z ++ W) ++ V&");
       }},
      {"while no variable is declared every match is refused",
       [](Harness& h) {
         // With an empty declared list, every match variable is refused.
         h.match("X", "a");
         EXPECT_EQ(h.warnings(), Strings({"The variable X does not occur in the pattern"}));
         EXPECT_EQ(h.w.state.conditionText, "");
       }},
  });
}

// ---- Insertion ----

// The pattern r(a(), b(), ...): r at Root, then the leaves as an "and".
void rWith(Harness& h, const Strings& leaves) {
  std::vector<xml::Tree> nodes;
  for (const auto& leaf : leaves) nodes.push_back(E(leaf));
  h.insert("Single Node", answer(1, {E("r")}, {"r"}));
  h.insert("and", answer(1, nodes, leaves));
}

// The open tags name the open leaves of the pattern, in order.
void expectOpenTagsFollowThePattern(const MainWindow& w) {
  // openLeafNames of the pattern is the reference that openTags must equal.
  EXPECT_EQ(w.state.openTags, pattern::openLeafNames(w.state.currentPattern)) << dumpAll(w.state.currentPattern);
}

TEST(MainWindowHandlers, PatternInsertion) {
  runRows({
      {"on an empty pattern the dialog offers Root; Single Node makes the nodes the pattern",
       [](Harness& h) {
         // On an empty pattern Root is the only point offered, the tags offered are the file's
         // vocabulary, and the display reads "item()\n".
         h.loadAndSelect();
         h.buildItem();
         ASSERT_EQ(h.insertions.size(), 1u);
         EXPECT_EQ(h.insertions[0].points, Strings({"Root"}));
         EXPECT_EQ(h.insertions[0].tags, kAuctionTags);
         EXPECT_EQ(h.insertions[0].choice, "Single Node");
         EXPECT_EQ(h.insertions[0].parent, h.frame());
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "item");
         EXPECT_EQ(h.w.state.openTags, Strings({"item"}));
         EXPECT_EQ(h.w.view.patternDisplay.text, "item()\n");
       }},
      {"on an empty pattern and, or and xor make a root of that name over the nodes",
       [](Harness& h) {
         for (const char* choice : {"and", "or", "xor"}) {
           // Discard before each choice, so every insertion starts from an empty pattern at Root.
           h.w.discardQuery();
           h.insert(choice, answer(1, {E("a"), E("b")}, {"a", "b"}));
           EXPECT_EQ(h.insertions.back().points, Strings({"Root"}));
           EXPECT_EQ(h.insertions.back().choice, choice);
           EXPECT_EQ(dumpAll(h.w.state.currentPattern), std::string(choice) + "[a, b]");
           EXPECT_EQ(h.w.state.openTags, Strings({"a", "b"}));
         }
       }},
      {"open tags a, b, c: new tags x, y at b stand where b stood; an insertion without tags removes b",
       [](Harness& h) {
         // Position 2 is b, so x and y replace b in the open tags. After Undo, a text at b closes
         // b without adding tags, which leaves a and c.
         rWith(h, {"a", "b", "c"});
         h.insert("and", answer(2, {E("x"), E("y")}, {"x", "y"}));
         EXPECT_EQ(h.insertions.back().points, Strings({"a", "b", "c"}));
         EXPECT_EQ(h.w.state.openTags, Strings({"a", "x", "y", "c"}));
         h.w.undoPattern();
         h.insert("Single Node", answer(2, {T("t")}, {}));
         EXPECT_EQ(h.w.state.openTags, Strings({"a", "c"}));
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "r[and[a, b[text t], c]]");
       }},
      {"a variable alone binds the leaf and closes it; a later insertion reaches the leaf whose name was chosen",
       [](Harness& h) {
         // A variable with no nodes binds leaf a and closes it, so the next insertion is offered
         // only b.
         rWith(h, {"a", "b"});
         h.insert("Single Node", answer(1, {}, {}, {"X"}));
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "r[and[a{var=X}, b]]");
         EXPECT_EQ(h.w.state.openTags, Strings({"b"}));
         h.insert("Single Node", answer(1, {E("d")}, {"d"}));
         EXPECT_EQ(h.insertions.back().points, Strings({"b"}));
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "r[and[a{var=X}, b[d]]]");
       }},
      {"texts into the last open tag fill the pattern; the next choice warns and opens no dialog",
       [](Harness& h) {
         // No file is selected here, so the vocabulary is empty, yet the dialog still opens and
         // can insert texts.
         h.buildItem();
         h.insert("Single Node", answer(1, {T("x")}, {}));
         EXPECT_TRUE(h.w.state.openTags.empty());
         const Strings before = snapshot(h.w);
         // Index 3 is Single Node; with no open tag left it warns kFull and opens no dialog.
         h.w.chooseInsertion(3);  // no dialog is scripted
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.warnings(), Strings({kFull}));
       }},
      {"one text at Root is a full pattern at once",
       [](Harness& h) {
         h.insert("Single Node", answer(1, {T("Rome")}, {}));
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "text Rome");
         h.w.chooseInsertion(0);
         EXPECT_EQ(h.warnings(), Strings({kFull}));
         EXPECT_EQ(h.insertions.size(), 1u);
       }},
      {"two open leaves of one name are offered twice; the position decides which one receives",
       [](Harness& h) {
         // Both a leaves are offered; position 2 sends d to the second one.
         rWith(h, {"a", "a"});
         h.insert("Single Node", answer(2, {E("d")}, {"d"}));
         EXPECT_EQ(h.insertions.back().points, Strings({"a", "a"}));
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "r[and[a, a[d]]]");
         EXPECT_EQ(h.w.state.openTags, Strings({"a", "d"}));
       }},
      {"the first insertion into an empty pattern writes the empty values into the copies",
       [](Harness& h) {
         // The copies hold the state from before the first insertion, which is empty.
         h.buildItem();
         EXPECT_TRUE(h.w.state.prevPattern.empty());
         EXPECT_TRUE(h.w.state.prevOpenTags.empty());
         EXPECT_TRUE(h.w.state.prevDeclaredVars.empty());
       }},
      {"after Discard the next insertion copies the variables as they then are",
       [](Harness& h) {
         h.buildItem();
         h.insert("Single Node", answer(1, {}, {}, {"X"}));
         h.w.discardQuery();
         h.buildItem();
         EXPECT_TRUE(h.w.state.prevDeclaredVars.empty());
         EXPECT_TRUE(h.w.state.prevPattern.empty());
       }},
      {"a warning or a cancelled dialog leaves the copies: Undo still returns to before the last insertion",
       [](Harness& h) {
         // Copies are written only by an accepted insertion, so neither a warning nor a cancel
         // moves the Undo point.
         h.buildItem();
         h.insert("Single Node", answer(1, {T("x")}, {}));
         h.insert("or", std::nullopt);  // full: no dialog
         EXPECT_EQ(h.insertions.size(), 2u);
         EXPECT_EQ(dumpAll(h.w.state.prevPattern), "item");
         EXPECT_EQ(h.w.state.prevOpenTags, Strings({"item"}));
         h.w.undoPattern();
         h.insert("or", std::nullopt);  // cancelled
         EXPECT_EQ(h.insertions.size(), 3u);
         EXPECT_EQ(dumpAll(h.w.state.prevPattern), "item");
         h.w.undoPattern();
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "item");
         EXPECT_EQ(h.w.state.openTags, Strings({"item"}));
       }},
      {"declared variables are the earlier names then the new ones; the dialog gets the earlier list",
       [](Harness& h) {
         rWith(h, {"a", "b"});
         h.insert("Single Node", answer(1, {}, {}, {"X"}));
         h.insert("Single Node", answer(1, {}, {}, {"Y"}));
         EXPECT_EQ(h.insertions.back().vars, Strings({"X"}));
         EXPECT_EQ(h.w.state.declaredVars, Strings({"X", "Y"}));
         EXPECT_EQ(h.w.state.prevDeclaredVars, Strings({"X"}));
       }},
      {"the chosen item stays selected whatever the outcome",
       [](Harness& h) {
         // Labels map to rows as xor = 2 and Single Node = 3; the chosen row stays selected even
         // after a cancel or a kFull warning.
         h.insert("xor", std::nullopt);
         EXPECT_EQ(h.w.view.insertChoiceList.selection, 2);
         h.insert("Single Node", answer(1, {T("t")}, {}));
         EXPECT_EQ(h.w.view.insertChoiceList.selection, 3);
         h.w.chooseInsertion(1);
         EXPECT_EQ(h.w.view.insertChoiceList.selection, 1);
       }},
      {"typed text stays after a warning or a cancel and is replaced by the next accepted insertion",
       [](Harness& h) {
         h.w.view.patternDisplay.text = "typed";
         h.insert("and", std::nullopt);
         EXPECT_EQ(h.w.view.patternDisplay.text, "typed");
         // Revision 0 shows that the cancelled insertion never wrote the display.
         EXPECT_EQ(h.w.view.patternDisplay.textRevision, 0u);
         h.buildItem();
         EXPECT_EQ(h.w.view.patternDisplay.text, "item()\n");
         h.insert("Single Node", answer(1, {T("x")}, {}));
         h.w.view.patternDisplay.text = "typed again";
         const unsigned revision = h.w.view.patternDisplay.textRevision;
         h.insert("and", std::nullopt);  // full
         EXPECT_EQ(h.w.view.patternDisplay.text, "typed again");
         EXPECT_EQ(h.w.view.patternDisplay.textRevision, revision);
       }},
      {"an empty tag vocabulary still opens the dialog, which can insert texts",
       [](Harness& h) {
         h.insert("Single Node", answer(1, {T("x")}, {}));
         EXPECT_TRUE(h.insertions.back().tags.empty());
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "text x");
       }},
  });
}

// ---- Undo, Discard, nesting ----

TEST(MainWindowHandlers, UndoDiscardAndNesting) {
  runRows({
      {"pattern Undo right after start leaves everything empty and empties the pattern area",
       [](Harness& h) {
         // Undo at the start writes an empty display once, which gives revision 1.
         h.w.view.patternDisplay.text = "typed";
         h.w.undoPattern();
         EXPECT_TRUE(h.w.state.currentPattern.empty());
         EXPECT_TRUE(h.w.state.openTags.empty());
         EXPECT_TRUE(h.w.state.declaredVars.empty());
         EXPECT_EQ(h.w.view.patternDisplay.text, "");
         EXPECT_EQ(h.w.view.patternDisplay.textRevision, 1u);
       }},
      {"Undo after the first insertion restores the empty pattern; the next insertion begins anew",
       [](Harness& h) {
         h.buildItem();
         h.w.undoPattern();
         EXPECT_TRUE(h.w.state.currentPattern.empty());
         EXPECT_TRUE(h.w.state.openTags.empty());
         EXPECT_EQ(h.w.view.patternDisplay.text, "");
         h.insert("or", answer(1, {E("a"), E("b")}, {"a", "b"}));
         EXPECT_EQ(h.insertions.back().points, Strings({"Root"}));
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "or[a, b]");
       }},
      {"after two insertions Undo brings back the first; a second Undo changes nothing",
       [](Harness& h) {
         // After the first Undo the copies equal the current state, so a second Undo restores the
         // same values; only the display is written again, so its line is left out of the
         // comparison.
         h.buildItem();
         h.insert("Single Node", answer(1, {}, {}, {"X"}));
         h.w.undoPattern();
         const Strings once = snapshot(h.w);
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "item");
         EXPECT_EQ(h.w.state.openTags, Strings({"item"}));
         EXPECT_TRUE(h.w.state.declaredVars.empty());
         EXPECT_EQ(h.w.view.patternDisplay.text, "item()\n");
         h.w.undoPattern();
         Strings twice = snapshot(h.w);
         EXPECT_EQ(twice.size(), once.size());
         for (std::size_t i = 0; i < once.size(); ++i) {
           if (once[i].rfind("patternDisplay", 0) != 0) {
             EXPECT_EQ(twice[i], once[i]);
           }
         }
         EXPECT_EQ(h.w.view.patternDisplay.text, "item()\n");
       }},
      {"Undo after Discard: the pattern before the last insertion and the last condition's copy come back",
       [](Harness& h) {
         // withX inserted name and then X, so the pattern Undo returns to "name". It does not
         // bring back the conditions or the nesting that Discard cleared; undoConditions then
         // restores the copy made before the second match.
         withX(h);
         h.match("X", "a");
         h.match("X", "b");
         h.addNested("filterAllBest name() in file 'a.xml' (P)");
         h.w.discardQuery();
         h.w.undoPattern();
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "name");
         EXPECT_EQ(h.w.state.openTags, Strings({"name"}));
         EXPECT_TRUE(h.w.state.declaredVars.empty());
         EXPECT_EQ(h.w.state.conditionText, "");
         EXPECT_EQ(h.w.state.nestedQueryText, "");
         EXPECT_EQ(h.w.view.nestingEntry.text, "No Nesting");
         h.w.undoConditions();
         EXPECT_EQ(h.w.state.conditionText, "&X match a&");
         EXPECT_EQ(h.w.view.conditionDisplay.text, "&X match a&");
       }},
      {"kept: a pattern Undo leaves the conditions, also one on a variable no longer declared",
       [](Harness& h) {
         // Undo removes X from the declared variables but keeps the condition on X, and Execute
         // still composes it into the query.
         withX(h);
         h.match("X", "v.*");
         h.w.undoPattern();
         EXPECT_TRUE(h.w.state.declaredVars.empty());
         EXPECT_EQ(h.w.state.conditionText, "&X match v.*&");
         h.w.executeQuery();  // the query runs as composed; the run decides
         EXPECT_EQ(h.runs, Strings({"\nfilterOneBest name() in file 'docs/auction.xml' where &X match v.*& (P)"}));
       }},
      {"after two conditions, conditions Undo leaves the first; a second Undo changes nothing",
       [](Harness& h) {
         // The second Undo restores the copy again, which now equals the text, so nothing changes.
         h.condition("=", ConditionOperands{"A", "1"});
         h.condition("=", ConditionOperands{"B", "2"});
         h.w.undoConditions();
         EXPECT_EQ(h.w.state.conditionText, "&A = 1&");
         EXPECT_EQ(h.w.view.conditionDisplay.text, "&A = 1&");
         h.w.undoConditions();
         EXPECT_EQ(h.w.state.conditionText, "&A = 1&");
         EXPECT_EQ(h.w.state.prevConditionText, "&A = 1&");
       }},
      {"conditions Undo before any condition empties the text and its area",
       [](Harness& h) {
         // Undo with nothing yet written still writes the empty text once, which gives revision 1.
         h.w.undoConditions();
         EXPECT_EQ(h.w.state.conditionText, "");
         EXPECT_EQ(h.w.view.conditionDisplay.text, "");
         EXPECT_EQ(h.w.view.conditionDisplay.textRevision, 1u);
       }},
      {"Delete Nested Query without a nested query shows No Nesting",
       [](Harness& h) {
         h.w.deleteNestedQuery();
         EXPECT_EQ(h.w.view.nestingEntry.text, "No Nesting");
         EXPECT_EQ(h.w.state.nestedQueryText, "");
       }},
      {"a second picked nested query replaces the first; a cancelled picker keeps it",
       [](Harness& h) {
         // A cancelled picker keeps the nested query; Delete then empties it and shows "No
         // Nesting".
         h.addNested("first");
         h.addNested("second");
         EXPECT_EQ(h.w.state.nestedQueryText, "second");
         EXPECT_EQ(h.w.view.nestingEntry.text, "second");
         h.addNested(std::nullopt);
         EXPECT_EQ(h.w.state.nestedQueryText, "second");
         EXPECT_EQ(h.w.view.nestingEntry.text, "second");
         h.w.deleteNestedQuery();
         EXPECT_EQ(h.w.state.nestedQueryText, "");
         EXPECT_EQ(h.w.view.nestingEntry.text, "No Nesting");
       }},
      {"Discard keeps the file, its tags, the choices, the cost entry, the copies and every enabled state",
       [](Harness& h) {
         h.loadAndSelect();
         rWith(h, {"a", "b"});
         h.insert("Single Node", answer(1, {}, {}, {"X"}));
         h.match("X", "a");
         h.addNested("n");
         h.w.view.filterList.selection = 1;
         h.w.view.filterTypeRadio.selection = 1;
         h.w.chooseResultType(1);
         h.w.view.maxCostEntry.setText("4");
         // The result type, the cost and both filter controls are set first, to show that Discard
         // leaves them alone.
         const Strings before = snapshot(h.w);
         h.w.discardQuery();
         const Strings after = snapshot(h.w);
         const MainWindowState& s = h.w.state;
         EXPECT_EQ(s.selectedXmlPath, kAuction);
         EXPECT_EQ(s.tagVocabulary, kAuctionTags);
         EXPECT_TRUE(s.currentPattern.empty() && s.openTags.empty() && s.declaredVars.empty());
         EXPECT_TRUE(s.conditionText.empty() && s.nestedQueryText.empty());
         EXPECT_EQ(dumpAll(s.prevPattern), "r[and[a, b]]");
         EXPECT_EQ(s.prevOpenTags, Strings({"a", "b"}));
         EXPECT_EQ(s.prevConditionText, "");
         EXPECT_EQ(s.prevDeclaredVars, Strings());
         EXPECT_TRUE(h.w.view.insertChoiceList.enabled);
         EXPECT_TRUE(h.w.view.saveQueryButton.enabled);
         EXPECT_EQ(h.w.view.patternDisplay.text, "");
         EXPECT_EQ(h.w.view.conditionDisplay.text, "");
         EXPECT_EQ(h.w.view.nestingEntry.text, "No Nesting");
         // Apart from the five values and the three areas, nothing moved.
         Strings changed;
         for (std::size_t i = 0; i < before.size(); ++i)
           if (before[i] != after[i]) changed.push_back(after[i].substr(0, after[i].find_first_of("=:")));
         EXPECT_EQ(changed, Strings({"conditionText", "declaredVars", "openTags", "nestedQueryText", "currentPattern",
                                     "nestingEntry", "patternDisplay", "conditionDisplay"}));
       }},
      {"typed text is replaced by a pattern Undo and cleared by Discard",
       [](Harness& h) {
         h.buildItem();
         h.insert("Single Node", answer(1, {E("a")}, {"a"}));
         // Typed text is replaced by the pattern that Undo restores, and Discard clears it with a
         // new write.
         h.w.view.patternDisplay.text = "typed";
         h.w.undoPattern();
         EXPECT_EQ(h.w.view.patternDisplay.text, "item()\n");
         h.w.view.patternDisplay.text = "typed";
         const unsigned revision = h.w.view.patternDisplay.textRevision;
         h.w.discardQuery();
         EXPECT_EQ(h.w.view.patternDisplay.text, "");
         EXPECT_GT(h.w.view.patternDisplay.textRevision, revision);
       }},
  });
}

// ---- Files and selections ----

TEST(MainWindowHandlers, FilesAndSelections) {
  runRows({
      {"one file loaded twice is listed twice; either row gives the same path and tags",
       [](Harness& h) {
         // Load Xml only lists the path; the file is read when its row is selected.
         h.loadXml(kAuction);
         h.loadXml(kAuction);
         EXPECT_EQ(h.w.view.xmlFileList.items, Strings({kAuction, kAuction}));
         EXPECT_EQ(h.w.view.xmlFileList.selection, -1);
         EXPECT_TRUE(h.reads.empty()) << "a file is read only when selected";
         h.w.selectXmlFile(1);
         h.w.selectXmlFile(0);
         EXPECT_EQ(h.w.state.selectedXmlPath, kAuction);
         EXPECT_EQ(h.w.state.tagVocabulary, kAuctionTags);
         EXPECT_EQ(h.w.view.xmlFileList.selection, 0);
         EXPECT_TRUE(h.w.view.insertChoiceList.enabled);
         EXPECT_TRUE(h.w.view.saveQueryButton.enabled);
         EXPECT_EQ(h.opens[0].title, "XML File");
         EXPECT_EQ(h.opens[0].wildcard, "Xml file (*.xml)|*.xml");
       }},
      {"a cancelled Load Xml leaves the file list as it was",
       [](Harness& h) {
         h.loadAndSelect();
         const Strings before = snapshot(h.w);
         h.answerOpen(std::nullopt);
         h.w.loadXml();
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_TRUE(h.warnings().empty());
       }},
      {"a cancelled Load Query leaves the list, its selection and Execute as they were",
       [](Harness& h) {
         // "\na\nb" splits at its line feeds into "", "a" and "b", which gives three rows; row 2
         // is "Query: b".
         h.files["q.vorn"] = "\na\nb";
         h.loadQueryFile("q.vorn");
         h.w.selectStoredQuery(2);
         const Strings before = snapshot(h.w);
         h.answerOpen(std::nullopt);
         h.w.loadQuery();
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.opens[0].title, "Query File");
         EXPECT_EQ(h.opens[0].wildcard, "Query file (*.vorn)|*.vorn");
       }},
      {"a second query file replaces the first's items, selects nothing and leaves Execute enabled",
       [](Harness& h) {
         // two.vorn has no line feed, so it gives one row. Execute stays enabled although no row
         // is selected.
         h.files["one.vorn"] = "\na\nb";
         h.files["two.vorn"] = "c";
         h.loadQueryFile("one.vorn");
         EXPECT_EQ(h.w.view.queryList.items, Strings({"Query: ", "Query: a", "Query: b"}));
         EXPECT_FALSE(h.w.view.executeLoadedButton.enabled);
         h.w.selectStoredQuery(1);
         EXPECT_TRUE(h.w.view.executeLoadedButton.enabled);
         h.loadQueryFile("two.vorn");
         EXPECT_EQ(h.w.view.queryList.items, Strings({"Query: c"}));
         EXPECT_EQ(h.w.view.queryList.selection, -1);
         EXPECT_TRUE(h.w.view.executeLoadedButton.enabled);
       }},
      {"a query file with no text lists Empty File",
       [](Harness& h) {
         h.files["empty.vorn"] = "";
         h.loadQueryFile("empty.vorn");
         EXPECT_EQ(h.w.view.queryList.items, Strings({"Empty File"}));
       }},
      {"a path with backslashes is listed as returned and stored, and read, with each one doubled",
       [](Harness& h) {
         // The list shows the path as the dialog returned it; the stored and read path has each
         // backslash doubled.
         const std::string path = "C:\\data\\auction.xml";
         const std::string doubled = "C:\\\\data\\\\auction.xml";
         h.files[doubled] = kAuctionText;
         h.loadAndSelect(path);
         EXPECT_EQ(h.w.view.xmlFileList.items, Strings({path}));
         EXPECT_EQ(h.w.state.selectedXmlPath, doubled);
         EXPECT_EQ(h.reads, Strings({doubled}));
         EXPECT_EQ(h.w.state.tagVocabulary, kAuctionTags);
       }},
      {"a path without backslashes is stored unchanged",
       [](Harness& h) {
         h.files["/home/u/auction.xml"] = kAuctionText;
         h.loadAndSelect("/home/u/auction.xml");
         EXPECT_EQ(h.w.state.selectedXmlPath, "/home/u/auction.xml");
         EXPECT_EQ(h.reads, Strings({"/home/u/auction.xml"}));
       }},
      {"every selection runs the whole handler, also for the selected row: the file is read again",
       [](Harness& h) {
         // Selecting the row that is already selected reads the file again and takes the new tags.
         h.loadAndSelect();
         h.files[kAuction] = "<person><name/></person>";
         h.w.selectXmlFile(0);
         EXPECT_EQ(h.reads, Strings({kAuction, kAuction}));
         EXPECT_EQ(h.w.state.tagVocabulary, Strings({"name", "person"}));
       }},
      {"mend: a listed file that no longer exists shows the read error when selected, and nothing changes",
       [](Harness& h) {
         // gone.xml is listed but absent, so the read fails and nothing is taken; the insertion
         // list stays disabled.
         h.loadXml("gone.xml");
         const Strings before = snapshot(h.w);
         h.w.selectXmlFile(0);
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.warnings(), Strings({"cannot read 'gone.xml': No such file or directory"}));
         EXPECT_FALSE(h.w.view.insertChoiceList.enabled);
       }},
      {"mend: Load Query of a file that cannot be read shows the error and keeps the list",
       [](Harness& h) {
         h.files["q.vorn"] = "\na";
         h.loadQueryFile("q.vorn");
         h.w.selectStoredQuery(1);
         const Strings before = snapshot(h.w);
         h.loadQueryFile("gone.vorn");
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.warnings(), Strings({"cannot read 'gone.vorn': No such file or directory"}));
       }},
      {"another file selected while a pattern is built keeps the pattern, variables, conditions and nesting",
       [](Harness& h) {
         // Selecting the second file changes only the path, the vocabulary and the list's
         // selection.
         withX(h);
         h.match("X", "a");
         h.addNested("n");
         h.files["people.xml"] = "<person><name/></person>";
         h.loadXml("people.xml");
         const Strings before = snapshot(h.w);
         h.w.selectXmlFile(1);
         const Strings after = snapshot(h.w);
         Strings changed;
         for (std::size_t i = 0; i < before.size(); ++i)
           if (before[i] != after[i]) changed.push_back(after[i]);
         EXPECT_EQ(changed, Strings({"selectedXmlPath=people.xml", "tagVocabulary=name|person",
                                     "xmlFileList: enabled=1 items=docs/auction.xml|people.xml selection=1 "
                                     "text= revision=0"}));
       }},
      {"Number of embeddings enables the cost entry; Embeddings disables it and keeps its text",
       [](Harness& h) {
         // The text is set directly, not by setText, so revision 0 shows that switching the result
         // type never rewrote it.
         h.w.chooseResultType(1);
         EXPECT_TRUE(h.w.view.maxCostEntry.enabled);
         h.w.view.maxCostEntry.text = "12";
         h.w.chooseResultType(0);
         EXPECT_FALSE(h.w.view.maxCostEntry.enabled);
         EXPECT_EQ(h.w.view.maxCostEntry.text, "12");
         EXPECT_EQ(h.w.view.maxCostEntry.textRevision, 0u);
         EXPECT_EQ(h.w.view.resultTypeRadio.selection, 0);
       }},
      {"either Quit ends the program at once, without a question",
       [](Harness& h) {
         // A built pattern does not hold up quitting: the flag is set and no warning is given.
         h.buildItem();
         h.w.quit();
         EXPECT_TRUE(h.w.quitRequested);
         EXPECT_TRUE(h.warnings().empty());
       }},
  });
}

// ---- Mends ----

TEST(MainWindowHandlers, Mends) {
  runRows({
      {"Execute: a run that fails shows its error in the window, which keeps its state",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItemPattern();
         // The run throws instead of returning an outcome; the error becomes a warning and the
         // state is left unchanged.
         h.services.onRunQuery = [](const std::string&) -> QueryOutcome {
           throw FatalError("cannot read 'docs/auction.xml': No such file or directory");
         };
         const Strings before = snapshot(h.w);
         h.w.executeQuery();
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.warnings(), Strings({"cannot read 'docs/auction.xml': No such file or directory"}));
         EXPECT_TRUE(h.shown.empty());
       }},
      {"Execute on the Load page: a run that fails shows its error",
       [](Harness& h) {
         h.files["q.vorn"] = "\nfilterOneBest a() in file 'gone.xml' (P)";
         h.loadQueryFile("q.vorn");
         h.w.selectStoredQuery(1);
         h.services.onRunQuery = [](const std::string&) -> QueryOutcome {
           throw FatalError("Attention: inconsistent branch information found");
         };
         h.w.executeStoredQuery();
         EXPECT_EQ(h.warnings(), Strings({"Attention: inconsistent branch information found"}));
       }},
      {"Save: an append that fails shows its error and nothing changes",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         h.services.onAppendFile = [](const std::string& path, const std::string&) {
           throw FatalError("cannot append to '" + path + "': Permission denied");
         };
         const Strings before = snapshot(h.w);
         h.save("/ro/q.vorn");
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.warnings(), Strings({"cannot append to '/ro/q.vorn': Permission denied"}));
       }},
      {"XML selection: an unreadable file puts the selection back on the row last taken",
       [](Harness& h) {
         h.loadAndSelect();
         h.loadXml("gone.xml");
         const Strings before = snapshot(h.w);
         // Row 1 cannot be read, so the selection goes back to row 0, the file taken last.
         h.w.selectXmlFile(1);
         EXPECT_EQ(h.w.view.xmlFileList.selection, 0);
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.warnings().size(), 1u);
       }},
      {"XML selection reads a document as a run does: a UTF-8 byte order mark is skipped, a UTF-16 one refused",
       [](Harness& h) {
         h.files["marked.xml"] = "\xEF\xBB\xBF<person><name/></person>";
         h.files["wide.xml"] = "\xC3\xBF\xC3\xBE<a/>";  // FF FE, as read as UTF-8
         // marked.xml is taken with its tags. wide.xml is refused with a warning that names the
         // file, and the selected path stays on marked.xml.
         h.loadXml("marked.xml");
         h.loadXml("wide.xml");
         h.w.selectXmlFile(0);
         EXPECT_EQ(h.w.state.tagVocabulary, Strings({"name", "person"}));
         EXPECT_EQ(h.w.state.selectedXmlPath, "marked.xml");
         EXPECT_TRUE(h.warnings().empty());
         h.w.selectXmlFile(1);
         EXPECT_EQ(h.w.state.selectedXmlPath, "marked.xml");
         EXPECT_EQ(h.warnings(), Strings({"wide.xml: UTF-16 documents are not supported"}));
       }},
      {"XML selection: a document the tag list refuses shows why, and nothing is selected when nothing was taken",
       [](Harness& h) {
         // The tag list refuses a comment node; with no file taken before, the selection returns
         // to -1.
         h.files["c.xml"] = "<a><!-- note --><b/></a>";
         h.loadXml("c.xml");
         const Strings before = snapshot(h.w);
         h.w.selectXmlFile(0);
         EXPECT_EQ(h.w.view.xmlFileList.selection, -1);
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_EQ(h.warnings(), Strings({"c.xml: not a supported document (comment)"}));
       }},
      {"a query that does not parse shows its message: line 2 for a built query, line 1 for a stored one",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         h.addNested("nonsense (");
         h.w.executeQuery();
         h.files["q.vorn"] = "nonsense (";
         h.loadQueryFile("q.vorn");
         h.w.selectStoredQuery(0);
         h.w.executeStoredQuery();
         EXPECT_EQ(h.warnings(), Strings({"Parse error at line 2", "Parse error at line 1"}));
         EXPECT_TRUE(h.shown.empty());
       }},
      {"an insertion that cannot be written as a query is refused and changes nothing",
       [](Harness& h) {
         h.loadAndSelect();
         // The accepted p is the state that the refused insertion must leave untouched.
         h.insert("Single Node", answer(1, {E("p")}, {"p"}));
         const Strings before = snapshot(h.w);
         // A variable and a node at one leaf: written p(a(X)), it binds X to a.
         h.insert("Single Node", answer(1, {E("a")}, {"a"}, {"X"}));
         EXPECT_EQ(h.warnings(), Strings({kUnwritable}));
         EXPECT_EQ(snapshot(h.w), before);
       }},
      {"unwritable shapes: a variable beside a group, a variable named P, a pattern left empty",
       [](Harness& h) {
         // All three are refused without touching the copies, so prevPattern still holds the empty
         // pattern copied before p.
         h.insert("Single Node", answer(1, {E("p")}, {"p"}));
         h.insert("and", answer(1, {E("a"), E("b")}, {"a", "b"}, {"X"}));
         h.insert("Single Node", answer(1, {}, {}, {"P"}));
         h.w.discardQuery();
         h.insert("Single Node", answer(1, {}, {}, {"X"}));  // nothing at Root
         EXPECT_EQ(h.warnings(), Strings({kUnwritable, kUnwritable, kUnwritable}));
         EXPECT_TRUE(h.w.state.currentPattern.empty());
         EXPECT_TRUE(h.w.state.declaredVars.empty());
         EXPECT_EQ(dumpAll(h.w.state.prevPattern), "");
       }},
      {"after every accepted insertion the open tags are the pattern's open leaves in order",
       [](Harness& h) {
         h.loadAndSelect();
         // site, then an or of europe and and[asia, africa] gives open leaves europe, asia and
         // africa. item goes at position 2 (asia), X binds position 3 (africa), and the text fills
         // europe, which leaves only item open.
         h.insert("Single Node", answer(1, {E("site")}, {"site"}));
         expectOpenTagsFollowThePattern(h.w);
         h.insert("or", answer(1, {E("europe"), E("and", {E("asia"), E("africa")})}, {"europe", "asia", "africa"}));
         expectOpenTagsFollowThePattern(h.w);
         h.insert("Single Node", answer(2, {E("item")}, {"item"}));
         expectOpenTagsFollowThePattern(h.w);
         h.insert("Single Node", answer(3, {}, {}, {"X"}));
         expectOpenTagsFollowThePattern(h.w);
         h.insert("Single Node", answer(1, {T("t")}, {}));
         expectOpenTagsFollowThePattern(h.w);
         EXPECT_EQ(h.w.state.openTags, Strings({"item"}));
         h.w.undoPattern();
         expectOpenTagsFollowThePattern(h.w);
       }},
      {"the session's pattern: item(location('Italy'), name(X)), full, X declared",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItemPattern();
         expectOpenTagsFollowThePattern(h.w);
         EXPECT_EQ(dumpAll(h.w.state.currentPattern), "item[and[location[text Italy], name{var=X}]]");
         EXPECT_EQ(h.w.state.declaredVars, Strings({"X"}));
         // The display puts each child on its own line, indented by three blanks, with " ,"
         // between siblings.
         EXPECT_EQ(h.w.view.patternDisplay.text, "item(\n   location('Italy') ,\n   name(X)\n)\n");
         EXPECT_EQ(h.insertions[1].points, Strings({"item"}));
         EXPECT_EQ(h.insertions[2].points, Strings({"location", "name"}));
         EXPECT_EQ(h.insertions[3].points, Strings({"name"}));
       }},
      {"unchecked selections do nothing: no row, or a row the control does not hold",
       [](Harness& h) {
         h.loadAndSelect();
         h.buildItem();
         h.files["q.vorn"] = "\na";
         h.loadQueryFile("q.vorn");
         // With no filter row selected, Execute and Save do nothing, and neither of them warns.
         h.w.view.filterList.selection = -1;
         const Strings before = snapshot(h.w);
         h.w.executeStoredQuery();  // nothing selected in the stored queries
         h.w.executeQuery();
         h.w.saveQuery();
         for (int bad : {-1, 99}) {
           h.w.selectXmlFile(bad);
           h.w.selectStoredQuery(bad);
           h.w.chooseResultType(bad);
           h.w.chooseInsertion(bad);
           h.w.chooseCondition(bad);
         }
         EXPECT_EQ(snapshot(h.w), before);
         EXPECT_TRUE(h.runs.empty());
         EXPECT_TRUE(h.warnings().empty());
       }},
      {"the open dialogs of Load Xml and Load Query are the existing-file dialog, over the frame",
       [](Harness& h) {
         h.loadXml("a.xml");
         h.files["q.vorn"] = "";
         h.loadQueryFile("q.vorn");
         ASSERT_EQ(h.opens.size(), 2u);
         EXPECT_EQ(h.opens[0].title, "XML File");
         EXPECT_EQ(h.opens[1].title, "Query File");
         // Only the query file is read; Load Xml reads nothing until a row is selected.
         EXPECT_EQ(h.reads, Strings({"q.vorn"}));
       }},
  });
}

}  // namespace
}  // namespace vorn::gui
