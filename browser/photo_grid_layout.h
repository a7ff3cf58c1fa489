// The photo grid's numbers: how many columns a width holds, how high the
// content is, and where item i stands.
#pragma once

namespace tessel::browser {

constexpr int kDefaultItemSize = 80;

// 2 columns up to 100 pixels, else as many cells of the item size as fit,
// never fewer than 2.
inline int gridColumns(int width, int itemsize) {
    if (itemsize <= 0) itemsize = kDefaultItemSize;
    if (width <= 100) return 2;
    const int c = width / itemsize;
    return c < 2 ? 2 : c;
}

// The content's height for count items: whole rows of width / columns,
// at least 100.
inline int gridContentHeight(int width, int columns, int count) {
    const int rows = count / columns + (count % columns ? 1 : 0);
    const int h = int(double(width) / columns * rows);
    return h > 100 ? h : 100;
}

// The cell size and item i's corner in a content of the width.
inline int gridCellSize(int width, int columns) { return int(double(width) / columns); }
struct GridCell {
    int x, y, size;
};
inline GridCell gridCell(int width, int columns, int i) {
    const double s = double(width) / columns;
    return GridCell{int(i % columns * s), int(i / columns * s), int(s)};
}

} // namespace tessel::browser
