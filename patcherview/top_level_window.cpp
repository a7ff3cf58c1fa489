// The patcher window: placement, kinds and rebuilding, title and dirty
// marker, background, full screen, size limits, activation, and the desktop
// order the runtime keeps for its windows (the toolkit has no z-order to
// ask on this system).
#include "kernel/toolkit_text.h"
#include "patcherview/top_level_window.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/toolkit.h"
#include "patcherview/jwind.h"
#include "patcherview/window_list.h"
#include "patcherview/window_menu_bar.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"
#include "tessel/runtime/post.h"
#include "uikit/event_context_scope.h"

namespace tessel::patcherview {

namespace {

// One count per cascade position, shared by all windows. takeCascadeSlot adds to it and
// releaseCascadeSlot takes away, so each window must remember in cascadeSlot_ which position it
// holds.
std::array<uint8_t, TesselTopLevelWindow::kCascadeSlots> cascadeCounts{};

// Front-most first.
std::vector<TesselTopLevelWindow *> &stacking() {
    static auto *s = new std::vector<TesselTopLevelWindow *>; // windows may go after static teardown
    return *s;
}

// The application object is whatever is bound to the symbol "tessel". It can be null, so callers
// test it before use.
t_object *application() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

t_object *activeWindowOfApplication() {
    t_object *app = application();
    return app ? static_cast<t_object *>(object_attr_getobj(app, gensym("activewindow"))) : nullptr;
}

void setApplicationWindow(const char *attribute, t_object *w) {
    if (t_object *app = application()) object_attr_setobj(app, gensym(attribute), w);
}

juce::Rectangle<int> mainWorkArea() {
    const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return d ? d->userArea : juce::Rectangle<int>(0, 0, 1280, 1024);
}

// Empty when the window has no native peer or the peer cannot tell its frame size, so callers may
// add the borders without a check.
juce::BorderSize<int> frameOf(const juce::Component &c) {
    juce::ComponentPeer *peer = c.getPeer();
    if (!peer) return {};
    if (auto frame = peer->getFrameSizeIfPresent()) return *frame;
    return {};
}

} // namespace

// Turns a change of the window's edge into the same change of the canvas, clamps that, and turns
// it back, so frame and menu bar never count against the limits. Without a watched canvas, or with
// no edge being dragged, the rectangle passes unchanged.
void ChildComponentBoundsConstrainer::checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previous,
                                                  const juce::Rectangle<int> &, bool top, bool left, bool bottom,
                                                  bool right) {
    juce::Component *c = watched();
    if (!c) return;
    const int w = c->getWidth(), h = c->getHeight();
    if (left) {
        // The left edge moves against the width. With a canvas 400 wide and limits of 50 to 8192,
        // it may go at most 350 to the right and 7792 to the left. setLeft keeps the right edge
        // where it is.
        const int d = std::clamp(bounds.getX() - previous.getX(), w - getMaximumWidth(), w - getMinimumWidth());
        bounds.setLeft(previous.getX() + d);
    } else if (right) {
        // Canvas 400 and window 420 wide, dragged to 30: the canvas would be 400 + 30 - 420 = 10,
        // is held to 50, and the window becomes 420 + 50 - 400 = 70.
        const int grown = std::clamp(w + bounds.getWidth() - previous.getWidth(), getMinimumWidth(), getMaximumWidth());
        bounds.setWidth(previous.getWidth() + grown - w);
    }
    if (top) {
        const int d = std::clamp(bounds.getY() - previous.getY(), h - getMaximumHeight(), h - getMinimumHeight());
        bounds.setTop(previous.getY() + d);
    } else if (bottom) {
        const int grown =
            std::clamp(h + bounds.getHeight() - previous.getHeight(), getMinimumHeight(), getMaximumHeight());
        bounds.setHeight(previous.getHeight() + grown - h);
    }
}

