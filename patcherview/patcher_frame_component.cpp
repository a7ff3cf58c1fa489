// The patcher window's frame: layout, the bars under the top toolbar and
// the drawer.
//
// It is the window's content, made before the window so that the window is
// sized around it. Four toolbars (patcher_toolbar.cpp,
// patcher_toolbar_item.cpp, captions in toolbar_caption.cpp) are filled from
// the toolbar definitions of the interface file that the view's "toolbarid"
// names (a toolbar group gives one per edge; the shipped file defines
// "patchereditor", icons in app/resources/interfaces/images/). Three bars
// slide in under the top toolbar (frame_bar_container.cpp, kept against their
// neighbours by component_positioner.cpp: a spare bar, the find bar with
// uikit/find_component.h, the message bar); the drawer lies on the right
// (drawer_component.cpp: let go of under 50 pixels wide it closes, else its
// width goes to the view's drawer controller; opening it widens the window,
// or without room on the screen covers the canvas). While the patcher's tab
// list is not empty the tabbed container (patcher_tabbed_component.cpp) takes
// the canvas's place: one tab per entry, the frame's own view for the root
// tab and a view made for each other, sharing the window; the current tab's
// view is the window's command target. The message bar shows the patcher's
// first pending "errorlist" message; its hyperlink goes through the patcher's
// link follower (only "tessel:" addresses of the messages it allows, to
// `tessel`); "Don't show again" keeps the
// identifier in the simple preferences; dismissing it drops the entry and
// shows the next.
#include "kernel/toolkit_text.h"
#include "patcherview/patcher_frame_component.h"

#include <algorithm>

#include "app/menus_accelerators.h"
#include "object/patcher_place.h"
#include "patcherview/drawer_tab_row.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_tabbed_component.h"
#include "patcherview/patcher_toolbar_item.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_viewport.h"
#include "object/liveness.h"
#include "patcher/patcher_record.h"
#include "patcher/patcher_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/object/dictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/transactions.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/obex.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "uikit/find_component.h"

