// The popup holder's component and its window follower: placement at the
// owner's toolbar item and on the screen, the outline with its arrow, the
// border, the click screen, the grow animation and the modal dismissal.
//
// On this platform a desktop window attached to another native window
// becomes its child, placed inside it; the popup is a temporary window of
// its own instead, kept in front of its owner by the follower.
#include "uikit/popup_holder_component.h"

#include <algorithm>
#include <cmath>

#include "graphics/toolkit.h"
#include "kernel/main_thread.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::uikit {

namespace {

constexpr int kItemMargin = 15; // beside an item wider than the popup
constexpr int kScreenMargin = 20;
constexpr int kItemGap = 5;
// Relative speeds for the JUCE animator: the bounds start out fast and slow to rest at the end.
constexpr double kAnimationStartSpeed = 3.0, kAnimationEndSpeed = 0.0;
const float kHalfPi = juce::MathConstants<float>::halfPi;
const float kPi = juce::MathConstants<float>::pi;

// The view answers by writing a component pointer through the argument. It starts as null, so a
// view that writes nothing gives null, as a null view does.
juce::Component *askComponent(t_object *view, const char *message) {
    if (!view) return nullptr;
    void *found = nullptr;
    object_method(view, gensym(message), &found);
    return static_cast<juce::Component *>(found);
}

// Drops the fraction towards zero, so 12.9 gives 12 and -3.7 gives -3, not -4.
int truncated(float v) { return int(v); }
int truncated(double v) { return int(v); }

// Where a popup of the size starts along the item's edge (item at start,
// of the length; the owner view from ownerStart, ownerLength long):
// centred on a short item; else centred on the owner unless that leaves
// the item's margin, and ending at least the margin past the item.
int alongItem(int start, int length, double ownerStart, double ownerLength, int size) {
    // Item at 100, 40 long, popup 60: 60 is under 80, so it starts at 100 + 20 - 30 = 90, with
    // equal overhang on both sides.
    if (size < 2 * length) return start + length / 2 - size / 2;
    // Item at 100, 30 long, owner from 0 to 400, popup 200: centring on the owner gives 100, but
    // the popup must start at least 15 before the item, so it starts at 85.
    int at = std::min(start - kItemMargin, truncated(ownerStart + double(truncated(ownerLength - size) / 2)));
    // With the item at 380 instead, the owner's centre wins with 100, but the popup would end at
    // 300, short of the item. It is moved to 380 + 30 - 200 + 15 = 225 and ends at 425, 15 past
    // the item.
    if (at + size < start + length + kItemMargin) at = start + length - size + kItemMargin;
    return at;
}

} // namespace

// ---- the follower ----

WindowFollower::WindowFollower(JPopupHolderComponent &popup, juce::Component &window, int edges)
    : popup_(popup), window_(&window), edges_(edges), last_(window.getBounds()) {
    // One listener serves both components, so the callbacks compare their argument with window_ to
    // tell them apart. The popup is held by reference and has to outlive the follower.
    window.addComponentListener(this);
    popup.addComponentListener(this);
}

WindowFollower::~WindowFollower() {
    if (window_) window_->removeComponentListener(this);
    popup_.removeComponentListener(this);
}

// Only changes are applied, never absolute places, so a popup dragged elsewhere keeps its new
// distance from the window.
void WindowFollower::componentMovedOrResized(juce::Component &c, bool, bool) {
    if (!window_) return;
    if (&c != window_) { // the popup itself: only the window's place is read again
        last_ = window_->getBounds();
        return;
    }
    const juce::Rectangle<int> now = window_->getBounds();
    // Left wins over right when both flags are set, and top over bottom. If the window is widened
    // at its right edge from 500 to 540, kLeft gives 0 and kRight gives 40.
    const int dx = (edges_ & kLeft) ? now.getX() - last_.getX() : (edges_ & kRight) ? now.getRight() - last_.getRight() : 0;
    const int dy = (edges_ & kTop) ? now.getY() - last_.getY() : (edges_ & kBottom) ? now.getBottom() - last_.getBottom() : 0;
    // Stored before the popup is moved, because that move calls this method again for the popup
    // while this call is still running.
    last_ = now;
    if (dx != 0 || dy != 0) popup_.setTopLeftPosition(popup_.getPosition() + juce::Point<int>(dx, dy));
}

void WindowFollower::componentBroughtToFront(juce::Component &c) {
    // False leaves the keyboard focus where it is; the popup only comes up above the window.
    if (&c == window_) popup_.toFront(false);
}

void WindowFollower::componentVisibilityChanged(juce::Component &c) {
    if (&c == window_) popup_.setVisible(window_->isVisible());
}

