// Guides and snapping for moved and sized boxes. The reference box's edges
// are snapped first (to other boxes' edges and centres, then to an abutting
// place, then to the grid); the moving boxes then follow by how far its
// edges moved.
//
// A straight cord to or from another box is a snap target too (the box moves,
// or is sized, until the cord runs straight); the moving boxes follow through
// the editing controller, in the same transaction.
#include "kernel/toolkit_text.h"
#include "patcherview/sizing_listener.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "editing/controller_edits.h"
#include "patcherview/alignment_guide_component.h"
#include "patcherview/box_component.h"
#include "patcherview/canvas_snapping.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_viewport.h"
#include "tessel/box/jbox.h"
#include "tessel/app/translation.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/attribute_access.h"
#include "tessel/kernel/symbol.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/transactions.h"
#include "uikit/bubble_message_component.h"

namespace tessel::patcherview {

namespace {

// Applies to mouse gestures only. Other moves use a tolerance of 0 and show guides without the
// boxes being shifted.
constexpr double kMouseTolerance = 3.0;
// Added on each side: a box 100 by 20 at (50, 50) is searched around as 120 by 40 at (40, 40).
constexpr double kNeighbourReach = 10.0;
// These numbers go to jpatcher_alignmentsnap as they are, so they must not be renumbered. The
// horizontal centre is an x coordinate and the vertical centre a y coordinate.
enum AlignMode {
    kAlignLeft = 1,
    kAlignTop = 2,
    kAlignRight = 3,
    kAlignBottom = 4,
    kAlignVerticalCentre = 5,
    kAlignHorizontalCentre = 6
};

// Shared by the alignment tries of one guidesAndSnapping call. `moving` travels with every query
// so that a box can't line up with itself or with one that moves along.
struct Snapper {
    t_object *patcher, *view;
    std::vector<t_atom> moving;
    double tolerance;

    // The box whose edge of `mode` lies within the tolerance of `value`
    // (among `among`, or all boxes), `value` moved onto that edge.
    t_object *snap(double &value, t_atom_long mode, std::vector<t_atom> *among = nullptr) {
        // The mode picks the axis. The other coordinate goes in as 0 and whatever comes back in it
        // is dropped.
        const bool horizontal = mode == kAlignLeft || mode == kAlignRight || mode == kAlignHorizontalCentre;
        double x = horizontal ? value : 0, y = horizontal ? 0 : value;
        t_atom_long count = among ? t_atom_long(among->size()) : 0;
        // A count of 0 is also what a search among all boxes passes, so an empty list has to stop
        // here or it would look like no restriction.
        if (among && count == 0) return nullptr;
        t_object *box = jpatcher_alignmentsnap(patcher, view, &x, &y, count, among ? among->data() : nullptr,
                                               t_atom_long(moving.size()), moving.data(), mode, tolerance);
        // Without a match `value` keeps what the caller put in, so a caller may only use it as an
        // edge when a box is returned.
        if (box) value = horizontal ? x : y;
        return box;
    }

