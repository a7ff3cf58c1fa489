// The box "rectbar": a thin strip of keyed segments, each with a small
// state that picks its colour. Placed over a row of controls it shows which
// of them are set on the object itself (state 1) rather than inherited
// (state 0); a click on a segment flips it and tells the bar's clients.
// Main thread only.
#include "uikit/rectbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstring>

#include "box/box_view_services.h"
#include "graphics/toolkit.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::uikit::rectbar_box {

// The length of each segment array. They are allocated once and never grow.
constexpr int kSlots = 50;
// One slot stays free: at most this many segments are in use.
constexpr t_atom_long kMaxSegments = 49;
constexpr int32_t kRectbarBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;
constexpr int kStateColours = 8;

// A segment is one index into the four parallel arrays keys, starts, ends and states; only the
// first count entries mean anything. The starts and ends are x positions within the box. The box
// has to stay the first member, because a pointer to this struct is also used as a pointer to the
// object.
struct t_rectbar {
    t_jbox box;
    t_jrgba bgcolor, color, color2, color3, color4, color5, color6, playcolor;
    t_symbol **keys;
    t_object *caption;
    // If set, it is asked for the colour state of each segment drawn, with id telling it which bar
    // is asking. It isn't freed with the bar.
    t_object *statesupplier;
    t_atom_long id;
    double *starts;
    double *ends;
    unsigned char *states;
    int32_t count;
    // The index of the hovered segment, or -1 for none.
    t_atom_long mouseover;
    char expand, toggle, playbutton, pressed, showcaption, normalheight;
    // 0 paints a flat strip; another value is how much brighter the strip's top is than bgcolor.
    double gradient;
};

t_class *rectbarClass = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }

// State 0 is bgcolor, 1 is color, 2 is color2 and so on to 7, playcolor. A state outside that
// range, such as 9, falls back to bgcolor.
const t_jrgba &stateColour(const t_rectbar *x, int state) {
    const t_jrgba *order[kStateColours] = {&x->bgcolor, &x->color,  &x->color2, &x->color3,
                                           &x->color4,  &x->color5, &x->color6, &x->playcolor};
    return *order[state >= 0 && state < kStateColours ? state : 0];
}

t_jrgba brighter(const t_jrgba &c, double amount) {
    return tessel::graphics::colourFromToolkit(tessel::graphics::toolkitColour(c).brighter(float(amount)));
}

// Symbols are unique for their text, so comparing pointers is enough. Keys left in the arrays
// after a "clear" lie beyond count and aren't found.
int indexOf(const t_rectbar *x, t_symbol *key) {
    for (int i = 0; i < x->count; ++i)
        if (x->keys[i] == key) return i;
    return -1;
}

// A box has separate rectangles for patching and presentation, so the one for the view's mode is
// read. Without a view it is the patching one.
t_rect boxRect(t_rectbar *x, t_object *view) {
    t_rect r{};
    if (view && patcherview_get_presentation(view)) jbox_get_presentation_rect(&x->box.b_ob, &r);
    else jbox_get_patching_rect(&x->box.b_ob, &r);
    return r;
}

// The supplier's number comes back in the returned pointer itself. It changes only the colour:
// whether a segment is drawn, captioned or flipped still depends on the bar's own states.
int colourState(t_rectbar *x, int i) {
    if (!x->statesupplier) return x->states[i];
    return int(reinterpret_cast<t_atom_long>(
        object_method(x->statesupplier, sym("getstate"), reinterpret_cast<void *>(x->id),
                      reinterpret_cast<void *>(t_atom_long(i)))));
}

void hideCaption(t_rectbar *x) {
    if (x->caption) object_method(x->caption, sym("hide"));
}

int hitTest(t_rectbar *x, t_pt p) {
    // With normalheight 5, a point at y 5 is still in the strip and one at y 6 is below it.
    // Without expand, height doesn't matter.
    const bool inStrip = !x->expand || p.y <= x->normalheight;
    for (int i = 0; i < x->count; ++i) {
        // Both ends are excluded, so x 20 between segments 0 to 20 and 20 to 40 hits neither.
        // Where segments overlap, the one added first wins.
        if (!(x->starts[i] < p.x && p.x < x->ends[i])) continue;
        if (inStrip) return i;
        // Below the strip only the segment drawn at full height is there.
        if (i == x->mouseover) return i;
    }
    return -1;
}