void WindowFollower::componentBeingDeleted(juce::Component &c) {
    if (&c != window_) return;
    // With the pointer cleared, the destructor doesn't touch the deleted window and the other
    // callbacks find nothing to follow.
    c.removeComponentListener(this);
    window_ = nullptr;
}

// ---- the popup ----

JPopupHolderComponent::JPopupHolderComponent(t_object *view) : heldview(view), toolbarcmd(gensym("")) {
    TESSEL_ASSERT_MAIN_THREAD();
    // Sizes the popup as well: a canvas of 200 by 100 with the default border of 3 and no arrow
    // makes it 206 by 106. A null view leaves the popup without content.
    setContentComponent(askComponent(heldview, "patchercomponent"));
    setWantsKeyboardFocus(false);
    // Presses on the canvas don't reach its parent by themselves, so the popup listens to it for
    // mouseDown() and mouseDrag(). False leaves out events of the canvas's nested children.
    contentwatch_ = askComponent(heldview, "patchercontentcomponent");
    if (contentwatch_) contentwatch_->addMouseListener(this, false);
}

JPopupHolderComponent::~JPopupHolderComponent() {
    // The follower and the mouse listening end first; the canvas isn't owned and would otherwise
    // keep a pointer to a popup that is gone.
    follower_.reset();
    if (contentwatch_) contentwatch_->removeMouseListener(this);
    if (clickscreenpanel_) clickscreenpanel_->removeMouseListener(this);
    releaseContent();
}

void JPopupHolderComponent::releaseContent() {
    // The safe pointer reads null if the canvas was deleted meanwhile, so there is then nothing to
    // remove.
    if (content_) removeChildComponent(content_.getComponent());
    content_ = nullptr;
}

void JPopupHolderComponent::setContentComponent(juce::Component *c) {
    releaseContent();
    content_ = c;
    if (!c) return;
    addAndMakeVisible(c);
    // A child just added lies on top, so the click screen has to be raised again or it would stop
    // covering the content.
    if (clickscreenpanel_) clickscreenpanel_->toFront(false);
    setBounds(getBorderInsets().addedTo(c->getBounds()));
}

// The room to leave on each side of the content. With a border of 3, an arrow of 16 and the arrow
// on the left, the left inset is 19 and the others are 3. Layout, outline and setRect() all depend
// on it.
juce::BorderSize<int> JPopupHolderComponent::getBorderInsets() const {
    const int t = juce::roundToInt(borderthickness);
    juce::BorderSize<int> b(t);
    if (drawarrow) {
        if (arrowside == kArrowTop) b.setTop(t + arrowsize);
        else if (arrowside == kArrowLeft) b.setLeft(t + arrowsize);
        else if (arrowside == kArrowBottom) b.setBottom(t + arrowsize);
        else b.setRight(t + arrowsize);
    }
    return b;
}

juce::Rectangle<int> JPopupHolderComponent::contentBounds() const {
    return getBorderInsets().subtractedFrom(getLocalBounds());
}

void JPopupHolderComponent::resized() {
    const juce::Rectangle<int> inside = contentBounds();
    if (content_) content_->setBounds(inside);
    if (clickscreenpanel_) clickscreenpanel_->setBounds(inside);
}

void JPopupHolderComponent::setBorderThickness(float t) {
    if (t == borderthickness) return;
    // Going from 3 to 5 gives -2, and reducing by a negative amount grows the popup by 2 on each
    // side, just what the insets gain.
    const int difference = juce::roundToInt(borderthickness) - juce::roundToInt(t);
    borderthickness = t;
    // The content keeps its place on the screen and its size.
    setBounds(getBounds().reduced(difference));
    resized();
    // A step from 3.0 to 3.2 rounds to the same inset and leaves the bounds alone, but the stroke
    // uses the unrounded width, so a repaint has to be asked for.
    repaint();
}

void JPopupHolderComponent::setClickScreenBlocksMouse(bool blocks) {
    clickscreenshouldblockmouse = blocks ? 1 : 0;
    // The panel is made when blocking is first turned on and then kept. Turning blocking off only
    // lets the mouse through to the content below.
    if (blocks && !clickscreenpanel_) {
        clickscreenpanel_ = std::make_unique<juce::Component>();
        addAndMakeVisible(*clickscreenpanel_);
        // The panel takes the presses meant for the canvas, so the popup listens to it too;
        // raising and dragging go on working with the screen in place.
        clickscreenpanel_->addMouseListener(this, false);
    }
    if (!clickscreenpanel_) return;
    clickscreenpanel_->setInterceptsMouseClicks(blocks, false);
    // The popup's size hasn't changed, so nothing else would give a new panel its bounds.
    resized();
}

