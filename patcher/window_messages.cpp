// Window, naming and older-form messages of a patcher: showing it on a
// double click, closing its windows, naming and titling it, opening its
// parent or top patcher, edit permission for it and its subpatchers, and
// the older text form's messages on the box or cord made last.
#include <bit>
#include <cstdint>
#include <vector>

#include "object/liveness.h"

#include "patcher/arrangement.h"
#include "patcher/patcher_internal.h"
#include "patcher/tabs.h"
#include "patcher/traversal.h"
#include "patcher/ui_symbols.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/post.h"
#include "object/method_cast.h"

using tessel::M;

using namespace tessel::patcher;

namespace {

// Calls the method bound to the selector with all eight argument slots null. A null object is
// skipped, so callers can pass the result of a lookup such as jpatcher_findparent or the project
// field without testing it first.
void send(t_object *x, const char *selector) {
    if (x) object_method_imp(x, gensym(selector), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void *showMethod(t_jpatcher *p) {
    patcherShow(p);
    return nullptr;
}

void *editobjectMethod(t_jpatcher *p) {
    // The owning box gets first say: zgetfn only looks the method up, so a box whose class has no
    // "editobject", or a patcher in no box, falls through to the plain show.
    if (p->box && zgetfn(p->box, gensym("editobject"))) send(p->box, "editobject");
    else patcherShow(p);
    return nullptr;
}

void *wcloseMethod(t_jpatcher *p) {
    // A copy: views may close themselves.
    for (t_object *v : viewsOf(p)) send(v, "wclose");
    return nullptr;
}

t_max_err grabfocusMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    // Only a missing argument is an error. A first atom that is not an object becomes a null box,
    // and the "grabfocus" notice still goes out with it.
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_object *box = av[0].a_type == ATOMTYPE_OBJ ? av[0].a_w.w_obj : nullptr;
    jpatcher_boxnotify(&p->ob, box, gensym("grabfocus"));
    return KERNEL_ERR_NONE;
}

// A missing name or title changes nothing: every reader of the fields
// expects a symbol there.
void *setnameMethod(t_jpatcher *p, t_symbol *name) {
    if (!name) return nullptr;
    p->name = name;
    // Name and title share the "title" notice, sent after the field is stored so that a listener
    // reading it back finds the new symbol.
    jpatcher_patchernotify(&p->ob, gensym("title"));
    return nullptr;
}

void *getnameMethod(t_jpatcher *p, t_symbol **out) {
    if (out) *out = p->name;
    return nullptr;
}

void *settitleMethod(t_jpatcher *p, t_symbol *title) {
    if (!title) return nullptr;
    p->title = title;
    jpatcher_patchernotify(&p->ob, gensym("title"));
    return nullptr;
}

void *openparentMethod(t_jpatcher *p) {
    send(jpatcher_findparent(&p->ob), "vis");
    return nullptr;
}

void *opentoppatcherMethod(t_jpatcher *p) {
    t_object *top = &p->ob;
    // Climbs one parent at a time for at most 256 steps, so the walk ends even on a very deep
    // chain; the patcher reached by then is the one shown. A patcher without a parent shows
    // itself.
    for (int depth = 0; depth < 256; ++depth) {
        t_object *parent = jpatcher_findparent(top);
        if (!parent) break;
        top = parent;
    }
    send(top, "vis");
    return nullptr;
}

void *getnthviewMethod(t_jpatcher *p, t_atom_long n) {
    std::vector<t_object *> views = viewsOf(p);
    // The index counts from zero: with two views, 0 and 1 answer a view, while 2 and -1 answer
    // null.
    return n >= 0 && size_t(n) < views.size() ? views[size_t(n)] : nullptr;
}

// Answers the project of the topmost patcher, whichever subpatcher was asked; a subpatcher's own
// project field is not looked at. The result is null when the top has none.
void *getprojectMethod(t_jpatcher *p) {
    t_jpatcher *top = p;
    while (t_jpatcher *parent = parentOf(top)) top = parent;
    return top->project;
}

// "ownervis": the patcher is shown for an owner (a box or window that holds
// its view).
void *ownervisMethod(t_jpatcher *p, t_object *owner) {
    std::vector<t_object *> views = viewsOf(p);
    // An existing first view is handed to the new owner and further views keep theirs; without
    // one, a view is made for the owner. Either happens before jpatcher_show, whose flag of 1 also
    // has the views move back if they are off the display.
    if (!views.empty()) {
        t_atom a;
        atom_setobj(&a, owner);
        object_attr_setvalueof(views.front(), gensym("owner"), 1, &a);
    } else {
        jpatcher_makeview(&p->ob, owner);
    }
    jpatcher_show(&p->ob, 1);
    return nullptr;
}

// "openoriginal": the patcher's file read again and shown; -1 without a
// file name.
void *openoriginalMethod(t_jpatcher *p) {
    t_symbol *empty = gensym("");
    // The source file name is the fallback. Comparing pointers is enough here because gensym
    // answers the same symbol for the same text.
    t_symbol *name = p->filename && p->filename != empty ? p->filename : p->sourcefilename;
    if (!name || name == empty) return reinterpret_cast<void *>(intptr_t(-1));
    int16_t out = 0;
    t_object *loaded = fileload_extended(name->s_name, t_pathid(p->vol), 0, 0, nullptr, &out);
    // A load that fails answers null just as a successful one does, so a caller can tell only the
    // missing name, by its -1.
    if (loaded && tessel::object::isLiveObject(loaded)) send(loaded, "vis");
    return nullptr;
}

// "embedproject": the patcher owns the project and hands it what a device
// patcher carries about its folder and kind. A project it owned before is
// freed by the "project" setter once the new one has taken its place.
void *embedprojectMethod(t_jpatcher *p, t_object *project) {
    if (!project) return nullptr;
    t_atom a;
    atom_setobj(&a, project);
    object_attr_setvalueof(&p->ob, gensym("project"), 1, &a); // frees a project it owned before
    // Raised only after the setter has run, because the setter needs the flag as it stood for the
    // previous project to decide whether that one is to be freed.
    p->ownsproject = 1;
    t_atom_long value = 0;
    // These values sit in the patcher's obex under their own keys. Where a key is absent the
    // lookup fails and the project keeps its setting.
    if (object_obex_lookuplong(&p->ob, gensym("###pluginvol###"), &value) == KERNEL_ERR_NONE)
        object_attr_setlong(project, gensym("pluginvol"), value);
    if (object_obex_lookuplong(&p->ob, gensym("###atsdtype###"), &value) == KERNEL_ERR_NONE) {
        // Stored in big-endian byte order, as in the device file.
        auto bytes = uint32_t(value);
        // Reverses the four bytes on a little-endian machine: 0x11223344 becomes 0x44332211. On a
        // big-endian one the value already has the right order and passes unchanged.
        if constexpr (std::endian::native == std::endian::little)
            bytes = (bytes >> 24) | ((bytes >> 8) & 0xFF00u) | ((bytes << 8) & 0xFF0000u) | (bytes << 24);
        object_method(project, gensym("setatsdtype"), reinterpret_cast<void *>(uintptr_t(bytes)));
    }
    return nullptr;
}

void *showprojectMethod(t_jpatcher *p) {
    send(p->project, "vis");
    return nullptr;
}

// Callback for traverseBoxes. The data pointer is never followed: null clears the flag and any
// other value sets it. The answer must stay 0, since a non-zero one would end the walk before the
// remaining subpatchers are reached.
t_atom_long setNoeditOf(t_object *patcher, void *on) {
    if (t_jpatcher *x = asPatcher(patcher)) x->noedit = on ? 1 : 0;
    return 0;
}

t_atom_long setAbstractionOf(t_object *patcher, void *on) {
    if (t_jpatcher *x = asPatcher(patcher)) x->abstraction = on ? 1 : 0;
    return 0;
}

// "setclass" and "clearclass": the patcher tree is, or is no longer, an
// abstraction.
void setAbstractionTree(t_jpatcher *p, bool on) {
    // The traversal calls back for subpatchers only, so the root's own flag is set here. With
    // flags of 0, subpatchers loaded from files of their own are marked too.
    p->abstraction = on ? 1 : 0;
    traverseBoxes(p, TraversalRecord{M(setAbstractionOf), on ? p : nullptr, 0, nullptr});
}
void *setclassMethod(t_jpatcher *p) {
    setAbstractionTree(p, true);
    return nullptr;
}
void *clearclassMethod(t_jpatcher *p) {
    setAbstractionTree(p, false);
    return nullptr;
}

// Serves both "noedit" and "lockdown"; either one locks the patcher together with its whole tree
// of subpatchers.
void *noeditMethod(t_jpatcher *p) {
    setPatcherEditable(p, false);
    return nullptr;
}

// A patch may not lift its own edit lock: the word that used to unlock a
// locked patcher from any message is refused, and only the application
// unlocks, through setPatcherEditable.
void *allowEditMethod(t_jpatcher *, t_symbol *) { return nullptr; }

void *snaptogridNotifyMethod(t_jpatcher *p) {
    jpatcher_patchernotify(&p->ob, gensym("snaptogrid"));
    return nullptr;
}

// Takes "setundoredopos" and "origin" and does nothing, so that a patcher receiving them finds a
// method for them.
void *ignoreMethod(t_jpatcher *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

// Sets the colour through the attribute instead of writing a field, so that whatever the
// attribute's setter does happens here as well. The atoms go in the order red, green, blue, alpha.
void setLockedBg(t_jpatcher *p, const t_jrgba &c) {
    t_atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    object_attr_setvalueof(p, gensym("locked_bgcolor"), 4, av);
}

void *brgbMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    double v[3] = {0, 0, 0};
    // Whole numbers from 0 to 255 are scaled to 0 to 1: "brgb 255 0 51" gives 1.0, 0.0, 0.2 with
    // alpha 1. Channels not given stay 0 and atoms after the third are ignored.
    for (t_atom_long i = 0; i < 3 && i < ac && av; ++i) v[i] = double(atom_getlong(av + i)) / 255.0;
    setLockedBg(p, t_jrgba{v[0], v[1], v[2], 1.0});
    return nullptr;
}

void *brgbaMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    // Unlike brgb, the values are taken unscaled and alpha starts at 1, so "brgba 0.5" gives 0.5,
    // 0, 0, 1.
    double v[4] = {0, 0, 0, 1};
    for (t_atom_long i = 0; i < 4 && i < ac && av; ++i) v[i] = atom_getfloat(av + i);
    setLockedBg(p, t_jrgba{v[0], v[1], v[2], v[3]});
    return nullptr;
}

void *fastenMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    // Cleared first so that a cord found here after connecting is the one just made. Otherwise a
    // failed connection would leave an earlier cord in place, and the midpoints or a following
    // "lcolor" would land on it.
    p->lastline = nullptr;
    if (ac < 4 || !av) return nullptr;
    if (connectMethod(p, gensym("connect"), 4, av) != KERNEL_ERR_NONE || !p->lastline) return nullptr;
    // The first four atoms describe the connection and the rest are coordinates in pairs. Integer
    // division drops an odd one at the end: nine atoms leave five, of which four are used.
    t_atom_long n = (ac - 4) / 2 * 2;
    if (n == 0) return nullptr;
    std::vector<t_atom> points(static_cast<size_t>(n));
    for (t_atom_long i = 0; i < n; ++i) atom_setfloat(&points[size_t(i)], double(atom_getlong(av + 4 + i)));
    object_attr_setvalueof(p->lastline, gensym("midpoints"), n, points.data());
    return nullptr;
}

