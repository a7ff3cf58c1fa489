// Popup menus over the toolkit's PopupMenu with the program's menu
// look-and-feel: building, styling, the highlighted-item listener, and
// showing modally at the screen areas the callers ask for.
#include "graphics/popup_menu.h"
#include "graphics/popup_menu_size.h"

#include <new>

#include "graphics/font.h"
#include "graphics/surface.h"
#include "graphics/view_services.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/main.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/runtime/post.h"

using namespace tessel::graphics;

namespace {

// Wraps a toolkit menu and its own look-and-feel in one record and offers calls to fill, style and
// open it. Items go into the toolkit menu, while fonts, colours and row sizes go into the
// look-and-feel, so either may be set first. The popup calls work out an integer screen area and
// pass it to show, which returns the chosen item id, or 0 for none. While a menu is open, drawing
// a highlighted item calls the program-wide listener.
constexpr int kTextColourId = juce::PopupMenu::textColourId;                       // 0x1000600
constexpr int kHeaderTextColourId = juce::PopupMenu::headerTextColourId;           // 0x1000601
constexpr int kBackgroundColourId = juce::PopupMenu::backgroundColourId;           // 0x1000700
constexpr int kHighlightedTextColourId = juce::PopupMenu::highlightedTextColourId; // 0x1000800
constexpr int kHighlightedBackgroundColourId = juce::PopupMenu::highlightedBackgroundColourId; // 0x1000900

const t_jrgba kStyleText{0.88, 0.88, 0.88, 1}, kStyleBackground{0.3, 0.3, 0.3, 1}, kStyleHighlightedText{1, 1, 1, 1},
    kStyleHighlightedBackground{0.4, 0.4, 0.4, 1};

// The one listener of the program. The toolkit tells no one which item is
// highlighted, but it draws the highlighted item: the menu look-and-feel
// reports each newly highlighted item from there.
struct HighlightListener {
    // Null turns reporting off; the drawing code tests it before each call.
    t_jpopupmenu_listener callback = nullptr;
    void *data = nullptr;
    // The id last reported, kept because a highlighted item may be drawn many times; 0 stands for
    // nothing reported yet.
    int lastId = 0;
};
HighlightListener &listener() {
    static HighlightListener one;
    return one;
}

// The test is for any alpha other than 0, so a half-transparent colour is set too. A fully
// transparent one leaves the colour the look-and-feel already has.
void setColourIfOpaque(JPopupMenuLookAndFeel &lf, int id, const t_jrgba &c) {
    if (c.alpha != 0) lf.setColour(id, toolkitColour(c));
}

float screenScale() { return main_get_screenscale(); }

// Position and size are rounded separately, so the right edge can differ from the rounded sum: x
// 10.4 and w 20.4 give 10 and 20, an edge at 30, though 30.8 would round to 31.
juce::Rectangle<int> roundedArea(double x, double y, double w, double h) {
    return {roundHalfUp(x), roundHalfUp(y), roundHalfUp(w), roundHalfUp(h)};
}

PopupMenuTracker tracker = nullptr;

int show(t_jpopupmenu *m, juce::Rectangle<int> area, int defitemid) {
    if (!m) return 0;
    // The tracker replaces the whole modal run, so neither the look-and-feel nor the listener's
    // last id is touched on this path, and defitemid is not passed on.
    if (tracker) return tracker(m, area);
    // Without this reset, a menu whose first highlighted item has the id last reported for the
    // previous menu would not report it.
    listener().lastId = 0;
    m->menu.setLookAndFeel(m->lookAndFeel.get());
    auto options = juce::PopupMenu::Options().withTargetScreenArea(area).withItemThatMustBeVisible(defitemid);
#if JUCE_MODAL_LOOPS_PERMITTED
    // Blocks in a modal loop until the user chooses an item or dismisses the menu, which gives 0.
    return m->menu.showMenu(options);
#else
    // With modal loops compiled out no menu opens, and the caller sees the same 0 as for a
    // dismissed menu.
    return 0;
#endif
}

// The box's rectangle in the view's mode, its top-left on the screen.
bool boxOnScreen(t_object *box, t_object *view, t_rect *rect, int32_t *sx, int32_t *sy, double xoffset) {
    // On false the outputs are left unwritten, so callers must test the result before reading
    // them.
    if (!box || !view) return false;
    *rect = tessel::graphics::boxRectInView(box, view);
    *sx = 0;
    *sy = 0;
    tessel::graphics::viewCanvasToScreen(view, rect->x + xoffset, rect->y, sx, sy);
    return true;
}

} // namespace

