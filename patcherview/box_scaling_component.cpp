// The scaling tool's handles, its gesture and what it does to the boxes:
// each box keeps its place relative to the frame's edges, so that doubling
// the frame's width doubles the boxes' distances from its left edge.
//
// A rubber band drawn with Ctrl toggles it: a frame with nine handles over
// the boxes selected when it was made; edge and corner handles scale the
// boxes' places (and their sizes unless Ctrl is held) and the corner points
// of their cords (through jpatchercontroller_setattrforobjects), the frame
// moves them, each gesture one "Scale" transaction, with a bubble reading out
// the move or size in percent.
#include "kernel/toolkit_text.h"
#include "patcherview/box_scaling_component.h"

#include <algorithm>
#include <cstdio>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/canvas_snapping.h"
#include "patcherview/patcher_component.h"
#include "patcherview/selectable_component.h"
#include "tessel/box/jbox.h"
#include "object/liveness.h"
#include "tessel/kernel/memory.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"
#include "uikit/bubble_message_component.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/transactions.h"

namespace tessel::patcherview {

namespace {

// Handles run clockwise from the top left corner: even numbers are corners, odd ones edges.
// Opposite handles share a cursor. The order has to match the places in resized().
juce::MouseCursor scalingCursorOf(int handle) {
    switch (handle) {
    case 0:
    case 4: return juce::MouseCursor::TopLeftCornerResizeCursor;
    case 2:
    case 6: return juce::MouseCursor::TopRightCornerResizeCursor;
    case 1:
    case 5: return juce::MouseCursor::UpDownResizeCursor;
    case 3:
    case 7: return juce::MouseCursor::LeftRightResizeCursor;
    case BoxScalingComponent::kMoveHandle: return juce::MouseCursor::DraggingHandCursor;
    default: return juce::MouseCursor::NormalCursor;
    }
}

// Reads a number kept on the component under the name, 0 when it is not set.
double property(BoxComponent &c, const char *name) { return double(c.getProperties().getWithDefault(name, 0.0)); }

constexpr int kBubbleMargin = 10;
constexpr int kBubbleStyle = 1030; // temporary, ignores clicks and keys

const char *translated(const char *word) { return symbol_tr(gensym(word))->s_name; }

} // namespace

// The text of the bubble. A frame taken from 200 to 300 wide reads width=150.0%; a side that
// started at zero reads 100, which avoids a division by zero. Ctrl changes the label only when
// scaling, not when moving.
std::string scalingReadout(int handle, bool ctrl, const t_rect &start, const t_rect &current) {
    char values[256];
    if (handle == BoxScalingComponent::kMoveHandle) {
        std::snprintf(values, sizeof values, "\u0394x=%.0f \u0394y=%.0f", current.x - start.x, current.y - start.y);
    } else {
        const double w = start.width != 0 ? 100 * current.width / start.width : 100;
        const double h = start.height != 0 ? 100 * current.height / start.height : 100;
        std::snprintf(values, sizeof values, "%s=%.1f%% %s=%.1f%%", translated("width"), w, translated("height"), h);
    }
    const char *label = handle == BoxScalingComponent::kMoveHandle ? "move" : ctrl ? "scale spacing" : "scale";
    return std::string(translated(label)) + ": " + values;
}

// The boxes and the cords connected to them are fixed here; a later change of the selection does
// not alter what the tool scales. They are kept as atoms because the patcher calls take atom
// arrays.
BoxScalingComponent::BoxScalingComponent(PatcherComponent &canvas)
    : ZoomableComponent(&canvas.zoom()), canvas_(canvas) {
    for (SelectableComponent *s : canvas.boxSelection) {
        // A band also selects cords: the tool scales only boxes.
        if (!dynamic_cast<BoxComponent *>(s)) continue;
        t_atom a;
        atom_setobj(&a, s->getObject());
        boxes_.push_back(a);
    }
    t_atom_long n = 0;
    t_atom *cords = nullptr;
    if (!boxes_.empty() && jpatcher_linesconnectedto(canvas.patcher(), t_atom_long(boxes_.size()), boxes_.data(), &n,
                                                     &cords) == KERNEL_ERR_NONE &&
        cords) {
        // The answer is a kernel block, copied so that it can be freed at once.
        cords_.assign(cords, cords + n);
        sysmem_freeptr(cords);
    }
}

BoxScalingComponent::~BoxScalingComponent() {
    // The bubble owns itself, so it is told to disappear and is not deleted.
    if (bubble_) bubble_->disappear();
}

// The rectangle around the boxes in this view, read afresh at each call; all zeros when there are
// no boxes.
t_rect BoxScalingComponent::span() const {
    t_rect r{0, 0, 0, 0};
    if (!boxes_.empty())
        jpatcher_boxspan(canvas_.patcher(), canvas_.view(), t_atom_long(boxes_.size()),
                         const_cast<t_atom *>(boxes_.data()), &r);
    return r;
}

// Also refreshes current_, which the handles, the hit test, the start of a gesture and the readout
// all work from. The margin on each side leaves room for the handles that stick out of the frame.
void BoxScalingComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    current_ = span();
    x = current_.x - kHandleMargin;
    y = current_.y - kHandleMargin;
    width = current_.width + 2 * kHandleMargin;
    height = current_.height + 2 * kHandleMargin;
}

