// Small messages the patcher answers for other subsystems: a box's text
// opened for editing, the boxes downstream of a selection, likely
// neighbours for a new connection, enabling every object, its own box's
// border and offset, the pvar list, toolbar items, its view for a box,
// copying another patcher's contents; and the direct queries by patcher
// id, by the message stack, and of box-view colours, styles and defaults.
//
// Messages that need a view wait as invocations (editing/invocation.cpp) in
// the patcher's pending list until it is shown.
#include "patcher/patcher_queries.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "box/box_internal.h"
#include "kernel/message_stack.h"
#include "patcher/arrangement.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "patcher/style.h"
#include "patcher/traversal.h"
#include "patcher/upper_services.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/queries.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/post.h"
#include "object/method_cast.h"

using tessel::box::asBox;

namespace tessel::patcher {

namespace {

// Null when the view list has not been made yet; callers take that as the patcher not being shown.
t_object *firstView(t_jpatcher *x) {
    return x->views ? static_cast<t_object *>(linklist_getindex(x->views, 0)) : nullptr;
}

// An array of object atoms in a kernel block (null for none).
void toAtoms(const std::vector<t_object *> &objects, t_atom_long *ac, t_atom **av) {
    // With either out-pointer missing nothing is written. Otherwise both are cleared first, so
    // each later early return leaves a count of 0 and a null array.
    if (!ac || !av) return;
    *ac = 0;
    *av = nullptr;
    if (objects.empty()) return;
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * objects.size()));
    // A failed allocation reads to the caller as an empty result. On success the block passes to
    // the caller, since nothing here frees it.
    if (!*av) return;
    for (size_t i = 0; i < objects.size(); ++i) atom_setobj(*av + i, objects[i]);
    *ac = t_atom_long(objects.size());
}

// --- "selectbox" ---

t_object *boxOfAtom(t_jpatcher *x, const t_atom &a) {
    // A symbol is taken as a box id, an object as a reference to be resolved; other atom types
    // give null.
    if (a.a_type == ATOMTYPE_SYM) return jpatcher_getboxbyid(&x->ob, a.a_w.w_sym);
    if (a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj) return static_cast<t_object *>(jpatcher_resolveref(&x->ob, a.a_w.w_obj));
    return nullptr;
}

// Opens a box's text for editing in the patcher's first view. Only the first atom is read, and the
// box must belong to this very patcher: one that resolves into another patcher is ignored.
void *selectboxMethod(t_jpatcher *x, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return nullptr;
    t_object *box = boxOfAtom(x, av[0]);
    if (!box || !patcherOfBox(box) || patcherOfBox(box) != x) return nullptr;
    t_object *view = firstView(x);
    if (!view) {
        // Kept by reference, replayed once the first view exists.
        t_dictionary *ref = jpatcher_makeref(&x->ob, box);
        // When replayed, the message arrives with this reference as an object atom, so it takes
        // the second road of boxOfAtom and the box is looked up afresh instead of through a
        // pointer kept from now.
        if (!ref) return nullptr;
        t_atom a;
        atom_setobj(&a, ref);
        keepForView(x, gensym("selectbox"), 1, &a);
        return nullptr;
    }
    object_method(view, gensym("begineditbox"), box);
    object_method(view, gensym("seteditboxhighlightedregion"), reinterpret_cast<void *>(t_atom_long(0)),
                  reinterpret_cast<void *>(t_atom_long(-1)));
    return nullptr;
}

// --- "findconnected": the given boxes and every box downstream ---

void *findconnectedMethod(t_jpatcher *x, t_atom_long ac, t_atom *av, t_atom_long *outc, t_atom **outv) {
    if (!x->lines) return nullptr;
    // The cords are gathered once, because the loop below scans the whole list again for each box
    // it takes off the stack.
    std::vector<t_cord *> cords;
    for (t_object *l : linesOf(x))
        if (t_cord *c = asCord(l)) cords.push_back(c);
    // Inserting into this set is also the visited test: a box goes on the stack only the first
    // time it is marked, so repeated arguments and feedback loops end. With cords A to B, B to C
    // and C to A, starting from A marks B, then C, and C finds A already marked.
    std::unordered_set<t_object *> marked;
    std::vector<t_object *> stack;
    for (t_atom_long i = 0; i < ac && av; ++i) {
        if (av[i].a_type != ATOMTYPE_OBJ) continue;
        auto *box = static_cast<t_object *>(jpatcher_resolveref(&x->ob, av[i].a_w.w_obj));
        if (box && marked.insert(box).second) stack.push_back(box);
    }
    while (!stack.empty()) {
        t_object *from = stack.back();
        stack.pop_back();
        for (t_cord *c : cords)
            if (c->box1 == from && c->box2 && marked.insert(c->box2).second) stack.push_back(c->box2);
    }
    // The answer follows the patcher's own box order, not the order of discovery, and includes the
    // starting boxes. A marked box that is not among this patcher's boxes drops out here.
    std::vector<t_object *> found;
    for (t_object *box : boxesOf(x))
        if (marked.count(box)) found.push_back(box);
    toAtoms(found, outc, outv);
    return nullptr;
}

