// The wx views of the node dialogs: the node insertion dialog, the
// boolean-node dialog, the text and variable entry dialog and the
// boolean-kind dialog. Each builds its widgets over a presenter, sends every
// event to it and brings the widgets up to date afterwards; `run` shows the
// dialog modally and gives what the presenter ended with, so a dialog closed
// by its close box gives nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/BooleanNodeDialog.hpp"
#include "gui/NodeInsertionDialog.hpp"
#include "gui/Services.hpp"
#include "gui/TextVarDialog.hpp"
#include "gui/VarTextDialog.hpp"

namespace vorn::gui::wx {

// Widgets kept in step with their presenter's control states.
class SyncedControls {
 public:
  void add(wxWindow* widget, const ControlState* state);
  // Brings every widget to its state; the first call writes everything.
  void syncAll();

 private:
  struct Entry {
    wxWindow* widget;
    const ControlState* state;
    std::optional<ControlState> last;
  };
  std::vector<Entry> entries_;
};

// A modal dialog run by a presenter.
class PresenterDialog : public wxDialog {
 public:
  PresenterDialog(wxWindow* parent, Services& services, const std::string& title);

  // Handlers, each run through `dispatch`. A list's and a radio box's get
  // the selected index, -1 when the event carries none. A list's handler
  // runs for the user's clicks and keys only (see ActionList.hpp): the
  // focus alone chooses no tag and opens no dialog.
  void onButton(wxButton* button, std::function<void()> handler);
  void onList(wxListBox* list, std::function<void(int)> handler);
  void onRadio(wxRadioBox* radio, std::function<void(int)> handler);

 protected:
  // Runs one handler: an error becomes one warning over this dialog; then
  // the widgets are brought up to date, and the dialog ends once the
  // presenter has ended.
  void dispatch(const std::function<void()>& handler);
  virtual bool presenterEnded() const = 0;

  Services& services_;
  SyncedControls synced_;
};

class TextVarDialogView : public PresenterDialog {
 public:
  TextVarDialogView(wxWindow* parent, Services& services, const std::string& kind);
  std::optional<std::string> run();
  const TextVarDialog& presenter() const { return presenter_; }

  wxPanel* panel;
  wxStaticText* label;
  wxTextCtrl* entry;
  wxButton* okButton;
  wxButton* cancelButton;

 private:
  bool presenterEnded() const override { return presenter_.ended(); }
  TextVarDialog presenter_;
};

// The nine widgets both node dialogs have, in creation order.
struct InsertionWidgets {
  wxListBox* tagList;
  wxListBox* booleanOpList;
  wxRadioBox* renamingRadio;
  wxButton* insertTagButton;
  wxButton* insertTextButton;
  wxButton* insertVarButton;
  wxListBox* insertedList;
  wxButton* okButton;
  wxButton* cancelButton;
};

class BooleanNodeDialogView : public PresenterDialog {
 public:
  BooleanNodeDialogView(wxWindow* parent, Services& services, const std::vector<std::string>& tags,
                        const std::vector<std::string>& declaredVars, int varFlag);
  std::optional<BooleanSons> run();
  const BooleanNodeDialog& presenter() const { return presenter_; }

  wxPanel* panel;
  InsertionWidgets w;

 private:
  bool presenterEnded() const override { return presenter_.ended(); }
  BooleanNodeDialog presenter_;
};

class NodeInsertionDialogView : public PresenterDialog {
 public:
  NodeInsertionDialogView(wxWindow* parent, Services& services, const std::vector<std::string>& tags,
                          const std::vector<std::string>& points, const std::vector<std::string>& declaredVars,
                          const std::string& choice);
  std::optional<InsertionResult> run();
  const NodeInsertionDialog& presenter() const { return presenter_; }

  wxPanel* panel;
  wxListBox* insertionPointList;
  InsertionWidgets w;

 private:
  bool presenterEnded() const override { return presenter_.ended(); }
  NodeInsertionDialog presenter_;
};

class VarTextDialogView : public PresenterDialog {
 public:
  VarTextDialogView(wxWindow* parent, Services& services, const std::string& kind);
  std::optional<KindEntry> run();
  const VarTextDialog& presenter() const { return presenter_; }

  wxPanel* panel;
  wxListBox* tagList;
  wxStaticText* kindLabel;
  wxTextCtrl* entry;
  wxRadioBox* operatorBox;
  wxButton* insertButton;
  wxButton* cancelButton;

 private:
  bool presenterEnded() const override { return presenter_.ended(); }
  VarTextDialog presenter_;
};

// The boolean-kind dialog over `parent`. Nothing in the program opens it.
std::optional<KindEntry> varTextDialog(wxWindow* parent, const std::string& kind);

}  // namespace vorn::gui::wx
