// The hub's save and restore: the patcher's "parameters" (per box path the
// long name, short name and order), the value dictionary of a snapshot or
// a host (automation values at single precision, stored values under
// "blob", file references under "fileref") as a dictionary or JSON text,
// and the restore bracket "beginrestore" ... "endrestore" through which
// every restore applies its values in one pass. Main thread only.
#include <cstring>
#include <string>
#include <vector>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_hub.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

using tessel::M;

namespace tessel::params {

namespace {

// Both states are set by param_object_ownerfreed: the box is gone and the object only keeps its
// names, path and last value.
bool isStaleState(const t_param_object *p) {
    return p->parameter_bogus == kParamStale || p->parameter_bogus == kParamReplaced;
}

// A parameter that has lost its owner counts as outside, which also keeps the call from receiving
// null.
bool inLoom(t_param_object *p) { return p->owner && object_parameter_is_in_Loom(p->owner); }

// Names as symbols: the file's texts come as string objects.
t_atomarray *withSymbolNames(t_atomarray *a) {
    int32_t n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(a, &n, &av);
    // Works on a copy, so the array still held by the dictionary is not altered while its string
    // objects are turned into symbols.
    std::vector<t_atom> atoms(av, av + n);
    for (t_atom &x : atoms)
        if (atom_gettype(&x) == ATOMTYPE_OBJ && object_classname(atom_getobj(&x)) == psym().stringClass)
            param_atom_normalize(&x, &x, 0);
    return atomarray_new(t_atom_long(atoms.size()), atoms.data());
}

// Collects the parameters first and then writes one entry per box path, holding long name, short
// name and order in that sequence. cachedValsForBoxpath hands back the same layout.
t_max_err appendToDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    t_dictionary *out = nullptr;
    std::vector<t_param_object *> params;
    if (t_hashtab *names = param_hub_names(h)) {
        int32_t n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(names, &n, &keys);
        for (int32_t i = 0; i < n; ++i) {
            t_object *o = nullptr;
            if (hashtab_lookup(names, keys[i], &o) == KERNEL_ERR_NONE && isParamObject(o))
                params.push_back(reinterpret_cast<t_param_object *>(o));
        }
        if (keys) sysmem_freeptr(keys);
    }
    for (t_param_object *p : params) {
        // The path is kept on the owner's valueof attribute, not on the parameter. Parameters
        // without an owner, that attribute or a path have no key to be saved under and are passed
        // over.
        t_object *valueof = p->owner ? static_cast<t_object *>(object_attr_get(p->owner, psym().valueof)) : nullptr;
        if (!valueof) continue;
        t_symbol *path = object_attr_getsym(valueof, psym().parameter_path);
        if (!path || path == psym().empty) continue;
        t_atom three[3];
        atom_setsym(three, p->parameter_longname);
        atom_setsym(three + 1, p->parameter_shortname);
        atom_setlong(three + 2, p->parameter_order);
        // Made at the first parameter that has a path, so a patcher without parameters gets no
        // empty entry.
        if (!out) out = dictionary_new();
        if (out) dictionary_appendatoms(out, path, 3, three);
        // The names are now in the saved data, so the dirty mark is cleared, but only for a
        // parameter that holds an index.
        if (p->parameter_index >= 0) object_attr_setlong(p, psym().parameter_dirty, 0);
    }
    // From here the nested dictionary belongs to d and must not be freed in this function.
    if (out) dictionary_appenddictionary(d, psym().parameters, reinterpret_cast<t_object *>(out));
    if (!h->plug_device) {
        param_hub_gather(h, 0);
        param_hub_swap(h);
    }
    return KERNEL_ERR_NONE;
}

// Keeps a clone, so the caller's dictionary can go away at once. A null argument just drops the
// names of an earlier file. The returned pointer stays the hub's property.
t_dictionary *restoreFromDictionary(t_param_hub *h, t_dictionary *d) {
    if (h->cached_parameters) object_free(h->cached_parameters);
    h->cached_parameters = d ? dictionary_clone(d) : nullptr;
    return h->cached_parameters;
}

// The names a box saved under its path, taken once; else what a stale
// parameter that last stood at the path kept.
t_atomarray *cachedValsForBoxpath(t_param_hub *h, t_symbol *path) {
    if (!path) return nullptr;
    // An entry may be an array or a single atom; both leave here as a new array, with string
    // objects turned into symbols.
    if (h->cached_parameters && dictionary_hasentry(h->cached_parameters, path)) {
        t_atomarray *out = nullptr;
        t_object *o = nullptr;
        if (dictionary_entryisatomarray(h->cached_parameters, path) &&
            dictionary_getatomarray(h->cached_parameters, path, &o) == KERNEL_ERR_NONE && o) {
            out = withSymbolNames(reinterpret_cast<t_atomarray *>(o));
        } else {
            t_atom a;
            if (dictionary_getatom(h->cached_parameters, path, &a) == KERNEL_ERR_NONE) {
                param_atom_normalize(&a, &a, 0);
                out = atomarray_new(1, &a);
            }
        }
        // The entry goes even when neither form could be read. The result is then null, and the
        // stale parameters below are not tried.
        dictionary_deleteentry(h->cached_parameters, path);
        return out;
    }
    for (t_param_object *p : param_hub_list(h)) {
        // Symbols are unique per text, so comparing pointers compares paths. The first stale match
        // in list order wins.
        if (p->last_boxpath != path || !isStaleState(p)) continue;
        t_atom atoms[4];
        atom_setsym(atoms, p->parameter_longname);
        atom_setsym(atoms + 1, p->parameter_shortname);
        atom_setlong(atoms + 2, p->parameter_order);
        // Three atoms carry long name, short name and order. A fourth is added only when the
        // parameter kept a value, as a nested array, so a reader must check the count before it
        // looks for the value.
        t_atom_long n = 3;
        if (p->cached_count > 0 && p->cached_value)
            if (t_atomarray *value = atomarray_new(p->cached_count, p->cached_value)) {
                atom_setobj(atoms + 3, value);
                n = 4;
            }
        return atomarray_new(n, atoms);
    }
    return nullptr;
}

// Gathers anew first, so parameters added or freed since the last gather are reflected. The flat
// part of the dictionary maps long name to automation value; the "blob" and "fileref" entries are
// nested beside it.
t_max_err saveParamsToDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    param_hub_gather(h, 0);
    param_hub_swap(h);
    if (h->current)
        for (t_param_object *p : h->current->table) {
            if (!p || !tessel::object::isLiveObject(p) || p->parameter_longname == psym().empty) continue;
            // Values travel at single precision, as hosts keep them.
            const double v = p->owner ? double(float(p->parameter_automation_value)) : 0.0;
            // Removing an earlier entry leaves one value per name. If two parameters share a long
            // name, the later one in the table counts.
            if (dictionary_hasentry(d, p->parameter_longname)) dictionary_deleteentry(d, p->parameter_longname);
            // A double of 0.1 is written as about 0.100000001490116 after its trip through float.
            // A parameter without an owner is written as 0.
            dictionary_appendfloat(d, p->parameter_longname, v);
        }
    t_dictionary *blob = param_hub_blobdictionary(h), *filerefs = nullptr;
    // This walk uses the hub's whole list and not the automation table, so a file parameter is
    // found even when it has no place in that table.
    for (t_param_object *p : param_hub_list(h)) {
        if (p->parameter_bogus != kParamLive) continue;
        // The condition matches the file branch in endRestore, so what is saved here can be
        // applied there.
        if (p->parameter_type == PARAM_TYPE_FILE && (p->parameter_invisible == PARAM_VISIBILITY_HIDDEN || inLoom(p))) {
            if (!filerefs) filerefs = dictionary_new();
            if (filerefs) dictionary_appendsym(filerefs, p->parameter_longname, p->parameter_fileref_path);
        }
    }
    if (blob) dictionary_appenddictionary(d, gensym("blob"), reinterpret_cast<t_object *>(blob));
    if (filerefs) dictionary_appenddictionary(d, gensym("fileref"), reinterpret_cast<t_object *>(filerefs));
    return KERNEL_ERR_NONE;
}

