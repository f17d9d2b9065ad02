// Test support for the node dialogs: a compact pattern dump, scripted entry
// dialogs, nested boolean-node dialogs run by real presenters, and the
// fixture both dialogs' tests start from.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/BooleanNodeDialog.hpp"
#include "gui/FakeServices.hpp"
#include "gui/ScriptedAnswers.hpp"

namespace vorn::gui::testing {

// a, a[type=N], 'text', or(a,'x')
inline std::string dump(const xml::Tree& t) {
  if (const auto* tx = std::get_if<xml::TXNode>(&t.label())) return "'" + tx->text + "'";
  const auto& el = std::get<xml::ELNode>(t.label());
  std::string out = el.name;
  if (!el.attributes.empty()) {
    out += "[";
    for (std::size_t i = 0; i < el.attributes.size(); ++i)
      out += (i ? "," : "") + el.attributes[i].first + "=" + el.attributes[i].second;
    out += "]";
  }
  if (!t.children().empty()) {
    out += "(";
    for (std::size_t i = 0; i < t.children().size(); ++i) out += (i ? "," : "") + dump(t.children()[i]);
    out += ")";
  }
  return out;
}

inline std::vector<std::string> dump(const std::vector<xml::Tree>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) out.push_back(dump(t));
  return out;
}

// Answers the entry dialogs from a queue, recording who asked for what.
struct ScriptedEntries {
  struct Ask {
    WindowHandle parent;
    std::string kind;
    friend bool operator==(const Ask&, const Ask&) = default;
  };
  std::vector<std::optional<std::string>> answers;
  std::vector<Ask> asked;

  void attach(FakeServices& services) {
    services.onAskText = [this](WindowHandle parent, const std::string& kind) -> std::optional<std::string> {
      asked.push_back({parent, kind});
      return nextAnswer(answers, "the entry dialog");
    };
  }
};

// Runs every boolean-node dialog that a handler opens as a real presenter,
// driven by the next script in the order the dialogs open (a dialog opened
// from inside a script takes the following script).
struct NestedDialogs {
  struct Run {
    WindowHandle parent;  // who opened it
    WindowHandle self;    // its own handle
    int flag;             // the variable flag it was given
    std::vector<std::string> tags;
    std::vector<std::string> declaredVars;
  };
  std::vector<std::function<void(BooleanNodeDialog&)>> scripts;
  std::vector<Run> runs;

  void attach(FakeServices& services) {
    services.onBooleanNodeDialog = [this, &services](WindowHandle parent, const std::vector<std::string>& tags,
                                                     const std::vector<std::string>& vars,
                                                     int flag) -> std::optional<BooleanSons> {
      const std::size_t i = runs.size();
      handles_.push_back(std::make_unique<int>(static_cast<int>(i)));
      runs.push_back({parent, handles_.back().get(), flag, tags, vars});
      BooleanNodeDialog dialog(services, handles_.back().get(), tags, vars, flag);
      if (i >= scripts.size()) {
        ADD_FAILURE() << "no script for nested dialog " << i;
        return std::nullopt;
      }
      scripts[i](dialog);
      // A dialog that no handler ended was closed by its close box.
      return dialog.ended() ? dialog.result() : std::nullopt;
    };
  }

 private:
  std::vector<std::unique_ptr<int>> handles_;
};

// The dialog under test's own window and the warnings both dialogs give.
inline constexpr int selfTag = 0;
inline constexpr WindowHandle self = &selfTag;
inline constexpr const char* onlyOneSon = "You have inserted only one son under a boolean node";
inline constexpr const char* invalidVariable = "The variable inserted is not valid";

// Scripted entry and nested dialogs over a fake, and the steps a user takes
// in either dialog.
struct NodeDialogFixture : ::testing::Test {
  FakeServices services;
  ScriptedEntries entries;
  NestedDialogs nested;
  std::vector<std::string> declared{"X"};
  NodeDialogFixture() {
    entries.attach(services);
    nested.attach(services);
  }
  // Every scripted entry and nested dialog was used.
  void TearDown() override {
    EXPECT_TRUE(entries.answers.empty());
    EXPECT_GE(nested.runs.size(), nested.scripts.size());
  }
  // Selects `tag` (first row with that text) and presses ">>".
  template <class Dialog>
  static void insertTag(Dialog& d, const std::string& tag, int mode = 0) {
    const auto& items = d.controls.tagList.items;
    d.onTagSelected(static_cast<int>(std::find(items.begin(), items.end(), tag) - items.begin()));
    d.onRenamingChosen(mode);
    d.onInsertTag();
  }
  template <class Dialog>
  void insertText(Dialog& d, const std::string& text) {
    entries.answers.push_back(text);
    d.onInsertText();
  }
  template <class Dialog>
  void insertVar(Dialog& d, const std::string& name) {
    entries.answers.push_back(name);
    d.onInsertVar();
  }
};

}  // namespace vorn::gui::testing
