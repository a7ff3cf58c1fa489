// The interface through which box classes and plug-ins prepare, enable,
// free and query their parameters. Whether a box is a live object is asked
// of the kernel's registry of live objects, never read from the box's
// memory, which may have been freed.
#include <cstdio>
#include <cstring>
#include <string>

#include "object/class_record.h"
#include "object/liveness.h"
#include "params/param_atoms.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/params/hub.h"
#include "tessel/patcher/lookups.h"

namespace tessel::params {

namespace {

// The settings by PARAM_INFO index; null where an index names none.
t_symbol *const *infoNames() {
    // Filled on the first call and reused after that, because the symbols come from psym() at run
    // time and cannot be static initialisers.
    static t_symbol *names[39];
    static bool made = false;
    if (!made) {
        const ParamSymbols &s = psym();
        // Position is meaning here: an entry's place in this list is the index callers pass, so
        // inserting or removing one renumbers every setting after it. Counting from 0,
        // parameter_mmin is 6, the two null gaps are 19 and 35, and parameter_noblobcache is 38.
        // The array size, the bounds in the two lookups below and this list must change together.
        t_symbol *table[39] = {s.parameter_maxval,
                               s.parameter_type,
                               s.parameter_type_enable,
                               s.parameter_order,
                               s.parameter_longname,
                               s.parameter_shortname,
                               s.parameter_mmin,
                               s.parameter_mmax,
                               s.parameter_enum,
                               s.parameter_modmode,
                               s.parameter_modmin,
                               s.parameter_modmax,
                               s.parameter_initial_enable,
                               s.parameter_initial,
                               s.parameter_initial_editable,
                               s.parameter_unitstyle,
                               s.parameter_exponent,
                               s.parameter_steps,
                               s.parameter_speedlim,
                               nullptr,
                               s.parameter_units,
                               s.parameter_info,
                               s.parameter_focus,
                               s.parameter_invisible,
                               s.parameter_automation_value,
                               s.parameter_automation_state,
                               s.parameter_modulation_value,
                               s.parameter_dirty,
                               s.parameter_assignment_text_midi,
                               s.parameter_assignment_text_key,
                               s.parameter_assignment_text_macro,
                               s.parameter_learning_mode,
                               s.parameter_fileref_path,
                               s.parameter_fileref_displaypath,
                               s.parameter_fileref_displayname,
                               nullptr,
                               s.parameter_defer,
                               s.parameter_mapping_index,
                               s.parameter_noblobcache};
        std::memcpy(names, table, sizeof names);
        made = true;
    }
    return names;
}

// Never returns null. An index below 0 or above 38 and the gaps at 19 and 35 all give the empty
// symbol, so callers have one value to test for "no such setting".
t_symbol *parameter_info_attrname(t_atom_long index) {
    if (index < 0 || index > 38) return psym().empty;
    t_symbol *n = infoNames()[index];
    return n ? n : psym().empty;
}

// Reverse of the table, by linear search on symbol identity. A null name must be turned away
// first, or it would match the null gap at index 19. parameter_type_enable also gives -1 although
// it sits at index 2, so object_parameter_notify does not report changes to it, while reading or
// setting it by index still works.
t_atom_long infoIndexOf(t_symbol *name) {
    if (!name || name == psym().parameter_type_enable) return -1;
    for (t_atom_long i = 0; i < 39; ++i)
        if (infoNames()[i] == name) return i;
    return -1;
}

bool hasObex(t_object *x) {
    // Classes keep their obex at an offset (or, offset 0, beside their
    // first inlet, which object_obex_get finds).
    t_class *c = object_class(x);
    return c && class_obexoffset_get(c) >= 0 && object_obex_get(x);
}

// Accepts a null dictionary and answers null, which lets savedSettings nest two calls without
// checking the inner one. The result still belongs to the parent dictionary.
t_dictionary *subDictionary(t_dictionary *d, t_symbol *key) {
    t_object *o = nullptr;
    if (!d || !dictionary_entryisdictionary(d, key) || dictionary_getdictionary(d, key, &o) != KERNEL_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// The saved set of parameter settings in the box's creation dictionary:
// a clone of its saved "valueof" attribute-attributes; "valueof" is taken
// out of the saved object attributes so it is not restored as a value.
t_dictionary *savedSettings() {
    const ParamSymbols &s = psym();
    auto *d = static_cast<t_dictionary *>(static_cast<void *>(s.creationDict->s_thing));
    // The symbol's s_thing can hold a stale pointer, so the registry is asked before anything is
    // read through it.
    if (!d || !tessel::object::isLiveObject(d)) return nullptr;
    t_dictionary *objectAttrs = subDictionary(d, gensym("saved_object_attributes"));
    // When there is no separate group of saved object attributes, the creation dictionary itself
    // is searched for the value to take out.
    t_dictionary *from = objectAttrs ? objectAttrs : d;
    // This happens before the settings are looked up, so a saved value is removed even when there
    // are no saved settings and the function returns null.
    if (dictionary_hasentry(from, s.valueof)) dictionary_deleteentry(from, s.valueof);
    t_dictionary *saved = subDictionary(subDictionary(d, gensym("saved_attribute_attributes")), s.valueof);
    if (!saved) return nullptr;
    // The caller gets its own copy because applySettings removes entries as it goes, and the
    // creation dictionary must not lose them. object_parameter_init puts the copy in the obex, and
    // object_parameter_obtain later frees it.
    t_dictionary *clone = dictionary_clone(saved);
    // An update limit saved as the integer 0 means the default 1 ms.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(saved, s.parameter_speedlim, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av &&
        atom_gettype(av) == ATOMTYPE_LONG && atom_getlong(av) == 0)
        atom_setfloat(av, 1.0);
    return clone;
}

// Applies the kept settings to a new parameter object: link, type and range
// first, then the rest in key order.
void applySettings(t_param_object *p, t_dictionary *d) {
    const ParamSymbols &s = psym();
    t_atom_long n = 0;
    double f = 0;
    if (dictionary_getlong(d, s.parameter_linknames, &n) == KERNEL_ERR_NONE) {
        object_attr_setlong(p, s.parameter_linknames, n);
        // Each setting applied by hand is taken out of the dictionary so that the loop at the end
        // does not set it a second time, out of order.
        dictionary_chuckentry(d, s.parameter_linknames);
    }
    if (dictionary_getlong(d, s.parameter_type, &n) == KERNEL_ERR_NONE) {
        object_attr_setlong(p, s.parameter_type, n);
        dictionary_chuckentry(d, s.parameter_type);
    }
    if (dictionary_getfloat(d, s.parameter_mmin, &f) == KERNEL_ERR_NONE) {
        object_attr_setfloat(p, s.parameter_mmin, f);
        dictionary_chuckentry(d, s.parameter_mmin);
    }
    if (dictionary_getfloat(d, s.parameter_mmax, &f) == KERNEL_ERR_NONE) {
        object_attr_setfloat(p, s.parameter_mmax, f);
        dictionary_chuckentry(d, s.parameter_mmax);
    }
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &count, &keys) != KERNEL_ERR_NONE || !keys) return;
    // Keys for which the parameter object has no attribute are skipped, so unknown entries in a
    // saved dictionary do no harm.
    for (t_atom_long i = 0; i < count; ++i)
        if (object_attr_get(p, keys[i])) dictionary_getattribute(d, keys[i], keys[i], &p->ob);
    dictionary_freekeys(d, count, keys);
}

// Symbols are unique per string, so comparing pointers compares names. A null host simply gives
// false.
bool classIs(t_object *host, t_symbol *name) { return host && object_classname(host) == name; }

} // namespace

