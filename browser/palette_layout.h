// The palette window's numbers: how many rows and columns of 32-pixel icon
// cells a category needs, the window's content size, and where the icons,
// the hover line and the category tabs stand. Pure arithmetic, so the
// window's shape can be checked without a display.
#pragma once

#include <vector>

namespace tessel::browser {

struct PaletteRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct PaletteGrid {
    int rows = 0, columns = 0;
    int width = 0, height = 0; // the window's content
};

// The grid of `categories` categories, `icons` being the one category's
// icon count, or with several categories the largest one's.
PaletteGrid paletteGrid(int categories, int icons);

// The icon at `index` of the shown category.
PaletteRect paletteIconRect(const PaletteGrid &grid, int categories, int index);

// The top of the hover line (the separator, the name and the description
// labels stand there).
double paletteHoverLineTop(const PaletteGrid &grid, int categories);

// The category tabs, one per category, from their names' widths: in a row
// at the top spread over the window when there are several, at the hover
// line when there is one.
std::vector<PaletteRect> paletteTabs(const PaletteGrid &grid, const std::vector<double> &nameWidths);

// The line under the current tab.
PaletteRect paletteTabHighlight(const PaletteRect &currentTab);

} // namespace tessel::browser
