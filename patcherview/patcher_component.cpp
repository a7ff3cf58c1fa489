// The editing canvas: its world of six layers inside the viewport's content,
// the lock and presentation modes, the layout of the scrollable area, the
// zoom, the hover state and the listeners.
#include "patcherview/patcher_component.h"

#include <algorithm>
#include <cmath>

#include "editing/controller_edits.h"
#include "graphics/toolkit.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "patcherview/alignment_guide_component.h"
#include "patcherview/assistance_listener.h"
#include "patcherview/box_component.h"
#include "patcherview/box_scaling_component.h"
#include "patcherview/box_sizing_component.h"
#include "patcherview/canvas_overlays.h"
#include "patcherview/new_cord_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patchline_deleter_component.h"
#include "patcherview/patchline_handle_component.h"
#include "patcherview/signal_probe_listener.h"
#include "patcherview/sizing_listener.h"
#include "patcherview/tinge_component.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/conversions.h"

namespace tessel::patcherview {

namespace {

// Side in pixels of the square world component and of each layer in it. The layers sit at (0, 0)
// of the world, so a position inside a layer is also a world position; patchlineAt relies on this
// when it subtracts a cord's own position from a world point.
constexpr int kWorldSize = 65536;
// How near the pointer must be to an edge of the initial window rectangle
// to take it, and the least width or height that edge can be dragged to.
constexpr double kOpenRectEdgeReach = 2.0, kOpenRectMinimum = 5.0;

// A layer of the world: it takes no clicks itself but lets its children.
std::unique_ptr<juce::Component> makeLayer(const char *name) {
    auto layer = std::make_unique<juce::Component>(name);
    layer->setInterceptsMouseClicks(false, true);
    return layer;
}

// Reads a colour attribute of the patcher. The fallback comes back when there is no patcher or
// when the attribute cannot be read, so callers need no check of their own.
juce::Colour colourOf(t_object *patcher, const char *name, juce::Colour fallback) {
    t_jrgba c{};
    if (!patcher || object_attr_getcolor(patcher, gensym(name), &c) != KERNEL_ERR_NONE) return fallback;
    return graphics::toolkitColour(c);
}

} // namespace

// Hears the pointer over every component of the canvas; moving from one
// of them to another inside the canvas is neither entering nor leaving.
class PatcherComponent::PointerWatcher : public juce::MouseListener {
public:
    explicit PointerWatcher(PatcherComponent &canvas) : canvas_(canvas) {}
    void mouseEnter(const juce::MouseEvent &) override {
        // With deep listening an enter arrives for each component the pointer crosses; inside_
        // lets the first one through and swallows the rest until a real exit.
        if (inside_) return;
        inside_ = true;
        canvas_.pointerEntered();
    }
    void mouseExit(const juce::MouseEvent &e) override {
        // The event is relative to the component that was left, so it is converted to canvas
        // coordinates first. An exit whose point still lies within the canvas is a move from one
        // child to another, and inside_ then stays set.
        if (!inside_ || canvas_.getLocalBounds().contains(e.getEventRelativeTo(&canvas_).getPosition())) return;
        inside_ = false;
        canvas_.pointerLeft();
    }

private:
    PatcherComponent &canvas_;
    bool inside_ = false;
};

PatcherComponent::PatcherComponent(t_object *patcher, t_object *view)
    : editing::DragRecipient(this), patcher_(patcher), view_(view) {
    TESSEL_ASSERT_MAIN_THREAD();
    defineBoxSnapMarginPreference();
    relayout_ = qelem_new(this, reinterpret_cast<method>(relayoutTask));
    handleRefresh_ = qelem_new(this, reinterpret_cast<method>(handleRefreshTask));
    content_ = std::make_unique<PatcherContentComponent>(*this);
    world_ = std::make_unique<juce::Component>("world");
    const char *names[kLayerCount] = {"background boxes", "boxes", "cords", "editing aids", "patching overlay",
                                      "presentation overlay"};
    for (int i = 0; i < kLayerCount; ++i) layers_[size_t(i)] = makeLayer(names[i]);
    world_->setInterceptsMouseClicks(false, true);
    // Unlike the other layers, the cord layer keeps clicks from its children too. A press over a
    // cord therefore goes to whatever lies behind, and the canvas finds the cord itself with
    // patchlineAt.
    layers_[kCordLayer]->setInterceptsMouseClicks(false, false);
    boxSelection.canvas = cordSelection.canvas = this;
    zoom_.canvas = this;
    zoom_.reference = world_.get();
    zoom_.setZoom(1.0);
    content_->addAndMakeVisible(*world_);
    for (auto &l : layers_) world_->addAndMakeVisible(*l);
    viewport_ = std::make_unique<PatcherViewport>(*this);
    addAndMakeVisible(*viewport_);
    // The false leaves ownership with content_; the viewport merely shows it. The destructor has
    // to take the content out of the viewport before freeing it.
    viewport_->setViewedComponent(content_.get(), false);
    // The world is shifted left and up by kWorldOrigin, so content point (0, 0) falls on world
    // point (kWorldOrigin, kWorldOrigin). This leaves room in the world for things placed left of
    // or above that point.
    world_->setBounds(-uikit::PatcherZoom::kWorldOrigin, -uikit::PatcherZoom::kWorldOrigin, kWorldSize, kWorldSize);
    for (auto &l : layers_) l->setBounds(0, 0, kWorldSize, kWorldSize);
    refreshImageBuffering();
    // Told last added first: box inlet and outlet marks, cords, the probe,
    // the read-outs, then assistance.
    addListener(std::make_unique<AssistancePatcherComponentListener>());
    addListener(std::make_unique<SizingPatcherComponentListener>());
    addListener(std::make_unique<SignalProbePatcherComponentListener>());
    addListener(std::make_unique<PatchlinePatcherComponentListener>());
    addListener(std::make_unique<BoxIOComponentListener>());
    pointerWatcher_ = std::make_unique<PointerWatcher>(*this);
    // The true asks for the events of nested children as well, which PointerWatcher needs because
    // the viewport covers the canvas.
    addMouseListener(pointerWatcher_.get(), true);
}

// Tears down from the users to the used: first the pointer watcher, the open edit and the
// transaction, then the tools and listeners, then the selections, the cords and boxes, the layers,
// and last the queue elements. Members left to the implicit destructor would go in declaration
// order instead, so a new member that points at boxes, cords or layers needs its own place in this
// sequence.
PatcherComponent::~PatcherComponent() {
    removeMouseListener(pointerWatcher_.get());
    if (editingBox_) editingBox_->endTextEditing();
    // A drag cut short by the window closing is ended as it stands: what it
    // changed stays one step of the history (and a change to save), and
    // the controller is left with no transaction open.
    if (transactionOpen_) jpatchercontroller_endtransaction(controller());
    transactionOpen_ = false;
    // A moved cord end may own a state object, which a drag cut short has left behind; it is freed
    // here before the list that holds the pointer is cleared.
    for (MovedCordEnd &m : movedEnds_)
        if (m.state) object_free(m.state);
    movedEnds_.clear();
    removePatchlineHandles();
    deleter_.reset();
    newCord_.reset();
    retracting_.clear();
    dragoverBadges_.clear();
    inspectorButton_.reset();
    paletteTarget_.reset();
    disableScreen_.reset();
    // Listeners are released in reverse order of adding, while the boxes, cords and layers still
    // exist, so a listener can still reach them as it lets go of the canvas.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->release(*this);
    listeners_.clear();
    // The selections hold plain pointers to components, so they are emptied before the boxes and
    // cords are destroyed.
    boxSelection.deselectAll();
    cordSelection.deselectAll();
    sizingHandles_.clear();
    guides_.clear();
    tinges_.clear();
    scalingTool_.reset();
    while (!cords_.empty()) cords_.pop_back();
    while (!boxes_.empty()) boxes_.pop_back();
    // Both tables map patcher objects to components they do not own. Once the components are gone
    // the entries would dangle, so they are dropped straight away.
    boxTable_.clear();
    cordTable_.clear();
    if (viewport_) viewport_->setViewedComponent(nullptr, false);
    viewport_.reset();
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) it->reset();
    world_.reset();
    content_.reset();
    // The queue elements carry this canvas as their argument. One left alive could run its task on
    // a destroyed canvas.
    if (relayout_) qelem_free(relayout_);
    relayout_ = nullptr;
    if (handleRefresh_) qelem_free(handleRefresh_);
    handleRefresh_ = nullptr;
}

