// Resolving boxes and patchers by varname, by colon-separated paths through
// subpatchers and multi-instance boxes, and by paths of box ids; and the
// small box finders the "script" message uses.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "box/box_internal.h"
#include "patcher/patcher_internal.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/resolve.h"

using tessel::box::asBox;
using namespace tessel::patcher;

namespace {

// The longest part and the largest number of parts that splitPath accepts. A leading "global" it
// adds itself counts as one of the parts.
constexpr size_t kMaxComponent = 511;
constexpr size_t kMaxComponents = 255;

// Splits a path at colons; runs of colons are one separator, empty parts
// drop, a leading colon means "global". False (nothing found) for a
// component or a path beyond the limits: a longer name is refused rather
// than cut into another one.
bool splitPath(t_symbol *path, std::vector<t_symbol *> &out) {
    // Clearing first lets a caller reuse the vector. After a false return it may still hold the
    // parts gathered so far, so its contents count only when the result is true.
    out.clear();
    if (!path || !*path->s_name) return false;
    std::string_view text = path->s_name;
    // ":main:osc" becomes global, main, osc. The scan below then meets the same colon at position
    // 0, finds an empty part and drops it, so nothing is added twice.
    if (text.front() == ':') out.push_back(gensym("global"));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(':', at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) {
            if (end - at > kMaxComponent || out.size() >= kMaxComponents) return false;
            out.push_back(gensym(std::string(text.substr(at, end - at)).c_str()));
        }
        at = end + 1;
    }
    return !out.empty();
}

// base.k: the last point followed by a positive decimal number.
bool splitIndexed(t_symbol *name, t_symbol **base, long *k) {
    // "voice.3" gives voice and 3, and "a.b.2" gives a.b and 2, because the search runs from the
    // right. ".3", "voice." and "voice.0" are refused. The outputs are written only on success.
    std::string_view text = name->s_name;
    size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= text.size()) return false;
    long n = 0;
    for (size_t i = dot + 1; i < text.size(); ++i) {
        // The limit is tested before the multiplication, so n can reach at most 1000000009, which
        // fits even a 32-bit long.
        if (text[i] < '0' || text[i] > '9' || n > 100000000) return false;
        n = n * 10 + (text[i] - '0');
    }
    if (n < 1) return false;
    *base = gensym(std::string(text.substr(0, dot)).c_str());
    *k = n;
    return true;
}

bool isPoly(t_object *x) { return x && object_classname(x) == gensym("poly~"); }

// The index counts from zero, while the number in a base.k name counts from one; componentBox
// subtracts the one. The local copy exists because the index is handed over by address.
t_object *subpatcherAt(t_object *x, t_atom_long n) {
    t_atom_long index = n;
    return object_subpatcher(x, &index, nullptr);
}

// The box a component names in a patcher: a varname or base.k (with the
// instance it names when the box holds a "poly~"). byId looks boxes up by
// id instead.
t_object *componentBox(t_object *p, t_symbol *c, bool byId, t_object **instance, bool *missingInstance = nullptr) {
    *instance = nullptr;
    auto find = [p, byId](t_symbol *s) { return byId ? jpatcher_getboxbyid(p, s) : jpatcher_getnamedbox(p, s); };
    // The full name is tried before it is split, so a box really named "voice.2" wins over
    // instance 2 of a box named "voice".
    if (t_object *box = find(c)) return box;
    t_symbol *base = nullptr;
    long k = 0;
    if (!splitIndexed(c, &base, &k)) return nullptr;
    t_object *box = find(base);
    if (!box) return nullptr;
    t_object *inner = jbox_get_object(box);
    // For a box that holds anything but a "poly~" the number is ignored: "dial.4" gives the box
    // "dial" with no instance. When the instance does not exist the box is still returned, and
    // only missingInstance tells the caller. That flag is set but never cleared here, so it must
    // start out false.
    if (isPoly(inner)) {
        *instance = subpatcherAt(inner, k - 1);
        if (!*instance && missingInstance) *missingInstance = true;
    }
    return box;
}

