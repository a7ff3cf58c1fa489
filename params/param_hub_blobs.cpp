// The opaque value block ("blob") through which a host keeps the values of
// the hub's stored parameters, and the file references of File parameters.
// The blob is the dictionary of stored values (long name -> atoms) in the
// dictionaries' serialised form. Main thread only.
#include <algorithm>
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
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using tessel::M;

namespace tessel::params {

namespace {

// last_blob backs the pointer that getBlob gave out, so after this call that pointer is dead. The
// field is nulled so that a second call does nothing.
void freeLastBlob(t_param_hub *h) {
    if (h->last_blob) sysmem_freeptr(h->last_blob);
    h->last_blob = nullptr;
}

// The size of a blob copy: kept in front of its bytes.
char *copyBlob(const char *data, t_atom_long length) {
    // Layout: length, bytes, one closing zero. With an 8-byte t_atom_long, 10 bytes of data take 8
    // + 10 + 1 = 19. The stored length, not the zero, tells where the data ends, so zeros within
    // it survive.
    auto *block = reinterpret_cast<char *>(sysmem_newptr(sizeof(t_atom_long) + size_t(length) + 1));
    if (!block) return nullptr;
    std::memcpy(block, &length, sizeof length);
    std::memcpy(block + sizeof length, data, size_t(length));
    block[sizeof length + size_t(length)] = 0;
    return block;
}

t_atom_long blobLength(const char *block) {
    t_atom_long n = 0;
    std::memcpy(&n, block, sizeof n);
    return n;
}

const char *blobBytes(const char *block) { return block + sizeof(t_atom_long); }

// The hub owns the bytes it returns: the caller must not free them, and they last until the next
// "getblob" or "blobtest". On failure with valid pointers the caller finds null and length 0.
t_max_err getBlob(t_param_hub *h, char **data, t_atom_long *length) {
    freeLastBlob(h);
    if (!data || !length) return KERNEL_ERR_GENERIC;
    *data = nullptr;
    *length = 0;
    // Within a restore the new values wait in the restore table while the objects still hold the
    // old ones. The blob given to setBlob is therefore handed back as it came, not built from the
    // objects.
    if (h->restore_table && h->restore_blob) {
        const t_atom_long n = blobLength(h->restore_blob);
        h->last_blob = reinterpret_cast<char *>(sysmem_newptr(size_t(n) + 1));
        if (!h->last_blob) return KERNEL_ERR_GENERIC;
        std::memcpy(h->last_blob, blobBytes(h->restore_blob), size_t(n));
        h->last_blob[n] = 0;
        *data = h->last_blob;
        *length = n;
        return KERNEL_ERR_NONE;
    }
    t_dictionary *d = param_hub_blobdictionary(h);
    // No stored parameter has a value, so there is nothing to serialise; the caller sees this as
    // an error.
    if (!d) return KERNEL_ERR_GENERIC;
    t_handle text = nullptr;
    t_max_err err = KERNEL_ERR_GENERIC;
    // A null result is success here, as it is for "deserializeblob" below.
    if (object_method(d, gensym("serializeblob"), &text) == nullptr && text && *text) {
        const auto n = t_atom_long(std::strlen(*text));
        // The length given to the host leaves out the closing zero, which is allocated and copied
        // all the same.
        h->last_blob = reinterpret_cast<char *>(sysmem_newptr(size_t(n) + 1));
        if (h->last_blob) {
            std::memcpy(h->last_blob, *text, size_t(n) + 1);
            *data = h->last_blob;
            *length = n;
            err = KERNEL_ERR_NONE;
        }
    }
    // The text handle and the dictionary belong to this function and are released on success and
    // on failure alike; the host's copy in last_blob stands on its own.
    if (text) sysmem_freehandle(text);
    object_free(d);
    return err;
}

// Within a restore this fills the restore table and keeps a raw copy for getBlob; outside one the
// values reach the objects before it returns. Empty input and text that can't be read change no
// parameter and still report no error.
t_max_err setBlob(t_param_hub *h, const char *data, t_atom_long length) {
    if (!data || length <= 0) return KERNEL_ERR_NONE;
    if (h->restore_table) {
        // A second blob in the same bracket replaces the first copy, while restore table entries
        // are stored name by name.
        if (h->restore_blob) sysmem_freeptr(h->restore_blob);
        h->restore_blob = copyBlob(data, length);
    }
    // The host's bytes need not end in a zero: the reader gets a copy that does.
    std::string text(data, size_t(length));
    t_dictionary *d = dictionary_new();
    if (!d) return KERNEL_ERR_NONE;
    // Raised for as long as the blob's values are being handed on, and lowered again on success
    // and failure.
    h->in_setblob = 1;
    if (object_method(d, gensym("deserializeblob"), reinterpret_cast<void *>(length), text.c_str()) == nullptr)
        param_hub_blobrestore(h, d);
    object_free(d);
    h->in_setblob = 0;
    return KERNEL_ERR_NONE;
}

// Round trip of the hub's own values: they are serialised, read back into the restore table, and
// applied by "endrestore". The bracket has to be open before setBlob, or the values would go
// straight to the objects.
t_max_err blobTest(t_param_hub *h) {
    object_method(h, gensym("beginrestore"));
    char *data = nullptr;
    t_atom_long length = 0;
    if (getBlob(h, &data, &length) == KERNEL_ERR_NONE && data) {
        // Detaches the data from last_blob, which another "getblob" would free while setBlob is
        // still reading.
        std::string copy(data, size_t(length));
        setBlob(h, copy.data(), t_atom_long(copy.size()));
    }
    freeLastBlob(h);
    object_method(h, gensym("endrestore"));
    return KERNEL_ERR_NONE;
}

// --- file references ---

t_param_object *fileParam(t_param_hub *h, const char *name) {
    // gensym gives one symbol per spelling, so comparing pointers compares names. Liveness is
    // tested first because reading the long name of a freed parameter would touch dead memory.
    if (!name || !h->current) return nullptr;
    t_symbol *s = gensym(name);
    for (t_param_object *p : h->current->filerefs)
        if (tessel::object::isLiveObject(p) && p->parameter_longname == s) return p;
    return nullptr;
}

// Gathering fills a set and the swap makes it current, so the order matters. A set that is already
// current is used as it is, even if it is empty.
void ensureFilerefs(t_param_hub *h) {
    if (!h->current) {
        param_hub_gather(h, 0);
        param_hub_swap(h);
    }
}

// Builds the set when there is none. getFilerefName doesn't, so a host should ask for the count
// before the names.
t_max_err getFilerefCount(t_param_hub *h, int32_t *count) {
    if (!count) return KERNEL_ERR_GENERIC;
    ensureFilerefs(h);
    *count = h->current ? int32_t(h->current->filerefs.size()) : 0;
    return KERNEL_ERR_NONE;
}

t_max_err getFilerefName(t_param_hub *h, t_atom_long index, const char **name) {
    // An index out of range yields an empty string and no error. The text belongs to the symbol
    // and is not the caller's to free.
    if (!name) return KERNEL_ERR_GENERIC;
    *name = "";
    if (h->current && index >= 0 && size_t(index) < h->current->filerefs.size())
        *name = h->current->filerefs[size_t(index)]->parameter_longname->s_name;
    return KERNEL_ERR_NONE;
}

// Callers have checked p->owner, which is used here without a test. The three attributes are set
// at once even during a restore; only the value itself, the path, can be put off. An empty path
// clears the reference.
void setFileref(t_param_hub *h, t_param_object *p, t_symbol *path, t_symbol *displayName, t_symbol *displayPath) {
    const ParamSymbols &s = psym();
    object_attr_setsym(p, s.parameter_fileref_path, path);
    object_attr_setsym(p, s.parameter_fileref_displayname, displayName);
    object_attr_setsym(p, s.parameter_fileref_displaypath, displayPath);
    t_atom a;
    atom_setsym(&a, path);
    // Within a restore the path waits in the table under the long name like other values, so the
    // owner isn't set here and again when the table is applied.
    if (h->restore_table) {
        if (t_atomarray *one = atomarray_new(1, &a))
            hashtab_store(h->restore_table, p->parameter_longname, reinterpret_cast<t_object *>(one));
        return;
    }
    // Marks the change as coming from a file reference while the owner takes the new path; the
    // context must be closed right after, or later changes would carry the same source.
    param_eventcontext_begin(p, kSourceFileRef, true);
    object_attr_setvalueof(p->owner, s.valueof, 1, &a);
    param_eventcontext_end();
}

t_max_err openFileref(t_param_hub *h, const char *name, const char *displayName, const char *displayPath,
                      const char *path) {
    t_param_object *p = fileParam(h, name);
    if (!p || !p->owner) return KERNEL_ERR_NONE;
    // A null string from the host becomes the empty symbol, so openFileref with a null path has
    // the effect of a clear.
    setFileref(h, p, gensym(path ? path : ""), gensym(displayName ? displayName : ""),
               gensym(displayPath ? displayPath : ""));
    return KERNEL_ERR_NONE;
}

t_max_err clearFileref(t_param_hub *h, const char *name) {
    t_param_object *p = fileParam(h, name);
    if (!p || !p->owner) return KERNEL_ERR_NONE;
    setFileref(h, p, psym().empty, psym().empty, psym().empty);
    return KERNEL_ERR_NONE;
}

// The progress goes to the parameter's owner, not to the parameter. An unknown name is ignored
// without an error.
t_max_err filerefProgress(t_param_hub *h, const char *name, t_atom_long progress) {
    if (t_param_object *p = fileParam(h, name); p && p->owner) object_attr_setlong(p->owner, gensym("filerefprogress"), progress);
    return KERNEL_ERR_NONE;
}

// For an unknown name mode is left untouched and no error is returned, so the caller should set a
// default first.
t_max_err filerefDecodeMode(t_param_hub *h, const char *name, int32_t *mode) {
    if (t_param_object *p = fileParam(h, name); p && p->owner && mode)
        *mode = int32_t(object_attr_getlong(p->owner, gensym("decodemode")));
    return KERNEL_ERR_NONE;
}

// A File parameter's path changed: a host's device that loads its files
// hears of it.
t_max_err filerefChanged(t_param_hub *h, t_param_object *p) {
    if (!p || !isParamObject(p) || !p->owner || !h->plug_device || !h->current) return KERNEL_ERR_NONE;
    const std::vector<t_param_object *> &refs = h->current->filerefs;
    // Matches by long name, not by pointer. A parameter whose name is not among the current file
    // references is none of the device's concern.
    if (std::find_if(refs.begin(), refs.end(), [&](t_param_object *q) {
            return q->parameter_longname == p->parameter_longname;
        }) == refs.end())
        return KERNEL_ERR_NONE;
    if (!tessel::object::isLiveObject(h->plug_device)) {
        object_warn(&h->ob, "method %s called on invalid object", "fileref_changed");
        return KERNEL_ERR_NONE;
    }
    t_atom av[2];
    atom_setsym(av, p->parameter_longname);
    // The device gets two atoms, long name and path; a path that was never set is sent as the
    // empty symbol.
    atom_setsym(av + 1, p->parameter_fileref_path ? p->parameter_fileref_path : psym().empty);
    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(h->plug_device, gensym("fileref_changed"), 2, av, &rv);
    return KERNEL_ERR_NONE;
}

} // namespace

// Reads values through the cache in stored_value and asks an object only where needed. The caller
// owns the dictionary and must free it.
t_dictionary *param_hub_blobdictionary(t_param_hub *h) {
    t_dictionary *out = nullptr;
    for (t_param_object *p : param_hub_list(h)) {
        if (!p->owner || !param_is_stored(p) || p->parameter_bogus != kParamLive) continue;
        // A value cached earlier is taken as it is. Parameters marked parameter_noblobcache are
        // read from their owner on each call, and the cache is renewed with the result.
        if (!p->stored_value || p->parameter_noblobcache) {
            int64_t ac = 0;
            t_atom *av = nullptr;
            object_getvalueof_ext(p->owner, &ac, &av, p);
            param_object_storevalue(p, ac, av);
            // The array that the owner filled in is freed here once its values were stored.
            if (av) sysmem_freeptr(av);
        }
        int32_t n = 0;
        t_atom *av = nullptr;
        if (!p->stored_value || atomarray_getatoms(p->stored_value, &n, &av) != KERNEL_ERR_NONE || n <= 0) continue;
        // Works on a copy, so normalising for the blob leaves the cached atoms as they were.
        std::vector<t_atom> atoms(av, av + n);
        for (t_atom &a : atoms) param_atom_normalize(&a, &a, 0);
        // Made at the first value found; that is why the result is null, not an empty dictionary,
        // when there is none.
        if (!out) out = dictionary_new();
        if (out) dictionary_appendatoms(out, p->parameter_longname, t_atom_long(atoms.size()), atoms.data());
    }
    return out;
}

// Collects the values in a table first and sets objects only afterwards. Within a restore the
// table is the hub's own and the work ends there; otherwise a temporary one is made, applied and
// freed. Parameters the dictionary doesn't name keep their values.
void param_hub_blobrestore(t_param_hub *h, t_dictionary *d) {
    t_hashtab *table = h->restore_table;
    const bool temporary = !table;
    if (temporary) table = hashtab_new(0);
    if (!table) return;
    for (t_param_object *p : param_hub_list(h)) {
        if (!param_is_stored(p) || !dictionary_hasentry(d, p->parameter_longname)) continue;
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, p->parameter_longname, &ac, &av) != KERNEL_ERR_NONE || ac <= 0 || !av) continue;
        std::vector<t_atom> atoms(av, av + ac);
        for (t_atom &a : atoms) {
            // Int and Enum values are whole: rounded half away from zero at
            // the host's single precision.
            if ((p->parameter_type == PARAM_TYPE_INT || p->parameter_type == PARAM_TYPE_ENUM) &&
                atom_gettype(&a) == ATOMTYPE_FLOAT) {
                // The cast to integer cuts off the fraction, so half is added away from zero
                // first: 2.5 becomes 3.0 and gives 3, 2.4 becomes 2.9 and gives 2, and -2.5
                // becomes -3.0 and gives -3.
                const float f = float(atom_getfloat(&a));
                atom_setlong(&a, t_atom_long(f < 0 ? f - 0.5f : f + 0.5f));
            }
            param_atom_normalize(&a, &a, 0);
        }
        if (t_atomarray *entry = atomarray_new(t_atom_long(atoms.size()), atoms.data()))
            hashtab_store(table, p->parameter_longname, reinterpret_cast<t_object *>(entry));
    }
    // The entries now wait in the hub's restore table, which "endrestore" applies; setting objects
    // here would get ahead of it.
    if (!temporary) return;
    // A second pass, so the whole dictionary has been read before the first object changes. The
    // list is fetched anew, and the owner is tested here because only this pass uses it.
    for (t_param_object *p : param_hub_list(h)) {
        t_object *entry = nullptr;
        if (!p->owner || !param_is_stored(p) || hashtab_lookup(table, p->parameter_longname, &entry) != KERNEL_ERR_NONE ||
            !entry)
            continue;
        int32_t n = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(entry), &n, &av);
        object_attr_setvalueof(p->owner, psym().valueof, n, av);
    }
    // Reached only with the temporary table; the hub's own must outlive this call.
    object_free(table);
}

void param_hub_addblobmethods(t_class *c) {
    struct Entry {
        method m;
        const char *name;
    };
    const Entry entries[] = {
        {M(getBlob), "getblob"},
        {M(setBlob), "setblob"},
        {M(blobTest), "blobtest"},
        {M(getFilerefCount), "getfilerefcount"},
        {M(getFilerefName), "getfilerefname"},
        {M(openFileref), "openfileref"},
        {M(clearFileref), "clearfileref"},
        {M(filerefProgress), "filerefprogress"},
        {M(filerefDecodeMode), "filerefdecodemode"},
        {M(filerefChanged), "updatefilerefs"},
    };
    // The message names are what hosts call and need not match the functions: "updatefilerefs"
    // reaches filerefChanged.
    for (const Entry &e : entries) class_addmethod(c, e.m, e.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::params
