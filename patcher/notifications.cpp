// What passes between boxes, their patcher and its views: a box's change
// (handled on the main thread, deferred there from any other), the
// patcher's own changes told to its views, box listeners, the capture of
// new boxes, and the small box and cord operations other code shares.
#include <algorithm>
#include <cstring>

#include "box/box_internal.h"
#include "kernel/send_guard.h"
#include "object/liveness.h"
#include "patcher/arrangement.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "patcher/tabs.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using tessel::box::asBox;
using tessel::object::isLiveObject;

namespace tessel::patcher {

namespace {

// Whether the patcher is being built inside a class-loading context: asked
// once while it is constructed, the answer kept in bits 4 (yes) and 5
// (asked) of `constructing`.
bool builtWhileLoading(t_jpatcher *p) {
    // Bit 0 is set while jpatcher_new runs and cleared at its end, so a finished patcher gets
    // false here whatever bits 4 and 5 still hold.
    if (!(p->constructing & 1)) return false;
    if (!(p->constructing & 0x20)) {
        bool found = false;
        // The walk covers the whole context stack, since a loading context may lie under others.
        // The first answer is kept: with `constructing` at 0x01, a match makes it 0x31 and no
        // match makes it 0x21, and later calls skip the walk.
        for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
            if (ec->kind == EVENTCONTEXT_CLASS_LOADING) found = true;
        p->constructing |= uint8_t(0x20 | (found ? 0x10 : 0));
    }
    return p->constructing & 0x10;
}

// Tells every pvar of the patcher, later on the main thread, that a box
// took or lost the name; a pvar freed meanwhile is not called.
void tellPvars(t_jpatcher *p, const char *selector, t_symbol *name) {
    if (!p->pvars) return;
    t_symbol *sel = gensym(selector);
    for (t_atom_long i = 0, n = linklist_getsize(p->pvars); i < n; ++i) {
        auto *pvar = static_cast<t_object *>(linklist_getindex(p->pvars, i));
        // The list holds pvars by reference without owning them, so an entry is checked for life
        // before its class is asked for the method. A pvar without that method is passed over.
        if (!pvar || !isLiveObject(pvar)) continue;
        if (method f = zgetfn(pvar, sel)) defer_low(pvar, f, name, 0, nullptr);
    }
}

void *freeLater(t_object *box, t_symbol *, int16_t, t_atom *) {
    object_free(box);
    return nullptr;
}

// Reads the name from the box itself, so b_varname must still hold the old name when the "free" or
// "varname_unset" message is handled.
void forgetVarname(t_jpatcher *p, t_jbox *b) {
    t_symbol *name = b->b_varname;
    if (!name || !*name->s_name || !p->varnames) return;
    // Listeners are told first, while the name is still in the table; the entry goes last.
    object_notify(p, ui.varname_unset, name);
    tellPvars(p, "pvarnamegone", name);
    t_object *holder = nullptr;
    // Two boxes may have claimed one name. If the table now gives another box for it, that box's
    // entry stays; the name goes only when this box is the holder.
    if (hashtab_lookup(p->varnames, name, &holder) == KERNEL_ERR_NONE && holder == &b->b_ob)
        hashtab_chuckkey(p->varnames, name);
}

// The order matters: the patcher's own tables are brought up to date first, then the views are
// told, and the cords are dealt with last. The views thus hear of a freed box before
// dropCordsOfBox is called for it.
void handleBoxNotification(t_jpatcher *p, t_symbol *msg, t_object *box) {
    t_jbox *b = asBox(box);
    if (!msg || !box) return;
    // The capture list only refers to its boxes, so a box being freed has to leave it, or
    // jpatcher_newboxes_get would hand out a dead pointer.
    if (msg == ui.free && p->newboxes) linklist_chuckobject(p->newboxes, box);
    if (b && (msg == ui.free || msg == ui.varname_unset)) forgetVarname(p, b);
    if (b && msg == ui.varname_set && b->b_varname && *b->b_varname->s_name && p->varnames) {
        hashtab_storeflags(p->varnames, b->b_varname, box, COLLFLAG_DATA);
        // The name is stored in any case, but it is not announced during a build inside a loading
        // context, nor while loadbangpass is still 0, the value jpatcher_setdefaults gives it.
        if (!builtWhileLoading(p) && p->loadbangpass != 0) {
            tellPvars(p, "pvarnameset", b->b_varname);
            object_notify(p, ui.varname_set, b->b_varname);
        }
    }
    static t_symbol *const sBoxnotify = gensym("boxnotify");
    for (t_object *v : viewsOf(p)) {
        t_atom av[2];
        atom_setsym(av, msg);
        atom_setobj(av + 1, box);
        object_method_typed(v, sBoxnotify, 2, av, nullptr);
    }
    if (msg == ui.free) {
        dropCordsOfBox(&p->ob, box);
    } else if (msg == ui.newobject) {
        completePendingCords(&p->ob, box);
    } else if (msg == ui.patching_rect) {
        if (p->batchmove && b) {
            // During a batch move the box is only marked, by adding the bits of tempmark to
            // b_temp, and its cords are not followed here. The views have already been told of the
            // new rectangle.
            b->b_temp |= uint32_t(p->tempmark);
            return;
        }
        followCordsOfBox(p, box);
    }
}

void *deferredBoxNotification(t_jpatcher *p, t_symbol *msg, t_atom_long argc, t_atom *argv) {
    // The deferred call belongs to the patcher, not to the box, so the box may have been freed
    // while the call waited. It is checked for life before anything reads it.
    if (argc < 1 || !argv || argv->a_type != ATOMTYPE_OBJ || !isLiveObject(argv->a_w.w_obj)) return nullptr;
    handleBoxNotification(p, msg, argv->a_w.w_obj);
    return nullptr;
}

void tellViews(t_jpatcher *p, t_symbol *msg) {
    static t_symbol *const sNotify = gensym("patchernotify");
    for (t_object *v : viewsOf(p)) {
        t_atom av[2];
        atom_setsym(av, msg);
        atom_setobj(av + 1, p);
        object_method_typed(v, sNotify, 2, av, nullptr);
    }
}

void *deferredPatcherNotification(t_jpatcher *p, t_symbol *msg, t_atom_long, t_atom *) {
    tellViews(p, msg);
    return nullptr;
}

void *deferredRedraw(t_jpatcher *p, t_symbol *, t_atom_long, t_atom *) {
    // Now on the main thread, jpatcher_patchernotify takes its direct branch and tells the views
    // at once.
    jpatcher_patchernotify(&p->ob, ui.redraw);
    return nullptr;
}

// The older colour table of cords, 16 entries (r, g, b; alpha 1).
constexpr double kLegacyCordColors[16][3] = {
    {1, 1, 1},
    {0.8, 0.611765, 0.380392},
    {1, 0.741176, 0.611765},
    {0.8, 0.54902, 0.54902},
    {1, 0.611765, 0.611765},
    {1, 0.890196, 0.0901961},
    {0.156863, 0.8, 0.54902},
    {0.290196, 0.611765, 0.380392},
    {0.380392, 0.611765, 0.611765},
    {0.611765, 0.701961, 1},
    {0.760784, 0.709804, 0.811765},
    {0.6, 0.6, 1},
    {0.4, 0.4, 0.8},
    {0.6, 0.4, 0.6},
    {1, 0.360784, 0.682353},
    {1, 0.541176, 0.843137},
};

} // namespace

void beginNewBoxes(t_jpatcher *p) {
    // A capture already running is kept with the boxes it holds. Begins do not nest: one
    // jpatcher_newboxes_end closes the capture however many times it was begun.
    if (p && !p->newboxes) {
        p->newboxes = linklist_new();
        // With COLLFLAG_REF the list does not own the boxes, so chucking it when the capture ends
        // leaves them alive.
        linklist_flags(p->newboxes, COLLFLAG_REF);
    }
}

void freeDeletedBox(t_object *box) {
    // A running send may have the box further up its call chain, for instance when a message to
    // the box led to its deletion. Freeing it at once would let those calls return into freed
    // memory, so the free then waits in the low-priority queue.
    if (!tessel::kernel::sendRunning()) {
        object_free(box);
        return;
    }
    // The box stays its patcher's until then: a patcher freed first frees
    // it, and the call owned by the box is dropped with it.
    defer_low(box, reinterpret_cast<method>(freeLater), nullptr, 0, nullptr);
}

void setLegacyCordColor(t_object *cord, t_atom_long entry) {
    // A number outside the table falls back to entry 0, which is white.
    if (entry < 0 || entry > 15) entry = 0;
    t_atom av[4];
    // Going through float rounds the value to single precision, so 0.8 is stored as about
    // 0.800000012.
    for (int i = 0; i < 3; ++i) atom_setfloat(av + i, double(float(kLegacyCordColors[entry][i])));
    atom_setfloat(av + 3, 1.0);
    // Cords keep their colour as "patchlinecolor"; they have no "color".
    object_attr_setvalueof(cord, gensym("patchlinecolor"), 4, av);
}

void *deleteobjMethod(t_jpatcher *x, t_object *box) {
    jpatcher_deleteobj(&x->ob, box);
    return nullptr;
}
void *patchernotifyMethod(t_jpatcher *x, t_symbol *msg) {
    jpatcher_patchernotify(&x->ob, msg);
    return nullptr;
}
void *getnamedboxMethod(t_jpatcher *x, t_symbol *name) { return jpatcher_getnamedbox(&x->ob, name); }

t_max_err baglinesMethod(t_jpatcher *x, void *boxOrRef, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    *ac = 0;
    *av = nullptr;
    auto *box = static_cast<t_object *>(jpatcher_resolveref(&x->ob, boxOrRef));
    t_atom a;
    atom_setobj(&a, box);
    t_atom_long n = 0;
    t_atom *cords = nullptr;
    // When the reference resolves to no box, the count passed is 0, so the null atom is not
    // offered as a box.
    jpatcher_linestouching(&x->ob, box ? 1 : 0, &a, &n, &cords);
    if (n <= 0) return KERNEL_ERR_NONE;
    t_max_err err = jpatcher_lines_todictionaries(&x->ob, n, cords, av);
    // The count is set only on success, so after a failed conversion the caller still sees 0. The
    // cord array is scratch memory and is freed on both paths; the array in `av` goes to the
    // caller.
    if (err == KERNEL_ERR_NONE) *ac = n;
    sysmem_freeptr(cords);
    return err;
}

t_max_err restorelinesMethod(t_jpatcher *x, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // Each atom is handed over alone as the description of one cord. The resulting cord is not
    // looked at, so one that could not be made does not stop the rest or change the return value.
    for (t_atom_long i = 0; i < ac; ++i) {
        t_atom rv;
        atom_setobj(&rv, nullptr);
        jpatcher_newpatchline(&x->ob, gensym("newpatchline"), 1, av + i, &rv);
    }
    return KERNEL_ERR_NONE;
}

} // namespace tessel::patcher