// Looks a patcher up by name in a table registered with the kernel. Both an absent table and an
// unknown name give null.
t_object *globalPatcher(t_symbol *name) {
    auto *table = static_cast<t_hashtab *>(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")));
    t_object *found = nullptr;
    if (!table || hashtab_lookup(table, name, &found) != KERNEL_ERR_NONE) return nullptr;
    return found;
}

// One step upwards. A patcher without a direct parent may belong to a "poly~" through assoc; that
// object is then asked for its own patcher by its "parentpatcher" method, which answers through
// the pointer argument. Null means there is nothing above.
t_object *parentFor(t_object *p) {
    if (t_object *parent = jpatcher_findparent(p)) return parent;
    t_jpatcher *x = asPatcher(p);
    if (x && x->assoc && isPoly(x->assoc)) {
        if (method m = zgetfn(x->assoc, gensym("parentpatcher"))) {
            t_object *out = nullptr;
            reinterpret_cast<void *(*)(t_object *, t_object **)>(m)(x->assoc, &out);
            return out;
        }
    }
    return nullptr;
}

// Walks every part but the last down (or up) to a patcher, then looks the last part up there.
// There are three outcomes: a box, with patcherOut set to where it was found; null with patcherOut
// set, when the path names a patcher instead of a box; or null in both, when nothing was found.
// attr is written only when the last part turns out to be an attribute, so callers should set it
// to null beforehand.
t_object *resolvePath(t_object *p, const std::vector<t_symbol *> &parts, t_symbol **attr, t_object **patcherOut,
                      t_object **instanceOut = nullptr) {
    if (patcherOut) *patcherOut = nullptr;
    if (!p || parts.empty()) return nullptr;
    t_symbol *sParent = gensym("parent"), *sGlobal = gensym("global");
    const size_t n = parts.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        t_symbol *c = parts[i];
        // Before the last part, "parent" always means one step up, even if a box has that varname.
        // As the last part it is tried as a varname first.
        if (c == sParent) {
            p = parentFor(p);
            if (!p) return nullptr;
            continue;
        }
        // "global" is special only at the start, and it uses up the part after it as the patcher's
        // name. For global, main, osc the extra ++i moves past main, the loop ends, and osc is
        // looked up in main. With just two parts the path names the patcher itself, so it goes out
        // through patcherOut and no box is returned.
        if (c == sGlobal && i == 0) {
            t_object *g = globalPatcher(parts[1]);
            if (n == 2) {
                if (patcherOut) *patcherOut = g;
                return nullptr;
            }
            if (!g) return nullptr;
            p = g;
            ++i;
            continue;
        }
        t_object *instance = nullptr;
        bool missing = false;
        t_object *box = componentBox(p, c, false, &instance, &missing);
        // An instance that does not exist names nothing: falling back to the
        // first instance would send a remote change to the wrong voice.
        if (!box || missing) return nullptr;
        t_object *next = instance;
        if (!next) {
            // No instance was named, so the walk goes on into the box's first subpatcher; for a
            // "poly~" that is its instance 0.
            t_object *sub = jbox_firstsubpatcher(box);
            t_jpatcher *sp = asPatcher(sub);
            // With one part left, "dial:size" can mean attribute size of the object in dial. That
            // reading is tried only when the box has no subpatcher of the "box" namespace, since
            // in an ordinary subpatcher the last part should name a box inside it. If there is no
            // such attribute, the walk continues into whatever subpatcher there is.
            if ((!sp || sp->classnamespace != gensym("box")) && i + 2 == n &&
                object_attr_get(jbox_get_object(box), parts[n - 1])) {
                if (attr) *attr = parts[n - 1];
                if (patcherOut) *patcherOut = p;
                return box;
            }
            next = sub;
        }
        if (!next) return nullptr;
        p = next;
    }
    t_object *instance = nullptr;
    if (t_object *box = componentBox(p, parts[n - 1], false, &instance)) {
        // For a last part such as "voice.2" the patcher reported is the instance, not the patcher
        // that holds the box.
        if (patcherOut) *patcherOut = instance ? instance : p;
        if (instanceOut) *instanceOut = instance;
        return box;
    }
    if (parts[n - 1] == sParent && patcherOut) *patcherOut = parentFor(p);
    return nullptr;
}

