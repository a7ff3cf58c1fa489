// The attributes of the class "jpatcher", declared in their fixed order
// with their inspector attribute-attributes, and the accessors of those
// that do more than store a field: computed values, setters that refuse
// values, and setters that tell the views what changed.
#include "patcher/patcher_attributes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "files/path_table.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_services.h"
#include "patcher/tabs.h"
#include "patcher/ui_symbols.h"
#include "patcher/upper_services.h"
#include "tessel/patcher/save.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using tessel::object::isLiveObject;

namespace tessel::patcher {

// Sets up the out array shared by the getters below. On entry *ac is the room in the caller's
// array: with *ac above 0 and a non-null *av that array is used, otherwise a zeroed one of n atoms
// is allocated and passes to the caller, who has to free it with sysmem_freeptr. Null comes back
// when ac or av is null, or when nothing could be allocated.
t_atom *getterOut(t_atom_long *ac, t_atom **av, t_atom_long n) {
    if (!ac || !av) return nullptr;
    // The caller's own array is never grown; the count is cut to fit. A caller with room for 2
    // atoms that asks for a four-value colour gets *ac = 2, and a caller with room for 8 gets *ac
    // = 4.
    if (*ac > 0 && *av) {
        *ac = std::min(*ac, n);
        return *av;
    }
    *ac = 0;
    *av = nullptr;
    if (n <= 0) return nullptr;
    *av = reinterpret_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * uint64_t(n)));
    // The count is raised only once the memory is there, so a failed allocation leaves the
    // consistent pair of 0 and null behind.
    if (*av) *ac = n;
    return *av;
}

namespace {

// The "imprint" attribute of the class asked last (main thread).
tessel::object::KeptClassAttribute lastImprintAttribute;

} // namespace

// Answers whether the patcher's "imprint" is on, with a shortcut that reads the field directly.
// The shortcut uses lastImprintAttribute, which is shared and has no lock, so other threads take
// the general attribute lookup instead. Whenever one of the shortcut's conditions fails, the same
// general lookup gives the answer, so the conditions decide the speed and not the result.
bool patcherImprints(t_object *patcher) {
    static t_symbol *const sImprint = gensym("imprint"), *const sChar = gensym("char");
    if (!systhread_ismainthread()) return tessel::object::attributeLongAskedOften(patcher, sImprint) != 0;
    t_jpatcher *p = asPatcher(patcher);
    // p has to be known as a patcher before its field is touched further down; an object that is
    // none falls through to the lookup at the end.
    if (p && tessel::object::readsClassAttributeOf(patcher, sImprint)) {
        t_object *attr =
            tessel::object::keptClassAttribute(lastImprintAttribute, tessel::object::classOf(patcher), sImprint);
        // This relies on "imprint" being declared below as a "char" at this very offset without a
        // getter. Whoever changes its type, field or accessors there has to look at this test too,
        // as the direct read would otherwise be skipped or no longer stand for the attribute's
        // value.
        if (attr && tessel::object::attributeReadsOffset(attr, sChar, int32_t(offsetof(t_jpatcher, imprint))))
            return p->imprint != 0;
    }
    return tessel::object::attributeLongAskedOften(patcher, sImprint) != 0;
}

// A null name is dropped here, so callers can pass on a name they looked up without testing it
// first.
void notifyViewsOf(t_jpatcher *x, t_symbol *what) {
    if (what) jpatcher_patchernotify(&x->ob, what);
}

namespace {

using Getter = t_max_err (*)(t_jpatcher *, t_object *, t_atom_long *, t_atom **);
using Setter = t_max_err (*)(t_jpatcher *, t_object *, t_atom_long, t_atom *);

// Lets one setter serve several attributes: setScroll and setColor learn from this name which
// field they were called for.
t_symbol *attrName(t_object *attr) { return tessel::object::attributeName(attr); }

// The setter of a computed value: it has no field, so nothing may be
// written (object_attr_setvalueof does not check the read-only flags).
t_max_err refuse(t_jpatcher *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

// One value out.
t_max_err outLong(t_atom_long *ac, t_atom **av, t_atom_long v) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(a, v);
    return KERNEL_ERR_NONE;
}
t_max_err outSym(t_atom_long *ac, t_atom **av, t_symbol *s) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    // A null symbol goes out as the empty symbol, so whoever reads the atom can use its symbol
    // without a null test.
    atom_setsym(a, s ? s : gensym(""));
    return KERNEL_ERR_NONE;
}
t_max_err outObj(t_atom_long *ac, t_atom **av, void *o) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setobj(a, o);
    return KERNEL_ERR_NONE;
}
t_max_err outFloats(t_atom_long *ac, t_atom **av, const double *v, int n) {
    t_atom *a = getterOut(ac, av, n);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    // The loop runs to *ac and not to n, because getterOut may have cut the count to the room in
    // the caller's array; running to n would write past its end.
    for (t_atom_long i = 0; i < *ac; ++i) atom_setfloat(a + i, v[i]);
    return KERNEL_ERR_NONE;
}

// Reads red, green, blue and alpha from as many atoms as there are. Missing green and blue become
// 0 and missing alpha becomes 1, so a single 0.5 gives (0.5, 0, 0, 1) and three values give an
// opaque colour. With needThree fewer than three values are refused. On refusal *c keeps what it
// held.
bool readColor(t_atom_long ac, t_atom *av, t_jrgba *c, bool needThree) {
    if (ac < (needThree ? 3 : 1) || !av) return false;
    auto at = [&](t_atom_long i, double missing) { return i < ac ? atom_getfloat(av + i) : missing; };
    *c = t_jrgba{at(0, 0), at(1, 0), at(2, 0), at(3, 1)};
    return true;
}

// --- computed getters ---

