// Registration of parameters in their hub holder (the top patcher, or the
// nearest patcher keeping a hub of its own): every long name is unique
// within a holder ("gain", "gain[1]", "gain[2]"), a restored box takes its
// names, order and value back from the hub's cache, a deleted and undone
// box takes over the stale object it left, and the initial value is
// applied. Main thread only.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "object/liveness.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/params/hub.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/post.h"

namespace tessel::params {

namespace {

// The symbol is looked up once, on the first call, and kept in a static, so later registry lookups
// reuse the pointer. The quotes are part of the symbol's text.
t_symbol *parameterNamespace() {
    static t_symbol *const ns = gensym("\"parameter\"");
    return ns;
}

t_hashtab *namesOf(t_symbol *hashname) {
    return static_cast<t_hashtab *>(object_findregistered(parameterNamespace(), hashname));
}

// The reverse table hangs on the s_thing of the same symbol that names the name table in the
// registry. It is keyed by parameter pointer cast to a symbol and gives that parameter's long
// name. The liveness test is there because s_thing can still hold the address of a table already
// freed; callers get null and must cope with it.
t_hashtab *reverseOf(t_symbol *hashname) {
    auto *t = static_cast<t_hashtab *>(static_cast<void *>(hashname->s_thing));
    return t && tessel::object::isLiveObject(t) ? t : nullptr;
}

// Both states give up their name to a newcomer, but loadfn copies values only from a kParamStale
// object.
bool isStale(t_param_object *p) {
    return p->parameter_bogus == kParamStale || p->parameter_bogus == kParamReplaced;
}

// A cached name atom: a symbol, or a string object's text.
t_symbol *nameOfAtom(const t_atom *a) {
    // Atoms of any other type, such as a number, and objects that are not strings yield the empty
    // symbol rather than null.
    if (atom_gettype(a) == ATOMTYPE_SYM) return atom_getsym(a);
    if (atom_gettype(a) == ATOMTYPE_OBJ) {
        auto *o = static_cast<t_object *>(atom_getobj(a));
        if (o && object_classname(o) == psym().stringClass) {
            const char *text = string_getptr(reinterpret_cast<t_string *>(o));
            return gensym(text ? text : "");
        }
    }
    return psym().empty;
}

// Removes x's old entry: its name in the reverse table and that name's
// entry in the name table.
void dropOldEntry(t_param_object *x, t_hashtab *names, t_hashtab *reverse) {
    // The old name can be found only through the reverse table, so without it nothing is removed.
    if (!reverse) return;
    t_symbol *old = nullptr;
    if (hashtab_lookupsym(reverse, reinterpret_cast<t_symbol *>(x), &old) != KERNEL_ERR_NONE || !old) return;
    if (names) {
        t_object *held = nullptr;
        // The name entry goes only if x still holds it; if another parameter has that name by now,
        // just x's reverse entry is removed.
        if (hashtab_lookup(names, old, &held) == KERNEL_ERR_NONE && held == &x->ob) hashtab_chuckkey(names, old);
    }
    hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(x));
}

// Removes the name entry whoever holds it, so it must run before the new owner is stored under
// that name. Clearing hashname cuts y's link to tables that now describe its successor.
void forget(t_param_object *y, t_symbol *name, t_hashtab *names, t_hashtab *reverse) {
    if (names) hashtab_chuckkey(names, name);
    if (reverse) hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(y));
    y->hashname = psym().empty;
}

// Returns null for a missing table, an unknown name or an entry that is not a parameter object, so
// the name search treats all three as free.
t_param_object *heldBy(t_hashtab *names, t_symbol *name) {
    t_object *o = nullptr;
    if (!names || hashtab_lookup(names, name, &o) != KERNEL_ERR_NONE || !isParamObject(o)) return nullptr;
    return reinterpret_cast<t_param_object *>(o);
}

// The buffer is large enough because loadfn cuts base to 255 characters, which leaves room for the
// brackets and the longest number.
t_symbol *candidateName(const std::string &base, t_atom_long n) {
    char buf[300];
    std::snprintf(buf, sizeof buf, "%s[%ld]", base.c_str(), long(n));
    return gensym(buf);
}