t_max_err saveParamsToJson(t_param_hub *h, t_handle *out) {
    return param_hub_save_json(h, saveParamsToDictionary, out);
}

// Opens the bracket by filling restore_table with each eligible parameter's own value under its
// long name. A restore then overwrites the entries it knows, and endRestore applies the result, so
// a parameter the restore does not mention gets its own value back.
t_max_err beginRestore(t_param_hub *h) {
    // A table still present means an earlier bracket was never closed. Its values are dropped and
    // the new bracket starts clean.
    if (h->restore_table) {
        cpost("param hub restore -- recursive restore: THIS IS BAD\n");
        object_free(h->restore_table);
    }
    if (h->applying_table) {
        cpost("param hub restore -- recursive restore (inrestore): THIS IS BAD\n");
        object_free(h->applying_table);
    }
    h->restore_table = hashtab_new(0);
    h->applying_table = nullptr;
    for (t_param_object *p : param_hub_list(h)) {
        if (!p->owner) continue;
        // Cleared for the length of the bracket; endRestore raises it again just before the
        // parameter's own value is handled.
        p->pending_restore = 0;
        // Only parameters that are stored, or not hidden and in tesseltilde, are seeded. The
        // others have no entry unless the restore adds one, and endRestore then falls back on
        // their live value or file path.
        if (!param_is_stored(p) &&
            !(object_parameter_is_in_tesseltilde(p->owner) && p->parameter_invisible != PARAM_VISIBILITY_HIDDEN))
            continue;
        int32_t n = 0;
        t_atom *av = nullptr;
        t_atom_long vn = 0;
        t_atom *vv = nullptr;
        // The initial value is used by the first restore alone. initial_taken stays set, so later
        // brackets start from the value the owner has at that moment.
        if (p->parameter_initial_enable && !p->initial_taken && p->parameter_initial) {
            p->initial_taken = 1;
            atomarray_getatoms(p->parameter_initial, &n, &av);
        } else {
            // The owner allocates vv for this call, whereas in the branch above av points into the
            // parameter's own array.
            object_attr_getvalueof(p->owner, psym().valueof, &vn, &vv);
            n = int32_t(vn);
            av = vv;
        }
        if (n > 0 && av && h->restore_table)
            if (t_atomarray *a = atomarray_new(n, av))
                hashtab_store(h->restore_table, p->parameter_longname, reinterpret_cast<t_object *>(a));
        // vv is still null when the initial value was taken, so the parameter's array is never
        // released here.
        if (vv) sysmem_freeptr(vv);
    }
    return KERNEL_ERR_NONE;
}

