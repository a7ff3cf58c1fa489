// The content of a patcher window: the view's canvas (or, while the patcher
// shows tabs, the tabbed container in its place) with, around it, the four
// toolbars (bottom, top, left, right), three bars stacked under the top
// toolbar (a spare one, the find bar and the message bar) and the drawer on
// the right with its divider. The frame lays them out and shows and hides
// the toolbars, the bars and the drawer. The view makes it with its window
// and deletes it with it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "patcherview/drawer_component.h"
#include "patcherview/frame_focus_container.h"
#include "patcherview/frame_bar_container.h"
#include "patcherview/patcher_toolbar.h"
#include "tessel/kernel/types.h"

#include "uikit/message_bar_component.h"

namespace tessel::uikit {
class FindComponent;
}

namespace tessel::patcherview {

class PatcherComponent;
class PatcherTabbedComponent;
class PatcherToolbarItemComponent;

class PatcherFrameComponent : public juce::Component,
                              private juce::ComponentListener,
                              private juce::ChangeListener,
                              private uikit::MessageBarComponentListener,
                              private DividerComponentListener {
public:
    enum ToolbarPosition { kBottom = 0, kTop = 1, kLeft = 2, kRight = 3 };
    // Below this width a drawer let go of at its divider closes.
    static constexpr int kDrawerClosingWidth = 50;
    static constexpr int kFindBarSlideMs = 150;
    static constexpr int kMessageBarSlideMs = 250;
    // A toolbar or the drawer coming or going moves the window this long.
    static constexpr int kSideAnimationMs = 200;

    explicit PatcherFrameComponent(t_object *view);
    ~PatcherFrameComponent() override;

    t_object *view() const { return view_; }
    PatcherComponent *canvas() const { return canvas_.getComponent(); }
    // The view of the current tab, else the frame's view.
    t_object *currentView() const;
    // The current tab's canvas, else the frame's.
    PatcherComponent *getCurrentCanvas() const;
    // The tabbed container while the patcher shows tabs, else null; the
    // main component is that container, else the canvas.
    PatcherTabbedComponent *tabbedComponent() const;
    bool hasTabs() const { return tabbedComponent() != nullptr; }
    juce::Component *mainComponent() const;
    // Where the tabs of the tabbed container end (frame coordinates), 0
    // without tabs: a top toolbar shown over the main component lies below
    // them, so the tabs can still be clicked.
    int tabBarBottom() const;
    // Adds or removes the tabbed container as the patcher's tab list says,
    // and rebuilds its tabs.
    void updateTabs();

    PatcherToolbarComponent *toolbar(int position) const;
    // The item of the entry on the first toolbar (bottom, top, left,
    // right) that has one, or null.
    PatcherToolbarItemComponent *findToolbarItem(t_symbol *entryName) const;
    void refreshToolbars();
    void rebuildToolbars();
    // Where the toolbars lie, shown or hidden, in the focus container.
    juce::Rectangle<int> toolbarArea() const;
    // A toolbar's pin changes its state: the main component keeps its size
    // and the window grows or shrinks around it, as far as the screen lets.
    void beginLayoutChange(PatcherToolbarComponent *changing);
    void toolbarPinChanged(PatcherToolbarComponent *changed);
    // The counted thickness of a toolbar in the layout.
    int toolbarThickness(int position) const;
    bool isLayingOut() const { return layingOut_; }
    PatcherFrameComponentFocusContainer &focusContainer() { return focusContainer_; }

    // 0 toolbars hidden, 1 shown, 2 shown on approach (only for the
    // "patchereditor" and "loomeditor9" toolbars, else 1).
    void setToolbarMode(int mode, bool animate);
    int toolbarMode() const { return toolbarMode_; }

    // Made when first asked for: most windows never search.
    uikit::FindComponent &findComponent();
    void showFindBar(bool show, bool selectAllEnabled);
    bool isFindBarShown() const;
    FrameBarContainer &bar(int index) const { return *bars_[size_t(index)]; } // 0 spare, 1 find, 2 message

    // Shows the patcher's first pending message, or hides the bar.
    void updateMessageBar();
    uikit::MessageBarComponent &messageBar() { return *messageBar_; }

    // The drawer: made when first opened, then kept.
    void openDrawer(juce::Component *content);
    void closeDrawer();
    bool isDrawerOpen() const { return drawerOpen_; }
    DrawerComponent *drawer() const { return drawer_.get(); }
    DividerComponent *divider() const { return divider_.get(); }
    bool drawerCoversContent() const { return windowCarriesDrawer_; }
    // A toolbar or the drawer is still coming or going.
    bool animatingSide() const { return animating_ || animatedElement_ || animateAllSides_; }

    // A screen over the frame that catches every click for the owner
    // ("clickinscreen"); the flags leave the toolbar of that side free. The
    // bars under the top toolbar always stay free. One at a time.
    void addClickScreen(t_object *owner, bool top, bool left, bool bottom, bool right);
    void removeClickScreen();
    juce::Component *clickScreen() const { return clickScreen_.get(); }

    // The room of the shown bars under the top toolbar.
    int getTopInset() const;
    int getAllBarsHeight() const;
    // The rectangle the main component with the counted toolbars and bars
    // (and an open drawer, at its present width unless one is given) takes.
    juce::Rectangle<int> getBoundsWithToolbars(juce::Rectangle<int> main, int drawerWidth = -1) const;
    juce::Rectangle<int> getContentBounds() const;
    juce::Rectangle<int> getAvailableScreenArea() const;

    void relayout();
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    // Bars and toolbars slide each on its own: once none moves any more, the
    // frame lays them out again so that each lies against its neighbour.
    void changeListenerCallback(juce::ChangeBroadcaster *) override;
    bool sliding() const;
    void messageBarClicked(uikit::MessageBarComponent &bar) override;
    void messageBarClosed(uikit::MessageBarComponent &bar) override;
    void messageBarLinkClicked(uikit::MessageBarComponent &bar, juce::Button &button) override;
    void dividerDragStarted() override;
    void dividerMoved(juce::Rectangle<int> atPress) override;
    // Widens the window for an opening drawer, or lets the drawer cover
    // the canvas where the screen has no room; narrows it again on closing.
    void showOrHideDrawerSide();
    // The window (or, for a drawer over the canvas, the main component)
    // slides to where the side's change leaves it; once nothing slides any
    // more the layout settles.
    void animateSide(juce::Component *element, bool allSides);
    void finishSideAnimation();
    bool windowOrMainAnimating() const;
    // A drawer laid over the canvas scrolls the selection out from under
    // it; closed again, the canvas goes back where it was unless the user
    // scrolled meanwhile.
    void revealSelectionBesideDrawer();
    void restoreViewAfterDrawer();
    void keepViewAfterDrawer();
    bool stillRevealed();
    void layoutClickScreen();
    // The layout; with `ctrlResize` the user is resizing the window with
    // Ctrl held, and an open drawer takes the change instead of the canvas.
    void layOut(bool ctrlResize);
    // Makes the window (or, without one, the frame) the size that holds the
    // main component at its present size with what now counts around it.
    void fitWindowAroundMain();
    // The window whose content this frame is; a frame shown in a drawer or
    // in a device's cut-out sizes nothing outside itself.
    juce::ResizableWindow *ownWindow() const;

    t_object *view_;
    juce::Component::SafePointer<PatcherComponent> canvas_;
    PatcherFrameComponentFocusContainer focusContainer_;
    std::array<std::unique_ptr<PatcherToolbarComponent>, 4> toolbars_;
    std::unique_ptr<PatcherTabbedComponent> tabbed_;
    std::unique_ptr<juce::KeyListener> accelerators_;
    juce::Rectangle<int> savedMainBounds_;
    juce::Point<int> savedViewPosition_, revealedViewPosition_;
    // Where the canvas was scrolled when a covering drawer began to close:
    // the canvas grows through the slide and would lose the place.
    juce::Point<int> viewAtClose_;
    bool viewRevealed_ = false;
    std::unique_ptr<uikit::FindComponent> find_;
    std::unique_ptr<uikit::MessageBarComponent> messageBar_;
    std::array<std::unique_ptr<FrameBarContainer>, 3> bars_;
    std::unique_ptr<DrawerComponent> drawer_;
    std::unique_ptr<DividerComponent> divider_;
    std::unique_ptr<juce::Component> clickScreen_;
    std::array<bool, 4> clickScreenExcludes_{}; // top, left, bottom, right
    int toolbarMode_ = 1;
    bool drawerOpen_ = false, drawerClosing_ = false, windowCarriesDrawer_ = false, fullScreen_ = false;
    bool layingOut_ = false;
    bool sizingWindow_ = false; // the frame itself resizes its window
    bool animating_ = false;    // the window slides around the main component
    bool animateAllSides_ = false;
    juce::Component *animatedElement_ = nullptr; // the toolbar or drawer coming or going
    bool giveViewBack_ = false; // a closing drawer that lay over the canvas scrolls it back
};

} // namespace tessel::patcherview
