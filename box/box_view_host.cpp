// The view-hosting record of a box ("jboxview"): for each view of the box's
// patcher, the inner view the box's object supplies, kept in step with that
// outer view; the eight view-host attributes it adds to the box (their
// values live here); drag scrolling of the contents; and the swap of the
// box's size between its own and the hosted view's when the view is shown
// or hidden. The record is made the first time the box is asked whether it
// can display a view and is freed with the box. Main thread only.
//
// The outer view's box component shows the inner view's canvas
// (patcherview/view_holder_box_component.cpp: the holder lays it out but
// never deletes it; the inner view owns it); Ctrl+Shift drags scroll the
// contents; jboxview_updaterects runs for the patcher's first view only. The
// outer view turns "viewvisibilitychanged", "freecontainedview" and
// "rebuildcontainedview" into a new box component or a new inner view. A box
// at its view defaults that does not show its view (a subpatcher box) writes
// none of the eight keys.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "box/box_internal.h"
#include "box/box_key_filter.h"
#include "box/box_view_services.h"
#include "kernel/main_thread.h"
#include "kernel/symbol_set.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/box/jboxview.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"

using tessel::object::isLiveObject;

namespace tessel::box {

namespace {

// Cursor kinds of jmouse_setcursor used while the contents are dragged.
constexpr long kCursorArrow = 1, kCursorDragScroll = 7;
// Modifier bits of a press that starts a drag scroll (command and shift).
constexpr long kModCommand = 1, kModShift = 2;
// Background modes of "bgmode".
constexpr t_atom_long kBgTransparent = 0, kBgPatcher = 1, kBgOwnColour = 2;

// The record listens to the outer view but doesn't own it; the inner view belongs to the record,
// which frees it in recordFree or freepatcherviewMethod. Each outer view has at most one pair.
struct ViewPair {
    t_object *outer;
    t_object *inner;
};

// The object header comes first, so a record pointer can be passed wherever a t_object is
// expected. Every lookup goes through recordOf, which finds the record in the box's obex.
struct BoxView {
    t_object ob;
    t_jbox *box;
    // The box's grow and draw-order flags as they stood when the record was made;
    // jboxview_updaterects writes them back whenever the view is hidden.
    uint8_t savedGrowboth, savedDrawinlast;
    uint8_t viewvisibility;
    // Held by pointer because the kernel allocates the record and runs no C++ constructors:
    // recordNew creates the list and recordFree deletes it.
    std::vector<ViewPair> *views; // outer view -> the inner view it shows
    double offset[2];
    uint8_t dragging;
    // The mouse position of the last drag step already added to the offset; it has meaning only
    // while dragging is 1.
    double lastDrag[2];
    uint8_t lockeddragscroll, clickthrough, enablehscroll, enablevscroll;
    t_atom_long bgmode;
    uint8_t border;
    // The size the box takes while its view is shown, one for each rectangle. It comes from the
    // object at first, and later from whatever size the box had when the view was last hidden. -1
    // means not known yet.
    double defaultPatching[2], defaultPresentation[2];
    // The box's own size, put aside when the view is shown and given back when it is hidden; -1
    // means none was put aside.
    double savedPatching[2], savedPresentation[2];
};

// Null until registerViewHostClass has run; until then jbox_candisplayview still answers but makes
// no record.
t_class *recordClass = nullptr;

t_symbol *recordKey() {
    static t_symbol *const k = gensym("jboxview");
    return k;
}

// Holds attribute values read from a saved box before the box has the attributes to receive them;
// see cacheViewHostAttributes and finishViewHostRecord.
t_symbol *cachedKey() {
    static t_symbol *const k = gensym("cached_jboxview_attributes");
    return k;
}

// The eight attributes in the order they are copied and saved.
const std::vector<t_symbol *> &hostAttributeNames() {
    // Other functions pick names by position (0 is "viewvisibility", 1 "offset", 6 "bgmode"), so
    // moving or inserting an entry means changing byteField, the getters and setters and
    // viewHostAttributeChanged as well.
    static const std::vector<t_symbol *> names = [] {
        std::vector<t_symbol *> v;
        for (const char *n : {"viewvisibility", "offset", "lockeddragscroll", "clickthrough", "enablehscroll",
                              "enablevscroll", "bgmode", "border"})
            v.push_back(gensym(n));
        return v;
    }();
    return names;
}

// The object that answers for the box: the one it holds or, when it holds none, the box itself.
t_object *subject(t_jbox *b) { return b->b_object ? b->b_object : &b->b_ob; }

// Finds the record without ever making one. It answers null for a dead box, for a box without a
// record, and for anything under the key that isn't a live object of the record class.
BoxView *recordOf(t_object *box) {
    if (!box || !isLiveObject(box)) return nullptr;
    void *found = nullptr;
    if (object_obex_lookup(box, recordKey(), &found) != KERNEL_ERR_NONE || !found) return nullptr;
    return isLiveObject(found) && object_class(found) == recordClass ? static_cast<BoxView *>(found) : nullptr;
}

bool isClass(t_object *o, const char *name) { return o && isLiveObject(o) && object_classname(o) == gensym(name); }

// A method the object really has (objects answer every other name with one
// that only says no).
method realMethod(t_object *o, t_symbol *name) {
    if (!o || !isLiveObject(o)) return nullptr;
    method m = object_getmethod(o, name);
    return m == reinterpret_cast<method>(method_false) ? nullptr : m;
}

method realMethod(t_object *o, const char *name) { return o && isLiveObject(o) ? realMethod(o, gensym(name)) : nullptr; }

// Calls a method that takes only the object and reads the returned pointer as an integer. An
// object without the method counts as answering 0.
t_atom_long askLong(t_object *o, t_symbol *name) {
    method m = realMethod(o, name);
    return m ? t_atom_long(reinterpret_cast<intptr_t>(reinterpret_cast<void *(*)(t_object *)>(m)(o))) : 0;
}

t_atom_long askLong(t_object *o, const char *name) {
    return o && isLiveObject(o) ? askLong(o, gensym(name)) : 0;
}

t_object *innerViewFor(BoxView *x, t_object *outer) {
    for (const ViewPair &p : *x->views)
        if (p.outer == outer) return p.inner;
    return nullptr;
}

// ---- the attributes (values in the record) ----

t_max_err answerLong(t_atom_long *ac, t_atom **av, t_atom_long v) {
    t_atom *a = getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(a, v);
    return KERNEL_ERR_NONE;
}

// Answers null for "offset" and "bgmode", which aren't byte flags: callers handle "bgmode" before
// asking, and "offset" has its own getter and setter.
uint8_t *byteField(BoxView *x, t_symbol *name) {
    const auto &n = hostAttributeNames();
    if (name == n[0]) return &x->viewvisibility;
    if (name == n[2]) return &x->lockeddragscroll;
    if (name == n[3]) return &x->clickthrough;
    if (name == n[4]) return &x->enablehscroll;
    if (name == n[5]) return &x->enablevscroll;
    if (name == n[7]) return &x->border;
    return nullptr;
}

// One getter and one setter serve seven of the attributes, so the name read from the attribute
// object is what tells them which field is meant.
t_symbol *attributeNameOf(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, gensym("getname"))); }

