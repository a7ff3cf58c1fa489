// A patcher window's menu bar: the window's copy of the application menu
// bar shown through the toolkit's menu-bar model. Before a menu opens the
// application updates it for this window; a chosen item is processed for
// this window's object. A bar too wide for one line moves its rightmost
// menus into a ">>" menu at its end, and back as the window widens.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/kernel/types.h"
#include "tessel/runtime/sysmenu.h"

namespace tessel::patcherview {

class WindowMenuBarModel : public juce::MenuBarModel, private juce::MenuBarModel::Listener {
public:
    // The bar of the window (any stable key) and the window object items are
    // processed for.
    WindowMenuBarModel(void *window, t_object *windowObject);
    ~WindowMenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String &name) override;
    void menuItemSelected(int itemId, int topLevelIndex) override;

    // The window's bar (its items; the ">>" menu when there is one).
    t_sysmenu *bar() const;
    t_sysmenu *overflow() const { return overflow_.get(); }

    // Keeps the bar on one line of the given width, where each menu's title
    // is as wide as the look-and-feel draws it.
    void fit(int width, juce::MenuBarComponent *component);

private:
    void menuBarItemsChanged(juce::MenuBarModel *) override { menuItemsChanged(); }
    void menuCommandInvoked(juce::MenuBarModel *, const juce::ApplicationCommandTarget::InvocationInfo &) override {}
    bool needsTwoLines(int width, juce::MenuBarComponent *component);
    bool moveOut();
    bool moveBack();
    int overflowIndex() const;

    void *window_;
    t_object *windowObject_;
    juce::MenuBarModel *source_;
    std::unique_ptr<t_sysmenu, void (*)(t_sysmenu *)> overflow_;
};

} // namespace tessel::patcherview

// The fitting the application's menu-bar refresh asks for after refilling
// every window's bar: for the window of the native handle (the window's
// key), at the given client size.
void jwind_fitmenubar(void *nativewindow, int width, int height);