using namespace tessel::patcher;

void jpatcher_boxnotify(t_object *po, t_object *box, t_symbol *msg) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !box || !msg) return;
    // On the main thread the change is handled in full before this returns. From any other thread
    // it returns at once, and views and cords follow later.
    if (systhread_ismainthread()) {
        handleBoxNotification(p, msg, box);
        return;
    }
    t_atom a;
    atom_setobj(&a, box);
    defer_low(p, reinterpret_cast<method>(deferredBoxNotification), msg, 1, &a);
}

void jpatcher_patchernotify(t_object *po, t_symbol *msg) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !msg) return;
    if (systhread_ismainthread()) tellViews(p, msg);
    else defer_low(p, reinterpret_cast<method>(deferredPatcherNotification), msg, 0, nullptr);
    // A tab shows the title: the tab bar that holds it must show the new one.
    static t_symbol *const sTitle = gensym("title");
    // The bar's owner gets "tabschanged" rather than "title", so this inner call does not come
    // back through this branch. A patcher that owns its own bar is not told again. The inner call
    // chooses its own thread path, so it may be made from here on any thread.
    if (msg == sTitle)
        if (PatcherTab *tab = asTab(p->tab); tab && tab->owner && tab->owner != po)
            jpatcher_patchernotify(tab->owner, gensym("tabschanged"));
}

