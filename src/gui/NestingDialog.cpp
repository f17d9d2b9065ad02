// Nested-query picker. Tests: tests/gui/NestingDialogTest.cpp
#include "gui/NestingDialog.hpp"

#include "gui/Guarded.hpp"
#include "gui/QueryList.hpp"

namespace vorn::gui {

// The OK button starts disabled and the picker list starts empty, so a query can be chosen only
// after a file has been loaded and a row selected.
NestingDialog::NestingDialog(Services& services, WindowHandle self) : services_(services), self_(self) {
  controls_.loadQuery.label = "Load Query";
  controls_.ok.label = "OK";
  controls_.ok.enabled = false;
  controls_.cancel.label = "Cancel";
}

void NestingDialog::onSelect(int index) {
  ControlState& list = controls_.pickerList;
  // This rejects the toolkit's -1 and any stale index, so OK is enabled only by a real row.
  if (index < 0 || index >= static_cast<int>(list.items.size())) return;
  list.selection = index;
  controls_.ok.enabled = true;
}

void NestingDialog::onLoadQuery() {
  guarded(services_, self_, [&] {
    const std::optional<std::string> path = services_.openFile(self_, fileTitle, fileWildcard);
    if (!path) return;
    // The items are built before any control changes, so if readFile throws FatalError, the list
    // and its selection stay as they were.
    std::vector<std::string> items = extractQueryfromFile(services_.readFile(*path));
    controls_.pickerList.items = std::move(items);
    // The old index would point into the new items, so the selection is cleared.
    controls_.pickerList.selection = -1;
  });
}

void NestingDialog::onOk() {
  const ControlState& list = controls_.pickerList;
  // After a reload "OK" stays enabled with nothing selected.
  if (list.selection < 0 || list.selection >= static_cast<int>(list.items.size())) return;
  // This strips the item's prefix; for example, "Query: a/b" gives "a/b".
  result_ = queryOfItem(list.items[list.selection]);
  ended_ = true;
}

void NestingDialog::onCancel() {
  result_.reset();
  ended_ = true;
}

}  // namespace vorn::gui