// Finds the parameter object whether or not it is enabled, and gives null if what the obex holds
// under that key is not a parameter object. Use enabledParam where a disabled parameter should
// count as absent.
t_param_object *paramOf(t_object *box) {
    if (!box) return nullptr;
    t_object *p = nullptr;
    if (object_obex_lookup(box, psym()._parameter, &p) != KERNEL_ERR_NONE || !isParamObject(p)) return nullptr;
    return reinterpret_cast<t_param_object *>(p);
}

t_param_object *enabledParam(t_object *box) {
    // The attribute's existence is tested before its value is read, since not every box has a
    // parameter_enable attribute.
    if (!box || !object_attr_get(box, psym().parameter_enable)) return nullptr;
    if (!object_attr_getlong(box, psym().parameter_enable)) return nullptr;
    return paramOf(box);
}

t_object *param_object_valueofattr_get(t_param_object *p) {
    if (!p || !p->owner) return nullptr;
    // The valid flag, not the pointer, says whether the lookup was done, so a null answer is
    // remembered too and is not looked up again while the flag stays set.
    if (!p->valueof_attr.valid) {
        p->valueof_attr.object = object_attr_get(p->owner, psym().valueof);
        p->valueof_attr.valid = true;
    }
    return p->valueof_attr.object;
}