// The base class is told not to put itself on the desktop: during its constructor a virtual call
// would not reach this class's addToDesktop and style flags. The call further down does.
TesselTopLevelWindow::TesselTopLevelWindow(t_object *windowObject, t_object *view)
    : juce::DocumentWindow({}, juce::Colours::white, juce::DocumentWindow::allButtons, false),
      windowObject_(windowObject), view_(view) {
    setWantsKeyboardFocus(false);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(false);
    setResizable(true, false);
    if (view_) {
        void *canvas = nullptr;
        // The view writes its canvas into the pointer. If it stays null the constrainer is given
        // its limits below but is not installed, and limitsInstalled() tells the two cases apart.
        object_method(view_, gensym("patchercomponent"), &canvas);
        if (canvas) {
            constrainer_.watch(static_cast<juce::Component *>(canvas));
            setConstrainer(&constrainer_);
        }
    }
    constrainer_.setSizeLimits(50, 50, kLargestSide, kLargestSide);
    setBounds(0, 0, 800, 600);
    listWindowObject(windowObject_);
    stacking().insert(stacking().begin(), this);
    // The native peer must exist before the next two steps: attachMenuBar returns at once without
    // one, and takeCascadeSlot reads the frame size from it.
    addToDesktop(getDesktopWindowStyleFlags());
    attachMenuBar();
    takeCascadeSlot();
    updateTitle();
    updateDirtyMarker();
    updateBackground();
}

TesselTopLevelWindow::~TesselTopLevelWindow() {
    setVisible(false);
    // The application is made to forget this window object only if it is the active one; another
    // window's activation stays untouched.
    if (activeWindowOfApplication() == windowObject_) setApplicationWindow("activewindow", nullptr);
    // The content was set as non-owned, so this detaches the view's component without deleting it.
    clearContentComponent();
    releaseCascadeSlot();
    detachMenuBar();
    // The desktop keeps a pointer to its full-screen component, so the window gives up that role
    // before it goes.
    if (juce::Desktop::getInstance().getKioskModeComponent() == this)
        juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
    removeFromDesktop();
    // paint may have queued a background update that must not arrive at a window being destroyed.
    cancelPendingUpdate();
    auto &s = stacking();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    unlistWindowObject(windowObject_);
}

TesselTopLevelWindow *TesselTopLevelWindow::ofWindowObject(t_object *windowObject) {
    for (TesselTopLevelWindow *w : stacking())
        if (w->windowObject_ == windowObject) return w;
    return nullptr;
}

// Returns a copy, so a caller can raise or reorder windows while going through it.
std::vector<TesselTopLevelWindow *> TesselTopLevelWindow::stackingOrder() { return stacking(); }

// Erasing before inserting keeps a single entry for each window, however often it is raised.
void TesselTopLevelWindow::raiseInStacking() {
    auto &s = stacking();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.insert(s.begin(), this);
}

// The native order changes only when both windows are on the desktop; the kept order changes in
// either case.
void TesselTopLevelWindow::placeBehind(TesselTopLevelWindow &other) {
    if (&other == this) return;
    if (isOnDesktop() && other.isOnDesktop()) toBehind(&other);
    auto &s = stacking();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Looked up after the erase, which shifts the entries. With A, B, C, placing A behind B first
    // leaves B, C and then gives B, A, C.
    auto at = std::find(s.begin(), s.end(), &other);
    s.insert(at == s.end() ? s.end() : at + 1, this);
}

// Any number outside the slots gives 0, kNoCascadeSlot included.
int TesselTopLevelWindow::windowsAtCascadeSlot(int slot) {
    return slot >= 0 && slot < kCascadeSlots ? cascadeCounts[size_t(slot)] : 0;
}