t_max_err getCount(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    return outLong(ac, av, x->boxes ? linklist_getsize(x->boxes) : 0);
}
// Counts the boxes on one side of the background flag. The flag is compared as zero or nonzero, so
// any nonzero b_background counts as background.
t_max_err countBackground(t_jpatcher *x, bool background, t_atom_long *ac, t_atom **av) {
    t_atom_long n = 0;
    for (t_object *b : boxesOf(x))
        if ((reinterpret_cast<t_jbox *>(b)->b_background != 0) == background) ++n;
    return outLong(ac, av, n);
}
t_max_err getFgcount(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return countBackground(x, false, ac, av); }
t_max_err getBgcount(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return countBackground(x, true, ac, av); }
t_max_err getNumviews(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    return outLong(ac, av, x->views ? linklist_getsize(x->views) : 0);
}
t_max_err getNumwindowviews(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom_long n = 0;
    // A view that shows the patcher inside something else is in the list as well; what decides
    // here is the view's own "viewownswindow" attribute.
    for (t_object *v : viewsOf(x))
        if (object_attr_getlong(v, gensym("viewownswindow"))) ++n;
    return outLong(ac, av, n);
}
// A missing list gives null, and outObj then hands out an object atom that holds null. "No first
// box" is therefore a successful answer, and readers of these attributes have to test the object.
t_object *firstOf(t_linklist *l) { return l ? static_cast<t_object *>(linklist_getindex(l, 0)) : nullptr; }
t_object *lastOf(t_linklist *l) {
    // Preset to null so that there is a defined answer when there is no list to ask.
    void *last = nullptr;
    if (l) linklist_last(l, &last);
    return static_cast<t_object *>(last);
}
t_max_err getFirstobject(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, firstOf(x->boxes)); }
t_max_err getLastobject(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, lastOf(x->boxes)); }
t_max_err getFirstline(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, firstOf(x->lines)); }
t_max_err getFirstview(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, firstOf(x->views)); }

// Picks the title in three steps: the text the associated object supplies, else the patcher's own
// title, else its name. The associated object is tested for being alive first, since the patcher
// may still hold a pointer to one that is gone.
t_max_err getFulltitle(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (x->assoc && isLiveObject(x->assoc)) {
        method m = object_getmethod(x->assoc, gensym("titleassoc"));
        // A lookup can end in method_false instead of null when the object has no such method, so
        // both are ruled out before the pointer is cast and called.
        if (m && m != reinterpret_cast<method>(method_false)) {
            char *text = nullptr;
            reinterpret_cast<void *(*)(t_object *, t_object *, char **)>(m)(x->assoc, &x->ob, &text);
            if (text) {
                t_max_err err = outSym(ac, av, gensym(text));
                // The text was allocated by the associated object and is freed here. That must
                // come after gensym, which makes its own copy in the symbol table.
                sysmem_freeptr(text);
                return err;
            }
        }
    }
    return outSym(ac, av, x->title != gensym("") ? x->title : x->name);
}

t_max_err getFilename(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    // A patcher without a file name answers with its title, so this value alone does not prove
    // that a file exists; the raw field is x->filename.
    return outSym(ac, av, x->filename != gensym("") ? x->filename : x->title);
}

// Builds the full path when vol is negative, which is when it is used as an id in the path table.
// With any other vol, or when the table cannot resolve the id, the bare file name comes back,
// which may be the empty symbol. getSavefilepath relies on that empty symbol to know that it has
// to look further up.
t_symbol *filePathOf(t_jpatcher *x) {
    if (x->vol < 0) {
        std::string full;
        if (tessel::files::pathTableFilePath(x->filename->s_name, t_pathid(x->vol), &full)) return gensym(full.c_str());
    }
    return x->filename;
}
t_max_err getFilepath(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return outSym(ac, av, filePathOf(x)); }
// Gives the folder alone, without the file name. Unlike filePathOf it has no fallback to the file
// name: with no negative vol, or an id the table cannot resolve, the answer is the empty symbol.
t_max_err getPathname(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    std::string folder;
    if (x->vol < 0 && tessel::files::pathTableFolder(t_pathid(x->vol), &folder)) return outSym(ac, av, gensym(folder.c_str()));
    return outSym(ac, av, gensym(""));
}
t_max_err getSavefilepath(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_symbol *empty = gensym("");
    t_symbol *path = filePathOf(x);
    // Climbs from the patcher to the one that holds its box until a path turns up. A subpatcher
    // with no file name inside a patcher saved as "main" thus answers with the path of "main". The
    // climb ends at a patcher without a box, or when a box has no patcher, and the result is then
    // empty.
    for (t_jpatcher *p = x; path == empty && p && p->box;) {
        p = patcherOfBox(p->box);
        if (p) path = filePathOf(p);
    }
    return outSym(ac, av, path);
}
t_max_err getVol(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return outLong(ac, av, int16_t(x->vol)); }