void *lcolorMethod(t_jpatcher *p, t_atom_long n) {
    if (!p->lastline) return nullptr;
    // Zero or less takes the patcher's default cord colour and 1 a fixed grey. From 2 to 16 the
    // table is read one entry lower, so 5 reads entry 4; anything larger, such as 40, falls back
    // to entry 0.
    t_jrgba c = n <= 0 ? p->default_plcolor
                : n == 1 ? t_jrgba{0.6667, 0.6667, 0.6667, 1.0}
                : n <= 16 ? BOX_COLOR_RGBA[n - 1]
                          : BOX_COLOR_RGBA[0];
    t_atom av[4];
    atom_setfloat(av, float(c.red));
    atom_setfloat(av + 1, float(c.green));
    atom_setfloat(av + 2, float(c.blue));
    atom_setfloat(av + 3, float(c.alpha));
    // Cords keep their colour as "patchlinecolor"; they have no "color".
    object_attr_setvalueof(p->lastline, gensym("patchlinecolor"), 4, av);
    return nullptr;
}

// The count, which windowMethod stores from "window linecount", travels inside the returned
// pointer; the caller converts it back to an integer and must not dereference it.
void *getlinecountMethod(t_jpatcher *p) { return reinterpret_cast<void *>(intptr_t(p->linecount)); }