t_object *param_object_plugdevice_get(t_param_object *p) {
    if (!p || !p->owner) return nullptr;
    // As with the valueof attribute, a null device is remembered. This differs from the hub below,
    // where only a successful lookup is kept.
    if (!p->host.valid) {
        p->host.object = object_parameter_getplugdevice(p->owner);
        p->host.valid = true;
    }
    return p->host.object;
}

t_object *param_object_hub_get(t_param_object *p) {
    if (!p || !p->owner) return nullptr;
    if (!p->hub.valid) {
        // Only a hub that was found is kept: a patcher without one yet is
        // asked again next time.
        if (t_object *hub = object_parameter_gethub(p->owner)) {
            p->hub.object = hub;
            p->hub.valid = true;
        }
    }
    return p->hub.object;
}

// Asks the patcher of x, which writes its answer through the pointer it is handed. The result
// stays null when x has no patcher or the patcher has no getplugdevice method.
t_object *object_parameter_getplugdevice(t_object *x) {
    t_object *patcher = nullptr, *device = nullptr;
    if (!x || object_obex_lookup(x, psym().patcherKey, &patcher) != KERNEL_ERR_NONE || !patcher) return nullptr;
    if (methodOf(patcher, psym().getplugdevice)) object_method(patcher, psym().getplugdevice, &device);
    return device;
}

// A box without a parameter object reads as 0, so nothing is created just by looking.
t_max_err parameter_enable_get(t_object *box, t_object *, t_atom_long *ac, t_atom **av) {
    t_param_object *p = paramOf(box);
    return giveLong(ac, av, p ? p->enabled : 0);
}

t_max_err parameter_enable_set(t_object *box, t_object *, t_atom_long ac, t_atom *av) {
    if (ac <= 0 || !av) return KERNEL_ERR_NONE;
    const t_atom_long v = atom_getlong(av);
    // The value doubles as the create flag: enabling makes the parameter object if needed, while
    // disabling a box that never had one finds nothing and returns on the next line.
    auto *p = reinterpret_cast<t_param_object *>(object_parameter_obtain(box, v != 0));
    if (!p) return KERNEL_ERR_NONE;
    const ParamSymbols &s = psym();
    p->enabled = char(v);
    if (v) {
        p->owner = box;
        // The valueof attribute is what the names are sent to below, so it has to exist first. It
        // may have been deleted by an earlier disable, in which case it is added again here.
        if (!object_attr_get(box, s.valueof)) object_parameter_addvalueofattr(box, p);
        t_object *valueof = object_attr_get(box, s.valueof);
        if (!valueof) return KERNEL_ERR_GENERIC;
        // Re-enabling after a disable: the parameter object stayed in the obex but
        // object_parameter_free detached the box from it, so the box is attached again. A newly
        // obtained object was already attached by object_parameter_obtain.
        if (p->parameter_bogus == kParamDisabled) {
            object_attach_byptr(box, p);
            p->parameter_bogus = kParamLive;
        }
        // Names and type are pushed only while the parameter is not yet registered; a registered
        // one keeps what it has.
        if (!p->registered) {
            object_attr_setvalueof(valueof, s.parameter_scriptname, 0, nullptr);
            object_attr_setsym(valueof, s.parameter_longname, p->parameter_longname);
            object_attr_setlong(p, s.parameter_type, p->parameter_type);
        }
        object_parameter_addshadowattrs(box);
    } else {
        object_parameter_removeshadowattrs(box);
        // Records that the attachment is being undone, which the enabling branch checks to know it
        // must attach again.
        p->parameter_bogus = kParamDisabled;
        object_parameter_free(box);
    }
    return KERNEL_ERR_NONE;
}

} // namespace tessel::params

using namespace tessel::params;