// "abstraction" and "editedabstraction" are declared as "long" while their fields are single
// bytes. They are therefore declared without an offset and go through accessors that widen and
// narrow the value; a direct read of a long at the byte's place would take in its neighbours.
t_max_err getByteAsLong(uint8_t field, t_atom_long *ac, t_atom **av) { return outLong(ac, av, field); }
t_max_err getAbstraction(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return getByteAsLong(x->abstraction, ac, av); }
t_max_err setAbstraction(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // The number is kept as given and not folded to 0 or 1, so a 2 reads back as 2; the code in
    // this file tests the field only for zero or nonzero.
    x->abstraction = uint8_t(atom_getlong(av));
    return KERNEL_ERR_NONE;
}
t_max_err getEditedabstraction(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    return getByteAsLong(x->editedabstraction, ac, av);
}
t_max_err setEditedabstraction(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    x->editedabstraction = uint8_t(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

t_max_err getParentpatcher(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_jpatcher *p = parentOf(x);
    // &p->ob must not be formed from a null p, hence the test. A patcher with no parent gives an
    // object atom holding null, not an error.
    return outObj(ac, av, p ? &p->ob : nullptr);
}
t_max_err getToppatcher(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    return outObj(ac, av, topPatcherOfObject(&x->ob));
}
t_max_err getTesselclass(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) { return outSym(ac, av, object_classname(x)); }
t_max_err getParentclass(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_jpatcher *p = parentOf(x);
    // A patcher with no parent answers with the empty symbol, where getParentpatcher answers with
    // a null object.
    return outSym(ac, av, p ? object_classname(p) : gensym(""));
}
t_max_err getFiletype(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    return outSym(ac, av, jpatcher_savefiletype(&x->ob));
}

// The serial of the newest step of the patcher's undo history; the saved
// position when nothing is left to undo.
int64_t undoSerial(t_jpatcher *x) {
    // Without a live controller there is no history to ask. Answering with the saved position
    // makes the comparison in ownChanges come out equal, so such a patcher counts as changed only
    // through its dirty flag.
    if (!x->controller || !isLiveObject(x->controller)) return x->savedundoposition;
    // The method returns the number in place of a pointer, so the result is cast back through
    // intptr_t and never followed.
    return int64_t(reinterpret_cast<intptr_t>(object_method(x->controller, gensym("topserialnumber"))));
}

// Changes of its own since its last save: an undo step taken or undone
// since, or a change made outside the history (a value a box keeps in the
// file, the "dirty" message).
bool ownChanges(t_jpatcher *x) { return x->dirty || undoSerial(x) != x->savedundoposition; }

// Whether a subpatcher below has changes of its own; abstractions, which
// have a file of their own, answer for themselves.
bool subpatcherEdited(t_jpatcher *x, int depth) {
    if (depth > 64) return false; // deeper nesting than any patch: a loop
    for (t_object *b : boxesOf(x)) {
        t_atom_long index = 0;
        // The object inside the box is asked for its subpatchers; a box that has no separate
        // object is asked itself.
        t_object *holder = reinterpret_cast<t_jbox *>(b)->b_object ? reinterpret_cast<t_jbox *>(b)->b_object : b;
        // object_subpatcher moves index on with each call and returns null after the last
        // subpatcher, so a box that holds several has each of them visited. The index has to start
        // at 0 for every box.
        while (t_object *sub = object_subpatcher(holder, &index, nullptr)) {
            t_jpatcher *sp = asPatcher(sub);
            // A nonzero vol marks a patcher that has a file of its own. It is passed over together
            // with everything inside it, so an edit within an abstraction does not make the
            // patcher around it dirty. The test against x stops a patcher that reports itself as
            // its own subpatcher.
            if (!sp || sp == x || sp->vol != 0) continue;
            if (ownChanges(sp) || subpatcherEdited(sp, depth + 1)) return true;
        }
    }
    return false;
}

// A patcher that cannot be saved, or that came from a container, has no
// unsaved changes; otherwise its own edits or those of its subpatchers count.
bool patcherDirty(t_jpatcher *x) {
    if (!x->cansave || x->collective) return false;
    return ownChanges(x) || subpatcherEdited(x, 0);
}

// Works the answer out afresh on each read; the field x->dirty is only one part of it. With a
// saved position of 7 and a newest undo step of 9 the answer is 1, and once the two steps are
// undone it is 0 again, as long as the flag is 0 and no subpatcher has changes.
t_max_err getDirty(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    return outLong(ac, av, patcherDirty(x) ? 1 : 0);
}
// 0 makes the present state the saved one (the file now holds it, or the
// user let the changes go); 1 marks a change made outside the history.
t_max_err setDirty(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    if (atom_getlong(av)) {
        // The saved position stays as it is, so undoing back to it does not clear this mark; only
        // setting "dirty" to 0 does.
        x->dirty = 1;
        return KERNEL_ERR_NONE;
    }
    // Flag and position go together, because ownChanges takes either one as a change. Only this
    // patcher's own state is reset here: a subpatcher that still has changes of its own keeps
    // getDirty at 1.
    x->dirty = 0;
    x->savedundoposition = undoSerial(x);
    // The edit log holds the steps from the saved state on: a new saved
    // state makes it anew (or deletes it).
    if (auto changed = upperServices().undoHistoryChanged; changed && x->controller) changed(x->controller);
    return KERNEL_ERR_NONE;
}

// Adds to the stored flag that an abstraction not opened for editing cannot be edited. With
// abstraction 1, editedabstraction 0 and noedit 0 the answer is 1, and it returns to 0 once
// editedabstraction is set. Code that reads x->noedit directly misses this case.
t_max_err getNoedit(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    return outLong(ac, av, (x->noedit || (x->abstraction && !x->editedabstraction)) ? 1 : 0);
}
// Marks the patcher and then each patcher nested in it, at any depth. Unlike subpatcherEdited it
// does not test vol, so abstractions inside are marked as well.
void setNoeditBelow(t_jpatcher *x) {
    x->noedit = 1;
    for (t_object *b : boxesOf(x)) {
        t_atom_long index = 0;
        t_object *holder = reinterpret_cast<t_jbox *>(b)->b_object ? reinterpret_cast<t_jbox *>(b)->b_object : b;
        while (t_object *sub = object_subpatcher(holder, &index, nullptr))
            if (t_jpatcher *sp = asPatcher(sub); sp && sp != x) setNoeditBelow(sp);
    }
}
t_max_err setNoedit(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    // The attribute works one way: 0 is refused with an error, so a patcher once marked cannot be
    // made editable again through it.
    if (ac < 1 || !av || atom_getlong(av) == 0) return KERNEL_ERR_GENERIC;
    setNoeditBelow(x);
    return KERNEL_ERR_NONE;
}

// "locked" keeps the value the patcher was made with; only the views lock.
t_max_err setLocked(t_jpatcher *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_NONE; }

// While the patcher has views the first one speaks for it; the stored field counts only when there
// is none. The field can therefore differ from what this returns.
t_max_err getPresentation(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (t_object *v = firstOf(x->views)) return outLong(ac, av, object_attr_getlong(v, ui.presentation));
    return outLong(ac, av, x->presentation);
}
t_max_err setPresentation(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    bool on = atom_getlong(av) != 0;
    auto views = viewsOf(x);
    // The field stores "on" as -1 while the views are given 1, so readers should test for nonzero
    // and not compare with 1. It is written only when there is no view; otherwise the setting goes
    // to every view and the field keeps its old value.
    if (views.empty()) x->presentation = on ? -1 : 0;
    for (t_object *v : views) object_attr_setlong(v, ui.presentation, on ? 1 : 0);
    return KERNEL_ERR_NONE;
}

t_max_err getZoomfactor(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    double z = x->zoomfactor;
    // Same rule as for "presentation": the first view's zoom wins over the stored one, which
    // setZoomfactor in turn writes only while there are no views.
    if (t_object *v = firstOf(x->views)) z = object_attr_getfloat(v, ui.zoomfactor);
    return outFloats(ac, av, &z, 1);
}
t_max_err setZoomfactor(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    auto views = viewsOf(x);
    if (views.empty()) x->zoomfactor = atom_getfloat(av);
    for (t_object *v : views) object_attr_setfloat(v, ui.zoomfactor, atom_getfloat(av));
    return KERNEL_ERR_NONE;
}

// The first view that has a holder window, following "nextview".
t_object *holderView(t_jpatcher *x) {
    // The walk follows each view's own "nextview" instead of the list, so every step tests that
    // the view is still alive before it is used.
    for (t_object *v = firstOf(x->views); v && isLiveObject(v);) {
        t_object *holder = nullptr;
        if (object_getmethod(v, gensym("getholder"))) object_method(v, gensym("getholder"), &holder);
        if (holder) return v;
        t_object *next = static_cast<t_object *>(object_attr_getobj(v, ui.nextview));
        // A view that names itself as the next one would keep the loop going for ever.
        if (next == v) break;
        v = next;
    }
    return nullptr;
}
// Reports where the window is now, taken from the first view that has a holder. Without such a
// view, or when the view does not return exactly four numbers, the default rectangle is the
// answer.
t_max_err getRect(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (t_object *v = holderView(x)) {
        t_atom_long n = 0;
        t_atom *got = nullptr;
        // With n at 0 and got at null the call allocates the array, which then belongs to this
        // function. The four numbers are copied out before it is freed, and the array is also
        // freed when the count is not 4.
        if (object_attr_getvalueof(v, ui.rect, &n, &got) == KERNEL_ERR_NONE && n == 4) {
            double r[4];
            for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(got + i);
            sysmem_freeptr(got);
            return outFloats(ac, av, r, 4);
        }
        sysmem_freeptr(got);
    }
    return outFloats(ac, av, x->defrect, 4);
}
t_max_err setRect(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 4 || !av) return KERNEL_ERR_GENERIC;
    // Moves the first view, whether or not it has a holder, and hands back that view's own error
    // code. With a view present defrect is left alone, so the default rectangle changes here only
    // for a patcher without views.
    if (t_object *v = firstOf(x->views)) {
        t_atom single[4];
        // Rounds each number to single precision before the view gets it, so 0.1 arrives as about
        // 0.100000001. The branch for no views stores the full double in defrect.
        for (int i = 0; i < 4; ++i) atom_setfloat(single + i, double(float(atom_getfloat(av + i))));
        return object_attr_setvalueof(v, ui.rect, 4, single);
    }
    for (int i = 0; i < 4; ++i) x->defrect[i] = atom_getfloat(av + i);
    return KERNEL_ERR_NONE;
}
t_max_err setOpenrect(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 4 || !av) return KERNEL_ERR_GENERIC;
    for (int i = 0; i < 4; ++i) x->openrect[i] = atom_getfloat(av + i);
    // A device size other than 0 overrides the width or height just given, each on its own.
    // Setting 0 0 640 480 with a devicewidth of 320 and a deviceheight of 0 stores 0 0 320 480.
    // This has to follow the loop, which would otherwise write over it.
    if (x->devicewidth != 0) x->openrect[2] = x->devicewidth;
    if (x->deviceheight != 0) x->openrect[3] = x->deviceheight;
    notifyViewsOf(x, ui.redraw);
    return KERNEL_ERR_NONE;
}
t_max_err setDevicewidth(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // The width kept in openrect is not touched here; the new device width enters it at the next
    // setOpenrect.
    x->devicewidth = atom_getfloat(av);
    notifyViewsOf(x, ui.redraw);
    return KERNEL_ERR_NONE;
}