// True when the hovered segment changed.
bool track(t_rectbar *x, t_object *view, t_pt p, t_symbol *notification) {
    // The test depends on the old mouseover below the strip, so it has to run before that is
    // replaced.
    const int hit = hitTest(x, p);
    if (hit == x->mouseover) return false;
    // Stored before the notification, so a client that reads the "mouseover" attribute in response
    // gets the new segment.
    x->mouseover = hit;
    if (notification) object_notify(x, notification, view);
    jbox_redraw(&x->box);
    // The caption offers the default value, so it appears only over a segment whose own state
    // isn't 0. In other cases a caption left from the previous segment is hidden.
    if (x->showcaption && hit >= 0 && x->states[hit] && x->caption) {
        object_method(x->caption, sym("hide"));
        double v[4] = {0, 0, 0, 0};
        if (view) object_attr_getdouble_array(view, sym("rect"), 4, v);
        const t_rect b = boxRect(x, view);
        // The view's place, the box's and the segment's add up: 100, 30 and 40 give x 170, and a
        // segment ending at 60 makes the area 20 wide.
        t_rect area{v[0] + b.x + x->starts[hit], v[1] + b.y, x->ends[hit] - x->starts[hit], b.height};
        object_method(x->caption, sym("show"), view, &area, const_cast<char *>(symbol_tr(sym("Set to Default Value"))->s_name), nullptr, nullptr,
                      nullptr, reinterpret_cast<void *>(t_atom_long(1)));
    } else {
        hideCaption(x);
    }
    return true;
}

// Draws the strip in the background colour first and the segments over it, so a segment that is
// skipped simply shows the strip.
void *paint(t_rectbar *x, t_object *view) {
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    const t_rect r = boxRect(x, view);
    const double nh = x->normalheight;
    jgraphics_rectangle(g, 0, 0, r.width, nh);
    if (x->gradient == 0) {
        jgraphics_set_source_jrgba(g, &x->bgcolor);
    } else {
        t_jpattern *pattern = jgraphics_pattern_create_linear(0, 0, 0, nh);
        // The gradient runs from the brighter colour at the top down to plain bgcolor at
        // normalheight.
        const t_jrgba top = brighter(x->bgcolor, x->gradient);
        jgraphics_pattern_add_color_stop_rgba(pattern, 0, top.red, top.green, top.blue, top.alpha);
        jgraphics_pattern_add_color_stop_rgba(pattern, 1, x->bgcolor.red, x->bgcolor.green, x->bgcolor.blue,
                                              x->bgcolor.alpha);
        jgraphics_set_source(g, pattern);
        jgraphics_pattern_destroy(pattern);
    }
    jgraphics_fill(g);
    for (int i = 0; i < x->count; ++i) {
        const bool hovered = i == x->mouseover;
        double h;
        // The hovered segment opens to the full height even in state 0. Otherwise a segment needs
        // a state other than 0 to be drawn, at strip height.
        if (hovered && x->expand) h = r.height;
        else if (x->states[i]) h = nh;
        else continue;
        t_jrgba c = stateColour(x, colourState(x, i));
        if (hovered) c = brighter(c, 0.25);
        const double w = x->ends[i] - x->starts[i];
        jgraphics_rectangle(g, x->starts[i], 0, w, h);
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_fill(g);
        if (hovered && x->playbutton) {
            const double s = x->starts[i];
            // The triangle scales with the segment: 20 wide and 10 high puts its corners at 6,2
            // and 14,5 and 6,8 from the segment's start.
            jgraphics_move_to(g, s + 0.3 * w, 0.2 * h);
            jgraphics_line_to(g, s + 0.7 * w, 0.5 * h);
            jgraphics_line_to(g, s + 0.3 * w, 0.8 * h);
            jgraphics_close_path(g);
            jgraphics_set_source_jrgba(g, &x->playcolor);
            jgraphics_fill(g);
        }
    }
    return nullptr;
}

// Also registered for "mouseenter", so entering the box starts the hover at once.
void *mousemove(t_rectbar *x, t_object *view, t_pt p, long) {
    track(x, view, p, sym("rectbar_track"));
    return nullptr;
}

void *mousedown(t_rectbar *x, t_object *view, t_pt p, long) {
    // track() does nothing while the segment stays the same, so the caption has to be hidden here;
    // after a press it stays away until the mouse reaches another segment.
    hideCaption(x);
    x->pressed = 1;
    track(x, view, p, sym("rectbar_track"));
    jbox_redraw(&x->box);
    return nullptr;
}