// Prepares a box without creating its parameter object: the settings are only stored in the obex,
// and object_parameter_obtain uses them when the parameter is first enabled. A box that already
// has a parameter object is left as it is, and that counts as success.
t_atom_long object_parameter_init(t_object *x, t_atom_long type) {
    if (!x || !tessel::object::isLiveObject(x) || !hasObex(x)) return KERNEL_ERR_GENERIC;
    const ParamSymbols &s = psym();
    t_object *existing = nullptr;
    if (object_obex_lookup(x, s._parameter, &existing) == KERNEL_ERR_NONE && existing) return KERNEL_ERR_NONE;
    t_dictionary *d = savedSettings();
    if (!d) d = dictionary_new();
    if (!d) {
        object_obex_storeflags(x, s._parameter_dictionary, nullptr, 0);
        return KERNEL_ERR_NONE;
    }
    t_atom_long n = 0;
    // A type saved with the box wins; the class's own type is used only when none was saved.
    if (dictionary_getlong(d, s.parameter_type, &n) != KERNEL_ERR_NONE) dictionary_appendlong(d, s.parameter_type, type);
    // A class the kernel enabled lets the user choose among every type.
    t_class *c = object_class(x);
    if (c && (c->flags & CLASS_FLAG_PARAMETER) &&
        dictionary_getlong(d, s.parameter_type_enable, &n) != KERNEL_ERR_NONE)
        dictionary_appendlong(d, s.parameter_type_enable, 2);
    object_obex_storeflags(x, s._parameter_dictionary, d, 0);
    return KERNEL_ERR_NONE;
}

t_atom_long object_parameter_dictionary_process(t_object *x, t_dictionary *d) {
    // The box's style first, then each entry as the attribute of its name.
    if (x && d) attr_dictionary_process(x, d);
    return KERNEL_ERR_NONE;
}

// Returns whatever the obex holds under the key, without the type check that paramOf makes.
t_object *object_parameter_lookup(t_object *x) {
    t_object *p = nullptr;
    if (!x || object_obex_lookup(x, psym()._parameter, &p) != KERNEL_ERR_NONE) return nullptr;
    return p;
}

t_object *object_parameter_obtain(t_object *x, t_atom_long create) {
    const ParamSymbols &s = psym();
    // An existing object is returned whatever create says, so repeated calls give the same one and
    // settings are applied only once.
    if (t_object *p = object_parameter_lookup(x)) return p;
    if (!create || !x) return nullptr;
    t_param_object *p = param_object_new(x);
    if (!p) {
        object_error(x, "%s: could not create parameter object", object_classname(x)->s_name);
        return nullptr;
    }
    t_object *kept = nullptr;
    if (object_obex_lookup(x, s._parameter_dictionary, &kept) == KERNEL_ERR_NONE && kept) {
        auto *d = reinterpret_cast<t_dictionary *>(kept);
        // Taken out of the obex before it is used and freed, so the obex is not left pointing at
        // freed memory.
        object_obex_chuck(x, s._parameter_dictionary);
        applySettings(p, d);
        object_free(d);
    } else {
        // Reached when object_parameter_init was not called for this box or could only store a
        // null dictionary.
        p->parameter_type = PARAM_TYPE_BLOB;
    }
    object_attach_byptr_register(p, x, s.box);
    t_class *c = object_class(x);
    // A non-UI object is separate from the box that shows it, so that box is attached as well and
    // hears the same notifications. The box != x test avoids attaching one object twice.
    if (c && class_is_box(c) && !class_is_ui(c)) {
        t_object *box = nullptr;
        if (object_obex_lookup(x, s.boxKey, &box) == KERNEL_ERR_NONE && box && box != x)
            object_attach_byptr_register(p, box, s.box);
    }
    // Stored last, so while the settings above are being applied, paramOf and
    // object_parameter_lookup do not yet find a parameter on x.
    object_obex_storeflags(x, s._parameter, p, 2);
    return &p->ob;
}

t_object *object_parameter_gethub(t_object *x) {
    if (!x) return nullptr;
    t_object *patcher = nullptr;
    // A patcher may be passed directly, which is what jpatcher_get_parameterhub relies on;
    // anything else is asked for its patcher.
    if (object_classname(x) == psym().jpatcher) patcher = x;
    else if (object_obex_lookup(x, psym().patcherKey, &patcher) != KERNEL_ERR_NONE) patcher = nullptr;
    if (!patcher) return nullptr;
    // The hub is kept in the obex of the holder named here, which need not be the patcher x sits
    // in. Any step that finds nothing gives null.
    t_object *holder = jpatcher_get_hubholder(patcher);
    t_object *hub = nullptr;
    if (!holder || object_obex_lookup(holder, psym()._parameter_hub, &hub) != KERNEL_ERR_NONE) return nullptr;
    return hub;
}

t_object *jpatcher_get_parameterhub(t_object *patcher) { return object_parameter_gethub(patcher); }