// Picks the position with the fewest windows, the lowest one on a tie. Counts of 1, 1, 0, 0, 0, 0
// choose slot 2, which lies 25 + 25 * 2 = 75 pixels in from the work area's corner, plus the
// frame.
void TesselTopLevelWindow::takeCascadeSlot() {
    int best = 0;
    for (int i = 1; i < kCascadeSlots; ++i)
        if (cascadeCounts[size_t(i)] < cascadeCounts[size_t(best)]) best = i;
    const juce::Rectangle<int> area = mainWorkArea();
    const juce::BorderSize<int> frame = frameOf(*this);
    // Placed first, while no slot is held: the move gives nothing up.
    setTopLeftPosition(area.getX() + frame.getLeft() + kCascadeStep + kCascadeStep * best,
                       area.getY() + frame.getTop() + kCascadeStep + kCascadeStep * best);
    ++cascadeCounts[size_t(best)];
    cascadeSlot_ = best;
}

// Can be called repeatedly: the first call resets cascadeSlot_, so later ones return early and no
// count is taken down twice.
void TesselTopLevelWindow::releaseCascadeSlot() {
    if (cascadeSlot_ == kNoCascadeSlot) return;
    if (cascadeCounts[size_t(cascadeSlot_)] > 0) --cascadeCounts[size_t(cascadeSlot_)];
    cascadeSlot_ = kNoCascadeSlot;
}

void TesselTopLevelWindow::show() {
    if (!view_) return;
    void *content = nullptr;
    object_method(view_, gensym("getcomponent"), &content);
    // Setting the content may change the window's size, so the rectangle is kept and put back.
    // hide() does the same when it takes the content out.
    const juce::Rectangle<int> before = getBounds();
    if (content) setContentNonOwned(static_cast<juce::Component *>(content), false);
    setBounds(before);
    setVisible(true);
    if (!jwind_getfocussuppression()) toFront(true);
    setBroughtToFrontOnMouseClick(true);
}

void TesselTopLevelWindow::hide() {
    setVisible(false);
    if (activeWindowOfApplication() == windowObject_) setApplicationWindow("activewindow", nullptr);
    const juce::Rectangle<int> before = getBounds();
    clearContentComponent();
    setBounds(before);
    // Only the constructor takes a slot, so a window shown again stays where it was and counts at
    // no cascade position.
    releaseCascadeSlot();
}

// Keeps the position and adds only to the size. With a border of 24 at the top and none elsewhere,
// content of 400 x 300 needs a window of 400 x 324.
juce::Rectangle<int> TesselTopLevelWindow::boundsHoldingContent(juce::Rectangle<int> content) {
    const juce::BorderSize<int> around = getContentComponentBorder();
    return content.withSize(content.getWidth() + around.getLeftAndRight(),
                            content.getHeight() + around.getTopAndBottom());
}

// Forces a new layout, since setting unchanged bounds would not call resized. 800 x 600 with an
// extra of 100, 0 goes to 900 x 600 and back. The top-left corner stays fixed throughout, so
// moved() does not run and the cascade slot is kept.
void TesselTopLevelWindow::bounceBounds(int widthExtra, int heightExtra) {
    const juce::Rectangle<int> before = getBounds();
    setBounds(before.withSizeKeepingCentre(before.getWidth() + widthExtra, before.getHeight() + heightExtra)
                  .withPosition(before.getPosition()));
    setBounds(before);
}

void TesselTopLevelWindow::attachMenuBar() {
    if (menuBarAttached_) detachMenuBar();
    // Floating windows get no menu bar, and a window without a native peer has to be attached
    // again once it has one.
    if (floating || !getPeer()) return;
    menuModel_ = std::make_unique<WindowMenuBarModel>(static_cast<juce::Component *>(this), windowObject_);
    setMenuBar(menuModel_.get());
    menuBarAttached_ = true;
    if (auto *bar = dynamic_cast<juce::MenuBarComponent *>(getMenuBarComponent())) {
        // Noted so that resized() fits the menus again only when the width differs from this one.
        menuFittedWidth_ = getWidth();
        menuModel_->fit(getWidth(), bar);
    }
    bounceBounds(100, 0);
}