void *mouseup(t_rectbar *x, t_object *view, t_pt p, long) {
    x->pressed = 0;
    // Brings mouseover up to date without a "rectbar_track". The segment under the release is the
    // one clicked, wherever the press began.
    track(x, view, p, nullptr);
    const auto i = x->mouseover;
    if (i >= 0 && i < x->count) {
        // Sent before the flip, so a client reading the state now gets the old one.
        // "rectbar_modified" follows the flip and carries the key.
        object_notify(x, sym("rectbar_click"), view);
        if (x->toggle) {
            // A state other than 0 goes to 0, so state 3 becomes 0 and the next click makes it 1,
            // not 3.
            x->states[i] = x->states[i] ? 0 : 1;
            object_notify(x, sym("rectbar_modified"), x->keys[i]);
        }
    }
    jbox_redraw(&x->box);
    return nullptr;
}

void *mouseleave(t_rectbar *x, t_object *view, t_pt, long) {
    // Nothing was hovered, so clients aren't told again.
    if (x->mouseover < 0) return nullptr;
    x->mouseover = -1;
    object_notify(x, sym("rectbar_track"), view);
    hideCaption(x);
    jbox_redraw(&x->box);
    return nullptr;
}

void *clear(t_rectbar *x) {
    // Only the count goes back; the arrays stay allocated and their entries are overwritten as
    // segments are added.
    x->count = 0;
    jbox_redraw(&x->box);
    return nullptr;
}

void *addrect(t_rectbar *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Takes a key, a start, an end and optionally a state; fewer arguments or a key that isn't a
    // symbol are ignored.
    if (argc < 3 || !argv || argv[0].a_type != ATOMTYPE_SYM) return nullptr;
    t_symbol *key = atom_getsym(argv);
    // A missing state counts as 0, so adding a known key again without one resets it. Passing -1
    // keeps the state it has.
    const t_atom_long state = argc > 3 ? atom_getlong(argv + 3) : 0;
    int i = indexOf(x, key);
    if (i < 0) {
        // A full bar ignores a new key but can still move the segments it has, since those were
        // found above.
        if (x->count >= kMaxSegments) return nullptr;
        i = x->count++;
        x->keys[i] = key;
        // A slot used before a "clear" starts again from state 0.
        x->states[i] = 0;
    }
    x->starts[i] = atom_getfloat(argv + 1);
    x->ends[i] = atom_getfloat(argv + 2);
    // One byte is kept, so 255 is the highest state and 256 would be stored as 0.
    if (state != -1) x->states[i] = static_cast<unsigned char>(state);
    jbox_redraw(&x->box);
    return nullptr;
}

// Changes the state without a "rectbar_modified"; only a click sends that, so a client can set
// states without hearing its own change back.
void *set(t_rectbar *x, t_symbol *key, t_atom_long state) {
    const int i = indexOf(x, key);
    if (i < 0) return nullptr;
    x->states[i] = static_cast<unsigned char>(state);
    jbox_redraw(&x->box);
    return nullptr;
}

void *getvalue(t_rectbar *x, t_symbol *key, t_atom_long *out) {
    const int i = indexOf(x, key);
    // An unknown key reads as 0, the same as a segment in state 0.
    if (out) *out = i < 0 ? 0 : x->states[i];
    return nullptr;
}

void interfaceColour(const char *name, t_jrgba &into) {
    // An unknown name leaves the colour as it was.
    if (!jcolor_lookup(sym(name))) return;
    jcolor_getcolor(sym(name), &into, nullptr);
}

void *rectbarNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (argc < 1 || !d || !rectbarClass) return nullptr;
    auto *x = static_cast<t_rectbar *>(object_alloc(rectbarClass));
    if (!x) return nullptr;
    if (jbox_new(&x->box, kRectbarBoxFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->keys = reinterpret_cast<t_symbol **>(sysmem_newptrclear(sizeof(t_symbol *) * kSlots));
    x->starts = reinterpret_cast<double *>(sysmem_newptrclear(sizeof(double) * kSlots));
    x->ends = reinterpret_cast<double *>(sysmem_newptrclear(sizeof(double) * kSlots));
    x->states = reinterpret_cast<unsigned char *>(sysmem_newptrclear(kSlots));
    if (!x->keys || !x->starts || !x->ends || !x->states) {
        object_free(x);
        return nullptr;
    }
    // 0 would mean that the first segment is hovered.
    x->mouseover = -1;
    x->expand = 1;
    x->toggle = 1;
    x->showcaption = 1;
    x->normalheight = 5;
    interfaceColour("formatpalette_background", x->bgcolor);
    interfaceColour("formatpalette_inherited", x->color);
    // Runs after the defaults above, so values in the dictionary replace them.
    attr_dictionary_process(x, d);
    object_attr_clearsetflags(x);
    jbox_ready(&x->box);
    // The caption class may not be registered. The pointer then stays null, which track() and
    // hideCaption() test for.
    if (class_findbyname(sym("nobox"), sym("caption")))
        x->caption = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("caption"), 0, nullptr));
    return x;
}