void JPopupHolderComponent::setFollowEdges(int edges) {
    // Kept here as well as in the follower, since a follower made later starts from this value.
    followedges = edges;
    if (follower_) follower_->setEdges(edges);
}

// The held patcher's locked background; with no view, no patcher or a failed read it is half
// transparent black.
juce::Colour JPopupHolderComponent::getBackgroundColour() const {
    if (t_object *patcher = heldview ? patcherview_get_patcher(heldview) : nullptr) {
        t_jrgba c{0, 0, 0, 0};
        if (object_attr_getcolor(patcher, gensym("locked_bgcolor"), &c) == KERNEL_ERR_NONE)
            return graphics::toolkitColour(c);
    }
    return juce::Colours::black.withAlpha(0.5f);
}

// Runs clockwise from the top left around the content bounds, breaking the arrow's side for its
// tip. Each side's arrow points are therefore added in the direction of travel: rightwards on top,
// downwards on the right, leftwards below, upwards on the left.
juce::Path JPopupHolderComponent::createOutlinePath() const {
    juce::Path p;
    const juce::Rectangle<float> r = contentBounds().toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Too small for a shape, as when a grow animation starts from a strip one pixel wide.
    if (w <= 1.0f || h <= 1.0f) return p;
    const float c = bordercornersize, s = float(arrowsize), half = s / 2.0f;
    // The tip is kept in screen coordinates, so it stays on the item while the popup's bounds
    // change, and is converted for each drawing.
    const juce::Point<float> tip = getLocalPoint(nullptr, arrowtip).toFloat();
    const float px = tip.x, py = tip.y;
    // JUCE measures these angles clockwise from twelve o'clock, so 0 to half pi is the top right
    // corner. At corner size 0 the lines meet at the corners by themselves.
    auto arc = [&](float ax, float ay, float from, float to) {
        if (c > 0.0f) p.addArc(ax, ay, 2.0f * c, 2.0f * c, from, to);
    };
    p.startNewSubPath(x + c, y);
    if (drawarrow && arrowside == kArrowTop) {
        p.lineTo(px - half, y);
        p.lineTo(px, py);
        p.lineTo(px + half, y);
    }
    p.lineTo(x + w - c, y);
    arc(x + w - 2.0f * c, y, 0.0f, kHalfPi);
    if (drawarrow && arrowside == kArrowRight) {
        p.lineTo(x + w, py - half);
        p.lineTo(px, py);
        p.lineTo(x + w, py + half);
    }
    p.lineTo(x + w, y + h - c);
    arc(x + w - 2.0f * c, y + h - 2.0f * c, kHalfPi, kPi);
    if (drawarrow && arrowside == kArrowBottom) {
        p.lineTo(px + half, y + h);
        p.lineTo(px, py);
        p.lineTo(px - half, y + h);
    }
    p.lineTo(x + c, y + h);
    arc(x, y + h - 2.0f * c, kPi, kPi + kHalfPi);
    if (drawarrow && arrowside == kArrowLeft) {
        p.lineTo(x, py + half);
        p.lineTo(px, py);
        p.lineTo(x, py - half);
    }
    p.lineTo(x, y + c);
    arc(x, y, kPi + kHalfPi, 2.0f * kPi);
    p.closeSubPath();
    return p;
}

