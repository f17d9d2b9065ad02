// Layout trees turned into flex grid sizers and static box sizers.
// Tests: tests/gui/wx/MainFrameTest.cpp (the main window's layout).
//
// Every row or column is a wxFlexGridSizer with one row or one column; the
// growth rule picks its growable rows and columns when the item is built, so
// the item's own stretch is known before any sizer exists. Two things the
// wx 3.2 sizers refuse are left out, since neither changes the result: an
// alignment beside wxEXPAND (the item fills its cell anyway), and a vertical
// alignment inside a vertical static box sizer (its items get the full
// height through their proportion).
#include "gui/wx/SizerLayout.hpp"

#include <wx/statbox.h>

#include <algorithm>

#include "gui/wx/WxServices.hpp"

namespace vorn::gui::wx::layout {

namespace {

// Gives a container the stretch worked out from its children, and makes it fill its cell when it
// stretches either way; alignment and margins return to the defaults, so modifiers act on the
// finished container. Example: a row whose only cell stretches across comes out stretching across,
// not down, and filling.
Item derived(Item item, bool across, bool down) {
  item.across = across;
  item.down = down;
  item.fills = across || down;
  item.hAlign = wxALIGN_LEFT;
  item.vAlign = wxALIGN_TOP;
  item.marginSides = 0;
  item.margin = 0;
  return item;
}

// Declared ahead because grid and place call each other for nested rows and columns.
void place(wxWindow* owner, wxSizer* parent, const Item& item, bool inBoxSizer);

// A Row becomes one row of n cells with the gap between columns, and a Column becomes n rows of
// one cell with the gap between rows; the growable indexes are the ones that row() or column()
// recorded.
wxFlexGridSizer* grid(wxWindow* owner, const Item& item) {
  const int n = static_cast<int>(item.items.size());
  auto* sizer = item.kind == Item::Kind::Row ? new wxFlexGridSizer(1, n, 0, item.gap)
                                             : new wxFlexGridSizer(n, 1, item.gap, 0);
  for (const Item& cell : item.items) place(owner, sizer, cell, false);
  for (int r : item.growRows) sizer->AddGrowableRow(r);
  for (int c : item.growCols) sizer->AddGrowableCol(c);
  return sizer;
}

void place(wxWindow* owner, wxSizer* parent, const Item& item, bool inBoxSizer) {
  int flags = item.marginSides;
  if (item.fills) {
    flags |= wxEXPAND;
  } else {
    flags |= item.hAlign;
    if (!inBoxSizer) flags |= item.vAlign;
  }
  switch (item.kind) {
    case Item::Kind::Control:
      parent->Add(item.window, 1, flags, item.margin);
      break;
    case Item::Kind::Row:
    case Item::Kind::Column:
      parent->Add(grid(owner, item), 1, flags, item.margin);
      break;
    // The static box is made as a child of owner, the window being laid out; the inner item is
    // copied, so the default 5-pixel top margin never changes the tree itself.
    case Item::Kind::Box: {
      auto* frame = new wxStaticBox(owner, wxID_ANY, toWx(item.label), wxDefaultPosition, wxDefaultSize,
                                    wxCLIP_CHILDREN | wxNO_FULL_REPAINT_ON_RESIZE);
      auto* sizer = new wxStaticBoxSizer(frame, wxVERTICAL);
      Item inner = item.items.at(0);
      if (inner.marginSides == 0) {
        inner.marginSides = wxTOP;
        inner.margin = 5;
      }
      place(owner, sizer, inner, true);
      parent->Add(sizer, 1, flags, item.margin);
      break;
    }
    case Item::Kind::Panel:
      // The panel gets its own sizer tree first and is then placed in the parent as a single
      // window.
      apply(item.window, item.items.at(0));
      parent->Add(item.window, 1, flags, item.margin);
      break;
    case Item::Kind::Notebook: {
      // Pages are added without being selected, and each page panel is laid out from the layout at
      // its items[0].
      auto* book = static_cast<wxNotebook*>(item.window);
      for (const Item& p : item.items) {
        book->AddPage(p.window, toWx(p.label), false);
        apply(p.window, p.items.at(0));
      }
      parent->Add(book, 1, flags, item.margin);
      break;
    }
  }
}

}  // namespace

Item control(wxWindow* window) {
  Item item;
  item.window = window;
  return item;
}

// Column i grows when cell i stretches across; the single row grows only when every cell stretches
// down. Example: cells stretchAcross(a) and control(b) give growCols {0}, no growRows, and a row
// that stretches across only. An empty row grows neither way.
Item row(int gap, std::vector<Item> items) {
  Item item;
  item.kind = Item::Kind::Row;
  item.gap = gap;
  bool allDown = !items.empty();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i].across) item.growCols.push_back(i);
    allDown = allDown && items[i].down;
  }
  if (allDown) item.growRows.push_back(0);
  item.items = std::move(items);
  const bool across = !item.growCols.empty(), down = !item.growRows.empty();
  return derived(std::move(item), across, down);
}

