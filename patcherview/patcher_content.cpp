// The canvas's content component: background, device area and grid, the
// event relay to the canvas, and focus traversal between boxes.
#include "patcherview/patcher_content.h"

#include <cmath>

#include "graphics/toolkit.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_viewport.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"

namespace tessel::patcherview {

namespace {

// Rounds halves away from zero, so 16.5 becomes 17 and -16.5 becomes -17. Grid lines, tile sizes
// and the scroll correction all use this one rounding and so agree with each other.
int nearest(double v) { return int(std::lround(v)); }

juce::Colour patcherColour(t_object *patcher, const char *name, juce::Colour fallback) {
    t_jrgba c{};
    if (!patcher || object_attr_getcolor(patcher, gensym(name), &c) != KERNEL_ERR_NONE) return fallback;
    return tessel::graphics::toolkitColour(c);
}

// Succeeds only with at least n values; extra ones are ignored. On failure out is left untouched,
// so callers preset it and carry on with their defaults. The atom array the getter hands over
// belongs to this function, hence the free on both ways out.
bool readDoubles(t_object *o, const char *name, double *out, int n) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!o || object_attr_getvalueof(o, gensym(name), &ac, &av) != KERNEL_ERR_NONE || ac < n || !av) {
        sysmem_freeptr(av);
        return false;
    }
    for (int i = 0; i < n; ++i) out[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    return true;
}

// Moves focus between boxes of a locked view along their focus names.
class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
public:
    explicit PatcherKeyboardFocusTraverser(PatcherComponent &canvas) : canvas_(canvas) {}

    juce::Component *getNextComponent(juce::Component *current) override {
        return follow(current, "nextfocus", &canvas_.content());
    }
    juce::Component *getPreviousComponent(juce::Component *current) override {
        return follow(current, "prevfocus", &canvas_);
    }

private:
    juce::Component *follow(juce::Component *current, const char *attribute, juce::Component *fallback) {
        // While unlocked, focus stays on the content, which takes the editing keys, instead of
        // stepping from box to box.
        if (!canvas_.isLocked()) return &canvas_.content();
        // Only a box component itself has focus names to follow; any other focused component leads
        // to the fallback.
        auto *box = dynamic_cast<BoxComponent *>(current);
        if (!box) return fallback;
        t_symbol *name = object_attr_getsym(box->box(), gensym(attribute));
        if (!name || !*name->s_name) return fallback;
        // The attribute may hold a box's name or its id; the name wins when both would match.
        t_object *target = jpatcher_getnamedbox(canvas_.patcher(), name);
        if (!target) target = jpatcher_getboxbyid(canvas_.patcher(), name);
        BoxComponent *c = target ? canvas_.getBoxComponent(target) : nullptr;
        // Only one step is taken: a target that is disabled or refuses focus ends in the fallback,
        // and its own focus name is not followed.
        if (c && c->getWantsKeyboardFocus() && c->isEnabled()) return c;
        return fallback;
    }

    PatcherComponent &canvas_;
};

} // namespace

// Shifts a colour towards black or white, whichever stands out. The limit 384 is three times 128:
// a grey of 128 per channel gets black ink, one of 127 (sum 381) gets white. The amount is the
// opacity of the ink.
juce::Colour contrastedColour(juce::Colour c, float amount) {
    const int sum = c.getRed() + c.getGreen() + c.getBlue();
    const juce::Colour ink = sum >= 384 ? juce::Colours::black : juce::Colours::white;
    return c.overlaidWith(ink.withAlpha(amount));
}

PatcherContentComponent::PatcherContentComponent(PatcherComponent &canvas) : canvas_(canvas) {
    setWantsKeyboardFocus(true);
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
}