void BoxScalingComponent::resized() {
    const float w = float(current_.width), h = float(current_.height), d = kHandleSize / 2, s = kHandleSize;
    // Relative to the frame's top left corner, not the component's. Each square is centred on the
    // outline: in a frame of 200 by 100, handle 3 is centred on (200, 50).
    const juce::Point<float> places[8] = {{-d, -d},        {w / 2 - d, -d}, {w - d, -d},    {w - d, h / 2 - d},
                                          {w - d, h - d},  {w / 2 - d, h - d}, {-d, h - d}, {-d, h / 2 - d}};
    for (int i = 0; i < 8; ++i) handles_[size_t(i)] = {places[i].x, places[i].y, s, s};
    // Covers the whole frame and overlaps the inner halves of the squares.
    handles_[kMoveHandle] = {0, 0, w, h};
}

int BoxScalingComponent::handleAt(juce::Point<float> local) const {
    const juce::Point<double> c = getZoom()->componentToCanvas(*this, local);
    const juce::Point<float> p(float(c.x - current_.x), float(c.y - current_.y));
    // The small squares are tested before the move rectangle, so they win where the two overlap.
    for (int i = 0; i < 9; ++i)
        if (handles_[size_t(i)].contains(p)) return i;
    return -1;
}

// False in the margin between the handles, so the mouse there goes to the components underneath.
bool BoxScalingComponent::hitTest(int x, int y) { return handleAt(juce::Point<float>(float(x), float(y))) >= 0; }

void BoxScalingComponent::mouseMove(const juce::MouseEvent &e) { setMouseCursor(scalingCursorOf(handleAt(e.position))); }

void BoxScalingComponent::mouseExit(const juce::MouseEvent &) { setMouseCursor(juce::MouseCursor::NormalCursor); }

void BoxScalingComponent::mouseDown(const juce::MouseEvent &e) {
    active_ = handleAt(e.position);
    // The frame as it was at the press. The whole gesture is measured against it.
    start_ = current_;
    // Pressing alone opens no transaction; the first drag does, so a plain click leaves no step in
    // the history.
    gesture_ = false;
}