// The same walk with box ids instead of varnames. "parent", "global" and attributes have no
// special meaning here.
t_object *resolveBoxPath(t_object *p, const std::vector<t_symbol *> &parts) {
    if (!p || parts.empty()) return nullptr;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        t_object *instance = nullptr;
        bool missing = false;
        t_object *box = componentBox(p, parts[i], true, &instance, &missing);
        if (!box) return nullptr;
        // Unlike the varname walk, a "poly~" without a usable instance ends the search here
        // instead of leading into its first instance. This also covers a number beyond the
        // existing instances, since instance is null then.
        p = instance ? instance : (isPoly(jbox_get_object(box)) ? nullptr : jbox_firstsubpatcher(box));
        if (!p) return nullptr;
    }
    t_object *instance = nullptr;
    bool missing = false;
    t_object *box = componentBox(p, parts.back(), true, &instance, &missing);
    return missing ? nullptr : box;
}

// Compares the type and then the raw bytes of the value. An int 1 and a float 1. therefore differ,
// and symbols match when they are the same pointer.
bool sameAtom(const t_atom &a, const t_atom &b) {
    return a.a_type == b.a_type && std::memcmp(&a.a_w, &b.a_w, sizeof a.a_w) == 0;
}

// The atoms a box was made from: the words of its text, or its class name.
std::vector<t_atom> textAtoms(t_object *box) {
    std::vector<t_atom> out;
    t_jbox *b = asBox(box);
    const char *text = b ? tessel::box::keptText(b) : nullptr;
    if (text && *text) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // av starts as null, so the parser allocates the array; the atoms are copied into the
        // vector before it is freed. Text that fails to parse gives an empty result, which matches
        // nothing in jpatcher_findboxbyargs.
        if (atom_setparse(&ac, &av, text) == KERNEL_ERR_NONE && av) out.assign(av, av + ac);
        sysmem_freeptr(av);
        return out;
    }
    t_atom a;
    atom_setsym(&a, object_classname(jbox_get_object(box)));
    out.push_back(a);
    return out;
}

} // namespace

t_object *jpatcher_findparent(t_object *p) {
    t_jpatcher *parent = parentOf(asPatcher(p));
    return parent ? &parent->ob : nullptr;
}

// The object in the box may be a patcher itself, or may own patchers and be asked for the one at
// index 0. Null when the box holds no object.
t_object *jbox_firstsubpatcher(t_object *box) {
    t_object *inner = jbox_get_object(box);
    if (!inner) return nullptr;
    if (asPatcher(inner)) return inner;
    return subpatcherAt(inner, 0);
}

t_object *jpatcher_resolvebox_ex(t_object *p, t_symbol *name, t_symbol **attr, t_object **patcher) {
    if (patcher) *patcher = nullptr;
    if (!asPatcher(p) || !name) return nullptr;
    // The name is tried whole before it is split, so a varname that contains a colon can still be
    // found.
    if (t_object *box = jpatcher_getnamedbox(p, name)) {
        if (patcher) *patcher = p;
        return box;
    }
    std::vector<t_symbol *> parts;
    if (!splitPath(name, parts)) return nullptr;
    return resolvePath(p, parts, attr, patcher);
}

t_object *jpatcher_resolvebox(t_object *p, t_symbol *name, t_symbol **attr) {
    return jpatcher_resolvebox_ex(p, name, attr, nullptr);
}

// As with jpatcher_resolvebox, when attr comes back set the object returned is the one that has
// the attribute, not the attribute's value.
t_object *jpatcher_resolveobj(t_object *p, t_symbol *name, t_symbol **attr) {
    t_object *box = jpatcher_resolvebox(p, name, attr);
    return box ? jbox_get_object(box) : nullptr;
}