void JPopupHolderComponent::paint(juce::Graphics &g) {
    const juce::Colour background = getBackgroundColour();
    const float t = borderthickness;
    const bool border = t > 0.0f && bordercolor.getAlpha() != 0;
    // With an arrow, fill and border follow the outline around the content; without one they use
    // the popup's whole bounds.
    if (drawarrow) {
        const juce::Path outline = createOutlinePath();
        if (background.getAlpha() != 0) {
            g.setColour(background);
            g.fillPath(outline);
        }
        if (border) {
            g.setColour(bordercolor);
            g.strokePath(outline, juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        return;
    }
    const float w = float(getWidth()), h = float(getHeight());
    if (background.getAlpha() != 0) {
        g.setColour(background);
        g.fillRoundedRectangle(0.0f, 0.0f, w, h, bordercornersize);
    }
    if (border) {
        g.setColour(bordercolor);
        // A stroke is centred on its line, so the rectangle is moved in by half the thickness, 1.5
        // for a border of 3, to keep the outer half from being clipped.
        g.drawRoundedRectangle(t / 2.0f, t / 2.0f, w - t, h - t, bordercornersize, t);
    }
}

juce::Rectangle<int> JPopupHolderComponent::toolbarItem(int &bar) const {
    bar = 0;
    if (!ownerview || !toolbarcmd || toolbarcmd == gensym("")) return {};
    t_rect r{0, 0, 0, 0};
    t_atom_long code = 0;
    object_method(ownerview, gensym("gettoolbaritemscreenboundsandbar"), toolbarcmd, &r, &code);
    // Written as a negation so that a size that isn't a number is refused too. The zeroes set
    // above make an unanswered message end here.
    if (!(r.width > 0 && r.height > 0)) return {};
    bar = int(code);
    return {truncated(r.x), truncated(r.y), truncated(r.width), truncated(r.height)};
}

// Places the popup beside the item, chooses the arrow's side to face it and puts the tip at the
// middle of the item's edge. Nothing moves without a toolbar command.
void JPopupHolderComponent::positionAtToolbarItem() {
    if (!toolbarcmd || toolbarcmd == gensym("")) return;
    int b = 0;
    const juce::Rectangle<int> item = toolbarItem(b);
    const int ix = item.getX(), iy = item.getY(), iw = item.getWidth(), ih = item.getHeight();
    t_rect owner{0, 0, 0, 0};
    if (ownerview) object_attr_get_rect(ownerview, gensym("rect"), &owner);
    const int s = arrowsize;
    int W = getWidth(), H = getHeight();
    if (drawarrow) {
        W = std::max(0, W + 2 * s);
        H = std::max(0, H + 2 * s);
    }
    int x = 0, y = 0, tipX = 0, tipY = 0;
    if (b == 0 || b == 1) {
        // Codes 0 and 1 put the popup below and above the item, 2 to its left and other codes to
        // its right. positioninsidetoolbar swaps 0 with 1 and 2 with 3.
        const bool below = (b == 0 && !positioninsidetoolbar) || (b == 1 && positioninsidetoolbar);
        if (below) {
            arrowside = kArrowTop;
            tipY = iy + ih;
            y = truncated(float(iy + ih) + toolbaroffset);
        } else {
            arrowside = kArrowBottom;
            tipY = iy;
            // The popup's far edge has to keep the offset, so its height counts too: item top 500,
            // height 100 and offset 4 give 396.
            y = truncated(float(iy) - (float(H) + toolbaroffset));
        }
        x = alongItem(ix, iw, owner.x, owner.width, W);
        tipX = ix + iw / 2;
    } else {
        const bool left = (b == 2 && !positioninsidetoolbar) || (b == 3 && positioninsidetoolbar);
        if (left) {
            arrowside = kArrowRight;
            tipX = ix;
            x = truncated(float(ix) - (float(W) + toolbaroffset));
        } else {
            arrowside = kArrowLeft;
            tipX = ix + iw;
            x = truncated(float(ix + iw) + toolbaroffset);
        }
        y = alongItem(iy, ih, owner.y, owner.height, H);
        tipY = iy + ih / 2;
    }
    if (drawarrow) {
        // Along the item's edge the arrow's padding counted only for the placement and is taken
        // off again: 200 was placed as 232 and becomes 200, starting 16 further in.
        if (arrowside == kArrowLeft || arrowside == kArrowRight) {
            y += s;
            H = std::max(0, H - 2 * s);
        } else {
            x += s;
            W = std::max(0, W - 2 * s);
        }
    }
    // The side and the tip are settled before the bounds change, since resized() takes its insets
    // from the side.
    arrowtip = {tipX, tipY};
    setBounds(x, y, W, H);
}

void JPopupHolderComponent::positionForShow() {
    int b = 0;
    const juce::Rectangle<int> item = toolbarItem(b);
    juce::Rectangle<int> area;
    if (const juce::Displays::Display *d =
            juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getBounds().getCentre()))
        area = d->userArea;
    juce::Rectangle<int> r = getBounds();
    // Being partly off the screen is accepted: a popup with 30 pixels of its width inside the area
    // still reaches it after losing 20, and stays put.
    if (!area.isEmpty() && r.reduced(kScreenMargin).intersects(area)) return;
    // The far edge is corrected first and the near edge last, so a popup larger than the area
    // shows its left and top.
    if (r.getRight() > area.getRight()) r.setX(area.getRight() - r.getWidth());
    r.setX(std::max(r.getX(), area.getX()));
    if (r.getBottom() > area.getBottom()) r.setY(area.getBottom() - r.getHeight());
    r.setY(std::max(r.getY(), area.getY()));
    // The shift may have pushed the popup over its item. It then goes to the right of it if it
    // fits there with the gap, otherwise to the left.
    if (!item.isEmpty() && r.intersects(item))
        r.setX(item.getRight() + r.getWidth() + kItemGap < area.getRight() ? item.getRight() + kItemGap
                                                                          : item.getX() - r.getWidth() - kItemGap);
    setBounds(r);
}

void JPopupHolderComponent::setFollowedWindow(juce::Component *c) {
    juce::Component *window = c ? c->getTopLevelComponent() : nullptr;
    // The same window keeps its follower and the place it last saw. A follower whose window was
    // deleted returns null here and is replaced.
    if (follower_ && window && follower_->window() == window) return;
    follower_.reset();
    if (window) follower_ = std::make_unique<WindowFollower>(*this, *window, followedges);
}

void JPopupHolderComponent::setRect(juce::Rectangle<int> inside) { setBounds(getBorderInsets().addedTo(inside)); }

// The one pixel strip the popup grows from and shrinks to. Bounds from 100 to 400 grown from the
// right give x 399, width 1; an unknown setting gives the full bounds, so nothing grows.
juce::Rectangle<int> JPopupHolderComponent::edgeStrip() const {
    const juce::Rectangle<int> r = getBounds();
    switch (animationgrowpos) {
    case kGrowLeft: return r.withWidth(1);
    case kGrowTop: return r.withHeight(1);
    case kGrowRight: return r.withX(r.getRight() - 1).withWidth(1);
    case kGrowBottom: return r.withY(r.getBottom() - 1).withHeight(1);
    default: return r;
    }
}

void JPopupHolderComponent::animateIn() {
    // Read before the bounds shrink to the strip, as this is where the animation has to end.
    const juce::Rectangle<int> full = getBounds();
    setBounds(edgeStrip());
    setVisible(true);
    juce::Desktop::getInstance().getAnimator().animateComponent(this, full, 1.0f, animationtime, false,
                                                                kAnimationStartSpeed, kAnimationEndSpeed);
}

void JPopupHolderComponent::animateOut() {
    // True animates a snapshot in the popup's place, so hide() can take the real window away at
    // once. animateIn() resizes the popup itself.
    juce::Desktop::getInstance().getAnimator().animateComponent(this, edgeStrip(), 1.0f, animationtime, true,
                                                                kAnimationStartSpeed, kAnimationEndSpeed);
}

void JPopupHolderComponent::show(bool autodismiss) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (ownerview && followownerview) setFollowedWindow(askComponent(ownerview, "getcomponent"));
    // Has to come before the animation, which takes the current bounds as its final ones.
    positionForShow();
    if (animationtime > 0) animateIn();
    else setVisible(true);
    int flags = juce::ComponentPeer::windowIsTemporary;
    if (ignorekeypresses) flags |= juce::ComponentPeer::windowIgnoresKeyPresses;
    addToDesktop(flags);
    autodismissing = autodismiss ? 1 : 0;
    // While the popup is modal, a click elsewhere in the application arrives at
    // inputAttemptWhenModal(), which closes it.
    if (autodismissing) enterModalState(true);
}