namespace tessel::graphics {

void setPopupMenuTracker(PopupMenuTracker t) { tracker = t; }

JPopupMenuLookAndFeel::JPopupMenuLookAndFeel() {
    menuFont = TesselLookAndFeel::getPopupMenuFont();
    // The screen scale is applied to a freshly fetched font. The other places that set menuFont
    // also start from an unscaled size, so the scale never builds up over repeated calls.
    menuFont.setHeight(menuFont.getHeight() * screenScale());
}

void JPopupMenuLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area,
                                                         bool isHighlighted, const juce::PopupMenu::Item &item,
                                                         const juce::PopupMenu::Options &options) {
    HighlightListener &l = listener();
    if (isHighlighted && l.callback && item.itemID != l.lastId) {
        // Stored before the callback runs, so a redraw caused by the listener does not report the
        // same item again.
        l.lastId = item.itemID;
        // The text pointer belongs to the item's own string; a listener that wants to keep the
        // text must copy it.
        l.callback(l.data, item.text.toRawUTF8(), item.itemID, char(item.isEnabled), char(item.isTicked),
                   char(item.subMenu != nullptr), 0);
    }
    TesselLookAndFeel::drawPopupMenuItemWithOptions(g, area, isHighlighted, item, options);
}

void applyStandardStyle(JPopupMenuLookAndFeel &lf, double fontSize) {
    setColourIfOpaque(lf, kTextColourId, kStyleText);
    setColourIfOpaque(lf, kBackgroundColourId, kStyleBackground);
    setColourIfOpaque(lf, kHighlightedTextColourId, kStyleHighlightedText);
    setColourIfOpaque(lf, kHighlightedBackgroundColourId, kStyleHighlightedBackground);
    // With fontSize 0, a font scale of 1 and a screen scale of 2 this gives 10.5 * 1 * 2 = 21.
    double size = (fontSize == 0 ? 10.5 : fontSize) * fontScale() * screenScale();
    t_symbol *family = preferences_uifontname();
    lf.menuFont = toolkitFont(family ? family->s_name : nullptr, float(size), juce::Font::bold);
}

} // namespace tessel::graphics

t_jpopupmenu *jpopupmenu_create(void) {
    auto *m = new (std::nothrow) _jpopupmenu;
    if (!m) return nullptr;
    m->lookAndFeel = std::make_unique<JPopupMenuLookAndFeel>();
    m->menu.setLookAndFeel(m->lookAndFeel.get());
    return m;
}

// Null is fine here, as deleting a null pointer does nothing.
void jpopupmenu_destroy(t_jpopupmenu *m) { delete m; }

void jpopupmenu_additem(t_jpopupmenu *m, int itemid, const char *text, const t_jrgba *textcolor, int checked,
                        int disabled, t_jsurface *icon) {
    if (!m) return;
    juce::String label = tessel::kernel::toolkitText(text ? text : "");
    // A null image tells the toolkit that the item has no icon.
    juce::Image image = icon ? icon->image : juce::Image();
    // Only an item with a colour of its own takes the coloured form; the others follow the
    // look-and-feel's text colour, including later changes to it.
    if (textcolor)
        m->menu.addColouredItem(itemid, label, toolkitColour(*textcolor), disabled == 0, checked != 0, image);
    else
        m->menu.addItem(itemid, label, disabled == 0, checked != 0, image);
}

void jpopupmenu_addsubmenu(t_jpopupmenu *m, const char *name, t_jpopupmenu *submenu, int disabled) {
    if (!m || !submenu) return;
    // The toolkit menu takes a copy of the submenu, so fill the submenu first: items added to it
    // afterwards do not appear in the parent.
    m->menu.addSubMenu(tessel::kernel::toolkitText(name ? name : ""), submenu->menu, disabled == 0);
}

void jpopupmenu_addseperator(t_jpopupmenu *m) {
    if (m) m->menu.addSeparator();
}

void jpopupmenu_addheader(t_jpopupmenu *m, const char *text) {
    if (m) m->menu.addSectionHeader(tessel::kernel::toolkitText(text ? text : ""));
}

void jpopupmenu_addownerdrawitem(t_jpopupmenu *, int, t_object *) {}

void jpopupmenu_clear(t_jpopupmenu *m) {
    // Only the items go. The look-and-feel stays in the record, so fonts and colours still hold
    // for the next filling.
    if (m) m->menu.clear();
}

void jpopupmenu_setfont(t_jpopupmenu *m, t_jfont *font) {
    if (!m || !font) return;
    // Works on a copy, so the caller's font keeps its unscaled height.
    juce::Font f = font->font;
    f.setHeight(f.getHeight() * screenScale());
    m->lookAndFeel->menuFont = f;
}

void jpopupmenu_setcolors(t_jpopupmenu *m, t_jrgba text, t_jrgba bg, t_jrgba htext, t_jrgba hbg) {
    if (!m) return;
    setColourIfOpaque(*m->lookAndFeel, kTextColourId, text);
    setColourIfOpaque(*m->lookAndFeel, kBackgroundColourId, bg);
    setColourIfOpaque(*m->lookAndFeel, kHighlightedTextColourId, htext);
    setColourIfOpaque(*m->lookAndFeel, kHighlightedBackgroundColourId, hbg);
}

