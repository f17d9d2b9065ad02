// Result viewer. Tests: tests/gui/ResultViewerTest.cpp
#include "gui/ResultViewer.hpp"

#include "gui/Guarded.hpp"

namespace vorn::gui {

ResultViewer::ResultViewer(Services& services, WindowHandle self, std::string text)
    : services_(services), self_(self), text_(std::move(text)) {
  controls_.resultText.setText(text_);
  controls_.resultText.editable = false;
  controls_.quit.label = "Quit";
  controls_.saveXml.label = "Save XML";
}

void ResultViewer::onSaveXml() {
  guarded(services_, self_, [&] {
    const std::optional<std::string> path = services_.saveFile(self_, saveTitle, saveWildcard);
    if (!path) {
      services_.warn(self_, noPathMessage);
      return;
    }
    // The given text, never the box's: the box only shows it.
    services_.appendFile(*path, text_);
  });
}

void ResultViewer::onQuit() { ended_ = true; }

}  // namespace vorn::gui