void *setbglockMethod(t_jpatcher *p, t_atom_long v) {
    p->bglocked = uint8_t(v);
    jpatcher_patchernotify(&p->ob, gensym("bglocked"));
    return nullptr;
}

void *noclickMethod(t_jpatcher *p) {
    // Applies to the box made last, so the message has to follow that box directly in the older
    // text. Before any box exists it does nothing.
    if (p->lastbox) object_attr_setlong(p->lastbox, gensym("ignoreclick"), 1);
    return nullptr;
}

void *backgroundMethod(t_jpatcher *p) {
    // Works on the patcher's first object, not on lastbox as "noclick" does.
    if (t_object *first = jpatcher_get_firstobject(&p->ob)) object_attr_setlong(first, gensym("background"), 1);
    return nullptr;
}

// "hidden": the rest of the message runs with new boxes and cords hidden.
void *hiddenMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    // The first atom is the selector of the inner message, the others its arguments: "hidden
    // fasten 0 0 1 0" runs "fasten" with four atoms.
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_SYM) return nullptr;
    // Saved and put back instead of being reset to 0, so that a "hidden" nested in another does
    // not end the outer one's effect early.
    int32_t saved = p->createhidden;
    p->createhidden = 1;
    object_method_typed(p, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
    p->createhidden = saved;
    return nullptr;
}