void jpopupmenu_setstandardstyle(t_jpopupmenu *m, long style, double fontsize, long margin) {
    if (!m) return;
    // An unknown style changes nothing, and the margin is ignored with it.
    if (style != 1) {
        post_warning("no menu style %d defined", int(style));
        return;
    }
    applyStandardStyle(*m->lookAndFeel, fontsize);
    // A margin of 0 keeps both row settings as they were; any other value also sets the height
    // factor, replacing one left by a compact popup.
    if (margin != 0) {
        m->lookAndFeel->popupItemHeightFactor = 1.4;
        m->lookAndFeel->popupItemSideMargin = int(margin);
    }
}

int jpopupmenu_popup(t_jpopupmenu *m, t_pt screen, int defitemid) {
    return show(m, roundedArea(screen.x, screen.y, 1, 1), defitemid);
}

int jpopupmenu_popup_belowrect(t_jpopupmenu *m, t_rect r, int defitemid) {
    return show(m, roundedArea(r.x, r.y, r.width, r.height), defitemid);
}

int jpopupmenu_popup_aboverect(t_jpopupmenu *m, t_rect r, int defitemid) {
    if (!m) return 0;
    juce::Point<int> at(roundHalfUp(r.x), roundHalfUp(r.y));
    // The area reaches down to the bottom of the screen, so the only room
    // left for the menu is above the rectangle's top.
    int bottom = at.y + 1;
    // For a top at 300 on a display whose usable area ends at 1040 the area is 740 high. Without a
    // display it is 1 high, and the max below keeps it at least 1 when the point lies under the
    // usable area.
    if (auto *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(at)) bottom = d->userArea.getBottom();
    return show(m, juce::Rectangle<int>(at.x, at.y, roundHalfUp(r.width), std::max(1, bottom - at.y)), defitemid);
}

int jpopupmenu_popup_leftofpt(t_jpopupmenu *m, t_pt screen, int defitemid, int compact) {
    if (!m) return 0;
    // These settings must come before the measuring, which reads the look-and-feel. They stay on
    // the menu afterwards.
    if (compact) {
        m->lookAndFeel->popupItemHeightFactor = 1.3;
        m->lookAndFeel->popupItemSideMargin = 5;
    }
    int width = 0, height = 0;
    measureMenuSize(m->menu, *m->lookAndFeel, width, height);
    double w = width, h = height;
    // The area's bottom edge lies half a menu height above the point, so a menu opening below it
    // is centred on the point and ends at its left. For a 200 by 100 menu at (500, 400) the area
    // starts at (300, 335) and ends at y 350; the menu then covers x 300 to 500 and y 350 to 450.
    return show(m, roundedArea(screen.x - w, screen.y - h / 2 - 15, w / 2, 15), defitemid);
}

int jpopupmenu_popup_nearbox(t_jpopupmenu *m, t_object *box, t_object *view, int defitemid) {
    t_rect r;
    int32_t sx, sy;
    if (!m || !boxOnScreen(box, view, &r, &sx, &sy, 0)) return 0;
    return show(m, juce::Rectangle<int>(sx, sy, saturatingInt(r.width), saturatingInt(r.height)), defitemid);
}

int jpopupmenu_popup_abovebox(t_jpopupmenu *m, t_object *box, t_object *view, int offset, int defitemid) {
    t_rect r;
    int32_t sx, sy;
    // The offset moves the point once, in canvas units, before it goes to
    // the screen: adding it again there would open the menu two offsets in.
    if (!m || !boxOnScreen(box, view, &r, &sx, &sy, offset)) return 0;
    // A 1 by 1 rectangle is enough, since the callee stretches the area down from its top by
    // itself.
    return jpopupmenu_popup_aboverect(m, t_rect{double(sx), double(sy), 1, 1}, defitemid);
}

int jpopupmenu_closeall(void) { return juce::PopupMenu::dismissAllActiveMenus() ? 1 : 0; }

void jpopupmenu_setlistener(t_jpopupmenu_listener callback, void *data) {
    listener().callback = callback;
    listener().data = data;
    // A new listener thus hears of the item already highlighted the next time it is drawn.
    listener().lastId = 0;
}

std::unique_ptr<JPopupMenuLookAndFeel> jpopupmenu_setlookandfeel(juce::PopupMenu &menu, double fontsize,
                                                                  const t_jrgba *headertext) {
    auto lf = std::make_unique<JPopupMenuLookAndFeel>();
    applyStandardStyle(*lf, fontsize);
    // Set directly rather than through setColourIfOpaque, so a transparent header colour given by
    // the caller is taken as it is.
    lf->setColour(kHeaderTextColourId, toolkitColour(headertext ? *headertext : kStyleText));
    // The menu only refers to the look-and-feel. Handing the unique_ptr to the caller moves
    // ownership but not the object, so the reference stays good.
    menu.setLookAndFeel(lf.get());
    return lf;
}