    // The boxes that meet the rectangle grown by the reach, the moving ones left out.
    std::vector<t_atom> neighbours(const t_rect &r) {
        // The list starts with every box of the patcher; the two calls below then narrow it in
        // place, with `n` as the running count.
        std::vector<t_atom> all;
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_atom a;
            atom_setobj(&a, b);
            all.push_back(a);
        }
        int32_t n = int32_t(all.size());
        const t_rect grown{r.x - kNeighbourReach, r.y - kNeighbourReach, r.width + 2 * kNeighbourReach,
                           r.height + 2 * kNeighbourReach};
        jpatcher_boxlist_filterrect(patcher, grown, jbox_rectattr_forview(view), &n, all.data());
        // The reference box meets its own grown rectangle, so without this step it would be
        // offered its own edges.
        jpatcher_boxlist_exclude(patcher, int32_t(moving.size()), moving.data(), &n, all.data());
        // Cuts off the leftover entries past `n`; a negative count is treated as none.
        all.resize(size_t(std::max(n, int32_t(0))));
        return all;
    }
};

// A cord without corners from another box, above, to the reference box
// below, or from the reference box down to another: the inlet or outlet
// index at the reference box's end, and both ends' x.
struct StraightCord {
    // Null means no cord was found. The distance from referenceX to otherX is how far the
    // reference box's end must travel to make the cord vertical.
    t_object *cord = nullptr;
    bool referenceIsDestination = false;
    t_atom_long index = 0;
    double referenceX = 0, otherX = 0;
};

// The cord whose two ends are within the tolerance of one vertical line.
// A cord into the reference box is kept over one out of it; otherwise a
// later cord replaces the kept one unless its index is lower. While sizing,
// index 0 does not count: its end stays at the box's left.
StraightCord straightCordAt(t_object *patcher, t_object *reference, const std::vector<t_atom> &moving,
                            double tolerance, bool sizing) {
    // A cord between two moving boxes keeps its slant however far they go, so it can't serve as a
    // target.
    auto isMoving = [&moving](t_object *box) {
        return std::any_of(moving.begin(), moving.end(), [box](const t_atom &a) { return a.a_w.w_obj == box; });
    };
    StraightCord kept;
    for (t_object *c = jpatcher_get_firstline(patcher); c; c = jpatchline_get_nextline(c)) {
        t_object *from = jpatchline_get_box1(c), *to = jpatchline_get_box2(c);
        const bool intoReference = to == reference;
        if ((!intoReference && from != reference) || isMoving(intoReference ? from : to)) continue;
        if (jpatchline_get_nummidpoints(c) > 0) continue;
        double sx = 0, sy = 0, ex = 0, ey = 0;
        if (jpatchline_get_startpoint(c, &sx, &sy) != KERNEL_ERR_NONE ||
            jpatchline_get_endpoint(c, &ex, &ey) != KERNEL_ERR_NONE)
            continue;
        // The start must lie strictly above the end. With a tolerance of 3, ends at x 100 and
        // 102.5 qualify, and ends at 100 and 104 do not.
        if (!(sy < ey) || std::abs(ex - sx) > tolerance) continue;
        const t_atom_long index = intoReference ? jpatchline_get_inletnum(c) : jpatchline_get_outletnum(c);
        if (sizing && index == 0) continue;
        // An incoming cord that turns up after an outgoing one still has to pass the index test:
        // with outlet 2 kept, a later cord into inlet 1 does not replace it, while one into inlet
        // 2 does.
        if (kept.cord && ((kept.referenceIsDestination && !intoReference) || index < kept.index)) continue;
        kept = {c, intoReference, index, intoReference ? ex : sx, intoReference ? sx : ex};
    }
    return kept;
}

// The vertical guide along a straight cord: both ends pulled in by 4, or
// less on a short cord; none when the pulled-in ends cross.
bool straightCordGuide(const StraightCord &m, double referenceShift, double &top, double &bottom) {
    // The end points are read before the boxes are shifted, so the coming vertical shift is added
    // to the reference box's end by hand.
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_get_startpoint(m.cord, &sx, &sy);
    jpatchline_get_endpoint(m.cord, &ex, &ey);
    if (m.referenceIsDestination) ey += referenceShift;
    else sy += referenceShift;
    const double length = std::abs(ey - sy);
    // A cord 14 or longer loses 4 at each end. Between 14 and 6 the guide stays 6 long (length 10
    // gives a pull of 2), and below 6 it covers the whole cord.
    const double pull = length < 14 ? std::max(0.0, (length - 6) / 2) : 4.0;
    top = std::min(sy, ey) + pull;
    bottom = std::max(sy, ey) - pull;
    return top <= bottom;
}

// Space left on each side of the box, in screen pixels, when the bubble is placed.
constexpr int kBubbleMargin = 10;
constexpr int kBubbleStyle = 1030; // temporary, ignores clicks and keys

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments from the second on against the format string in the first.
std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...) {
    // Longer text is cut at 511 characters. The description comes first in the read-outs, so a
    // very long one pushes the numbers out.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Never returns null. The text belongs to the symbol, so the caller must not free it.
const char *descriptionOf(t_object *box) {
    t_symbol *d = object_attr_getsym(box, gensym("description"));
    return d && d->s_name ? d->s_name : "";
}

} // namespace

// One box gives, for example, "dial: dx: 5 dy: -3, x: 105 y: 47"; several give "dx: 5 dy: -3",
// because they share no single position.
std::string moveReadout(const char *description, bool oneBox, int dx, int dy, int x, int y) {
    if (!oneBox) return formatted("dx: %d dy: %d", dx, dy);
    return formatted("%s: dx: %d dy: %d, x: %d y: %d", description ? description : "", dx, dy, x, y);
}

