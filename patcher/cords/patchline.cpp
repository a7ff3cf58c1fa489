// The patch cord class "jpatchline": its attributes, its construction from
// a cord dictionary or four atoms (ends resolved through the patcher's id
// map, ids and names; out-of-range outlets refused; an end whose box is
// missing left pending), its destruction, and the painters registered per
// message type.
#include <cstddef>
#include <cstring>
#include <utility>

#include "box/box_internal.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "patcher/box_id_index.h"
#include "patcher/cords/cord_geometry.h"
#include "patcher/cords/cord_routing.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/cords/probes.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "patcher/ui_symbols.h"
#include "kernel/inlet.h"
#include "kernel/symbol.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/object/event_context.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/post.h"
#include "object/method_cast.h"

using tessel::kernel::interned;
using tessel::box::asBox;
using tessel::box::boxInletOf;
using tessel::box::boxOutletOf;
using tessel::object::isLiveObject;

namespace tessel::patcher {

namespace {

// Set at the end of cordClassInit's registration. While it is null, asCord answers null for
// everything.
t_class *theCordClass = nullptr;
// Maps a message type's symbol to its CordPaintRecord. It is created when the first painter is
// registered, so it may be null.
t_hashtab *paintRecords = nullptr;
// Moves at every painter registered, so that a cord can tell whether the
// choice it made still stands.
uint64_t paintRecordsChanges = 0;

t_max_err outFloats(t_atom_long *ac, t_atom **av, const double *v, t_atom_long n) {
    t_atom *a = getterOut(ac, av, n);
    if (n > 0 && !a) return KERNEL_ERR_OUT_OF_MEM;
    // The loop runs to the count that getterOut leaves in *ac, not to n, so v has to hold at least
    // that many values.
    for (t_atom_long i = 0; i < *ac; ++i) atom_setfloat(a + i, v[i]);
    return KERNEL_ERR_NONE;
}
t_max_err outOne(t_atom_long *ac, t_atom **av, const t_atom &value) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    *a = value;
    return KERNEL_ERR_NONE;
}
t_atom objAtom(void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}
t_atom longAtom(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

// The setter of the read-only attributes: it changes nothing and reports an error, beside the
// flags that mark them as not settable.
t_max_err refuse(t_cord *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

t_max_err getStartpoint(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    double v[2] = {0, 0};
    // An end whose position can't be found gives an error and leaves the caller's count and atoms
    // alone, so (0, 0) is not mistaken for a real point.
    if (jpatchline_startpoint(&c->ob, v, v + 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    return outFloats(ac, av, v, 2);
}
t_max_err getEndpoint(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    double v[2] = {0, 0};
    if (jpatchline_endpoint(&c->ob, v, v + 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    return outFloats(ac, av, v, 2);
}
t_max_err getNummidpoints(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    return outOne(ac, av, longAtom(c->points ? c->points->count : 0));
}
t_max_err getMidpoints(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    int32_t n = c->points ? c->points->count : 0;
    if (n == 0) {
        // With no midpoints the count becomes 0, but the pointer is cleared just when the caller
        // brought no buffer. Clearing it otherwise would lose the caller's own memory.
        if (!(*ac > 0 && *av)) *av = nullptr;
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    t_atom *a = getterOut(ac, av, 2 * n);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    // Atoms alternate x and y: atom 4 is the x of point 2 and atom 5 its y.
    for (t_atom_long i = 0; i < *ac; ++i)
        atom_setfloat(a + i, (i & 1) ? c->points->points[i / 2].y : c->points->points[i / 2].x);
    return KERNEL_ERR_NONE;
}
// Midpoints as pairs, each snapped against the one before.
t_max_err setMidpoints(t_cord *c, t_object *, t_atom_long ac, t_atom *av) {
    // The limit of 1024 atoms, or 512 points, matches the size declared for the attribute in
    // cordClassInit.
    if (ac > 1024) ac = 1024;
    return jpatchline_setmidpoints(&c->ob, ac, av);
}
// Lists the start, the midpoints and the end in drawing order. An end without its box is left out,
// so a pending cord with one midpoint gives four numbers where a whole one gives six.
t_max_err getAllpoints(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    std::vector<double> v;
    double x = 0, y = 0;
    if (c->box1 && jpatchline_startpoint(&c->ob, &x, &y) == KERNEL_ERR_NONE) v.insert(v.end(), {x, y});
    for (int32_t i = 0; c->points && i < c->points->count; ++i) v.insert(v.end(), {c->points->points[i].x, c->points->points[i].y});
    if (c->box2 && jpatchline_endpoint(&c->ob, &x, &y) == KERNEL_ERR_NONE) v.insert(v.end(), {x, y});
    // Each coordinate is rounded to single precision, so values can differ slightly from those
    // that "startpoint" and "midpoints" report.
    for (double &d : v) d = double(float(d));
    if (v.empty()) {
        if (!(*ac > 0 && *av)) *av = nullptr;
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    return outFloats(ac, av, v.data(), t_atom_long(v.size()));
}
t_max_err getBox1(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) { return outOne(ac, av, objAtom(c->box1)); }
t_max_err getBox2(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) { return outOne(ac, av, objAtom(c->box2)); }
t_max_err getInlet(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) { return outOne(ac, av, objAtom(c->inlet)); }
t_max_err getOutlet(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) { return outOne(ac, av, objAtom(c->outlet)); }
// Pending while either end lacks its box.
t_max_err getPending(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    return outOne(ac, av, longAtom(!c->box1 || !c->box2 ? 1 : 0));
}
t_max_err getNextline(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    void *next = nullptr;
    // New cords go in at the head of the patcher's list, so the next line is normally one added
    // earlier. The last cord, or one without a patcher, answers null.
    if (t_jpatcher *p = asPatcher(c->patcher); p && p->lines) linklist_next(p->lines, c, &next);
    return outOne(ac, av, objAtom(next));
}
t_max_err getColorattrname(t_cord *, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom a;
    atom_setsym(&a, gensym("patchlinecolor"));
    return outOne(ac, av, a);
}

// Views are told even when the value is the same as before, unlike in setDisabled and
// setEditactive.
t_max_err setHidden(t_cord *c, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    c->hidden = atom_getlong(av) != 0;
    jpatcher_notifyviews(c->patcher, &c->ob, ui.hidden);
    return KERNEL_ERR_NONE;
}

// All four components have to match exactly. Without a patcher there is no default to compare
// with, so the colour counts as the cord's own.
bool isDefaultColor(t_cord *c, const t_jrgba &color) {
    t_jpatcher *p = asPatcher(c->patcher);
    if (!p) return false;
    const t_jrgba &d = p->default_plcolor;
    return color.red == d.red && color.green == d.green && color.blue == d.blue && color.alpha == d.alpha;
}

t_max_err getPatchlinecolor(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    t_jrgba color = c->color;
    // The colour stored in the cord counts just while colorset is on. Otherwise the patcher's
    // present colour is returned, so such cords follow a change in the patcher.
    if (!c->colorset)
        if (t_jpatcher *p = asPatcher(c->patcher)) color = patcherCordColour(p);
    const double v[4] = {color.red, color.green, color.blue, color.alpha};
    return outFloats(ac, av, v, 4);
}
t_max_err setPatchlinecolor(t_cord *c, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 3 || !av) return KERNEL_ERR_GENERIC;
    t_jrgba color{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.0};
    c->color = color;
    // Setting a colour equal to the patcher's default clears colorset, so the cord goes back to
    // following the patcher and does not pin that colour. Three components are enough; alpha is
    // then 1.
    c->colorset = isDefaultColor(c, color) ? 0 : 1;
    jpatcher_notifyviews(c->patcher, &c->ob, ui.color);
    return KERNEL_ERR_NONE;
}

t_max_err getWiretapInfo(t_cord *c, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = getterOut(ac, av, 2);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(a, c->watchid);
    // The caller's buffer may have room for just one value, so the flags are written only if there
    // is a second place.
    if (*ac > 1) atom_setlong(a + 1, c->watchflags);
    return KERNEL_ERR_NONE;
}
// Both zero removes the watchpoint; anything else adds or updates it.
t_max_err setWiretapInfo(t_cord *c, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 2 || !av) return KERNEL_ERR_GENERIC;
    t_atom_long id = atom_getlong(av), flags = atom_getlong(av + 1);
    // One zero is not enough to remove it: an id of 0 with flags of 1 still goes to "addwiretap".
    if (!id && !flags) object_method(c, gensym("removewiretap"));
    else object_method(c, gensym("addwiretap"), reinterpret_cast<void *>(id), reinterpret_cast<void *>(flags));
    return KERNEL_ERR_NONE;
}

t_max_err setDisabled(t_cord *c, t_object *, t_atom_long ac, t_atom *av) {
    bool on = ac > 0 && av && atom_getlong(av) != 0;
    // Stopping when nothing changes keeps a repeated "disabled 0" from adding the inlet to the
    // outlet a second time.
    if (on == (c->disabled != 0)) return KERNEL_ERR_NONE;
    c->disabled = on ? 1 : 0;
    // Disabling takes the inlet off the outlet but leaves both pointers in the cord, which is what
    // lets enabling add it back directly. An inert cord takes this branch even when it is enabled,
    // so no messages are wired through it.
    if (c->disabled || c->inert) {
        if (c->outlet && c->inlet) outlet_rm(c->outlet, c->inlet);
    } else if (c->outlet && c->inlet) {
        outlet_add(c->outlet, c->inlet);
    } else {
        // Without both an outlet and an inlet in the cord there is nothing to add back, so
        // enabling goes through the full connection.
        jpatchline_connect(&c->ob);
    }
    if (c->box1)
        if (t_outlet *o = jbox_getoutlet(c->box1, c->outletnum)) outlet_notify(o);
    // Views mark a disabled cord.
    jpatcher_notifyviews(c->patcher, &c->ob, gensym("disabled"));
    return KERNEL_ERR_NONE;
}

t_max_err setDefpaintmethod(t_cord *c, t_object *, t_atom_long ac, t_atom *av) {
    c->defpaintmethod = (ac > 0 && av) ? atom_getsym(av) : nullptr;
    // The default type is one of the inputs to the choice of painter, so the choice is made again
    // at once.
    jpatchline_findpaintmethod(&c->ob);
    return KERNEL_ERR_NONE;
}

t_max_err setEditactive(t_cord *c, t_object *, t_atom_long ac, t_atom *av) {
    bool on = ac > 0 && av && atom_getlong(av) != 0;
    if (on == (c->editactive != 0)) return KERNEL_ERR_NONE;
    c->editactive = on ? 1 : 0;
    jpatcher_notifyviews(c->patcher, &c->ob, ui.color);
    return KERNEL_ERR_NONE;
}

void *completeconnectionMethod(t_cord *c, t_object *box, t_atom_long index) {
    t_atom_long wiggle = 0;
    // The wiggle time is read just while a user interface event is being handled, so a connection
    // made by other means passes 0. The application object is checked to be live before its
    // attribute is read, because the symbol's pointer may outlast it.
    if (t_eventcontext *ec = eventcontext_get(); ec && ec->kind == EVENTCONTEXT_CLASS_UI)
        if (t_object *app = static_cast<t_object *>(gensym("tessel")->s_thing); app && isLiveObject(app))
            wiggle = object_attr_getlong(app, gensym("wiggletime"));
    return reinterpret_cast<void *>(intptr_t(jpatchline_completeconnection(&c->ob, box, index, wiggle)));
}

// The answer is the reverse of colorset: 1 means that the cord uses the patcher's colour.
void *defaultattrMethod(t_cord *c) { return reinterpret_cast<void *>(intptr_t(c->colorset ? 0 : 1)); }
void *setdefaultattrMethod(t_cord *c, t_atom_long flag, t_atom_long redraw) {
    // Flag 0 marks the colour as the cord's own and any other value returns it to the default. The
    // stored colour is not touched, so a later flag 0 brings the earlier one back.
    c->colorset = flag == 0 ? 1 : 0;
    if (redraw) jpatchline_invalidate(&c->ob);
    return nullptr;
}

#define OFF(field) offsetof(_jpatchline, field)

// An attribute with neither getter nor setter is read and written straight at its offset in the
// cord. Those computed by a getter pass offset 0, where no field is meant.
void add(t_class *k, const char *name, const char *type, size_t offset, method get, method set, int32_t size = 1,
         int32_t flags = 0) {
    t_object *a = size > 1 ? attr_offset_array_new(name, gensym(type), size, flags, get, set, 0, int32_t(offset))
                           : attr_offset_new(name, gensym(type), flags, get, set, int32_t(offset));
    class_addattr(k, a);
}


} // namespace

t_jrgba patcherCordColour(t_jpatcher *p) {
    // The default colour is the starting value and stays if the attribute can't be read. With no
    // patcher the result is all zero, which includes a zero alpha.
    t_jrgba color = p ? p->default_plcolor : t_jrgba{};
    if (p) object_attr_getjrgba(&p->ob, interned<"patchlinecolor">(), &color);
    return color;
}

t_cord *asCord(void *x) {
    // Asked 70,000 times a load: the class is read once the object is known live.
    if (!theCordClass || !x || !isLiveObject(x) || tessel::object::classOf(static_cast<t_object *>(x)) != theCordClass)
        return nullptr;
    return static_cast<t_cord *>(x);
}

t_class *cordClass() { return theCordClass; }

// jpatchline_new asks this before it reports an outlet out of range, so a placeholder that lacks
// the outlet gives no message.
bool isPlaceholderBox(t_object *box) {
    t_jbox *b = asBox(box);
    return b && b->b_containerstate;
}

// Finds the box that an end atom names. *record is written without a null test, so the caller must
// pass a place for it, while unresolved may be null. An unknown id or name comes back through
// unresolved, and that is what the cord keeps for a pending end.
t_object *cordEndBox(t_jpatcher *p, t_object *patcher, const t_atom *a, t_symbol **unresolved, t_jbox **record) {
    if (unresolved) *unresolved = nullptr;
    *record = nullptr;
    if (!a) return nullptr;
    // A box handed over directly skips the id map and the lookups. An object that is not a box
    // gives null and leaves no name to wait for.
    if (a->a_type == ATOMTYPE_OBJ) {
        *record = asBox(a->a_w.w_obj);
        return *record ? a->a_w.w_obj : nullptr;
    }
    if (a->a_type != ATOMTYPE_SYM && !atomisstring(a)) return nullptr;
    t_symbol *id = atom_getsym(a);
    // The patcher's map can replace the id read with another one. If "a" maps to "b", the search
    // is for "b", and "b" is also what is reported as unresolved; an id not in the map is used as
    // it stands.
    if (p && p->idmap && dictionary_getentrycount(p->idmap) > 0) {
        t_symbol *mapped = nullptr;
        if (dictionary_getsym(p->idmap, id, &mapped) == KERNEL_ERR_NONE && mapped) id = mapped;
    }
    // The index jpatcher_getboxbyid reads, without asking again whether the
    // patcher is one.
    t_object *box = p ? boxIdIndexFind(p->idcache, id) : nullptr;
    // Ids win over names: the name is tried just when no box has that id.
    if (!box) box = jpatcher_getnamedbox(patcher, id);
    if (!box && unresolved) *unresolved = id;
    if (box) *record = asBox(box);
    return box;
}

void cordClassInit() {
    // The class is built once, and later calls return here.
    if (theCordClass) return;
    t_class *k = class_new("jpatchline", M(jpatchline_new), M(jpatchline_free), int32_t(sizeof(t_cord)), nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!k) return;
    class_obexoffset_set(k, int32_t(OFF(obex)));
    // Both flags are set so that neither code nor a user can change these attributes; the refusing
    // setter backs them up.
    const int32_t ro = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET;
    method no = M(refuse);
    add(k, "startpoint", "float64", 0, M(getStartpoint), no, 2, ro);
    add(k, "endpoint", "float64", 0, M(getEndpoint), no, 2, ro);
    add(k, "nummidpoints", "long", 0, M(getNummidpoints), no, 1, ro);
    add(k, "midpoints", "float64", 0, M(getMidpoints), M(setMidpoints), 1024);
    add(k, "allpoints", "float64", 0, M(getAllpoints), no, 1024, ro);
    add(k, "box1", "object", 0, M(getBox1), no, 1, ro);
    // With no getter given, the value is read straight from the cord's field, so that field's type
    // has to agree with the one declared here.
    add(k, "outletnum", "long", OFF(outletnum), nullptr, no, 1, ro);
    add(k, "box2", "object", 0, M(getBox2), no, 1, ro);
    add(k, "inletnum", "long", OFF(inletnum), nullptr, no, 1, ro);
    add(k, "pending", "char", 0, M(getPending), no, 1, ro);
    add(k, "hidden", "char", OFF(hidden), nullptr, M(setHidden));
    add(k, "patchlinecolor", "float64", 0, M(getPatchlinecolor), M(setPatchlinecolor), 4);
    class_attr_addattr_parse(k, "patchlinecolor", "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_parse(k, "patchlinecolor", "label", gensym("symbol"), 0, "Color");
    class_attr_addattr_parse(k, "patchlinecolor", "defaultattr", gensym("long"), 0, "1");
    add(k, "straightthresh", "float64", OFF(straightthresh), nullptr, nullptr);
    add(k, "straightstart", "char", OFF(straightstart), nullptr, nullptr);
    add(k, "straightend", "char", OFF(straightend), nullptr, nullptr);
    add(k, "nextline", "object", 0, M(getNextline), no, 1, ro);
    add(k, "wiretap", "object", OFF(wiretap), nullptr, no, 1, ro);
    add(k, "wiretap_info", "long", 0, M(getWiretapInfo), M(setWiretapInfo), 2);
    add(k, "inlet", "object", 0, M(getInlet), no, 1, ro);
    add(k, "outlet", "object", 0, M(getOutlet), no, 1, ro);
    add(k, "colorattrname", "symbol", 0, M(getColorattrname), no, 1, ro);
    add(k, "disabled", "char", OFF(disabled), nullptr, M(setDisabled));
    add(k, "defpaintmethod", "symbol", OFF(defpaintmethod), nullptr, M(setDefpaintmethod));
    add(k, "editactive", "char", OFF(editactive), nullptr, M(setEditactive));
    class_addmethod(k, M(completeconnectionMethod), "completeconnection", ATOMTYPE_OBJ, ATOMTYPE_LONG, 0);
    class_addmethod(k, M(jpatchline_appendtodictionary), "appendtodictionary", ATOMTYPE_CANT, 0);
    class_addmethod(k, M(defaultattrMethod), "defaultattr", ATOMTYPE_CANT, 0);
    addCordGeometryMessages(k);
    addCordRoutingMessages(k);
    class_addmethod(k, M(setdefaultattrMethod), "setdefaultattr", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), k);
    // asCord recognises cords from this point on. The assignment comes after registration, so a
    // class_new that fails leaves the pointer null and a later call can try again.
    theCordClass = k;
    addCordPathMessages(k);
    addCordProbeMessages(k);
    for (const char *s : {"watchpoint_id", "watchpoint_flags", "destination", "default_plcolor", "default_sigplcolor",
                          "default_matrixplcolor", "patchlineupdate", "watchpoint_gotmessage", "patchlinecolor"})
        gensym(s);
}

// The table holds its values as object pointers, but these records are plain memory, so the cast
// back belongs here and they must not be treated as objects elsewhere.
CordPaintRecord *paintRecordFor(t_symbol *type) {
    t_object *r = nullptr;
    if (!paintRecords || !type || hashtab_lookup(paintRecords, type, &r) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<CordPaintRecord *>(r);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

void jpatchline_addpaintmethod(t_symbol *type, t_patchline_painter painter, double width1, double width2) {
    if (!type) return;
    if (!paintRecords) paintRecords = hashtab_new(0);
    if (!paintRecords) return;
    auto *r = reinterpret_cast<CordPaintRecord *>(sysmem_newptrclear(sizeof(CordPaintRecord)));
    if (!r) return;
    r->painter = painter;
    r->width1 = width1;
    r->width2 = width2;
    // A record replaced here may still be chosen by a cord: it leaves the
    // table but is not freed.
    hashtab_chuckkey(paintRecords, type);
    // The flag tells the table that the record is plain memory and not an object to be freed as
    // one.
    hashtab_storeflags(paintRecords, type, reinterpret_cast<t_object *>(r), COLLFLAG_MEMORY);
    // jpatchline_new compares this count before and after connecting, to learn whether the painter
    // it found may have been replaced.
    ++paintRecordsChanges;
}

// Takes the patcher and then either a dictionary or the ends as atoms: box, outlet number, box,
// inlet number. Both forms are reduced to src and dst, and the rest of the work is shared. Null is
// returned for any refusal, and a cord already allocated by then is freed first.
void *jpatchline_new(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return nullptr;
    if (argv->a_type != ATOMTYPE_OBJ || !argv->a_w.w_obj) {
        error("jpatchline_new: missing patcher");
        return nullptr;
    }
    t_object *patcher = argv->a_w.w_obj;
    t_jpatcher *p = asPatcher(patcher);
    if (!p) {
        error("jpatchline_new: missing patcher");
        return nullptr;
    }
    // A source handed over as its box (as the reader hands the ends it found)
    // is asked about once, here: a box is no dictionary.
    t_jbox *givenSource = argc >= 3 && argv[1].a_type == ATOMTYPE_OBJ ? asBox(argv[1].a_w.w_obj) : nullptr;
    t_dictionary *d = (!givenSource && argc > 1 && atomisdictionary(argv + 1))
                          ? reinterpret_cast<t_dictionary *>(argv[1].a_w.w_obj)
                          : nullptr;
    t_atom_long srcCount = 0, dstCount = 0;
    t_atom *src = nullptr, *dst = nullptr;
    // The keys read so far: a dictionary holding no others (most cords are
    // just their two ends) has none of the optional ones looked for below.
    t_atom_long keysRead = 0;
    if (d) {
        if (dictionary_getatoms_ext(d, interned<"source">(), 1, &srcCount, &src) == KERNEL_ERR_NONE) ++keysRead;
        if (dictionary_getatoms_ext(d, interned<"destination">(), 1, &dstCount, &dst) == KERNEL_ERR_NONE) ++keysRead;
    } else {
        // Ends count just as whole pairs: with three or four atoms the cord has a source alone,
        // and with five it has both ends.
        if (argc >= 3) {
            src = argv + 1;
            srcCount = 2;
        }
        if (argc >= 5) {
            dst = argv + 3;
            dstCount = 2;
        }
    }
    t_object *box1 = nullptr, *box2 = nullptr;
    t_symbol *pendingSource = nullptr, *pendingDestination = nullptr;
    t_atom_long outletnum = 0, inletnum = 0;
    t_outlet *outlet = nullptr;
    // Each end's box record is asked for once, for its lookup here and for
    // what the connection tells it.
    CordEnds ends;
    if (srcCount >= 2 && src) {
        if (givenSource) {
            box1 = src->a_w.w_obj;
            ends.source = givenSource;
        } else {
            box1 = cordEndBox(p, patcher, src, &pendingSource, &ends.source);
        }
        outletnum = atom_getlong(src + 1);
        // The outlet is looked up once, for this test and the connection.
        outlet = ends.source ? boxOutletOf(ends.source, outletnum) : box1 ? jbox_getoutlet(box1, outletnum) : nullptr;
        // A negative number gets no message here, since it is refused just below.
        if (box1 && outletnum >= 0 && !outlet && !isPlaceholderBox(box1))
            object_error(box1, "patchcord outlet out of range: deleting patchcord");
    }
    if (dstCount >= 2 && dst) {
        box2 = cordEndBox(p, patcher, dst, &pendingDestination, &ends.destination);
        inletnum = atom_getlong(dst + 1);
    }
    // One missing box leaves a pending cord, but with both missing there is nothing to attach it
    // to, so no cord is made.
    if ((box1 && outletnum < 0) || (box2 && inletnum < 0) || (!box1 && !box2)) return nullptr;
    // Both numbers are narrowed to 32 bits in the record. Without this test an outlet number of
    // 4294967296 would turn into 0 and pass for the first outlet.
    if (outletnum < 0 || outletnum > INT32_MAX || inletnum < 0 || inletnum > INT32_MAX) return nullptr;

    auto *c = static_cast<t_cord *>(object_alloc(theCordClass));
    if (!c) return nullptr;
    c->patcher = patcher;
    c->box1 = box1;
    c->outletnum = int32_t(outletnum);
    c->box2 = box2;
    c->inletnum = int32_t(inletnum);
    // A name to wait for is kept just for an end that has no box.
    c->pendingsource = box1 ? nullptr : pendingSource;
    c->pendingdestination = box2 ? nullptr : pendingDestination;
    c->outlet = outlet;
    c->inlet = ends.destination ? boxInletOf(ends.destination, inletnum)
               : box2               ? jbox_getinlet(box2, inletnum)
                                    : nullptr;
    c->straightthresh = 6.0;
    c->color = p->default_plcolor;
    c->lastorder = -1;
    // Set before the connection is completed, since the mark belongs to the cord's wiring:
    // setDisabled reads it to keep an inert cord's inlet off the outlet.
    c->inert = p->classnamespace == interned<"vexo">() ? 1 : 0;
    const uint64_t paintChanges = paintRecordsChanges;
    // Just a cord with both ends is completed here. If that fails the cord is freed before it
    // enters the patcher's list.
    if (box1 && box2 && completeNewCord(c, c->outlet, c->inlet, ends) != KERNEL_ERR_NONE) {
        object_free(c);
        return nullptr;
    }
    // The optional keys set attributes that may connect or disconnect the
    // cord; without them, and with no painter registered meanwhile (by the
    // ends' "patchlineupdate"), the paint method the connection found stands.
    const bool optionalKeys = d && dictionary_getentrycount(d) > keysRead;
    if (optionalKeys) {
        static const std::pair<t_symbol *, t_symbol *> keyed[] = {{gensym("hidden"), gensym("hidden")},
                                                                   {gensym("color"), gensym("patchlinecolor")},
                                                                   {gensym("midpoints"), gensym("midpoints")},
                                                                   {gensym("disabled"), gensym("disabled")}};
        for (auto [key, attr] : keyed) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            // Values go through the attributes and not into the fields, so the setters run:
            // "disabled" takes a connected cord's inlet off the outlet, and "midpoints" snaps its
            // points.
            if (dictionary_getatoms_ext(d, key, 1, &ac, &av) == KERNEL_ERR_NONE) object_attr_setvalueof(c, attr, ac, av);
        }
        t_atom_long id = 0, flags = 0;
        // A watchpoint is restored just when both keys are there; an id without flags is ignored.
        if (dictionary_getlong(d, interned<"watchpoint_id">(), &id) == KERNEL_ERR_NONE &&
            dictionary_getlong(d, interned<"watchpoint_flags">(), &flags) == KERNEL_ERR_NONE)
            object_method(c, interned<"addwiretap">(), reinterpret_cast<void *>(id), reinterpret_cast<void *>(flags));
    }
    // A pending cord has not been through the connection, so its painter still has to be looked
    // up.
    if (!c->connected || optionalKeys || paintRecordsChanges != paintChanges) findCordPaintMethod(c);
    // A cord its patcher does not list would never be freed with it.
    if (linklist_insertindex(p->lines, c, 0) < 0) {
        object_free(c);
        return nullptr;
    }
    // The patcher's pointer to its latest cord is not cleared by removal from the list, so
    // jpatchline_free resets it by hand.
    p->lastline = &c->ob;
    // Views hear of the cord after it is in the patcher's list, so a view that walks the list on
    // this notice will find it.
    notifyPatcherViews(p, &c->ob, ui.newobject);
    return c;
}

void jpatchline_free(t_object *l) {
    t_cord *c = asCord(l);
    if (!c) return;
    // A running probe ends before the cord lets go of its source.
    releaseCordAids(c);
    // Just a connected cord with both boxes is disconnected. A pending one, or one whose
    // connection was refused, has nothing to undo.
    if (c->connected && c->box1 && c->box2) jpatchline_disconnect(l);
    // The notice goes out while the cord still has its points and its place in the list, so a view
    // can still read where it ran.
    jpatcher_notifyviews(c->patcher, l, ui.free);
    if (t_jpatcher *p = asPatcher(c->patcher)) {
        // While the patcher is freeing its contents it is emptying this list itself, so the cord
        // must not remove itself from it then.
        if (!p->freeingcontents && p->lines) linklist_chuckobject(p->lines, c);
        if (p->lastline == l) p->lastline = nullptr;
    }
    sysmem_freeptr(c->points);
    c->points = nullptr;
    dropCordPath(c);
}

void jpatchline_findpaintmethod(t_object *l) {
    if (t_cord *c = asCord(l)) findCordPaintMethod(c);
}

// The first type found decides: the source's, then the inlet's, then the cord's default. If that
// type has no registered painter, paintrecord stays null and the later types are not tried.
void tessel::patcher::findCordPaintMethod(t_cord *c) {
    c->paintrecord = nullptr;
    t_symbol *type = cordSourceType(c);
    // The type field is read through a cast, so the object is first checked to be an inlet.
    if (!type && c->inlet && tessel::kernel::isInlet(c->inlet)) type = reinterpret_cast<t_inlet *>(c->inlet)->type;
    if (!type) type = c->defpaintmethod;
    if (!type) return;
    c->paintrecord = paintRecordFor(type);
}

void jpatchline_invalidate(t_object *l) {
    if (t_cord *c = asCord(l)) invalidateCord(c);
}

void tessel::patcher::invalidateCord(t_cord *c) {
    // The stored path is dropped before views are told, or one that redraws on the notice could
    // use the old shape.
    dropCordPath(c);
    jpatcher_notifyviews(c->patcher, &c->ob, ui.linechanged);
}

// All four parts have to match, and the first match in the patcher's list is returned. A null box
// matches a cord that is pending at that end, so pending cords can be found too.
t_object *jpatcher_findline(t_object *po, t_object *box1, t_atom_long outlet, t_object *box2, t_atom_long inlet) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return nullptr;
    for (t_object *o : linesOf(p)) {
        t_cord *c = asCord(o);
        if (c && c->box1 == box1 && c->outletnum == outlet && c->box2 == box2 && c->inletnum == inlet) return o;
    }
    return nullptr;
}