t_object *jpatcher_resolvepatcher(t_object *p, t_symbol *name) {
    if (!asPatcher(p) || !name) return nullptr;
    // A plain name or base.k is settled here without splitting. Once a box is found the answer is
    // final: a box without a subpatcher gives null and is not tried again as a path.
    if (std::strlen(name->s_name) <= kMaxComponent) {
        t_object *instance = nullptr;
        bool missing = false;
        if (t_object *box = componentBox(p, name, false, &instance, &missing))
            return missing ? nullptr : instance ? instance : jbox_firstsubpatcher(box);
    }
    std::vector<t_symbol *> parts;
    if (!splitPath(name, parts)) return nullptr;
    t_object *holder = nullptr, *instance = nullptr;
    if (t_object *box = resolvePath(p, parts, nullptr, &holder, &instance)) return instance ? instance : jbox_firstsubpatcher(box);
    // No box was found, but the path may still name a patcher: "parent" gives the parent and
    // ":main" the global patcher main. Otherwise holder is null.
    return holder;
}

t_object *jpatcher_resolvebox_boxpath(t_object *p, t_symbol *boxpath) {
    if (!asPatcher(p) || !boxpath) return nullptr;
    if (t_object *box = jpatcher_getboxbyid(p, boxpath)) return box;
    std::vector<t_symbol *> parts;
    if (!splitPath(boxpath, parts)) return nullptr;
    return resolveBoxPath(p, parts);
}

t_object *jpatcher_resolveobj_boxpath(t_object *p, t_symbol *boxpath) {
    t_object *box = jpatcher_resolvebox_boxpath(p, boxpath);
    return box ? jbox_get_object(box) : nullptr;
}

// Sends atoms as a message. A leading symbol is the message name: set 1 2 sends "set" with two
// arguments. Numbers get a name from their count and type: 5 goes out as "int", 0.5 as "float", 1
// 2 as "list". Any other leading type sends nothing.
void object_sendatoms(t_object *x, t_atom_long ac, t_atom *av) {
    if (!x || ac < 1 || !av) return;
    // The argument count is passed as 16 bits. Clamping sends the first 32767 atoms of a longer
    // message, where a bare cast could wrap to a negative count.
    auto count = [](t_atom_long n) { return int16_t(n > INT16_MAX ? INT16_MAX : n); };
    if (av[0].a_type == ATOMTYPE_SYM) {
        typedmess(x, av[0].a_w.w_sym, count(ac - 1), av + 1);
    } else if (av[0].a_type == ATOMTYPE_LONG || av[0].a_type == ATOMTYPE_FLOAT) {
        t_symbol *sel = ac > 1 ? gensym("list") : av[0].a_type == ATOMTYPE_LONG ? gensym("int") : gensym("float");
        typedmess(x, sel, count(ac), av);
    }
}

// Expects a class name and a number counted from one: toggle 2 finds the second toggle in the
// order of boxesOf. Atoms after these two are ignored.
t_object *jpatcher_findnthbox(t_object *p, t_atom_long ac, t_atom *av) {
    t_jpatcher *x = asPatcher(p);
    if (!x || ac < 2 || !av || av[0].a_type != ATOMTYPE_SYM) return nullptr;
    t_atom_long n = atom_getlong(av + 1), seen = 0;
    if (n < 1) return nullptr;
    for (t_object *box : boxesOf(x))
        if (object_classname(jbox_get_object(box)) == av[0].a_w.w_sym && ++seen == n) return box;
    return nullptr;
}

// Finds the first box whose class and complete text match, class name included. metro 500 matches
// a box typed "metro 500", but not "metro 500 1" or "metro 500.".
t_object *jpatcher_findboxbyargs(t_object *p, t_atom_long ac, t_atom *av) {
    t_jpatcher *x = asPatcher(p);
    if (!x || ac < 1 || !av || av[0].a_type != ATOMTYPE_SYM) return nullptr;
    for (t_object *box : boxesOf(x)) {
        // The cheap class test comes first, so text is parsed only for boxes that could match.
        if (object_classname(jbox_get_object(box)) != av[0].a_w.w_sym) continue;
        std::vector<t_atom> made = textAtoms(box);
        if (t_atom_long(made.size()) != ac) continue;
        bool same = true;
        for (size_t i = 0; i < made.size() && same; ++i) same = sameAtom(made[i], av[i]);
        if (same) return box;
    }
    return nullptr;
}