// Midpoint rounded up: (1, 2) gives 2, (1, 1) gives 1 and (3, 2) gives 3. The last case lets the
// search step past its upper bound.
t_atom_long ceilHalf(t_atom_long lo, t_atom_long hi) { return t_atom_long(std::ceil(double(lo + hi) / 2.0)); }

} // namespace

// The name is built from the patcher's address, so the same patcher gives the same symbol each
// time and two live patchers never share one.
t_symbol *param_hashname(t_object *patcher) {
    if (!patcher) return psym().empty;
    char buf[256];
    std::snprintf(buf, sizeof buf, "__parameter_%p", static_cast<void *>(patcher));
    return gensym(buf);
}

// Besides finding the holder, this fills in x->hashname when it is unset. The result is null when
// x has no owner or the owner sits in no patcher.
t_object *param_object_gethubholder(t_param_object *x) {
    t_object *patcher = nullptr;
    if (!x->owner || object_obex_lookup(x->owner, psym().patcherKey, &patcher) != KERNEL_ERR_NONE || !patcher)
        return nullptr;
    t_object *holder = jpatcher_get_hubholder(patcher);
    if (holder && (!x->hashname || x->hashname == psym().empty)) x->hashname = param_hashname(holder);
    return holder;
}

// Walks up from the owner's patcher and stops before the holder. A parameter directly in the
// holder is therefore never in a file, while one inside a nested patcher with its own filepath is,
// at whatever depth.
bool param_object_isinfile(t_param_object *x) {
    t_object *patcher = nullptr;
    if (!x->owner || object_obex_lookup(x->owner, psym().patcherKey, &patcher) != KERNEL_ERR_NONE || !patcher)
        return false;
    t_object *holder = jpatcher_get_hubholder(patcher);
    for (t_object *p = patcher; p && p != holder; p = jpatcher_findparent(p)) {
        t_symbol *path = object_attr_getsym(p, psym().filepath);
        if (path && path != psym().empty) return true;
    }
    return false;
}

