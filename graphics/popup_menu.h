// The popup menu record and the menu calls other layers use inside the
// runtime: the highlighted-item listener, menus shown above a rectangle, and
// the program's menu style given to a toolkit menu made elsewhere.
#pragma once

#include <memory>

#include "tessel/graphics/popupmenu.h"
#include "graphics/look_and_feel.h"

namespace tessel::graphics {

// The menu look-and-feel: the program's, with a menu font of its own.
class JPopupMenuLookAndFeel : public TesselLookAndFeel {
public:
    JPopupMenuLookAndFeel();
    juce::Font getPopupMenuFont() override { return menuFont; }
    void drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area, bool isHighlighted,
                                      const juce::PopupMenu::Item &item,
                                      const juce::PopupMenu::Options &options) override;
    juce::Font menuFont;
};

// The style-1 menu: grey background, light text, bold interface font at the
// size (10.5 when 0) times the font scale and the screen scale.
void applyStandardStyle(JPopupMenuLookAndFeel &lf, double fontSize);

// Tests: while set, a menu about to be shown goes to the tracker with its
// screen area instead of the toolkit, and the tracker's answer is the item
// chosen (0 for none), as the system menus' popup tracker does.
using PopupMenuTracker = int (*)(t_jpopupmenu *menu, juce::Rectangle<int> area);
void setPopupMenuTracker(PopupMenuTracker tracker);

} // namespace tessel::graphics

// The look-and-feel is declared first so that the menu, which points at it,
// goes first.
struct _jpopupmenu {
    std::unique_ptr<tessel::graphics::JPopupMenuLookAndFeel> lookAndFeel;
    juce::PopupMenu menu;
};

// Called with the item under the mouse while a menu is open: (data, text,
// id, enabled, ticked, has a submenu, 0).
using t_jpopupmenu_listener = void (*)(void *data, const char *text, int id, char enabled, char ticked,
                                       char submenu, long reserved);
// Both null clear it. One listener serves every menu.
void jpopupmenu_setlistener(t_jpopupmenu_listener callback, void *data);
int jpopupmenu_popup_aboverect(t_jpopupmenu *menu, t_rect screen, int defitemid);
// A section header: a title row that cannot be chosen.
void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8text);
// Gives a toolkit menu made elsewhere a new menu look-and-feel in the
// standard style; the menu's owner keeps it alive as long as the menu.
std::unique_ptr<tessel::graphics::JPopupMenuLookAndFeel> jpopupmenu_setlookandfeel(juce::PopupMenu &menu,
                                                                                    double fontsize,
                                                                                    const t_jrgba *headertext);
