// The program's look-and-feel: buttons, scroll bars, popup menus, tooltips,
// tabs, table headers and toolbars drawn in the program's greys and named
// interface colours, and the shared row and strip drawings. Colours named by
// the interface file are looked up at every paint, so a changed scheme shows
// at the next repaint; a name the file lacks stays transparent.
#include "graphics/look_and_feel.h"

#include <cmath>

#include "graphics/font.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

namespace tessel::graphics {

ColourPair interfaceColours(const char *name) {
    // Both shades start at 0, transparent black, so a lookup that leaves them untouched yields
    // colours that paint nothing.
    t_jtoolkitcolour a = 0, b = 0;
    jcolor_gettoolkitcolourpair(gensym(name), &a, &b);
    return {juce::Colour(a), juce::Colour(b)};
}

juce::Font interfaceFont(float height, int style) {
    t_symbol *family = preferences_uifontname();
    // A null preference symbol falls back to the fixed family name, so callers get a font either
    // way.
    return tessel::graphics::toolkitFont(family ? family->s_name : "Lato Regular", height, style);
}

namespace {

// The cast keeps the low eight bits, so n has to stay within 0 to 255. The colour is opaque.
juce::Colour grey(int n) { return juce::Colour::fromRGB(juce::uint8(n), juce::uint8(n), juce::uint8(n)); }

// The vertical track's gradient (or the horizontal one's, along y).
juce::ColourGradient trackGradient(float w, float h, bool vertical) {
    // The shade runs across the bar's breadth, from 242 up to 253 at 70% and down to 239 at the
    // far edge. On a vertical track 15 wide the brightest line is at x = 10.5.
    juce::ColourGradient gradient(grey(242), 0, 0, grey(239), vertical ? w : 0, vertical ? 0 : h, false);
    gradient.addColour(0.7, grey(253));
    return gradient;
}

// A component whose top-level parent is not a TopLevelWindow counts as inactive, because the cast
// then gives null.
bool insideActiveWindow(const juce::Component &c) {
    auto *top = c.getTopLevelComponent();
    auto *window = dynamic_cast<juce::TopLevelWindow *>(top);
    return window && window->isActiveWindow();
}

} // namespace

// Channels are truncated, not rounded, and alpha is kept: 202 with a = 0.5 gives 255 - 53 / 1.5 =
// 219.67, stored as 219. The amount must not be negative, or a dark channel can leave the byte
// range.
juce::Colour TesselLookAndFeel::brightened(juce::Colour c, float a) {
    auto up = [a](juce::uint8 v) { return juce::uint8(255.0f - (255.0f - float(v)) / (1.0f + a)); };
    return juce::Colour(up(c.getRed()), up(c.getGreen()), up(c.getBlue()), c.getAlpha());
}

// Truncates and keeps alpha as brightened does: 202 with a = 0.3 gives 155.38, stored as 155. It
// does not undo brightened, since one scales the distance to white and the other the distance to
// black.
juce::Colour TesselLookAndFeel::darkened(juce::Colour c, float a) {
    auto down = [a](juce::uint8 v) { return juce::uint8(float(v) / (1.0f + a)); };
    return juce::Colour(down(c.getRed()), down(c.getGreen()), down(c.getBlue()), c.getAlpha());
}

TesselLookAndFeel::TesselLookAndFeel() {
    setColour(juce::PopupMenu::headerTextColourId, juce::Colour(0xff808080));
    // withAlpha replaces the 0 alpha given just before it, so the menu is 95% opaque. That shows
    // only because getMenuWindowFlags asks for a semi-transparent window.
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour::fromRGBA(198, 198, 198, 0).withAlpha(0.95f));
}

// The cast gives null while some other look-and-feel is the default, so callers must test the
// result. The toolkit keeps ownership of the object.
TesselLookAndFeel *programLookAndFeel() {
    return dynamic_cast<TesselLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel());
}

juce::Typeface::Ptr TesselLookAndFeel::getTypefaceForFont(const juce::Font &font) {
    // "Sans Serif" is exchanged for JUCE's own placeholder name, which the base class resolves to
    // the platform's default sans-serif face. The change is made on a copy because the font passed
    // in is const.
    if (font.getTypefaceName() == "Sans Serif") {
        juce::Font placeholder(font);
        placeholder.setTypefaceName(juce::Font::getDefaultSansSerifFontName());
        return juce::LookAndFeel_V1::getTypefaceForFont(placeholder);
    }
    return juce::LookAndFeel_V1::getTypefaceForFont(font);
}

