// The palette window's numbers.
#include "browser/palette_layout.h"

#include <algorithm>

namespace tessel::browser {

namespace {

// Works out the palette's geometry in pixels from counts and name widths alone. paletteGrid comes
// first, and the other functions place icons, hover line and tabs inside the grid it returns; they
// must be given the same category count, since more than one category adds a tab row that shifts
// everything below it.
constexpr int kCell = 32;
constexpr int kWidestRow = 17;
constexpr int kNarrowestWindow = 7; // in cells
constexpr int kMargin = 16;
constexpr int kHoverLine = 49;
constexpr int kTabRow = 33;
constexpr int kIconInset = 12;
constexpr int kIcon = 24;
constexpr double kTabX = 8, kTabY = 5, kTabHeight = 30, kTabPad = 3;

} // namespace

PaletteGrid paletteGrid(int categories, int icons) {
    PaletteGrid g;
    if (categories > 1) {
        g.rows = 1;
        g.columns = icons;
    } else {
        const int n = std::max(icons, 0);
        int r = n / kWidestRow;
        const int m = n % kWidestRow;
        int c = kWidestRow;
        // A last row nearly full is spread over the rows above it instead,
        // so the rows come out even (30 icons: 2 rows of 15, not 17 + 13).
        if (m >= 12 && r > 0) {
            // 46 icons give r = 2 and m = 12, so c = 17 - 5 / 3 = 16 and the rows hold 16, 16 and
            // 14.
            c = kWidestRow - (kWidestRow - m) / (r + 1);
            r = n / c;
        }
        g.rows = n % c ? r + 1 : r;
        g.columns = g.rows == 1 ? n : c;
    }
    g.width = std::max(g.columns, kNarrowestWindow) * kCell + kMargin;
    g.height = g.rows * kCell + kHoverLine + (categories > 1 ? kTabRow : 0);
    return g;
}

PaletteRect paletteIconRect(const PaletteGrid &grid, int categories, int index) {
    const int columns = std::max(grid.columns, 1);
    const int column = index % columns, row = index / columns;
    // The inset leaves 12 pixels on both sides: with c columns the last icon ends at 32c + 4 in a
    // window 32c + 16 wide.
    return {double(column * kCell + kIconInset), double(row * kCell + kIconInset + (categories > 1 ? kTabRow : 0)),
            double(kIcon), double(kIcon)};
}

double paletteHoverLineTop(const PaletteGrid &grid, int categories) {
    return grid.rows * kCell + 17 + (categories > 1 ? kTabRow : 0);
}

std::vector<PaletteRect> paletteTabs(const PaletteGrid &grid, const std::vector<double> &nameWidths) {
    std::vector<PaletteRect> tabs;
    const size_t n = nameWidths.size();
    if (n == 1) {
        tabs.push_back({kTabX, paletteHoverLineTop(grid, 1), nameWidths[0] + kTabPad, kTabHeight});
        return tabs;
    }
    if (n == 0) return tabs;
    double taken = 0;
    for (double w : nameWidths) taken += w + 2 * kTabPad;
    // Names 40 and 60 wide in a window of 240 take 112, leaving a gap of 112, so the second tab
    // starts at 166.
    const double gap = (grid.width - kMargin - taken) / double(n - 1);
    double x = kTabX;
    for (double w : nameWidths) {
        tabs.push_back({x, kTabY, w + kTabPad, kTabHeight});
        x += gap + kTabPad + w + kTabPad;
    }
    return tabs;
}

PaletteRect paletteTabHighlight(const PaletteRect &currentTab) {
    return {currentTab.x + 2, 25, currentTab.width, 3};
}

} // namespace tessel::browser