// The same rule turned round: row i grows when cell i stretches down, and column 0 grows when
// every cell stretches across.
Item column(int gap, std::vector<Item> items) {
  Item item;
  item.kind = Item::Kind::Column;
  item.gap = gap;
  bool allAcross = !items.empty();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i].down) item.growRows.push_back(i);
    allAcross = allAcross && items[i].across;
  }
  if (allAcross) item.growCols.push_back(0);
  item.items = std::move(items);
  const bool across = !item.growCols.empty(), down = !item.growRows.empty();
  return derived(std::move(item), across, down);
}

Item box(std::string label, Item inner) {
  Item item;
  item.kind = Item::Kind::Box;
  item.label = std::move(label);
  // A box stretches exactly as its inner item does.
  const bool across = inner.across, down = inner.down;
  item.items.push_back(std::move(inner));
  return derived(std::move(item), across, down);
}

Item panel(wxWindow* window, Item layout) {
  Item item;
  item.kind = Item::Kind::Panel;
  item.window = window;
  const bool across = layout.across, down = layout.down;
  item.items.push_back(std::move(layout));
  return derived(std::move(item), across, down);
}

Item page(std::string label, wxWindow* window, Item layout) {
  Item item = panel(window, std::move(layout));
  item.label = std::move(label);
  return item;
}

Item notebook(wxNotebook* book, std::vector<Item> pages) {
  Item item;
  item.kind = Item::Kind::Notebook;
  item.window = book;
  // std::all_of is true on an empty range, so a notebook with no pages stretches both ways.
  const bool across = std::all_of(pages.begin(), pages.end(), [](const Item& p) { return p.across; });
  const bool down = std::all_of(pages.begin(), pages.end(), [](const Item& p) { return p.down; });
  item.items = std::move(pages);
  return derived(std::move(item), across, down);
}

Item stretchBoth(Item item) {
  item.across = item.down = item.fills = true;
  return item;
}

// Modifiers only ever set fills, never clear it, so stretchDown(stretchAcross(x)) still fills its
// cell while asking for spare height only.
Item stretchAcross(Item item) {
  item.across = item.fills = true;
  item.down = false;
  return item;
}

Item stretchDown(Item item) {
  item.down = item.fills = true;
  item.across = false;
  return item;
}

// fills is left as it is: an item that did not fill keeps its size and sits at the left,
// vertically centred, in a cell that now grows both ways.
Item floatLeft(Item item) {
  item.across = item.down = true;
  item.hAlign = wxALIGN_LEFT;
  item.vAlign = wxALIGN_CENTRE_VERTICAL;
  return item;
}

Item margin(int pixels, Item item) {
  item.marginSides = wxALL;
  item.margin = pixels;
  return item;
}

// root is a copy forced to stretch both ways and placed in a one-cell grid whose row and column
// grow, so it follows the window's size; SetSizeHints then makes the layout's minimum size the
// window's minimum size.
void apply(wxWindow* window, Item root) {
  root.across = root.down = true;
  auto* sizer = new wxFlexGridSizer(1, 1, 0, 0);
  sizer->AddGrowableRow(0);
  sizer->AddGrowableCol(0);
  place(window, sizer, root, false);
  window->SetAutoLayout(true);
  window->SetSizer(sizer);
  sizer->SetSizeHints(window);
}

}  // namespace vorn::gui::wx::layout