// The background colour and the highlight flag passed in are ignored; the look depends on the
// toggle state, the press, the window's activity and the sides joined to neighbours.
void TesselLookAndFeel::drawButtonBackground(juce::Graphics &g, juce::Button &button, const juce::Colour &, bool,
                                             bool down) {
    const bool active = insideActiveWindow(button);
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    // The 1 pixel stroke is centred on the outline, hence the half-pixel origin. A free button 80
    // wide spans 0.5 to 79.5 and its stroke fills 0 to 80. Joined on the right, its edge moves to
    // 80.5, where the stroke falls outside the button, so the seam shows just the neighbour's left
    // line.
    const float width = float(button.getWidth()) - (right ? 0.0f : 1.0f);
    juce::Path outline;
    // Corners on a joined side stay square, so that adjoining buttons read as one strip.
    addSelectiveRoundedRectangle(outline, 0.5f, 2.5f, width, float(button.getHeight()) - 5.0f, 3.0f, !left, !right,
                                 !left, !right);
    // An untoggled button runs from 219 at the top to 168 at the bottom, a toggled one from 250 to
    // 192.
    juce::Colour top = button.getToggleState() ? grey(250) : brightened(grey(202), 0.5f);
    juce::Colour bottom = darkened(top, 0.3f);
    // Exchanging the shades puts the dark one on top, which makes a pressed button look sunken. It
    // must come after bottom has been derived from top.
    if (down) std::swap(top, bottom);
    if (!active) {
        top = brightened(top, 0.4f);
        bottom = brightened(bottom, 0.4f);
    }
    g.setGradientFill(juce::ColourGradient(top, 0, 0, bottom, 0, float(button.getHeight() - 6), false));
    g.fillPath(outline);
    g.setColour(juce::Colour(0x4c000000));
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

// The application object is found through the symbol's binding. While nothing is bound the answer
// is false, so the wide bars are used. The mode is read at each call, so the default width and the
// drawing follow the same current setting.
bool TesselLookAndFeel::areScrollbarsDynamic() {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    return app && object_attr_getlong(app, gensym("setscrollbarmode")) == 0;
}

void TesselLookAndFeel::drawScrollbar(juce::Graphics &g, juce::ScrollBar &bar, int x, int y, int width, int height,
                                      bool vertical, int thumbStart, int thumbSize, bool, bool down) {
    const bool dynamic = areScrollbarsDynamic();
    // These sizes belong with getDefaultScrollbarWidth: 2 + 7 leaves 2 of the 11 pixels of a
    // dynamic bar, and 4 + 8 leaves 3 of the 15 of a fixed one. Change them together to keep the
    // thumb centred.
    const float breadth = dynamic ? 7.0f : 8.0f, inset = dynamic ? 2.0f : 4.0f;
    juce::Path thumb;
    // With no thumb the path stays empty and filling it draws nothing. Otherwise the thumb is held
    // 4 pixels short at both ends: start 20 and size 50 give a shape from 24 to 66.
    if (thumbSize > 0) {
        if (vertical)
            thumb.addRoundedRectangle(float(x) + inset, float(thumbStart + 4), breadth, float(thumbSize - 8), 4.0f);
        else
            thumb.addRoundedRectangle(float(thumbStart + 4), float(y) + inset, float(thumbSize - 8), breadth, 4.0f);
    }
    // A dynamic bar paints no track, so what lies beneath shows around the thumb. The thin white
    // stroke keeps the grey thumb visible on dark content.
    if (dynamic) {
        g.setColour(grey(115).withAlpha(down ? 0.67f : 0.6f));
        g.fillPath(thumb);
        g.setColour(juce::Colours::white.withAlpha(0.92f));
        g.strokePath(thumb, juce::PathStrokeType(0.4f));
        return;
    }
    g.setGradientFill(trackGradient(float(width), float(height), vertical));
    g.fillRect(0, 0, width, height);
    g.setColour(grey(228));
    if (vertical) g.drawLine(0, 0, 0, float(height));
    else g.drawLine(0, 0, float(width), 0);
    // When the visible range covers the whole limit there is nothing to scroll, and the fixed bar
    // shows its track without a thumb.
    if (bar.getCurrentRangeSize() < bar.getMaximumRangeLimit() - bar.getMinimumRangeLimit()) {
        g.setColour(grey(195));
        g.fillPath(thumb);
    }
}

void TesselLookAndFeel::drawScrollbarCorner(juce::Graphics &g, int x, int y, int w, int h) {
    // The saved state undoes the origin shift at the end. The shift is needed because
    // trackGradient builds its gradients from 0, 0.
    g.saveState();
    g.setOrigin(x, y);
    juce::Path upper, lower;
    // The square is split along the diagonal from top left to bottom right. The upper right half
    // continues the shading of the vertical bar above it, the lower left half that of the
    // horizontal bar to its left.
    upper.addTriangle(0, 0, float(w), 0, float(w), float(h));
    lower.addTriangle(0, 0, 0, float(h), float(w), float(h));
    g.setGradientFill(trackGradient(float(w), float(h), true));
    g.fillPath(upper);
    g.setGradientFill(trackGradient(float(w), float(h), false));
    g.fillPath(lower);
    g.restoreState();
}

void TesselLookAndFeel::drawPopupMenuBackground(juce::Graphics &g, int width, int height) {
    if (gradientPopupBackground) {
        const juce::Colour top = juce::Colour::fromRGB(202, 202, 202);
        const auto clip = g.getClipBounds();
        g.setGradientFill(juce::ColourGradient(top, 0, 0, darkened(top, 0.3f), 0, float(clip.getHeight() - 1), false));
        g.fillRect(clip);
        return;
    }
    g.setColour(findColour(juce::PopupMenu::backgroundColourId));
    // The area outside the rounded corners is left unpainted, which relies on the semi-transparent
    // menu window.
    g.fillRoundedRectangle(0, 0, float(width), float(height), 3.0f);
}

juce::Font TesselLookAndFeel::getPopupMenuFont() { return interfaceFont(14.0f, juce::Font::bold); }

int TesselLookAndFeel::getMenuWindowFlags() {
    // Without the semi-transparent flag neither the background's alpha nor the cut corners could
    // let the screen show through.
    return juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent;
}

void TesselLookAndFeel::getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator,
                                                  int standardMenuItemHeight, int &idealWidth, int &idealHeight) {
    if (isSeparator) {
        idealWidth = 50;
        // A separator takes half the standard height, for example 11 of 22, or 10 when the menu
        // gives none.
        idealHeight = standardMenuItemHeight < 1 ? 10 : standardMenuItemHeight / 2;
        return;
    }
    juce::Font font = getPopupMenuFont();
    if (standardMenuItemHeight < 1) {
        // With the default factor of 1.5 a font height of 14 gives an item 21 high.
        idealHeight = int(std::lround(font.getHeight() * popupItemHeightFactor));
    } else {
        idealHeight = standardMenuItemHeight;
        // The text is measured at no more than two thirds of the item height, so an item 18 high
        // is measured with a font of at most 12.
        if (font.getHeight() > float(standardMenuItemHeight) / 1.5f) font.setHeight(float(standardMenuItemHeight) / 1.5f);
    }
    // One column is for the tick or image on the left; the second leaves as much room on the
    // right, where drawPopupMenuItem puts the submenu arrow.
    idealWidth = font.getStringWidth(text) + 2 * leftColumn(idealHeight);
}