void refreshDisabled(BoxView *x);

t_max_err getHostLong(t_object *box, t_object *attr, t_atom_long *ac, t_atom **av) {
    BoxView *x = recordOf(box);
    if (!x) return KERNEL_ERR_GENERIC;
    t_symbol *name = attributeNameOf(attr);
    if (name == hostAttributeNames()[6]) return answerLong(ac, av, x->bgmode);
    uint8_t *field = byteField(x, name);
    return field ? answerLong(ac, av, *field) : t_max_err(KERNEL_ERR_GENERIC);
}

// Out-of-range input is adjusted, not refused: a "bgmode" of 5 is stored as 2 and -3 as 0, while
// any nonzero value for a flag is stored as 1.
t_max_err setHostLong(t_object *box, t_object *attr, t_atom_long ac, t_atom *av) {
    BoxView *x = recordOf(box);
    if (!x || ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_symbol *name = attributeNameOf(attr);
    const t_atom_long v = atom_getlong(av);
    if (name == hostAttributeNames()[6]) {
        x->bgmode = std::clamp<t_atom_long>(v, kBgTransparent, kBgOwnColour);
        return KERNEL_ERR_NONE;
    }
    uint8_t *field = byteField(x, name);
    if (!field) return KERNEL_ERR_GENERIC;
    *field = v ? 1 : 0;
    // Showing or hiding the view changes which of the other attributes may be edited, so their
    // disabled state is brought up to date at once.
    if (field == &x->viewvisibility) refreshDisabled(x);
    return KERNEL_ERR_NONE;
}

t_max_err getOffset(t_object *box, t_object *, t_atom_long *ac, t_atom **av) {
    BoxView *x = recordOf(box);
    if (!x) return KERNEL_ERR_GENERIC;
    t_atom *a = getterAtoms(ac, av, 2);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setfloat(a, x->offset[0]);
    atom_setfloat(a + 1, x->offset[1]);
    return KERNEL_ERR_NONE;
}

// Sends the stored offset to every inner view that has an "updateoffset" method; the others are
// skipped.
void updateInnerOffsets(BoxView *x) {
    for (const ViewPair &p : *x->views)
        if (method m = realMethod(p.inner, "updateoffset"))
            reinterpret_cast<void *(*)(t_object *, double, double)>(m)(p.inner, x->offset[0], x->offset[1]);
}

// Both values are stored before any inner view is told, so one attribute change scrolls the
// contents in every outer view of the box together.
t_max_err setOffset(t_object *box, t_object *, t_atom_long ac, t_atom *av) {
    BoxView *x = recordOf(box);
    // Exactly two values; anything else leaves the offset as it is.
    if (!x || ac != 2 || !av) return KERNEL_ERR_GENERIC;
    x->offset[0] = atom_getfloat(av);
    x->offset[1] = atom_getfloat(av + 1);
    updateInnerOffsets(x);
    return KERNEL_ERR_NONE;
}

void addAttr(t_jbox *b, const char *name, const char *type, method get, method set) {
    t_object *attr = attribute_new(name, gensym(type), 0, get, set);
    if (!attr) return;
    // If the box refuses the attribute, it is still ours and is freed here.
    if (object_addattr(&b->b_ob, attr) != KERNEL_ERR_NONE) object_free(attr);
}

void addAttrAttr(t_jbox *b, const char *name, const char *what, const char *type, const char *value) {
    // Skipped when the box lacks the attribute, for instance because addAttr couldn't create it.
    if (object_attr_get(&b->b_ob, gensym(name)))
        object_attr_addattr_parse(&b->b_ob, name, what, gensym(type), 0, value);
}

void addOnOff(t_jbox *b, const char *name, const char *category, const char *label) {
    addAttr(b, name, "long", reinterpret_cast<method>(getHostLong), reinterpret_cast<method>(setHostLong));
    addAttrAttr(b, name, "category", "symbol", category);
    addAttrAttr(b, name, "style", "symbol", "onoff");
    addAttrAttr(b, name, "default", "long", "0");
    addAttrAttr(b, name, "save", "long", "1");
    t_atom a;
    // The translated label is passed as one symbol atom and not as text to be parsed, so a label
    // with spaces stays a single value.
    atom_setsym(&a, gensym(str_tr(label)));
    object_attr_addattr_atoms(&b->b_ob, name, "label", gensym("symbol"), 0, 1, &a);
}

// The attributes the record's constructor gives the box, in their order.
void declareHostAttributes(t_jbox *b) {
    // Not every box gets all eight: a "vst~" box has no "lockeddragscroll", "enablehscroll" or
    // "enablevscroll". Code that walks hostAttributeNames therefore checks object_attr_get before
    // it touches an attribute.
    t_object *o = subject(b);
    const bool vst = isClass(o, "vst~");
    t_atom a;
    addAttr(b, "viewvisibility", "long", reinterpret_cast<method>(getHostLong), reinterpret_cast<method>(setHostLong));
    addAttrAttr(b, "viewvisibility", "save", "long", "1");
    addAttrAttr(b, "viewvisibility", "style", "symbol", "onoff");
    atom_setsym(&a, gensym(str_tr(vst ? "Show Controls in Patcher" : "Show View in Patcher")));
    object_attr_addattr_atoms(&b->b_ob, "viewvisibility", "label", gensym("symbol"), 0, 1, &a);
    addAttrAttr(b, "viewvisibility", "category", "symbol", "Appearance");
    // A box that contains a patcher keeps the attribute, so it still works from code and in files,
    // but it is marked invisible.
    if (jbox_containspatcher(&b->b_ob)) addAttrAttr(b, "viewvisibility", "invisible", "long", "1");

    addAttr(b, "offset", "float64", reinterpret_cast<method>(getOffset), reinterpret_cast<method>(setOffset));
    addAttrAttr(b, "offset", "default", "float64", "0. 0.");
    addAttrAttr(b, "offset", "save", "long", "1");
    addAttrAttr(b, "offset", "category", "symbol", "Appearance");
    atom_setsym(&a, gensym(str_tr("Offset")));
    object_attr_addattr_atoms(&b->b_ob, "offset", "label", gensym("symbol"), 0, 1, &a);

    if (!vst) addOnOff(b, "lockeddragscroll", "Behavior", "Enable Drag-Scrolling when Locked");
    addOnOff(b, "clickthrough", "Behavior", "Click-through");
    if (vst) addAttrAttr(b, "clickthrough", "invisible", "long", "1");
    if (!vst) {
        addOnOff(b, "enablehscroll", "Behavior", "Enable Horizontal Scrollbar");
        addOnOff(b, "enablevscroll", "Behavior", "Enable Vertical Scrollbar");
    }

    addAttr(b, "bgmode", "long", reinterpret_cast<method>(getHostLong), reinterpret_cast<method>(setHostLong));
    addAttrAttr(b, "bgmode", "style", "symbol", "enumindex");
    t_atom modes[3];
    atom_setsym(modes, gensym(str_tr("Transparent")));
    atom_setsym(modes + 1, gensym(str_tr("Patcher Background Color")));
    atom_setsym(modes + 2, gensym(str_tr("Override Background Color")));
    object_attr_addattr_atoms(&b->b_ob, "bgmode", "enumvals", gensym("atom"), 0, 3, modes);
    atom_setsym(&a, gensym(str_tr("Background Mode")));
    object_attr_addattr_atoms(&b->b_ob, "bgmode", "label", gensym("symbol"), 0, 1, &a);
    addAttrAttr(b, "bgmode", "category", "symbol", "Appearance");
    const bool patcherBackground = isClass(o, "tessel~") || isClass(o, "atsd~");
    addAttrAttr(b, "bgmode", "default", "long", patcherBackground ? "1" : "0");
    addAttrAttr(b, "bgmode", "save", "long", "1");
    if (vst) addAttrAttr(b, "bgmode", "invisible", "long", "1");

    addOnOff(b, "border", "Appearance", "Border");
}

// Every view-host attribute the box has is disabled exactly while the view
// is hidden; "viewvisibility" itself never is.
void refreshDisabled(BoxView *x) {
    // The loop treats "viewvisibility" like the rest, and the last line enables it again; without
    // that step a hidden view would leave its own switch disabled. The order of the two matters.
    t_object *box = &x->box->b_ob;
    for (t_symbol *name : hostAttributeNames())
        if (object_attr_get(box, name)) object_attr_setdisabled(box, name, x->viewvisibility ? 0 : 1);
    if (object_attr_get(box, hostAttributeNames()[0])) object_attr_setdisabled(box, hostAttributeNames()[0], 0);
}

// The patcher the hosted view shows is told to redraw (its background
// follows "bgmode").
void redrawHostedPatcher(BoxView *x) {
    // Does nothing while the view is hidden. The patcher is the box's object itself when that is a
    // "jpatcher"; otherwise the object is asked for its subpatcher at index 0, and without an
    // answer nothing is redrawn.
    t_jbox *b = x->box;
    if (!b->b_object || !x->viewvisibility) return;
    t_object *patcher = isClass(b->b_object, "jpatcher") ? b->b_object : nullptr;
    if (!patcher)
        if (method m = realMethod(b->b_object, "subpatcher"))
            patcher = static_cast<t_object *>(
                reinterpret_cast<void *(*)(t_object *, t_atom_long, void *)>(m)(b->b_object, 0, nullptr));
    if (patcher && isLiveObject(patcher)) jpatcher_patchernotify(patcher, gensym("redraw"));
}

// Sets both flags on every inner view, not just on one, so all the outer views show the same
// scroll bars.
void pushScrollbars(BoxView *x) {
    for (const ViewPair &p : *x->views) {
        object_attr_setlong(p.inner, gensym("enablehscroll"), x->enablehscroll);
        object_attr_setlong(p.inner, gensym("enablevscroll"), x->enablevscroll);
    }
}

float zoomOf(t_object *view) { return float(object_attr_getfloat(view, gensym("zoomfactor"))); }

// ---- the record ----

void *recordNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // Takes exactly what jbox_candisplayview passes: the box as an object atom. Anything else
    // makes no record.
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_OBJ) return nullptr;
    t_jbox *b = asBox(argv[0].a_w.w_obj);
    if (!b) return nullptr;
    auto *x = static_cast<BoxView *>(object_alloc(recordClass));
    if (!x) return nullptr;
    x->views = new (std::nothrow) std::vector<ViewPair>();
    // Freeing the half-made record here runs recordFree, which returns at once because views is
    // null.
    if (!x->views) {
        object_free(x);
        return nullptr;
    }
    x->box = b;
    x->savedGrowboth = b->b_growboth;
    x->savedDrawinlast = b->b_drawinlast;
    // The box's own opinion first, then its object's.
    if (realMethod(&b->b_ob, "defaultvisibility")) x->viewvisibility = askLong(&b->b_ob, "defaultvisibility") ? 1 : 0;
    else x->viewvisibility = askLong(subject(b), "defaultvisibility") ? 1 : 0;
    x->bgmode = askLong(subject(b), "isatsdtilde") ? kBgPatcher : kBgTransparent;
    // -1 marks all four sizes as unknown, the state isSet tests for. Zero wouldn't do, because a
    // hidden box can really have a height of 0.
    for (double *size : {x->defaultPatching, x->defaultPresentation, x->savedPatching, x->savedPresentation})
        size[0] = size[1] = -1;
    return x;
}

