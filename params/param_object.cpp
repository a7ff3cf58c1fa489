// The life of a parameter object: made for its box with its defaults, told
// of its box's and patcher's changes, kept as a stale placeholder when its
// box is freed (so an undone deletion finds its names, order and settings
// again), and freed by its successor or the hub.
#include <cstring>
#include <string>

#include "editing/patcher_controller.h"
#include "editing/undoable_command.h"
#include "object/liveness.h"
#include "params/param_atoms.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::params {

namespace {

// Needs both a successful lookup and a name, so an object that has already been unregistered
// counts as false.
bool registeredName(void *x) {
    t_symbol *ns = nullptr, *name = nullptr;
    return x && object_findregisteredbyptr(&ns, &name, x) == KERNEL_ERR_NONE && name;
}

// During teardown either side may have gone first. This makes a repeated or late detach harmless,
// but it also means that an object must still be registered when its links are cut.
void detach(void *client, void *from) {
    if (client && from && registeredName(from)) object_detach_byptr(client, from);
}

// Turns a failed lookup and a null holder into the same null result.
t_object *obexObject(t_object *x, t_symbol *key) {
    t_object *o = nullptr;
    if (!x || object_obex_lookup(x, key, &o) != KERNEL_ERR_NONE) return nullptr;
    return o;
}

// Runs from gesture_qelem, some time after it was set. The host is fetched anew and asked whether
// it has the method, since it may have changed or gone in between.
void gestureTask(t_param_object *x) {
    if (t_object *host = param_object_plugdevice_get(x))
        if (methodOf(host, psym().begingesture)) object_method(host, psym().begingesture);
}

// The display text of a transaction key occurs within the name of the
// controller's open transaction.
bool openTransactionIs(t_object *patcher, const char *key) {
    auto *c = reinterpret_cast<t_jpatchercontroller *>(jpatcher_get_controller(patcher));
    if (!c || !tessel::object::isLiveObject(c) || !c->open || !c->open->name) return false;
    const std::string text = tessel::editing::transactionText(key);
    // The empty text is excluded because strstr finds it in any name, which would make each open
    // transaction match. Otherwise part of the name is enough: the text "Replace" would match a
    // transaction called "Replace Object".
    return !text.empty() && std::strstr(c->open->name, text.c_str()) != nullptr;
}

// The stored value of a parameter that keeps one, read from its owner.
void keepOwnersValue(t_param_object *x) {
    // av is allocated for this call and freed after the value was stored. An owner that returns
    // nothing leaves the earlier stored value in place.
    int64_t ac = 0;
    t_atom *av = nullptr;
    object_getvalueof_ext(x->owner, &ac, &av, x);
    if (ac > 0 && av) param_object_storevalue(x, ac, av);
    if (av) sysmem_freeptr(av);
}

} // namespace

// Returns null before anything is allocated if there is no owner or the class has not been
// registered. The order below counts: members are constructed and given defaults before the object
// is registered and linked to others.
t_param_object *param_object_new(t_object *owner) {
    if (!owner || !param_object_class()) return nullptr;
    auto *x = static_cast<t_param_object *>(object_alloc(param_object_class()));
    if (!x) return nullptr;
    const ParamSymbols &s = psym();
    if (t_object *sched = obexObject(owner, s.sched)) object_obex_storeflags(x, s.sched, sched, 2);
    // object_alloc zeroes the record; the fields that start elsewhere:
    new (&x->modulating) std::atomic<int32_t>(0);
    // Zeroed memory has had no constructor run, so members with a C++ type are constructed in
    // place. param_object_clearcaches later assigns to these objects and relies on that.
    new (&x->hub) ParamCache();
    new (&x->host) ParamCache();
    new (&x->valueof_attr) ParamCache();
    x->owner = owner;
    // -1 stands for having no index. Saving and restoring test for 0 or more, so the zero left by
    // the allocation would pass for a valid one.
    x->parameter_index = -1;
    // Names start as the empty symbol and not as null, because other code compares them with it to
    // recognise a nameless parameter.
    x->parameter_longname = s.empty;
    x->parameter_shortname = s.empty;
    x->parameter_mmax = 127.0;
    x->parameter_lmax = 127.0;
    x->parameter_modmax = 127.0;
    x->parameter_unitstyle = PARAM_UNITSTYLE_NATIVE;
    x->parameter_exponent = 1.0;
    x->parameter_speedlim = 1.0;
    x->parameter_units = s.empty;
    x->parameter_info = s.empty;
    x->holder = obexObject(owner, s.patcherKey);
    x->hashname = s.empty;
    x->parameter_annotation_name = s.empty;
    x->parameter_assignment_text_midi = s.empty;
    x->parameter_assignment_text_key = s.empty;
    x->parameter_assignment_text_macro = s.empty;
    x->parameter_fileref_path = s.empty;
    x->parameter_fileref_displaypath = s.empty;
    x->parameter_fileref_displayname = s.empty;
    // Starts raised; beginRestore lowers it and endRestore raises it again.
    x->pending_restore = 1;
    x->gesture_qelem = qelem_new(x, reinterpret_cast<method>(gestureTask));
    critical_new(&x->lock);
    // A unique name is enough, since the others reach x by pointer. The owner becomes a client of
    // x, and x a client of its holder; param_object_free cuts both links.
    object_register(s.nobox, symbol_unique(), x);
    object_attach_byptr_register(owner, x, s.nobox);
    if (x->holder) object_attach_byptr_register(x, x->holder, s.nobox);
    x->load_qelem = qelem_new(x, reinterpret_cast<method>(param_object_loadfn));
    return x;
}