void TesselTopLevelWindow::detachMenuBar() {
    if (!menuBarAttached_) return;
    // The menu bar component points to the model, so it must go before the model is deleted.
    setMenuBar(nullptr);
    menuModel_.reset();
    // menuBarAttached_ is still true while this runs resized(), which therefore tests the model
    // pointer as well.
    bounceBounds(100, 0);
    menuBarAttached_ = false;
}

void TesselTopLevelWindow::setName(const juce::String &name) {
    TitleChange retitling;
    juce::DocumentWindow::setName(name);
}

// Builds the name afresh from the view's title. The star follows dirtyMarker_, not the view's
// "dirty" attribute, which updateDirtyMarker reads.
void TesselTopLevelWindow::updateTitle() {
    t_symbol *title = view_ ? object_attr_getsym(view_, gensym("title")) : nullptr;
    juce::String name = tessel::kernel::toolkitText(title ? title->s_name : "");
    if (dirtyMarker_) name += "*";
    setName(name);
}

void TesselTopLevelWindow::updateDirtyMarker() {
    const bool dirty = view_ && object_attr_getlong(view_, gensym("dirty")) != 0;
    // Without this return a second call for a dirty view would add another star.
    if (dirty == dirtyMarker_) return;
    dirtyMarker_ = dirty;
    juce::String name = getName();
    if (dirty) {
        name += "*";
    } else {
        // Cuts at the last star only, so a title with a star of its own keeps it: "a*b*" becomes
        // "a*b".
        const int last = name.lastIndexOfChar('*');
        if (last >= 0) name = name.substring(0, last);
    }
    setName(name);
}

// The colour is read from the window object's "commandtarget". White stands in when there is no
// window object, no target, or the attribute cannot be read.
juce::Colour TesselTopLevelWindow::backgroundColour() {
    t_object *target = windowObject_ ? static_cast<t_object *>(object_attr_getobj(windowObject_, gensym("commandtarget")))
                                     : nullptr;
    t_jrgba c{1, 1, 1, 1};
    if (!target || object_attr_getcolor(target, gensym("bgcolor"), &c) != KERNEL_ERR_NONE) return juce::Colours::white;
    return tessel::graphics::toolkitColour(c);
}

void TesselTopLevelWindow::paint(juce::Graphics &g) {
    // A window with a title bar is filled opaque whatever alpha the colour has; only one without
    // title bar or in full screen shows transparency.
    juce::Colour c = backgroundColour();
    if (!notitle && !fullscreen_) {
        g.fillAll(c.withAlpha(1.0f));
        return;
    }
    g.fillAll(c);
    // A change of opacity can make the toolkit recreate the native window, which must not happen
    // in the middle of painting, so it is put off to handleAsyncUpdate.
    if (isOpaque() != c.isOpaque()) triggerAsyncUpdate();
}

void TesselTopLevelWindow::updateBackground() {
    juce::Colour c = backgroundColour();
    if (!notitle && !fullscreen_) c = c.withAlpha(1.0f);
    // Full screen is left and entered again around the colour change only if opacity changes,
    // because the native window may then be replaced.
    const bool leave = fullscreen_ && isOpaque() != c.isOpaque() &&
                       juce::Desktop::getInstance().getKioskModeComponent() == this;
    if (leave) juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
    setBackgroundColour(c);
    if (leave) juce::Desktop::getInstance().setKioskModeComponent(this, false);
}

void TesselTopLevelWindow::handleAsyncUpdate() { updateBackground(); }