// Sets the automation value, clears the increment so that no earlier ramp step is carried on, and
// then passes the value to the live side.
void applyValue(t_param_object *p, double value) {
    p->parameter_automation_value = value;
    p->automation.increment = 0;
    // The hub does not echo its own restore to the host as automation.
    p->modulating.fetch_add(1, std::memory_order_acq_rel);
    // modulating is a counter and not a flag, so overlapping sections each hold it up for
    // themselves. The raise has to precede this call and the drop has to follow it.
    param_object_applyliveval(p, value);
    p->modulating.fetch_sub(1, std::memory_order_acq_rel);
}

// Applies the table in one pass and closes the bracket. Each parameter takes the first branch that
// fits: automated number, file reference, any other entry, and, without an entry, its own live
// value or file path.
t_max_err endRestore(t_param_hub *h) {
    if (!h->restore_table) {
        cpost("param hub restore -- end restore called without begin: THIS IS BAD\n");
        return KERNEL_ERR_GENERIC;
    }
    // The table changes its place before any value is set, so code run by the setters sees that
    // the bracket is being applied, and a second endrestore finds nothing to close.
    h->applying_table = h->restore_table;
    h->restore_table = nullptr;
    // With an empty table nothing is applied at all, not even the fallbacks for parameters without
    // an entry, and pending_restore is left as it was.
    if (hashtab_getsize(h->applying_table) > 0) {
        for (t_param_object *p : param_hub_list(h)) {
            // Setting a value runs code of the owner, which may free other parameters, so each one
            // is tested when its turn comes.
            if (!p->owner || !tessel::object::isLiveObject(p)) continue;
            p->pending_restore = 1;
            t_object *found = nullptr;
            const bool has = hashtab_lookup(h->applying_table, p->parameter_longname, &found) == KERNEL_ERR_NONE && found;
            int32_t n = 0;
            t_atom *av = nullptr;
            if (has) atomarray_getatoms(reinterpret_cast<t_atomarray *>(found), &n, &av);
            // An automated number with index 3 and the entry 64 goes through applyValue as 64.0.
            // The same entry for a hidden number fails this test and is set on the owner further
            // down. Lists longer than one atom are cut to their first value here.
            if (has && isNumeric(p) && p->parameter_index >= 0 && p->parameter_invisible == PARAM_VISIBILITY_AUTOMATED) {
                if (n > 0) applyValue(p, atom_getfloat(av));
            } else if (has && p->parameter_type == PARAM_TYPE_FILE &&
                       (p->parameter_invisible == PARAM_VISIBILITY_HIDDEN || inLoom(p))) {
                if (n > 0) {
                    t_atom path;
                    atom_setsym(&path, atom_getsym(av));
                    // The context marks the write as coming from a file reference while the owner
                    // handles it. Begin and end must enclose the setter as a pair.
                    param_eventcontext_begin(p, kSourceFileRef, true);
                    object_attr_setvalueof(p->owner, psym().valueof, 1, &path);
                    param_eventcontext_end();
                }
            } else if (has) {
                // Other kinds of parameter get their complete atom list, however many atoms it
                // has.
                object_attr_setvalueof(p->owner, psym().valueof, n, av);
            } else if (isNumeric(p) && p->parameter_invisible != PARAM_VISIBILITY_HIDDEN) {
                // No entry was found, so the parameter's present live value is applied again; that
                // still brings the automation value into line with it.
                applyValue(p, p->parameter_liveval);
            } else if (p->parameter_type == PARAM_TYPE_FILE) {
                t_atom path;
                atom_setsym(&path, p->parameter_fileref_path);
                object_attr_setvalueof(p->owner, psym().valueof, 1, &path);
            }
        }
    }
    // Freed only after the walk, because av points into arrays held by this table.
    object_free(h->applying_table);
    h->applying_table = nullptr;
    // restore_blob lives as long as the bracket and is released on both ways out, here and in
    // endRestorePresetInvalid.
    if (h->restore_blob) sysmem_freeptr(h->restore_blob);
    h->restore_blob = nullptr;
    return KERNEL_ERR_NONE;
}

