// Window layouts written as trees of rows, columns, labelled boxes, panels
// and notebooks, turned into wx sizers.
//
// Each item carries placement settings: whether it asks its row or column to
// stretch it across or down, whether it fills its cell or keeps its minimum
// size at an alignment, and its margin. A row's column grows when the item
// in it stretches across, and the row itself grows when every item stretches
// down (columns likewise, the other way round); growing rows and columns
// share the spare space equally. Modifiers are applied from the inside out:
//
//   stretchDown(floatLeft(control(button)))
//
// is a button that first floats left, then stretches only down.
#pragma once

#include <string>
#include <vector>

#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/window.h>

namespace vorn::gui::wx::layout {

struct Item {
  enum class Kind {
    Control,   // a window placed as it is
    Row,       // items side by side
    Column,    // items one under the other
    Box,       // a labelled static box around items[0]
    Panel,     // a panel (window) laid out by items[0]
    Notebook,  // a notebook (window) whose pages are the Panel items
  };
  Kind kind = Kind::Control;
  wxWindow* window = nullptr;  // Control, Panel, Notebook
  int gap = 0;                 // Row, Column: pixels between neighbours
  std::string label;           // Box: its title; Panel: its tab label as a page
  std::vector<Item> items;     // cells, the inner item, the layout, or the pages
  std::vector<int> growRows;   // Row, Column: rows that share spare height
  std::vector<int> growCols;   // Row, Column: columns that share spare width

  bool across = false;         // asks its parent to give it spare width
  bool down = false;           // asks its parent to give it spare height
  bool fills = false;          // takes its whole cell (else keeps its size)
  int hAlign = wxALIGN_LEFT;   // where it sits when it does not fill its cell
  int vAlign = wxALIGN_TOP;
  int marginSides = 0;         // wxLEFT, wxRIGHT, wxTOP, wxBOTTOM
  int margin = 0;              // pixels on the margin sides
};

Item control(wxWindow* window);
Item row(int gap, std::vector<Item> items);
Item column(int gap, std::vector<Item> items);
// The static box is made when the layout is applied, as a child of the
// window being laid out. An inner item without margins gets 5 pixels above
// it, under the box's title.
Item box(std::string label, Item inner);
Item panel(wxWindow* panel, Item layout);
// A notebook page: the page panel, its tab label and its layout.
Item page(std::string label, wxWindow* panel, Item layout);
Item notebook(wxNotebook* notebook, std::vector<Item> pages);

// Modifiers. Each sets both stretch requests; once one has made an item fill
// its cell it keeps doing so.
Item stretchBoth(Item item);
Item stretchAcross(Item item);
Item stretchDown(Item item);
// Stretches both ways; when it does not fill its cell it sits at the left,
// vertically centred.
Item floatLeft(Item item);
Item margin(int pixels, Item item);

// Builds the sizers of `root` for `window` (applying the layouts of the
// panels and pages inside it on the way), sets them on the window and makes
// the layout's minimum size the window's minimum size.
void apply(wxWindow* window, Item root);

}  // namespace vorn::gui::wx::layout
