// The toolbars of a patcher window: one per edge of the frame (bottom, top,
// left, right), each filled from a toolbar definition of the interface
// file that the view's "toolbarid" names (a toolbar group gives one
// toolbar per edge). A toolbar is pinned (it takes room in the frame) or
// unpinned (it slides in over the canvas when the mouse comes near its
// edge and away again); a small pin at its inner edge toggles that. A right
// click offers to remove the clicked item or add hidden ones. The frame
// makes the four toolbars and deletes them. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "patcherview/toolbar_caption.h"
#include "tessel/app/toolbar.h"
#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class PatcherFrameComponent;
class PatcherToolbarComponent;
class PatcherToolbarItemComponent;

// Whether the component's top-level window is active for toolbars: the
// toolkit says so, or the application names it its active (non-floating)
// window. False without a window.
bool patchertoolbar_windowisactive(juce::Component *c);
// A toolbar icon by file name, looked up like any file on the search path
// and read as a drawable; null when any step fails.
std::unique_ptr<juce::Drawable> patchertoolbar_loadicon(t_symbol *name);
// A named interface colour, or the fallback when the interface file does
// not define it.
juce::Colour toolbarColour(const char *name, juce::Colour fallback);

// The margin item at both ends of a vertical toolbar and around a tabbed
// frame's items: as long as the toolbar is thick.
class PatcherToolbarMarginComponent : public juce::ToolbarItemComponent {
public:
    static constexpr int kItemId = 1074;
    explicit PatcherToolbarMarginComponent(PatcherToolbarComponent &toolbar);
    bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &, int, int, bool, bool) override {}
    void contentAreaChanged(const juce::Rectangle<int> &) override {}
};

// Makes a toolbar's items from its definition: item k (from 1) has id k;
// "-", " ", "--" and ":" are the separator (-1), the fixed gap (-2), the
// flexible gap (-3) and the id -4.
class PatcherToolbarItemFactory : public juce::ToolbarItemFactory {
public:
    static constexpr int kSeparator = -1, kSpacer = -2, kFlexibleSpacer = -3, kColon = -4;

    // A group of the name gives the toolbar of the position; any other name
    // serves as the bottom toolbar's own.
    PatcherToolbarItemFactory(PatcherToolbarComponent &toolbar, t_symbol *name, int position);

    void getAllToolbarItemIds(juce::Array<int> &ids) override;
    void getDefaultItemSet(juce::Array<int> &ids) override;
    juce::ToolbarItemComponent *createItem(int itemId) override;

    int numEntries() const { return int(entries_.size()); }
    t_toolbaritem *entry(int itemId) const;
    // The special id of an entry name, or 0 for an ordinary entry.
    static int specialId(t_symbol *name);
    // Sets every item's enabled and toggle state from its command for the
    // frame's current view, then lets it refresh its look.
    void refreshItems();

private:
    bool vertical() const;
    bool withMargins() const;

    PatcherToolbarComponent &toolbar_;
    int position_;
    std::vector<t_toolbaritem *> entries_;
};

// The little triangle at the toolbar's inner edge that pins and unpins it.
class PatcherToolbarPinComponent : public juce::Component, public ToolbarCaptionContainer {
public:
    explicit PatcherToolbarPinComponent(PatcherToolbarComponent &toolbar);
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

private:
    PatcherToolbarComponent &toolbar_;
};

class PatcherToolbarComponent : public juce::Toolbar, private juce::Timer {
public:
    enum Position { kBottom = 0, kTop = 1, kLeft = 2, kRight = 3 };
    static constexpr int kThickness = 34;
    static constexpr int kSlideMs = 250;
    static constexpr int kRefreshMs = 333;
    static constexpr int kPinLength = 14, kPinDepth = 7;

    PatcherToolbarComponent(PatcherFrameComponent &frame, int position);
    ~PatcherToolbarComponent() override;

    PatcherFrameComponent &frame() const { return frame_; }
    int position() const { return position_; }
    bool vertical() const { return position_ >= kLeft; }
    int thickness() const { return kThickness; }
    t_symbol *toolbarId() const { return toolbarId_; }
    PatcherToolbarItemFactory *factory() const { return factory_.get(); }
    bool hasItems() const;

    // The view whose commands the items run: the current tab's, else the
    // frame's.
    t_object *currentView() const;

    // Remakes the items from the view's "toolbarid".
    void rebuild();
    PatcherToolbarItemComponent *findItem(t_symbol *entryName) const;
    std::vector<PatcherToolbarItemComponent *> items() const;
    // The items' enabled and toggle states from their commands.
    void refreshItems();

    // Pinned: takes room in the frame (as the frame's mode decides).
    bool isPinned() const { return pinned_; }
    bool isShown() const { return shown_; }
    // Counts as pinned under the frame's toolbar mode.
    bool countsAsPinned() const;
    bool pinActive() const;
    // Sets pinned and shown (the frame lays out again).
    void setPinned(bool pinned);

    // While the hold count is above 0 the toolbar is not hidden.
    void hold() { ++holdCount_; }
    void release() { if (holdCount_ > 0) --holdCount_; }
    int holdCount() const { return holdCount_; }

    // Slides in or out over the duration (0 or less: at once).
    void showAnimated(int durationMs);
    void hideAnimated(int durationMs);
    bool isSliding() const;
    // The hiding rule: mode 0, or mode 2 while not pinned, and no hold.
    bool shouldHide() const;
    // Bounds in the frame's focus container, shown or hidden.
    juce::Rectangle<int> boundsFor(bool shown) const;

    // The window's activity changed (paint notices it), or the frame asks:
    // while active and no edit is open the items are refreshed every 333 ms.
    void updateState();
    bool refreshTimerRunning() const { return isTimerRunning(); }

    bool pinHighlight = false;
    juce::uint32 lastItemExitTime = 0;
    PatcherToolbarPinComponent *pin() const { return pin_.get(); }
    void placePin();

    void mouseDown(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;
    void resized() override;
    void moved() override;

    // The customise menu's entries for a right click on the item (or on no
    // item): whether the item may be removed, and the entries that may be
    // added (allowed but not shown).
    struct CustomiseChoices {
        t_toolbaritem *removable = nullptr;
        std::vector<t_toolbaritem *> addable;
    };
    CustomiseChoices customiseChoices(PatcherToolbarItemComponent *clicked) const;
    // Runs a choice of the customise menu: 5000 removes, 1..n adds.
    void applyCustomiseChoice(const CustomiseChoices &choices, int choice);
    static constexpr int kRemoveChoice = 5000;
    void showCustomiseMenu(PatcherToolbarItemComponent *clicked, juce::Point<int> mouse);

private:
    class EditorMouseListener;
    class PatcherComponentMouseListener;
    friend class PatcherComponentMouseListener;

    void timerCallback() override;
    bool pinnedFromPatcher() const;
    bool transactionOpen() const;

    PatcherFrameComponent &frame_;
    int position_;
    t_symbol *toolbarId_ = nullptr;
    std::unique_ptr<PatcherToolbarItemFactory> factory_;
    bool pinned_ = true, shown_ = true;
    int holdCount_ = 0;
    bool lastWindowActive_ = false;
    bool rebuilding_ = false;
    std::unique_ptr<PatcherToolbarPinComponent> pin_;
    std::unique_ptr<EditorMouseListener> editorListener_;
    std::unique_ptr<PatcherComponentMouseListener> approachListener_;
};

} // namespace tessel::patcherview