t_max_err setOpeninpresentation(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    x->openinpresentation = uint8_t(atom_getlong(av));
    notifyViewsOf(x, ui.redraw);
    return KERNEL_ERR_NONE;
}

// Joins all atoms into one title with single spaces, since a title typed without quotes arrives as
// several atoms. The symbol my and the integer 3 give "my 3".
t_max_err setTitle(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    std::string text;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (i) text += ' ';
        // Symbols are added by their plain name; the other atom types are turned into text by
        // atom_string.
        if (av[i].a_type == ATOMTYPE_SYM) text += av[i].a_w.w_sym->s_name;
        else text += atom_string(av + i);
    }
    // Keeps the title to 511 bytes; anything beyond is cut off before the symbol is made, so no
    // longer title gets into the symbol table.
    if (text.size() > 511) text.resize(511);
    x->title = gensym(text.c_str());
    notifyViewsOf(x, ui.title);
    return KERNEL_ERR_NONE;
}

// A symbol, or the text of a string object; else the empty symbol.
t_symbol *textOf(t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return gensym("");
    if (av->a_type == ATOMTYPE_SYM) return av->a_w.w_sym;
    if (atomisstring(av)) return gensym(string_getptr(reinterpret_cast<t_string *>(av->a_w.w_obj)));
    return gensym("");
}
// Common setter of the description, tags and digest. An atom that is neither a symbol nor a string
// object clears the field, because textOf then yields the empty symbol: setting the number 5 is
// accepted and stores "".
t_max_err setTextField(t_jpatcher *x, t_symbol **field, const char *snippetKey, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    *field = textOf(ac, av);
    // Keeps the copy in the snippet dictionary in step with the field. Only description and tags
    // have one; the digest passes a null key and skips this.
    if (snippetKey && x->snippetdata) dictionary_appendsym(x->snippetdata, gensym(snippetKey), *field);
    return KERNEL_ERR_NONE;
}
t_max_err setDescription(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    return setTextField(x, &x->description, "description", ac, av);
}
t_max_err setTags(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) { return setTextField(x, &x->tags, "tags", ac, av); }
t_max_err setDigest(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) { return setTextField(x, &x->digest, nullptr, ac, av); }

t_max_err setBglocked(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    x->bglocked = atom_getlong(av) ? 1 : 0;
    notifyViewsOf(x, ui.bglocked);
    return KERNEL_ERR_NONE;
}

t_max_err setGridsize(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // One number sets both directions, so 15 means a grid of 15 by 15.
    double gx = atom_getfloat(av), gy = ac > 1 ? atom_getfloat(av + 1) : gx;
    if (gx == x->gridsize[0] && gy == x->gridsize[1]) return KERNEL_ERR_NONE;
    // Each direction is checked by itself and takes only values above 1; a refused one keeps its
    // old spacing and no error is returned. From 15 by 15, setting 0.5 20 leaves 15 across and
    // makes it 20 down. Zero and negative spacings therefore never reach the field from here.
    if (gx > 1) x->gridsize[0] = gx;
    if (gy > 1) x->gridsize[1] = gy;
    notifyViewsOf(x, ui.snaptogrid);
    return KERNEL_ERR_NONE;
}

t_max_err setScroll(t_jpatcher *x, t_object *attr, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_symbol *name = attrName(attr);
    uint8_t value = atom_getlong(av) ? 1 : 0;
    // Whatever is not "enablehscroll" lands in enablevscroll, so a third attribute declared with
    // this setter would need a branch of its own.
    if (name == gensym("enablehscroll")) x->enablehscroll = value;
    else x->enablevscroll = value;
    // The views are told under the attribute's own name, so they can see which scrollbar changed.
    notifyViewsOf(x, name);
    return KERNEL_ERR_NONE;
}

t_max_err setToolbarvisible(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    x->toolbarvisible = atom_getlong(av) ? 1 : 0;
    return KERNEL_ERR_NONE;
}

// The interface description's toolbars come with the application layer;
// until they exist no toolbar of any name is found, so the status bar's
// "automatic" value 2 stands.
t_max_err setToolbarid(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_symbol *id = atom_getsym(av);
    // Symbols are unique per text, so comparing pointers compares the names. Setting the same
    // toolbar again does not disturb the views.
    if (id == x->toolbarid) return KERNEL_ERR_NONE;
    x->toolbarid = id;
    notifyViewsOf(x, gensym("toolbarid"));
    return KERNEL_ERR_NONE;
}