void recordFree(BoxView *x) {
    if (!x->views) return;
    // Each inner view is freed with the record; the views it listened to
    // no longer report to it.
    std::vector<ViewPair> views;
    // The list is emptied before anything is freed, so code that runs while an inner view goes
    // away finds no pair and can't reach a view that is already gone.
    views.swap(*x->views);
    for (const ViewPair &p : views) {
        // Either view may have been freed before the record, so each is checked for life before it
        // is used.
        if (p.outer && isLiveObject(p.outer)) object_detach_byptr(x, p.outer);
        if (p.inner && isLiveObject(p.inner)) object_free(p.inner);
    }
    delete x->views;
    x->views = nullptr;
}

// An outer view's zoom or presentation changed.
t_max_err recordNotify(BoxView *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    static t_symbol *const sModified = gensym("attr_modified");
    if (msg != sModified || !sender || !data) return KERNEL_ERR_NONE;
    auto *outer = static_cast<t_object *>(sender);
    t_symbol *name = attributeNameOf(static_cast<t_object *>(data));
    if (name == gensym("zoomfactor")) {
        // The inner view takes the new zoom first and then gets the offset again, the same order
        // as when the view is set up.
        if (t_object *inner = innerViewFor(x, outer)) object_attr_setfloat(inner, gensym("zoomfactor"), zoomOf(outer));
        updateInnerOffsets(x);
    } else if (name == gensym("presentation")) {
        // The object is told the new presentation state along with the inner view for this outer
        // view, which is null if there is no pair.
        t_object *o = subject(x->box);
        if (method m = realMethod(o, "notify_presentation"))
            reinterpret_cast<void *(*)(t_object *, t_atom_long, t_object *)>(m)(
                o, object_attr_getlong(outer, gensym("presentation")), innerViewFor(x, outer));
    }
    return KERNEL_ERR_NONE;
}