// "view" [index] selector atoms: to every view, or to the one at the index.
void *viewMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return nullptr;
    std::vector<t_object *> views = viewsOf(p);
    // A leading integer picks one view: "view 1 foo 5" sends "foo 5" to the second view, while
    // "view foo 5" sends it to all of them. An index out of range, or one not followed by a
    // symbol, sends nothing.
    if (av[0].a_type == ATOMTYPE_LONG) {
        t_atom_long index = av[0].a_w.w_long;
        if (ac < 2 || av[1].a_type != ATOMTYPE_SYM || index < 0 || size_t(index) >= views.size()) return nullptr;
        object_method_typed(views[size_t(index)], av[1].a_w.w_sym, ac - 2, av + 2, nullptr);
        return nullptr;
    }
    if (av[0].a_type != ATOMTYPE_SYM) return nullptr;
    for (t_object *v : views) object_method_typed(v, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
    return nullptr;
}

t_object *firstView(t_jpatcher *p) { return p->views ? static_cast<t_object *>(linklist_getindex(p->views, 0)) : nullptr; }

void *savewindowMethod(t_jpatcher *p, void *pointer, void *value) {
    if (t_object *v = firstView(p))
        object_method_imp(v, gensym("savewindow"), pointer, value, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return nullptr;
}

// Passes the patcher as first argument and the number as second, widened to pointer size to fit an
// untyped slot. Without a view the message is dropped; it is not kept for later as "window"
// messages are.
void forwardWithPatcher(t_jpatcher *p, const char *selector, t_atom_long value) {
    if (t_object *v = firstView(p))
        object_method_imp(v, gensym(selector), p, reinterpret_cast<void *>(intptr_t(value)), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
}
void *topmostMethod(t_jpatcher *p, t_atom_long v) {
    forwardWithPatcher(p, "topmost", v);
    return nullptr;
}
void *fullscreenMethod(t_jpatcher *p, t_atom_long v) {
    forwardWithPatcher(p, "fullscreen", v);
    return nullptr;
}

void *patcherNameMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    object_attr_setvalueof(p, gensym("name"), ac, av);
    // The field is written directly only for a symbol, which keeps the rule that its readers find
    // a symbol there. The "title" notice goes out in either case.
    if (ac >= 1 && av && av[0].a_type == ATOMTYPE_SYM) p->name = av[0].a_w.w_sym;
    jpatcher_patchernotify(&p->ob, gensym("title"));
    return nullptr;
}

// The patcher goes into a box: its owner is set once (an edited
// abstraction may move), its boxes learn the owner, and it takes the
// parent's edit state where it has none of its own.
void *imbedMethod(t_jpatcher *p, t_object *box) {
    // A refused second call returns before anything changes, so the first owner, the flags and the
    // tab stay as they were.
    if (p->box && !p->editedabstraction) {
        error("patcher: already in a box");
        return nullptr;
    }
    // Stored before the boxes are told, so that a box looking up its patcher's owner from its
    // "imbed" method already finds the new one.
    p->box = box;
    for (t_object *b : boxesOf(p))
        if (method m = zgetfn(b, gensym("imbed"))) reinterpret_cast<void *(*)(t_object *, t_object *)>(m)(b, box);
    jpatcher_patchernotify(&p->ob, gensym("imbed"));
    object_notify(p, gensym("imbed"), box);
    if (t_jpatcher *parent = patcherOfBox(box)) {
        // Flags are only ever gained here: 0 under a parent with 1 becomes 1, while 1 under a
        // parent with 0 stays 1.
        if (!p->noedit) p->noedit = parent->noedit;
        if (!p->abstraction) p->abstraction = parent->abstraction;
        if (!p->editedabstraction) p->editedabstraction = parent->editedabstraction;
        // A patcher shown as a tab takes its tab along to the new parent.
        if (PatcherTab *tab = asTab(p->tab)) jpatcher_tab_add(&tab->ob, &parent->ob);
    }
    return nullptr;
}

t_atom_long markEdited(t_object *patcher, void *) {
    // A non-zero vol counts as having a file of its own; such a patcher is left unmarked, since
    // the edit permission covers only what is stored in the owner's file.
    if (t_jpatcher *x = asPatcher(patcher); x && x->vol == 0) x->editedabstraction = 1;
    return 0;
}

void *allowmodMethod(t_jpatcher *p) {
    t_jpatcher *owner = p;
    // Climbs to the nearest patcher with a non-zero vol, or to the top. From a subpatcher with vol
    // 0 inside another with vol 0 inside one with vol -3, the last is the owner.
    for (int depth = 0; owner && owner->vol == 0 && depth < 256; ++depth) {
        t_jpatcher *parent = parentOf(owner);
        if (!parent) break;
        owner = parent;
    }
    if (!owner) return nullptr;
    if (!owner->editedabstraction) owner->editedabstraction = 1;
    // Starts from the owner, not from the patcher that got the message, so sibling subpatchers
    // kept in the same file become editable too.
    traverseBoxes(owner, TraversalRecord{M(markEdited), nullptr, kTraverseSkipFiles, nullptr});
    return nullptr;
}

} // namespace

