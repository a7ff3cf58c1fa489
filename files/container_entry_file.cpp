// Opening a container entry as a file: a view of the container file (one
// handle of the system per open entry, so entries read independently), or
// a memory file over the bytes of a container in memory. Reads never leave
// the entry's bytes, and the open file keeps its container alive.
#include <cstring>

#include "files/container_entries.h"
#include "files/container_record.h"
#include "runtime/sysfile.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

// The bytes of a container in memory, from its start, or null.
const char *memoryBytes(const t_sysfile *f, uint64_t *length) {
    if (!f || !f->memory || f->osfile) return nullptr;
    const char *data = *static_cast<char *const *>(f->memory);
    if (!data) return nullptr;
    *length = f->length;
    return data + f->viewstart;
}

// A decryptor names a class that a plug-in may register; only a class that
// is registered already is made (naming one must never load a file). Its
// "decrypt" turns the entry's file into a handle of plain bytes.
t_sysfile *decrypt(t_xpcentry *e, t_sysfile *f) {
    t_symbol *cls = e->decryptor;
    t_object *d = nullptr;
    for (const char *ns : {"nobox", "box"})
        if (!d && class_getifloaded(gensym(ns), cls))
            d = static_cast<t_object *>(object_new_typed(gensym(ns), cls, 0, nullptr));
    t_handle h = nullptr;
    if (d && object_getmethod(d, gensym("decrypt"))) object_method(d, gensym("decrypt"), f, &h);
    if (d) object_free(d);
    sysfile_close(f);
    t_sysfile *plain = nullptr;
    if (h && sysfile_openhandle(h, SYSFILE_FREEHANDLE, &plain) != 0) {
        sysmem_freehandle(h);
        plain = nullptr;
    }
    if (!plain) error("Unable to open entry %s", e->storedname->s_name);
    return plain;
}

} // namespace

int16_t xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_sysfile **out) {
    if (!out) return -1;
    *out = nullptr;
    if (!x || !e || !x->file) return -1;
    t_sysfile *f = nullptr;
    if (x->path == XPCOLL_MEMORY_PATH) {
        uint64_t length = 0;
        const char *bytes = memoryBytes(x->file, &length);
        if (!bytes || uint64_t(e->offset) + e->size > length) return -1;
        if (sysfile_openptrsize(const_cast<char *>(bytes) + e->offset, e->size, 0, &f) != 0) return -1;
    } else {
        if (path_opensysfile(x->name->s_name, x->path, &f, PATH_READ_PERM) != 0 || !f) return -1;
        if (sysfile_setview(f, e->offset, e->size) != 0) {
            sysfile_close(f);
            return -1;
        }
    }
    if (e->decryptor && e->decryptor->s_name[0]) {
        f = decrypt(e, f);
        if (!f) return -1;
    }
    xpcoll_reference(x);
    sysfile_setobject(f, &x->ob);
    *out = f;
    return 0;
}

int16_t xpcoll_openfile(const char *name, int16_t vol, t_sysfile **out, int16_t perm) {
    if (!out) return -1;
    *out = nullptr;
    if (!name) return -1;
    if (t_xpcoll *x = xpcoll_findbyvol(vol)) {
        t_xpcentry *e = xpcoll_findentry(x, gensym(name));
        return e ? xpcoll_openentry(x, e, out) : int16_t(-1);
    }
    // No such container: the name is looked up like any file.
    char found[MAX_PATH_CHARS];
    std::strncpy(found, name, sizeof found - 1);
    found[sizeof found - 1] = 0;
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return -1;
    return path_opensysfile(found, path, out, perm);
}

t_handle tessel::files::readEntryBytes(t_xpcoll *x, t_xpcentry *e) {
    t_sysfile *f = nullptr;
    if (xpcoll_openentry(x, e, &f) != 0) return nullptr;
    t_handle h = nullptr;
    if (sysfile_readtohandle(f, &h) != 0) h = nullptr;
    sysfile_close(f);
    return h;
}