void TesselLookAndFeel::drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String &text, const juce::String &shortcutKeyText,
                                          const juce::Drawable *icon, const juce::Colour *textColour) {
    // The state is saved so that the origin can move to the item and all that follows can use
    // local coordinates. Both ways out, the separator's early return included, must restore it.
    g.saveState();
    g.setOrigin(area.getPosition());
    const int width = area.getWidth(), height = area.getHeight();
    const float m = float(height) / 2.0f;
    if (isSeparator) {
        // A dark line with a light one a pixel below it makes the separator look engraved.
        g.setColour(juce::Colour(0x33000000));
        g.drawLine(5.5f, m, float(width) - 5.5f, m);
        g.setColour(juce::Colour(0x66ffffff));
        g.drawLine(5.5f, m + 1.0f, float(width) - 5.5f, m + 1.0f);
        g.restoreState();
        return;
    }
    // A highlighted item takes the highlight's text colour even when the caller supplied its own,
    // so that it stays readable on the highlight.
    juce::Colour ink;
    if (isHighlighted) {
        const juce::Colour top = findColour(juce::PopupMenu::highlightedBackgroundColourId);
        g.setGradientFill(juce::ColourGradient(top, 0, 0, darkened(top, 0.3f), 0, float(height - 2), false));
        g.fillRect(1, 1, width - 2, height - 2);
        ink = findColour(juce::PopupMenu::highlightedTextColourId);
    } else {
        ink = textColour ? *textColour : findColour(juce::PopupMenu::textColourId);
    }
    // Multiplying the alpha dims an inactive item while keeping any transparency its colour
    // already had.
    g.setColour(isActive ? ink : ink.withMultipliedAlpha(0.3f));
    juce::Font font = getPopupMenuFont();
    // The font is capped at the item height over 1.3: an item 18 high allows about 13.8, so a font
    // of 14 shrinks slightly.
    if (font.getHeight() > float(height) / 1.3f) font.setHeight(float(height) / 1.3f);
    g.setFont(font);
    const int left = leftColumn(height);
    // The left column holds one mark, so an item with an image shows no tick. Small images are
    // centred, not enlarged.
    if (icon) {
        icon->drawWithin(g, juce::Rectangle<float>(2, 2, float(left - 4), float(height - 4)),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         isActive ? 1.0f : 0.3f);
    } else if (isTicked) {
        const float a = font.getAscent();
        juce::Path tick = getTickShape(1.0f);
        // The tick is scaled in proportion into a box one ascent high, centred on the item's
        // middle like the text.
        g.fillPath(tick, tick.getTransformToScaleToFit(2, m - a / 2, float(left - 4), a, true));
    }
    // The text stays on one line and may be squeezed to 70% of its width before it is cut short.
    g.drawFittedText(text, left, 0, width - left - 4, height, juce::Justification::centredLeft, 1, 0.7f);
    if (shortcutKeyText.isNotEmpty()) {
        juce::Font small = font;
        small.setHeight(font.getHeight() * 0.75f);
        small.setHorizontalScale(0.95f);
        g.setFont(small);
        // The shortcut shares the row with the text and is aligned to end 8 pixels before the
        // right edge.
        g.drawText(shortcutKeyText, left, 0, width - left - 8, height, juce::Justification::centredRight, true);
    }
    if (hasSubMenu) {
        // The arrow is sized from the full popup font, not the capped one. Its left edge lies 0.6
        // item heights from the right: an item 200 wide and 20 high puts it at x = 188.
        const float s = 0.6f * getPopupMenuFont().getAscent();
        const float x = float(width) - 0.6f * float(height);
        juce::Path arrow;
        arrow.addTriangle(x, m - s / 2, x, m + s / 2, x + 0.6f * s, m);
        g.fillPath(arrow);
    }
    g.restoreState();
}

void TesselLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics &g, const juce::Rectangle<int> &area,
                                                   const juce::String &sectionName) {
    g.setFont(getPopupMenuFont());
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    g.drawFittedText(sectionName, area.withTrimmedLeft(12), juce::Justification::bottomLeft, 1);
}

// The slider takes ownership of the new label. The label copies the slider's colours at this
// moment, so later colour changes need a new text box.
juce::Label *TesselLookAndFeel::createSliderTextBox(juce::Slider &slider) {
    auto *label = new juce::Label("n", {});
    label->setJustificationType(juce::Justification::centred);
    label->setFont(juce::Font("Arial", 14.0f, juce::Font::plain));
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    label->setColour(juce::Label::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    // In the LinearBar style the text lies on top of the bar, so the label has no background of
    // its own.
    label->setColour(juce::Label::backgroundColourId,
                     bar ? juce::Colours::transparentBlack : slider.findColour(juce::Slider::textBoxBackgroundColourId));
    label->setColour(juce::Label::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
    // The label shows no TextEditor colours itself; they are for the editor it opens when a value
    // is typed. Over a bar that editor is 70% opaque, so the bar remains faintly visible.
    label->setColour(juce::TextEditor::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    label->setColour(juce::TextEditor::backgroundColourId,
                     slider.findColour(juce::Slider::textBoxBackgroundColourId).withAlpha(bar ? 0.7f : 1.0f));
    label->setColour(juce::TextEditor::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
    return label;
}

// Used here for measuring, so the black ink has no effect on the size. drawTooltip lays the text
// out again with its own colour; font, justification and the 400 limit must stay the same in both,
// or the window will not fit its text.
juce::TextLayout TesselLookAndFeel::layoutTooltipText(const juce::String &text) {
    juce::AttributedString s;
    s.setJustification(juce::Justification::left);
    s.append(text, interfaceFont(13.0f, juce::Font::plain), juce::Colours::black);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    return layout;
}

juce::Rectangle<int> TesselLookAndFeel::getTooltipBounds(const juce::String &text, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea) {
    const juce::TextLayout layout = layoutTooltipText(text);
    // The layout gets 4 pixels of room left and right and 2 above and below, less the fraction
    // lost in truncation; drawTooltip centres the text in it.
    const int w = int(layout.getWidth() + 8.0f), h = int(layout.getHeight() + 4.0f);
    // The tip goes towards the middle of the parent area. With a centre of 960 and a tip 100 wide,
    // a pointer at 1200 puts it at 1088 to 1188, and one at 300 puts it at 324. The final
    // constraint may still shift it to fit.
    return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin(parentArea);
}

void TesselLookAndFeel::drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) {
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    juce::AttributedString s;
    s.setJustification(juce::Justification::left);
    s.append(text, interfaceFont(13.0f, juce::Font::plain), findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    const float w = layout.getWidth(), h = layout.getHeight();
    layout.draw(g, {(float(width) - w) / 2, (float(height) - h) / 2, w, h});
}

void TesselLookAndFeel::drawResizableWindowBorder(juce::Graphics &g, int w, int h,
                                                  const juce::BorderSize<int> &border, juce::ResizableWindow &) {
    // The top thickness serves for all four sides. The stroke is centred on its rectangle, so an
    // inset of half the thickness keeps it inside: a border of 4 covers 0 to 4.
    const float t = float(border.getTop());
    g.setColour(juce::Colour(0xff555555));
    g.drawRoundedRectangle(t / 2, t / 2, float(w) - t, float(h) - t, 15.0f, t);
}

// fillTabButtonShape takes its gradient and edge lines from this path's bounds, so a new shape
// here moves them too.
void TesselLookAndFeel::createTabButtonShape(juce::TabBarButton &button, juce::Path &path, bool, bool) {
    path.clear();
    path.addRectangle(0.0f, 0.0f, float(button.getWidth()), float(button.getHeight()));
}

void TesselLookAndFeel::fillTabButtonShape(juce::TabBarButton &button, juce::Graphics &g, const juce::Path &path,
                                           bool, bool) {
    const bool front = button.isFrontTab();
    const auto b = path.getBounds();
    const ColourPair pair = interfaceColours(front ? "patcher_active_tab" : "patcher_inactive_tab");
    g.setGradientFill(juce::ColourGradient(pair.first, b.getX(), b.getY(), pair.second, b.getX(), b.getBottom(), false));
    g.fillPath(path);
    // These two horizontal lines use the same colours and offsets as drawTabBackground, so they
    // run on unbroken from the tabs into the empty strip.
    g.setColour(grey(149));
    g.drawLine(b.getX(), b.getY() + 1, b.getRight(), b.getY() + 1, 1.0f);
    // A back tab gets a divider on its right, 3 pixels short of both ends; the front tab has none.
    if (!front) g.drawLine(b.getRight(), b.getY() + 3, b.getRight(), b.getBottom() - 3, 1.0f);
    g.setColour(juce::Colour::fromRGB(83, 88, 95));
    g.drawLine(b.getX(), b.getBottom() - 1, b.getRight(), b.getBottom() - 1, 1.0f);
}

void TesselLookAndFeel::drawTabButtonText(juce::TabBarButton &button, juce::Graphics &g, bool, bool) {
    auto area = button.getTextArea().toFloat();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const bool sideways =
        orientation == juce::TabbedButtonBar::TabsAtLeft || orientation == juce::TabbedButtonBar::TabsAtRight;
    // On side tabs the text box swaps its dimensions and is then turned a quarter about the area's
    // centre. An area 20 wide and 100 high is laid out as 100 by 20 and fills the same place after
    // the turn.
    const float w = sideways ? area.getHeight() : area.getWidth(), h = sideways ? area.getWidth() : area.getHeight();
    juce::Font font = interfaceFont(12.6f, juce::Font::bold);
    // The underline marks keyboard focus.
    font.setUnderline(button.hasKeyboardFocus(false));
    g.saveState();
    if (sideways) {
        g.addTransform(juce::AffineTransform::rotation(orientation == juce::TabbedButtonBar::TabsAtLeft
                                                           ? -juce::MathConstants<float>::halfPi
                                                           : juce::MathConstants<float>::halfPi,
                                                       area.getCentreX(), area.getCentreY()));
    }
    g.setFont(font);
    g.setColour(button.isFrontTab() ? juce::Colours::white : juce::Colour::fromRGB(212, 213, 216));
    const juce::Rectangle<float> box(area.getCentreX() - w / 2, area.getCentreY() - h / 2, w, h);
    // One line is allowed per 12 pixels of height, with a minimum of one: a box 30 high takes up
    // to two lines.
    g.drawFittedText(button.getButtonText(), box.toNearestInt(), juce::Justification::centred,
                     juce::jmax(1, int(h / 12.0f)), 0.7f);
    g.restoreState();
}

int TesselLookAndFeel::getTabButtonBestWidth(juce::TabBarButton &button, int tabDepth) {
    const juce::String text = button.getButtonText();
    // The width is measured in a fixed font, not the interface font that drawTabButtonText uses,
    // which squeezes the text if it comes out wider. The overlap is 0 in this class, so the result
    // is the text width plus 30.
    int width = juce::Font("Lucida Sans", 13.6f, juce::Font::bold).getStringWidth(text) +
                2 * getTabButtonOverlap(tabDepth) + 30;
    // Texts of two characters or more get at least 60 pixels; a shorter one may give a narrower
    // tab.
    if (text.length() >= 2 && width < 60) width = 60;
    return width;
}

void TesselLookAndFeel::drawTabButton(juce::TabBarButton &button, juce::Graphics &g, bool over, bool down) {
    juce::Path shape;
    createTabButtonShape(button, shape, over, down);
    fillTabButtonShape(button, g, shape, over, down);
    drawTabButtonText(button, g, over, down);
}

// The images are drawn in arbitrary units, since ImageFitted scales them to the button. The caller
// takes ownership of the button.
juce::Button *TesselLookAndFeel::createTabBarExtrasButton() {
    auto shapeWithFill = [](juce::Colour shapeColour) {
        auto drawing = std::make_unique<juce::DrawableComposite>();
        auto disc = std::make_unique<juce::DrawablePath>();
        juce::Path ring;
        ring.addEllipse(-10, -10, 120, 120);
        disc->setPath(ring);
        disc->setFill(juce::Colour(0x99ffffff));
        // The composite deletes its children, so ownership is released to it here.
        drawing->addAndMakeVisible(disc.release());
        auto plus = std::make_unique<juce::DrawablePath>();
        juce::Path p;
        p.addEllipse(0, 0, 100, 100);
        p.addRectangle(22, 43, 56, 14);
        // The plus is cut out of the disc by even-odd filling: a point inside both the disc and
        // one rectangle is left empty. The upright is therefore two stubs that stop at y = 43 and
        // y = 57; if it crossed the bar, the middle would be covered three times and fill in
        // again.
        p.addRectangle(43, 22, 14, 21);
        p.addRectangle(43, 57, 14, 21);
        p.setUsingNonZeroWinding(false);
        plus->setPath(p);
        plus->setFill(shapeColour);
        drawing->addAndMakeVisible(plus.release());
        return drawing;
    };
    auto normal = shapeWithFill(juce::Colour(0x59000000));
    auto over = shapeWithFill(juce::Colour(0xcc000000));
    auto *button = new juce::DrawableButton("tabs", juce::DrawableButton::ImageFitted);
    // The button keeps its own copies of the drawings, so both originals can be destroyed on
    // return.
    button->setImages(normal.get(), over.get());
    return button;
}

void TesselLookAndFeel::drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) {
    g.fillAll(interfaceColours("toolbar_background_active").first);
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(0, header.getHeight() - 1, header.getWidth(), 1);
    // Hidden columns are not counted, and i is an index among the visible ones. The dividers stop
    // a pixel above the bottom line, because two layers of translucent white would show as
    // brighter dots.
    for (int i = header.getNumColumns(true); --i >= 0;)
        g.fillRect(header.getColumnPosition(i).getRight() - 1, 0, 1, header.getHeight() - 1);
}

void TesselLookAndFeel::drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &, const juce::String &name,
                                              int, int width, int height, bool, bool down, int flags) {
    // The tint is translucent and goes over the header background already painted.
    if (down) g.fillAll(juce::Colour(0x8899aadd));
    float right = float(width - 6);
    if (flags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) {
        // With width 100 and height 20, right is 94, f is 6 and x is 86.5, so the triangle spans
        // 86.5 to 92.5. The name then ends where the triangle begins.
        const float f = 0.3f * float(height), x = right - 1.25f * f;
        // d sets both the base, at height - d, and the tip, at d. At height 20, forwards gives a
        // base at 12 and a tip at 8, pointing up; backwards gives 8 and 12, pointing down.
        const float d = float(height) * ((flags & juce::TableHeaderComponent::sortedForwards) ? 0.4f : 0.6f);
        juce::Path triangle;
        triangle.addTriangle(x, float(height) - d, x + f / 2, d, x + f, float(height) - d);
        g.setColour(juce::Colours::white.withAlpha(0.6f));
        g.fillPath(triangle);
        right = x;
    }
    g.setColour(grey(225));
    g.setFont(interfaceFont(14.0f, juce::Font::bold));
    g.drawFittedText(name, 8, 0, int(right) - 8, height, juce::Justification::centredLeft, 1, 0.7f);
}

// The outline runs clockwise from the top left, each corner being a quarter arc or a plain point.
// The radius c should be at most half the width and height, or the straight edges would run
// backwards.
void TesselLookAndFeel::addSelectiveRoundedRectangle(juce::Path &path, float x, float y, float w, float h, float c,
                                                     bool topLeft, bool topRight, bool bottomLeft,
                                                     bool bottomRight) {
    constexpr float pi = juce::MathConstants<float>::pi;
    if (topLeft) {
        path.startNewSubPath(x, y + c);
        // JUCE measures arc angles clockwise from twelve o'clock, so this arc goes from nine
        // o'clock to twelve and starts exactly at the point set above.
        path.addArc(x, y, 2 * c, 2 * c, 1.5f * pi, 2 * pi);
    } else {
        path.startNewSubPath(x, y);
    }
    if (topRight) {
        path.lineTo(x + w - c, y);
        path.addArc(x + w - 2 * c, y, 2 * c, 2 * c, 0, 0.5f * pi);
    } else {
        path.lineTo(x + w, y);
    }
    if (bottomRight) {
        path.lineTo(x + w, y + h - c);
        path.addArc(x + w - 2 * c, y + h - 2 * c, 2 * c, 2 * c, 0.5f * pi, pi);
    } else {
        path.lineTo(x + w, y + h);
    }
    if (bottomLeft) {
        path.lineTo(x + c, y + h);
        path.addArc(x, y + h - 2 * c, 2 * c, 2 * c, pi, 1.5f * pi);
    } else {
        path.lineTo(x, y + h);
    }
    // Closing the path draws the left side, back up to the starting point.
    path.closeSubPath();
}

void TesselLookAndFeel::drawListRow(juce::Graphics &g, int width, int height, const juce::Font &font,
                                    const juce::Image *icon, const juce::Image *secondIcon, const juce::String &text,
                                    const juce::String &secondaryText, bool dash) {
    // The default ink is a light grey, meant for rows on a dark background.
    drawListRow(g, width, height, font, icon, secondIcon, text, secondaryText, dash, grey(229));
}

void TesselLookAndFeel::drawListRow(juce::Graphics &g, int width, int height, const juce::Font &font,
                                    const juce::Image *icon, const juce::Image *secondIcon, const juce::String &text,
                                    const juce::String &secondaryText, bool dash, juce::Colour ink) {
    g.fillRect(0, 0, width, height); // in the background colour the caller set
    if (icon) g.drawImageAt(*icon, 18, 4);
    if (secondIcon) g.drawImageAt(*secondIcon, 36, 4);
    // Without a second icon the text starts at 36 even if the first is absent too, so rows with
    // and without an icon line up.
    const int x = secondIcon ? 54 : 36;
    g.setColour(ink);
    g.setFont(font);
    g.drawText(text, x, 0, width - x, height, juce::Justification::centredLeft, true);
    if (secondaryText.isNotEmpty()) {
        // The secondary text follows the main text's full measured width and shares its font and
        // ink.
        const int after = x + font.getStringWidth(text);
        g.drawText((dash ? " - " : " ") + secondaryText, after, 0, width - after, height,
                   juce::Justification::centredLeft, true);
    }
}

void TesselLookAndFeel::drawContainerItemBackground(juce::Graphics &g, int width, int height, bool selected,
                                                    bool bottomLine) {
    juce::Colour top = juce::Colour::fromRGB(236, 237, 250), mid1 = juce::Colour::fromRGB(225, 228, 243),
                 mid2 = juce::Colour::fromRGB(219, 221, 239), bottom = juce::Colour::fromRGB(189, 192, 212),
                 line = grey(153);
    // The loop goes through pointers so that the local colours themselves are darkened, edge line
    // included; 236 becomes 168.
    if (selected)
        for (juce::Colour *c : {&top, &mid1, &mid2, &bottom, &line}) *c = darkened(*c, 0.4f);
    juce::ColourGradient gradient(top, 0, 0, bottom, 0, float(height - 1), false);
    // Two stops almost at the same place make a visible step halfway down, which gives the row its
    // glossy look.
    gradient.addColour(0.5, mid1);
    gradient.addColour(0.51, mid2);
    g.setGradientFill(gradient);
    g.fillRect(0, 0, width, height);
    g.setColour(line);
    g.fillRect(0, 0, width, 1);
    if (bottomLine) g.fillRect(0, height - 1, width, 1);
}

void TesselLookAndFeel::drawContainerItem(juce::Graphics &g, int width, int height, bool selected,
                                          const juce::String &text, bool withTriangle, bool open,
                                          const juce::Font &font, const juce::String &secondaryText,
                                          bool bottomLine) {
    drawContainerItemBackground(g, width, height, selected, bottomLine);
    const juce::Colour ink = selected ? juce::Colours::white : grey(60);
    if (withTriangle) drawDisclosureTriangle(g, ink, height, open);
    // The triangle reaches x = 18 at most, so a title at 23 clears it in both states.
    const int x = withTriangle ? 23 : 4;
    g.setColour(ink);
    g.setFont(font);
    g.drawText(text, x, 0, width - x, height, juce::Justification::centredLeft, true);
    if (open && secondaryText.isNotEmpty()) {
        const int e = font.getStringWidth(secondaryText);
        const int boxX = width - e - 5;
        // The secondary text is left out altogether when the title would reach it. With width 200
        // and a secondary text 50 wide, boxX is 145, so a title starting at 23 must be narrower
        // than 122.
        if (x + font.getStringWidth(text) < boxX)
            g.drawText(secondaryText, boxX, 0, e + 5, height, juce::Justification::centredLeft, false);
    }
}

void TesselLookAndFeel::drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int rowHeight, bool open) {
    const float c = float(rowHeight) / 2.0f;
    juce::Path t;
    // An open row's triangle points down, a closed one's points right, both centred on the row. At
    // row height 20 the open one has its base at y = 6 and its tip at y = 14.
    if (open) t.addTriangle(9, c - 4, 13.5f, c + 4, 18, c - 4);
    else t.addTriangle(10, c - 4.5f, 17, c, 10, c + 4.5f);
    g.setColour(colour);
    g.fillPath(t);
}

// Also serves as the toolbar background. It paints the inactive tab's colours, so the strip looks
// like a continuation of the back tabs; keep its lines in step with fillTabButtonShape.
void TesselLookAndFeel::drawTabBackground(juce::Graphics &g, int width, int height) {
    const ColourPair pair = interfaceColours("patcher_inactive_tab");
    g.setGradientFill(juce::ColourGradient(pair.first, 0, 0, pair.second, 0, float(height), false));
    g.fillRect(0, 0, width, height);
    g.setColour(grey(149));
    g.drawLine(0, 1, float(width), 1, 1.0f);
    g.setColour(juce::Colour::fromRGB(83, 88, 95));
    g.drawLine(0, float(height - 1), float(width), float(height - 1), 1.0f);
}

} // namespace tessel::graphics