t_max_err setTallnewobj(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // The flag is stored before the boxes are told, because each gets the patcher as its argument
    // and can read the new value from it.
    x->tallnewobj = atom_getlong(av) ? 1 : 0;
    for (t_object *b : boxesOf(x)) {
        if (object_classname(b) != gensym("newobj")) continue;
        // The height only concerns "newobj" boxes: each updates its text margins first and is then
        // marked for redrawing, so that the drawing uses the new margins.
        object_method(b, gensym("updatetextmargins"), x);
        reinterpret_cast<t_jbox *>(b)->b_redraw = 2;
    }
    return KERNEL_ERR_NONE;
}

t_max_err setByteFlag(uint8_t *field, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    *field = atom_getlong(av) ? 1 : 0;
    return KERNEL_ERR_NONE;
}
t_max_err setWorkspacedisabled(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    return setByteFlag(&x->workspacedisabled, ac, av);
}

// No atoms, or an empty one, leaves the patcher without a global name.
t_max_err setGlobalpatchername(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    // Goes through setGlobalPatcherName in place of writing the field, so code that changes the
    // name should take the same way. Null stands for "no name".
    setGlobalPatcherName(x, ac >= 1 && av ? atom_getsym(av) : nullptr);
    return KERNEL_ERR_NONE;
}

t_max_err setCollective(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    // Only an object atom is taken; a symbol or number is an error and leaves the present
    // collective in place. The change itself is done by patcherSetCollective.
    if (ac < 1 || !av || av->a_type != ATOMTYPE_OBJ) return KERNEL_ERR_GENERIC;
    patcherSetCollective(x, av->a_w.w_obj);
    return KERNEL_ERR_NONE;
}

// The patcher listens to its project, so that it forgets a project that
// is freed first.
t_max_err setProject(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // Any atom that is not an object counts as null, so setting a number or symbol takes the
    // patcher out of its project.
    t_object *project = av->a_type == ATOMTYPE_OBJ ? av->a_w.w_obj : nullptr;
    // Setting the present project again leaves everything as it is, including the ownership; going
    // on would free an owned project that is still in use.
    if (project == x->project) return KERNEL_ERR_NONE;
    // Ownership belongs to the project that was embedded, never to its
    // replacement: a project the patcher owned goes when it is replaced.
    t_object *owned = x->ownsproject ? x->project : nullptr;
    x->ownsproject = 0;
    // The old project may be gone already, and detaching from it is only done while it is alive.
    if (x->project && tessel::object::isLiveObject(x->project)) object_detach_byptr(x, x->project);
    x->project = project;
    if (project && tessel::object::isLiveObject(project)) object_attach_byptr_register(x, project, gensym("nobox"));
    // Freed last, when the patcher no longer listens to it and x->project already holds the new
    // value. Freed earlier, the project would go away while the patcher still pointed to it.
    if (owned && tessel::object::isLiveObject(owned)) object_free(owned);
    return KERNEL_ERR_NONE;
}

// "showontab": the value of the patcher's tab record. Setting it makes the
// record when missing, moves it off the bar it is on when the value
// changes, and puts it on the parent's tab bar.
t_max_err getShowontab(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
    PatcherTab *tab = asTab(x->tab);
    // A patcher that has never had a tab record reads as 0, and reading does not create one.
    return outLong(ac, av, tab ? tab->showontab : 0);
}
t_max_err setShowontab(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    const int32_t on = atom_getlong(av) != 0 ? 1 : 0;
    PatcherTab *tab = asTab(x->tab);
    if (!tab) {
        tab = newTab(&x->ob, on);
        if (!tab) return KERNEL_ERR_GENERIC;
        // The patcher keeps the new record, so later calls find it again through asTab and change
        // it instead of making a second one.
        x->tab = &tab->ob;
    }
    jpatcher_tab_setshow(&tab->ob, on);
    // A patcher without a parent has no bar to go on; its record just keeps the value.
    if (t_jpatcher *parent = parentOf(x)) jpatcher_tab_add(&tab->ob, &parent->ob);
    return KERNEL_ERR_NONE;
}
// While the patcher shows tabs, its own record is its root tab.
t_max_err setShowrootpatcherontab(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    // The flag is stored even when there are no tabs yet. The steps after it are needed only to
    // bring an existing tab bar into line with the new value.
    if (t_max_err err = setByteFlag(&x->showrootpatcherontab, ac, av)) return err;
    if (!x->tabs) return KERNEL_ERR_NONE;
    PatcherTab *tab = asTab(x->tab);
    if (!tab) {
        tab = newTab(&x->ob, x->showrootpatcherontab);
        if (!tab) return KERNEL_ERR_GENERIC;
        x->tab = &tab->ob;
    }
    jpatcher_tab_setshow(&tab->ob, x->showrootpatcherontab);
    // Here the record goes on the patcher's own bar, whereas setShowontab puts it on the parent's.
    // Both work on the one record in x->tab.
    jpatcher_tab_add(&tab->ob, &x->ob);
    return KERNEL_ERR_NONE;
}

// --- colours ---

t_jrgba *colorField(t_jpatcher *x, t_symbol *name) {
    struct F {
        const char *name;
        t_jrgba *field;
    };
    // Maps attribute names to fields for setColor. An attribute declared with setColor has to be
    // listed here too; for a name that is missing colorField returns null and the setter refuses
    // every value.
    const F fields[] = {{"locked_bgcolor", &x->locked_bgcolor},       {"editing_bgcolor", &x->editing_bgcolor},
                        {"locked_iocolor", &x->locked_iocolor},       {"unlocked_iocolor", &x->unlocked_iocolor},
                        {"default_plcolor", &x->default_plcolor},     {"default_sigplcolor", &x->default_sigplcolor},
                        {"default_matrixplcolor", &x->default_matrixplcolor}};
    for (const F &f : fields)
        if (name == gensym(f.name)) return f.field;
    return nullptr;
}

