// The main window's handlers: loading files, building the pattern and its
// conditions, saving and running queries.
// Tests: tests/gui/MainWindowHandlersTest.cpp, tests/gui/wx/SessionTest.cpp
//
// Every handler that can fail runs under `guarded` and computes all it
// needs (dialog answers, file contents, the new pattern and its display)
// before it writes the window state or a control, so an error or a refusal
// leaves the window as it was. The two exceptions are fixed by the window's
// rules: a condition choice puts the combo box back on "Add Function" before
// its dialog opens, and a refused match condition has already replaced the
// conditions' undo copy.
#include <utility>

#include "gui/Guarded.hpp"
#include "gui/MainWindow.hpp"
#include "gui/QueryList.hpp"
#include "pattern/Pattern.hpp"

namespace vorn::gui {

namespace {

constexpr int kMatchCondition = 1;  // "match" in the conditions combo box
constexpr int kCountResult = 1;     // "Number of embeddings"
constexpr const char* kNoNesting = "No Nesting";

bool holdsRow(const ControlState& c, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < c.items.size();
}

// The label of the selected item of a radio box or list, when one is.
std::optional<std::string> selectedLabel(const ControlState& c) {
  if (!holdsRow(c, c.selection)) return std::nullopt;
  return c.items[static_cast<std::size_t>(c.selection)];
}

std::string shownPattern(const PatternTree& pattern) {
  return pattern.empty() ? std::string() : pattern::showFormattedTerm(0, 0, pattern.front(), "");
}

// A pattern that a query can hold: one root whose written form reads back
// as the same pattern.
bool writable(const PatternTree& pattern) {
  return pattern.size() == 1 && pattern::patternRoundTrips(pattern.front());
}

std::string withCondition(const std::string& conditions, const std::string& condition) {
  return conditions.empty() ? condition : conditions + ", " + condition;
}

}  // namespace

void MainWindow::quit() { quitRequested = true; }

void MainWindow::loadXml() {
  guarded(services, frame, [&] {
    const auto path = services.openFile(frame, "XML File", "Xml file (*.xml)|*.xml");
    if (!path) return;
    view.xmlFileList.items.push_back(*path);
  });
}

void MainWindow::loadQuery() {
  guarded(services, frame, [&] {
    const auto path = services.openFile(frame, "Query File", "Query file (*.vorn)|*.vorn");
    if (!path) return;
    std::vector<std::string> items = extractQueryfromFile(services.readFile(*path));
    view.queryList.items = std::move(items);
    view.queryList.selection = -1;
  });
}

void MainWindow::selectXmlFile(int index) {
  if (!holdsRow(view.xmlFileList, index)) return;
  view.xmlFileList.selection = index;
  const bool taken = guarded(services, frame, [&] {
    std::string stored = pattern::modifyFileName(view.xmlFileList.items[static_cast<std::size_t>(index)]);
    std::vector<std::string> tags = pattern::extractTagsFromText(stored, services.readFile(stored));
    state.selectedXmlPath = std::move(stored);
    state.tagVocabulary = std::move(tags);
    view.insertChoiceList.enabled = true;
    view.saveQueryButton.enabled = true;
    acceptedXmlItem_ = index;
  });
  if (!taken) view.xmlFileList.selection = acceptedXmlItem_;
}

void MainWindow::selectStoredQuery(int index) {
  if (!holdsRow(view.queryList, index)) return;
  view.queryList.selection = index;
  view.executeLoadedButton.enabled = true;
}

void MainWindow::chooseResultType(int index) {
  if (!holdsRow(view.resultTypeRadio, index)) return;
  view.resultTypeRadio.selection = index;
  view.maxCostEntry.enabled = index == kCountResult;
}

void MainWindow::addNestedQuery() {
  guarded(services, frame, [&] {
    const auto nested = services.nestingDialog(frame);
    if (!nested) return;
    view.nestingEntry.setText(*nested);
    state.nestedQueryText = *nested;
  });
}

void MainWindow::deleteNestedQuery() {
  view.nestingEntry.setText(kNoNesting);
  state.nestedQueryText.clear();
}

void MainWindow::discardQuery() {
  state.currentPattern.clear();
  state.nestedQueryText.clear();
  state.openTags.clear();
  state.declaredVars.clear();
  state.conditionText.clear();
  view.patternDisplay.setText("");
  view.conditionDisplay.setText("");
  view.nestingEntry.setText(kNoNesting);
}

void MainWindow::undoPattern() {
  guarded(services, frame, [&] {
    std::string shown = shownPattern(state.prevPattern);
    state.currentPattern = state.prevPattern;
    state.openTags = state.prevOpenTags;
    state.declaredVars = state.prevDeclaredVars;
    view.patternDisplay.setText(std::move(shown));
  });
}

void MainWindow::undoConditions() {
  state.conditionText = state.prevConditionText;
  view.conditionDisplay.setText(state.conditionText);
}

void MainWindow::chooseInsertion(int index) {
  if (!holdsRow(view.insertChoiceList, index)) return;
  view.insertChoiceList.selection = index;
  guarded(services, frame, [&] {
    const PatternTree& before = state.currentPattern;
    const std::vector<std::string>& openTags = state.openTags;
    if (!before.empty() && openTags.empty()) {
      services.warn(frame, "No other insertions are allowed,\nthe pattern is full");
      return;
    }
    const std::string choice = view.insertChoiceList.items[static_cast<std::size_t>(index)];
    const std::vector<std::string>& declared = state.declaredVars;
    const auto inserted = services.nodeInsertionDialog(frame, state.tagVocabulary, pattern::controlTags(openTags),
                                                       declared, choice);
    if (!inserted) return;

    std::vector<std::string> newOpenTags = pattern::addnewTags(openTags, inserted->position, inserted->tags);
    std::vector<std::string> newDeclared = declared;
    newDeclared.insert(newDeclared.end(), inserted->vars.begin(), inserted->vars.end());
    PatternTree after = pattern::manageInsertion(before, choice, inserted->position, inserted->nodes, inserted->vars);
    // A pattern whose written form reads back as another pattern (or not
    // at all) would run, or be saved, as a different query than the one
    // shown: it is refused before anything changes.
    if (!writable(after)) {
      services.warn(frame, "This insertion cannot be written as a query,\nthe pattern is unchanged");
      return;
    }
    std::string shown = shownPattern(after);

    state.prevOpenTags = std::exchange(state.openTags, std::move(newOpenTags));
    state.prevDeclaredVars = std::exchange(state.declaredVars, std::move(newDeclared));
    state.prevPattern = std::exchange(state.currentPattern, std::move(after));
    view.patternDisplay.setText(std::move(shown));
  });
}

void MainWindow::chooseCondition(int index) {
  if (!holdsRow(view.conditionCombo, index)) return;
  view.conditionCombo.selection = index;
  if (index == 0) return;
  const std::string comparison = view.conditionCombo.items[static_cast<std::size_t>(index)];
  view.conditionCombo.selection = 0;
  guarded(services, frame, [&] {
    std::string condition;
    if (index == kMatchCondition) {
      const auto operands = services.matchDialog(frame);
      if (!operands) return;
      // The undo copy is taken before the check: Undo after a refused
      // condition keeps the text as it is.
      state.prevConditionText = state.conditionText;
      const std::string& var = operands->first;
      if (!pattern::existsVar(var, state.declaredVars)) {
        services.warn(frame, "The variable " + var + " does not occur in the pattern");
        return;
      }
      condition = "&" + var + " match " + operands->second + "&";
    } else {
      const auto operands = services.funcDialog(frame, comparison);
      if (!operands) return;
      state.prevConditionText = state.conditionText;
      condition = "&" + operands->first + " " + comparison + " " + operands->second + "&";
    }
    std::string conditions = withCondition(state.conditionText, condition);
    view.conditionDisplay.setText(conditions);
    state.conditionText = std::move(conditions);
  });
}

std::optional<std::string> MainWindow::composedQuery() {
  // Every choice is read before the pattern is tested, the cost text also
  // while its entry is disabled.
  const int filterIndex = view.filterList.selection;
  const auto filterType = selectedLabel(view.filterTypeRadio);
  const auto resultType = selectedLabel(view.resultTypeRadio);
  const std::string cost = view.maxCostEntry.text;
  const MainWindowState& s = state;
  if (!holdsRow(view.filterList, filterIndex) || !filterType || !resultType) return std::nullopt;
  if (s.currentPattern.empty()) {
    services.warn(frame, "You have forgotten to specify the pattern");
    return std::nullopt;
  }
  const std::string patternText = pattern::deleteBlanc(shownPattern(s.currentPattern));
  return pattern::composeQuery(*resultType, cost, filterIndex, patternText, s.nestedQueryText, s.selectedXmlPath,
                               s.conditionText, *filterType);
}

void MainWindow::run(const std::string& queryText) {
  const QueryOutcome outcome = services.runQuery(queryText);
  if (outcome.result) services.viewResult(frame, *outcome.result);
  else if (!outcome.parseError.empty()) services.warn(frame, outcome.parseError);
}

void MainWindow::saveQuery() {
  guarded(services, frame, [&] {
    const auto record = composedQuery();
    if (!record) return;
    const auto path = services.saveFile(frame, "Save Query", "Vorn Files|*.vorn");
    if (!path) {
      services.warn(frame, "The path specified does not exist!");
      return;
    }
    services.appendFile(*path, *record);
  });
}

void MainWindow::executeQuery() {
  guarded(services, frame, [&] {
    if (const auto query = composedQuery()) run(*query);
  });
}

void MainWindow::executeStoredQuery() {
  const int index = view.queryList.selection;
  if (!holdsRow(view.queryList, index)) return;
  guarded(services, frame, [&] { run(queryOfItem(view.queryList.items[static_cast<std::size_t>(index)])); });
}

}  // namespace vorn::gui
