// The application menu bar and the windows' copies of it, shown through the
// toolkit's menu-bar model, and popup menus tracked by the toolkit. Main
// thread only, like every window.
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

#include "runtime/sysmenu_internal.h"

namespace tessel::runtime {

namespace {

t_sysmenu *appBar = nullptr;   // made once, lives for the run
t_sysmenu *savedBar = nullptr; // the copy sysmenu_rebuildmenubar restores
PopupTracker tracker = nullptr;
MenuBarRefilledHook refilled = nullptr;

// Cyclic submenus (a menu made its own submenu) stop here.
constexpr int kMaxDepth = 16;

juce::String toolkitText(const std::u16string &text) {
    std::u16string shown = shownText(text);
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType *>(
                                                    shown.c_str())));
}

juce::PopupMenu menuOf(t_sysmenu *menu, int depth) {
    juce::PopupMenu m;
    if (!menu || depth > kMaxDepth) return m;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const SysMenuItem &item = menu->items[i];
        if (item.separator) {
            m.addSeparator();
            continue;
        }
        juce::PopupMenu::Item entry(toolkitText(item.text));
        entry.itemID = item.cmdid > 0 ? item.cmdid : SYSMENU_MAXID + 1 + int(i);
        entry.isEnabled = item.enabled;
        entry.isTicked = item.checked;
        if (item.submenu) entry.subMenu = std::make_unique<juce::PopupMenu>(menuOf(item.submenu, depth + 1));
        m.addItem(std::move(entry));
    }
    return m;
}

class WindowMenuBar : public juce::MenuBarModel {
public:
    explicit WindowMenuBar(MenuCommandHandler handler) : handler_(handler) {}

    juce::StringArray getMenuBarNames() override {
        juce::StringArray names;
        for (const SysMenuItem &item : bar.items) names.add(toolkitText(item.text));
        return names;
    }

    juce::PopupMenu getMenuForIndex(int index, const juce::String &) override {
        if (index < 0 || size_t(index) >= bar.items.size()) return {};
        return menuOf(bar.items[size_t(index)].submenu, 1);
    }

    void menuItemSelected(int id, int) override {
        if (handler_) handler_(popupResult(id));
    }

    t_sysmenu bar;

private:
    MenuCommandHandler handler_;
};

std::map<void *, std::unique_ptr<WindowMenuBar>> &windowBars() {
    static std::map<void *, std::unique_ptr<WindowMenuBar>> bars;
    return bars;
}

} // namespace

juce::PopupMenu toolkitMenu(t_sysmenu *menu) { return menuOf(menu, 0); }

int32_t popupResult(int toolkitId) { return toolkitId > 0 && toolkitId <= SYSMENU_MAXID ? toolkitId : 0; }

void setPopupTracker(PopupTracker t) { tracker = t; }

void setMenuBarRefilledHook(MenuBarRefilledHook hook) { refilled = hook; }

juce::MenuBarModel *attachWindowMenuBar(void *window, MenuCommandHandler handler) {
    if (!window) return nullptr;
    auto &slot = windowBars()[window];
    slot = std::make_unique<WindowMenuBar>(handler);
    if (appBar) sysmenu_copyallitems(appBar, &slot->bar);
    return slot.get();
}

void detachWindowMenuBar(void *window) { windowBars().erase(window); }

t_sysmenu *windowMenuBar(void *window) {
    auto it = windowBars().find(window);
    return it == windowBars().end() ? nullptr : &it->second->bar;
}

void saveApplicationMenuBar() {
    sysmenu_appmenu_create();
    if (!savedBar) savedBar = new t_sysmenu;
    savedBar->items = appBar->items;
}

t_sysmenu *applicationMenuBar() { return appBar; }

} // namespace tessel::runtime

using namespace tessel::runtime;

void sysmenu_appmenu_create(void) {
    if (!appBar) appBar = new t_sysmenu;
}

void sysmenu_insert(t_sysmenu *menu, int16_t position) {
    if (!menu || position < 0) return;
    sysmenu_appmenu_create();
    SysMenuItem entry;
    if (menu->owner && menu->owner->title) utf8ToPlatform(menu->owner->title, entry.text);
    entry.submenu = menu;
    // A menu of the bar is known by its id, as the platform knows its items.
    entry.cmdid = menu->owner ? menu->owner->id : 0;
    auto &items = appBar->items;
    if (position == 0) {
        items.push_back(std::move(entry));
    } else {
        auto before = std::find_if(items.begin(), items.end(), [&](const SysMenuItem &i) { return i.cmdid == position; });
        if (before == items.end()) return; // no such menu: the platform inserts nothing
        items.insert(before, std::move(entry));
    }
    sysmenu_updatewindowmenubars();
}

void sysmenu_updatewindowmenubars(void) {
    for (auto &[window, model] : windowBars()) {
        sysmenu_deleteallitems(&model->bar);
        if (appBar) sysmenu_copyallitems(appBar, &model->bar);
        if (refilled) refilled(window);
        model->menuItemsChanged();
    }
}

void sysmenu_rebuildmenubar(void) {
    sysmenu_appmenu_create();
    sysmenu_deleteallitems(appBar);
    if (savedBar) sysmenu_copyallitems(savedBar, appBar);
    sysmenu_updatewindowmenubars();
}

// The interface menus come from the interface description, which this
// system does not have yet: there is no help menu to give.
int32_t sysmenu_gethelp(t_sysmenu **menu) {
    if (menu) *menu = nullptr;
    return 65535;
}

int32_t sysmenu_cmdid_popup(t_sysmenu *menu, int16_t top, int16_t left, int16_t) {
    if (!menu) return 0;
    if (tracker) return tracker(menu, left, top);
    if (!juce::MessageManager::getInstanceWithoutCreating() ||
        !juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return 0;
#if JUCE_MODAL_LOOPS_PERMITTED
    auto options = juce::PopupMenu::Options().withTargetScreenArea({int(left), int(top), 1, 1});
    return popupResult(toolkitMenu(menu).showMenu(options));
#else
    return 0;
#endif
}