void TesselTopLevelWindow::resized() {
    uikit::EventContextScope context(uikit::kWindowEvent, this);
    // Every road to a new size ends here, a file's rectangle too: a size
    // the toolkit cannot paint is held to the largest one, and said.
    if (getWidth() > kLargestSide || getHeight() > kLargestSide) {
        if (!sizeHeldSaid_)
            object_warn(windowObject_, "window size %d x %d is more than a window can show, held to at most %d x %d",
                        getWidth(), getHeight(), kLargestSide, kLargestSide);
        sizeHeldSaid_ = true; // once a window: the layout may ask again while it settles
        // setSize calls resized() again with the held size, and that inner call does the layout,
        // hence the return. A request for 10000 x 600 ends as 8192 x 600.
        setSize(std::min(getWidth(), kLargestSide), std::min(getHeight(), kLargestSide));
        return;
    }
    // A new width fits the menu bar again before the toolkit lays it out:
    // menus that no longer fit go into ">>", those that fit again come back.
    if (menuBarAttached_ && menuModel_ && getWidth() != menuFittedWidth_)
        if (auto *bar = dynamic_cast<juce::MenuBarComponent *>(getMenuBarComponent())) {
            menuFittedWidth_ = getWidth();
            menuModel_->fit(getWidth(), bar);
        }
    juce::DocumentWindow::resized();
    // The view's content fills the window below the menu bar; the toolkit
    // lays that out, the canvas follows in its own resized.
}

void TesselTopLevelWindow::moved() {
    uikit::EventContextScope context(uikit::kWindowEvent, this);
    juce::DocumentWindow::moved();
    // Any move takes the window out of the cascade and frees its position for the next new window.
    releaseCascadeSlot();
}

void TesselTopLevelWindow::broughtToFront() {
    uikit::EventContextScope context(uikit::kWindowEvent, this);
    juce::DocumentWindow::broughtToFront();
    raiseInStacking();
    // Coming to the front makes a window active: it asks for the focus (a
    // toFront of its own would come back here).
    if (!isActiveWindow()) {
        if (isOnDesktop() && isVisible())
            if (juce::ComponentPeer *peer = getPeer()) peer->grabFocus();
    } else if (activeWindowOfApplication() != windowObject_) {
        // The window was active already, so the toolkit sends no change of status. The call is
        // made by hand to bring the application's record up to date.
        activeWindowStatusChanged();
    }
}

// Passes the toolkit's notice on to the window object, the application and the command target. On
// losing activity the application's "activewindow" is left as it is: the next window to become
// active overwrites it.
void TesselTopLevelWindow::activeWindowStatusChanged() {
    uikit::EventContextScope context(uikit::kWindowEvent, this);
    juce::DocumentWindow::activeWindowStatusChanged();
    t_object *target = windowObject_ ? static_cast<t_object *>(object_attr_getobj(windowObject_, gensym("commandtarget")))
                                     : nullptr;
    if (isActiveWindow()) {
        raiseInStacking();
        object_attr_setchar(windowObject_, gensym("active"), 1);
        setApplicationWindow("activewindow", windowObject_);
        // The flag travels as a pointer-sized argument, -1 for becoming active and 0 (null) for
        // the opposite.
        if (target) object_method(target, gensym("activate"), reinterpret_cast<void *>(intptr_t(-1)));
        // A floating window leaves this attribute alone, so it still names the last ordinary
        // window that was active while a palette has the focus.
        if (!floating) setApplicationWindow("activenonfloatingwindow", windowObject_);
        if (floating) setAlwaysOnTop(true);
    } else {
        object_attr_setchar(windowObject_, gensym("active"), 0);
        if (target) object_method(target, gensym("activate"), nullptr);
    }
    repaint();
}

int TesselTopLevelWindow::getDesktopWindowStyleFlags() const {
    int flags = juce::DocumentWindow::getDesktopWindowStyleFlags();
    if (floating) flags |= kFloatingStyle;
    if (notitle) flags |= kNoTitleStyle;
    if (hud) flags |= kHudStyle;
    return flags;
}