// The change in height is shown for one box only when it grows both ways; otherwise its height
// appears just as a size. With several boxes both changes are shown.
std::string sizeReadout(const char *description, bool oneBox, bool growBoth, int dw, int dh, int width, int height) {
    const char *d = description ? description : "";
    if (!oneBox) return formatted("\u0394w: %d \u0394h: %d", dw, dh);
    if (growBoth) return formatted("%s: \u0394w: %d \u0394h: %d, w: %d h: %d", d, dw, dh, width, height);
    return formatted("%s: \u0394w: %d, w: %d h: %d", d, dw, width, height);
}

// The timer is stopped here, while the members its callback uses still exist.
SizingPatcherComponentListener::~SizingPatcherComponentListener() {
    stopTimer();
    if (bubble_) bubble_->disappear();
}

// With canvas_ cleared, a later deleteGuides only forgets its pointers and no longer calls into
// the canvas.
void SizingPatcherComponentListener::release(PatcherComponent &) {
    stopTimer();
    canvas_ = nullptr;
}

// Both pointers end up null even without a canvas, so the next guides start from nothing.
void SizingPatcherComponentListener::deleteGuides(bool fade) {
    if (canvas_) {
        if (vertical_) canvas_->removeAlignmentGuide(vertical_.getComponent(), fade);
        if (horizontal_) canvas_->removeAlignmentGuide(horizontal_.getComponent(), fade);
    }
    vertical_ = horizontal_ = nullptr;
}

// The timer is stopped first, since one left from an earlier key move would fade the guides of the
// new gesture. canvas_ has to be set before deleteGuides, which removes guides through it.
void SizingPatcherComponentListener::started(PatcherComponent &canvas, bool followsMouse) {
    stopTimer();
    canvas_ = &canvas;
    deleteGuides(false);
    followsMouse_ = followsMouse;
    if (bubble_) bubble_->disappear();
    bubble_ = nullptr;
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) return; // no screen: the clue window
    auto *bubble = new uikit::MyBubbleMessageComponent(); // owns itself
    bubble->setFadeTimes(0, 0);
    bubble->addToDesktop(kBubbleStyle);
    bubble_ = bubble;
}

void SizingPatcherComponentListener::ended(PatcherComponent &canvas) {
    canvas_ = &canvas;
    if (bubble_) bubble_->disappear();
    bubble_ = nullptr;
    // After a key move the guides stay for kGuideLingerMs. A new step within that time stops the
    // timer in started(), so they go only after the last step.
    if (followsMouse_) deleteGuides(true);
    else startTimer(kGuideLingerMs);
}

void SizingPatcherComponentListener::timerCallback() {
    // A juce::Timer repeats until stopped, so this makes it fire once.
    stopTimer();
    deleteGuides(true);
}

void SizingPatcherComponentListener::boxesMoveStarted(PatcherComponent &canvas, bool followsMouse) {
    started(canvas, followsMouse);
}

// The handle isn't stored; boxesSized asks the canvas for it at each step. Sizing always counts as
// following the mouse.
void SizingPatcherComponentListener::boxesSizeStarted(PatcherComponent &canvas, int) { started(canvas, true); }

void SizingPatcherComponentListener::boxesMoveEnded(PatcherComponent &canvas) { ended(canvas); }
void SizingPatcherComponentListener::boxesSizeEnded(PatcherComponent &canvas) { ended(canvas); }

