// The patcher browser's view-mode buttons (view_mode_buttons.h) and their
// indicator light box.
#include "browser/view_mode_buttons.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "box/box_view_services.h"
#include "tessel/app/jcolor.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"

namespace tessel::browser {

namespace {

// Builds two buttons, Grid and List, each from a label, a light and a click area laid over both,
// and defines the box class that draws the lights. makeViewModeButtons creates the six boxes,
// layOutViewModeButtons puts them back in place, and showViewMode switches lights and label
// colours. The lights are reached by an "int" message, so modeindicator_initclass must have run
// before the buttons are made.
t_class *indicatorClass = nullptr;

struct t_modeindicator {
    t_jbox box;
    // 0 for dark, 1 for lit; indicatorInt reduces other numbers to these.
    char value;
};

void *indicatorNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    // A box is built from its dictionary, so without one there is nothing to create.
    if (!d) return nullptr;
    auto *x = static_cast<t_modeindicator *>(object_alloc(indicatorClass));
    if (!x) return nullptr;
    // The default comes before the dictionary is processed, so that a saved "value" can replace
    // it.
    x->value = 0;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NOBORDER, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    attr_dictionary_process(x, d);
    // Comes last, when the box and its attributes are complete.
    jbox_ready(&x->box);
    return x;
}

void indicatorFree(t_modeindicator *x) { jbox_free(&x->box); }

void indicatorInt(t_modeindicator *x, t_atom_long n) {
    // Any nonzero number lights it: 5 and -1 are both stored as 1.
    x->value = n ? 1 : 0;
    jbox_redraw(&x->box);
}

// A lit light is a filled disc, a dark one its outline.
void *indicatorPaint(t_modeindicator *x, t_object *view) {
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    t_rect r{};
    jbox_get_patching_rect(&x->box.b_ob, &r);
    // Inset by one unit on each side, so the outline is not cut at the edge: a 12 by 12 box gets a
    // 10 by 10 disc.
    jgraphics_ellipse(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_set_source_rgba(g, 0.85, 0.85, 0.85, 1.0);
    if (x->value) jgraphics_fill(g);
    else jgraphics_stroke(g);
    return nullptr;
}


// The text goes through "%s", so a percent sign in it would not be read as a format.
t_object *modeBox(t_object *patcher, const char *text) { return newobject_sprintf(patcher, "%s", text); }

void placeModeBox(t_object *box, double x, double y, double w, double h) {
    // A box that could not be created is null and is passed over, here and in the other helpers.
    if (!box) return;
    t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

void setLabelColour(t_object *label, const t_jrgba &c) {
    if (!label) return;
    // The attribute takes four doubles in the order red, green, blue, alpha.
    double v[4] = {c.red, c.green, c.blue, c.alpha};
    object_attr_setdouble_array(label, gensym("textcolor"), 4, v);
}

} // namespace

ViewModeButtons makeViewModeButtons(t_object *windowPatcher, t_object *listener) {
    ViewModeButtons b;
    if (!windowPatcher) return b;
    // The List button is the Grid button moved right by 120, the width of one click area: 22
    // becomes 142, 7 becomes 127 and 0 becomes 120. layOutViewModeButtons repeats these
    // rectangles, so a change must be made in both.
    b.gridLabel = modeBox(windowPatcher, "@tesselclass markup @patching_rect 22 31 98 24 @fontsize 11 @text Grid");
    b.listLabel = modeBox(windowPatcher, "@tesselclass markup @patching_rect 142 31 98 24 @fontsize 11 @text List");
    b.gridLight = modeBox(windowPatcher, "@tesselclass modeindicator @patching_rect 7 36 12 12");
    b.listLight = modeBox(windowPatcher, "@tesselclass modeindicator @patching_rect 127 36 12 12");
    // Over the labels and lights, so that a press anywhere on a button
    // reaches the browser.
    b.gridArea = modeBox(windowPatcher, "@tesselclass clickscreen @patching_rect 0 31 120 24");
    b.listArea = modeBox(windowPatcher, "@tesselclass clickscreen @patching_rect 120 31 120 24");
    // Presses are reported to the listener given by the caller, and both areas share it.
    for (t_object *area : {b.gridArea, b.listArea})
        if (area) object_attr_setobj(area, gensym("listener"), listener);
    return b;
}

void layOutViewModeButtons(const ViewModeButtons &b) {
    placeModeBox(b.gridLabel, 22, 31, 98, 24);
    placeModeBox(b.listLabel, 142, 31, 98, 24);
    placeModeBox(b.gridLight, 7, 36, 12, 12);
    placeModeBox(b.listLight, 127, 36, 12, 12);
    placeModeBox(b.gridArea, 0, 31, 120, 24);
    placeModeBox(b.listArea, 120, 31, 120, 24);
}

void showViewMode(const ViewModeButtons &b, bool list) {
    // Exactly one of the two is on. With list true, the List light gets 1 and the Grid light 0.
    for (auto [light, on] : {std::pair{b.listLight, list}, std::pair{b.gridLight, !list}})
        if (light) {
            t_atom a;
            atom_setlong(&a, on ? 1 : 0);
            object_method_typed(light, gensym("int"), 1, &a, nullptr);
        }
    t_jrgba chosen{0, 0, 0, 0}, off{0, 0, 0, 0};
    // Looked up at each call, so a changed "parchment" colour shows at the next switch.
    if (jcolor_lookup(gensym("parchment"))) jcolor_getcolor(gensym("parchment"), &chosen, &off);
    const t_jrgba white{1, 1, 1, 1};
    // The chosen mode's label takes the looked-up colour and the other returns to white, undoing
    // an earlier choice.
    setLabelColour(list ? b.listLabel : b.gridLabel, chosen);
    setLabelColour(list ? b.gridLabel : b.listLabel, white);
}

void modeindicator_initclass() {
    if (indicatorClass) return;
    t_class *c = class_new("modeindicator", reinterpret_cast<method>(indicatorNew),
                           reinterpret_cast<method>(indicatorFree), int32_t(sizeof(t_modeindicator)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("value", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_modeindicator, value))));
    // Typed as a long so that showViewMode can send it with atoms; "paint" takes a raw view
    // pointer and is therefore closed to typed messages.
    class_addmethod(c, reinterpret_cast<method>(indicatorInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(indicatorPaint), "paint", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    indicatorClass = c;
}

} // namespace tessel::browser