// Asking jbox_candisplayview first means this may create the record, which recordOf alone never
// does. It doesn't look at "viewvisibility": the record of a hidden view is returned too.
BoxView *shownRecord(t_jbox *b) {
    if (!jbox_candisplayview(&b->b_ob)) return nullptr;
    return recordOf(&b->b_ob);
}

// ---- the messages of view-host classes ----

void *internalnewpatcherviewMethod(t_jbox *b, t_object *outer) {
    // Gives an outer view its inner view and places the inner canvas in it. It can be called again
    // for the same outer view: the existing inner view is reused and set up afresh. A hidden view
    // or a null outer view leaves everything as it is.
    BoxView *x = shownRecord(b);
    if (!x || !x->viewvisibility || !outer) return nullptr;
    t_object *inner = innerViewFor(x, outer);
    if (!inner) {
        t_object *o = subject(b);
        if (method m = realMethod(o, "getboxview"))
            inner = static_cast<t_object *>(reinterpret_cast<void *(*)(t_object *)>(m)(o));
        if (!inner || !isLiveObject(inner)) {
            // The object supplied no view, so the box is asked to fix its width if it can, and no
            // pair is recorded.
            if (method fit = realMethod(&b->b_ob, "bfixwidth")) reinterpret_cast<void *(*)(t_object *)>(fit)(&b->b_ob);
            return nullptr;
        }
        // Attached only when the inner view is new, so each pair has one attachment, undone by the
        // single detach in freepatcherviewMethod or recordFree.
        object_attach_byptr(x, outer);
    }
    // A hosted view is always locked; a view that keeps its lock to itself
    // takes it through its own lock message.
    object_attr_setlong(inner, gensym("locked"), 1);
    if (method lock = realMethod(inner, "setlocked")) reinterpret_cast<void *(*)(t_object *, t_atom_long)>(lock)(inner, 1);
    object_attr_setlong(inner, gensym("enablehscroll"), x->enablehscroll);
    object_attr_setlong(inner, gensym("enablevscroll"), x->enablevscroll);
    object_attr_setfloat(inner, gensym("zoomfactor"), zoomOf(outer));
    // A reused view is already in the list; the test keeps a second pair for the same outer view
    // from being added.
    if (!innerViewFor(x, outer)) x->views->push_back(ViewPair{outer, inner});
    void *canvas = nullptr;
    if (method m = realMethod(inner, "patchercomponent")) reinterpret_cast<void *(*)(t_object *, void **)>(m)(inner, &canvas);
    // The outer view gets the canvas only if the inner view supplied one; a view without
    // "patchercomponent" is still kept, and still gets its offset and "vis".
    if (canvas) object_method(outer, gensym("setcontainedcomponent"), b, canvas);
    if (method m = realMethod(inner, "updateoffset"))
        reinterpret_cast<void *(*)(t_object *, double, double)>(m)(inner, x->offset[0], x->offset[1]);
    if (b->b_object)
        if (method m = realMethod(b->b_object, "notify_presentation"))
            reinterpret_cast<void *(*)(t_object *, t_atom_long, t_object *)>(m)(
                b->b_object, object_attr_getlong(outer, gensym("presentation")), inner);
    // Sent last among the setup messages, once lock, scroll bars, zoom, canvas and offset are in
    // place, so the view first shows in its final state.
    object_method(inner, gensym("vis"));
    // Scroll flags are sent again after "vis" for a view that shows a patcher; pushScrollbars
    // reaches the box's other inner views as well.
    if (object_attr_getobj(inner, gensym("patcher"))) pushScrollbars(x);
    return nullptr;
}