void BoxScalingComponent::mouseDrag(const juce::MouseEvent &e) {
    if (active_ < 0) return;
    // Screen distances become canvas units: 30 pixels at zoom 2 are 15 units. A zoom that is not
    // positive counts as 1.
    const double z = getZoom()->zoom > 0 ? getZoom()->zoom : 1.0;
    const double dx = e.getDistanceFromDragStartX() / z, dy = e.getDistanceFromDragStartY() / z;
    if (!gesture_) {
        std::vector<BoxComponent *> boxes;
        // Components are looked up again from the objects, and boxes that no longer have one are
        // left out.
        for (const t_atom &a : boxes_)
            if (BoxComponent *c = canvas_.getBoxComponent(static_cast<t_object *>(atom_getobj(&a)))) boxes.push_back(c);
        canvas_.beginMovingBoxes(boxes, "Scale", 1);
        gesture_ = true;
        corners_.clear();
        for (const t_atom &a : cords_) {
            CordCorners cc;
            cc.cord = static_cast<t_object *>(atom_getobj(&a));
            t_atom_long n = 0;
            t_atom *points = nullptr;
            // Corners are read once, at the start, so that each drag event scales the original
            // points and rounding does not build up. A freed cord, or one whose points cannot be
            // read, is recorded as unreadable and skipped later.
            cc.readable = tessel::object::isLiveObject(cc.cord) &&
                          object_attr_getvalueof(cc.cord, gensym("midpoints"), &n, &points) == KERNEL_ERR_NONE;
            if (points) {
                if (cc.readable) cc.points.assign(points, points + n);
                sysmem_freeptr(points);
            }
            corners_.push_back(std::move(cc));
        }
    }
    if (active_ == kMoveHandle) {
        canvas_.moveBoxes(dx, dy);
    } else {
        const int edges = edgeFlagsOfHandle(active_);
        // Only the edges belonging to the handle move, the others stay. With a frame from 10 to
        // 110, dragging the left handle by 20 gives 30 to 110, a width of 80.
        double left = start_.x, top = start_.y, right = start_.x + start_.width, bottom = start_.y + start_.height;
        if (edges & kEdgeLeft) left += dx;
        if (edges & kEdgeRight) right += dx;
        if (edges & kEdgeTop) top += dy;
        if (edges & kEdgeBottom) bottom += dy;
        // Adjusts the edges before anything is scaled, so that boxes and cords use the same
        // constrained frame.
        if (e.mods.isShiftDown()) PatcherComponent::constrainProportions(active_, left, top, right, bottom, start_);
        // Has to stay paired with the end call after the boxes are placed.
        jpatcher_deferlineupdates_begin(canvas_.patcher());
        scaleBoxes(left, top, right, bottom, !e.mods.isCtrlDown());
        jpatcher_deferlineupdates_end(canvas_.patcher());
        scaleCordCorners(left, top, right, bottom);
    }
    // Comes before the readout, which shows current_ and is placed around it.
    updateZoomedBounds();
    showReadout(e.mods.isCtrlDown());
}

void BoxScalingComponent::showReadout(bool ctrl) {
    if (!bubble_) {
        // With no display there is nowhere to put a bubble, and the gesture goes on without one.
        if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) return;
        auto *bubble = new uikit::MyBubbleMessageComponent(); // owns itself
        bubble->setFadeTimes(0, 0);
        bubble->addToDesktop(kBubbleStyle);
        bubble_ = bubble;
    }
    juce::Component &world = canvas_.world();
    const t_rect &r = current_;
    const juce::Point<int> a = world.localPointToGlobal(canvas_.zoom().canvasToReference(r.x, r.y));
    const juce::Point<int> b = world.localPointToGlobal(canvas_.zoom().canvasToReference(r.x + r.width, r.y + r.height));
    // The frame in screen coordinates, grown by 10 pixels on each side: corners at (100, 100) and
    // (300, 200) give a target at (90, 90) of 220 by 120.
    const juce::Rectangle<int> target(a.x - kBubbleMargin, a.y - kBubbleMargin,
                                      std::max(0, b.x - a.x + 2 * kBubbleMargin), std::max(0, b.y - a.y + 2 * kBubbleMargin));
    bubble_->showNear(target, tessel::kernel::toolkitText(scalingReadout(active_, ctrl, start_, current_).c_str()));
}

// Places each box from its rectangle at the start of the gesture, not its present one, so repeated
// drag events do not compound the scaling.
void BoxScalingComponent::scaleBoxes(double left, double top, double right, double bottom, bool scaleSizes) {
    const double oldW = start_.width, oldH = start_.height, newW = right - left, newH = bottom - top;
    // With the frame at 100 and its width going from 200 to 400, a box at 150 goes to 100 + 50 *
    // 400 / 200 = 200. A frame of zero width cannot be scaled, so its boxes only shift with the
    // left edge.
    auto mapX = [&](double x) { return oldW != 0 ? left + (x - start_.x) * newW / oldW : left + (x - start_.x); };
    auto mapY = [&](double y) { return oldH != 0 ? top + (y - start_.y) * newH / oldH : top + (y - start_.y); };
    t_symbol *attr = jbox_rectattr_forview(canvas_.view());
    t_object *ctl = canvas_.controller();
    for (auto &safe : canvas_.movingBoxes()) {
        BoxComponent *c = safe.getComponent();
        // A box deleted during the gesture leaves a null safe pointer.
        if (!c) continue;
        t_object *box = c->box();
        const double sx = property(*c, "start_x"), sy = property(*c, "start_y");
        const double sw = property(*c, "start_width"), sh = property(*c, "start_height");
        t_rect n{mapX(sx), mapY(sy), sw, sh};
        const bool sizes = scaleSizes && !jbox_get_nogrow(box);
        if (sizes) {
            // The width is the distance between the two mapped edges: a box from 150 to 190 in the
            // example above becomes 200 to 280, so 80 wide.
            n.width = mapX(sx + sw) - n.x;
            // Only boxes that grow both ways follow the frame's height. The second kind is made as
            // high as it is wide, and the rest keep their proportions, 40 by 20 becoming 80 by 40.
            // For those, a drag of the top or bottom edge alone changes the place but not the
            // size.
            if (jbox_get_growboth(box)) n.height = mapY(sy + sh) - n.y;
            else if (jbox_get_growy(box)) n.height = n.width;
            else n.height = sw != 0 ? n.width * sh / sw : sh;
        }
        t_atom av[7];
        atom_setsym(av, attr);
        // The font is scaled along only when the box changes size.
        atom_setlong(av + 1, sizes ? PatcherComponent::kSetBoxRectScalingFont : PatcherComponent::kSetBoxRect);
        atom_setobj(av + 2, box);
        atom_setfloat(av + 3, n.x);
        atom_setfloat(av + 4, n.y);
        atom_setfloat(av + 5, n.width);
        atom_setfloat(av + 6, n.height);
        jpatchercontroller_setboxrect(ctl, 7, av);
    }
}