// --- "getneighbors": the nearest boxes below a box's bottom centre ---

t_symbol *classOfBox(t_object *box) { return object_classname(jbox_get_object(box)); }

// Keeps at most maximum boxes in one pass over the patcher. The out array belongs to the caller,
// as toAtoms leaves it.
void *getneighborsMethod(t_jpatcher *x, t_object *from, t_atom_long flags, t_atom_long maximum, t_symbol **exclude,
                         t_atom_long *outc, t_atom **outv) {
    t_jbox *b = asBox(from);
    if (!b || maximum <= 0) {
        toAtoms({}, outc, outv);
        return nullptr;
    }
    const t_rect r = b->b_patching_rect;
    // The point to measure from is the middle of the bottom edge: a box at (100, 50), 80 wide and
    // 22 high, gives (140, 72).
    const double rx = r.x + r.width / 2, ry = r.y + r.height;
    struct Held {
        t_object *box;
        double distance;
    };
    std::vector<Held> held;
    for (t_object *k : boxesOf(x)) {
        t_jbox *kb = asBox(k);
        if (k == from || !kb) continue;
        // Bit 0 of the flags lets boxes without inlets in; without it they are passed over.
        if (!(flags & 1) && jbox_countinlets(k) == 0) continue;
        bool excluded = false;
        // The list of excluded classes ends at a null pointer or at the empty symbol. Symbols are
        // unique, so comparing pointers compares names.
        for (t_symbol **e = exclude; e && *e && *e != gensym(""); ++e)
            if (*e == classOfBox(k)) excluded = true;
        if (excluded) continue;
        const t_rect kr = kb->b_patching_rect;
        // Vertical plus horizontal distance to the middle of the candidate's top edge. From (140,
        // 72), a box at (120, 100) that is 60 wide has its point at (150, 100), so d = 28 + 10 =
        // 38. Both parts are absolute, so a box above counts by the same measure.
        const double d = std::fabs(kr.y - ry) + std::fabs(kr.x + kr.width / 2 - rx);
        if (t_atom_long(held.size()) < maximum) {
            held.push_back({k, d});
            continue;
        }
        // Once full, the new box replaces the farthest held one that is strictly farther than
        // itself; held.size() stands for none found. With 50 and 30 held, a 40 takes the place of
        // the 50, leaving 40, 30. On a tie the box met first stays.
        size_t farthest = held.size();
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i].distance > d && (farthest == held.size() || held[i].distance > held[farthest].distance))
                farthest = i;
        if (farthest < held.size()) held[farthest] = {k, d};
    }
    // Boxes come out in slot order, which replacement can leave unsorted by distance.
    std::vector<t_object *> out;
    for (const Held &h : held) out.push_back(h.box);
    toAtoms(out, outc, outv);
    return nullptr;
}

// --- "setrock": "enable" to every object, deep on request ---

void *setrockMethod(t_jpatcher *x, void *, t_atom *av) {
    // The atom count is ignored, yet two atoms are read: the value to send and whether to go into
    // subpatchers. The caller must supply both.
    if (!av) return nullptr;
    struct Enable {
        t_atom_long on;
    } e{atom_getlong(av)};
    const bool deep = atom_getlong(av + 1) != 0;
    // The callback captures nothing, so the value travels through the record's data pointer. That
    // pointer refers to the local e, which must outlive the walk.
    BoxWalkRecord r{[](void *data, t_object *o) -> t_atom_long {
                        object_method(o, gensym("enable"), reinterpret_cast<void *>(static_cast<Enable *>(data)->on));
                        return 0;
                    },
                    &e, kWalkSkipEmpty | (deep ? kWalkSubpatchers : 0)};
    walkBoxes(x, r);
    return nullptr;
}

// --- the patcher's own box ---

void *setOwnBoxAttr(t_jpatcher *x, const char *name, t_atom_long ac, t_atom *av) {
    // A patcher without a box of its own, or whose box lacks the attribute, ignores the message.
    if (!x->box || !object_attr_get(x->box, gensym(name))) return nullptr;
    object_attr_setvalueof(x->box, gensym(name), ac, av);
    return nullptr;
}

