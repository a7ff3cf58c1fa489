// Where the object palette puts its icons: the grid of one category (its
// columns, rows and height for the width it has), the icon and label
// rectangles inside a cell from the run's layout fractions, the icon under
// a point, and the keyboard's moves through the grid. Main thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel::dataview {

// The layout fractions of every palette of the run, in the order "params"
// sets them: icon size of the cell width, label and font height of the
// cell height, an unused value, icon top, icon-to-label gap (of the cell
// height), and the growth of the selected label's and icon's highlight (of
// the cell width).
struct PaletteFractions {
    float iconSize = 0.61f, labelHeight = 0.235f, unused = 0.175f, iconTop = 0.11f, gap = 0.04f,
          labelGrowth = 0.06f, iconGrowth = 0.09f;
    float &operator[](int i);
};
PaletteFractions &paletteFractions();

struct PaletteGrid {
    int columns = 1;
    int rows = 0;
    int height = 0;
};
constexpr int kPaletteGridMargin = 8;
// The grid of a category of that many icons in an item of that width; an
// item outside a tree is only the margin high.
PaletteGrid paletteGrid(int itemWidth, int icons, int xsize, int ysize, bool inTree = true);
// The index of the icon whose cell holds the point (it may be past the
// last icon).
int paletteIndexAt(int columns, int x, int y, int xsize, int ysize);

struct PaletteIconRects {
    juce::Rectangle<float> icon, label;
};
// The icon and label rectangles of a cell at x, y of w by h for a caption
// of that width; clamped, the label is at most 0.95 of the cell width.
PaletteIconRects paletteIconLayout(float x, float y, float w, float h, float captionWidth, bool clamp);

enum class PaletteMove { up, down, left, right };
// The icon selected after the move from the selected one (-1 none) in a
// grid of columns, rows and icons; -1 with handled false when the move
// leaves the grid (the tree view takes the key then).
int paletteMoveSelection(PaletteMove move, int selected, int columns, int rows, int icons, bool &handled);

} // namespace tessel::dataview
