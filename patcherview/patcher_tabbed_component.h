// Tabbed patchers: while a patcher's tab list is not empty its window frame
// shows this container in place of the canvas, one tab per entry of the
// list, each tab showing the canvas of a view of that entry's patcher (the
// frame's own view for the root patcher's tab, a view made for the tab
// otherwise). The container activates the current tab's view, gives the
// focus back to what last had it inside a tab, and forwards a context click
// on the "?" tab to the view. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class PatcherComponent;
class PatcherTabbedComponent;

// One tab: the tab-list entry it stands for, the view shown (owned unless
// it is the frame's own view) and its canvas.
struct PatcherTabRecord {
    PatcherTabRecord(t_object *ownerView, t_object *entry);
    ~PatcherTabRecord();
    PatcherTabRecord(const PatcherTabRecord &) = delete;
    PatcherTabRecord &operator=(const PatcherTabRecord &) = delete;

    t_object *ownerView;
    t_object *entry;
    t_object *tabView = nullptr;
    juce::Component::SafePointer<juce::Component> tabCanvas;
    juce::Component::SafePointer<juce::Component> lastFocused;
    bool stale = false;
};

// A tab button; the tab named "?" is a menu tab, acting on the press.
class PatcherTabBarButton : public juce::TabBarButton {
public:
    PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar);
    bool isMenuTab() const { return menuTab_; }
    void clicked(const juce::ModifierKeys &mods) override;

private:
    bool menuTab_;
};

// A right click on the tab bar offers "Show Root Patcher on Tab".
class TabbedButtonBarMouseListener : public juce::MouseListener {
public:
    TabbedButtonBarMouseListener(PatcherTabbedComponent &tabbed, juce::TabbedButtonBar &bar);
    ~TabbedButtonBarMouseListener() override;
    void mouseDown(const juce::MouseEvent &e) override;
    // What the menu's one item does when chosen.
    void toggleShowRootPatcher();

private:
    PatcherTabbedComponent &tabbed_;
    juce::Component::SafePointer<juce::TabbedButtonBar> bar_;
};

class PatcherTabbedComponent : public juce::TabbedComponent,
                               private juce::FocusChangeListener,
                               private juce::ComponentListener {
public:
    static constexpr int kTabBarDepth = 26;

    explicit PatcherTabbedComponent(t_object *view);
    ~PatcherTabbedComponent() override;

    t_object *view() const { return view_; }
    t_object *holder() const { return holder_; }

    // Builds the tabs from the patcher's tab list, keeping the records (and
    // so the views) of entries that stay, and the current tab's view.
    void rebuildTabs();
    // The view shown in the current tab, or null.
    t_object *getCurrentTabObject() const;
    int findTabOfView(t_object *view) const;
    void activateCurrentTab();
    const std::vector<std::unique_ptr<PatcherTabRecord>> &records() const { return records_; }
    bool inTabMenu() const { return inTabMenu_; }
    // The menu of the tabs whose buttons do not fit (never the "?" tab):
    // item tab index + 1, the current one ticked. Shown at the tab bar's
    // button for them, a choice selects its tab.
    juce::PopupMenu hiddenTabsMenu() const;
    void showHiddenTabsMenu();
    // The tab bar's button for the tabs that do not fit, while it shows.
    juce::Button *hiddenTabsButton() const;

    void paint(juce::Graphics &g) override;
    void currentTabChanged(int index, const juce::String &name) override;
    void popupMenuClickOnTab(int index, const juce::String &name) override;
    juce::TabBarButton *createTabButton(const juce::String &name, int index) override;

private:
    void globalFocusChanged(juce::Component *focused) override;
    // The toolkit makes the tab bar's button for hidden tabs whenever the
    // tabs stop fitting; once it has, the button opens this menu instead.
    void componentChildrenChanged(juce::Component &bar) override;
    void hookHiddenTabsButton();
    PatcherTabRecord *recordOfContent(juce::Component *content) const;

    t_object *holder_ = nullptr;
    t_object *view_;
    std::vector<std::unique_ptr<PatcherTabRecord>> records_;
    int nextTabIndex_ = 0;
    bool inTabMenu_ = false;
    bool rebuilding_ = false;
    std::unique_ptr<TabbedButtonBarMouseListener> tabBarMouseListener_;
};

} // namespace tessel::patcherview