// Stores the colour and then tells just those who draw with it. Nothing is written or announced
// unless the name is known and at least one number came. Since readColor fills in the rest, a
// single number replaces the whole colour and does not leave green and blue as they were.
t_max_err setColor(t_jpatcher *x, t_object *attr, t_atom_long ac, t_atom *av) {
    t_symbol *name = attrName(attr);
    t_jrgba *field = colorField(x, name);
    t_jrgba c{};
    if (!field || !readColor(ac, av, &c, false)) return KERNEL_ERR_GENERIC;
    *field = c;
    if (name == gensym("locked_bgcolor")) {
        notifyViewsOf(x, name);
        // The locked background is also announced to the objects attached to the patcher, not only
        // to its views; the other colours are not.
        object_notify(x, name, field);
    } else if (name == gensym("editing_bgcolor")) {
        // The views get this change under the name bgcolor and not under the attribute's own name.
        notifyViewsOf(x, ui.bgcolor);
    } else if (name == gensym("locked_iocolor") || name == gensym("unlocked_iocolor")) {
        notifyViewsOf(x, ui.redraw);
    } else {
        // The cord colours are defaults that existing cords may be drawn with, so each cord is
        // reported as changed to the views.
        for (t_object *cord : linesOf(x)) jpatcher_notifyviews(&x->ob, cord, ui.linechanged);
    }
    return KERNEL_ERR_NONE;
}

// This colour is not a field of the patcher: bogusColor gives a reference to one value that does
// not depend on x, so every patcher reads the same colour.
t_max_err getBoguscolor(t_jpatcher *, t_object *, t_atom_long *ac, t_atom **av) {
    const t_jrgba &c = bogusColor();
    const double v[4] = {c.red, c.green, c.blue, c.alpha};
    return outFloats(ac, av, v, 4);
}
t_max_err setBoguscolor(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
    t_jrgba c{};
    // Writes through the reference, so the new colour holds for all patchers, though only the
    // views of this one are told to redraw. Fewer than three numbers leave the colour unchanged.
    if (readColor(ac, av, &c, true)) bogusColor() = c;
    notifyViewsOf(x, ui.redraw);
    return KERNEL_ERR_NONE;
}

// --- declaration ---

enum : int32_t {
    kReadOnly = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET,                              // 0x202
    kReadOnlyHidden = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET | ATTR_FLAG_USER_NO_GET, // 0x302
    // Leaves out ATTR_FLAG_NO_SET, unlike the two above: code may still set the attribute, and
    // only the user's reading and setting are barred.
    kCodeOnly = ATTR_FLAG_USER_NO_SET | ATTR_FLAG_USER_NO_GET,                        // 0x300
};

// Declares attributes in chained calls. attr() adds the attribute to the class and remembers its
// name; the calls chained after it attach their values to that remembered name. A chain must
// therefore begin with attr(), and an attribute's extra values must be added before the next
// attr(). Only the pointer to the name is kept, so the text has to outlive the chain, as string
// literals do.
class Declarer {
public:
    explicit Declarer(t_class *c) : c_(c) {}

    Declarer &attr(const char *name, const char *type, size_t offset, int32_t flags = 0, Getter get = nullptr,
                   Setter set = nullptr, int32_t size = 1) {
        name_ = name;
        // An attribute with a getter but no offset has no field behind it. Without a setter, a
        // write would go to offset 0, the very start of the object, so refuse takes its place.
        // "count" gets refuse this way; "filename" has an offset and "dirty" has its own setter,
        // so neither does.
        if (get && !offset && !set) set = refuse;
        // More than one value needs the array form, as for the four numbers of a colour. The 0
        // before the offset means that no field holds a count: the size is fixed.
        t_object *a = size > 1 ? attr_offset_array_new(name, gensym(type), size, flags, reinterpret_cast<method>(get),
                                                       reinterpret_cast<method>(set), 0, int32_t(offset))
                               : attr_offset_new(name, gensym(type), flags, reinterpret_cast<method>(get),
                                                 reinterpret_cast<method>(set), int32_t(offset));
        class_addattr(c_, a);
        return *this;
    }
    Declarer &longMeta(const char *key, t_atom_long v) {
        t_atom a;
        atom_setlong(&a, v);
        class_attr_addattr_atoms(c_, name_, key, gensym("long"), 0, 1, &a);
        return *this;
    }
    Declarer &symMeta(const char *key, const char *text) {
        t_atom a;
        atom_setsym(&a, gensym(text));
        class_attr_addattr_atoms(c_, name_, key, gensym("symbol"), 0, 1, &a);
        return *this;
    }
    // Takes a line of text that is parsed into atoms, so one call can store several values, such
    // as the four numbers of a colour or the entries of a menu.
    Declarer &parseMeta(const char *key, const char *text) {
        class_attr_addattr_parse(c_, name_, key, gensym("atom"), 0, text);
        return *this;
    }
    Declarer &invisible() { return longMeta("invisible", 1); }
    Declarer &selfsave() { return longMeta("selfsave", 1); }
    Declarer &save() { return longMeta("save", 1); }
    Declarer &basic() { return longMeta("basic", 1); }
    Declarer &paint() { return longMeta("paint", 1); }
    Declarer &label(const char *text, const char *category = nullptr) {
        symMeta("label", text);
        if (category) symMeta("category", category);
        return *this;
    }
    Declarer &style(const char *s) { return symMeta("style", s); }

private:
    t_class *c_;
    const char *name_ = nullptr;
};

#define OFF(field) offsetof(_jpatcher, field)

} // namespace

