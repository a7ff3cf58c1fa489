// The popup holder's component: a floating desktop window holding another
// patcher view's canvas (the held view), placed next to an item of an
// owner view's toolbar, optionally with an arrow at the item, a rounded
// border, a grow animation, a click screen over the held view, and
// following the owner's window as it moves. The object interface is the
// nobox class "jpopupholder" (uikit/popup_holder.cpp). Main thread only.
//
// Coordinates: the bounds and the arrow tip are screen coordinates while
// the popup is on the desktop; the insets are the border's and, with an
// arrow, the arrow's room on its side.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::uikit {

class JPopupHolderComponent;

// Follows the owner's window: its moves move the popup by the change of
// the edges the flags name, its raising raises the popup and its
// visibility is the popup's.
class WindowFollower : public juce::ComponentListener {
public:
    enum Edge { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

    WindowFollower(JPopupHolderComponent &popup, juce::Component &window, int edges);
    ~WindowFollower() override;

    juce::Component *window() const { return window_; }
    void setEdges(int edges) { edges_ = edges; }

    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void componentBroughtToFront(juce::Component &c) override;
    void componentVisibilityChanged(juce::Component &c) override;
    void componentBeingDeleted(juce::Component &c) override;

private:
    JPopupHolderComponent &popup_;
    juce::Component *window_; // null once it went
    int edges_;
    juce::Rectangle<int> last_;
};

class JPopupHolderComponent : public juce::Component {
public:
    enum ArrowSide { kArrowTop = 0, kArrowLeft = 1, kArrowBottom = 2, kArrowRight = 3 };
    enum GrowEdge { kGrowLeft = 0, kGrowTop = 1, kGrowRight = 2, kGrowBottom = 3 };
    static constexpr int kArrowSize = 16;

    explicit JPopupHolderComponent(t_object *heldview);
    ~JPopupHolderComponent() override;

    void setContentComponent(juce::Component *content);
    // Lets go of the held view's canvas without deleting it.
    void releaseContent();
    juce::BorderSize<int> getBorderInsets() const;
    juce::Path createOutlinePath() const;
    juce::Colour getBackgroundColour() const;
    void setFollowedWindow(juce::Component *c);
    void positionAtToolbarItem();
    void positionForShow();
    void show(bool autodismiss);
    void hide();
    void animateIn();
    void animateOut();
    // The popup's bounds become the content rectangle grown by the insets.
    void setRect(juce::Rectangle<int> content);
    void setBorderThickness(float t);
    void setClickScreenBlocksMouse(bool blocks);
    void setFollowEdges(int edges);
    // The content's bounds within the popup.
    juce::Rectangle<int> contentBounds() const;
    juce::Component *content() const { return content_.getComponent(); }
    WindowFollower *follower() const { return follower_.get(); }
    juce::Component *clickScreen() const { return clickscreenpanel_.get(); }
    bool isHiding() const { return hiding_; }

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void inputAttemptWhenModal() override;

    // The settings the object's attributes read and write.
    t_object *heldview;
    t_object *ownerview = nullptr;
    t_symbol *toolbarcmd;
    char drawarrow = 0;
    juce::Point<int> arrowtip; // screen coordinates
    int arrowside = kArrowTop;
    int32_t arrowsize = kArrowSize;
    char followownerview = 0, ignorekeypresses = 0, positioninsidetoolbar = 0;
    char autodismissing = 0;
    char candragbackground = 0, clickscreenshouldblockmouse = 0;
    juce::Colour bordercolor{juce::uint8(0x55), juce::uint8(0x55), juce::uint8(0x55), juce::uint8(0xff)};
    float borderthickness = 3.0f, bordercornersize = 10.0f, toolbaroffset = 0.0f;
    int32_t animationtime = 0;
    int32_t animationgrowpos = kGrowLeft;
    int32_t followedges = WindowFollower::kLeft | WindowFollower::kTop;

private:
    // The owner's toolbar item on the screen and the position code of its
    // toolbar; an empty rectangle and 0 when there is none.
    juce::Rectangle<int> toolbarItem(int &bar) const;
    juce::Rectangle<int> edgeStrip() const;

    std::unique_ptr<WindowFollower> follower_;
    juce::Component::SafePointer<juce::Component> content_; // the held view's canvas, not owned
    juce::Component::SafePointer<juce::Component> contentwatch_;
    std::unique_ptr<juce::Component> clickscreenpanel_;
    bool hiding_ = false;
    juce::Point<int> dragstart_;
};

} // namespace tessel::uikit