// Takes the object down in a fixed order: timers first, then links, registration, and finally
// memory and table entries. It also works for a stale parameter, whose owner and holder are
// already null.
void param_object_free(t_param_object *x) {
    const ParamSymbols &s = psym();
    if (x->speedlim_clock && tessel::object::isLiveObject(x->speedlim_clock)) object_free(x->speedlim_clock);
    x->speedlim_clock = nullptr;
    if (x->defer_qelem && tessel::object::isLiveObject(x->defer_qelem)) object_free(x->defer_qelem);
    x->defer_qelem = nullptr;
    if (x->owner) {
        detach(x->owner, x);
        detach(x, x->owner);
        t_object *mine = nullptr;
        // The owner's entry is removed only if it still points to x. A successor may already stand
        // there and must keep its place.
        if (object_obex_lookup(x->owner, s._parameter, &mine) == KERNEL_ERR_NONE && mine == &x->ob)
            object_obex_chuck(x->owner, s._parameter);
    }
    if (x->holder) detach(x, x->holder);
    x->holder = nullptr;
    // Has to come after the detach calls above, because detach skips an object that is no longer
    // registered.
    object_unregister(x);
    if (x->load_qelem) qelem_free(x->load_qelem);
    x->load_qelem = nullptr;
    if (x->enum_items) sysmem_freeptr(x->enum_items);
    x->enum_items = nullptr;
    if (x->parameter_initial) object_free(x->parameter_initial);
    x->parameter_initial = nullptr;
    param_object_clearcachedvalue(x);
    if (x->hashname && x->hashname != s.empty) {
        // The name tables know the object no longer; they free nothing.
        if (auto *names = static_cast<t_hashtab *>(object_findregistered(gensym("\"parameter\""), x->hashname))) {
            // The long name may by now belong to another parameter, so the key is dropped only
            // when it still leads to x.
            t_object *held = nullptr;
            if (hashtab_lookup(names, x->parameter_longname, &held) == KERNEL_ERR_NONE && held == &x->ob)
                hashtab_chuckkey(names, x->parameter_longname);
        }
        // The reverse table hangs on the s_thing of hashname and uses the object's address, cast
        // to a symbol pointer, as its key. That pointer is only compared and must never be read as
        // a symbol.
        if (auto *reverse = static_cast<t_hashtab *>(static_cast<void *>(x->hashname->s_thing));
            reverse && tessel::object::isLiveObject(reverse))
            hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(x));
    }
    if (x->stored_value) object_free(x->stored_value);
    x->stored_value = nullptr;
    critical_free(x->lock);
    if (x->gesture_qelem) qelem_free(x->gesture_qelem);
    x->gesture_qelem = nullptr;
}

// Forgets the looked-up hub, host and valueof attribute. A stale parameter must not hold on to
// them, since they were found through an owner that is going away.
void param_object_clearcaches(t_param_object *x) {
    x->hub = ParamCache();
    x->host = ParamCache();
    x->valueof_attr = ParamCache();
}