// Picks the reference box, snaps, then reports. The read-out has to come last so that it shows the
// snapped position.
void SizingPatcherComponentListener::boxesMoved(PatcherComponent &canvas) {
    canvas_ = &canvas;
    const auto &moving = canvas.movingBoxes();
    if (moving.empty() || !moving.front()) return;
    // Moves that don't follow the mouse keep this first box as the reference.
    BoxComponent *reference = moving.front().getComponent();
    if (followsMouse_) {
        // The pressed box when it moves; else the moving box nearest the
        // top-left of their span.
        auto *hover = dynamic_cast<BoxComponent *>(canvas.hoverComponent());
        if (!hover) return;
        // Selection stands in for "is moving" here. If the nearest box has no component, the first
        // moving box stays the reference.
        if (!hover->isSelected()) {
            std::vector<t_atom> atoms = canvas.movingBoxAtoms();
            t_rect span{};
            jpatcher_boxspan(canvas.patcher(), canvas.view(), t_atom_long(atoms.size()), atoms.data(), &span);
            t_object *nearest = nullptr;
            jpatcher_boxlist_nearestbox(canvas.patcher(), canvas.view(), span.x, span.y, int32_t(atoms.size()),
                                        atoms.data(), &nearest);
            if (BoxComponent *c = nearest ? canvas.getBoxComponent(nearest) : nullptr) reference = c;
        } else {
            reference = hover;
        }
    }
    // Snapping sets box rectangles through the controller, so the component is held weakly and
    // tested again before it is used.
    juce::Component::SafePointer<BoxComponent> safe(reference);
    guidesAndSnapping(canvas, *reference, kMoveEdges);
    if (!followsMouse_ || !safe) return;
    const t_rect r = safe->currentRect();
    auto &p = safe->getProperties();
    // Without a stored start the current value stands in and the change reads 0. The cast drops
    // the fraction: from 40 to 52.5 reads 12.
    const int dx = int(r.x - double(p.getWithDefault("start_x", r.x)));
    const int dy = int(r.y - double(p.getWithDefault("start_y", r.y)));
    const bool one = canvas.movingBoxes().size() == 1;
    showReadout(canvas, *safe, moveReadout(descriptionOf(safe->box()), one, dx, dy, int(r.x), int(r.y)),
                one ? "Move Object" : "Move Objects");
}

// Guides and snapping follow the box under the pointer, while the numbers come from the first
// moving box, which may be another one.
void SizingPatcherComponentListener::boxesSized(PatcherComponent &canvas) {
    canvas_ = &canvas;
    auto *hover = dynamic_cast<BoxComponent *>(canvas.hoverComponent());
    if (!hover || canvas.movingBoxes().empty()) return;
    guidesAndSnapping(canvas, *hover, edgeFlagsOfHandle(canvas.sizingHandle()));
    // Fetched after snapping, because the list or its first component may have changed by then.
    BoxComponent *first = canvas.movingBoxes().empty() ? nullptr : canvas.movingBoxes().front().getComponent();
    if (!first) return;
    const t_rect r = first->currentRect();
    auto &p = first->getProperties();
    const int dw = int(r.width - double(p.getWithDefault("start_width", r.width)));
    const int dh = int(r.height - double(p.getWithDefault("start_height", r.height)));
    const bool one = canvas.movingBoxes().size() == 1;
    showReadout(canvas, *first,
                sizeReadout(descriptionOf(first->box()), one, jbox_get_growboth(first->box()) != 0, dw, dh,
                            int(r.width), int(r.height)),
                one ? "Size Object" : "Size Objects");
}

void SizingPatcherComponentListener::showReadout(PatcherComponent &canvas, BoxComponent &box, const std::string &text,
                                                 const char *headline) {
    // Without a bubble the text goes to the clue window, under the translated headline.
    if (!bubble_) {
        jclue_settext(0, symbol_tr(gensym(headline))->s_name, text.c_str());
        return;
    }
    const t_rect r = box.currentRect();
    juce::Component &world = canvas.world();
    // The bubble sits on the desktop, so both corners go through the zoom and then to screen
    // coordinates. Corners at (200, 100) and (260, 130) give a target of 80 by 50 at (190, 90).
    const juce::Point<int> a = world.localPointToGlobal(canvas.zoom().canvasToReference(r.x, r.y));
    const juce::Point<int> b = world.localPointToGlobal(canvas.zoom().canvasToReference(r.x + r.width, r.y + r.height));
    const juce::Rectangle<int> target(a.x - kBubbleMargin, a.y - kBubbleMargin,
                                      std::max(0, b.x - a.x + 2 * kBubbleMargin), std::max(0, b.y - a.y + 2 * kBubbleMargin));
    bubble_->showNear(target, tessel::kernel::toolkitText(text.c_str()));
}

