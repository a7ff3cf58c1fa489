// The object palette's grid geometry and keyboard moves.
#include "dataview/sidebar/palette_geometry.h"

#include <algorithm>
#include <cmath>

namespace tessel::dataview {

// Works out the palette's grid and cell rectangles and steps the selection, from plain numbers
// alone. The grid and hit test use integer division by the cell size, while the rectangles scale
// with the fractions, which are one shared set for the run. The selection is not stored here: the
// caller passes the current index in and gets the new one back.
float &PaletteFractions::operator[](int i) {
    float *all[] = {&iconSize, &labelHeight, &unused, &iconTop, &gap, &labelGrowth, &iconGrowth};
    return *all[std::clamp(i, 0, 6)];
}

PaletteFractions &paletteFractions() {
    static PaletteFractions fractions;
    return fractions;
}

PaletteGrid paletteGrid(int itemWidth, int icons, int xsize, int ysize, bool inTree) {
    PaletteGrid g;
    g.columns = xsize > 0 ? itemWidth / xsize : 0;
    if (g.columns <= 0) g.columns = 1;
    // Rounds up, so a part-filled last row counts: 10 icons in 4 columns give 13 / 4 = 3 rows.
    g.rows = icons > 0 ? (icons + g.columns - 1) / g.columns : 0;
    g.height = inTree ? g.rows * ysize + kPaletteGridMargin : kPaletteGridMargin;
    return g;
}

int paletteIndexAt(int columns, int x, int y, int xsize, int ysize) {
    if (xsize <= 0 || ysize <= 0 || x < 0 || y < 0) return -1;
    return columns * (y / ysize) + x / xsize;
}

PaletteIconRects paletteIconLayout(float x, float y, float w, float h, float captionWidth, bool clamp) {
    const PaletteFractions &f = paletteFractions();
    PaletteIconRects r;
    const float s = w * f.iconSize;
    r.icon = {w / 2 - s / 2, h * f.iconTop, s, s};
    float t = captionWidth;
    if (clamp) t = std::min(t, 0.95f * w);
    r.label = {w / 2 - t / 2, h * f.gap + s + h * f.iconTop, t, h * f.labelHeight};
    r.icon = r.icon.translated(x, y);
    r.label = r.label.translated(x, y);
    return r;
}

int paletteMoveSelection(PaletteMove move, int e, int c, int r, int n, bool &handled) {
    c = std::max(c, 1);
    handled = true;
    if (e < 0) {
        if (move == PaletteMove::up) return c * (r - 1);
        if (move == PaletteMove::down) return 0;
        handled = false;
        return -1;
    }
    switch (move) {
    case PaletteMove::up:
        if (e < c) {
            handled = false;
            return e;
        }
        return e - c;
    case PaletteMove::down:
        // The last row hands the key on. From a higher row the step may end short: with 10 icons
        // in 4 columns, 7 moves to min(11, 9) = 9.
        if (e / c >= r - 1) {
            handled = false;
            return e;
        }
        return std::min(e + c, n - 1);
    case PaletteMove::right:
        // At a row's end the index stays but handled stays true, so the key is used up.
        if (c == 1 || e % c == c - 1) return e;
        return std::min(e + 1, n - 1);
    case PaletteMove::left:
        if (c == 1 || e % c == 0) return e;
        return std::max(e - 1, 0);
    }
    return e;
}

} // namespace tessel::dataview