// Undoes internalnewpatcherviewMethod for one outer view. The order matters: the holder lets go of
// the canvas while the inner view that owns it still exists, the pair leaves the list, and only
// then is the inner view freed.
void *freepatcherviewMethod(t_jbox *b, t_object *outer) {
    BoxView *x = recordOf(&b->b_ob);
    if (!x) return nullptr;
    t_object *inner = innerViewFor(x, outer);
    if (!inner) return nullptr;
    t_object *holder = nullptr;
    if (method m = realMethod(inner, "getholder")) reinterpret_cast<void *(*)(t_object *, t_object **)>(m)(inner, &holder);
    if (holder && isLiveObject(holder)) object_method(holder, gensym("release"));
    x->views->erase(std::remove_if(x->views->begin(), x->views->end(),
                                   [outer](const ViewPair &p) { return p.outer == outer; }),
                    x->views->end());
    if (outer && isLiveObject(outer)) object_detach_byptr(x, outer);
    // Checked again because the release and the detach ran other code since the view was looked
    // up.
    if (isLiveObject(inner)) object_free(inner);
    return nullptr;
}

void *displaycontainingviewMethod(t_jbox *b) {
    return reinterpret_cast<void *>(intptr_t(jbox_displaycontainingview(&b->b_ob)));
}

// A drag can start only where this box has an inner view for the outer view under the mouse.
BoxView *draggableRecord(t_jbox *b, t_object *outer) {
    BoxView *x = shownRecord(b);
    return x && innerViewFor(x, outer) ? x : nullptr;
}