// Wraps endRestore in an event context for the device, which isInEndRestorePreset looks for. The
// result is stored first so that the context is closed on failure too.
t_max_err endRestorePreset(t_param_hub *h) {
    eventcontext_begin(kParamEventKind, EVENTCONTEXT_VARIANT_NONE,
                       kParamEventCodeBase + kSourceEndRestore + kParamEventNotifyBit, h->plug_device);
    t_max_err r = endRestore(h);
    eventcontext_end();
    return r;
}

// Abandons an open bracket: the collected values are thrown away and no parameter is set. Without
// an open bracket it does nothing and still reports success.
t_max_err endRestorePresetInvalid(t_param_hub *h) {
    if (h->restore_table) {
        object_free(h->restore_table);
        h->restore_table = nullptr;
        h->applying_table = nullptr;
        if (h->restore_blob) sysmem_freeptr(h->restore_blob);
        h->restore_blob = nullptr;
    }
    return KERNEL_ERR_NONE;
}

// True while this hub's device ends a preset restore: the context the hub
// opens for it is source 4 (notify bit or not).
t_atom_long isInEndRestorePreset(t_param_hub *h) {
    // Walks outward through all open contexts, since the setters may have opened others on top of
    // the one being looked for.
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == kParamEventKind && ec->object == h->plug_device &&
            (ec->value & 0xffff) == kParamEventCodeBase + kSourceEndRestore)
            return 1;
    return 0;
}