void PatcherContentComponent::paint(juce::Graphics &g) {
    if (!canvas_.isLocked()) {
        paintEditing(g);
        return;
    }
    const juce::Colour c = patcherColour(canvas_.patcher(), "locked_bgcolor", juce::Colours::white);
    if (!renderingSnapshot) {
        t_object *holder = nullptr;
        if (t_object *view = canvas_.view()) object_method(view, gensym("getholder"), &holder);
        if (holder && object_getmethod(holder, gensym("paintsbackground")))
            object_method(holder, gensym("paintsbackground"));
    }
    g.fillAll(c);
}

void PatcherContentComponent::paintEditing(juce::Graphics &g) {
    t_object *patcher = canvas_.patcher();
    const juce::Colour c = patcherColour(patcher, "editing_bgcolor", juce::Colours::white);
    const juce::Point<int> origin = canvas_.zoom().canvasToComponent(*this, 0, 0);
    // The device area is shown only while the view is in the mode the patcher opens in. Both
    // values are reduced to booleans first, so any two nonzero values count as equal.
    const bool showDevice =
        (object_attr_getlong(canvas_.view(), gensym("presentation")) != 0) ==
        (object_attr_getlong(patcher, gensym("openinpresentation")) != 0);
    double w = object_attr_getfloat(patcher, gensym("devicewidth"));
    double h = object_attr_getfloat(patcher, gensym("deviceheight"));
    double open[4] = {0, 0, 0, 0};
    readDoubles(patcher, "openrect", open, 4);
    // Each dimension falls back on its own: a devicewidth of 400, a deviceheight of 0 and an
    // openrect of 100 100 640 480 give an area of 400 by 480.
    if (w == 0) w = open[2];
    if (h == 0) h = open[3];
    juce::Rectangle<int> device;
    if (showDevice && (w != 0 || h != 0)) {
        const juce::Point<int> corner = canvas_.zoom().canvasToComponent(*this, w, h);
        device = {origin.x, origin.y, corner.x - origin.x, corner.y - origin.y};
    }
    if (device.isEmpty()) {
        g.setColour(c);
        g.fillRect(origin.x, origin.y, getWidth() - origin.x, getHeight() - origin.y);
    } else {
        juce::RectangleList<int> rest(getLocalBounds());
        // Cutting the device area out of the surround means no pixel is filled with both colours.
        rest.subtract(device);
        g.setColour(contrastedColour(c, 0.05f));
        g.fillRectList(rest);
        g.setColour(c);
        g.fillRect(device);
    }
    rebuildGridImage(c);
    if (cellW_ > 0 && cellH_ > 0 && grid_.isValid()) {
        const juce::Rectangle<int> visible = canvas_.viewport().getViewArea();
        const double ox = std::fmod(double(origin.x), cellW_);
        const double oy = std::fmod(double(origin.y), cellH_);
        // A tile is a whole number of pixels wide while its cells need not be, so every repeat
        // drifts by remainderX_. The correction takes back the drift gathered up to the visible
        // edge: with tiles of 512 pixels and a remainder of 0.5, a view scrolled to 5120 is ten
        // tiles along and shifts by 5 pixels.
        const int x = int(ox) - nearest(double(visible.getX()) / grid_.getWidth() * remainderX_);
        const int y = int(oy) - nearest(double(visible.getY()) / grid_.getHeight() * remainderY_);
        g.setTiledImageFill(grid_, x, y, 1.0f);
        g.fillRect(visible);
    }
    if (!device.isEmpty()) {
        g.setColour(contrastedColour(c, 0.7f));
        // Drawn last so the grid cannot cover it, and one pixel outside the area so the area keeps
        // its full size.
        g.drawRect(device.expanded(1), 1);
    }
}