void jpatcher_setdirty_upward(t_object *po) {
    // Tells each patcher from the given one outwards, up to and including the first with a
    // non-zero vol. The notice comes before the test because that patcher's file holds the change;
    // patchers further out are saved elsewhere and hear nothing. An object that is no patcher ends
    // the loop at once.
    for (t_jpatcher *p = asPatcher(po); p;) {
        jpatcher_patchernotify(&p->ob, gensym("dirty"));
        if (p->vol != 0) break;
        p = parentOf(p);
    }
}

namespace tessel::patcher {

void setPatcherEditable(t_jpatcher *p, bool editable) {
    if (!p) return;
    // The traversal does not visit the root, so its flag is set here. Every subpatcher then gets
    // the same value, which means unlocking also clears a lock a subpatcher had of its own.
    p->noedit = editable ? 0 : 1;
    void *on = editable ? nullptr : p;
    traverseBoxes(p, TraversalRecord{M(setNoeditOf), on, 0, nullptr});
}

void addEditPermissionMessages(t_class *c) {
    class_addmethod(c, M(noeditMethod), "noedit", 0);
    // The name stays registered but its method only answers null, so sending it leaves the edit
    // lock as it was.
    class_addmethod(c, M(allowEditMethod), "allowedit", ATOMTYPE_CANT, 0);
}

void addWindowMessages(t_class *c) {
    constexpr int kCant = ATOMTYPE_CANT, kGimme = ATOMTYPE_GIMME;
    // One message of the table. The type must match the function's signature, because the cast to
    // method hides that signature from the compiler: kGimme passes a symbol, a count and atoms,
    // ATOMTYPE_LONG one integer, kCant untyped C arguments, and 0 none.
    struct Row {
        method fn;
        const char *name;
        int type;
    };
    const Row rows[] = {
        {M(showMethod), "dblclick", 0},
        {M(showMethod), "mousedoubleclick", 0},
        {M(editobjectMethod), "editobject", 0},
        {M(wcloseMethod), "wclose", 0},
        {M(grabfocusMethod), "grabfocus", kGimme},
        {M(setnameMethod), "setname", kCant},
        {M(getnameMethod), "getname", kCant},
        {M(settitleMethod), "settitle", kCant},
        {M(openparentMethod), "openparent", kCant},
        {M(opentoppatcherMethod), "opentoppatcher", kCant},
        {M(getnthviewMethod), "getnthview", kCant},
        {M(getprojectMethod), "getproject", kCant},
        {M(showprojectMethod), "showproject", kCant},
        {M(ownervisMethod), "ownervis", kCant},
        {M(openoriginalMethod), "openoriginal", kCant},
        {M(embedprojectMethod), "embedproject", kCant},
        {M(setclassMethod), "setclass", kCant},
        {M(clearclassMethod), "clearclass", kCant},
        {M(noeditMethod), "lockdown", 0},
        {M(snaptogridNotifyMethod), "snaptogrid_notify", 0},
        {M(ignoreMethod), "setundoredopos", kGimme},
        {M(brgbMethod), "brgb", kGimme},
        {M(brgbaMethod), "brgba", kGimme},
        {M(fastenMethod), "fasten", kGimme},
        {M(lcolorMethod), "lcolor", ATOMTYPE_LONG},
        {M(getlinecountMethod), "getlinecount", kCant},
        {M(setbglockMethod), "setbglock", ATOMTYPE_LONG},
        {M(noclickMethod), "noclick", 0},
        {M(backgroundMethod), "background", 0},
        {M(ignoreMethod), "origin", kGimme},
        {M(hiddenMethod), "hidden", kGimme},
        {M(viewMethod), "view", kGimme},
        {M(savewindowMethod), "savewindow", kCant},
        {M(topmostMethod), "topmost", ATOMTYPE_LONG},
        {M(fullscreenMethod), "fullscreen", ATOMTYPE_LONG},
        {M(patcherNameMethod), "patcher", kGimme},
        {M(patcherNameMethod), "p", kGimme},
        {M(imbedMethod), "imbed", kCant},
        {M(allowmodMethod), "allowmod", 0},
    };
    // The argument list of class_addmethod ends at a 0. For a row of type 0 the type itself ends
    // it and the extra 0 is not read.
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, r.type, 0);
}

} // namespace tessel::patcher