// The lock is read from the view at each call and not cached, so the answer can change between two
// events of one gesture; mouseDown keeps lockedAtMouseDown_ for that reason. A canvas without a
// view counts as unlocked.
bool PatcherComponent::isLocked() const { return view_ && object_attr_getlong(view_, gensym("locked")) != 0; }

bool PatcherComponent::isPresentation() const {
    return view_ && object_attr_getlong(view_, gensym("presentation")) != 0;
}

juce::Colour PatcherComponent::getBackgroundColour() const {
    return isLocked() ? colourOf(patcher_, "locked_bgcolor", juce::Colours::white)
                      : colourOf(patcher_, "editing_bgcolor", juce::Colours::white);
}

void PatcherComponent::notifyView(const char *message, void *data) {
    if (view_) object_notify(view_, gensym(message), data);
}

// Gives null for a box that has no component on this canvas. The canvas keeps ownership of the
// component returned.
BoxComponent *PatcherComponent::getBoxComponent(t_object *box) const {
    auto it = boxTable_.find(box);
    return it == boxTable_.end() ? nullptr : it->second;
}

PatchlineComponent *PatcherComponent::getPatchlineComponent(t_object *cord) const {
    auto it = cordTable_.find(cord);
    return it == cordTable_.end() ? nullptr : it->second;
}