void TesselTopLevelWindow::addToDesktop(int flags, void *native) {
    // The three own bits mean nothing to the toolkit: a window without
    // title bar loses the toolkit's title bar and buttons, a floating one
    // stays in front while the application is active.
    const bool withoutTitle = (flags & kNoTitleStyle) != 0;
    // Must come after the title bit has been read and before the toolkit sees the flags.
    flags &= ~(kFloatingStyle | kNoTitleStyle | kHudStyle);
    if (withoutTitle)
        flags &= ~(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasMinimiseButton |
                   juce::ComponentPeer::windowHasMaximiseButton | juce::ComponentPeer::windowHasCloseButton);
    // Without a display there is nothing to put a window on.
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) return;
    // Without a display this is not reached and the window has no peer; attachMenuBar and rebuild
    // then do nothing.
    juce::DocumentWindow::addToDesktop(flags, native);
    if (floating) setAlwaysOnTop(applicationActive());
}

void TesselTopLevelWindow::closeButtonPressed() {
    uikit::EventContextScope context(uikit::kWindowEvent, this);
    if (!hasclose || !windowObject_) return;
    // The close sequence may free the window object and this window with it.
    object_method(windowObject_, gensym("close"));
}

// A plain flag, not a counter: one resumeRebuilds ends the deferral however many times it was
// asked for.
void TesselTopLevelWindow::deferRebuilds() { rebuildsDeferred_ = true; }

void TesselTopLevelWindow::resumeRebuilds() {
    // Cleared first, or the rebuild below would only be deferred again. Three requests during a
    // deferral leave one rebuildWanted_ and so make one rebuild.
    rebuildsDeferred_ = false;
    if (rebuildWanted_) {
        rebuildWanted_ = false;
        rebuild();
    }
}

// Takes the window off the desktop and puts it back with its present kind. The view is told before
// and after with the same rectangle, and visibility, full screen and bounds are restored at the
// end. Off the desktop nothing is done or remembered, since addToDesktop reads the kind anyway.
void TesselTopLevelWindow::rebuild() {
    if (!isOnDesktop()) return;
    if (rebuildsDeferred_) {
        rebuildWanted_ = true;
        return;
    }
    ++rebuilds_;
    const juce::Rectangle<int> bounds = getBounds();
    const bool wasVisible = isVisible();
    t_rect r{double(bounds.getX()), double(bounds.getY()), double(bounds.getWidth()), double(bounds.getHeight())};
    if (view_) object_method(view_, gensym("recreate_invis"), &r);
    setVisible(false);
    detachMenuBar();
    auto &desktop = juce::Desktop::getInstance();
    const bool leftFullScreen = fullscreen_ && desktop.getKioskModeComponent() == this;
    if (leftFullScreen) desktop.setKioskModeComponent(nullptr, false);
    removeFromDesktop();
    // Done while there is no native window, so a change of opacity has nothing to recreate. Full
    // screen was left above, so updateBackground does not switch it either.
    updateBackground();
    if (notitle || fullscreen_) {
        setTitleBarButtonsRequired(0, false);
    } else {
        setTitleBarButtonsRequired((hasminimize ? minimiseButton : 0) | (haszoom ? maximiseButton : 0) |
                                       (hasclose ? closeButton : 0),
                                   false);
    }
    setUsingNativeTitleBar(!(notitle || fullscreen_));
    // Changing the title bar may put the window back on the desktop itself.
    if (!isOnDesktop()) addToDesktop(getDesktopWindowStyleFlags());
    if (!floating && !notitle && !fullscreen_ && windowObject_ &&
        object_attr_getlong(windowObject_, gensym("hasmenu")))
        attachMenuBar();
    if (leftFullScreen) desktop.setKioskModeComponent(this, false);
    if (wasVisible) {
        setVisible(true);
        if (!jwind_getfocussuppression()) toFront(true);
    }
    if (view_) object_method(view_, gensym("recreate_vis"), &r);
    // Setting the same bounds would do nothing, so they go one pixel off and back to make the new
    // native window take them. The position changes on the way, so moved() gives up the cascade
    // slot.
    setBounds(bounds.getX() + 1, bounds.getY() + 1, bounds.getWidth() + 1, bounds.getHeight() + 1);
    setBounds(bounds);
}

