// The content of a patcher window: the view's canvas with, around it, the
// places of the four toolbars (bottom, top, left, right; they hold nothing
// yet and take no room), three bars stacked under the top toolbar (a spare
// one, the find bar and the message bar) and the drawer on the right with
// its divider. The frame lays them out and shows and hides the bars and the
// drawer. The view makes it with its window and deletes it with it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "patcherview/drawer_component.h"
#include "patcherview/frame_bar_container.h"
#include "tessel/kernel/types.h"

#include "uikit/message_bar_component.h"

namespace tessel::uikit {
class FindComponent;
}

namespace tessel::patcherview {

class PatcherComponent;

class PatcherFrameComponent : public juce::Component,
                              private juce::ComponentListener,
                              private uikit::MessageBarComponentListener,
                              private DividerComponentListener {
public:
    enum ToolbarPosition { kBottom = 0, kTop = 1, kLeft = 2, kRight = 3 };
    // Below this width a drawer let go of at its divider closes.
    static constexpr int kDrawerClosingWidth = 50;
    static constexpr int kFindBarSlideMs = 150;
    static constexpr int kMessageBarSlideMs = 250;

    explicit PatcherFrameComponent(t_object *view);
    ~PatcherFrameComponent() override;

    t_object *view() const { return view_; }
    PatcherComponent *canvas() const { return canvas_.getComponent(); }

    // 0 toolbars hidden, 1 shown, 2 shown on approach (only for the
    // "patchereditor" and "loomeditor9" toolbars, else 1).
    void setToolbarMode(int mode, bool animate);
    int toolbarMode() const { return toolbarMode_; }

    uikit::FindComponent &findComponent() { return *find_; }
    void showFindBar(bool show, bool selectAllEnabled);
    bool isFindBarShown() const;
    FrameBarContainer &bar(int index) { return *bars_[size_t(index)]; } // 0 spare, 1 find, 2 message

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
    // (and an open drawer) takes.
    juce::Rectangle<int> getBoundsWithToolbars(juce::Rectangle<int> main) const;
    juce::Rectangle<int> getContentBounds() const;
    juce::Rectangle<int> getAvailableScreenArea() const;

    void relayout();
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void messageBarObjectLinkClicked() override;
    void messageBarDismissed() override;
    void messageBarButtonClicked(const juce::String &address) override;
    void dividerDragStarted() override {}
    void dividerMoved(juce::Rectangle<int> atPress) override;
    // Widens the window for an opening drawer, or lets the drawer cover
    // the canvas where the screen has no room; narrows it again on closing.
    void showOrHideDrawerSide();
    int toolbarThickness(int position) const;
    void layoutClickScreen();

    t_object *view_;
    juce::Component::SafePointer<PatcherComponent> canvas_;
    juce::Component focusContainer_;
    std::array<juce::Component, 4> toolbars_;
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
};

} // namespace tessel::patcherview
