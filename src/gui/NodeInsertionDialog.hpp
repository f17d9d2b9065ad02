// The node insertion dialog ("Node insertion: <choice>"): picks the open tag
// where new nodes go and collects the tags, texts, variable and boolean
// nodes to insert there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/NodeDialogBase.hpp"

namespace vorn::gui {

class NodeInsertionDialog : public NodeDialogBase {
 public:
  // `points` are the open tags of the pattern, or "Root" alone while it is
  // empty; `choice` is "and", "or", "xor" or "Single Node". `self` is this
  // dialog's own window: the parent of its warnings and nested dialogs.
  NodeInsertionDialog(Services& services, WindowHandle self, std::vector<std::string> tags,
                      std::vector<std::string> points, std::vector<std::string> declaredVars, std::string choice);

  const std::string& title() const { return title_; }

  // Controls, in creation order: the insertion points first, then the nine
  // shared with the boolean-node dialog (`controls`).
  ControlState insertionPointList;

  // "1" once a variable is inserted, or a nested dialog closed with "OK" at
  // a point that allows none; "Var >>" then stays off.
  std::string varUsedFlag = "0";

  // An insertion point was selected: enables the lists that insert and
  // "Text >>", and "Var >>" where a variable may go.
  void onInsertionPointSelected(int index);
  // The handlers of the controls that insert come from NodeDialogBase;
  // under "Single Node" a tag or a text is the only node inserted.

  // "OK": ends with the 1-based insertion point and what was collected,
  // unless a boolean insertion holds exactly one son or variable.
  void onOk();
  // "Cancel": ends with nothing.
  void onCancel();

  bool ended() const { return ended_; }
  const std::optional<InsertionResult>& result() const { return result_; }

 private:
  VarRule nestedVarRule() const override;
  void nestedVarsExhausted() override;
  void addTagSon(const std::string& tag, xml::Tree node) override;
  void addTextSon(xml::Tree node) override;
  void varInserted() override;

  bool singleNode() const { return choice_ == "Single Node"; }
  // Under "Single Node" one insertion closes the choice of where and what.
  void closeChoices();
  void end(std::optional<InsertionResult> value);

  std::string choice_;
  std::string title_;
  bool ended_ = false;
  std::optional<InsertionResult> result_;
};

}  // namespace vorn::gui
