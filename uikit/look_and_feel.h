// The program's look-and-feel: the toolkit's own, with the two popup-menu
// item settings that menus of the drawing interface adjust (how tall an item
// is against its font, and the margin beside its text).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class TesselLookAndFeel : public juce::LookAndFeel_V4 {
public:
    // An item is the font height times this high when no standard height is given.
    double popupItemHeightFactor = 1.5;
    // The margin left of an item's text; 0 uses the item height.
    int popupItemSideMargin = 0;

    void getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardMenuItemHeight,
                                   int &idealWidth, int &idealHeight) override;
    void drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String &text,
                           const juce::String &shortcutKeyText, const juce::Drawable *icon,
                           const juce::Colour *textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics &g, const juce::Rectangle<int> &area,
                                    const juce::String &sectionName) override;

private:
    int sideMargin(int itemHeight) const { return popupItemSideMargin > 0 ? popupItemSideMargin : itemHeight; }
};

} // namespace tessel::uikit