void PatcherComponent::deselectAll() {
    cordSelection.deselectAll();
    boxSelection.deselectAll();
}

// Moves the hover to a new target. The exit notice goes out while the old kind, component and
// index are still in place, and the enter notice after all three are replaced, so a listener reads
// the target that its notice is about. The index counts as part of the target: going from segment
// 1 to segment 2 of the same cord sends an exit and an enter.
void PatcherComponent::setHover(int kind, juce::Component *component, int index) {
    if (kind == hoverKind_ && component == hoverComponent_.getComponent() && index == hoverIndex_) return;
    switch (hoverKind_) {
    case kHitBox: tellListeners([this](PatcherComponentListener &l) { l.boxHoverExited(*this); }); break;
    case kHitInlet: tellListeners([this](PatcherComponentListener &l) { l.inletTargetExited(*this); }); break;
    case kHitOutlet: tellListeners([this](PatcherComponentListener &l) { l.outletTargetExited(*this); }); break;
    case kHitCord: tellListeners([this](PatcherComponentListener &l) { l.patchlineHoverExited(*this); }); break;
    case kHitLockedCord:
        tellListeners([this](PatcherComponentListener &l) { l.lockedPatchlineHoverExited(*this); });
        break;
    default: break;
    }
    hoverKind_ = kind;
    hoverComponent_ = component;
    hoverIndex_ = index;
    switch (kind) {
    case kHitBox:
        tellListeners([this](PatcherComponentListener &l) { l.boxHoverEntered(*this); });
        if (auto *b = dynamic_cast<BoxComponent *>(component)) b->updateClue();
        break;
    case kHitInlet: tellListeners([this](PatcherComponentListener &l) { l.inletTargetEntered(*this); }); break;
    case kHitOutlet: tellListeners([this](PatcherComponentListener &l) { l.outletTargetEntered(*this); }); break;
    case kHitCord: tellListeners([this](PatcherComponentListener &l) { l.patchlineHoverEntered(*this); }); break;
    case kHitLockedCord:
        tellListeners([this](PatcherComponentListener &l) { l.lockedPatchlineHoverEntered(*this); });
        break;
    default: break;
    }
}

void PatcherComponent::addListener(std::unique_ptr<PatcherComponentListener> listener) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!listener) return;
    // Compared by address: a second unique_ptr to a listener already in the list would delete it
    // at the end of this call and leave the list with a dangling entry.
    for (auto &l : listeners_)
        if (l.get() == listener.get()) {
            // Already held: the canvas keeps its one owner.
            (void)listener.release();
            return;
        }
    listeners_.push_back(std::move(listener));
}

