// The toolkit window of every window object: a document window with the
// cascade placement of new windows, the window kinds (floating, without
// title bar, HUD) chosen by style bits and applied by rebuilding the native
// window, a copy of the application menu bar that folds into a ">>" menu
// when it would need a second line, a title with a dirty marker, the view's
// background colour, full-screen mode, size limits that apply to the canvas
// inside, and activation notices to the application object.
// The window belongs to its window object, which deletes it. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class WindowMenuBarModel;

// Size limits that apply to the watched canvas, not to the window with its
// frame and bars: a dragged edge moves only as far as the canvas may grow
// or shrink.
class ChildComponentBoundsConstrainer : public juce::ComponentBoundsConstrainer {
public:
    void watch(juce::Component *c) { watched_ = c; }
    juce::Component *watched() const { return watched_.getComponent(); }
    void checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previous,
                     const juce::Rectangle<int> &limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;

private:
    juce::Component::SafePointer<juce::Component> watched_;
};

// The window is the drag-and-drop container of what it shows: a drag begun
// in it (boxes dragged out, a toolbar item, a colour) can be dropped in any
// window of the program.
class TesselTopLevelWindow : public juce::DocumentWindow,
                             public juce::DragAndDropContainer,
                             private juce::AsyncUpdater {
public:
    // The window's own style bits, beside the toolkit's document-window flags.
    static constexpr int kFloatingStyle = 0x800;
    static constexpr int kNoTitleStyle = 0x1000;
    static constexpr int kHudStyle = 0x2000;
    static constexpr int kNoCascadeSlot = 127;
    static constexpr int kCascadeSlots = 6;
    static constexpr int kCascadeStep = 25;
    // The longest side a window may have: the toolkit paints a window into
    // one picture of its size, and one past this would run out of the
    // picture's range or memory on the first paint.
    static constexpr int kLargestSide = 8192;

    // For the window object and its view (the window object's assoc). The
    // window places itself at the cascade position holding the fewest
    // windows, not yet visible.
    TesselTopLevelWindow(t_object *windowObject, t_object *view);
    ~TesselTopLevelWindow() override;

    t_object *windowObject() const { return windowObject_; }
    t_object *view() const { return view_; }

    // The window object's "vis" and "invis".
    void show();
    void hide();

    void attachMenuBar();
    void detachMenuBar();
    bool menuBarAttached() const { return menuBarAttached_; }

    void updateTitle();
    void updateDirtyMarker();
    bool dirtyMarker() const { return dirtyMarker_; }

    void setFullScreenMode(bool on);
    bool fullScreenMode() const { return fullscreen_; }
    void moveIfOffDisplay();

    // Kind changes rebuild the native window; while deferred, any number of
    // requests make one rebuild when the deferral ends.
    void rebuild();
    void deferRebuilds();
    void resumeRebuilds();
    int rebuildCount() const { return rebuilds_; }

    bool floating = false, notitle = false, hud = false;
    bool haszoom = true, hasclose = true, hasminimize = true;

    ChildComponentBoundsConstrainer &limits() { return constrainer_; }
    bool limitsInstalled() { return getConstrainer() == &constrainer_; }

    int cascadeSlot() const { return cascadeSlot_; }
    void releaseCascadeSlot();
    // How many windows hold each cascade position.
    static int windowsAtCascadeSlot(int slot);

    // The desktop order the runtime keeps (there is no native one to ask):
    // front-most first.
    static std::vector<TesselTopLevelWindow *> stackingOrder();
    // Puts this window directly behind the other one.
    void placeBehind(TesselTopLevelWindow &other);
    // The window's bounds, at the content's place, that leave its content
    // (the frame, below the menu bar) the content's size.
    juce::Rectangle<int> boundsHoldingContent(juce::Rectangle<int> content);
    // The window of a window object, or null.
    static TesselTopLevelWindow *ofWindowObject(t_object *windowObject);

    // The background as the view's "bgcolor" gives it.
    juce::Colour backgroundColour();

    void setName(const juce::String &name) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void moved() override;
    void broughtToFront() override;
    void activeWindowStatusChanged() override;
    int getDesktopWindowStyleFlags() const override;
    void addToDesktop(int windowStyleFlags, void *nativeWindowToAttachTo = nullptr) override;
    void closeButtonPressed() override;

private:
    void handleAsyncUpdate() override;
    void updateBackground();
    void takeCascadeSlot();
    void raiseInStacking();
    void bounceBounds(int widthExtra, int heightExtra);

    t_object *windowObject_;
    t_object *view_;
    ChildComponentBoundsConstrainer constrainer_;
    int cascadeSlot_ = kNoCascadeSlot;
    bool dirtyMarker_ = false;
    bool fullscreen_ = false;
    bool menuBarAttached_ = false;
    int menuFittedWidth_ = -1; // the width the menu bar was last fitted to
    bool sizeHeldSaid_ = false; // the console was told of a size held to kLargestSide
    bool rebuildWanted_ = false;
    bool rebuildsDeferred_ = false;
    int rebuilds_ = 0;
    std::unique_ptr<WindowMenuBarModel> menuModel_;
    juce::Rectangle<int> boundsBeforeFullScreen_;
};

// Whether the component is a patcher window that floats, or the
// application's active non-floating window.
bool toplevelwindow_isfloating(juce::Component *c);
bool toplevelwindow_isactivenonfloating(juce::Component *c);

} // namespace tessel::patcherview
