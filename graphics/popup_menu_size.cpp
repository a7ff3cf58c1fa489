// The menu window's layout, step for step as the toolkit's menu window lays
// itself out: each item at its ideal size (custom and header items as their
// components ask, a last separator left out), columns added while the
// items are taller than the room and the width allows (at most 7), each
// column as wide as its widest item plus the border on both sides.
#include "graphics/popup_menu_size.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tessel::graphics {

namespace {

// Computes how large a menu's window would be, without opening one. measureMenuSize copies the
// menu's items, asks the look-and-feel or the custom component for each size, and passes the sizes
// to Layout. There the columns come either from breaks set on the items or from
// insertColumnBreaks, which tries column counts through workOutBestSize. In both cases
// workOutManualSize then gives the final column widths and height, which are combined with the
// separators and the screen limit.
constexpr int kMaximumColumns = 7;
constexpr int kScreenMargin = 24; // room the window keeps from the monitor's edges
constexpr int kMaximumItemHeight = 600;
const juce::Point<int> kTargetPoint(100, 100);

struct ItemSize {
    int width, height;
    bool breakAfter;
};

// One layout run over sizes owned by the caller, which must outlive it. numColumns has to be
// settled before workOutManualSize, as the width limit of a column depends on it.
struct Layout {
    const std::vector<ItemSize> &items;
    int border, separator, standardHeight;
    int numColumns = 1;
    int contentHeight = 0;
    std::vector<int> columnWidths;

    int correctColumnWidths(int) { return std::accumulate(columnWidths.begin(), columnWidths.end(), 0); }

    int workOutBestSize(int maxWidth) {
        contentHeight = 0;
        columnWidths.assign(size_t(numColumns), 0);
        const int count = int(items.size());
        int child = 0;
        for (int col = 0; col < numColumns; ++col) {
            int colW = standardHeight, colH = 0;
            // Rounds the share up and caps it at what is left, so the last columns may be short or
            // empty: 10 items in 4 columns give 3, 3, 3 and 1.
            const int n = std::min(count - child, (count + numColumns - 1) / numColumns);
            for (int i = n; --i >= 0;) {
                colW = std::max(colW, items[size_t(child + i)].width);
                colH += items[size_t(child + i)].height;
            }
            // Up to three columns may each take the whole maxWidth; from four on the limit
            // shrinks, to a half for 4 and a third for 5.
            columnWidths[size_t(col)] = std::min(maxWidth / std::max(1, numColumns - 2), colW + border * 2);
            contentHeight = std::max(contentHeight, colH);
            child += n;
        }
        return correctColumnWidths(maxWidth);
    }

    std::vector<bool> insertColumnBreaks(int maxWidth, int maxHeight) {
        numColumns = 1;
        for (;;) {
            const int totalW = workOutBestSize(maxWidth);
            // The column just added made the menu too wide, so go back by one and compute again,
            // as the widths and height still belong to the rejected count.
            if (totalW > maxWidth) {
                numColumns = std::max(1, numColumns - 1);
                workOutBestSize(maxWidth);
                break;
            }
            // Another column is tried only while the present ones take at most half the width.
            // Fifty items 20 high with 600 of room are 1000 high in one column and 500 in two, so
            // two are used if the single column is narrow enough.
            if (totalW > maxWidth / 2 || contentHeight < maxHeight || numColumns >= kMaximumColumns) break;
            ++numColumns;
        }
        std::vector<bool> breaks(items.size(), false);
        // Rounded up as in workOutBestSize, so the breaks match the columns tried: 10 items in 3
        // columns give 4 each and breaks after items 4 and 8.
        const size_t perColumn = (items.size() + size_t(numColumns) - 1) / size_t(numColumns);
        for (size_t i = 0; perColumn > 0 && i + perColumn - 1 < items.size(); i += perColumn)
            breaks[i + perColumn - 1] = true;
        // A break after the last item would start no column. This line needs at least one item,
        // which measureMenuSize ensures by returning early for an empty list.
        breaks.back() = false;
        return breaks;
    }