// Undoes the box's links to its parameter: attachment, cached lookups and valueof attribute.
// Despite the name, the parameter object is not removed from the obex here, so enabling the box
// again finds the same object with its settings.
t_atom_long object_parameter_free(t_object *x) {
    const ParamSymbols &s = psym();
    if (t_param_object *p = paramOf(x)) {
        t_symbol *ns = nullptr, *name = nullptr;
        // Detaching is tried only for an object that is still registered; the namespace and name
        // the lookup fills in are not used.
        if (object_findregisteredbyptr(&ns, &name, p) == KERNEL_ERR_NONE) object_detach_byptr(x, p);
        param_object_clearcaches(p);
    }
    if (t_object *valueof = object_attr_get(x, s.valueof)) {
        t_symbol *ns = nullptr, *name = nullptr;
        // The attribute is detached while it still exists; the next line deletes it.
        if (object_findregisteredbyptr(&ns, &name, valueof) == KERNEL_ERR_NONE) object_detach_byptr(x, valueof);
        object_deleteattr(x, s.valueof);
    }
    return KERNEL_ERR_NONE;
}

// Initialises a box with the type its class recorded under "paramtype", read as a 32-bit integer,
// or as a blob when the class recorded none.
t_max_err object_parameter_autoinit(t_object *x) {
    t_atom_long type = PARAM_TYPE_BLOB;
    if (t_class *c = object_class(x))
        if (auto *t = static_cast<int32_t *>(class_extra_lookup(c, gensym("paramtype")))) type = *t;
    return t_max_err(object_parameter_init(x, type));
}

// Translates a notification from a parameter object into an index and a value in pnd. Returns 1
// when the message was one of the two handled here and 0 otherwise.
t_atom_long object_parameter_notify(t_object *x, t_symbol *, t_symbol *msg, void *sender, void *data,
                                    t_param_notify_data *pnd) {
    if (!pnd) return 0;
    // Cleared before any test, so a caller sees index -1 and no atoms for every message that is
    // not translated.
    pnd->index = -1;
    pnd->argc = 0;
    pnd->argv = nullptr;
    if (!isParamObject(sender)) return 0;
    const ParamSymbols &s = psym();
    if (msg == s.attr_modified) {
        t_symbol *n = data ? static_cast<t_symbol *>(object_method(data, s.getname)) : nullptr;
        const t_atom_long index = infoIndexOf(n);
        if (index < 0) return 0;
        pnd->index = int32_t(index);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // Starting from a zero count and a null pointer makes the call allocate the atoms. They
        // are handed on through pnd and not freed here.
        object_attr_getvalueof(sender, n, &ac, &av);
        pnd->argc = int32_t(ac);
        pnd->argv = av;
        char mirror[2048];
        // The box's shadow of a setting has the same name with an underscore in front: "abc"
        // becomes "_abc". Watchers of the box are then told that this attribute changed, if the
        // box has it.
        std::snprintf(mirror, sizeof mirror, "_%s", n->s_name);
        if (t_object *attr = object_attr_get(x, gensym(mirror))) object_notify(x, s.attr_modified, attr);
        return 1;
    }
    if (msg == s.devicestatechanged) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (atom_alloc(&ac, &av, nullptr) != KERNEL_ERR_NONE) return 1;
        // The data pointer carries the state itself as an integer and must not be dereferenced: a
        // pointer value of 1 means state 1.
        atom_setlong(av, int32_t(intptr_t(data)));
        pnd->index = PARAM_INFO_DEVICESTATE;
        pnd->argc = 1;
        pnd->argv = av;
        return 1;
    }
    return 0;
}

t_max_err object_parameter_getinfo(t_object *x, t_atom_long index, t_atom_long *ac, t_atom **av) {
    // Device state belongs to the hub, not to a setting, so it is answered before the parameter is
    // looked up and works for a box with no enabled parameter. A hub without a getdevicestate
    // method gives 0.
    if (index == PARAM_INFO_DEVICESTATE) {
        t_object *hub = object_parameter_gethub(x);
        if (!hub || !ac || !av) return KERNEL_ERR_GENERIC;
        t_atom_long state = 0;
        if (methodOf(hub, psym().getdevicestate))
            state = t_atom_long(object_method(hub, psym().getdevicestate));
        return giveLong(ac, av, state);
    }
    t_param_object *p = x && ac && av ? enabledParam(x) : nullptr;
    if (!p) return KERNEL_ERR_GENERIC;
    t_symbol *n = parameter_info_attrname(index);
    if (n == psym().empty) return KERNEL_ERR_GENERIC;
    return object_attr_getvalueof(p, n, ac, av);
}