// Pointer and count are reset together; cachedValsForBoxpath offers a value only if both are set.
void param_object_clearcachedvalue(t_param_object *x) {
    if (x->cached_value) sysmem_freeptr(x->cached_value);
    x->cached_value = nullptr;
    x->cached_count = 0;
}

// Never returns null: without an owner, box or path the result is the empty symbol, so callers can
// compare it directly.
t_symbol *param_object_getboxpath(t_param_object *x) {
    if (!x || !x->owner) return psym().empty;
    t_object *box = obexObject(x->owner, psym().boxKey);
    t_symbol *path = box ? jbox_get_boxpath(box) : nullptr;
    return path ? path : psym().empty;
}

// Turns x into a placeholder. Whatever depends on the owner is read while it is still set, then
// the pointer is cleared, and the new state is announced last.
void param_object_ownerfreed(t_param_object *x, t_object *owner) {
    detach(x, owner);
    if (x->holder) detach(x, x->holder);
    x->holder = nullptr;
    int32_t state = kParamStale;
    if (x->owner) {
        detach(x->owner, x);
        // The transaction open at this moment tells a deletion from a replacement. During
        // "replace" or "Prototype" the state becomes kParamReplaced, otherwise it stays
        // kParamStale.
        if (t_object *patcher = obexObject(x->owner, psym().patcherKey))
            if (openTransactionIs(patcher, "replace") || openTransactionIs(patcher, "Prototype"))
                state = kParamReplaced;
        // Must be read before x->owner is cleared, as the path would be the empty symbol
        // afterwards. It is the key under which cachedValsForBoxpath finds this object again.
        t_symbol *path = param_object_getboxpath(x);
        param_object_clearcachedvalue(x);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // The array returned here is not copied: x takes it over as cached_value, and
        // param_object_clearcachedvalue frees it later. An array without atoms is released at
        // once.
        if (object_attr_getvalueof(x, psym().parameter_maxval, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av) {
            for (t_atom_long i = 0; i < ac; ++i) param_atom_normalize(av + i, av + i, 0);
            x->cached_value = av;
            x->cached_count = int32_t(ac);
        } else if (av) {
            sysmem_freeptr(av);
        }
        x->last_boxpath = path;
        x->owner = nullptr;
    }
    param_object_clearcaches(x);
    // Set through the attribute and not the field, so that the attribute's setter runs, and only
    // when owner, path and kept value are already in their final state.
    object_attr_setlong(x, psym().parameter_bogus, state);
}

// Carries a parameter's state over to another object. Names, order, index and assignments are
// copied in any case; type, ranges, initial and stored value depend on in_file.
void param_object_copyvalues(t_param_object *src, t_param_object *dst) {
    if (!src || !dst) return;
    dst->parameter_order = src->parameter_order;
    dst->parameter_longname = src->parameter_longname;
    dst->parameter_shortname = src->parameter_shortname;
    dst->parameter_index = src->parameter_index;
    dst->parameter_automation_state = src->parameter_automation_state;
    dst->parameter_dirty = src->parameter_dirty;
    dst->parameter_assignment_text_midi = src->parameter_assignment_text_midi;
    dst->parameter_assignment_text_key = src->parameter_assignment_text_key;
    dst->parameter_assignment_text_macro = src->parameter_assignment_text_macro;
    dst->parameter_learning_mode = src->parameter_learning_mode;
    dst->parameter_mapping_index = src->parameter_mapping_index;
    dst->parameter_fileref_path = src->parameter_fileref_path;
    dst->parameter_fileref_displaypath = src->parameter_fileref_displaypath;
    dst->parameter_fileref_displayname = src->parameter_fileref_displayname;
    // When src is marked in_file, dst keeps the settings it already has, and only the first group
    // is taken over.
    if (!src->in_file) {
        dst->parameter_type = src->parameter_type;
        dst->parameter_type_enable = src->parameter_type_enable;
        dst->parameter_mmin = src->parameter_mmin;
        dst->parameter_mmax = src->parameter_mmax;
        // The old list is released and the count set to 0 before the new one is allocated, so a
        // failed allocation leaves an empty list and not a count without items.
        if (dst->enum_items) sysmem_freeptr(dst->enum_items);
        dst->enum_items = nullptr;
        dst->enum_count = 0;
        if (src->enum_count > 0 && src->enum_items) {
            // Each object frees its own enum_items, so dst needs a separate block and must not
            // share the pointer.
            dst->enum_items = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * size_t(src->enum_count)));
            if (dst->enum_items) {
                std::memcpy(dst->enum_items, src->enum_items, sizeof(t_atom) * size_t(src->enum_count));
                dst->enum_count = src->enum_count;
            }
        }
        dst->parameter_lmin = src->parameter_lmin;
        dst->parameter_lmax = src->parameter_lmax;
        dst->parameter_modmode = src->parameter_modmode;
        dst->parameter_modmin = src->parameter_modmin;
        dst->parameter_modmax = src->parameter_modmax;
        dst->parameter_initial_enable = src->parameter_initial_enable;
        if (dst->parameter_initial) object_free(dst->parameter_initial);
        // Cloned for the same reason: both objects free their initial value by themselves. If src
        // has none, dst ends up without one too.
        dst->parameter_initial = src->parameter_initial ? atomarray_clone(src->parameter_initial) : nullptr;
        if (dst->parameter_initial) atomarray_flags(dst->parameter_initial, 1);
        dst->parameter_unitstyle = src->parameter_unitstyle;
        dst->parameter_exponent = src->parameter_exponent;
        dst->parameter_steps = src->parameter_steps;
        dst->parameter_speedlim = src->parameter_speedlim;
        dst->parameter_defer = src->parameter_defer;
        dst->parameter_units = src->parameter_units;
        dst->parameter_info = src->parameter_info;
        dst->parameter_annotation_name = src->parameter_annotation_name;
        dst->parameter_invisible = src->parameter_invisible;
        if (src->stored_value) {
            // Unlike the initial value, the old stored value is freed only once the clone exists.
            // If cloning fails, or src has no stored value, dst keeps what it had.
            if (t_atomarray *copy = atomarray_clone(src->stored_value)) {
                atomarray_flags(copy, 1);
                if (dst->stored_value) object_free(dst->stored_value);
                dst->stored_value = copy;
            }
        }
    }
    dst->registered = 1;
}