void JPopupHolderComponent::hide() {
    if (heldview) object_attr_setlong(heldview, gensym("visible"), 0);
    // Otherwise the window's next visibility change would show the hidden popup again.
    if (follower_ && follower_->window()) follower_.reset();
    // Started while the popup is still visible, before the lines below hide it.
    if (animationtime > 0 && isVisible()) animateOut();
    setVisible(false);
    removeFromDesktop();
}

void JPopupHolderComponent::inputAttemptWhenModal() {
    if (!autodismissing) {
        juce::Component::inputAttemptWhenModal();
        return;
    }
    // Set only during a dismissal by an outside click, so isHiding() tells that case from a direct
    // call of hide().
    hiding_ = true;
    exitModalState(0);
    hide();
    hiding_ = false;
}

void JPopupHolderComponent::mouseDown(const juce::MouseEvent &e) {
    // Raising the followed window makes the follower raise the popup again, so the pair comes
    // forward in the right order.
    if (follower_ && follower_->window()) follower_->window()->toFront(true);
    dragstart_ = getPosition();
    juce::ignoreUnused(e);
}

void JPopupHolderComponent::mouseDrag(const juce::MouseEvent &e) {
    if (!candragbackground) return;
    // Screen positions are used because the popup moves under the mouse, which would shift local
    // ones. From x 100, a mouse going from 300 to 320 puts it at 120.
    setTopLeftPosition(dragstart_ + (e.getScreenPosition() - e.getMouseDownScreenPosition()));
}

} // namespace tessel::uikit