// The order is fixed: beginRestore seeds the table, the dictionary's values replace what they
// name, and endRestore applies everything. Names missing from the dictionary keep their seeded
// value.
t_max_err restoreParamsFromDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    // Count and table are copied before the bracket opens. Reading the owners' values can run
    // other code, and the walk must go on over the same list even if the hub's set changes. A
    // count of -1 makes the loop empty.
    const int32_t n = h->current ? h->current->count : 0;
    const std::vector<t_param_object *> table = h->current ? h->current->table : std::vector<t_param_object *>();
    beginRestore(h);
    for (int32_t i = 0; i < n && size_t(i) < table.size(); ++i) {
        t_param_object *p = table[size_t(i)];
        if (!p || !tessel::object::isLiveObject(p) || p->parameter_longname == psym().empty) continue;
        double v = 0;
        // i is the position in the copied table and serves as the parameter's index for the call.
        if (dictionary_getfloat(d, p->parameter_longname, &v) == KERNEL_ERR_NONE)
            param_hub_setautomationvalue(h, i, v, 0, 0, nullptr);
    }
    t_object *blob = nullptr;
    if (dictionary_getdictionary(d, gensym("blob"), &blob) == KERNEL_ERR_NONE && blob)
        param_hub_blobrestore(h, reinterpret_cast<t_dictionary *>(blob));
    t_object *filerefs = nullptr;
    if (dictionary_getdictionary(d, gensym("fileref"), &filerefs) == KERNEL_ERR_NONE && filerefs) {
        auto *f = reinterpret_cast<t_dictionary *>(filerefs);
        // File references go straight into the restore table, replacing the seeded value. Each
        // becomes an array of one atom, which is the form endRestore reads its path from.
        for (t_param_object *p : param_hub_list(h)) {
            t_atom a;
            if (p->parameter_type != PARAM_TYPE_FILE || dictionary_getatom(f, p->parameter_longname, &a) != KERNEL_ERR_NONE)
                continue;
            param_atom_normalize(&a, &a, 0);
            if (t_atomarray *one = atomarray_new(1, &a))
                hashtab_store(h->restore_table, p->parameter_longname, reinterpret_cast<t_object *>(one));
        }
    }
    return endRestore(h);
}

t_max_err restoreParamsFromJson(t_param_hub *h, const char *text) {
    return param_hub_restore_json(h, restoreParamsFromDictionary, text);
}

// True when there is no set, when its count is still -1, or when it holds a parameter whose box is
// gone. Null slots alone do not call for a new gather.
bool needsGather(t_param_hub *h) {
    if (!h->current || h->current->count == -1) return true;
    for (t_param_object *p : h->current->table)
        if (p && isStaleState(p)) return true;
    return false;
}

// Nests the values under "parameter_values". On success d takes over the inner dictionary; on
// failure it is freed and d stays unchanged.
t_max_err getValueDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    if (needsGather(h)) {
        param_hub_gather(h, 0);
        param_hub_swap(h);
    }
    t_dictionary *values = dictionary_new();
    if (!values) return KERNEL_ERR_GENERIC;
    t_max_err r = saveParamsToDictionary(h, values);
    if (r == KERNEL_ERR_NONE) dictionary_appenddictionary(d, gensym("parameter_values"), reinterpret_cast<t_object *>(values));
    else object_free(values);
    return r;
}

t_max_err setValueDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    // restoreParamsFromDictionary walks the current set and does not gather by itself, so the set
    // has to be brought up to date here.
    if (needsGather(h)) {
        param_hub_gather(h, 0);
        param_hub_swap(h);
    }
    t_object *values = nullptr;
    // The entry must exist and be a real dictionary. This is checked before the cast, and a
    // failure leaves every parameter as it was.
    if (dictionary_getdictionary(d, gensym("parameter_values"), &values) != KERNEL_ERR_NONE || !values ||
        object_classname(values) != psym().dictionaryClass)
        return KERNEL_ERR_GENERIC;
    return restoreParamsFromDictionary(h, reinterpret_cast<t_dictionary *>(values));
}