void jpatcher_notifyredraw(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    if (systhread_ismainthread()) jpatcher_patchernotify(po, ui.redraw);
    else defer_low(p, reinterpret_cast<method>(deferredRedraw), nullptr, 0, nullptr);
}

void jpatcher_deleteobj(t_object *po, t_object *box) {
    if (!asPatcher(po) || !box || !isLiveObject(box)) return;
    // The notice comes before the free because its handler needs the box intact: it reads the
    // box's name, takes it out of the capture list and drops its cords.
    jpatcher_boxnotify(po, box, ui.free);
    freeDeletedBox(box);
}

void jpatcher_addboxlistener(t_object *po, t_object *listener) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !listener) return;
    if (!p->boxlisteners) {
        p->boxlisteners = linklist_new();
        // Listeners belong to others; the list only refers to them, so freeing it does not free
        // them.
        linklist_flags(p->boxlisteners, COLLFLAG_REF);
    }
    linklist_append(p->boxlisteners, listener);
}

void jpatcher_removeboxlistener(t_object *po, t_object *listener) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !p->boxlisteners) return;
    linklist_chuckobject(p->boxlisteners, listener);
    // An emptied list is removed, and the null pointer again means that nobody listens. The next
    // jpatcher_addboxlistener makes a new one.
    if (linklist_getsize(p->boxlisteners) == 0) {
        linklist_chuck(p->boxlisteners);
        p->boxlisteners = nullptr;
    }
}