void *borderMethod(t_jpatcher *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    return setOwnBoxAttr(x, "border", 1, &a);
}

void *offsetMethod(t_jpatcher *x, t_atom_long dx, t_atom_long dy) {
    t_atom a[2];
    atom_setlong(a, dx);
    atom_setlong(a + 1, dy);
    return setOwnBoxAttr(x, "offset", 2, a);
}

// --- pvars and toolbar items ---

void *addpvarMethod(t_jpatcher *x, t_object *pvar) {
    // The list is not created here: without one the pvar is not recorded.
    if (pvar && x->pvars) linklist_append(x->pvars, pvar);
    return nullptr;
}

void *deletepvarMethod(t_jpatcher *x, t_object *pvar) {
    // Chucking takes the pvar off the list without freeing it.
    if (pvar && x->pvars) linklist_chuckobject(x->pvars, pvar);
    return nullptr;
}

// A missing list counts as one without the item, so callers may pass a list that was never made.
// Items are unique symbols and compare by pointer.
t_atom_long indexIn(t_linklist *list, t_symbol *item) {
    if (!list) return -1;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
        if (linklist_getindex(list, i) == item) return i;
    return -1;
}

t_linklist *symbolList(t_linklist **list) {
    if (!*list) {
        *list = linklist_new();
        // Set before any item goes in: the entries are symbols, which belong to the symbol table
        // and not to the list.
        linklist_flags(*list, COLLFLAG_DATA);
    }
    return *list;
}

// An item listed on the other side only leaves it; else it joins this side.
void adjustToolbar(t_linklist **mine, t_linklist **other, t_symbol *item) {
    if (!item) return;
    symbolList(mine);
    // Excluding X and then including it finds X among the exclusions and removes it, leaving it on
    // neither list; a second include then adds it to the additions. An index of 0 or more also
    // proves that the other list exists.
    if (t_atom_long i = indexIn(*other, item); i >= 0) {
        linklist_chuckindex(*other, i);
        return;
    }
    linklist_append(*mine, item);
}

void *includetoolbaritemMethod(t_jpatcher *x, t_symbol *item) {
    adjustToolbar(&x->toolbaradditions, &x->toolbarexclusions, item);
    return nullptr;
}

void *excludetoolbaritemMethod(t_jpatcher *x, t_symbol *item) {
    adjustToolbar(&x->toolbarexclusions, &x->toolbaradditions, item);
    return nullptr;
}

// --- views, cpu usage, previews, pasting ---

void *getboxviewMethod(t_jpatcher *x) {
    // Each call makes a new view and hands it to the caller; this method does not store it in the
    // patcher.
    t_atom a[2];
    atom_setobj(a, &x->ob);
    atom_setsym(a + 1, gensym(""));
    return object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a);
}

void *candisplayviewMethod(t_jpatcher *x) {
    return reinterpret_cast<void *>(t_atom_long(x->box && jbox_firstsubpatcher(x->box) ? 1 : 0));
}

void *signalGetcpuusageMethod(t_jpatcher *x, void *a, void *b, void *c) {
    // Without a signal chain the answer is null; otherwise the chain answers for this patcher,
    // with the three arguments passed through unchanged.
    if (!x->dspchain) return nullptr;
    return object_method(x->dspchain, gensym("getcpuusage_forpatcher"), x, a, b, c);
}

void *notifypreviewMethod(t_jpatcher *x, void *value) {
    BoxWalkRecord r{[](void *data, t_object *o) -> t_atom_long {
                        // The method is looked up first, so objects that do not have it are passed
                        // over. Subpatchers are always walked, unlike in setrock.
                        if (method m = zgetfn(o, gensym("notifypreview"))) m(o, data);
                        return 0;
                    },
                    value, kWalkSubpatchers};
    walkBoxes(x, r);
    return nullptr;
}

// Copies through a temporary dictionary that is freed here. Only boxes and cords are written to it
// and jpatcher_readattributes is not involved, so this patcher keeps its own attributes, such as
// its title and window rectangle.
void *pastefrompatcherMethod(t_jpatcher *x, t_object *other) {
    if (!asPatcher(other)) return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    jpatcher_appendboxes(other, d, 0);
    jpatcher_appendlines(other, d, 0);
    t_max_err err = jpatcher_fromdictionary(&x->ob, d);
    object_free(d);
    return reinterpret_cast<void *>(t_atom_long(err));
}

} // namespace