// The corners keep their places relative to the frame's edges, as the boxes
// do. A cord whose corners could not be read keeps them.
void BoxScalingComponent::scaleCordCorners(double left, double top, double right, double bottom) {
    const double oldW = start_.width, oldH = start_.height, newW = right - left, newH = bottom - top;
    // The same mapping as in scaleBoxes; the two must agree, or the corners would drift away from
    // the boxes.
    auto mapX = [&](double x) { return oldW != 0 ? left + (x - start_.x) * newW / oldW : left + (x - start_.x); };
    auto mapY = [&](double y) { return oldH != 0 ? top + (y - start_.y) * newH / oldH : top + (y - start_.y); };
    static t_symbol *const sMidpoints = gensym("midpoints");
    t_object *ctl = canvas_.controller();
    std::vector<t_atom> scaled;
    for (const CordCorners &cc : corners_) {
        // Cords without corners are not written to. Liveness is tested again because a cord may go
        // during the gesture.
        if (!cc.readable || cc.points.size() < 2 || !tessel::object::isLiveObject(cc.cord)) continue;
        scaled.assign(cc.points.begin(), cc.points.end());
        // Points are x, y pairs, read from the start copy. A leftover odd value is passed on
        // unchanged.
        for (size_t i = 0; i + 1 < scaled.size(); i += 2) {
            atom_setfloat(&scaled[i], mapX(atom_getfloat(&cc.points[i])));
            atom_setfloat(&scaled[i + 1], mapY(atom_getfloat(&cc.points[i + 1])));
        }
        t_atom cord;
        atom_setobj(&cord, cc.cord);
        jpatchercontroller_setattrforobjects(ctl, 1, &cord, sMidpoints, 0, t_atom_long(scaled.size()), scaled.data());
    }
}

void BoxScalingComponent::mouseUp(const juce::MouseEvent &) {
    // Matches the beginMovingBoxes of the first drag, so it is skipped when nothing was dragged.
    if (gesture_) canvas_.endMovingBoxes();
    if (bubble_) bubble_->disappear();
    // The next gesture makes a new bubble.
    bubble_ = nullptr;
    corners_.clear();
    gesture_ = false;
    active_ = -1;
}

void BoxScalingComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    // White is used if the patcher's colour cannot be read.
    t_jrgba bg{1, 1, 1, 1};
    object_attr_getcolor(canvas_.patcher(), gensym("editing_bgcolor"), &bg);
    const juce::Colour base = juce::Colour::fromFloatRGBA(float(bg.red), float(bg.green), float(bg.blue), 1.0f);
    // Black on a light background and white on a dark one, so the handles show on either.
    const juce::Colour ink = (base.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white)
                                 .withAlpha(0.75f);
    g.setColour(base.interpolatedWith(ink, 0.75f).withAlpha(0.75f));
    // The handles are relative to the frame, while the component starts one margin further out.
    const float off = float(kHandleMargin) - 0.5f;
    for (const auto &h : handles_) {
        juce::Path p;
        p.addRectangle(h.translated(off, off));
        // The transform is applied to the path before stroking and does not widen the line, so the
        // thickness is multiplied by the zoom here.
        g.strokePath(p, juce::PathStrokeType(float(getZoom()->zoom)), t);
    }
}

} // namespace tessel::patcherview