t_max_err jpatcher_newboxes_get(t_object *po, t_atom_long *ac, t_atom **av) {
    // Both outputs are cleared before any check, so every error return leaves a count of 0 and a
    // null array.
    if (ac) *ac = 0;
    if (av) *av = nullptr;
    t_jpatcher *p = asPatcher(po);
    if (!p || !ac || !av || !p->newboxes) return KERNEL_ERR_GENERIC;
    auto boxes = listElements(p->newboxes);
    // An empty capture is reported as an error, the same as no capture at all;
    // jpatcher_boxes_toatoms, in contrast, treats an empty patcher as success. The capture goes on
    // after this call, and the array is a separate block handed to the caller.
    if (boxes.empty()) return KERNEL_ERR_GENERIC;
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * boxes.size()));
    if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(*av + i, boxes[i]);
    *ac = t_atom_long(boxes.size());
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_newboxes_begin(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return KERNEL_ERR_GENERIC;
    beginNewBoxes(p);
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_newboxes_end(t_object *po) {
    // Ending a capture that was never begun does nothing and still reports success.
    if (t_jpatcher *p = asPatcher(po); p && p->newboxes) {
        linklist_chuck(p->newboxes);
        p->newboxes = nullptr;
    }
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_boxes_toatoms(t_object *po, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    *ac = 0;
    *av = nullptr;
    t_jpatcher *p = asPatcher(po);
    if (!p) return KERNEL_ERR_GENERIC;
    auto boxes = boxesOf(p);
    if (boxes.empty()) return KERNEL_ERR_NONE;
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * boxes.size()));
    if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(*av + i, boxes[i]);
    *ac = t_atom_long(boxes.size());
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_connect_legacy(t_object *po, t_object *src, t_atom_long outlet, t_object *dst, t_atom_long inlet,
                                  t_atom_long colorindex) {
    t_jpatcher *p = asPatcher(po);
    // Both ends are boxes of this patcher, joined once, as "connect" joins them.
    auto ours = [po](t_object *box) {
        t_jbox *b = asBox(box);
        return b && b->b_patcher == po;
    };
    if (!p || !ours(src) || !ours(dst)) return KERNEL_ERR_GENERIC;
    t_object *cord = jpatcher_makeline(po, src, outlet, dst, inlet);
    if (!cord) return KERNEL_ERR_GENERIC;
    // Index 0 leaves the cord's colour alone. Indices 2 to 17 map to table entries 0 to 15, so 5
    // picks entry 3 (0.8, 0.54902, 0.54902). Any other index, such as 1 or 18, gives entry 0.
    if (colorindex != 0) setLegacyCordColor(cord, colorindex >= 2 && colorindex <= 17 ? colorindex - 2 : 0);
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_appendappversion(t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    t_dictionary *v = dictionary_new();
    if (!v) return KERNEL_ERR_GENERIC;
    constexpr t_atom_long kVersion = 0x735;
    // Each hexadecimal digit is one part of the version: 0x735 gives major 7, minor 3 and revision
    // 5. A part can therefore not go above 15.
    dictionary_appendlong(v, gensym("major"), (kVersion >> 8) & 0xF);
    dictionary_appendlong(v, gensym("minor"), (kVersion >> 4) & 0xF);
    dictionary_appendlong(v, gensym("revision"), kVersion & 0xF);
    dictionary_appendsym(v, gensym("architecture"), gensym("x64"));
    dictionary_appendlong(v, gensym("modernui"), 1);
    return dictionary_appenddictionary(d, gensym("appversion"), reinterpret_cast<t_object *>(v));
}

t_atom_long jpatcher_namebefore(const char *a, const char *b) {
    // A null name sorts first: a null `a` gives 1 even when `b` is null too, and a null `b` alone
    // gives 0.
    if (!a || !b) return a ? 0 : 1;
    size_t la = std::strlen(a), lb = std::strlen(b), n = std::min(la, lb);
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared as signed, so those from 0x80 up sort before ASCII: 0xC3 counts as
        // -61 and comes before "A" at 65.
        auto ca = static_cast<signed char>(a[i]), cb = static_cast<signed char>(b[i]);
        if (ca != cb) return ca < cb ? 1 : 0;
    }
    // With a common start the shorter name comes first: "ab" against "abc" gives 1, the reverse 0.
    // Equal names also give 1, so this means "not after" and does not meet the strict ordering
    // std::sort requires.
    return la <= lb ? 1 : 0;
}

t_atom_long object_boxattr_isclass(t_object *x, t_symbol *classname) {
    if (!x || !classname || !isLiveObject(x)) return 0;
    t_object *holder = x;
    t_symbol *sBox = gensym("box");
    // If `x` has no "box" attribute of its own and is a box holding an object, the question is put
    // to that inner object instead.
    if (!object_attr_get(x, sBox))
        if (t_jbox *b = asBox(x); b && b->b_object) holder = b->b_object;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(holder, sBox, &ac, &av) != KERNEL_ERR_NONE) return 0;
    // Symbols are unique for their text, so comparing the pointers compares the class names.
    t_atom_long yes = ac > 0 && av && av->a_type == ATOMTYPE_OBJ && av->a_w.w_obj &&
                              object_classname(av->a_w.w_obj) == classname
                          ? 1
                          : 0;
    sysmem_freeptr(av);
    return yes;
}