void param_object_loadfn(t_param_object *x) {
    const ParamSymbols &s = psym();
    t_object *holder = param_object_gethubholder(x);
    if (!holder) return;
    // An object that is not live may pass only if it was registered before.
    if (x->parameter_bogus != kParamLive && !x->registered) return;
    // A changed holder means a full new registration, even for a registered object. With the same
    // holder a registered object returns at once, which makes repeated calls harmless.
    if (holder != x->holder) {
        if (x->holder) {
            t_symbol *ns = nullptr, *name = nullptr;
            // The old holder is detached only if the registry still knows its pointer, since it
            // may have been freed in the meantime.
            if (object_findregisteredbyptr(&ns, &name, x->holder) == KERNEL_ERR_NONE) object_detach_byptr(x, x->holder);
        }
        object_attach_byptr_register(x, holder, s.nobox);
        x->holder = holder;
    } else if (x->registered) {
        return;
    }
    t_object *hub = param_hub_get(holder, 1);
    if (!hub) cpost("missing phub in loadfn\n");
    // The clock is rebuilt because it is bound to the scheduler of the holder's hub; without a
    // hub, a null scheduler is passed.
    if (x->speedlim_clock) object_free(x->speedlim_clock);
    t_object *scheduler = nullptr;
    if (hub && methodOf(hub, s.getscheduler)) scheduler = static_cast<t_object *>(object_method(hub, s.getscheduler));
    x->speedlim_clock =
        dataclock_new_withscheduler(x, reinterpret_cast<method>(param_object_speedlim_tick), scheduler);
    x->hashname = param_hashname(holder);
    t_hashtab *names = namesOf(x->hashname);
    if (!names) cpost("missing htab in loadfn\n");
    t_hashtab *reverse = reverseOf(x->hashname);
    if (!reverse) cpost("missing rtab in loadfn\n");

    t_symbol *longname = x->parameter_longname, *shortname = x->parameter_shortname;
    // -1 means that no order was cached, and x then keeps its own.
    t_atom_long order = -1;
    t_object *restore = nullptr;
    // The cached array holds, in order, long name, short name, order and value object, and may end
    // early: two atoms restore only the names. With more than four atoms only the long name is
    // read.
    if (hub && methodOf(hub, s.getcachedvalsforboxpath)) {
        auto *cached = static_cast<t_atomarray *>(object_method(hub, s.getcachedvalsforboxpath, param_object_getboxpath(x)));
        int32_t n = 0;
        t_atom *av = nullptr;
        if (cached) atomarray_getatoms(cached, &n, &av);
        if (n == 4 && atom_gettype(av + 3) == ATOMTYPE_OBJ) {
            // From here this function owns restore, so every later way out has to free it.
            restore = static_cast<t_object *>(atom_getobj(av + 3));
            atom_setlong(av + 3, 0); // taken: the array does not free it
        }
        if (n >= 3 && n <= 4) order = atom_getlong(av + 2);
        if (n >= 2 && n <= 4) shortname = nameOfAtom(av + 1);
        if (n >= 1) longname = nameOfAtom(av);
        if (cached) object_free(cached);
    }
    bool longChanged = false, shortChanged = false;
    if (x->parameter_longname == s.empty) {
        t_object *box = nullptr;
        t_symbol *varname = nullptr;
        if (object_obex_lookup(x->owner, s.boxKey, &box) == KERNEL_ERR_NONE && box)
            varname = object_attr_getsym(box, s.varname);
        longname = varname && varname != s.empty ? varname : jpatcher_uniqueboxname(holder, object_classname(x->owner));
        x->parameter_longname = longname;
        // Set by hand, because x->parameter_longname has just been given the new name and the
        // comparison further down would see no change.
        longChanged = true;
    }
    t_param_object *drop = nullptr;
    t_param_object *found = heldBy(names, longname);
    bool unique = false;
    if (found == x) {
        x->registered = 1;
        if (restore) object_free(restore);
        return;
    }
    // The stale holder of the name is replaced. Its values are copied first, then its entries are
    // removed, and the object itself is kept in drop until the hub has been told.
    if (found && isStale(found)) {
        dropOldEntry(x, names, reverse);
        if (found->parameter_bogus == kParamStale) param_object_copyvalues(found, x);
        x->parameter_bogus = kParamLive;
        forget(found, longname, names, reverse);
        drop = found;
    } else if (found) {
        unique = true;
    } else {
        dropOldEntry(x, names, reverse);
    }
    if (unique) {
        // The suffix is cut off before numbering, so a clash on "gain[1]" tries "gain[2]" and not
        // "gain[1][1]".
        std::string base(longname->s_name);
        if (base.size() > 255) base.resize(255);
        if (size_t bracket = base.find('['); bracket != std::string::npos) base.resize(bracket);
        const t_atom_long total = names ? hashtab_getsize(names) : 0;
        // total counts all names in the holder, not just those with this base, so it is a generous
        // upper bound for the search.
        t_atom_long lo = 1, hi = std::max<t_atom_long>(total + 1, 2);
        t_atom_long mid = ceilHalf(lo, hi);
        t_symbol *candidate = candidateName(base, mid);
        // Binary search for a free number. With "gain" and "gain[1]" taken, total is 2 and the
        // range 1 to 3: [2] is free, [1] is taken, the range moves to 2, and [2] is chosen. It
        // assumes numbers are used without gaps; with "gain" and "gain[2]" taken it returns
        // "gain[3]" and leaves [1] unused. The result is always a free or stale name, but not
        // always the lowest.
        for (;;) {
            t_param_object *y = heldBy(names, candidate);
            if (!y) {
                hi = mid - 1;
                if (lo > hi) {
                    longname = candidate;
                    break;
                }
            } else {
                // When the range is used up and the name is still taken, the upper bound is moved
                // so that the search goes on one number at a time.
                if (lo >= hi) hi = lo + 1;
                if (y == x) {
                    if (candidate != x->parameter_longname) {
                        x->parameter_longname = candidate;
                        if (t_object *a = object_attr_get(x, s.parameter_longname)) object_notify(x, s.attr_modified, a);
                    }
                    if (restore) object_free(restore);
                    return;
                }
                // A stale holder ends the search early, and its name is reused instead of a new
                // number.
                if (isStale(y)) {
                    forget(y, candidate, names, reverse);
                    drop = y;
                    longname = candidate;
                    break;
                }
                lo = mid + 1;
            }
            mid = ceilHalf(lo, hi);
            candidate = candidateName(base, mid);
        }
        dropOldEntry(x, names, reverse);
    }
    if (longname != x->parameter_longname) longChanged = true;
    x->parameter_longname = longname;
    if (shortname && shortname != x->parameter_shortname) {
        x->parameter_shortname = shortname;
        shortChanged = true;
    }
    if (!x->parameter_shortname || x->parameter_shortname == s.empty) {
        x->parameter_shortname = longname;
        shortChanged = true;
    }
    if (order >= 0 && order != x->parameter_order) x->parameter_order = int32_t(order);
    x->in_file = param_object_isinfile(x);
    // Both tables are written together and must agree, since dropOldEntry later finds the name
    // through the reverse entry. The old entries have to be gone by now, or x would be listed
    // under two names.
    if (names) hashtab_storeflags(names, longname, &x->ob, 0);
    if (reverse) hashtab_storeflags(reverse, reinterpret_cast<t_symbol *>(x), reinterpret_cast<t_object *>(longname), 2);
    // The hub receives both pointers, so drop must still exist here; it is freed only near the
    // end.
    if (drop && hub && methodOf(hub, s.substitute_curdata)) object_method(hub, s.substitute_curdata, drop, x);
    x->registered = 1;
    if (isNumeric(x)) {
        // The value is constrained first and then made whole for every numeric type other than
        // float.
        double v = param_object_constrain(x, x->parameter_liveval);
        if (x->parameter_type != PARAM_TYPE_FLOAT) v = double(roundHalfAway(v));
        x->parameter_liveval = v;
    }
    // Inside Loom the initial value is held back unless the parameter is not automated and either
    // the hub reports gathered data or the parameter is hidden. Elsewhere it is applied directly.
    if (x->parameter_initial && x->parameter_initial_enable && !object_parameter_is_in_tesseltilde(x->owner)) {
        bool apply = !object_parameter_is_in_Loom(x->owner);
        if (!apply && !object_parameter_is_automated(x->owner)) {
            t_atom_long gathered = 0;
            if (hub && methodOf(hub, s.has_gathered)) gathered = t_atom_long(object_method(hub, s.has_gathered));
            apply = gathered || x->parameter_invisible == PARAM_VISIBILITY_HIDDEN;
        }
        if (apply) {
            int32_t n = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(x->parameter_initial, &n, &av);
            param_eventcontext_begin(x, kSourceObject, true);
            object_attr_setvalueof(x, s.parameter_maxval, n, av);
            param_eventcontext_end();
        }
    }
    // The cached value is set after the initial one so that it wins. An object of another class is
    // freed without being applied.
    if (restore) {
        int32_t n = 0;
        t_atom *av = nullptr;
        if (object_classname(restore) == s.atomarrayClass) {
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(restore), &n, &av);
            object_attr_setvalueof(x, s.parameter_maxval, n, av);
        }
        object_free(restore);
    }
    if (drop) object_free(drop);
    param_object_updateautomationstate(x);
    // Listeners are notified last, when the tables, the value and the automation state are already
    // final.
    if (longChanged)
        if (t_object *a = object_attr_get(x, s.parameter_longname)) object_notify(x, s.attr_modified, a);
    if (shortChanged)
        if (t_object *a = object_attr_get(x, s.parameter_shortname)) object_notify(x, s.attr_modified, a);
}

} // namespace tessel::params