    void workOutManualSize(int maxWidth, const std::vector<bool> &breaks) {
        contentHeight = 0;
        columnWidths.clear();
        for (size_t i = 0; i < items.size();) {
            int colW = standardHeight, colH = 0;
            size_t j = i;
            for (; j < items.size(); ++j) {
                colW = std::max(colW, items[j].width);
                colH += items[j].height;
                // The item carrying the break still belongs to this column; the next column starts
                // after it.
                if (breaks[j]) {
                    ++j;
                    break;
                }
            }
            columnWidths.push_back(std::min(maxWidth / std::max(1, numColumns - 2), colW + border * 2));
            contentHeight = std::max(contentHeight, colH);
            i = j;
        }
        // The border is added once, above and below the tallest column, not per item.
        contentHeight += border * 2;
        correctColumnWidths(maxWidth);
    }
};

// Even an item that asks for no height takes one pixel, and a huge one is held at 600.
int idealHeight(int h) { return juce::jlimit(1, kMaximumItemHeight, h); }

} // namespace

void measureMenuSize(const juce::PopupMenu &menu, juce::LookAndFeel &look, int &width, int &height) {
    // Cleared first, so that the return without a display leaves 0 by 0.
    width = height = 0;
    const juce::Displays::Display *display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(kTargetPoint);
    if (!display) return;
    const juce::PopupMenu::Options options = juce::PopupMenu::Options()
                                                 .withTargetScreenArea({kTargetPoint.x, kTargetPoint.y, 0, 0})
                                                 .withMinimumWidth(0)
                                                 .withMaximumNumColumns(kMaximumColumns)
                                                 .withStandardItemHeight(0);
    const int border = look.getPopupMenuBorderSizeWithOptions(options);
    std::vector<juce::PopupMenu::Item> items;
    // The iterator stays on this menu's own level, so items inside submenus do not count towards
    // the size.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) items.push_back(it.getItem());
    // Removed before the empty test, so a menu holding just one separator is measured as empty.
    if (!items.empty() && items.back().isSeparator) items.pop_back(); // a last separator is never shown
    if (items.empty()) {
        width = height = border * 2;
        return;
    }
    std::vector<ItemSize> sizes;
    bool anyBreak = false;
    for (juce::PopupMenu::Item &item : items) {
        int w = 0, h = 0;
        if (item.customComponent) {
            item.customComponent->getIdealSize(w, h);
        } else if (item.isSectionHeader) {
            look.getIdealPopupMenuItemSizeWithOptions(item.text, false, -1, w, h, options);
            // Headers get extra room: a text measured 100 wide and 20 high becomes 125 by 30.
            h += h / 2;
            w += w / 4;
        } else {
            // The shortcut is drawn in the same row, so its text has to count in the width.
            const juce::String text = item.shortcutKeyDescription.isNotEmpty()
                                          ? item.text + "   " + item.shortcutKeyDescription
                                          : item.text;
            look.getIdealPopupMenuItemSizeWithOptions(text, item.isSeparator, options.getStandardItemHeight(), w, h,
                                                      options);
        }
        sizes.push_back({w, idealHeight(h), item.shouldBreakAfter});
        anyBreak = anyBreak || item.shouldBreakAfter;
    }
    // The number of columns is taken as breaks plus one, so a break after the last item would
    // count a column that holds nothing.
    sizes.back().breakAfter = false;
    const juce::Rectangle<int> area = display->safeAreaInsets.subtractedFrom(display->totalArea);
    const int maxWidth = area.getWidth() - kScreenMargin, maxHeight = area.getHeight() - kScreenMargin;
    Layout layout{sizes, border, look.getPopupMenuColumnSeparatorWidthWithOptions(options),
                  options.getStandardItemHeight(), 1, 0, {}};
    std::vector<bool> breaks;
    if (anyBreak) {
        for (const ItemSize &s : sizes) breaks.push_back(s.breakAfter);
        layout.numColumns = int(std::count(breaks.begin(), breaks.end(), true)) + 1;
    } else {
        breaks = layout.insertColumnBreaks(maxWidth, maxHeight);
    }
    layout.workOutManualSize(maxWidth, breaks);
    // A menu taller than the screen scrolls inside its window, so the window's height stops at the
    // limit.
    height = std::min(layout.contentHeight, maxHeight);
    // Separators stand between columns only: three columns have two.
    width = std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0) +
            layout.separator * (int(layout.columnWidths.size()) - 1);
}

} // namespace tessel::graphics