// Brings the whole canvas in line with the lock and presentation flags of the view: boxes first,
// then the order and visibility of the layers, the cords, and the editing tools that the new mode
// does not allow. It reads the flags itself, so they must be set before the call.
void PatcherComponent::updateForLockAndPresentation(bool animate) {
    const bool showing = isShowing();
    // A canvas that is not on screen keeps a fade of 0, and everything switches at once. On screen
    // with animate, the fade equals the box animation time, which Shift makes seven times longer:
    // 200 ms becomes 1400 ms. Without animate the bounds jump, but boxes and cords still fade over
    // kFadeMs.
    int fade = 0;
    if (showing) {
        const int boxTime = int(object_attr_getlong(patcher_, gensym("boxanimatetime")));
        const bool slow = juce::ModifierKeys::currentModifiers.isShiftDown();
        zoom_.animationTime = animate ? (slow ? 7 * boxTime : boxTime) : 0;
        fade = animate ? zoom_.animationTime : kFadeMs;
    }
    const bool locked = isLocked(), presentation = isPresentation();
    viewport_->repaint();
    if (showing) content_->grabKeyboardFocus();
    auto &animator = juce::Desktop::getInstance().getAnimator();
    for (auto &c : boxes_) {
        t_object *box = c->box();
        // Presentation narrows what the lock shows; a box hidden on lock
        // stays hidden in a locked presentation too.
        bool shown = !(locked && jbox_get_hidden(box));
        // A box in presentation needs its presentation flag. Unlocked and outside presentation
        // each box is shown, even one that is hidden on lock, so that it can be edited.
        if (presentation && !jbox_get_presentation(box)) shown = false;
        if (shown) {
            // The new lock state is set before the box becomes visible, so it fades in with its
            // new look. In the other branch it comes last: the fade out works on a snapshot, which
            // then shows the box as it was.
            c->lockChanged(locked);
            if (!c->isVisible()) {
                if (fade > 0) animator.fadeIn(c.get(), fade);
                else c->setVisible(true);
            }
            c->repaint();
        } else {
            if (c->isVisible()) {
                if (fade > 0) animator.fadeOut(c.get(), fade);
                else c->setVisible(false);
            }
            c->lockChanged(locked);
        }
        c->updateZoomedBounds();
        // The ignore-click flag counts in a locked view alone. While editing, such a box must
        // still take clicks, or it could not be selected or moved.
        const bool clicks = !locked || !jbox_get_ignoreclick(box);
        c->setInterceptsMouseClicks(clicks, clicks);
    }
    notifyView("startdrag");
    notifyView("enddrag");
    // The animation time is meant for the box bounds set in the loop above. It goes back to 0
    // before the cords, and later zoom updates, ask for their bounds.
    zoom_.animationTime = 0;
    juce::Component &cords = layer(kCordLayer);
    // Locked, the cords lie directly behind the boxes, so the boxes cover them. Unlocked, they lie
    // directly behind the editing aids and thus in front of the boxes, where they can be seen and
    // grabbed; there showCordsWhenUnlocked_ can also hide the whole layer.
    if (locked) {
        cords.toBehind(&layer(kBoxLayer));
        cords.setVisible(true);
    } else {
        cords.toBehind(&layer(kEditingAidLayer));
        cords.setVisible(showCordsWhenUnlocked_);
    }
    layer(kPatchingOverlayLayer).setVisible(!presentation);
    layer(kPresentationOverlayLayer).setVisible(presentation);
    for (auto &c : cords_) {
        // Presentation shows no cords at all, and a cord's hidden attribute counts when locked. A
        // cord appears at once after its bounds are updated; its disappearance is what may fade.
        const bool shown = !presentation && !(locked && object_attr_getlong(c->cord(), gensym("hidden")));
        if (shown) {
            c->updateZoomedBounds();
            if (!c->isVisible()) c->setVisible(true);
        } else if (c->isVisible()) {
            if (fade > 0) animator.fadeOut(c.get(), fade);
            else c->setVisible(false);
        }
        c->updateBadge();
    }
    updateBackgroundLayerClicks();
    if (!locked) deleter_.reset(); // the deleter belongs to locked views
    // Presentation ends a move or resize in progress but keeps the selection, the new cords and
    // the cord handles. Those go when the view is locked.
    if (locked || presentation) {
        removeInspectorButton();
        if (moving_) endMovingBoxes();
        if (resizing_) endSizingBoxes();
        if (locked) {
            endNewCords(true);
            removePatchlineHandles();
            deselectAll(); // a locked view has no selection
        }
        content_->setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    // layoutCanvas may change the scrollable area, so the scroll position is taken before it and
    // put back after, to keep the same place in view across a mode change.
    const juce::Point<int> topLeft = viewport_->getViewPosition();
    layoutCanvas();
    viewport_->setViewPosition(topLeft);
    content_->repaint();
}

void PatcherComponent::updateBackgroundLayerClicks() {
    // The bglocked attribute matters while editing. In a locked view the background boxes take
    // clicks whatever its value.
    const bool take = isLocked() || !object_attr_getlong(patcher_, gensym("bglocked"));
    layer(kBackgroundBoxLayer).setInterceptsMouseClicks(false, take);
}

void PatcherComponent::refreshImageBuffering() {
    for (auto &c : boxes_)
        if (object_attr_getlong(c->box(), gensym("useimagebuffer"))) {
            // The cached picture is switched off before it is switched on, so a box that already
            // had one goes through the change as well.
            c->setCachedPicture(false);
            c->setCachedPicture(true);
        }
    viewport_->setBufferedToImage(false);
}

PatcherComponent *PatcherComponent::getOutermostCanvas() {
    PatcherComponent *outer = this;
    // The walk does not stop at the first canvas it meets. For a canvas in a box of canvas A,
    // itself in a box of canvas B, the result is B; a canvas that is not nested returns itself.
    for (juce::Component *p = getParentComponent(); p; p = p->getParentComponent())
        if (auto *c = dynamic_cast<PatcherComponent *>(p)) outer = c;
    return outer;
}

void PatcherComponent::toggleScalingTool() {
    if (scalingTool_) {
        scalingTool_.reset();
    } else {
        // Turning the tool on needs a selection to scale; without one nothing changes. Turning it
        // off works with an empty selection too.
        if (boxSelection.getNumSelected() == 0) return;
        scalingTool_ = std::make_unique<BoxScalingComponent>(*this);
        layer(kEditingAidLayer).addAndMakeVisible(*scalingTool_);
        scalingTool_->toFront(false);
        scalingTool_->updateZoomedBounds();
    }
    // Reached after both switching on and switching off, so the sizing handles of each selected
    // component follow the change.
    for (SelectableComponent *s : boxSelection) {
        updateSizingHandles(s);
        s->repaint();
    }
}

// Shows a marked area in the overlay of the current mode. The canvas owns the tinge and the
// pointer returned is a loan: unless keep is set, the tinge fades after kShowMs and is destroyed
// by onFaded, so a caller should not hold on to the pointer.
TingeComponent *PatcherComponent::showTinge(const t_rect &span, bool keep) {
    auto tinge = std::make_unique<TingeComponent>(&zoom_, span);
    TingeComponent *t = tinge.get();
    layer(isPresentation() ? kPresentationOverlayLayer : kPatchingOverlayLayer).addAndMakeVisible(*t);
    t->updateZoomedBounds();
    t->onFaded = [this](TingeComponent &done) {
        // Found by address at the time of the fade, because other tinges may have come and gone
        // and shifted the places in the list.
        auto it = std::find_if(tinges_.begin(), tinges_.end(), [&done](auto &p) { return p.get() == &done; });
        if (it != tinges_.end()) tinges_.erase(it);
    };
    if (!keep) t->fadeAfter(TingeComponent::kShowMs);
    tinges_.push_back(std::move(tinge));
    return t;
}

void PatcherComponent::paint(juce::Graphics &g) {
    // The viewport's area is cut out before filling, so the grey is not painted beneath it.
    g.excludeClipRegion(viewport_->getBounds());
    g.fillAll(juce::Colour(0xffd3d3d3));
}

void PatcherComponent::resized() {
    // The viewport gets its new size first, since the view is told about the resize next and
    // layoutCanvas then works out the scrollable area.
    viewport_->setBounds(getLocalBounds());
    if (view_) object_method(view_, gensym("resizenotify"));
    layoutCanvas();
}

bool PatcherComponent::hitTest(int x, int y) { return juce::Component::hitTest(x, y); }

void PatcherComponent::visibilityChanged() {
    if (!isShowing()) {
        clearHover();
        refreshImageBuffering();
    }
}

void PatcherComponent::lookAndFeelChanged() {
    if (view_) object_method(view_, gensym("updatelookandfeel"));
}

void PatcherComponent::focusGained(FocusChangeType) {
    if (content_) content_->grabKeyboardFocus();
}

juce::Point<double> PatcherComponent::patcherPoint(const juce::MouseEvent &e) const {
    // The position of a mouse event is relative to the component that received it, which may be a
    // box or the content, so that component is passed along for the conversion.
    return zoom_.componentToCanvas(*e.eventComponent, e.position);
}

long PatcherComponent::modifierBits(const juce::MouseEvent &e) const { return modifierBitsOf(e.mods); }

// Finds the cord at a world point. The cord of an active handle wins wherever the point is, with
// segment 0, so a handle drag does not lose its cord when the pointer strays. Otherwise a hidden
// cord layer gives nothing, and selected cords are tried before the rest, so that where cords
// overlap the selected one is taken.
PatchlineComponent *PatcherComponent::patchlineAt(juce::Point<int> world, int &segment) {
    segment = 0;
    if (activeHandle_ && activeHandle_->cordComponent()) return activeHandle_->cordComponent();
    if (!layer(kCordLayer).isVisible()) return nullptr;
    auto hits = [&](PatchlineComponent *c) {
        if (!c || !c->isVisible()) return false;
        const juce::Point<int> local = world - c->getPosition();
        return c->hitTestPoint(local.x, local.y, segment);
    };
    for (SelectableComponent *s : cordSelection)
        if (auto *c = dynamic_cast<PatchlineComponent *>(s); hits(c)) return c;
    for (auto &c : cords_)
        if (hits(c.get())) return c.get();
    return nullptr;
}

void PatcherComponent::repaintRubberBand() {
    if (rubberBand_.getWidth() == 0 && rubberBand_.getHeight() == 0) return;
    // One pixel is added on each side for the outline: a band at (100, 50) of 30 by 20 repaints
    // (99, 49) of 32 by 22. Adding the world's position turns it into content coordinates, as the
    // repaint is asked of the content.
    const juce::Rectangle<int> r(rubberBand_.getX() - 1, rubberBand_.getY() - 1, rubberBand_.getWidth() + 2,
                                 rubberBand_.getHeight() + 2);
    content_->repaint(r + world_->getPosition());
}

// The empty background of an unlocked view: a press lets go of the
// selection (unless Shift is held) or selects the cord under it, a drag
// draws the rubber band or moves an edge of the initial window rectangle,
// and a quick double click makes a new object box.
void PatcherComponent::mouseDown(const juce::MouseEvent &e) {
    buttonDown_ = true;
    content_->grabKeyboardFocus();
    const juce::Point<int> at = e.getEventRelativeTo(world_.get()).getPosition();
    // Kept in world pixels. downPoint_ stays fixed for the whole gesture as the anchor of the
    // rubber band and of an edge drag, while lastPoint_ follows the pointer.
    downPoint_ = lastPoint_ = at;
    rightReleaseMarker_ = false;
    clearMouseTrail();
    addToMouseTrail(at);
    rubberBand_ = {at.x, at.y, 0, 0};
    if (editingBox_) editingBox_->endTextEditing();
    if (isLocked()) {
        // The lock state at the press decides for the whole gesture. If the view is unlocked
        // before the release, mouseDrag and mouseUp still leave early, and as no "startdrag" was
        // sent here, no "enddrag" follows.
        lockedAtMouseDown_ = true;
        return;
    }
    lockedAtMouseDown_ = false;
    notifyView("startdrag");
    // A press while a cord is being made belongs to that cord and leaves the selection alone. The
    // order of the tests matters: Alt takes back the last bend before an inlet or outlet is looked
    // at, a target completes the cord, and in segmented mode a press elsewhere adds a bend.
    // Without segmented mode such a press ends the cord.
    if (hasNewPatchlines()) {
        if (segmentedCord_ && e.mods.isAltDown()) {
            removeLastSegmentOfNewCord();
        } else if (!e.mods.isCtrlDown() && (hoverKind_ == kHitInlet || hoverKind_ == kHitOutlet) &&
                   dynamic_cast<BoxComponent *>(hoverComponent())) {
            completeNewCord(e.mods.isShiftDown());
        } else if (!segmentedCord_) {
            endNewCords(true);
        } else {
            addSegmentToNewCord(at);
        }
        return;
    }
    // A right press keeps the selection as Shift does. The boxes are let go before the cord test,
    // but the cord selection is left for pressPatchline to settle if a cord is under the pointer.
    const bool keep = e.mods.isShiftDown() || e.mods.isRightButtonDown();
    if (!keep) boxSelection.deselectAll();
    int segment = 0;
    if (PatchlineComponent *cord = patchlineAt(at, segment)) {
        pressPatchline(e, *cord, segment);
        return;
    }
    const OpenRectEdges edges = hitTestOpenRectEdges(zoom_.referenceToCanvas(at.toFloat()));
    if (!edges.right && !edges.bottom) {
        if (!keep) cordSelection.deselectAll();
        return;
    }
    // The initial window rectangle's edge: one step from press to release.
    openRectDrag_ = edges;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    openRectAtPress_ = {0, 0, 0, 0};
    if (object_attr_getvalueof(patcher_, gensym("openrect"), &ac, &av) == KERNEL_ERR_NONE && av && ac >= 4)
        openRectAtPress_ = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    sysmem_freeptr(av);
    // In device mode the edge was measured against the device width, so the drag has to start from
    // that value and not from the window rectangle.
    if (edges.deviceWidth) openRectAtPress_.width = object_attr_getfloat(patcher_, gensym("devicewidth"));
    // mouseUp closes this transaction, so all the values set during the drag become one undo step.
    // The flag keeps a second one from being opened, and lets the destructor close it if no
    // release comes.
    if (!transactionOpen_) {
        jpatchercontroller_begintransaction_tr(
            controller(), edges.deviceWidth ? "Change Device Width" : "Change Initial Window Position");
        transactionOpen_ = true;
    }
}

// Tells which edges of the initial window rectangle a canvas point can take. The rectangle is
// measured from the canvas origin, so the edges lie at x = width and y = height. If the view's
// owner says that the height cannot be sized, the device width and height are used and the right
// edge alone can be dragged.
PatcherComponent::OpenRectEdges PatcherComponent::hitTestOpenRectEdges(juce::Point<double> c) {
    OpenRectEdges edges;
    t_atom_long canWidth = 1, canHeight = 1;
    if (t_object *owner = view_ ? static_cast<t_object *>(object_attr_getobj(view_, gensym("owner"))) : nullptr)
        if (object_getmethod(owner, gensym("cansizeopenrect")))
            object_method(owner, gensym("cansizeopenrect"), &canWidth, &canHeight);
    double width = 0, height = 0;
    if (!canHeight) {
        edges.deviceWidth = true;
        width = object_attr_getfloat(patcher_, gensym("devicewidth"));
        height = object_attr_getfloat(patcher_, gensym("deviceheight"));
    } else {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(patcher_, gensym("openrect"), &ac, &av) == KERNEL_ERR_NONE && av && ac >= 4) {
            width = atom_getfloat(av + 2);
            height = atom_getfloat(av + 3);
        }
        // Outside the test above, so the memory is released even when fewer than four values came
        // back.
        sysmem_freeptr(av);
    }
    // With a width of 400 and a height of 300, the point (401.5, 120) takes the right edge: it is
    // 1.5 away and 120 is below 302. The point (399, 301) is within 2 of both edges and takes the
    // corner. A height under 1 puts no limit on y.
    edges.right = canWidth && width > 0 && std::abs(c.x - width) <= kOpenRectEdgeReach &&
                  (height < 1 || c.y < height + kOpenRectEdgeReach);
    edges.bottom = canHeight && !edges.deviceWidth && height != 0 && std::abs(c.y - height) <= kOpenRectEdgeReach &&
                   (width < 1 || c.x < width + kOpenRectEdgeReach);
    return edges;
}