void *viewMousedown(t_jbox *b, t_object *outer, t_pt pt, long modifiers) {
    BoxView *x = draggableRecord(b, outer);
    if (!x) return nullptr;
    // Both bits must be down, and other modifiers don't matter: 3 passes, and so does 7 because 7
    // & 3 is 3, but shift alone (2) doesn't.
    if ((modifiers & (kModCommand | kModShift)) != (kModCommand | kModShift)) return nullptr;
    // In an unlocked patcher the drag always works; in a locked one only when "lockeddragscroll"
    // is on.
    if (object_attr_getlong(outer, gensym("locked")) && !x->lockeddragscroll) return nullptr;
    x->lastDrag[0] = pt.x;
    x->lastDrag[1] = pt.y;
    x->dragging = 1;
    jmouse_setcursor(outer, &b->b_ob, kCursorDragScroll);
    return nullptr;
}

void *viewMousedrag(t_jbox *b, t_object *outer, t_pt pt, long) {
    // Goes by the dragging flag alone, which only viewMousedown sets, so the modifiers may be let
    // go during the drag.
    BoxView *x = recordOf(&b->b_ob);
    if (!x || !x->dragging) return nullptr;
    // Adds the step since the last event to the current offset. With the last position at x 100
    // and an offset of -20, a move to x 110 gives -10.
    double to[2] = {pt.x - x->lastDrag[0] + x->offset[0], pt.y - x->lastDrag[1] + x->offset[1]};
    // Set through the attribute and not written to the field, so setOffset stores it and scrolls
    // every inner view. The text below reads x->offset afterwards and so shows the new values.
    object_attr_setdouble_array(&b->b_ob, hostAttributeNames()[1], 2, to);
    char text[128];
    // Truncated toward zero for display only: an offset of -3.7 shows as -3, while the stored
    // value keeps its fraction.
    std::snprintf(text, sizeof text, str_tr("X Offset %ld, Y Offset %ld"), long(std::trunc(x->offset[0])),
                  long(std::trunc(x->offset[1])));
    if (auto show = boxViewServices().showClue) show(str_tr("Move bpatcher Contents"), text);
    // The offset now includes this step, so the next one is measured from here; otherwise the same
    // movement would be added again on each event.
    x->lastDrag[0] = pt.x;
    x->lastDrag[1] = pt.y;
    (void)outer;
    return nullptr;
}

// Touches the cursor only if a drag was under way, so an ordinary click leaves it alone.
void *viewMouseup(t_jbox *b, t_object *outer, t_pt, long) {
    BoxView *x = recordOf(&b->b_ob);
    if (!x || !x->dragging) return nullptr;
    jmouse_setcursor(outer, &b->b_ob, kCursorArrow);
    x->dragging = 0;
    return nullptr;
}

// Forgets all four remembered sizes, so the next time jboxview_updaterects runs with the view
// shown it asks the object for its default size again. A box that holds no object is left as it
// is.
void *clearsizecacheMethod(t_jbox *b) {
    if (!b->b_object) return nullptr;
    BoxView *x = shownRecord(b);
    if (!x) return nullptr;
    for (double *size : {x->defaultPatching, x->defaultPresentation, x->savedPatching, x->savedPresentation})
        size[0] = size[1] = -1;
    return nullptr;
}

// Both numbers must be known: a pair with -1 in either place counts as not set.
bool isSet(const double *size) { return size[0] != -1 && size[1] != -1; }

// Keeps the rectangle's position and changes only its size.
void changeSize(t_jbox *b, const char *which, const t_rect &r, double width, double height) {
    jbox_rectchanged(&b->b_ob, gensym(which), r.x, r.y, width, height);
}

} // namespace

// Makes room for n atoms in a getter's reply, or answers null on failure. The allocation flag
// isn't passed on: a caller that came with a null array owns the one it gets back and frees it, as
// appendViewHostAttribute does.
t_atom *getterAtoms(t_atom_long *ac, t_atom **av, t_atom_long n) {
    if (!ac || !av) return nullptr;
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != KERNEL_ERR_NONE) return nullptr;
    return *av;
}