void SizingPatcherComponentListener::guidesAndSnapping(PatcherComponent &canvas, BoxComponent &reference,
                                                       int flags) {
    // Comes before the test of the snap modes, so that guides vanish on the next step once both
    // modes are off.
    deleteGuides(false);
    bool grid = false, objects = false;
    canvas.getSnapModes(grid, objects);
    if (!grid && !objects) return;
    const bool moving = (flags & kEdgeMove) != 0;
    Snapper s{canvas.patcher(), canvas.view(), {}, followsMouse_ ? kMouseTolerance : 0.0};
    for (auto &c : canvas.movingBoxes())
        if (c) {
            t_atom a;
            atom_setobj(&a, c->box());
            s.moving.push_back(a);
        }
    // R stays as the untouched starting point. x, y, r and b are the working edges that the stages
    // below adjust; no box changes until the loop at the end.
    const t_rect R = reference.currentRect();
    double x = R.x, y = R.y, r = R.x + R.width, b = R.y + R.height;
    // Null means no box matched on that axis, which is what leaves the axis to the grid.
    t_object *across = nullptr, *down = nullptr; // the boxes aligned with horizontally and vertically
    double guideX = 0, guideY = 0;
    StraightCord straight;
    // Moves keep the width: an edge matched on the right shifts the left.
    auto setRight = [&](double snapped) {
        // In a move from x 100 and r 150, a right edge snapped to 152 puts x at 102 and leaves r
        // at 150.
        if (moving) x += snapped - r;
        else r = snapped;
    };
    auto setBottom = [&](double snapped) {
        if (moving) y += snapped - b;
        else b = snapped;
    };
    if (objects) {
        const double gap = boxSnapMargin();
        if (!canvas.isPresentation()) {
            straight = straightCordAt(s.patcher, reference.box(), s.moving, s.tolerance, !moving);
            const double shift = straight.otherX - straight.referenceX;
            if (straight.cord && moving) {
                x += shift;
            } else if (straight.cord && straight.index != 0) {
                // The inlets or outlets spread over the width: the one at
                // `index` moves index/(n-1) as far as the right edge.
                const t_atom_long n = straight.referenceIsDestination ? jbox_countinlets(reference.box())
                                                                      : jbox_countoutlets(reference.box());
                // With 5 inlets, index 2 and a shift of 3, the right edge goes 4 * 3 / 2 = 6. The
                // test for index 0 above also keeps this from dividing by zero.
                r += double(n - 1) * shift / double(straight.index);
            } else {
                straight = {};
            }
        }
        // Scratch value, reloaded before each try. The first match wins: left edge, centre, right
        // edge, then an abutting place. A failed try sets `across` back to null.
        double v = x;
        if (straight.cord) {
            // The cord decides the horizontal place.
        } else if ((flags & kEdgeLeft) && (across = s.snap(v, kAlignLeft))) {
            x = guideX = v;
        } else if ((flags & kEdgeLeft) && (v = x + R.width / 2, across = s.snap(v, kAlignHorizontalCentre))) {
            // Only the distance the centre moved is added: x 100 and width 40 put the centre at
            // 120, and a snap to 122 makes x 102.
            x += v - (R.x + R.width / 2);
            guideX = v;
        } else if ((v = r, across = s.snap(v, kAlignRight))) {
            setRight(v);
            guideX = v;
        } else {
            // Only nearby boxes count for abutting; otherwise a box far up or down the patcher
            // could pull this one beside it.
            std::vector<t_atom> near = s.neighbours(R);
            if ((v = x, across = s.snap(v, kAlignRight, &near))) {
                // The box stops a margin away from its neighbour, but the guide runs along the
                // neighbour's own edge.
                x = v + gap;
                guideX = v;
            } else if ((v = r, across = s.snap(v, kAlignLeft, &near))) {
                setRight(v - gap);
                guideX = v;
            }
        }
        // Same order for the vertical axis. A straight cord fixes only the horizontal place, so it
        // is not asked about here.
        v = y;
        if ((flags & kEdgeTop) && (down = s.snap(v, kAlignTop))) {
            y = guideY = v;
        } else if ((flags & kEdgeTop) && (v = y + R.height / 2, down = s.snap(v, kAlignVerticalCentre))) {
            y += v - (R.y + R.height / 2);
            guideY = v;
        } else if ((v = b, down = s.snap(v, kAlignBottom))) {
            setBottom(v);
            guideY = v;
        } else {
            std::vector<t_atom> near = s.neighbours(R);
            if ((v = y, down = s.snap(v, kAlignBottom, &near))) {
                y = v + gap;
                guideY = v;
            } else if ((v = b, down = s.snap(v, kAlignTop, &near))) {
                setBottom(v - gap);
                guideY = v;
            }
        }
    }
    if (grid) {
        double unused = 0;
        // An axis already aligned to a box or a cord is left alone, since the grid would pull it
        // off again. `unused` takes the result for the other axis.
        if (!across && !straight.cord) {
            jpatcher_snaptogrid_point(s.patcher, &x, &unused);
            jpatcher_snaptogrid_point(s.patcher, &r, &unused);
        }
        if (!down) {
            jpatcher_snaptogrid_point(s.patcher, &unused, &y);
            jpatcher_snaptogrid_point(s.patcher, &unused, &b);
        }
    }
    const EdgeDeltas d = edgeDeltas(flags, R, x, y, r, b);
    if (double top = 0, bottom = 0; straight.cord && straightCordGuide(straight, d.top, top, bottom)) {
        // Drawn from the other box's end, which stays where it is while the reference box moves to
        // it.
        vertical_ = canvas.addAlignmentGuide(straight.otherX + 4, top, straight.otherX + 4, bottom);
    } else if (across) {
        const t_rect a = boxRectForView(across, canvas.view());
        // The guide spans both boxes, the reference at its snapped place: one from y 20 to 60 and
        // one from 100 to 140 give a guide from 20 to 140.
        vertical_ = canvas.addAlignmentGuide(guideX, std::min(a.y, R.y + d.top), guideX,
                                             std::max(a.y + a.height, R.y + R.height + d.bottom));
    }
    if (down) {
        const t_rect a = boxRectForView(down, canvas.view());
        horizontal_ = canvas.addAlignmentGuide(std::min(a.x, R.x + d.left), guideY,
                                               std::max(a.x + a.width, R.x + R.width + d.right), guideY);
    }
    // Placed after the guides, so that they show even when nothing has to shift. Moves that don't
    // follow the mouse end here and their boxes are left as they are.
    if (!followsMouse_ || (d.left == 0 && d.top == 0 && d.right == 0 && d.bottom == 0)) return;
    t_symbol *attr = jbox_rectattr_forview(canvas.view());
    t_object *ctl = canvas.controller();
    const double dw = d.right - d.left, dh = d.bottom - d.top;
    // The cords follow once all boxes stand at their snapped places: a cord
    // between two of them never sees one moved and the other not.
    jpatcher_deferlineupdates_begin(canvas.patcher());
    // Each box gets the reference box's change added to its own rectangle, which keeps the
    // distances between them.
    for (auto &c : canvas.movingBoxes()) {
        // Skip rather than return: leaving the function here would miss the call that ends the
        // deferral.
        if (!c) continue;
        t_object *box = c->box();
        t_rect n = c->currentRect();
        n.x += d.left;
        n.y += d.top;
        // A box that can't grow still takes the shift in position.
        if (!jbox_get_nogrow(box)) {
            if (jbox_get_growboth(box)) {
                n.width += dw;
                n.height += dh;
            } else if (jbox_get_growy(box)) {
                const double w0 = n.width, h0 = n.height;
                // The larger change leads and the other side follows the old proportions: 100 by
                // 50 with dw 10 and dh 2 becomes 110 by 55. A side of 0 has no proportion, so the
                // other is then left as it was.
                if (std::abs(dw) > std::abs(dh)) {
                    n.width += dw;
                    if (w0 > 0) n.height = n.width * h0 / w0;
                } else {
                    n.height += dh;
                    if (h0 > 0) n.width = n.height * w0 / h0;
                }
            } else {
                // Here only the width changes, and the change in height is dropped.
                n.width += dw;
            }
        }
        // Layout of the message: rectangle attribute, kind of change, box, then x, y, width and
        // height. The count passed below must match.
        t_atom av[7];
        atom_setsym(av, attr);
        // A start_fontsize property on the component selects the variant that scales the font
        // along with the rectangle.
        atom_setlong(av + 1, c->getProperties().contains("start_fontsize") ? PatcherComponent::kSetBoxRectScalingFont
                                                                                : PatcherComponent::kSetBoxRect);
        atom_setobj(av + 2, box);
        atom_setfloat(av + 3, n.x);
        atom_setfloat(av + 4, n.y);
        atom_setfloat(av + 5, n.width);
        atom_setfloat(av + 6, n.height);
        jpatchercontroller_setboxrect(ctl, 7, av);
    }
    jpatcher_deferlineupdates_end(canvas.patcher());
}

} // namespace tessel::patcherview