// Sets each parameter with an enabled initial value back to it at once, without a restore bracket.
// The value goes through parameter_maxval, the attribute from which param_object_ownerfreed also
// reads the value it keeps.
t_max_err backToDefault(t_param_hub *h) {
    for (t_param_object *p : param_hub_list(h)) {
        if (!p->owner || !p->parameter_initial_enable || !p->parameter_initial) continue;
        int32_t n = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(p->parameter_initial, &n, &av);
        object_attr_setvalueof(p, psym().parameter_maxval, n, av);
    }
    return KERNEL_ERR_NONE;
}

} // namespace

// Shared frame of the JSON savers: fill writes into a temporary dictionary, which is turned into
// text and freed on each path. The result stays an error until both the writing and the fetching
// of the output have succeeded.
t_max_err param_hub_save_json(t_param_hub *h, t_max_err (*fill)(t_param_hub *, t_dictionary *), t_handle *out) {
    // The caller's handle is never overwritten.
    if (!out || *out) return KERNEL_ERR_GENERIC;
    t_dictionary *d = dictionary_new();
    if (!d) return KERNEL_ERR_GENERIC;
    t_max_err result = KERNEL_ERR_GENERIC;
    if (fill(h, d) == KERNEL_ERR_NONE) {
        if (t_jsonwriter *w = jsonwriter_new()) {
            if (jsonwriter_writedictionary(w, d) == KERNEL_ERR_NONE && jsonwriter_getoutput(w, out) == KERNEL_ERR_NONE) {
                // The writer gives up its output here; otherwise freeing it below would also
                // release the handle now in the caller's hands.
                jsonwriter_detachoutput(w, 1);
                result = KERNEL_ERR_NONE;
            }
            object_free(w);
        }
    }
    object_free(d);
    return result;
}

// Counterpart of param_hub_save_json. The parsed dictionary exists only for the length of the
// restore call, so a restore function must copy whatever it wants to keep.
t_max_err param_hub_restore_json(t_param_hub *h, t_max_err (*restore)(t_param_hub *, t_dictionary *),
                                 const char *text) {
    if (!text) return KERNEL_ERR_GENERIC;
    t_jsonreader *r = jsonreader_new();
    if (!r) return KERNEL_ERR_GENERIC;
    t_atom result;
    // Starts as a plain number, so the type test below fails unless the parser really delivered an
    // object.
    atom_setlong(&result, 0);
    t_max_err out = KERNEL_ERR_GENERIC;
    if (jsonreader_parse(r, text, t_atom_long(std::strlen(text)), &result) == KERNEL_ERR_NONE &&
        atom_gettype(&result) == ATOMTYPE_OBJ) {
        auto *o = static_cast<t_object *>(atom_getobj(&result));
        if (o && object_classname(o) == psym().dictionaryClass)
            out = restore(h, reinterpret_cast<t_dictionary *>(o));
        // Freed whatever its class was; text whose root is not a dictionary ends as an error
        // without a leak.
        if (o) object_free(o);
    }
    object_free(r);
    return out;
}

// Not all of these return an error code: restorefromdictionary and getcachedvalsforboxpath return
// object pointers, and is_in_endrestorepreset returns a number. A caller must read the result
// accordingly.
void param_hub_addstoragemethods(t_class *c) {
    struct Entry {
        method m;
        const char *name;
    };
    const Entry entries[] = {
        {M(appendToDictionary), "appendtodictionary"},
        {M(restoreFromDictionary), "restorefromdictionary"},
        {M(cachedValsForBoxpath), "getcachedvalsforboxpath"},
        {M(saveParamsToDictionary), "saveparamstodictionary"},
        {M(saveParamsToJson), "saveparamstojson"},
        {M(restoreParamsFromDictionary), "restoreparamsfromdictionary"},
        {M(restoreParamsFromJson), "restoreparamsfromjson"},
        {M(getValueDictionary), "getvaluedictionary"},
        {M(setValueDictionary), "setvaluedictionary"},
        {M(backToDefault), "backtodefault"},
        {M(beginRestore), "beginrestore"},
        {M(endRestore), "endrestore"},
        {M(endRestorePreset), "endrestorepreset"},
        {M(endRestorePresetInvalid), "endrestorepreset_invalid"},
        {M(isInEndRestorePreset), "is_in_endrestorepreset"},
    };
    for (const Entry &e : entries) class_addmethod(c, e.m, e.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::params