// Calling it again does nothing. recordClass is set last, so no record can be made before the
// class is complete and registered.
void registerViewHostClass() {
    if (recordClass) return;
    t_class *c = class_new("jboxview", reinterpret_cast<method>(recordNew), reinterpret_cast<method>(recordFree),
                           int32_t(sizeof(BoxView)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(recordNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    recordClass = c;
}

void declareViewHostMessages(t_class *c) {
    // These take C arguments and not atoms, which is why they are declared ATOMTYPE_CANT. Nothing
    // checks the arguments, so each function's signature must match what its senders pass.
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(internalnewpatcherviewMethod, "internalnewpatcherview");
    add(freepatcherviewMethod, "freepatcherview");
    add(displaycontainingviewMethod, "displaycontainingview");
    add(viewMousedown, "mousedown");
    add(viewMousedrag, "mousedrag");
    add(viewMouseup, "mouseup");
    add(clearsizecacheMethod, "clearsizecache");
}

const std::vector<t_symbol *> &viewHostKeys() { return hostAttributeNames(); }

bool isViewHostKey(t_symbol *key) {
    // Asked for every key of every box a patcher saves.
    static const tessel::kernel::SymbolSet names(hostAttributeNames());
    return names.contains(key);
}

bool hasViewHostRecord(t_jbox *b) { return recordOf(&b->b_ob) != nullptr; }

void appendViewHostAttribute(t_jbox *b, t_symbol *name, t_dictionary *d) {
    // A value already in the dictionary is kept, and attributes this box was never given are left
    // out.
    if (!recordOf(&b->b_ob) || !object_attr_get(&b->b_ob, name) || dictionary_hasentry(d, name)) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(&b->b_ob, name, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av) {
        // A single value is stored as a plain atom and several as an array, so "offset" becomes a
        // list of two and the other seven stay plain values.
        if (ac == 1) dictionary_appendatom(d, name, av);
        else dictionary_appendatoms(d, name, ac, av);
    }
    // The getter was handed a null array, so the atoms it allocated belong to this function.
    sysmem_freeptr(av);
}

void appendViewHostAttributes(t_jbox *b, t_dictionary *d) {
    for (t_symbol *name : hostAttributeNames()) appendViewHostAttribute(b, name, d);
}

bool viewHostAttributesWorthWriting(t_jbox *b) {
    BoxView *x = recordOf(&b->b_ob);
    if (!x) return false;
    // A shown view is reason enough to write the keys, even if every other attribute is at its
    // default.
    if (x->viewvisibility) return true;
    // "viewvisibility" has no default of its own: its value was asked above.
    for (t_symbol *name : hostAttributeNames())
        if (name != hostAttributeNames()[0] && object_attr_get(&b->b_ob, name) &&
            !jbox_isdefaultattribute(&b->b_ob, name))
            return true;
    return false;
}

// Puts aside the view-host values in a saved box's dictionary until finishViewHostRecord can apply
// them: the box gets these attributes only together with its record, so they can't be set yet.
void cacheViewHostAttributes(t_jbox *b, t_dictionary *d) {
    if (!d) return;
    t_dictionary *cached = nullptr;
    // A box a file holds seldom has any of them: the dictionary's filter
    // answers for most.
    const KeyFilter keys(d);
    for (t_symbol *name : hostAttributeNames()) {
        if (!keys.hasentry(name)) continue;
        // The dictionary's own atoms: read, not owned.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms_ext(d, name, 1, &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) continue;
        // Made at the first key found, so a box with none of them stores nothing.
        if (!cached) cached = dictionary_new();
        if (cached) dictionary_appendatoms(cached, name, ac, av);
    }
    // If the box can't store the dictionary it is freed here; otherwise it waits under cachedKey
    // until finishViewHostRecord or dropViewHostRecord takes it out.
    if (cached && object_obex_storeflags(&b->b_ob, cachedKey(), cached, COLLFLAG_NONE) != KERNEL_ERR_NONE)
        object_free(cached);
}

void finishViewHostRecord(t_jbox *b) {
    TESSEL_ASSERT_MAIN_THREAD();
    void *found = nullptr;
    t_dictionary *cached = nullptr;
    if (object_obex_lookup(&b->b_ob, cachedKey(), &found) == KERNEL_ERR_NONE && found) {
        cached = static_cast<t_dictionary *>(found);
        // Takes the dictionary out of the obex without freeing it, so from here on this function
        // owns it and must free it below.
        object_obex_chuck(&b->b_ob, cachedKey());
    }
    // Asking whether the box can display a view creates the record and declares its attributes if
    // that hasn't happened, so it has to come before the values are set.
    BoxView *x = jbox_candisplayview(&b->b_ob) ? recordOf(&b->b_ob) : nullptr;
    if (x && cached) {
        for (t_symbol *name : hostAttributeNames()) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (!object_attr_get(&b->b_ob, name) ||
                dictionary_getatoms_ext(cached, name, 1, &ac, &av) != KERNEL_ERR_NONE || !av)
                continue;
            // Goes through the attribute setters, so a saved value is clamped or turned into 0 or
            // 1 like any other.
            object_attr_setvalueof(&b->b_ob, name, ac, av);
        }
    }
    // Freed even if the box turned out to have no record; the values are then dropped.
    if (cached) object_free(cached);
    // Needed also when nothing was cached, because the setter that would otherwise update the
    // disabled state may never have run.
    if (x) refreshDisabled(x);
}

void dropViewHostRecord(t_jbox *b) {
    TESSEL_ASSERT_MAIN_THREAD();
    void *found = nullptr;
    if (object_obex_lookup(&b->b_ob, cachedKey(), &found) == KERNEL_ERR_NONE && found) {
        object_obex_chuck(&b->b_ob, cachedKey());
        object_free(static_cast<t_object *>(found));
    }
    if (BoxView *x = recordOf(&b->b_ob)) {
        // Taken out of the obex before it is freed, so recordOf can't find a record that is being
        // destroyed and the box won't free it a second time. The cached dictionary above is
        // treated the same way.
        object_obex_chuck(&b->b_ob, recordKey());
        object_free(x);
    }
}

// Passes a changed attribute on to the hosted views; "offset" isn't handled here because its
// setter already does this.
void viewHostAttributeChanged(t_jbox *b, t_symbol *name) {
    BoxView *x = recordOf(&b->b_ob);
    if (!x) return;
    const auto &n = hostAttributeNames();
    // Nothing is sent while the view is hidden; internalnewpatcherviewMethod passes the stored
    // flags on when the view is next set up.
    if ((name == n[4] || name == n[5]) && x->viewvisibility) {
        pushScrollbars(x);
    } else if (name == n[6] || name == gensym("locked_bgcolor")) {
        redrawHostedPatcher(x);
        // The box's own background colour can be edited only in mode 2; modes 0 and 1 disable it.
        if (object_attr_get(&b->b_ob, gensym("bgcolor")))
            object_attr_setdisabled(&b->b_ob, gensym("bgcolor"), x->bgmode == kBgOwnColour ? 0 : 1);
    }
}

} // namespace tessel::box

using namespace tessel::box;

// More than a question: the first time the object says yes, the record is made, stored and its
// attributes are declared. Later calls find the record and only answer.
t_atom_long jbox_candisplayview(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return 0;
    t_object *o = subject(b);
    // Asked of every box as it becomes ready.
    static t_symbol *const sCandisplayview = gensym("candisplayview");
    const t_atom_long can = askLong(o, sCandisplayview) ? 1 : 0;
    if (can && !recordOf(box) && recordClass) {
        t_atom a;
        atom_setobj(&a, box);
        auto *x = static_cast<BoxView *>(object_new_typed(gensym("nobox"), gensym("jboxview"), 1, &a));
        if (x && object_obex_storeflags(box, recordKey(), x, COLLFLAG_NONE) != KERNEL_ERR_NONE) {
            object_free(x);
            x = nullptr;
        }
        // Declared only after the record is stored, because the attributes' getters and setters
        // reach their values through recordOf.
        if (x) declareHostAttributes(b);
    }
    // Reports what the object said, even if the record couldn't be made, so callers still have to
    // check recordOf for null.
    return can;
}

t_atom_long jbox_displaycontainingview(t_object *box) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jbox *b = asBox(box);
    if (!b || !jbox_candisplayview(box)) return 0;
    BoxView *x = recordOf(box);
    return x && x->viewvisibility ? 1 : 0;
}