void PatcherContentComponent::rebuildGridImage(juce::Colour c) {
    double size[2] = {0, 0};
    if (!readDoubles(canvas_.patcher(), "gridsize", size, 2) || size[0] == 0 || size[1] == 0) {
        // Zero cells tell paintEditing to draw no grid. They also differ from any usable size, so
        // the image is rebuilt once the grid size is valid again.
        cellW_ = cellH_ = 0;
        return;
    }
    const double zoom = canvas_.zoom().zoom;
    const double w = zoom * size[0], h = zoom * size[1];
    if (w <= 0 || h <= 0) return;
    const auto style = uint8_t(object_attr_getlong(canvas_.view(), gensym("grid")) != 0 ? 1 : 0);
    // The image depends on cell size, style and background colour alone, so scrolling reuses it,
    // while a zoom change alters the cell size and rebuilds it.
    if (gridMade_ && w == cellW_ && h == cellH_ && style == gridStyle_ && c == gridColour_) return;
    auto extent = [](double cell, double &remainder) {
        // Packs as many whole cells as come to about 512 pixels into one tile, to keep the number
        // of repeats low. A cell of 16.5 gives 31 cells, 511.5 pixels rounded to 512, and a
        // remainder of 0.5; the remainder is negative when rounding goes down.
        const int n = cell < 512 ? nearest(512.0 / cell) : 1;
        const int pixels = cell < 512 ? nearest(n * cell) : nearest(cell);
        remainder = pixels - n * cell;
        return std::max(1, pixels);
    };
    const int iw = extent(w, remainderX_), ih = extent(h, remainderY_);
    grid_ = juce::Image(juce::Image::ARGB, iw, ih, true);
    {
        juce::Graphics gg(grid_);
        if (style) {
            gg.setColour(contrastedColour(c, 0.1f));
            // Each line is rounded from its exact position, not stepped by a rounded width, so
            // errors do not add up: cells of 16.5 put lines at 0, 17, 33 and 50.
            for (int k = 0; nearest(k * w) < iw; ++k) gg.fillRect(nearest(k * w), 0, 1, ih);
            for (int k = 0; nearest(k * h) < ih; ++k) gg.fillRect(0, nearest(k * h), iw, 1);
        } else {
            gg.setColour(contrastedColour(c, 0.2f));
            for (int i = 0; nearest(i * w) < iw; ++i)
                for (int j = 0; nearest(j * h) < ih; ++j) gg.fillRect(nearest(i * w), nearest(j * h), 1, 1);
        }
    }
    cellW_ = w;
    cellH_ = h;
    gridStyle_ = style;
    gridColour_ = c;
    gridMade_ = true;
}

void PatcherContentComponent::paintOverChildren(juce::Graphics &g) {
    const juce::Rectangle<int> band = canvas_.rubberBand();
    if (band.isEmpty()) return;
    // The band is kept in world pixels; adding the world's position turns it into this component's
    // coordinates.
    const juce::Rectangle<float> r = (band + canvas_.world().getPosition()).toFloat();
    g.setColour(juce::Colour(0x204d4d4d));
    g.fillRect(r);
    g.setColour(juce::Colour(0xa04d4d4d));
    g.drawRect(r, 1.0f);
}

void PatcherContentComponent::mouseMove(const juce::MouseEvent &e) { canvas_.mouseMove(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseEnter(const juce::MouseEvent &) {}
void PatcherContentComponent::mouseExit(const juce::MouseEvent &) { canvas_.clearHover(); }
void PatcherContentComponent::mouseDown(const juce::MouseEvent &e) { canvas_.mouseDown(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e) { canvas_.mouseDrag(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseUp(const juce::MouseEvent &e) { canvas_.mouseUp(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &) {}

// A key the canvas does not handle returns false and travels on to the parents. The canvas's own
// keyPressed declines everything, so no key is handled twice.
bool PatcherContentComponent::keyPressed(const juce::KeyPress &key) { return canvas_.handleKeyPress(key); }
bool PatcherContentComponent::keyStateChanged(bool isKeyDown) { return canvas_.handleKeyStateChanged(isKeyDown); }

std::unique_ptr<juce::ComponentTraverser> PatcherContentComponent::createKeyboardFocusTraverser() {
    // The traverser holds nothing but the canvas reference, so a fresh one per request loses no
    // state.
    return std::make_unique<PatcherKeyboardFocusTraverser>(canvas_);
}

} // namespace tessel::patcherview