void PatcherComponent::dragOpenRect(juce::Point<int> world) {
    const juce::Point<double> now = zoom_.referenceToCanvas(world.toFloat());
    const juce::Point<double> then = zoom_.referenceToCanvas(downPoint_.toFloat());
    const t_rect &r = openRectAtPress_;
    // The change is measured from the press and not from the last event, so clamping and rounding
    // do not add up. A width of 300 pressed at x = 301 and dragged to 341 gives 340; dragged to
    // -100 it would give -101 and is held at 5.
    const double width = openRectDrag_.right ? std::max(kOpenRectMinimum, r.width + now.x - then.x) : r.width;
    const double height = openRectDrag_.bottom ? std::max(kOpenRectMinimum, r.height + now.y - then.y) : r.height;
    if (openRectDrag_.deviceWidth) {
        t_atom a;
        atom_setfloat(&a, width);
        jpatchercontroller_setpatcherattrvalue(controller(), gensym("devicewidth"), 1, &a);
        return;
    }
    t_atom av[4];
    atom_setfloat(av, r.x);
    atom_setfloat(av + 1, r.y);
    atom_setfloat(av + 2, width);
    atom_setfloat(av + 3, height);
    jpatchercontroller_setpatcherattrvalue(controller(), gensym("openrect"), 4, av);
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &e) {
    if (isCurrentlyBlockedByAnotherModalComponent() || isLocked() || lockedAtMouseDown_) return;
    autoscrollForDrag(e);
    const juce::Point<int> at = e.getEventRelativeTo(world_.get()).getPosition();
    if (at == lastPoint_) return;
    // The first case that fits owns the move, and the later ones are not tried. A handle drag that
    // involves several cords is left alone here but still keeps the rubber band from starting.
    if (hasNewPatchlines()) {
        updateNewCord(at);
    } else if (segmentCord_) {
        dragCordSegment(lastPoint_, at);
    } else if (activeHandle_ && hitKind_ == kHitCord) {
        if (!handleDragSeveral_) dragPatchlineHandle(e);
    } else if (openRectDrag_.right || openRectDrag_.bottom) {
        dragOpenRect(at);
    } else if (hitKind_ == kHitNothing) {
        if (!rubberBandActive_) {
            // The selection as it was before the band is noted on each box and cord at the first
            // move, before selectInRect changes it for the first time.
            rubberBandActive_ = true;
            for (auto &c : boxes_) c->getProperties().set("selected_at_drag_start", c->isSelected());
            for (auto &c : cords_) c->getProperties().set("selected_at_drag_start", c->isSelected());
        } else {
            // Repaints the old band before it is replaced; without this, a shrinking band would
            // leave traces outside its new area.
            repaintRubberBand();
        }
        rubberBand_ = juce::Rectangle<int>(downPoint_, at);
        repaintRubberBand();
        selectInRect(e.mods.isAltDown(), &rubberBand_, e.mods.isShiftDown());
    }
    // Set after the cases above, because dragCordSegment needs the previous point to know how far
    // the pointer went.
    lastPoint_ = at;
    addToMouseTrail(at);
}