// Builds the patcher's attributes on the class. Where neither getter nor setter is given, reading
// and writing go straight to the field at the offset, as for "fontname". Giving one replaces that
// side alone: "title" is read from its field but written through setTitle.
void declarePatcherAttributes(t_class *c) {
    Declarer d(c);
    d.attr("box", "object", OFF(box), kReadOnly).invisible();
    // Has a setter of its own that accepts a value and drops it, so setting "locked" is no error
    // but changes nothing. The computed attributes below answer with an error instead.
    d.attr("locked", "char", OFF(locked), kReadOnly, nullptr, setLocked).invisible();
    d.attr("presentation", "char", OFF(presentation), 0, getPresentation, setPresentation).invisible();
    d.attr("openinpresentation", "char", OFF(openinpresentation), 0, nullptr, setOpeninpresentation)
        .selfsave().basic().label("Open in Presentation", "View").style("onoff");
    d.attr("count", "long", 0, kReadOnly, getCount).invisible();
    d.attr("fgcount", "long", 0, kReadOnly, getFgcount).invisible();
    d.attr("bgcount", "long", 0, kReadOnly, getBgcount).invisible();
    d.attr("numviews", "long", 0, kReadOnly, getNumviews).invisible();
    d.attr("numwindowviews", "long", 0, kReadOnly, getNumwindowviews).invisible();
    d.attr("firstobject", "object", 0, kReadOnly, getFirstobject).invisible();
    d.attr("lastobject", "object", 0, kReadOnly, getLastobject).invisible();
    d.attr("firstline", "object", 0, kReadOnly, getFirstline).invisible();
    d.attr("firstview", "object", 0, kReadOnly, getFirstview).invisible();
    d.attr("title", "symbol", OFF(title), 0, nullptr, setTitle).selfsave().label("Title", "Description");
    d.attr("fulltitle", "symbol", 0, kReadOnly, getFulltitle).invisible();
    d.attr("name", "symbol", OFF(name), kReadOnly).invisible();
    d.attr("filename", "symbol", OFF(filename), 0, getFilename).invisible();
    // The offset of 0 is harmless here because both accessors are given, so the place it names is
    // neither read nor written. Dropping one of them would change that; the same holds for
    // "dirty", "rect", "boguscolor" and "showontab".
    d.attr("abstraction", "long", 0, 0, getAbstraction, setAbstraction).invisible();
    d.attr("editedabstraction", "long", 0, 0, getEditedabstraction, setEditedabstraction).invisible();
    d.attr("filepath", "symbol", 0, kReadOnly, getFilepath).selfsave().label("File Path", "Description");
    d.attr("vol", "long", 0, kReadOnly, getVol).invisible();
    d.attr("savefilepath", "symbol", 0, kReadOnly, getSavefilepath).invisible();
    d.attr("pathname", "symbol", 0, kReadOnlyHidden, getPathname).invisible();
    d.attr("fileversion", "long", OFF(fileversion)).invisible();
    d.attr("noedit", "char", OFF(noedit), 0, getNoedit, setNoedit).invisible();
    d.attr("collective", "object", OFF(collective), 0, nullptr, setCollective).invisible();
    d.attr("cansave", "char", OFF(cansave), kReadOnly).invisible();
    d.attr("dirty", "char", 0, 0, getDirty, setDirty).invisible();
    d.attr("bglocked", "char", OFF(bglocked), 0, nullptr, setBglocked).invisible();
    d.attr("rect", "float64", 0, 0, getRect, setRect, 4).invisible();
    d.attr("defrect", "float64", OFF(defrect), 0, nullptr, nullptr, 4).invisible();
    d.attr("openrect", "float64", OFF(openrect), 0, nullptr, setOpenrect, 4)
        .selfsave().label("Fixed Initial Window Location", "View").style("rect");
    d.attr("devicewidth", "float64", OFF(devicewidth), 0, nullptr, setDevicewidth).invisible().label("Device Width", "View");
    d.attr("deviceheight", "float64", OFF(deviceheight)).invisible();
    d.attr("parentpatcher", "object", 0, kReadOnly, getParentpatcher).invisible();
    d.attr("toppatcher", "object", 0, kReadOnly, getToppatcher).invisible();
    d.attr("tesselclass", "symbol", 0, kReadOnly, getTesselclass).invisible();
    d.attr("parentclass", "symbol", 0, kReadOnly, getParentclass).invisible();
    d.attr("controller", "object", OFF(controller), kReadOnly).invisible();
    d.attr("classnamespace", "symbol", OFF(classnamespace), kCodeOnly).invisible();
    d.attr("filetype", "symbol", 0, kReadOnly, getFiletype).invisible();
    d.attr("project", "object", OFF(project), 0, nullptr, setProject).invisible();
    d.attr("locked_bgcolor", "float64", OFF(locked_bgcolor), 0, nullptr, setColor, 4)
        .selfsave().basic().label("Locked Background Color", "Color").style("rgba").parseMeta("defaultname", "0.88 0.88 0.86 1.");
    d.attr("editing_bgcolor", "float64", OFF(editing_bgcolor), 0, nullptr, setColor, 4)
        .selfsave().label("Unlocked Background Color", "Color").style("rgba").parseMeta("defaultname", "0.88 0.88 0.86 1.");
    d.attr("default_plcolor", "float64", OFF(default_plcolor), 0, nullptr, setColor, 4)
        .invisible().label("Default Patchline Color", "Color").style("rgba").parseMeta("default", ".8 .8 .8 .9");
    d.attr("default_sigplcolor", "float64", OFF(default_sigplcolor), 0, nullptr, setColor, 4)
        .invisible().label("Default Signal Patchline Color", "Color").style("rgba").parseMeta("defaultname", "0.854 1. 0.514 1.");
    d.attr("default_matrixplcolor", "float64", OFF(default_matrixplcolor), 0, nullptr, setColor, 4)
        .invisible().label("Default Matrix Patchline Color", "Color").style("rgba").parseMeta("defaultname", "0.5 0.9 .5 1.");
    d.attr("locked_iocolor", "float64", OFF(locked_iocolor), 0, nullptr, setColor, 4)
        .invisible().label("Locked Inlet Outlet Color", "Color").style("rgba").parseMeta("defaultname", ".45 .45 .45 1.");
    d.attr("unlocked_iocolor", "float64", OFF(unlocked_iocolor), 0, nullptr, setColor, 4)
        .invisible().label("Unlocked Inlet Outlet Color", "Color").style("rgba").parseMeta("defaultname", ".33 .33 .33 1.");
    d.attr("boguscolor", "float64", 0, 0, getBoguscolor, setBoguscolor, 4)
        .invisible().label("Bogus Object Color", "Color").style("rgba").parseMeta("defaultname", "0.73 0.62 0.52 0.35");
    d.attr("gridsize", "float64", OFF(gridsize), 0, nullptr, setGridsize, 2).selfsave().label("Grid Size", "Editing");
    d.attr("gridonopen", "char", OFF(gridonopen)).selfsave().label("Show Grid on Open", "View").style("onoff");
    d.attr("gridsnaponopen", "char", OFF(gridsnaponopen)).selfsave().label("Snap to Grid on Open", "View").style("onoff");
    d.attr("objectsnaponopen", "char", OFF(objectsnaponopen)).selfsave().label("Snap to Objects on Open", "View").style("onoff");
    d.attr("defaultfocusbox", "symbol", OFF(defaultfocusbox)).selfsave().label("Default Focus Box", "View").style("text_onesymbol");
    d.attr("enablehscroll", "char", OFF(enablehscroll), 0, nullptr, setScroll)
        .selfsave().basic().label("Show Horizontal Scrollbar", "View").style("onoff");
    d.attr("enablevscroll", "char", OFF(enablevscroll), 0, nullptr, setScroll)
        .selfsave().basic().label("Show Vertical Scrollbar", "View").style("onoff");
    d.attr("boxanimatetime", "int32", OFF(boxanimatetime)).selfsave().label("Box Animate Time", "Editing");
    // Clips values on setting to 0 through 10000, so -5 becomes 0 and 20000 becomes 10000. The
    // attribute is looked up in the class, so this has to come after its declaration.
    attr_addfilterset_clip(class_attr_get(c, gensym("boxanimatetime")), 0, 10000, 1, 1);
    d.attr("fontname", "symbol", OFF(fontname)).selfsave().basic().paint().label("Default Font Name", "Font").style("font");
    // With the style "enumindex" the field holds the position in the list below: 0 is regular and
    // 3 is "bold italic", which is quoted to stay one entry. The order of the entries is thus part
    // of what saved values mean.
    d.attr("fontface", "int32", OFF(fontface))
        .selfsave().basic().paint().label("Default Font Style", "Font").style("enumindex")
        .parseMeta("enumvals", "regular bold italic \"bold italic\"");
    // With "enum" the field holds the chosen number itself, not its position, so sizes outside the
    // list can be stored as well.
    d.attr("fontsize", "float64", OFF(fontsize))
        .selfsave().basic().paint().label("Default Font Size", "Font").style("enum")
        .parseMeta("enumvals", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
    d.attr("statusbarvisible", "char", OFF(statusbarvisible)).invisible();
    d.attr("toolbarvisible", "char", OFF(toolbarvisible), 0, nullptr, setToolbarvisible)
        .selfsave().basic().label("Show Toolbar on Open", "View").style("onoff");
    struct Pin {
        const char *name, *label;
        size_t offset;
    };
    const Pin pins[] = {{"lefttoolbarpinned", "Pin Left Toolbar on Open", OFF(lefttoolbarpinned)},
                        {"toptoolbarpinned", "Pin Top Toolbar on Open", OFF(toptoolbarpinned)},
                        {"righttoolbarpinned", "Pin Right Toolbar on Open", OFF(righttoolbarpinned)},
                        {"bottomtoolbarpinned", "Pin Bottom Toolbar on Open", OFF(bottomtoolbarpinned)}};
    // The four attributes differ only in name, label and field. Their value is a position in the
    // list: 0 for "last saved", 1 for pin and 2 for unpin.
    for (const Pin &p : pins)
        d.attr(p.name, "char", p.offset).selfsave().label(p.label, "View").style("enumindex")
            .parseMeta("enumvals", "\"last saved\" pin unpin");
    d.attr("toolbars_unpinned_last_save", "char", OFF(toolbars_unpinned_last_save)).invisible();
    d.attr("tallnewobj", "char", OFF(tallnewobj), 0, nullptr, setTallnewobj)
        .selfsave().basic().label("Tall Object Box", "Editing").style("onoff").parseMeta("default", "0");
    // Written with the patcher; a file's value is an instruction to its
    // reader, not the attribute's value.
    d.attr("imprint", "char", OFF(imprint)).invisible().label("Save Default Values", "Editing");
    d.attr("subpatcher_template", "symbol", OFF(subpatcher_template))
        .selfsave().label("Subpatcher Template", "Editing").style("enum");
    d.attr("toolbarid", "symbol", OFF(toolbarid), 0, nullptr, setToolbarid).invisible().label("Toolbar ID", "View");
    d.attr("importing", "char", OFF(importing)).invisible();
    d.attr("save_frozen_text", "char", OFF(save_frozen_text)).invisible();
    d.attr("zoomfactor", "float64", OFF(zoomfactor), 0, getZoomfactor, setZoomfactor).invisible();
    d.attr("inlettargetwidth", "float64", OFF(inlettargetwidth)).invisible().paint().label("Inlet/Outlet Width");
    d.attr("inletscaleratio", "float64", OFF(inletscaleratio)).invisible().paint().label("Inlet/Outlet Scale Ratio");
    d.attr("inletinset", "float64", OFF(inletinset)).invisible().paint().label("Inlet/Outlet Inset");
    d.attr("showontab", "symbol", 0, 0, getShowontab, setShowontab)
        .selfsave().label("Show on Parent Patcher Tab", "View").style("onoff");
    d.attr("showrootpatcherontab", "char", OFF(showrootpatcherontab), 0, nullptr, setShowrootpatcherontab)
        .invisible().label("Show Root Patcher on Tab").style("onoff");
    d.attr("description", "symbol", OFF(description), 0, nullptr, setDescription)
        .save().label("Description", "Description").style("text_onesymbol");
    d.attr("digest", "symbol", OFF(digest), 0, nullptr, setDigest).save().label("Digest", "Description").style("text_onesymbol");
    d.attr("tags", "symbol", OFF(tags), 0, nullptr, setTags).save().label("Tags", "Description").style("text_onesymbol");
    d.attr("saver", "object", OFF(saver), kCodeOnly).invisible();
    d.attr("showcpuusage", "char", OFF(showcpuusage)).invisible();
    d.attr("ishelpfile", "char", OFF(ishelpfile)).invisible();
    d.attr("lockededit", "char", OFF(lockededit)).invisible();
    d.attr("newviewdisabled", "char", OFF(newviewdisabled)).invisible().parseMeta("default", "0");
    d.attr("workspacedisabled", "char", OFF(workspacedisabled), 0, nullptr, setWorkspacedisabled)
        .selfsave().label("Disable Workspace", "Editing").style("onoff");
    d.attr("globalpatchername", "symbol", OFF(globalpatchername), 0, nullptr, setGlobalpatchername)
        .selfsave().label("Global Patcher Name", "Description");
    patcherTablesInit();
    // The hook may be null, and then nothing is added. What it declares lands after
    // "globalpatchername" and before "isolateaudio", so moving this call changes the order of the
    // class's attributes.
    if (auto declare = upperServices().declareFormatAttributes) declare(c);
    d.attr("isolateaudio", "char", OFF(isolateaudio)).selfsave().label("Isolate Start and Stop of Patcher Audio", "Editing")
        .style("onoff");
}

// Reads a colour attribute's default back from the values declared above. *out is written only
// when the answer is true.
bool classDefaultColor(t_symbol *attr, t_jrgba *out) {
    t_class *c = patcherClass();
    if (!c || !attr || !out) return false;
    // Most colours are declared with "defaultname", which is tried first. "default_plcolor" has
    // only "default", so it is found in the second round and gives 0.8 0.8 0.8 0.9. A key with
    // fewer than three values is passed over in the same way as a missing one.
    for (const char *key : {"defaultname", "default"}) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (class_attr_attr_getvalueof(c, attr, gensym(key), &ac, &av) != KERNEL_ERR_NONE) continue;
        bool ok = ac >= 3 && av;
        if (ok) *out = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.0};
        // The array was allocated by the call above and is freed on both outcomes, after the
        // colour has been copied out and before the return.
        sysmem_freeptr(av);
        if (ok) return true;
    }
    return false;
}

} // namespace tessel::patcher