// The arrays and the caption belong to the bar and go with it; the state supplier doesn't.
void rectbarFree(t_rectbar *x) {
    jbox_free(&x->box);
    sysmem_freeptr(x->keys);
    sysmem_freeptr(x->starts);
    sysmem_freeptr(x->ends);
    sysmem_freeptr(x->states);
    x->keys = nullptr;
    x->starts = x->ends = nullptr;
    x->states = nullptr;
    if (x->caption) object_free(x->caption);
    x->caption = nullptr;
}

// The cast drops the handler's parameter types, so the argument types given at registration have
// to match the real function.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

// There is no getter or setter, so values go straight to the field at the offset. The type name
// has to fit the field's size: "char" for a char, "long" for a t_atom_long.
void addAttr(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, sym(type), 0, nullptr, nullptr, int32_t(offset)));
}

void registerClass() {
    if (rectbarClass) return;
    t_class *c = class_new("rectbar", fn(rectbarNew), fn(rectbarFree), int32_t(sizeof(t_rectbar)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, fn(paint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(mousedown), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(mouseup), "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(mousemove), "mouseenter", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(mouseleave), "mouseleave", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(mousemove), "mousemove", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(clear), "clear", ATOMTYPE_NOTHING, 0);
    class_addmethod(c, fn(addrect), "addrect", ATOMTYPE_GIMME, 0);
    class_addmethod(c, fn(set), "set", ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, fn(getvalue), "getvalue", ATOMTYPE_CANT, 0);
    const std::pair<const char *, size_t> colours[] = {
        {"bgcolor", offsetof(t_rectbar, bgcolor)}, {"color", offsetof(t_rectbar, color)},
        {"color2", offsetof(t_rectbar, color2)},   {"color3", offsetof(t_rectbar, color3)},
        {"color4", offsetof(t_rectbar, color4)},   {"color5", offsetof(t_rectbar, color5)},
        {"color6", offsetof(t_rectbar, color6)},   {"playcolor", offsetof(t_rectbar, playcolor)}};
    for (auto [name, offset] : colours) {
        // A colour is registered as an array of four doubles, matching t_jrgba's red, green, blue
        // and alpha, with a setter of its own.
        class_addattr(c, attr_offset_array_new(name, sym("float64"), 4, 0, nullptr, fn(jgraphics_attr_setrgba), 0,
                                               int32_t(offset)));
        // Marks the attribute so that changing it redraws the box.
        class_attr_addattr_parse(c, name, "paint", sym("long"), 0, "1");
    }
    addAttr(c, "expand", "char", offsetof(t_rectbar, expand));
    addAttr(c, "toggle", "char", offsetof(t_rectbar, toggle));
    addAttr(c, "playbutton", "char", offsetof(t_rectbar, playbutton));
    addAttr(c, "normalheight", "char", offsetof(t_rectbar, normalheight));
    addAttr(c, "showcaption", "char", offsetof(t_rectbar, showcaption));
    addAttr(c, "gradient", "float64", offsetof(t_rectbar, gradient));
    addAttr(c, "statesupplier", "object", offsetof(t_rectbar, statesupplier));
    addAttr(c, "mouseover", "long", offsetof(t_rectbar, mouseover));
    addAttr(c, "id", "long", offsetof(t_rectbar, id));
    class_attr_addattr_parse(c, "patching_rect", "default", sym("float64"), 0, "0. 0. 100. 6.");
    class_register(sym("box"), c);
    // Set last: rectbarNew() refuses to make a bar while this is null, and a second call of this
    // function returns early once it is set.
    rectbarClass = c;
}

} // namespace tessel::uikit::rectbar_box

void rectbar_initclass() { tessel::uikit::rectbar_box::registerClass(); }

// Returns a segment's index or -1 and leaves the hover as it is, though below the strip the answer
// depends on it. The cast isn't checked, so the object has to be a rectbar and not null.
int rectbar_hittest(t_object *bar, t_pt p) {
    return tessel::uikit::rectbar_box::hitTest(reinterpret_cast<tessel::uikit::rectbar_box::t_rectbar *>(bar), p);
}