// Receives messages from the objects x is attached to and sorts them by message and sender.
// Unknown messages and senders are ignored, and the result is success in each case.
t_max_err param_object_notify(t_param_object *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    const ParamSymbols &s = psym();
    if (msg == s.freeSel) {
        // The sender decides: if the owner goes, x becomes stale; if the holder goes, only that
        // link is dropped and x stays live.
        if (sender && sender == x->owner) param_object_ownerfreed(x, x->owner);
        else if (sender && sender == x->holder) {
            detach(x, x->holder);
            x->holder = nullptr;
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == s.loadbang_parameter) {
        // Loading runs here only while the name is not yet set, so a parameter that already has
        // its name is left alone.
        if (!x->name_set) param_object_loadfn(x);
        return KERNEL_ERR_NONE;
    }
    if (msg == s.attr_modified) {
        // data is the changed attribute, which is asked for its name. Without data the name is
        // null and matches nothing below.
        t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, s.getname)) : nullptr;
        // With linked names, a new varname on the box becomes the long name. renaming_box blocks
        // this while a rename is already under way, so that the two names do not set each other in
        // a circle.
        if (name == s.varname && x->parameter_linknames && !x->renaming_box && sender) {
            t_symbol *varname = object_attr_getsym(sender, s.varname);
            if (t_object *valueof = param_object_valueofattr_get(x); valueof && varname && varname != s.empty)
                object_attr_setsym(valueof, s.parameter_longname, varname);
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == s.modified && sender && sender == x->owner) {
        // The stored value is refreshed before the change is announced, so code that reacts to it
        // finds the new one. notify_flag is raised only for the announcement that follows and
        // cleared right after it.
        if (param_object_keepsstoredvalue(x)) {
            keepOwnersValue(x);
            x->notify_flag = 1;
        }
        param_object_valuechanged(x);
        x->notify_flag = 0;
    }
    return KERNEL_ERR_NONE;
}

} // namespace tessel::params