void PatcherComponent::mouseUp(const juce::MouseEvent &e) {
    if (lockedAtMouseDown_) {
        buttonDown_ = false;
        if (e.mods.isCtrlDown() && view_) object_method(view_, gensym("updatecommand"), gensym("edit"));
        return;
    }
    // Completing a cord or making an object can run code that closes this canvas. After those
    // calls the pointer is checked before a member is touched.
    juce::Component::SafePointer<PatcherComponent> self(this);
    const bool band = rubberBandActive_;
    rubberBandActive_ = false;
    if (hasNewPatchlines()) {
        // In segmented mode, and after a connection that goes on (Shift),
        // the cord stays with the pointer until a press ends it.
        if ((!segmentedCord_ && !cordCompleted_) || e.mods.isCtrlDown()) {
            // Ctrl drops the cord even in segmented mode. Otherwise the release tries to connect,
            // and a cord that finds no target is ended.
            if (e.mods.isCtrlDown()) endNewCords(true);
            else if (!completeNewCord(e.mods.isShiftDown())) endNewCords();
            if (!self) return;
        }
        previousHitKind_ = hitKind_;
        hitKind_ = kHitNothing;
        hitIndex_ = 0;
        addedByShiftClick_ = false;
        buttonDown_ = false;
        notifyView("enddrag");
        return;
    }
    // Ctrl held at the end of a rubber band toggles the scaling tool for what the band has just
    // selected.
    if (band && e.mods.isCtrlDown()) toggleScalingTool();
    if (transactionOpen_) {
        jpatchercontroller_endtransaction(controller());
        transactionOpen_ = false;
    } else if (!band && !e.mods.isShiftDown() && !e.mods.isCtrlDown() && !e.mods.isAltDown() &&
               hitKind_ == kHitNothing && previousHitKind_ == kHitNothing && e.getNumberOfClicks() >= 2 &&
               e.getLengthOfMousePress() < 400) {
        // Reached on a quick second click on empty background without modifiers. previousHitKind_
        // makes sure that the first click hit nothing as well, so clicking an item and then the
        // background makes no object. The point is snapped when the view's grid snapping is on.
        juce::Point<double> c = zoom_.referenceToCanvas(e.getEventRelativeTo(world_.get()).position);
        if (object_attr_getlong(view_, gensym("gridsnap"))) jpatcher_snaptogrid_point(patcher_, &c.x, &c.y);
        newObjectAtPoint(c.x, c.y, modifierBitsOf(e.mods));
        if (!self) return;
    }
    // A Shift click on a cord deselects it on release, unless addedByShiftClick_ is set; without
    // that flag, the click that added a cord would remove it again.
    if (hitKind_ == kHitCord && e.mods.isShiftDown() && !addedByShiftClick_) {
        int segment = 0;
        if (PatchlineComponent *cord = patchlineAt(downPoint_, segment)) cordSelection.deselect(cord);
    }
    const bool segmentDragged = segmentCord_ != nullptr;
    previousHitKind_ = hitKind_;
    hitKind_ = kHitNothing;
    hitIndex_ = 0;
    addedByShiftClick_ = false;
    openRectDrag_ = {};
    segmentCord_ = nullptr;
    segmentIndex_ = 0;
    dragFlag_ = false;
    // Must come before the band is emptied, since repaintRubberBand does nothing for an empty one
    // and the last outline would stay on screen.
    repaintRubberBand();
    rubberBand_ = {};
    notifyView("enddrag");
    // The new layout waits until the drag state is cleared and the view has heard "enddrag".
    if (segmentDragged) layoutCanvas();
    buttonDown_ = false;
    int segment = 0;
    // The gesture may have moved things under the pointer, so the hover is worked out anew from
    // the release point instead of waiting for the next move.
    if (PatchlineComponent *cord = patchlineAt(e.getEventRelativeTo(world_.get()).getPosition(), segment)) {
        setHover(kHitCord, cord, segment);
        tellListeners([this](PatcherComponentListener &l) { l.patchlineMouseUp(*this); });
    } else {
        clearHover();
    }
}

