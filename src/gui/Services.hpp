// What the window's presenters ask of the world: dialogs, file access and
// query runs. The wx program implements it with real windows; the presenter
// tests with scripted fakes, so every handler can be driven without a display.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xml/XML.hpp"

namespace vorn::gui {

// The window or dialog that a warning or a dialog belongs to. Opaque, so the
// presenters need no toolkit header and fakes can record the owner.
using WindowHandle = const void*;

// The sons a boolean-node dialog collected: sons and tags in insertion order
// (a nested dialog's tags as one block), variables newest first.
struct BooleanSons {
  std::vector<xml::Tree> sons;
  std::vector<std::string> tagsIns;
  std::vector<std::string> varsIns;
};

// What the node insertion dialog gives on "OK": the 1-based insertion point,
// the nodes, the tag names among them (new open tags) and the new variables.
struct InsertionResult {
  int position = 0;
  std::vector<xml::Tree> nodes;
  std::vector<std::string> tags;
  std::vector<std::string> vars;
};

// The two texts of a condition dialog, untrimmed: (variable, regular
// expression) for a match condition, (first, second operand) for a function.
struct ConditionOperands {
  std::string first;
  std::string second;
  friend bool operator==(const ConditionOperands&, const ConditionOperands&) = default;
};

// One run of a query text: the result text, or the parser's message
// ("Parse error at line N") when the text does not parse.
struct QueryOutcome {
  std::optional<std::string> result;
  std::string parseError;
};

class Services {
 public:
  virtual ~Services() = default;

  // The modal "Attention" box over `parent`.
  virtual void warn(WindowHandle parent, const std::string& message) = 0;
  // Open-file dialog for an existing file; nothing when cancelled.
  virtual std::optional<std::string> openFile(WindowHandle parent, const std::string& title,
                                              const std::string& wildcard) = 0;
  // Save-file dialog (no overwrite prompt); nothing when cancelled.
  virtual std::optional<std::string> saveFile(WindowHandle parent, const std::string& title,
                                              const std::string& wildcard) = 0;
  // Whole text file (CR LF read as LF); FatalError when it cannot be read.
  virtual std::string readFile(const std::string& path) = 0;
  // Appends, creating the file when missing; FatalError on failure.
  virtual void appendFile(const std::string& path, const std::string& text) = 0;

  // Node dialogs.
  // "Add <kind>" entry dialog ("Text" or "Var"); nothing when cancelled.
  virtual std::optional<std::string> askText(WindowHandle parent, const std::string& kind) = 0;
  // Boolean-node dialog collecting the sons of one "and", "or" or "xor".
  virtual std::optional<BooleanSons> booleanNodeDialog(WindowHandle parent, const std::vector<std::string>& tags,
                                                       const std::vector<std::string>& declaredVars,
                                                       int varFlag) = 0;
  // Node insertion dialog for one insert choice.
  virtual std::optional<InsertionResult> nodeInsertionDialog(WindowHandle parent,
                                                             const std::vector<std::string>& tags,
                                                             const std::vector<std::string>& points,
                                                             const std::vector<std::string>& declaredVars,
                                                             const std::string& choice) = 0;

  // Condition, nested-query and result dialogs.
  virtual std::optional<ConditionOperands> matchDialog(WindowHandle parent) = 0;
  virtual std::optional<ConditionOperands> funcDialog(WindowHandle parent, const std::string& name) = 0;
  // The picker of a stored query; gives its query text.
  virtual std::optional<std::string> nestingDialog(WindowHandle parent) = 0;
  virtual void viewResult(WindowHandle parent, const std::string& text) = 0;

  // Runs a query text; a run that ends in error throws its FatalError.
  virtual QueryOutcome runQuery(const std::string& text) = 0;
};

}  // namespace vorn::gui