namespace tessel::patcherview {

namespace {

// The keys of the menus' shortcuts (Ctrl+F finds, ...) run their commands
// for the view's window when nothing inside the frame took the key.
class FrameAcceleratorKeys final : public juce::KeyListener {
public:
    explicit FrameAcceleratorKeys(t_object *view) : view_(view) {}
    bool keyPressed(const juce::KeyPress &key, juce::Component *) override {
        const int32_t id = app::acceleratorCommand(key);
        if (!id) return false;
        t_object *window = nullptr;
        object_method(view_, gensym("getwind"), &window);
        return window && app::windowMenuCommand(window, id, true);
    }

private:
    t_object *view_;
};

} // namespace

PatcherFrameComponent::PatcherFrameComponent(t_object *view)
    : view_(view), focusContainer_([this] { return currentView(); },
                                   [this]() -> juce::Component * {
                                       PatcherComponent *c = getCurrentCanvas();
                                       return c ? &c->content() : nullptr;
                                   }) {
    accelerators_ = std::make_unique<FrameAcceleratorKeys>(view);
    addKeyListener(accelerators_.get());
    addAndMakeVisible(focusContainer_);
    void *canvas = nullptr;
    object_method(view, gensym("patchercomponent"), &canvas);
    canvas_ = static_cast<PatcherComponent *>(canvas);
    juce::Rectangle<int> canvasBounds;
    if (canvas_) {
        canvasBounds = canvas_->getBounds();
        focusContainer_.addAndMakeVisible(*canvas_);
        canvas_->addComponentListener(this);
    }
    setToolbarMode(object_attr_getlong(view, gensym("toolbarvisible")) ? 2 : 0, false);
    for (int p = 0; p < 4; ++p) {
        toolbars_[size_t(p)] = std::make_unique<PatcherToolbarComponent>(*this, p);
        PatcherToolbarComponent &t = *toolbars_[size_t(p)];
        focusContainer_.addChildComponent(t);
        t.setVisible(t.hasItems());
    }
    PatcherToolbarComponent &left = *toolbars_[kLeft], &top = *toolbars_[kTop], &right = *toolbars_[kRight];
    bars_[0] = std::make_unique<FrameBarContainer>(left, top, right, nullptr);
    bars_[1] = std::make_unique<FrameBarContainer>(left, *bars_[0], right, nullptr); // the find bar, see findComponent
    messageBar_ = std::make_unique<uikit::MessageBarComponent>();
    messageBar_->addListener(this);
    bars_[2] = std::make_unique<FrameBarContainer>(left, *bars_[1], right, messageBar_.get());
    // Lower bars slide behind the ones above them, and all of them behind
    // the top toolbar; the top toolbar lies behind the bottom one.
    for (int i = 2; i >= 0; --i) focusContainer_.addAndMakeVisible(*bars_[size_t(i)]);
    toolbars_[kLeft]->toFront(false);
    toolbars_[kRight]->toFront(false);
    top.toFront(false);
    toolbars_[kBottom]->toFront(false);
    // The frame holds the canvas with what counts around it, at the
    // canvas's place (at the origin when the canvas lies there).
    const juce::Rectangle<int> around = getBoundsWithToolbars(canvasBounds);
    if (canvasBounds.getPosition().isOrigin()) setBounds(around.withPosition(0, 0));
    else setBounds(around);
    if (canvas_) canvas_->setBounds(canvasBounds.withPosition(toolbarThickness(kLeft), toolbarThickness(kTop) + getTopInset()));
    relayout();
    juce::Desktop::getInstance().getAnimator().addChangeListener(this);
}

bool PatcherFrameComponent::sliding() const {
    auto &animator = juce::Desktop::getInstance().getAnimator();
    for (const auto &b : bars_)
        if (b && animator.isAnimating(b.get())) return true;
    for (const auto &t : toolbars_)
        if (t && animator.isAnimating(t.get())) return true;
    return false;
}

void PatcherFrameComponent::changeListenerCallback(juce::ChangeBroadcaster *) {
    if ((animating_ || animatedElement_ || animateAllSides_) && !windowOrMainAnimating()) finishSideAnimation();
    if (!sliding()) relayout();
}

PatcherFrameComponent::~PatcherFrameComponent() {
    juce::Desktop::getInstance().getAnimator().removeChangeListener(this);
    removeKeyListener(accelerators_.get());
    if (tabbed_) {
        tabbed_->removeComponentListener(this);
        tabbed_.reset();
    }
    if (canvas_) {
        canvas_->removeComponentListener(this);
        if (canvas_->getParentComponent()) canvas_->getParentComponent()->removeChildComponent(canvas_.getComponent());
    }
    clickScreen_.reset();
    for (auto &b : bars_) b.reset();
    for (auto &t : toolbars_) t.reset();
    drawer_.reset();
    divider_.reset();
    removeAllChildren();
}

void PatcherFrameComponent::setToolbarMode(int mode, bool animate) {
    t_symbol *id = object_attr_getsym(view_, gensym("toolbarid"));
    if (mode == 2 && id != gensym("patchereditor") && id != gensym("loomeditor9")) mode = 1;
    toolbarMode_ = mode;
    if (animate) {
        animateSide(nullptr, true);
        for (auto &t : toolbars_)
            if (t) t->updateState();
    }
}

PatcherToolbarComponent *PatcherFrameComponent::toolbar(int position) const {
    return position >= 0 && position < 4 ? toolbars_[size_t(position)].get() : nullptr;
}

int PatcherFrameComponent::toolbarThickness(int position) const {
    const PatcherToolbarComponent *t = toolbar(position);
    if (!t || !t->isVisible() || fullScreen_) return 0;
    return t->countsAsPinned() ? t->thickness() : 0;
}

PatcherTabbedComponent *PatcherFrameComponent::tabbedComponent() const { return tabbed_.get(); }

juce::Component *PatcherFrameComponent::mainComponent() const {
    if (tabbed_) return tabbed_.get();
    return canvas_.getComponent();
}

int PatcherFrameComponent::tabBarBottom() const {
    if (!tabbed_ || !tabbed_->isVisible()) return 0;
    return tabbed_->getY() + tabbed_->getTabBarDepth();
}

t_object *PatcherFrameComponent::currentView() const {
    if (tabbed_)
        if (t_object *v = tabbed_->getCurrentTabObject()) return v;
    return view_;
}

PatcherComponent *PatcherFrameComponent::getCurrentCanvas() const {
    void *canvas = nullptr;
    if (t_object *v = currentView()) object_method(v, gensym("patchercomponent"), &canvas);
    return static_cast<PatcherComponent *>(canvas);
}

PatcherToolbarItemComponent *PatcherFrameComponent::findToolbarItem(t_symbol *entryName) const {
    for (const auto &t : toolbars_)
        if (PatcherToolbarItemComponent *item = t ? t->findItem(entryName) : nullptr) return item;
    return nullptr;
}

void PatcherFrameComponent::refreshToolbars() {
    for (auto &t : toolbars_)
        if (t) t->refreshItems();
}

void PatcherFrameComponent::rebuildToolbars() {
    for (auto &t : toolbars_)
        if (t) {
            t->rebuild();
            t->setVisible(t->hasItems());
        }
    fitWindowAroundMain();
}

int PatcherFrameComponent::getAllBarsHeight() const {
    int h = 0;
    for (const auto &b : bars_)
        if (b && b->counts()) h += b->getHeight();
    return h;
}

// Under an unpinned top toolbar the spare bar and the find bar lie over
// the canvas: only the message bar takes room.
int PatcherFrameComponent::getTopInset() const {
    const PatcherToolbarComponent *top = toolbar(kTop);
    const bool overlaid = top && top->hasItems() && toolbarMode_ != 0 && !top->countsAsPinned();
    int h = 0;
    for (int i = 0; i < 3; ++i)
        if (bars_[size_t(i)] && bars_[size_t(i)]->counts() && !(overlaid && i < 2)) h += bars_[size_t(i)]->getHeight();
    return h;
}

bool PatcherFrameComponent::isFindBarShown() const { return bars_[1] && bars_[1]->counts(); }

juce::Rectangle<int> PatcherFrameComponent::getBoundsWithToolbars(juce::Rectangle<int> main, int drawerWidth) const {
    int top = main.getY() - toolbarThickness(kTop) - getTopInset();
    int left = main.getX() - toolbarThickness(kLeft);
    int right = main.getRight() + toolbarThickness(kRight);
    const int bottom = main.getBottom() + toolbarThickness(kBottom);
    if (drawerOpen_) {
        if (divider_ && divider_->isVisible()) right += divider_->getWidth();
        if (drawer_ && drawer_->isVisible()) right += drawerWidth >= 0 ? drawerWidth : drawer_->getWidth();
    }
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

juce::Rectangle<int> PatcherFrameComponent::getContentBounds() const {
    const juce::Component *m = mainComponent();
    const juce::Rectangle<int> main = m ? m->getBounds() : getLocalBounds();
    const int top = main.getY() - toolbarThickness(kTop) - getTopInset();
    const int left = main.getX() - toolbarThickness(kLeft);
    const int right = main.getRight() + toolbarThickness(kRight);
    const int bottom = main.getBottom() + toolbarThickness(kBottom);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

juce::Rectangle<int> PatcherFrameComponent::getAvailableScreenArea() const {
    const juce::Rectangle<int> on = isOnDesktop() || getPeer() ? getScreenBounds() : getBounds();
    const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForRect(on);
    if (!d) return on;
    juce::Rectangle<int> area = d->userArea;
    // The frame sits inside its window's caption, menu bar and border.
    if (auto *window = dynamic_cast<juce::DocumentWindow *>(getTopLevelComponent())) {
        juce::BorderSize<int> border = window->isResizable() ? window->getBorderThickness() : juce::BorderSize<int>();
        if (juce::ComponentPeer *peer = window->isUsingNativeTitleBar() ? window->getPeer() : nullptr)
            if (const auto frame = peer->getFrameSizeIfPresent()) border = border.addedTo(*frame);
        int caption = window->isUsingNativeTitleBar() ? 0 : window->getTitleBarHeight();
        if (juce::Component *menu = window->getMenuBarComponent()) caption += menu->getHeight();
        area = area.withTrimmedTop(caption + border.getTop())
                   .withTrimmedLeft(border.getLeft())
                   .withTrimmedRight(border.getRight())
                   .withTrimmedBottom(border.getBottom());
    }
    return area;
}

juce::Rectangle<int> PatcherFrameComponent::toolbarArea() const {
    const juce::Component *m = mainComponent();
    const int right = m ? m->getRight() + toolbarThickness(kRight) : getWidth();
    return {0, 0, std::max(0, right), getHeight()};
}

void PatcherFrameComponent::beginLayoutChange(PatcherToolbarComponent *) {
    if (const juce::Component *m = mainComponent()) savedMainBounds_ = m->getBounds();
}

void PatcherFrameComponent::toolbarPinChanged(PatcherToolbarComponent *changed) {
    if (changed && !changed->countsAsPinned()) changed->hideAnimated(0);
    animateSide(changed, false);
}

bool PatcherFrameComponent::windowOrMainAnimating() const {
    auto &animator = juce::Desktop::getInstance().getAnimator();
    juce::Component *window = ownWindow();
    return (window && animator.isAnimating(window)) || (canvas_ && animator.isAnimating(canvas_.getComponent())) ||
           (tabbed_ && animator.isAnimating(tabbed_.get()));
}

// A side (a toolbar, the drawer, or all of them) comes or goes: the window
// grows or shrinks around the main component over a moment, as far as the
// screen lets; a drawer without room on the screen slides in over the
// canvas instead, and a closing one gives the canvas its room back.
void PatcherFrameComponent::animateSide(juce::Component *element, bool allSides) {
    juce::ResizableWindow *window = ownWindow();
    juce::Component *main = mainComponent();
    const bool drawerSide = element && element == drawer_.get();
    if (!window || !main || !isShowing()) {
        // Nothing on the screen to animate: the end state at once.
        if (drawerSide) {
            if (main && !savedMainBounds_.isEmpty()) main->setBounds(savedMainBounds_);
            savedMainBounds_ = {};
            showOrHideDrawerSide();
        } else {
            fitWindowAroundMain();
        }
        return;
    }
    auto &animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation(window, true);
    animator.cancelAnimation(main, true);
    // The main component as it was before the change began: a drawer given
    // its width has already been laid out beside a narrower one. From here
    // on the layout keeps its size.
    animating_ = true;
    if (!savedMainBounds_.isEmpty()) main->setBounds(savedMainBounds_);
    savedMainBounds_ = {};
    animatedElement_ = element;
    animateAllSides_ = allSides;
    const bool wasCovering = windowCarriesDrawer_;
    windowCarriesDrawer_ = false;
    const juce::Rectangle<int> area = getAvailableScreenArea();
    const int side = DividerComponent::kWidth + (drawer_ ? drawer_->rememberedWidth() : 0);
    bool covers = drawerSide && drawerOpen_ && area.getRight() < getScreenX() + getWidth() + side;
    if (drawerSide && !drawerOpen_) giveViewBack_ = wasCovering && stillRevealed();
    // Where the frame must lie for the main component and what counts
    // around it, kept inside the screen.
    const juce::Rectangle<int> now = getScreenBounds();
    // The drawer counts at the width it is opened with.
    const int drawerWidth = drawer_ ? drawer_->rememberedWidth() : 0;
    juce::Rectangle<int> needed =
        getBoundsWithToolbars(main->getBounds(), drawerWidth).translated(now.getX(), now.getY());
    needed.setSize(std::min(needed.getWidth(), area.getWidth()), std::min(needed.getHeight(), area.getHeight()));
    needed.setPosition(std::max(needed.getX(), area.getX()), std::max(needed.getY(), area.getY()));
    if (drawerSide && drawerOpen_ && needed.getWidth() > area.getRight() - now.getX()) covers = true;
    if (!covers && !drawerClosing_) {
        const juce::Rectangle<int> w = window->getBounds();
        const juce::Rectangle<int> to(w.getX() + needed.getX() - now.getX(), w.getY() + needed.getY() - now.getY(),
                                      w.getWidth() + needed.getWidth() - now.getWidth(),
                                      w.getHeight() + needed.getHeight() - now.getHeight());
        animator.animateComponent(window, to, 1.0f, kSideAnimationMs, false, 1.0, 1.0);
    } else {
        animating_ = false;
        windowCarriesDrawer_ = true;
        if (drawerOpen_) drawer_->setSize(0, drawer_->getHeight());
        const int width = drawerOpen_ ? main->getWidth() - side : main->getWidth() + side;
        animator.animateComponent(main, main->getBounds().withWidth(std::max(0, width)), 1.0f, kSideAnimationMs, false,
                                  1.0, 1.0);
    }
    relayout();
}

void PatcherFrameComponent::finishSideAnimation() {
    juce::Component *element = animatedElement_;
    animating_ = animateAllSides_ = false;
    animatedElement_ = nullptr;
    if (drawer_ && !drawerOpen_) {
        const bool keepUsersView = windowCarriesDrawer_ && !giveViewBack_;
        windowCarriesDrawer_ = drawerClosing_ = false;
        divider_->setVisible(false);
        drawer_->setVisible(false);
        relayout();
        if (giveViewBack_) restoreViewAfterDrawer();
        else if (keepUsersView) keepViewAfterDrawer();
        giveViewBack_ = viewRevealed_ = false;
        return;
    }
    relayout();
    if (element && element == drawer_.get() && drawerOpen_ && windowCarriesDrawer_) revealSelectionBesideDrawer();
}

juce::ResizableWindow *PatcherFrameComponent::ownWindow() const {
    auto *window = dynamic_cast<juce::ResizableWindow *>(getTopLevelComponent());
    return window && window->getContentComponent() == this ? window : nullptr;
}

void PatcherFrameComponent::fitWindowAroundMain() {
    const juce::Component *m = mainComponent();
    if (!m) {
        relayout();
        return;
    }
    const juce::Rectangle<int> main = savedMainBounds_.isEmpty() ? m->getBounds() : savedMainBounds_;
    savedMainBounds_ = {};
    const juce::Rectangle<int> needed = getBoundsWithToolbars(main.withPosition(0, 0));
    const int dw = needed.getWidth() - getWidth(), dh = needed.getHeight() - getHeight();
    juce::Component *window = ownWindow();
    if (window && isShowing()) {
        // The frame's rectangle stays inside the screen less the window's
        // decorations; the window keeps them around it.
        const juce::Rectangle<int> now = getScreenBounds();
        const juce::Rectangle<int> wanted = now.withSize(std::max(0, getWidth() + dw), std::max(0, getHeight() + dh))
                                                .constrainedWithin(getAvailableScreenArea());
        const juce::Rectangle<int> w = window->getBounds();
        const juce::ScopedValueSetter<bool> own(sizingWindow_, true);
        window->setBounds(w.getX() + wanted.getX() - now.getX(), w.getY() + wanted.getY() - now.getY(),
                          w.getWidth() + wanted.getWidth() - now.getWidth(),
                          w.getHeight() + wanted.getHeight() - now.getHeight());
    } else if (!getParentComponent() && (dw != 0 || dh != 0)) {
        setSize(std::max(0, getWidth() + dw), std::max(0, getHeight() + dh));
    }
    relayout();
}

void PatcherFrameComponent::relayout() { layOut(false); }

void PatcherFrameComponent::layOut(bool ctrlResize) {
    if (layingOut_ || !bars_[2]) return; // not until the frame is made
    const juce::ScopedValueSetter<bool> guard(layingOut_, true);
    focusContainer_.setBounds(getLocalBounds());
    const auto *window = dynamic_cast<juce::ResizableWindow *>(getTopLevelComponent());
    const bool fullScreen = window && window != static_cast<juce::Component *>(this) &&
                            (window->isFullScreen() || window->isKioskMode());
    if (fullScreen != fullScreen_) {
        if (divider_) divider_->setVisible(!fullScreen && drawerOpen_);
        if (drawer_) drawer_->setVisible(!fullScreen && drawerOpen_);
        fullScreen_ = fullScreen;
    }
    juce::Component *mainComp = mainComponent();
    const bool drawerCounts = drawerOpen_ && !fullScreen_ && drawer_ && divider_;
    const int W = getWidth(), F = getHeight(), H = getTopInset();
    const int T = toolbarThickness(kTop), Bt = toolbarThickness(kBottom);
    const int L = toolbarThickness(kLeft), R = toolbarThickness(kRight);
    const int dv = drawerCounts ? divider_->getWidth() : 0;
    int dw = drawerCounts ? drawer_->getWidth() : 0;
    int mw = W - R - L - (drawerCounts ? dw + dv : 0);
    // The canvas keeps its width and the drawer takes the rest: while the
    // window carries the drawer over it, and while the user resizes the
    // window with Ctrl held, unless that would leave the drawer a sliver.
    bool drawerResized = false;
    if (animating_ && mainComp) {
        // The window moves around the main component, which keeps its size;
        // an open drawer takes what there is beside it.
        mw = mainComp->getWidth();
        if (drawerCounts) dw = std::max(0, W - mw - dv - R - L);
    } else if (drawerCounts && (windowCarriesDrawer_ || ctrlResize) && mainComp) {
        const int rest = W - mainComp->getWidth() - dv - R - L;
        if (windowCarriesDrawer_ || rest >= kDrawerClosingWidth || rest >= dw) {
            mw = mainComp->getWidth();
            dw = std::max(0, rest);
            drawerResized = !windowCarriesDrawer_;
        }
    }
    mw = std::max(0, mw);
    const int mh = animating_ && mainComp ? mainComp->getHeight() : std::max(0, F - H - Bt - T);
    const juce::Rectangle<int> main(L, H + T, mw, mh);
    if (mainComp) mainComp->setBounds(main);
    if (drawerCounts) {
        divider_->setBounds(main.getWidth() + R + L, 0, dv, F);
        drawer_->setBounds(divider_->getRight(), 0, dw, F);
        if (drawerResized) drawer_->rememberWidth();
    }
    const int across = main.getWidth() + R + L;
    // A toolbar that takes no room (hidden, without items, full screen)
    // lies there with no thickness, so the bars meet the frame's edges.
    const juce::Rectangle<int> placed[4] = {
        {0, main.getBottom(), across, Bt},
        {0, main.getY() - T - H, across, T},
        {main.getX() - L, main.getY() - T - H, L, main.getHeight() + Bt + T + H},
        {main.getRight(), main.getY() - T - H, R, main.getHeight() + Bt + T + H}};
    for (int p = 0; p < 4; ++p) {
        PatcherToolbarComponent &t = *toolbars_[size_t(p)];
        if (!t.hasItems() || fullScreen_ || (t.countsAsPinned() && t.isVisible())) {
            t.setBounds(placed[p]);
        } else if (!t.isSliding()) {
            // Revealed on approach (or hidden): it lies over the canvas.
            t.setBounds(t.boundsFor(t.isShown() && toolbarMode_ == 2 && !fullScreen_));
        }
    }
    for (auto &b : bars_) b->repositionAll();
    layoutClickScreen();
}

void PatcherFrameComponent::resized() {
    // A resize the frame did not ask for is the user's.
    const bool ctrlResize = drawerOpen_ && !sizingWindow_ && !animating_ && ownWindow() &&
                            juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown();
    layOut(ctrlResize);
    layoutClickScreen();
}

namespace {

// Catches the clicks over the frame and tells its owner of each press.
class ClickScreen : public juce::Component {
public:
    explicit ClickScreen(t_object *owner) : owner_(owner) {}
    ~ClickScreen() override {
        if (juce::Component *parent = getParentComponent()) parent->removeChildComponent(this);
    }
    void mouseDown(const juce::MouseEvent &) override {
        if (owner_) object_method(owner_, gensym("clickinscreen"));
    }

private:
    t_object *owner_;
};

} // namespace

void PatcherFrameComponent::addClickScreen(t_object *owner, bool top, bool left, bool bottom, bool right) {
    clickScreen_ = std::make_unique<ClickScreen>(owner);
    clickScreenExcludes_ = {top, left, bottom, right};
    layoutClickScreen();
    addAndMakeVisible(*clickScreen_);
    clickScreen_->toFront(false);
}

void PatcherFrameComponent::removeClickScreen() { clickScreen_.reset(); }

void PatcherFrameComponent::layoutClickScreen() {
    if (!clickScreen_) return;
    juce::Rectangle<int> r = getLocalBounds();
    if (clickScreenExcludes_[0]) r.removeFromTop(toolbarThickness(kTop));
    if (clickScreenExcludes_[1]) r.removeFromLeft(toolbarThickness(kLeft));
    if (clickScreenExcludes_[2]) r.removeFromBottom(toolbarThickness(kBottom));
    if (clickScreenExcludes_[3]) r.removeFromRight(toolbarThickness(kRight));
    r.removeFromTop(getAllBarsHeight());
    clickScreen_->setBounds(r);
}

void PatcherFrameComponent::paint(juce::Graphics &g) {
    g.fillAll(canvas_ ? canvas_->getBackgroundColour() : juce::Colours::white);
}

void PatcherFrameComponent::componentMovedOrResized(juce::Component &, bool, bool wasResized) {
    if (wasResized) relayout();
}

void PatcherFrameComponent::updateTabs() {
    t_jpatcher *p = static_cast<t_jpatcher *>(object_attr_getobj(view_, gensym("patcher")));
    const bool wanted = p && p->tabs && linklist_getsize(p->tabs) > 0;
    // The canvas moves between the frame and the tabs: a focus it had
    // inside it (the keys of the menus reach the frame through it) stays.
    const bool canvasHadFocus = canvas_ && canvas_->hasKeyboardFocus(true);
    if (!wanted && tabbed_) {
        tabbed_->removeComponentListener(this);
        tabbed_->clearTabs();
        focusContainer_.removeChildComponent(tabbed_.get());
        tabbed_.reset();
        if (canvas_) {
            focusContainer_.addAndMakeVisible(*canvas_);
            canvas_->toBack();
        }
    } else if (wanted && !tabbed_) {
        const juce::Rectangle<int> place = canvas_ ? canvas_->getBounds() : getLocalBounds();
        if (canvas_) focusContainer_.removeChildComponent(canvas_.getComponent());
        tabbed_ = std::make_unique<PatcherTabbedComponent>(view_);
        tabbed_->setBounds(place);
        focusContainer_.addAndMakeVisible(*tabbed_);
        tabbed_->toBack();
        tabbed_->addComponentListener(this);
    }
    if (tabbed_) tabbed_->rebuildTabs();
    relayout();
    if (canvasHadFocus && canvas_ && canvas_->isShowing() && !canvas_->hasKeyboardFocus(true))
        canvas_->content().grabKeyboardFocus();
}

uikit::FindComponent &PatcherFrameComponent::findComponent() {
    if (!find_) {
        find_ = std::make_unique<uikit::FindComponent>();
        find_->setTarget(view_);
        bars_[1]->setBar(find_.get());
    }
    return *find_;
}

void PatcherFrameComponent::showFindBar(bool show, bool selectAllEnabled) {
    if (!show && !find_) { // never shown: nothing to hide
        relayout();
        return;
    }
    findComponent().setSelectAllEnabled(selectAllEnabled);
    find_->setShown(show);
    const bool wasShown = isFindBarShown();
    bars_[1]->showBar(show, kFindBarSlideMs);
    if (!show && wasShown && canvas_ && canvas_->isShowing()) canvas_->content().grabKeyboardFocus();
    relayout();
    if (show) find_->focusText();
}

namespace {

// The patcher's first pending message, or null.
t_dictionary *firstPendingMessage(t_object *view) {
    auto *p = static_cast<t_jpatcher *>(object_attr_getobj(view, gensym("patcher")));
    if (!p || !p->errorlist || linklist_getsize(p->errorlist) == 0) return nullptr;
    return static_cast<t_dictionary *>(linklist_getindex(p->errorlist, 0));
}

juce::String entryText(t_dictionary *d, const char *key) {
    const char *text = nullptr;
    if (dictionary_getstring(d, gensym(key), &text) == KERNEL_ERR_NONE && text) return tessel::kernel::toolkitText(text);
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == KERNEL_ERR_NONE && s) return tessel::kernel::toolkitText(s->s_name);
    return {};
}

t_object *entryObject(t_dictionary *d) {
    t_object *o = nullptr;
    if (!d || dictionary_getobject(d, gensym("object"), &o) != KERNEL_ERR_NONE) return nullptr;
    return o && object::isLiveObject(o) ? o : nullptr;
}

} // namespace

void PatcherFrameComponent::updateMessageBar() {
    t_dictionary *entry = firstPendingMessage(view_);
    juce::String message, linkText, hyperlink;
    t_symbol *dontShowId = nullptr;
    t_object *reporter = nullptr;
    if (entry) {
        message = entryText(entry, "message");
        linkText = entryText(entry, "linktext");
        hyperlink = entryText(entry, "hyperlink");
        dictionary_getsym(entry, gensym("dontshowid"), &dontShowId);
        reporter = entryObject(entry);
    }
    // The reporting object's class is the message's title.
    const juce::String title = reporter ? juce::String(object_classname(reporter)->s_name) : juce::String();
    const bool show = messageBar_->setMessage(title, message, linkText, hyperlink, dontShowId, {}) == 0;
    if (bars_[2]->getHeight() > 0) bars_[2]->showBar(show, kMessageBarSlideMs);
    relayout();
}

void PatcherFrameComponent::messageBarClicked(uikit::MessageBarComponent &) {
    t_object *o = entryObject(firstPendingMessage(view_));
    t_object *patcher = o ? jbox_get_patcher(o) : nullptr;
    if (!patcher) patcher = tessel::object::obexPatcher(o);
    if (!patcher) return;
    if (patcher != object_attr_getobj(view_, gensym("patcher"))) {
        // In its own patcher's window, selected and scrolled into sight.
        object_method(patcher, gensym("vis"));
        t_object *box = jbox_get_patcher(o) ? o : tessel::object::obexBox(o);
        t_object *there = jpatcher_get_firstview(patcher);
        if (box && there) {
            t_atom selected;
            atom_setobj(&selected, box);
            object_attr_setvalueof(there, gensym("selectedboxes"), 1, &selected);
            object_method(there, gensym("scrollselectedobjectsintoview"), reinterpret_cast<void *>(1));
        }
        return;
    }
    t_atom a;
    atom_setobj(&a, o);
    object_method(view_, gensym("tinge"), reinterpret_cast<void *>(1), &a, nullptr, reinterpret_cast<void *>(0),
                  reinterpret_cast<void *>(1), reinterpret_cast<void *>(0));
}

void PatcherFrameComponent::messageBarClosed(uikit::MessageBarComponent &) {
    auto *patcher = static_cast<t_object *>(object_attr_getobj(view_, gensym("patcher")));
    if (!patcher) return;
    patcher::dismissFirstObtrusiveError(patcher);
    jpatcher_patchernotify(patcher, gensym("obtrusiveerror"));
}

// The patcher's own link follower, whose list of the application's
// messages a link may send holds for the bar too: the text comes from a
// patch. (A web address the bar's button opens itself.)
void PatcherFrameComponent::messageBarLinkClicked(uikit::MessageBarComponent &bar, juce::Button &) {
    jpatcher_error_followlink(bar.linkAddress().trim().toRawUTF8());
}

void PatcherFrameComponent::openDrawer(juce::Component *content) {
    if (!drawer_) {
        drawer_ = std::make_unique<DrawerComponent>(view_, [this] { relayout(); });
        // A window's own drawer chooses among its controller's tabs.
        drawer_->setHeader(makeDrawerTabRow(view_));
        DividerComponentListener &listener = *this;
        divider_ = std::make_unique<DividerComponent>(*drawer_, listener);
        focusContainer_.addChildComponent(*divider_);
        focusContainer_.addChildComponent(*drawer_);
    }
    drawer_->setContent(content);
    if (drawerOpen_) return;
    if (const juce::Component *m = mainComponent()) savedMainBounds_ = m->getBounds();
    drawerOpen_ = true;
    divider_->setVisible(!fullScreen_);
    drawer_->setVisible(!fullScreen_);
    drawer_->setSize(drawer_->rememberedWidth(), getHeight());
    animateSide(drawer_.get(), false);
}

void PatcherFrameComponent::closeDrawer() {
    if (!drawer_ || !drawerOpen_) return;
    if (const juce::Component *m = mainComponent()) savedMainBounds_ = m->getBounds();
    drawerOpen_ = false;
    drawerClosing_ = true;
    if (PatcherComponent *c = getCurrentCanvas()) viewAtClose_ = c->viewport().getViewPosition();
    animateSide(drawer_.get(), false);
}

void PatcherFrameComponent::showOrHideDrawerSide() {
    juce::Component *window = ownWindow();
    juce::Component *main = mainComponent();
    const bool inWindow = window && isShowing();
    const int side = DividerComponent::kWidth + drawer_->rememberedWidth();
    if (drawerOpen_) {
        windowCarriesDrawer_ = false;
        const juce::Rectangle<int> area = getAvailableScreenArea();
        const bool covers = inWindow && area.getRight() < getScreenX() + getWidth() + side;
        if (inWindow && !covers) {
            const juce::ScopedValueSetter<bool> own(sizingWindow_, true);
            window->setSize(window->getWidth() + side, window->getHeight());
        } else if (main) {
            // No room on the screen: the drawer covers the canvas's right.
            windowCarriesDrawer_ = true;
            main->setSize(std::max(0, main->getWidth() - side), main->getHeight());
        }
    } else {
        // Whether the user scrolled is seen before the wider canvas moves.
        const bool giveViewBack = windowCarriesDrawer_ && stillRevealed();
        if (windowCarriesDrawer_ || !inWindow) {
            if (main) main->setSize(main->getWidth() + divider_->getWidth() + drawer_->getWidth(), main->getHeight());
        } else {
            const juce::ScopedValueSetter<bool> own(sizingWindow_, true);
            window->setSize(std::max(0, window->getWidth() - divider_->getWidth() - drawer_->getWidth()),
                            window->getHeight());
        }
        windowCarriesDrawer_ = false;
        drawerClosing_ = false;
        divider_->setVisible(false);
        drawer_->setVisible(false);
        relayout();
        if (giveViewBack) restoreViewAfterDrawer();
        viewRevealed_ = false;
        return;
    }
    relayout();
    if (windowCarriesDrawer_) revealSelectionBesideDrawer();
}

void PatcherFrameComponent::revealSelectionBesideDrawer() {
    PatcherComponent *c = getCurrentCanvas();
    if (!c) return;
    savedViewPosition_ = c->viewport().getViewPosition();
    c->scrollToShowSelection(false);
    c->layoutCanvas();
    c->viewport().clampViewPosition();
    revealedViewPosition_ = c->viewport().getViewPosition();
    viewRevealed_ = true;
}

bool PatcherFrameComponent::stillRevealed() {
    PatcherComponent *c = getCurrentCanvas();
    return c && viewRevealed_ && c->viewport().getViewPosition() == revealedViewPosition_;
}

void PatcherFrameComponent::restoreViewAfterDrawer() {
    PatcherComponent *c = getCurrentCanvas();
    if (!c) return;
    c->viewport().setViewPosition(savedViewPosition_);
    c->layoutCanvas();
}

void PatcherFrameComponent::keepViewAfterDrawer() {
    PatcherComponent *c = getCurrentCanvas();
    if (!c) return;
    c->viewport().setViewPosition(viewAtClose_);
    c->layoutCanvas();
}

void PatcherFrameComponent::dividerDragStarted() {
    // Toolbars revealed on approach make way for the drag.
    if (toolbarMode_ != 2) return;
    for (int p : {kRight, kLeft, kTop, kBottom}) {
        PatcherToolbarComponent &t = *toolbars_[size_t(p)];
        if (t.isVisible() && t.hasItems() && !t.isPinned() && t.isShown())
            t.hideAnimated(PatcherToolbarComponent::kSlideMs);
    }
}

void PatcherFrameComponent::dividerMoved(juce::Rectangle<int>) {
    if (!drawer_) return;
    if (drawer_->getWidth() < kDrawerClosingWidth) {
        closeDrawer();
        return;
    }
    drawer_->rememberWidth();
}

} // namespace tessel::patcherview
