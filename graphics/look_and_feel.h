// The program's one look-and-feel: the toolkit's first (old-school) look with the
// program's buttons, scroll bars, popup menus, tooltips, tabs and table
// headers, plus the shared row and strip drawings that lists, the find bar
// and tabbed views paint with, so that they share one set of colours.
// One instance is the toolkit's default from the interface start-up on; the
// popup menus of the drawing interface derive their look from it, which is
// why it sits with them (the shared components reach it as
// uikit::TesselLookAndFeel).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::graphics {

// The two shades of a named interface colour; transparent black for a name
// the interface file does not define.
struct ColourPair {
    juce::Colour first, second;
};
ColourPair interfaceColours(const char *name);

// The interface font (from the preferences, "Lato Regular" by default).
juce::Font interfaceFont(float height, int style);

class TesselLookAndFeel : public juce::LookAndFeel_V1 {
public:
    TesselLookAndFeel();

    // An item is the font height times this high when the menu gives no
    // standard item height.
    double popupItemHeightFactor = 1.5;
    // The width of an item's left column (tick or image); 0 uses the item
    // height.
    int popupItemSideMargin = 0;
    // The menu background as a vertical grey gradient instead of a plain
    // rounded rectangle.
    bool gradientPopupBackground = false;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override;

    void drawButtonBackground(juce::Graphics &g, juce::Button &button, const juce::Colour &background,
                              bool highlighted, bool down) override;

    void drawScrollbarButton(juce::Graphics &, juce::ScrollBar &, int, int, int, bool, bool, bool) override {}
    void drawScrollbar(juce::Graphics &g, juce::ScrollBar &bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool over, bool down) override;
    int getDefaultScrollbarWidth() override { return areScrollbarsDynamic() ? 11 : 15; }
    int getScrollbarButtonSize(juce::ScrollBar &) override { return 0; }
    // Thin scroll bars that hide themselves: the application's "Show Scroll
    // Bars" preference set to "Dynamically".
    virtual bool areScrollbarsDynamic();
    // The square where a vertical and a horizontal scroll bar meet: each
    // track's shading runs on into it.
    virtual void drawScrollbarCorner(juce::Graphics &g, int x, int y, int width, int height);

    void drawPopupMenuBackground(juce::Graphics &g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String &text,
                           const juce::String &shortcutKeyText, const juce::Drawable *icon,
                           const juce::Colour *textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics &g, const juce::Rectangle<int> &area,
                                    const juce::String &sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardMenuItemHeight,
                                   int &idealWidth, int &idealHeight) override;
    int getMenuWindowFlags() override;

    juce::Label *createSliderTextBox(juce::Slider &slider) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String &text, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) override;

    void drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                   juce::ResizableWindow &window) override;

    void createTabButtonShape(juce::TabBarButton &button, juce::Path &path, bool over, bool down) override;
    void fillTabButtonShape(juce::TabBarButton &button, juce::Graphics &g, const juce::Path &path, bool over,
                            bool down) override;
    void drawTabButtonText(juce::TabBarButton &button, juce::Graphics &g, bool over, bool down) override;
    int getTabButtonOverlap(int) override { return 0; }
    int getTabButtonSpaceAroundImage() override { return 0; }
    int getTabButtonBestWidth(juce::TabBarButton &button, int tabDepth) override;
    void drawTabButton(juce::TabBarButton &button, juce::Graphics &g, bool over, bool down) override;
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar &, juce::Graphics &, int, int) override {}
    juce::Button *createTabBarExtrasButton() override;

    void drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) override;
    void drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &header, const juce::String &name,
                               int columnId, int width, int height, bool over, bool down, int flags) override;

    void paintToolbarBackground(juce::Graphics &g, int w, int h, juce::Toolbar &) override {
        drawTabBackground(g, w, h);
    }
    void paintToolbarButtonBackground(juce::Graphics &, int, int, bool, bool, juce::ToolbarItemComponent &) override {}

    // The shared drawings.
    static void addSelectiveRoundedRectangle(juce::Path &path, float x, float y, float w, float h, float corner,
                                             bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
    static juce::TextLayout layoutTooltipText(const juce::String &text);
    static void drawListRow(juce::Graphics &g, int width, int height, const juce::Font &font,
                            const juce::Image *icon, const juce::Image *secondIcon, const juce::String &text,
                            const juce::String &secondaryText, bool dash);
    // The same in another text colour, for rows on a light background.
    static void drawListRow(juce::Graphics &g, int width, int height, const juce::Font &font,
                            const juce::Image *icon, const juce::Image *secondIcon, const juce::String &text,
                            const juce::String &secondaryText, bool dash, juce::Colour ink);
    static void drawContainerItem(juce::Graphics &g, int width, int height, bool selected, const juce::String &text,
                                  bool withTriangle, bool open, const juce::Font &font,
                                  const juce::String &secondaryText, bool bottomLine);
    static void drawContainerItemBackground(juce::Graphics &g, int width, int height, bool selected,
                                            bool bottomLine);
    static void drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int rowHeight, bool open);
    static void drawTabBackground(juce::Graphics &g, int width, int height);

    // Brightening and darkening as these drawings use them: each channel c
    // becomes 255 - (255 - c) / (1 + a), or c / (1 + a).
    static juce::Colour brightened(juce::Colour c, float amount);
    static juce::Colour darkened(juce::Colour c, float amount);

private:
    int leftColumn(int itemHeight) const { return popupItemSideMargin > 0 ? popupItemSideMargin : itemHeight; }
};

// The program's look-and-feel when it is the toolkit's default, else null.
TesselLookAndFeel *programLookAndFeel();

} // namespace tessel::graphics