void PatcherComponent::pointerEntered() {
    // A canvas nested in a box passes the pointer's arrival on to that box; a top-level canvas has
    // no such parent and does nothing. The clue is updated here if the canvas that holds the box
    // is locked, whereas pointerLeft clears it in both modes.
    BoxComponent *box = findParentComponentOfClass<BoxComponent>();
    if (!box) return;
    box->tellBoxMouseClients("boxmouseenter");
    if (box->canvas().isLocked()) box->updateClue();
}

void PatcherComponent::pointerLeft() {
    BoxComponent *box = findParentComponentOfClass<BoxComponent>();
    if (!box) return;
    box->tellBoxMouseClients("boxmouseleave");
    box->clearClue();
}

// Over a cord the hover names it; a locked view with "lockededit" on also
// offers the cord deleter there. Elsewhere in an unlocked view the cursor
// shows where an edge of the initial window rectangle can be dragged.
void PatcherComponent::mouseMove(const juce::MouseEvent &e) {
    const juce::Point<int> at = e.getEventRelativeTo(world_.get()).getPosition();
    lastPoint_ = at;
    addToMouseTrail(at);
    // The cord follows the pointer here without a button held, as happens in segmented mode. Hover
    // and cursor are left alone meanwhile.
    if (hasNewPatchlines()) {
        updateNewCord(at);
        return;
    }
    removeInspectorButton();
    inspectorDismissed_ = nullptr;
    int segment = 0;
    PatchlineComponent *cord = patchlineAt(at, segment);
    if (!cord) {
        clearHover();
        // The window edges cannot be dragged in a locked view, so the cursor is not changed there.
        if (isLocked()) return;
        const OpenRectEdges edges = hitTestOpenRectEdges(zoom_.referenceToCanvas(at.toFloat()));
        content_->setMouseCursor(edges.right && edges.bottom ? juce::MouseCursor::BottomRightCornerResizeCursor
                                 : edges.right               ? juce::MouseCursor::RightEdgeResizeCursor
                                 : edges.bottom              ? juce::MouseCursor::BottomEdgeResizeCursor
                                                             : juce::MouseCursor::NormalCursor);
        return;
    }
    if (!isLocked()) {
        setHover(kHitCord, cord, segment);
        tellListeners([this](PatcherComponentListener &l) { l.patchlineMouseMove(*this); });
        return;
    }
    // A locked cord has its own hover kind, so listeners get the locked notices and not the
    // editing ones.
    setHover(kHitLockedCord, cord, segment);
    if (object_attr_getlong(patcher_, gensym("lockededit"))) {
        const juce::Point<double> c = zoom_.referenceToCanvas(at.toFloat());
        showPatchlineDeleter(*cord, c.x, c.y);
    }
}

void PatcherComponent::setDragInProgress(bool active) {
    // Repaints on a real change alone, so it can be called repeatedly during a drag at no cost.
    if (active == dragInProgress_) return;
    dragInProgress_ = active;
    content_->repaint();
}

} // namespace tessel::patcherview