void jpatcher_movevarname(t_object *p, t_object *x, t_symbol *name) {
    if (!asPatcher(p) || !name) return;
    // The name is taken from its present holder before x receives it, so two boxes never share it
    // through this call. If x already holds the name it is not cleared first. With a null x the
    // name is just released.
    if (t_object *holder = jpatcher_getnamedbox(p, name); holder && holder != x) jbox_clearvarname(holder);
    if (x) object_attr_setsym(x, gensym("varname"), name);
}

void jbox_clearvarname(t_object *box) {
    if (box) jbox_set_varname(box, gensym(""));
}

// Only symbols and objects can be equal here; two equal numbers give 0. Dictionaries count as the
// same reference when both have an "id" and the ids match, even if they are separate copies;
// without an id they do not match. Other objects are compared by pointer.
t_atom_long jpatcher_ref_equal(t_object *, const t_atom *a, const t_atom *b) {
    if (!a || !b || a->a_type != b->a_type) return 0;
    if (a->a_type == ATOMTYPE_SYM) return a->a_w.w_sym == b->a_w.w_sym ? 1 : 0;
    if (a->a_type != ATOMTYPE_OBJ) return 0;
    if (atomisdictionary(a) && atomisdictionary(b)) {
        t_symbol *ia = nullptr, *ib = nullptr;
        auto *da = reinterpret_cast<t_dictionary *>(a->a_w.w_obj), *db = reinterpret_cast<t_dictionary *>(b->a_w.w_obj);
        return dictionary_getsym(da, gensym("id"), &ia) == KERNEL_ERR_NONE &&
                       dictionary_getsym(db, gensym("id"), &ib) == KERNEL_ERR_NONE && ia == ib
                   ? 1
                   : 0;
    }
    return a->a_w.w_obj == b->a_w.w_obj ? 1 : 0;
}

// Tells whether two dictionaries describe the same box or patch line, ignoring everything but the
// identifying keys. Types other than these two are equal only when both pointers are the same.
t_atom_long jpatcher_refdict_equal(t_object *, t_dictionary *a, t_dictionary *b) {
    if (!a || !b) return 0;
    if (a == b) return 1;
    t_symbol *ta = nullptr, *tb = nullptr;
    if (dictionary_getsym(a, gensym("type"), &ta) != KERNEL_ERR_NONE ||
        dictionary_getsym(b, gensym("type"), &tb) != KERNEL_ERR_NONE || ta != tb)
        return 0;
    auto sym = [](t_dictionary *d, const char *k) {
        t_symbol *s = nullptr;
        return dictionary_getsym(d, gensym(k), &s) == KERNEL_ERR_NONE ? s : nullptr;
    };
    if (ta == gensym("jbox")) {
        t_symbol *ia = sym(a, "id"), *ib = sym(b, "id");
        return ia && ia == ib ? 1 : 0;
    }
    // A line is identified by both of its ends: the two box ids plus outlet and inlet. Outlet 0 to
    // inlet 1 and outlet 1 to inlet 1 between the same boxes are different lines.
    if (ta == gensym("jpatchline")) {
        t_symbol *a1 = sym(a, "box1"), *a2 = sym(a, "box2"), *b1 = sym(b, "box1"), *b2 = sym(b, "box2");
        if (!a1 || !a2 || a1 != b1 || a2 != b2) return 0;
        t_atom_long ao = 0, ai = 0, bo = 0, bi = 0;
        // dictionary_getlong returns nonzero on failure, so a missing number makes the lines
        // unequal instead of passing as the initial 0.
        if (dictionary_getlong(a, gensym("outletnum"), &ao) || dictionary_getlong(a, gensym("inletnum"), &ai) ||
            dictionary_getlong(b, gensym("outletnum"), &bo) || dictionary_getlong(b, gensym("inletnum"), &bi))
            return 0;
        return ao == bo && ai == bi ? 1 : 0;
    }
    return 0;
}