// Only looks up: it makes neither a record nor an inner view, and answers null if either is
// absent.
t_object *jboxview_getforview(t_object *box, t_object *patcherview) {
    BoxView *x = recordOf(box);
    return x ? innerViewFor(x, patcherview) : nullptr;
}

// Swaps the box's size after its view was shown or hidden. Say a 60 by 22 box has a default view
// size of 300 by 200: showing stores 60 by 22 and sets 300 by 200. If it is then resized to 320 by
// 210, hiding stores that and restores 60 by 22, and showing it again brings back 320 by 210. Run
// it once per change: a second run while shown would store the view's size as the box's own.
void jboxview_updaterects(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return;
    BoxView *x = jbox_candisplayview(box) ? recordOf(box) : nullptr;
    if (!x) return;
    // Copies of both rectangles, taken before changeSize can alter them, so the sizes put aside
    // are the ones from before the swap.
    const t_rect pr = b->b_patching_rect, sr = b->b_presentation_rect;
    if (x->viewvisibility) {
        // The object is asked only when neither size is known, so a size kept from an earlier
        // hiding isn't overwritten by the default.
        if (!isSet(x->defaultPatching) && !isSet(x->defaultPresentation)) {
            t_object *o = subject(b);
            if (method m = realMethod(o, "boxview_getdefaultsize"))
                reinterpret_cast<void *(*)(t_object *, double *, double *)>(m)(o, x->defaultPatching,
                                                                              x->defaultPresentation);
        }
        // Put aside even when no default size is known and the box keeps its present size.
        x->savedPatching[0] = pr.width;
        x->savedPatching[1] = pr.height;
        if (isSet(x->defaultPatching))
            changeSize(b, "patching_rect", pr, x->defaultPatching[0], x->defaultPatching[1]);
        x->savedPresentation[0] = sr.width;
        x->savedPresentation[1] = sr.height;
        if (isSet(x->defaultPresentation))
            changeSize(b, "presentation_rect", sr, x->defaultPresentation[0], x->defaultPresentation[1]);
    } else {
        b->b_growboth = x->savedGrowboth;
        b->b_drawinlast = x->savedDrawinlast;
        x->defaultPatching[0] = pr.width;
        x->defaultPatching[1] = pr.height;
        // Without a size of its own to go back to, the box keeps its width and is given height 0:
        // 300 by 200 becomes 300 by 0. The presentation rectangle follows the same rule.
        if (isSet(x->savedPatching)) changeSize(b, "patching_rect", pr, x->savedPatching[0], x->savedPatching[1]);
        else changeSize(b, "patching_rect", pr, pr.width, 0);
        x->defaultPresentation[0] = sr.width;
        x->defaultPresentation[1] = sr.height;
        if (isSet(x->savedPresentation))
            changeSize(b, "presentation_rect", sr, x->savedPresentation[0], x->savedPresentation[1]);
        else changeSize(b, "presentation_rect", sr, sr.width, 0);
    }
    refreshDisabled(x);
}