void TesselTopLevelWindow::setFullScreenMode(bool on) {
    if (on == fullscreen_) return;
    // Set before the rebuild, which reads it to decide about title bar, buttons and menu bar.
    fullscreen_ = on;
    auto &desktop = juce::Desktop::getInstance();
    // Going in, the title bar is removed before full screen starts; going out, it is put back
    // after full screen has ended. A window without title bar needs neither.
    if (on && !notitle) rebuild();
    if (on) {
        boundsBeforeFullScreen_ = getBounds();
        if (isOnDesktop()) desktop.setKioskModeComponent(this, false);
    } else {
        if (desktop.getKioskModeComponent() == this) desktop.setKioskModeComponent(nullptr, false);
        // Empty until full screen has been entered once with real bounds.
        if (!boundsBeforeFullScreen_.isEmpty()) setBounds(boundsBeforeFullScreen_);
    }
    if (!on && !notitle) rebuild();
}

void TesselTopLevelWindow::moveIfOffDisplay() {
    const auto &displays = juce::Desktop::getInstance().getDisplays();
    juce::RectangleList<int> areas;
    for (const auto &d : displays.displays) areas.addWithoutMerging(d.userArea);
    // Past this point at least one display exists, so `nearest` is set when it is used below.
    if (areas.isEmpty()) return;
    juce::BorderSize<int> frame = frameOf(*this);
    int topBorder = frame.getTop();
    // A frame that reports no top border is taken to have a title bar 20 high, unless the window
    // has none.
    if (topBorder == 0 && !notitle) topBorder = 20;
    // Only the title strip has to be on screen, since that is what the user drags the window by.
    // It may lie across several displays.
    const juce::Rectangle<int> strip(getX() - frame.getLeft(), getY() - topBorder,
                                     getWidth() + frame.getLeft() + frame.getRight(), topBorder);
    if (areas.containsRectangle(strip)) return;
    const juce::Displays::Display *nearest = nullptr;
    double best = 0;
    for (const auto &d : displays.displays) {
        // Distance is measured between the top-left corners of strip and work area, not between
        // their nearest edges.
        const double dx = d.userArea.getX() - strip.getX(), dy = d.userArea.getY() - strip.getY();
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (!nearest || distance < best) {
            nearest = &d;
            best = distance;
        }
    }
    const juce::Rectangle<int> area = nearest->userArea;
    int shiftX = 0, shiftY = 0;
    if (strip.getX() < area.getX()) shiftX = area.getX() - strip.getX();
    else if (strip.getRight() > area.getRight()) shiftX = area.getRight() - strip.getRight();
    // A strip above the area is brought down to its top; a window starting below it is raised to
    // show its upper half. With the bottom at 1040 and a height of 600, the new y is 740.
    if (strip.getY() < area.getY()) shiftY = area.getY() - strip.getY();
    else if (getY() > area.getBottom()) shiftY = area.getBottom() - getHeight() / 2 - getY();
    setTopLeftPosition(getX() + shiftX, getY() + shiftY);
}

// False for null and for any component that is not a patcher window.
bool toplevelwindow_isfloating(juce::Component *c) {
    auto *w = dynamic_cast<TesselTopLevelWindow *>(c);
    return w && w->floating;
}

// Compares window objects, not components, because the application's attribute holds the window
// object.
bool toplevelwindow_isactivenonfloating(juce::Component *c) {
    auto *w = dynamic_cast<TesselTopLevelWindow *>(c);
    t_object *app = application();
    return w && app && object_attr_getobj(app, gensym("activenonfloatingwindow")) == w->windowObject();
}

} // namespace tessel::patcherview
