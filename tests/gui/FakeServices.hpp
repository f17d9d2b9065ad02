// Scripted stand-in for the window's services. A test sets the answer of
// each service it expects to be used; a call without an answer fails the
// test, so a handler that opens an unexpected dialog is caught.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/Services.hpp"

namespace vorn::gui::testing {

// One recorded call of warn: the window it was shown over and its text.
struct Warning {
  WindowHandle parent;
  std::string message;
  // The defaulted equality lets a test compare a whole Warning with EXPECT_EQ.
  friend bool operator==(const Warning&, const Warning&) = default;
};

class FakeServices : public Services {
 public:
  using Strings = std::vector<std::string>;

  // Each on* handler answers one service. A handler left empty makes its call fail the test and
  // return a default value, so a test sets only the services it expects to be used.
  std::function<std::optional<std::string>(WindowHandle, const std::string&, const std::string&)> onOpenFile;
  std::function<std::optional<std::string>(WindowHandle, const std::string&, const std::string&)> onSaveFile;
  std::function<std::string(const std::string&)> onReadFile;
  std::function<void(const std::string&, const std::string&)> onAppendFile;
  std::function<std::optional<std::string>(WindowHandle, const std::string&)> onAskText;
  // Receives the two string lists and the int flag exactly as the caller passed them.
  std::function<std::optional<BooleanSons>(WindowHandle, const Strings&, const Strings&, int)> onBooleanNodeDialog;
  std::function<std::optional<InsertionResult>(WindowHandle, const Strings&, const Strings&, const Strings&,
                                               const std::string&)>
      onNodeInsertionDialog;
  std::function<std::optional<ConditionOperands>(WindowHandle)> onMatchDialog;
  // Receives the parent window and the name the function dialog is opened for.
  std::function<std::optional<ConditionOperands>(WindowHandle, const std::string&)> onFuncDialog;
  std::function<std::optional<std::string>(WindowHandle)> onNestingDialog;
  std::function<void(WindowHandle, const std::string&)> onViewResult;
  // Returns the whole outcome of a run, so a test decides both success and the error text.
  std::function<QueryOutcome(const std::string&)> onRunQuery;

  // Every warning, in order.
  std::vector<Warning> warnings;

  // warn has no handler: it always records, and tests read warnings after the fact.
  void warn(WindowHandle parent, const std::string& message) override { warnings.push_back({parent, message}); }
  std::optional<std::string> openFile(WindowHandle p, const std::string& t, const std::string& w) override {
    return call("openFile", onOpenFile, p, t, w);
  }
  std::optional<std::string> saveFile(WindowHandle p, const std::string& t, const std::string& w) override {
    return call("saveFile", onSaveFile, p, t, w);
  }
  // Whatever the handler throws, such as a read error, reaches the caller unchanged, because call
  // catches nothing.
  std::string readFile(const std::string& path) override { return call("readFile", onReadFile, path); }
  void appendFile(const std::string& path, const std::string& text) override {
    call("appendFile", onAppendFile, path, text);
  }
  std::optional<std::string> askText(WindowHandle p, const std::string& kind) override {
    return call("askText", onAskText, p, kind);
  }
  std::optional<BooleanSons> booleanNodeDialog(WindowHandle p, const Strings& tags, const Strings& vars,
                                               int flag) override {
    return call("booleanNodeDialog", onBooleanNodeDialog, p, tags, vars, flag);
  }
  std::optional<InsertionResult> nodeInsertionDialog(WindowHandle p, const Strings& tags, const Strings& points,
                                                     const Strings& vars, const std::string& choice) override {
    return call("nodeInsertionDialog", onNodeInsertionDialog, p, tags, points, vars, choice);
  }
  std::optional<ConditionOperands> matchDialog(WindowHandle p) override {
    return call("matchDialog", onMatchDialog, p);
  }
  std::optional<ConditionOperands> funcDialog(WindowHandle p, const std::string& name) override {
    return call("funcDialog", onFuncDialog, p, name);
  }
  std::optional<std::string> nestingDialog(WindowHandle p) override {
    return call("nestingDialog", onNestingDialog, p);
  }
  void viewResult(WindowHandle p, const std::string& text) override { call("viewResult", onViewResult, p, text); }
  QueryOutcome runQuery(const std::string& text) override { return call("runQuery", onRunQuery, text); }

 private:
  // The return type is deduced from calling the handler, so a single template serves the services
  // that return optionals, strings, QueryOutcome or nothing.
  template <class F, class... Args>
  auto call(const char* name, F& f, Args&&... args) -> decltype(f(std::forward<Args>(args)...)) {
    // An unset handler records a non-fatal failure, which lets the code under test go on with an
    // empty answer.
    if (!f) {
      ADD_FAILURE() << "unexpected call of " << name;
      using R = decltype(f(std::forward<Args>(args)...));
      // if constexpr is needed because R{} cannot be formed for void. For the other types it gives
      // an empty optional, an empty string or a value-initialised QueryOutcome.
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    // Exceptions thrown by the handler propagate, which is how tests simulate failing reads,
    // appends, runs and dialogs.
    return f(std::forward<Args>(args)...);
  }
};

}  // namespace vorn::gui::testing
