// Popup-menu items of the program's look-and-feel: sized from the menu font
// and the height factor, their text set in by the side margin.
#include "uikit/look_and_feel.h"

#include <cmath>

namespace tessel::uikit {

// Works out the size of one item. A positive standard height fixes the item's height and may
// shrink the font; otherwise the height follows from the font and popupItemHeightFactor.
void TesselLookAndFeel::getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator,
                                                  int standardMenuItemHeight, int &idealWidth, int &idealHeight) {
    juce::Font font = getPopupMenuFont();
    if (isSeparator) {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight
                                             : int(std::lround(font.getHeight() * popupItemHeightFactor));
    // Caps the font as drawPopupMenuItem does, so the width is measured with a font near the drawn
    // one: a standard height of 26 allows a font of at most 20.
    if (standardMenuItemHeight > 0 && font.getHeight() > standardMenuItemHeight / 1.3f)
        font.setHeight(standardMenuItemHeight / 1.3f);
    // The margin depends on the height, so idealHeight has to be set before this line.
    idealWidth = font.getStringWidth(text) + 2 * sideMargin(idealHeight);
}

// Paints in layers: highlight, then icon or tick in the left margin, then submenu arrow, text and
// shortcut. The arrow comes before the text because it takes its room out of textArea.
void TesselLookAndFeel::drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String &text, const juce::String &shortcutKeyText,
                                          const juce::Drawable *icon, const juce::Colour *textColour) {
    if (isSeparator) {
        // The separator is a line one pixel high at mid-height, ending 4 pixels short of either
        // side.
        auto r = area.reduced(4, 0).toFloat();
        g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(0.3f));
        g.fillRect(r.withHeight(1.0f).withY(r.getCentreY()));
        return;
    }
    // Taken from the full height, before the one-pixel inset, to match the margin used in
    // getIdealPopupMenuItemSize.
    const int margin = sideMargin(area.getHeight());
    auto r = area.reduced(1);
    juce::Colour colour = textColour ? *textColour : findColour(juce::PopupMenu::textColourId);
    if (isHighlighted && isActive) {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        // The highlight colour replaces even a textColour given by the caller. An inactive item is
        // not highlighted; it keeps its own colour at 40 percent of its alpha.
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    if (!isActive) colour = colour.withMultipliedAlpha(0.4f);
    g.setColour(colour);
    juce::Font font = getPopupMenuFont();
    float maxHeight = float(r.getHeight()) / 1.3f;
    if (font.getHeight() > maxHeight) font.setHeight(maxHeight);
    g.setFont(font);

    auto markArea = r.withWidth(margin).toFloat();
    // The icon and the tick share one place and the icon wins, so a ticked item with an icon shows
    // no tick.
    if (icon) {
        icon->drawWithin(g, markArea.reduced(2), juce::RectanglePlacement::centred, 1.0f);
    } else if (isTicked) {
        auto tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(markArea.reduced(markArea.getWidth() / 4), true));
    }
    auto textArea = r.withTrimmedLeft(margin).withTrimmedRight(margin / 2);
    if (hasSubMenu) {
        float arrow = 0.6f * font.getAscent();
        // half is the arrow's vertical centre line. With arrow at 10, the triangle starts 10
        // pixels from the right edge and its tip lies 6 further on; 12 pixels are then removed,
        // which leaves a 2 pixel gap after the text.
        float x = float(textArea.getRight()) - arrow, half = float(r.getCentreY());
        juce::Path p;
        p.addTriangle(x, half - arrow / 2, x, half + arrow / 2, x + arrow * 0.6f, half);
        g.fillPath(p);
        textArea.removeFromRight(int(arrow) + 2);
    }
    g.drawFittedText(text, textArea, juce::Justification::centredLeft, 1);
    // The shortcut is set at three quarters of the item's font height, right-aligned in the same
    // textArea, so it also stays clear of the arrow.
    if (shortcutKeyText.isNotEmpty()) {
        juce::Font small = font;
        small.setHeight(font.getHeight() * 0.75f);
        g.setFont(small);
        g.drawText(shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void TesselLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics &g, const juce::Rectangle<int> &area,
                                                   const juce::String &sectionName) {
    g.setFont(getPopupMenuFont().boldened());
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // Without a positive popupItemSideMargin the header is set in by 12 pixels; its height plays
    // no part, unlike the margin of an item.
    g.drawFittedText(sectionName, area.withTrimmedLeft(popupItemSideMargin > 0 ? popupItemSideMargin : 12),
                     juce::Justification::bottomLeft, 1);
}

} // namespace tessel::uikit