// Sets one setting by index. Device state cannot be set, and an index without a name, or a name
// the parameter has no attribute for, is an error.
t_max_err object_parameter_setinfo(t_object *x, t_atom_long index, t_atom_long ac, t_atom *av) {
    if (index == PARAM_INFO_DEVICESTATE || !x || ac <= 0 || !av) return KERNEL_ERR_GENERIC;
    t_param_object *p = enabledParam(x);
    if (!p) return KERNEL_ERR_GENERIC;
    t_symbol *n = parameter_info_attrname(index);
    if (n == psym().empty || !object_attr_get(p, n)) return KERNEL_ERR_GENERIC;
    t_atom one;
    t_atom_long rc = 1;
    // The readonly flag is read into this local atom, preset to 0. If the call puts a buffer of
    // its own in rv instead, the rv != &one tests free it on both paths and keep the local atom
    // from being freed.
    t_atom *rv = &one;
    atom_setlong(&one, 0);
    if (object_attr_attr_getvalueof(p, n, psym().readonly, &rc, &rv) == KERNEL_ERR_NONE && rc > 0 && rv &&
        atom_getlong(rv)) {
        if (rv != &one) sysmem_freeptr(rv);
        // Writing to a read-only setting is ignored and reported as success, so the return value
        // alone does not show that the value changed.
        return KERNEL_ERR_NONE;
    }
    if (rv != &one) sysmem_freeptr(rv);
    return object_attr_setvalueof(p, n, ac, av);
}

t_max_err object_parameter_wants_focus(t_object *x) {
    t_param_object *p = enabledParam(x);
    t_object *hub = p ? param_object_hub_get(p) : nullptr;
    if (!hub) return KERNEL_ERR_GENERIC;
    // A hub that lacks the method still counts as success; only a missing parameter or hub is an
    // error.
    if (methodOf(hub, psym().wantsfocus)) object_method(hub, psym().wantsfocus, p);
    return KERNEL_ERR_NONE;
}

t_atom_long object_parameter_is_automated(t_object *x) {
    t_param_object *p = enabledParam(x);
    // All of these must hold: enabled, numeric, given an index of 0 or more, and visible to
    // automation.
    return p && isNumeric(p) && p->parameter_index >= 0 && p->parameter_invisible == PARAM_VISIBILITY_AUTOMATED;
}

t_atom_long object_parameter_get_order(t_object *x) {
    t_param_object *p = enabledParam(x);
    // 0 means either order 0 or no enabled parameter; object_parameter_is_parameter tells the two
    // apart.
    return p ? p->parameter_order : 0;
}

t_atom_long object_parameter_is_initialized(t_object *x) {
    t_param_object *p = enabledParam(x);
    return p && p->registered;
}

t_atom_long object_parameter_is_parameter(t_object *x) { return enabledParam(x) != nullptr; }

t_atom_long object_parameter_is_in_tesseltilde(t_object *x) {
    if (!x) return 0;
    t_param_object *p = paramOf(x);
    // Uses paramOf, so a disabled parameter's cached device serves too. A box with no parameter
    // object asks its patcher each time.
    t_object *host = p ? param_object_plugdevice_get(p) : object_parameter_getplugdevice(x);
    return classIs(host, psym().tesseltilde_plugdevice);
}

t_atom_long object_parameter_is_in_Loom(t_object *x) {
    if (!x) return 0;
    t_param_object *p = paramOf(x);
    t_object *host = p ? param_object_plugdevice_get(p) : object_parameter_getplugdevice(x);
    // Either of two host classes counts, and a null host matches neither.
    return classIs(host, psym().tfl_device) || classIs(host, psym().loomowner);
}

t_max_err object_parameter_stringtovalue(t_object *x, double *value, const char *text) {
    // A null object is reported as success with *value untouched, while an object without an
    // enabled parameter is an error. Callers should set *value beforehand, since a null text also
    // leaves it unchanged and still succeeds.
    if (!x) return KERNEL_ERR_NONE;
    t_param_object *p = enabledParam(x);
    if (!p) return KERNEL_ERR_GENERIC;
    if (value && text) parameter_stringtovalue_imp(p, value, text);
    return KERNEL_ERR_NONE;
}

t_max_err object_parameter_string_get(t_object *x, double value, char **text) {
    // Same convention as above: for a null object the result is success and *text is not written.
    if (!x) return KERNEL_ERR_NONE;
    t_param_object *p = enabledParam(x);
    if (!p) return KERNEL_ERR_GENERIC;
    param_object_valuetostring(p, value, text);
    return KERNEL_ERR_NONE;
}