// Messages marked kCant receive their C arguments directly, out-pointers included, so each
// handler's signature must match its callers. The others are typed: selectbox gets selector and
// atoms, border and offset get integers.
void addQueryMessages(t_class *c) {
    constexpr int kCant = ATOMTYPE_CANT;
    class_addmethod(c, M(selectboxMethod), "selectbox", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(findconnectedMethod), "findconnected", kCant, 0);
    class_addmethod(c, M(getneighborsMethod), "getneighbors", kCant, 0);
    class_addmethod(c, M(setrockMethod), "setrock", kCant, 0);
    class_addmethod(c, M(borderMethod), "border", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(offsetMethod), "offset", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(addpvarMethod), "addpvar", kCant, 0);
    class_addmethod(c, M(deletepvarMethod), "deletepvar", kCant, 0);
    class_addmethod(c, M(includetoolbaritemMethod), "includetoolbaritem", kCant, 0);
    class_addmethod(c, M(excludetoolbaritemMethod), "excludetoolbaritem", kCant, 0);
    class_addmethod(c, M(getboxviewMethod), "getboxview", kCant, 0);
    class_addmethod(c, M(candisplayviewMethod), "candisplayview", kCant, 0);
    class_addmethod(c, M(signalGetcpuusageMethod), "signal_getcpuusage", kCant, 0);
    class_addmethod(c, M(notifypreviewMethod), "notifypreview", kCant, 0);
    class_addmethod(c, M(pastefrompatcherMethod), "pastefrompatcher", kCant, 0);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_object *jpatcher_findbypatcherid(t_symbol *id) {
    t_jpatcher *p = id ? patcherById(id) : nullptr;
    return p ? &p->ob : nullptr;
}

// Answers 1 at the first box whose object is on the current message stack, so at most one error is
// posted per call. With no stack, or an empty one, closing is not blocked.
t_atom_long jpatcher_closeblockedbystack(t_object *po) {
    t_jpatcher *x = asPatcher(po);
    if (!x) return 0;
    auto *stack = reinterpret_cast<tessel::kernel::MsgStack *>(msg_stack_current());
    if (!stack || !stack->bottom) return 0;
    for (t_object *box : boxesOf(x)) {
        t_object *o = jbox_get_object(box);
        if (!msg_stack_contains(o)) continue;
        object_error_obtrusive(o, "%s", str_tr("patcher cannot be closed because objects are in use by debugger"));
        return 1;
    }
    return 0;
}

// The colour is changed in place, so the caller fills it beforehand. Mode 0 clears only the alpha,
// mode 2 asks for the box's own bgcolor, and any other mode, a missing view or an invisible one
// leaves it as it came.
void jpatcher_boxviewbgcolor(t_object *po, t_jrgba *color) {
    t_jpatcher *x = asPatcher(po);
    if (!x || !color || !x->box) return;
    // A box showing its patcher inside itself keeps its view record here.
    t_object *view = nullptr;
    if (object_obex_lookup(x->box, gensym("jboxview"), &view) != KERNEL_ERR_NONE || !view) return;
    if (!object_attr_getlong(view, gensym("viewvisibility"))) return;
    switch (object_attr_getlong(view, gensym("bgmode"))) {
    case 0: color->alpha = 0; break;
    case 2: object_attr_getjrgba(x->box, gensym("bgcolor"), color); break;
    default: break;
    }
}

// On success the atom holds a new dictionary that this function does not free. On an unknown style
// or a failed allocation the atom is untouched, so the caller should set it beforehand to tell the
// cases apart.
void jpatcher_styleentry(t_object *po, t_symbol *name, t_atom *a) {
    if (!asPatcher(po) || !name || !a) return;
    t_style *style = tessel::patcher::style_findbyname(po, name);
    if (!style) return;
    t_dictionary *entry = dictionary_new();
    if (!entry) return;
    // "name" first, then what the style writes of itself.
    dictionary_appendsym(entry, gensym("name"), name);
    object_method(style, gensym("appendtodictionary"), entry);
    atom_setobj(a, entry);
}

// The colour changes only when the service is set, succeeds and gives at least four atoms, read as
// red, green, blue and alpha; three atoms leave it as it was.
void jpatcher_getdefaultcolor(t_object *x, t_symbol *attr, t_jrgba *color) {
    if (!x || !attr || !color) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    char owned = 0;
    auto getDefault = tessel::patcher::upperServices().attributeDefault;
    if (!getDefault || getDefault(x, attr, &ac, &av, &owned) != KERNEL_ERR_NONE) return;
    if (ac >= 4 && av)
        *color = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    // The service says through owned whether the array is the caller's to free, and this holds
    // even when it was too short to use.
    if (owned) sysmem_freeptr(av);
}
